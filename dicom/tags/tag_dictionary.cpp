/*
 * Answers title keys and name keys by two binary searches over the constant tables: the group row
 * first, then the element entry within that row. The text functions turn a key into the table's
 * text and never pass an empty key to the table. Nothing is allocated except the returned text.
 */
#include "dicom/tags/tag_dictionary.h"

#include "core/text/localisation_table.h"
#include "dicom/tags/tag_dictionary_data.h"

#include <algorithm>

namespace vemi {
namespace {

using tag_dictionary_data::element_entry;
using tag_dictionary_data::group_entry;

// The row of an even group, or null.  The rows are ascending and disjoint,
// so the first row whose last group is not below `group` is the only one
// that can hold it.
const group_entry* find_group(std::uint16_t group)
{
    // Odd groups never appear in the tables, so the search is skipped.
    if (group & 1)
        return nullptr;
    const auto rows = tag_dictionary_data::groups();
    // For group 5010, the row 5000-50FF is the first whose last group (50FF) is not below 5010,
    // and since 5000 is not above 5010 that row is answered.
    const auto it = std::lower_bound(rows.begin(), rows.end(), group,
                                     [](const group_entry& row, std::uint16_t g) { return row.last < g; });
    // A group that falls in the gap before the row found, or after the last row, is not listed.
    if (it == rows.end() || group < it->first)
        return nullptr;
    return &*it;
}

const element_entry* find_element(const group_entry& row, std::uint16_t element)
{
    // The same search over element ranges: element 3150 of group 0020 finds the entry that covers
    // 3100 to 31FF.
    const auto it = std::lower_bound(row.elements.begin(), row.elements.end(), element,
                                     [](const element_entry& entry, std::uint16_t e) { return entry.last < e; });
    if (it == row.elements.end() || element < it->first)
        return nullptr;
    return &*it;
}

} // namespace

std::string_view get_tag_group_title_key(std::uint16_t group)
{
    const group_entry* row = find_group(group);
    return row ? std::string_view(row->title_key) : std::string_view();
}

std::string_view get_tag_name_key(std::uint16_t group, std::uint16_t element)
{
    const group_entry* row = find_group(group);
    if (!row)
        return {};
    const element_entry* entry = find_element(*row, element);
    return entry ? std::string_view(entry->key) : std::string_view();
}

std::wstring get_tag_group_title(std::uint16_t group, const localisation_table& texts)
{
    // Checked before any lookup, so every odd group gets this title whatever the table holds.
    if (group & 1)
        return L"Private";
    const std::string_view key = get_tag_group_title_key(group);
    // An unlisted group never reaches the table with an empty key.
    if (key.empty())
        return {};
    return texts[key];
}

std::wstring get_tag_name_text(std::uint16_t group, std::uint16_t element, const localisation_table& texts)
{
    const std::string_view key = get_tag_name_key(group, element);
    // An unlisted tag never reaches the table with an empty key.
    if (key.empty())
        return {};
    return texts[key];
}

} // namespace vemi
