#pragma once

// What the tag picker window does, without the window: a fixed list of 37
// groups of the built-in tag dictionary; for the selected group, every tag
// of it that the dictionary names; and the choice of one of them.  The
// window drives it: open() once when it initialises, select_group on every
// change of its group list (then it brings its tag list up to date and
// selects the first row, which at opening finds a grid without columns and
// so selects nothing), choose_tag on OK with its tag list's selected row,
// ending its dialog with 1 when that answers true.
//
// Not thread-safe: the window uses it on the GUI thread only.

#include "core/text/localisation_table.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vemi {

// The group of a row of the picker's group list: 0002, 0004, ... 4008, 5400
// for rows 0 to 36 (no 7FE0, 50xx, 60xx, FFFC, FFFE); -1 for any other row.
std::int32_t tag_group_of_picker_row(std::int32_t row);

// Reads eight characters as a tag: the first four the high half, the last
// four the low half, each character a hexadecimal digit ("1"-"9", "A"-"F",
// "a"-"f"; any other character counts as 0).  -1 for a text whose length is
// not 8 (which "FFFFFFFF" also gives).
std::int32_t parse_hex_tag(std::wstring_view text);

class dicom_tag_picker
{
public:
    static constexpr int group_row_count = 37;

    // Fills the built-in tag texts and selects group row 0.
    void open();

    // Lists the named tags of the group of `row`: every element number from
    // 0 to 64999 whose name is not empty, ascending.  The group is read back
    // from the row's label.  A row outside the list leaves no group (-1) and
    // no tags.
    void select_group(int row);

    // Records the tag of `row` and its name and answers true (the window
    // then ends with 1); a row outside the tag list (-1 when none is
    // selected) does nothing and answers false.
    bool choose_tag(int row);

    // "[%04X]" of the row's group, its title (empty for most groups); empty
    // texts for a row outside the list.
    std::wstring get_group_number_text(int row) const;
    std::wstring get_group_title_text(int row) const;
    // "[%04X:%04X]" of the current group and the row's element, the row's
    // name; empty outside the tag list.
    std::wstring get_tag_text(int row) const;
    std::wstring get_name_text(int row) const;
    int get_tag_row_count() const { return static_cast<int>(m_elements.size()); }

    std::int32_t current_group() const { return m_current_group; }
    const std::vector<std::int32_t>& elements() const { return m_elements; }
    const std::vector<std::wstring>& element_names() const { return m_element_names; }
    const localisation_table& tag_texts() const { return m_tag_texts; }

    // The choice: has_choice 1 once choose_tag accepted a row; chosen_tag
    // holds the group in the high 16 bits and the element in the low 16.
    std::int32_t has_choice() const { return m_has_choice; }
    std::uint32_t chosen_tag() const { return m_chosen_tag; }
    const std::wstring& chosen_name() const { return m_chosen_name; }

private:
    localisation_table m_tag_texts;
    std::int32_t m_current_group = -1;
    std::vector<std::int32_t> m_elements;
    std::vector<std::wstring> m_element_names;
    std::int32_t m_has_choice = 0;
    std::uint32_t m_chosen_tag = 0;
    std::wstring m_chosen_name;
};

} // namespace vemi
