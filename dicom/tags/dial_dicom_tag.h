#pragma once

// The tag browser's dialog (template 2142): Close (IDCANCEL), the group list
// (2002) and the tag list (2003).  It lays its controls out at every size
// change and remembers the outer size for the next browser of the process;
// a selection change in the group list refreshes the tag list.  Its logic
// window is an odicom_tag_wnd.  GUI thread only.

#include "gui/gui_button.h"
#include "gui/gui_dialog.h"
#include "platform/font.h"

#include <memory>

namespace vemi {

class application;
class odicom_tag_wnd;

constexpr int tag_browser_template = 2142;
constexpr int tag_window_group_list_id = 2002;
constexpr int tag_window_tag_list_id = 2003;

class dial_dicom_tag : public gui_dialog
{
public:
    dial_dicom_tag();
    ~dial_dicom_tag() override;

    // Places Close and both lists for the client size and the logic
    // window's scale, and remembers the outer size; nothing before the
    // Close button's window exists.
    void layout();
    // The current theme's general dialog part for the dialog; nothing
    // without a theme.
    void apply_theme();

    // The selected row of the group list, -1 when none.
    int get_selected_group_row() const;
    void select_group_row(int row);
    // Brings the row count of the group list or the tag list
    // (odicom_tag_wnd::group_list / tag_list) up to date.
    void refresh_list(int which);

    gui_button& close_button() { return m_close_button; }
    const platform::font& header_font() const { return m_header_font; }

    platform::lresult on_message(platform::message& msg) override;

protected:
    void do_data_exchange() override;
    bool on_init_dialog() override;

private:
    odicom_tag_wnd* logic() const;
    std::shared_ptr<application> app() const;
    platform::window* list(int id) const;

    gui_button m_close_button;
    platform::font m_header_font;
};

// Shared by both tag windows' dialogs.
namespace tag_window_dialog {

// The dialog font of `d` made bold (weight 700).
platform::font bold_font_of(const platform::dialog& d);
// Gives the dialog the application's icon as its big icon, when there is one.
void set_application_icon(platform::dialog& d, const std::shared_ptr<application>& app);
// Binds `control` to the template's control `id`, when it exists.
void subclass_item(platform::dialog& d, platform::window& control, int id);
// Moves (and sizes, unless `keep_size`) the dialog's control `id`, keeping
// the z-order.
void place_item(platform::dialog& d, int id, int x, int y, int width, int height, bool keep_size);
// Centres the top-level window `w` over its owner (over the first monitor's
// work area without one).
void centre_over_owner(platform::window& w);

} // namespace tag_window_dialog

} // namespace vemi
