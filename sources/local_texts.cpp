/*
 * Builds localisation texts from embedded "L10N" resources: merge_table decodes each block from
 * UTF-8 and parses it into the caller's map, English first and then at most one language block.
 * The two public functions differ only in the base resource id they pass.
 */
#include "sources/local_texts.h"

#include "core/text/text_utils.h"
#include "platform/resources.h"

#include <string>

namespace vemi {

namespace {

// The resource ids of the English table; French is +1, Japanese +2.
constexpr int local_table_id = 1;
constexpr int folder_table_id = 11;

void merge_table(localisation_table::map_type& entries, int english_id, std::wstring_view language_code)
{
    auto merge = [&](int id) {
        const auto bytes = platform::resources::find("L10N", id);
        const std::wstring block =
            from_utf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        parse_localisation_block(block, entries);
    };
    merge(english_id);
    // For example, folder texts with "JP" merge resources 11 then 13, and with "DE" only 11.
    if (language_code == L"FR")
        merge(english_id + 1);
    else if (language_code == L"JP")
        merge(english_id + 2);
}

} // namespace

void merge_local_texts(localisation_table::map_type& entries, std::wstring_view language_code)
{
    merge_table(entries, local_table_id, language_code);
}

void merge_folder_texts(localisation_table::map_type& entries, std::wstring_view language_code)
{
    merge_table(entries, folder_table_id, language_code);
}

} // namespace vemi
