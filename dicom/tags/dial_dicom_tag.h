#pragma once

// The tag browser's dialog (template 2142): Close (IDCANCEL), the group list
// (2002) and the tag list (2003).  It lays its controls out at every size
// change and remembers the outer size for the next browser of the process;
// a selection change in the group list refreshes the tag list.  Its logic
// window is an odicom_tag_wnd.  GUI thread only.

#include "gui/controls/gui_datagrid.h"
#include "gui/gui_button.h"
#include "gui/gui_dialog.h"
#include "platform/font.h"

#include <memory>
#include <string>

namespace vemi {

class application;
class gui_theme;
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
    // The current theme's general dialog part for the dialog and, once the
    // Close button exists, the part's datagrid skin for both grids; nothing
    // without a theme.
    void apply_theme();
    // Adds the five columns (titles from the application's texts).
    void add_columns();

    // The selected row of the group list, -1 when none.
    int get_selected_group_row() const;
    void select_group_row(int row);
    // Brings the row count of the group list or the tag list
    // (odicom_tag_wnd::group_list / tag_list) up to date.
    void refresh_list(int which);

    gui_button& close_button() { return m_close_button; }
    gui_datagrid& group_grid() { return m_group_grid; }
    gui_datagrid& tag_grid() { return m_tag_grid; }
    const platform::font& header_font() const { return m_header_font; }

    // A column titled `title`, `width` x `scale` pixels wide and at least
    // 20 x `scale` (both truncated), not sortable, added to `grid`; answers
    // its key.  The picker's dialog uses it too.
    static int add_column(gui_datagrid& grid, const std::wstring& title, int width, double scale);
    // The theme's general dialog part's datagrid skin given to `grid`: its
    // colours and its selection, header and sorted-header strips.
    static void apply_grid_theme(gui_datagrid& grid, gui_theme* theme);

    // The grids' callbacks: row counts, and the text of a cell.
    static int get_row_count(gui_datagrid* grid);
    static void get_cell_text(gui_datagrid* grid, int row, datagrid_item_info* cell);

    platform::lresult on_message(platform::message& msg) override;

protected:
    void do_data_exchange() override;
    bool on_init_dialog() override;

private:
    odicom_tag_wnd* logic() const;
    std::shared_ptr<application> app() const;
    platform::window* list(int id) const;

    gui_button m_close_button;
    gui_datagrid m_group_grid;
    gui_datagrid m_tag_grid;
    platform::font m_header_font;
    int m_group_column = 0;
    int m_group_title_column = 0;
    int m_tag_column = 0;
    int m_name_column = 0;
    int m_value_column = 0;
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
// Readies a grid bound by the dialog: header row shown or hidden, the
// 1-pixel border, the header list in `header_font` and the body in
// `body_font`, header and rows trunc(20 x scale) high, rows served by the
// two callbacks (the body emptied when the grid switches to them), `owner`
// kept as the grid's user data.
void prepare_grid(gui_datagrid& grid, bool header_shown, const platform::font& header_font,
                  const platform::font& body_font, double scale, int (*row_count)(gui_datagrid*),
                  void (*cell_text)(gui_datagrid*, int, datagrid_item_info*), void* owner);
// The selected row of the grid's body, -1 when none; selecting sends no
// notification.
int selected_row(const gui_datagrid& grid);
void select_row(gui_datagrid& grid, int row);

} // namespace tag_window_dialog

} // namespace vemi
