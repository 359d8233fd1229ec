/*
 * The base data-grid part owns nothing; each strip builder returns null without writing through
 * its width and height pointers, leaving concrete parts to override them.
 */
#include "gui/gui_theme_datagrid.h"

#include "platform/bitmap.h"

namespace vemi {

gui_theme_datagrid::gui_theme_datagrid() = default;
gui_theme_datagrid::~gui_theme_datagrid() = default;

std::unique_ptr<platform::bitmap> gui_theme_datagrid::build_selection_bitmap(int*, int*)
{
    return nullptr;
}

std::unique_ptr<platform::bitmap> gui_theme_datagrid::build_header_bitmap(int*, int*)
{
    return nullptr;
}

std::unique_ptr<platform::bitmap> gui_theme_datagrid::build_sorted_header_bitmap(int*, int*)
{
    return nullptr;
}

} // namespace vemi
