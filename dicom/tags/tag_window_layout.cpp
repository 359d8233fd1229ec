/*
 * Computes the control rectangles of the two tag windows from the scale, the client size and the
 * button size, truncating each value toward zero.
 */
#include "dicom/tags/tag_window_layout.h"

namespace vemi {

int scaled_pixels(double pixels, double scale)
{
    // Truncates toward zero: 15 pixels at scale 1.25 gives 18.75, which becomes 18.
    return static_cast<int>(pixels * scale);
}

tag_browser_layout layout_tag_browser(double s, int client_width, int client_height, int button_width,
                                      int button_height)
{
    const double w = client_width, h = client_height, bw = button_width, bh = button_height;
    const double m = 10 * s;
    // At s 1, a 800 x 600 client and a 80 x 25 button, this is 600 - 10 - 25 - 20 - 10 = 535, so
    // both lists span y 10 to 545 and Close starts at y 565.
    const int list_height = static_cast<int>(h - m - bh - 20 * s - m);
    tag_browser_layout out;
    out.close_button = {static_cast<int>(w - m - bw), static_cast<int>(h - m - bh), button_width, button_height};
    out.group_list = {static_cast<int>(m), static_cast<int>(m), static_cast<int>(250 * s), list_height};
    // The width is 800 - 30 - 250 = 520 in that example, so the tag list ends at x 790, 10 from
    // the right edge, and starts 20 s to the right of the group list.
    out.tag_list = {static_cast<int>(270 * s), static_cast<int>(m), static_cast<int>(w - 3 * m - 250 * s),
                    list_height};
    return out;
}

tag_picker_layout layout_tag_picker(double s, int client_width, int client_height, int button_width,
                                    int button_height)
{
    const double w = client_width, h = client_height, bw = button_width, bh = button_height;
    // At s 1, a 600-pixel-high client and a 25-pixel-high button, both buttons start at y 565.
    const int button_top = static_cast<int>(h - 10 * s - bh);
    const int list_height = static_cast<int>(h - 10 * s - bh - 30 * s);
    tag_picker_layout out;
    out.cancel_button = {static_cast<int>(w - 10 * s - bw), button_top, button_width, button_height};
    // In an 800-pixel-wide client with 80-pixel buttons, OK sits at x 620 and ends at 700, and
    // Cancel starts at 710.
    out.ok_button = {static_cast<int>(w - 20 * s - 2 * bw), button_top, button_width, button_height};
    out.group_list = {static_cast<int>(10 * s), static_cast<int>(10 * s), static_cast<int>(250 * s), list_height};
    // The width W - 280 s gives an 800-pixel client a tag list from x 270 to 790.
    out.tag_list = {static_cast<int>(270 * s), static_cast<int>(10 * s), static_cast<int>(w - 280 * s),
                    list_height};
    return out;
}

} // namespace vemi
