#pragma once

// The failure list that the import, export and transfer progress dialogs
// show below their buttons, and the layout that opens and closes it.

#include <memory>
#include <string>

namespace vemi {

class application;
class gui_datagrid;
class mfc_dialog;
struct datagrid_item_info;
namespace platform {
struct font;
class window;
} // namespace platform

using failure_grid_rows = int (*)(gui_datagrid* grid);
using failure_grid_cell = void (*)(gui_datagrid* grid, int row, datagrid_item_info* cell);

// Bold header (`header_font` is kept by the caller), dialog font body, rows
// served by the two callbacks with `owner` as the grid's user data.
void prepare_failure_grid(gui_datagrid& grid, const platform::font& dialog_font, platform::font& header_font,
                          void* owner, failure_grid_rows rows, failure_grid_cell cell);
// A column `width` wide at scale 1; the grid's key of it (0 on failure).
int add_failure_column(gui_datagrid& grid, const std::wstring& title, int width, double scale);
// The dialog keeps its width; its height reaches 215 (list shown) or 15
// (hidden) scaled pixels below `cancel`; the list lies 15 below `cancel`,
// client-wide and 185 high.
void layout_failure_grid(mfc_dialog& dialog, platform::window& cancel, gui_datagrid& grid, bool shown,
                         double scale);
// Repaints the list after its rows changed.
void refresh_failure_grid(gui_datagrid& grid);

// The grid's owner (its user data), the column key of a cell (0 without
// one) and the cell's text.
void* failure_grid_owner(gui_datagrid* grid);
int failure_cell_column(const datagrid_item_info* cell);
void set_failure_cell(datagrid_item_info* cell, std::wstring text);

// Callbacks serving the list from a window with failures() and
// cell_text(row, column).
template <typename Window>
int failure_row_count(gui_datagrid* grid)
{
    auto* w = static_cast<Window*>(failure_grid_owner(grid));
    return w ? int(w->failures().size()) : 0;
}

template <typename Window>
void failure_cell_text(gui_datagrid* grid, int row, datagrid_item_info* cell)
{
    auto* w = static_cast<Window*>(failure_grid_owner(grid));
    const int column = failure_cell_column(cell);
    set_failure_cell(cell, w && column ? w->cell_text(row, column) : std::wstring());
}

// The controls of the progress dialogs; a null or closed control is left.
void enable_dialog_control(platform::window* control, bool enable);
void set_dialog_control_text(platform::window* control, const std::wstring& text);
void set_dialog_bar_range(platform::window* bar, int low, int high);
void set_dialog_bar_position(platform::window* bar, int position);
// The current theme's dialog and list parts and the application's icon.
void apply_progress_dialog_theme(const std::shared_ptr<application>& app, mfc_dialog& dialog, gui_datagrid* grid);

} // namespace vemi
