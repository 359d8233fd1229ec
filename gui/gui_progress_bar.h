#pragma once

#include "platform/control.h"

namespace vemi {

class gui_theme_dialog;

// A themed progress bar: the done share in one colour, the rest in another,
// a light top-left and a dark bottom-right edge, painted by itself.  Range
// and position are the progress control's own.  Attach it to a progress bar
// with subclass(); it takes its parent gui_dialog's part on the first paint.
// GUI thread.
class gui_progress_bar : public platform::control
{
public:
    gui_progress_bar();
    ~gui_progress_bar() override;

    // Pixels filled of `width` at `position` in [lower, upper]: the share
    // (position - lower) / (upper - lower) of the width, in 64 bits, clamped
    // to 0..width; 0 for an empty or reversed range.
    static int filled_width(int position, int lower, int upper, int width);

    void paint(platform::dc& d);
    platform::lresult on_message(platform::message& msg) override;

    gui_theme_dialog* skin_part = nullptr;
    // Written by the skin builder.
    platform::colorref fill_color = 0x0000FF;
    platform::colorref rest_color = 0x00FFFF;
    platform::colorref light_line_color = 0x00FF00;
    platform::colorref dark_line_color = 0xFF0000;
};

} // namespace vemi
