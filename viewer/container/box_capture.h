#pragma once

namespace vemi::platform {
class window;
}

namespace vemi::viewer {

// The mouse capture one of the container's windows holds for a box.  The box
// is recorded before the mouse is captured, and `captured` cleared before it
// is released, so that the capture loss that follows a release is not taken
// for a cancelled drag.  GUI thread only.
struct box_capture
{
    int captured = 0;
    int box = 0;

    // Captured for `for_box`; the mouse captured by `owner` unless it is already.
    void take(platform::window& owner, int for_box);
    // Clears `captured`, then releases the mouse when `owner` holds it.
    void release_quietly(platform::window& owner);
};

} // namespace vemi::viewer
