#pragma once

// The tag browser's dialog (template 2142): Close (IDCANCEL), the group list
// (2002) and the tag list (2003).  It lays its controls out at every size
// change and remembers the outer size for the next browser of the process;
// a selection change in the group list refreshes the tag list.  In the tag
// list a double click opens or closes a sequence or item row, Right and
// Enter open it and Left closes it; Enter never closes the browser.  Its
// logic window is an odicom_tag_wnd.  GUI thread only.

#include "dicom/tags/dial_tag_lists.h"

namespace vemi {

class odicom_tag_wnd;

constexpr int tag_browser_template = 2142;

class dial_dicom_tag : public dial_tag_lists
{
public:
    dial_dicom_tag();
    ~dial_dicom_tag() override;

    // Places Close and both lists for the client size and the logic
    // window's scale, and, once the window shows, remembers its outer size.
    void layout() override;
    // Adds the five columns (titles from the application's texts).
    void add_columns();
    // Brings the row count of the group list or the tag list
    // (odicom_tag_wnd::group_list / tag_list) up to date.
    void refresh_list(int which);

    gui_button& close_button() { return m_close_button; }

    platform::lresult on_message(platform::message& msg) override;

protected:
    bool on_init_dialog() override;
    // Enter: opens the tag list's selected row when the list has the focus;
    // never ends the dialog.
    void on_ok() override;
    void do_data_exchange() override;
    gui_button& anchor_button() override { return m_close_button; }
    int group_row_count() const override;
    int tag_row_count() const override;
    std::wstring group_text(int row, bool number) const override;
    // The tag, description or value column.
    std::wstring tag_text(int row, int column_key) const override;

private:
    odicom_tag_wnd* logic() const;
    static int on_tag_key(gui_datagrid* grid, int virtual_key);

    gui_button m_close_button;
    int m_name_column = 0;
    int m_value_column = 0;
};

} // namespace vemi
