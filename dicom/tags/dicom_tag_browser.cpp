#include "dicom/tags/dicom_tag_browser.h"

#include "core/application.h"
#include "dicom/data/dicom_file.h"
#include "dicom/tags/default_tag_texts.h"
#include "dicom/tags/tag_dictionary.h"
#include "dicom/tags/tag_labels.h"

#include <algorithm>
#include <cwctype>
#include <iterator>
#include <mutex>

namespace vemi {
namespace {

constexpr std::uint32_t specific_character_set = 0x00080005;

} // namespace

std::wstring spaced_tag_keyword(const std::wstring& keyword)
{
    std::wstring out;
    for (std::size_t i = 0; i < keyword.size(); ++i) {
        const wchar_t c = keyword[i];
        const bool upper = std::iswupper(c) != 0;
        if (i > 0 && upper) {
            const wchar_t before = keyword[i - 1];
            const bool next_lower = i + 1 < keyword.size() && std::iswlower(keyword[i + 1]) != 0;
            // A word starts at a capital after a small letter or a digit, or
            // at the last capital of a run followed by a small letter
            // ("SOPInstance": "SOP Instance").
            if (std::iswlower(before) || std::iswdigit(before) || (std::iswupper(before) && next_lower))
                out += L' ';
        }
        out += c;
    }
    return out;
}

dicom_tag_browser::dicom_tag_browser(std::shared_ptr<application> app, std::shared_ptr<dicom_file> file)
    : m_app(std::move(app)), m_file(std::move(file))
{
}

void dicom_tag_browser::open()
{
    localisation_table::map_type texts;
    fill_default_tag_texts(texts);
    m_tag_texts = localisation_table(std::move(texts));
    read_elements();
}

void dicom_tag_browser::read_elements()
{
    if (!m_file)
        return;
    // The file's recursive lock, from the character set to the last element.
    const std::lock_guard<dicom_file> hold(*m_file);
    std::wstring charset;
    m_file->get_string_w(charset, specific_character_set, L"CS", L"");
    for (int part : {0, 1}) {
        std::uint32_t tag = 0;
        for (dicom_element_handle element = m_file->next_element(part, nullptr, &tag, nullptr, nullptr); element;
             element = m_file->next_element(part, element, &tag, nullptr, nullptr)) {
            dicom_tag_row row;
            row.tag = tag;
            m_file->get_element_text_w(row.value, element, charset);
            const auto group = static_cast<std::uint16_t>(tag >> 16);
            row.name = get_tag_name_text(group, static_cast<std::uint16_t>(tag & 0xFFFF), m_tag_texts);
            // A standard tag the built-in table lacks (the functional group
            // sequences of enhanced multi-frame files, among others) takes
            // the toolkit dictionary's name; private tags stay unnamed.
            if (std::wstring keyword; row.name.empty() && group % 2 == 0 && m_file->get_tag_name_w(tag, keyword))
                row.name = spaced_tag_keyword(keyword);
            auto it = std::find_if(m_groups.begin(), m_groups.end(),
                                   [group](const dicom_tag_group& g) { return g.group == group; });
            if (it == m_groups.end()) {
                m_groups.push_back(dicom_tag_group{group, {}});
                it = std::prev(m_groups.end());
            }
            it->rows.push_back(std::move(row));
        }
    }
}

const dicom_tag_group* dicom_tag_browser::group_of_row(int group_row) const
{
    if (group_row < 1 || group_row > static_cast<int>(m_groups.size()))
        return nullptr;
    return &m_groups[static_cast<std::size_t>(group_row - 1)];
}

std::wstring dicom_tag_browser::get_group_number_text(int row) const
{
    const dicom_tag_group* group = group_of_row(row);
    return group ? format_group_label(static_cast<std::uint16_t>(group->group)) : std::wstring();
}

std::wstring dicom_tag_browser::get_group_title_text(int row) const
{
    if (row == 0)
        return m_app ? m_app->get_localisation_table()["DIAL_DICOM_TAG_ALL_TAGS"] : std::wstring();
    const dicom_tag_group* group = group_of_row(row);
    return group ? get_tag_group_title(static_cast<std::uint16_t>(group->group), m_tag_texts) : std::wstring();
}

int dicom_tag_browser::get_tag_row_count(int selected_group_row) const
{
    if (selected_group_row == 0) {
        std::size_t count = 0;
        for (const auto& group : m_groups)
            count += group.rows.size();
        return static_cast<int>(count);
    }
    const dicom_tag_group* group = group_of_row(selected_group_row);
    return group ? static_cast<int>(group->rows.size()) : 0;
}

const dicom_tag_row* dicom_tag_browser::get_row(int selected_group_row, int index) const
{
    if (index < 0)
        return nullptr;
    auto n = static_cast<std::size_t>(index);
    if (selected_group_row == 0) {
        for (const auto& group : m_groups) {
            if (n < group.rows.size())
                return &group.rows[n];
            n -= group.rows.size();
        }
        return nullptr;
    }
    const dicom_tag_group* group = group_of_row(selected_group_row);
    return group && n < group->rows.size() ? &group->rows[n] : nullptr;
}

std::wstring dicom_tag_browser::get_tag_text(int selected_group_row, int index) const
{
    const dicom_tag_row* row = get_row(selected_group_row, index);
    return row ? format_tag_label(static_cast<std::uint16_t>(row->tag >> 16), static_cast<std::uint16_t>(row->tag))
               : std::wstring();
}

std::wstring dicom_tag_browser::get_name_text(int selected_group_row, int index) const
{
    const dicom_tag_row* row = get_row(selected_group_row, index);
    return row ? row->name : std::wstring();
}

std::wstring dicom_tag_browser::get_value_text(int selected_group_row, int index) const
{
    const dicom_tag_row* row = get_row(selected_group_row, index);
    return row ? row->value : std::wstring();
}

} // namespace vemi
