/*
 * Computes where the viewer page's toolbar, history bar and info box go and what remains for the
 * views. Each part is taken from what the one before it left: the toolbar spans the top, the
 * history bar one edge, and the info box the left or right of the rest. Also tests points against
 * the info box splitter and clamps its dragged width.
 */
#include "viewer/page/viewer_page_layout.h"

#include <algorithm>
#include <cmath>

namespace vemi {

viewer_page_placement place_viewer_page_parts(const viewer_page_parts& parts, double width, double height)
{
    viewer_page_placement out;
    wnd_rect a{0, 0, width, height};
    if (parts.toolbar) {
        const double th = parts.toolbar_height;
        out.toolbar = {0, 0, width, th};
        a = {0, th, width, height - th};
    }
    if (parts.history_bar) {
        const double hw = parts.history_bar_width;
        switch (parts.history_bar_position) {
        case 0:
            out.history_bar = {0, a.y, width, hw};
            a = {a.x, a.y + hw, a.width, a.height - hw};
            break;
        case 1:
            out.history_bar = {width - hw, a.y, hw, a.height};
            a.width -= hw;
            break;
        case 2:
            out.history_bar = {0, height - hw, width, hw};
            a.height -= hw;
            break;
        default:
            out.history_bar = {0, a.y, hw, a.height};
            a = {a.x + hw, a.y, a.width - hw, a.height};
            break;
        }
    }
    if (parts.info_box) {
        const double iw = parts.info_box_width;
        if (parts.info_box_position == 3) {
            out.info_box = {a.x, a.y, iw, a.height};
            a = {a.x + iw, a.y, a.width - iw, a.height};
        } else {
            out.info_box = {a.x + a.width - iw, a.y, iw, a.height};
            a.width -= iw;
        }
    }
    // For example, 1000 x 800 with a 70 toolbar, a 140 left history bar and a 200 right info box
    // gives views {140, 70, 660, 730}, with the info box at x 800.
    out.views = a;
    return out;
}

bool on_viewer_page_splitter(double client_width, double info_box_width, double top, int x, int y)
{
    const double edge = client_width - std::trunc(info_box_width);
    return y > top && edge < x && x < edge + 5;
}

double dragged_info_box_width(double info_box_width, int dx, double client_width, double history_bar_width)
{
    // For example, width 200 dragged by -50 gives 250. With client 1000 and history bar 140, the
    // cap is 760.
    double width = std::max(std::trunc(info_box_width) - dx, 100.0);
    width = std::min(width, client_width - 100.0 - history_bar_width);
    return std::trunc(width);
}

} // namespace vemi
