#pragma once

#include "platform/geometry.h"

// Input made by the program itself, delivered as if the user had typed or
// clicked: for tests and for automation.  Events go where real input would
// go: keys to the window holding the keyboard (a tracked menu, else the
// focus, else the active window); mouse input to the window holding the
// capture, else the window under the point.  GUI thread.
namespace vemi::platform::simulate {

void key(int virtual_key, bool down);
// Down, then up.
void key_press(int virtual_key);

enum class mouse_action
{
    move,
    left_down,
    left_up,
    right_down,
    right_up,
};
// At a point in screen coordinates.
void mouse(mouse_action action, point screen);
// Down and up at the point.
void click(point screen);

} // namespace vemi::platform::simulate
