#pragma once

// What the tag browser window shows, without the window: every top-level
// element of one DICOM file with its tag, its name from the built-in tag
// dictionary and its value as text, grouped by group number.  A sequence
// opens to its items and an item to its elements, as a tree: the rows of an
// open row follow it, one level deeper.  The window
// drives it: open() once when it initialises, then the row and text
// operations from its two lists' callbacks, passing the selected row of its
// group list (0 "All existing tags", r the r-th group, -1 none).
//
// The file is read once, under its lock, and never touched again: every text
// shown afterwards comes from the browser's own copies.  Not thread-safe: the
// window uses it on the GUI thread only.

#include "core/text/localisation_table.h"
#include "dicom/tags/dicom_tag_group.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vemi {

class application;
class dicom_file;

class dicom_tag_browser
{
public:
    // Keeps both references; `file` may be empty (nothing is then read).
    dicom_tag_browser(std::shared_ptr<application> app, std::shared_ptr<dicom_file> file);

    // Fills the built-in tag texts, then reads the file (read_elements).
    void open();

    // Walks the meta header, then the data set, under the file's lock; the
    // items of every sequence and their elements are read with it, closed.  Values are decoded with the character set of (0008,0005)
    // (read as "CS"; the default one without it); a value longer than 500
    // bytes, a sequence and an element the toolkit gives no text for have an
    // empty value.  Groups stand in the order of their first element; an
    // element joins the end of its group's rows.  Appends to what an earlier
    // call read.
    void read_elements();

    const std::vector<dicom_tag_group>& groups() const { return m_groups; }
    const localisation_table& tag_texts() const { return m_tag_texts; }

    // Rows of the group list: "All existing tags", then one per group.
    int get_group_row_count() const { return static_cast<int>(m_groups.size()) + 1; }
    // "[%04X]" of the group of row r (1 <= r <= groups); empty for row 0 and
    // any other row.
    std::wstring get_group_number_text(int row) const;
    // Row 0: the application's text of "DIAL_DICOM_TAG_ALL_TAGS"; row r: the
    // dictionary's title of the r-th group ("Private" when odd); else empty.
    std::wstring get_group_title_text(int row) const;

    // Rows of the tag list for the selected group row: every row of every
    // group for 0 (group after group), the r-th group's rows for r, none for
    // any other selection; below an open row, its children's rows.
    int get_tag_row_count(int selected_group_row) const;
    // The index-th of those rows; null outside them.
    const dicom_tag_row* get_row(int selected_group_row, int index) const;
    // Opens or closes the index-th row (a sequence or an item with rows of
    // its own); false when that changes nothing.  toggle_row does either.
    bool open_row(int selected_group_row, int index);
    bool close_row(int selected_group_row, int index);
    bool toggle_row(int selected_group_row, int index);
    // "[%04X:%04X]" of the row's tag, its name, its value; empty without a
    // row.  The tag's label is indented three spaces a level and begins
    // with "+ " on a closed row that opens and "- " on an open one.
    std::wstring get_tag_text(int selected_group_row, int index) const;
    std::wstring get_name_text(int selected_group_row, int index) const;
    std::wstring get_value_text(int selected_group_row, int index) const;

private:
    const dicom_tag_group* group_of_row(int group_row) const;
    dicom_tag_row* find_row(int selected_group_row, int index);

    std::shared_ptr<application> m_app;
    std::shared_ptr<dicom_file> m_file;
    localisation_table m_tag_texts;
    std::vector<dicom_tag_group> m_groups;
};

// A toolkit dictionary keyword as words: "PerFrameFunctionalGroupsSequence"
// gives "Per Frame Functional Groups Sequence", "SOPInstanceUID" "SOP
// Instance UID".
std::wstring spaced_tag_keyword(const std::wstring& keyword);

} // namespace vemi
