#pragma once

// What the tag browser's and the tag picker's dialogs share: a themed dialog
// with a group list (2002) and a tag list (2003), each a data grid whose
// rows the dialog serves (the grids' callbacks ask the dialog's row counts
// and texts), a bold font for the grids'
// header rows, and a layout run at every size change once the dialog's
// first button (its anchor) exists.  GUI thread only.

#include "gui/controls/gui_datagrid.h"
#include "gui/gui_button.h"
#include "gui/gui_dialog.h"
#include "platform/font.h"

#include <memory>
#include <string>
#include <string_view>

namespace vemi {

class application;
class gui_theme;

constexpr int tag_window_group_list_id = 2002;
constexpr int tag_window_tag_list_id = 2003;

class dial_tag_lists : public gui_dialog
{
public:
    ~dial_tag_lists() override;

    // Places the controls for the client size; nothing before the anchor
    // button's window exists.
    virtual void layout() = 0;
    // The current theme's general dialog part for the dialog and, once the
    // anchor button exists, the part's datagrid skin for both grids; nothing
    // without a theme.
    void apply_theme();

    // The selected row of a grid's body, -1 when none; selecting sends no
    // notification.
    int get_selected_group_row() const;
    void select_group_row(int row);
    int get_selected_tag_row() const;
    void select_tag_row(int row);

    gui_datagrid& group_grid() { return m_group_grid; }
    gui_datagrid& tag_grid() { return m_tag_grid; }
    const platform::font& header_font() const { return m_header_font; }

    // A column titled `title`, `width` x `scale` pixels wide and at least
    // 20 x `scale` (both truncated), not sortable, added to `grid`; answers
    // its key.
    static int add_column(gui_datagrid& grid, const std::wstring& title, int width, double scale);
    // The theme's general dialog part's datagrid skin given to `grid`: its
    // colours and its selection, header and sorted-header strips.
    static void apply_grid_theme(gui_datagrid& grid, gui_theme* theme);

    platform::lresult on_message(platform::message& msg) override;

protected:
    explicit dial_tag_lists(int template_id);

    // The application's icon; the bold header font; both grids readied
    // (the group list without its header row).
    bool on_init_dialog() override;
    // The button that must exist before the layout and the grid skins apply.
    virtual gui_button& anchor_button() = 0;

    // What the grids show: the row counts, a group row's number (`number`)
    // or title, and a tag row's text in the column `column_key`.  0 and
    // empty texts without a logic window.
    virtual int group_row_count() const = 0;
    virtual int tag_row_count() const = 0;
    virtual std::wstring group_text(int row, bool number) const = 0;
    virtual std::wstring tag_text(int row, int column_key) const = 0;

    std::shared_ptr<application> app() const;
    double scale() const;
    // The application's text of `key`; empty without an application.
    std::wstring localised(std::string_view key) const;
    // Moves (and sizes, unless `keep_size`) the control `id`, keeping the
    // z-order.
    void place_item(int id, int x, int y, int width, int height, bool keep_size);

    // The columns both dialogs have: the group list's number and title, and
    // the tag list's first column (its group and element).
    void add_common_columns();

    gui_datagrid m_group_grid;
    gui_datagrid m_tag_grid;
    int m_group_column = 0;
    int m_group_title_column = 0;
    int m_tag_column = 0;

private:
    void prepare_grid(gui_datagrid& grid, bool header_shown);
    // The grids' callbacks; they find the dialog in the grid's user data.
    static int row_count(gui_datagrid* grid);
    static void cell_text(gui_datagrid* grid, int row, datagrid_item_info* cell);

    platform::font m_header_font;
};

// Binds `control` to the dialog's control `id`, when it exists.
void subclass_dialog_item(platform::dialog& d, platform::window& control, int id);
// Centres the top-level window `w` over its owner (over the first monitor's
// work area without one).
void centre_over_owner(platform::window& w);

} // namespace vemi
