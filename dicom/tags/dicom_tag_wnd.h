#pragma once

// The tag browser's logic window: every top-level element of one image's
// DICOM file, its group list and its tag list, over the browser model
// (dicom_tag_browser).  The dialog side (odicom_tag_wnd_mfc) answers the
// selection of the group list and brings the lists' row counts up to date;
// the logic window answers every text the lists show.  GUI thread only.

#include "dicom/tags/dicom_tag_browser.h"
#include "gui/wnd.h"

#include <memory>
#include <string>

namespace vemi {

class dicom_file;

// The outer size in pixels of the tag browser last laid out in this process
// (0 x 0 before the first); the next browser opens at that size, centred
// over its owner.  Never saved.
struct tag_browser_window_size
{
    int width = 0;
    int height = 0;
};
tag_browser_window_size get_remembered_tag_browser_size();
void set_remembered_tag_browser_size(tag_browser_window_size size);

class odicom_tag_wnd : public wnd
{
public:
    // The rows of the group list and of the tag list, as `refresh_list` and
    // the dialog's callbacks name them.
    static constexpr int group_list = 4;
    static constexpr int tag_list = 5;

    // Keeps both references; `file` may be empty (the lists then show only
    // "All existing tags").  Nothing is read before on_init.
    odicom_tag_wnd(std::shared_ptr<application> app, std::shared_ptr<dicom_file> file);
    ~odicom_tag_wnd() override;

    // Runs the browser modally over `parent` (may be empty) and answers the
    // run's result once the user closed it; -1 here (no dialog side).
    virtual int show_modal(const std::shared_ptr<wnd>& parent);
    // Caption, built-in tag texts, the file read once; then both lists'
    // row counts brought up to date.
    void on_init() override;
    // Brings the row count of the group list (group_list) or of the tag
    // list (any other value) up to date.
    virtual void refresh_list(int which) = 0;
    // The selected row of the group list, -1 when none.
    virtual int get_selected_group_row() const = 0;

    // Texts of the group list's rows (0 "All existing tags", r the r-th group).
    int get_group_row_count() const { return m_browser.get_group_row_count(); }
    std::wstring get_group_number_text(int row) const { return m_browser.get_group_number_text(row); }
    std::wstring get_group_title_text(int row) const { return m_browser.get_group_title_text(row); }
    // Rows of the tag list for the group list's selection, and their texts.
    int get_tag_row_count() const;
    const dicom_tag_row* get_row(int index) const;
    std::wstring get_tag_text(int row) const;
    std::wstring get_name_text(int row) const;
    std::wstring get_value_text(int row) const;
    // Opens (Right, Enter), closes (Left) or opens and closes (a double
    // click) the tag list's row `row`: a sequence shows its items, an item
    // its elements.  The tag list is brought up to date when that changed
    // something; true then.
    bool open_tag_row(int row);
    bool close_tag_row(int row);
    bool toggle_tag_row(int row);

    const dicom_tag_browser& browser() const { return m_browser; }
    dicom_tag_browser& browser() { return m_browser; }

protected:
    // The application's text of `key`; empty without one.
    std::wstring localised(std::string_view key) const;

private:
    dicom_tag_browser m_browser;
};

// A new browser (its dialog side) over `file`; the caller holds the only
// reference while it runs (show_modal).  Nothing is read yet.
std::shared_ptr<odicom_tag_wnd> create_dicom_tag_wnd(std::shared_ptr<application> app,
                                                     std::shared_ptr<dicom_file> file);

} // namespace vemi
