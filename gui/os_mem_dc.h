#pragma once

#include "gui/memdc.h"

namespace vemi {

// The short-lived double buffer the owner-drawn list boxes paint each row
// through: open it over the rectangle about to be drawn, draw into dc() in
// the target's logical coordinates, and let it go: the finished rectangle
// reaches the target in one copy.  On a printing target the drawing goes
// straight through and nothing is copied.  A painter that moves the
// buffer's window origin sets it back to the rectangle's top-left before the
// buffer goes.  An empty rectangle allocates and draws nothing.  GUI thread,
// inside painting.
class OSMemDC : public memdc
{
public:
    // `area`: logical rectangle, or null for the target's clip box.
    // `fill_background`: the rectangle starts in the target's background
    // colour.  `reuse`: the window's pixels kept between repaints (see
    // memdc), or null for pixels of its own.
    OSMemDC(platform::dc& target, const platform::rect* area, bool fill_background, paint_buffer* reuse = nullptr);
    ~OSMemDC();

    // Buffers alive now that hold off-screen pixels (for leak checks).
    static int live_buffers();

private:
    bool m_counted = false;
};

} // namespace vemi
