/*
 * Records which box holds the mouse, and calls the platform's capture functions only when the
 * owner's capture actually has to change.
 */
#include "viewer/container/box_capture.h"

#include "platform/window.h"

namespace vemi::viewer {

void box_capture::take(platform::window& owner, int for_box)
{
    captured = 1;
    box = for_box;
    if (platform::get_capture() != owner.handle())
        owner.set_capture();
}

void box_capture::release_quietly(platform::window& owner)
{
    captured = 0;
    if (platform::get_capture() == owner.handle())
        platform::release_capture();
}

} // namespace vemi::viewer
