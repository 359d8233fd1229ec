#pragma once

// What another program driving the viewer must know before it acts: whether
// the user is busy with a window of the program, and how to bring the main
// window forward.

#include "platform/window_handle.h"

namespace vemi::platform {

// True while a modal window runs, or a visible and enabled window owned (at
// any depth) by `main_window` is up.  GUI thread.
bool has_active_owned_window(window_handle main_window);

// Shows the top-level window `h` with the show command (sw_show_maximized,
// sw_show_normal, sw_show_minimized ...) and, unless it is minimized, raises
// and activates it.  GUI thread.
void show_in_front(window_handle h, int show_command);

} // namespace vemi::platform
