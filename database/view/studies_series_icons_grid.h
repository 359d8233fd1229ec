#pragma once

#include <string>

namespace vemi {

class application;
class gui_datagrid;
struct datagrid_item_info;

// Grid set-up shared by the studies and series panes: no border, bold
// header, extended selection, row and column dragging, callback rows, and
// header, band and row heights of 20 pixels times the scale.
void setup_view_grid(gui_datagrid& grid, double scale, bool band);
// The database part's grid skin of the current theme, when it has one.
void apply_view_grid_theme(gui_datagrid& grid, const application* app);
// The text of a record's online status: 0 online, above 0 deleted, -1 in
// conflict, anything else empty.
std::wstring online_status_text(const application* app, long long status);
// A number cell; no value for -1 when `minus_one_empty`.
void set_number_cell(datagrid_item_info& cell, long long value, bool minus_one_empty);
void set_text_cell(datagrid_item_info& cell, const std::wstring& text);

} // namespace vemi
