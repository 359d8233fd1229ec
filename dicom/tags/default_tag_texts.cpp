/*
 * Fills a text map with the dictionary's built-in group titles and element names, overwriting any
 * key already present.
 */
#include "dicom/tags/default_tag_texts.h"

#include "dicom/tags/tag_dictionary_data.h"

#include <string_view>

namespace vemi {
namespace {

// The texts are 7-bit ASCII: each byte is its own character.
void set_text(localisation_table::map_type& texts, std::string_view key, std::string_view text)
{
    // Find, then emplace only when the key is missing, so a present key keeps its slot and only
    // its text is replaced.
    auto it = texts.find(key);
    if (it == texts.end())
        it = texts.emplace(std::string(key), std::wstring()).first;
    it->second.assign(text.begin(), text.end());
}

} // namespace

void fill_default_tag_texts(localisation_table::map_type& texts)
{
    const auto groups = tag_dictionary_data::groups();
    for (const auto& group : groups)
        set_text(texts, group.title_key, group.title);
    // A second pass, so every group title is written before any element name.
    for (const auto& group : groups)
        for (const auto& element : group.elements)
            set_text(texts, element.key, element.text);
}

} // namespace vemi
