#pragma once

// The tag picker's dialog (template 1254): OK (1), Cancel (2), the group
// list (2002) and the tag list (2003).  A selection change in the group list
// lists that group's tags; OK (or Enter) chooses the selected tag row, which
// ends the dialog with 1 only when a row is selected.  Cancel, Escape and the
// close box end it with IDCANCEL.  Its logic window is an
// odicom_tag_picker_wnd.  GUI thread only.

#include "dicom/tags/dial_tag_lists.h"

#include <string>

namespace vemi {

class odicom_tag_picker_wnd;

constexpr int tag_picker_template = 1254;

class dial_dicom_tag_picker : public dial_tag_lists
{
public:
    dial_dicom_tag_picker();
    ~dial_dicom_tag_picker() override;

    // Places the buttons and both lists for the client size and the logic
    // window's scale.
    void layout() override;
    // Adds the four columns (titles from the application's texts).
    void add_columns();
    // At opening: the group list's rows, its row 0 selected (no
    // notification), the tag list's rows with none selected.
    void fill_lists();
    // The tag list's rows brought up to date, its first row selected.
    void refresh_tag_list();
    // 2 and 3: the captions of OK and Cancel; 4 and 5: the titles of the tag
    // list's two columns; any other item nothing.
    void set_item_text(int item, const std::wstring& text);

    gui_button& ok_button() { return m_ok_button; }
    gui_button& cancel_button() { return m_cancel_button; }

    platform::lresult on_message(platform::message& msg) override;

protected:
    void do_data_exchange() override;
    gui_button& anchor_button() override { return m_ok_button; }
    // 37 groups.
    int group_row_count() const override;
    int tag_row_count() const override;
    std::wstring group_text(int row, bool number) const override;
    // The tag or description column.
    std::wstring tag_text(int row, int column_key) const override;
    // OK (its click or Enter): the selected tag row, if any, is chosen.
    void on_ok() override;

private:
    odicom_tag_picker_wnd* logic() const;

    gui_button m_ok_button;
    gui_button m_cancel_button;
    int m_name_column = 0;
};

} // namespace vemi
