/*
 * Builds and serves the tag browser's row tree for one DICOM file. read_elements walks the meta
 * header and then the data set under the file's lock, turning each element into a dicom_tag_row
 * through tag_row_reader. That reader recurses into sequences and their items, and each row is
 * filed into its group, with groups in order of first appearance. After that the tree is only
 * navigated: shown_rows and nth_shown_row flatten it into list indices, counting the children of
 * open rows only, so opening or closing a row shifts every index after it. Group row 0 spans all
 * groups, and row r maps to m_groups[r-1].
 */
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
constexpr std::uint32_t item_tag = 0xFFFEE000;
// Deeper than any real file nests: a damaged file cannot make the walk
// recurse without end.
constexpr int deepest_level = 64;

// Makes the rows of one file's elements; the file is locked by the caller.
struct tag_row_reader
{
    dicom_file& file;
    const localisation_table& texts;
    const std::wstring& charset;

    dicom_tag_row element_row(dicom_element_handle element, std::uint32_t tag, const std::wstring& vr,
                              int depth) const
    {
        dicom_tag_row row;
        row.tag = tag;
        row.depth = depth;
        // The value is decoded with the character set that read_elements captured once, before the
        // walk started.
        file.get_element_text_w(row.value, element, charset);
        const auto group = static_cast<std::uint16_t>(tag >> 16);
        row.name = get_tag_name_text(group, static_cast<std::uint16_t>(tag & 0xFFFF), texts);
        // A standard tag the built-in table lacks (the functional group
        // sequences of enhanced multi-frame files, among others) takes the
        // toolkit dictionary's name; private tags stay unnamed.
        if (std::wstring keyword; row.name.empty() && group % 2 == 0 && file.get_tag_name_w(tag, keyword))
            row.name = spaced_tag_keyword(keyword);
        // Nesting stops at deepest_level: a sequence at that depth keeps its own row but gets no
        // item children.
        if (vr == L"SQ" && depth < deepest_level)
            add_items(element, row);
        return row;
    }

    // A sequence's items, each with its elements.
    void add_items(dicom_element_handle sequence, dicom_tag_row& row) const
    {
        // Looked up once per sequence; when the built-in texts have no name for the item tag,
        // items are called "Item" instead.
        const std::wstring item_name = get_tag_name_text(0xFFFE, 0xE000, texts);
        std::uint32_t tag = 0;
        int number = 0;
        for (dicom_element_handle item = file.next_child(sequence, nullptr, &tag, nullptr); item;
             item = file.next_child(sequence, item, &tag, nullptr)) {
            dicom_tag_row entry;
            entry.tag = item_tag;
            // Items sit one level below their sequence and their elements two levels below, so a
            // depth-0 sequence gives depth-1 items with depth-2 elements.
            entry.depth = row.depth + 1;
            // Items are numbered from 1 within each sequence, so the third item reads "Item 3".
            entry.name = (item_name.empty() ? std::wstring(L"Item") : item_name) + L" " + std::to_wstring(++number);
            std::uint32_t element_tag = 0;
            std::wstring vr;
            // vr is cleared inside the argument before each next_child call, so a call that writes
            // no VR leaves it empty instead of holding the previous element's.
            for (dicom_element_handle element = file.next_child(item, nullptr, &element_tag, &vr); element;
                 element = file.next_child(item, element, &element_tag, &(vr = std::wstring())))
                entry.children.push_back(element_row(element, element_tag, vr, row.depth + 2));
            row.children.push_back(std::move(entry));
        }
    }
};

// The number of rows `rows` show: each row, and below an open one its own.
std::size_t shown_rows(const std::vector<dicom_tag_row>& rows)
{
    std::size_t count = 0;
    // Example: a closed sequence and two plain rows count 3; opening the sequence, which holds two
    // closed items, makes the count 5.
    for (const auto& row : rows)
        count += 1 + (row.open ? shown_rows(row.children) : 0);
    return count;
}

// The n-th shown row of `rows`, counting down through open rows; null past
// them (n is then reduced by the rows counted).
dicom_tag_row* nth_shown_row(std::vector<dicom_tag_row>& rows, std::size_t& n)
{
    for (auto& row : rows) {
        // Example: rows A (open, with children c1 and c2) and B, with n 2: A takes n to 1, c1
        // takes it to 0 inside the recursion, and c2 is returned. With n 5 nothing is found and n
        // ends at 1.
        if (n == 0)
            return &row;
        --n;
        if (row.open)
            if (dicom_tag_row* found = nth_shown_row(row.children, n))
                return found;
    }
    return nullptr;
}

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
    const tag_row_reader reader{*m_file, m_tag_texts, charset};
    // Part 0 is walked before part 1, so the meta header's elements are met before the data set's.
    for (int part : {0, 1}) {
        std::uint32_t tag = 0;
        std::wstring vr;
        for (dicom_element_handle element = m_file->next_element(part, nullptr, &tag, &vr, nullptr); element;
             element = m_file->next_element(part, element, &tag, &(vr = std::wstring()), nullptr)) {
            dicom_tag_row row = reader.element_row(element, tag, vr, 0);
            const auto group = static_cast<std::uint16_t>(tag >> 16);
            // A linear search by group number: a group's position is where its first element was
            // met, and a later element of an earlier group still joins the end of that group's
            // rows.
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
    // Row 0 is the "All existing tags" row, so group rows are 1-based into m_groups: row 3 is
    // m_groups[2]. Row 0, negative rows and rows past the last group give null.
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
    // Row 0 sums the shown rows of every group, in group order, which is the order find_row walks.
    if (selected_group_row == 0) {
        std::size_t count = 0;
        for (const auto& group : m_groups)
            count += shown_rows(group.rows);
        return static_cast<int>(count);
    }
    const dicom_tag_group* group = group_of_row(selected_group_row);
    return group ? static_cast<int>(shown_rows(group->rows)) : 0;
}

dicom_tag_row* dicom_tag_browser::find_row(int selected_group_row, int index)
{
    if (index < 0)
        return nullptr;
    auto n = static_cast<std::size_t>(index);
    // n is passed by reference across groups, so each group that does not hold the row lowers it
    // by that group's shown rows before the next group is searched.
    if (selected_group_row == 0) {
        for (auto& group : m_groups)
            if (dicom_tag_row* row = nth_shown_row(group.rows, n))
                return row;
        return nullptr;
    }
    if (!group_of_row(selected_group_row))
        return nullptr;
    return nth_shown_row(m_groups[static_cast<std::size_t>(selected_group_row - 1)].rows, n);
}

const dicom_tag_row* dicom_tag_browser::get_row(int selected_group_row, int index) const
{
    // find_row changes nothing, so the const overload reuses it through const_cast instead of
    // repeating the walk.
    return const_cast<dicom_tag_browser*>(this)->find_row(selected_group_row, index);
}

bool dicom_tag_browser::open_row(int selected_group_row, int index)
{
    dicom_tag_row* row = find_row(selected_group_row, index);
    // Opening needs a row that is closed and has children; a plain element or a sequence without
    // items stays unchanged.
    if (!row || row->open || row->children.empty())
        return false;
    row->open = true;
    return true;
}

bool dicom_tag_browser::close_row(int selected_group_row, int index)
{
    dicom_tag_row* row = find_row(selected_group_row, index);
    if (!row || !row->open)
        return false;
    row->open = false;
    return true;
}

bool dicom_tag_browser::toggle_row(int selected_group_row, int index)
{
    // Opening is tried first; only when it fails (already open, no children, no row) is closing
    // tried, so a row without children gives false from both.
    return open_row(selected_group_row, index) || close_row(selected_group_row, index);
}

std::wstring dicom_tag_browser::get_tag_text(int selected_group_row, int index) const
{
    const dicom_tag_row* row = get_row(selected_group_row, index);
    if (!row)
        return {};
    // Example: an open sequence at depth 2 gives six spaces, "- ", then the tag label; a row
    // without children gets no mark but keeps its indent.
    const wchar_t* mark = row->children.empty() ? L"" : row->open ? L"- " : L"+ ";
    return std::wstring(std::size_t(row->depth) * 3, L' ') + mark +
           format_tag_label(static_cast<std::uint16_t>(row->tag >> 16), static_cast<std::uint16_t>(row->tag));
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
