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

// Holds a key, modifier (vk::shift, vk::control, vk::menu) or mouse button
// (vk::lbutton, vk::rbutton, vk::mbutton) down for input::is_key_down, on
// top of the system's state, until it is let go (down false) or
// release_held.  No message is sent: code that reads the live state (such
// as shortcut matching) sees it.
void hold(int virtual_key, bool down);
// Lets go of everything hold took.
void release_held();

} // namespace vemi::platform::simulate
