#pragma once

#include "gui/base_wnd.h"

namespace vemi {

// The placement of a viewer page window's four parts in its client area.
// Pixels; the positions: history bar 0 top, 1 right, 2 bottom, 3 (or any
// other value) left; info box 3 left, any other value right.  Nothing is
// clamped: the view area may come out narrower than zero.
struct viewer_page_parts
{
    // Which parts count (exist and are visible).
    bool toolbar = false;
    bool history_bar = false;
    bool info_box = false;
    double toolbar_height = 70.0;
    double history_bar_width = 140.0;
    int history_bar_position = 3;
    double info_box_width = 200.0;
    int info_box_position = 1;
};

struct viewer_page_placement
{
    wnd_rect toolbar;
    wnd_rect history_bar;
    wnd_rect info_box;
    // What is left for the view layout.
    wnd_rect views;
};

// Lays the parts out in a client area `width` x `height` at (0, 0); a part
// that does not count keeps an empty rectangle.
viewer_page_placement place_viewer_page_parts(const viewer_page_parts& parts, double width, double height);

// The splitter at the info box's left edge (the info box on the right): a
// point lies on it when y > top and edge < x < edge + 5, with top the
// truncated toolbar height (0 without a shown toolbar) and edge the client
// width minus the truncated info box width.
bool on_viewer_page_splitter(double client_width, double info_box_width, double top, int x, int y);

// The info box width after a drag of the splitter by `dx` pixels (negative:
// to the left): the truncated width minus dx, at least 100, at most
// client width - 100 - history bar width, truncated.
double dragged_info_box_width(double info_box_width, int dx, double client_width, double history_bar_width);

} // namespace vemi
