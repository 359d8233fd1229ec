#pragma once

#include "platform/geometry.h"

#include <array>
#include <memory>

namespace vemi {

namespace platform {
class bitmap;
}

// Colours and strips of the data grids inside a kind of dialog.  The strips
// are new 24-bit bitmaps owned by the caller, their size written through the
// two pointers; the base answers null and writes nothing.
class gui_theme_datagrid
{
public:
    gui_theme_datagrid();
    virtual ~gui_theme_datagrid();
    gui_theme_datagrid(const gui_theme_datagrid&) = delete;
    gui_theme_datagrid& operator=(const gui_theme_datagrid&) = delete;

    virtual std::unique_ptr<platform::bitmap> build_selection_bitmap(int* width, int* height);
    virtual std::unique_ptr<platform::bitmap> build_header_bitmap(int* width, int* height);
    virtual std::unique_ptr<platform::bitmap> build_sorted_header_bitmap(int* width, int* height);
    virtual int get_metric(int /*value*/) { return 0; }

    // The height of the three strips (a grid row).
    int row_height = 25;
    std::array<platform::colorref, 19> colors{0xFFFFFF, 0xFFFFFF, 0x00FFFF, 0x0000FF, 0,        0,        0xFFFFFF,
                                              0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0x00FF00, 0,        0xFFFFFF, 0xFFFFFF,
                                              0x0000FF, 0,        0x808080, 0x555555, 0};
};

} // namespace vemi
