#pragma once

// The failure list that the import, export and transfer progress dialogs
// show below their buttons, and the layout that opens and closes it.

#include <string>

namespace vemi {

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

} // namespace vemi
