/*
 * Serves the tag picker's lists from the built-in tag dictionary rather than from a file. The
 * group list is the fixed table picker_groups. select_group turns a group row back into its number
 * by parsing the row's label, then probes every element below probed_elements and keeps those with
 * a name, in element order. choose_tag joins the current group with the chosen row's element and
 * records its name, so it relies on the element lists that the last select_group built.
 */
#include "dicom/tags/dicom_tag_picker.h"

#include "dicom/tags/default_tag_texts.h"
#include "dicom/tags/tag_dictionary.h"
#include "dicom/tags/tag_labels.h"

#include <array>

namespace vemi {
namespace {

constexpr std::array<std::uint16_t, dicom_tag_picker::group_row_count> picker_groups = {
    0x0002, 0x0004, 0x0008, 0x0010, 0x0018, 0x0020, 0x0028, 0x0032, 0x0038, 0x003A, 0x0040, 0x0050, 0x0054,
    0x0060, 0x0070, 0x0088, 0x0100, 0x2000, 0x2010, 0x2020, 0x2030, 0x2040, 0x2050, 0x2100, 0x2110, 0x2120,
    0x2130, 0x3002, 0x3004, 0x3006, 0x3008, 0x300A, 0x300C, 0x300E, 0x4000, 0x4008, 0x5400};

// Element numbers tried for a group; 65000 (FDE8) and above never are.
constexpr std::int32_t probed_elements = 65000;

std::uint32_t hex_digit(wchar_t c)
{
    // Any character outside 1-9, A-F and a-f, '0' included, counts as 0.
    if (c >= L'1' && c <= L'9')
        return static_cast<std::uint32_t>(c - L'0');
    if (c >= L'A' && c <= L'F')
        return static_cast<std::uint32_t>(c - L'A' + 10);
    if (c >= L'a' && c <= L'f')
        return static_cast<std::uint32_t>(c - L'a' + 10);
    return 0;
}

} // namespace

std::int32_t tag_group_of_picker_row(std::int32_t row)
{
    if (row < 0 || row >= dicom_tag_picker::group_row_count)
        return -1;
    return picker_groups[static_cast<std::size_t>(row)];
}

std::int32_t parse_hex_tag(std::wstring_view text)
{
    // Only text of exactly eight characters is read; any other length gives -1.
    if (text.size() != 8)
        return -1;
    std::uint32_t value = 0;
    for (wchar_t c : text)
        value = value << 4 | hex_digit(c);
    return static_cast<std::int32_t>(value);
}

void dicom_tag_picker::open()
{
    localisation_table::map_type texts;
    fill_default_tag_texts(texts);
    m_tag_texts = localisation_table(std::move(texts));
    select_group(0);
}

void dicom_tag_picker::select_group(int row)
{
    m_current_group = -1;
    m_elements.clear();
    m_element_names.clear();
    // The group comes back from the row's label, "[0028]" giving 0x0028.
    const std::wstring label = get_group_number_text(row);
    if (label.size() < 2)
        return;
    // Example: "[0028]" has its brackets cut to "0028", is padded to "00000028" and parses as
    // 0x28. An empty label, from a row outside the table, returns above with the group at -1 and
    // no elements.
    m_current_group = parse_hex_tag(L"0000" + label.substr(1, label.size() - 2));
    const auto group = static_cast<std::uint16_t>(m_current_group);
    // Each selection runs 65000 dictionary lookups. Elements without a name are skipped in both
    // vectors together, so m_elements and m_element_names stay index-aligned.
    for (std::int32_t element = 0; element < probed_elements; ++element) {
        std::wstring name = get_tag_name_text(group, static_cast<std::uint16_t>(element), m_tag_texts);
        if (!name.empty()) {
            m_elements.push_back(element);
            m_element_names.push_back(std::move(name));
        }
    }
}

bool dicom_tag_picker::choose_tag(int row)
{
    if (row < 0 || row >= get_tag_row_count())
        return false;
    const auto index = static_cast<std::size_t>(row);
    m_has_choice = 1;
    // Example: group 0x0028 with element 0x0010 gives 0x00280010; each half is masked to 16 bits
    // before the two are joined.
    m_chosen_tag = (static_cast<std::uint32_t>(m_current_group) & 0xFFFF) << 16 |
                   (static_cast<std::uint32_t>(m_elements[index]) & 0xFFFF);
    m_chosen_name = m_element_names[index];
    return true;
}

std::wstring dicom_tag_picker::get_group_number_text(int row) const
{
    const std::int32_t group = tag_group_of_picker_row(row);
    return group < 0 ? std::wstring() : format_group_label(static_cast<std::uint16_t>(group));
}

std::wstring dicom_tag_picker::get_group_title_text(int row) const
{
    const std::int32_t group = tag_group_of_picker_row(row);
    return group < 0 ? std::wstring() : get_tag_group_title(static_cast<std::uint16_t>(group), m_tag_texts);
}

std::wstring dicom_tag_picker::get_tag_text(int row) const
{
    if (row < 0 || row >= get_tag_row_count())
        return {};
    return format_tag_label(static_cast<std::uint16_t>(m_current_group),
                            static_cast<std::uint16_t>(m_elements[static_cast<std::size_t>(row)]));
}

std::wstring dicom_tag_picker::get_name_text(int row) const
{
    if (row < 0 || row >= static_cast<int>(m_element_names.size()))
        return {};
    return m_element_names[static_cast<std::size_t>(row)];
}

} // namespace vemi
