#pragma once

#include "platform/message.h"
#include "platform/window_handle.h"

#include <cstdint>

namespace vemi {

class oapplication;

// The modifier state of an accelerator: 1 Shift, 2 Ctrl, 4 Alt.
using modifier_reader = std::uint8_t (*)();
// The modifiers held now (asked of the system).
std::uint8_t current_modifiers();

// Every queued message before its window sees it: event 70 (a: the message);
// then, for a key-down whose key and modifiers equal an accelerator of the
// general shortcuts, WM_COMMAND with wparam = command | (1 << 16), lparam 0
// sent to `frame`.  A wheel message first focuses the image container under
// the cursor (forward_wheel_to_container).  Answers non-zero when the
// message is handled.
int pre_translate_message(oapplication* app, platform::window_handle frame, const platform::message& msg,
                          modifier_reader modifiers = &current_modifiers);

// The image container whose dialog or box window is `under` takes the focus
// unless it has it; the wheel message then goes on to that window as usual.
// Answers whether the message was handled here (never: it is dispatched).
bool forward_wheel_to_container(platform::window_handle under);

// The idle pass: takes every pending container redraw out of the graphic
// manager and shows each container that still exists at the requested
// position (its current one for -1), which redraws it; a request with its
// flag set then brings the container's synchronization group into line.  Nothing without an
// application or a graphic manager.  GUI thread.
void run_idle_redraws(oapplication* app);

} // namespace vemi
