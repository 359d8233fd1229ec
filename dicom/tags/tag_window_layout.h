#pragma once

// Where the tag windows place their controls in the dialog's client area
// (pixels, y down), from the display scale s, the client size W x H and the
// client size bw x bh of a button.  Every value is computed in double
// precision and truncated toward zero.  Buttons keep their size.

namespace vemi {

struct tag_window_rect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const tag_window_rect&, const tag_window_rect&) = default;
};

// The tag browser, with m = 10 s: Close at the bottom right m from both
// edges; the group list at (m, m), 250 s wide; the tag list from 270 s to m
// from the right edge; both lists end 20 s above the Close button.
struct tag_browser_layout
{
    tag_window_rect close_button; // width and height: the button's own
    tag_window_rect group_list;
    tag_window_rect tag_list;
};
tag_browser_layout layout_tag_browser(double scale, int client_width, int client_height, int button_width,
                                      int button_height);

// The tag picker: Cancel at the bottom right 10 s from both edges, OK 10 s
// left of it; the lists as in the browser, ending 30 s above the buttons.
struct tag_picker_layout
{
    tag_window_rect ok_button;     // width and height: the button's own
    tag_window_rect cancel_button; // width and height: the button's own
    tag_window_rect group_list;
    tag_window_rect tag_list;
};
tag_picker_layout layout_tag_picker(double scale, int client_width, int client_height, int button_width,
                                    int button_height);

// A length given in pixels at scale 1.0, at scale s (truncated).
int scaled_pixels(double pixels, double scale);

} // namespace vemi
