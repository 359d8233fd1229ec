#pragma once

// The data grid of the controls gallery: virtual rows served from memory,
// a band row, sorting by the owner and the in-place editors, in the BLACK
// theme.  Every owner report is printed on standard output, one line each.

#include <memory>

namespace vemi {
class gui_dialog;
class gui_theme_dialog;
}

namespace vemi::gallery_program {

// The grid's place in the gallery's client area (pixels).
constexpr int grid_left = 10;
constexpr int grid_top = 10;
constexpr int grid_width = 620;
constexpr int grid_height = 300;
// Its columns, left to right.
constexpr int grid_column_widths[] = {160, 80, 110, 120, 100};
constexpr int grid_control_id = 600;

// Subclasses the dialog's list box `grid_control_id` with a themed grid
// and serves it; the grid lives as long as this object.
class grid_gallery
{
public:
    grid_gallery(gui_dialog& dialog, gui_theme_dialog& part);
    ~grid_gallery();

    struct impl;

private:
    std::unique_ptr<impl> m;
};

} // namespace vemi::gallery_program
