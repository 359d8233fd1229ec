#pragma once

#include "platform/geometry.h"
#include "platform/window_handle.h"

namespace vemi::platform {

// The rubber band: from a button press, the rectangle the pointer spans
// until the button goes up (Escape cancels).  The band is drawn over the
// window (a dashed outline) while it is tracked.  GUI thread.
class rect_tracker
{
public:
    // Tracks from `start` (the window's client coordinates) with the mouse
    // captured; answers false when cancelled or the window is not live.  The
    // result is normalised (left <= right, top <= bottom), in the window's
    // client coordinates, and includes the pixel under the release point
    // (half-open right and bottom).
    bool track_rubber_band(window_handle w, point start);

    rect result() const { return m_rect; }

private:
    rect m_rect;
};

} // namespace vemi::platform
