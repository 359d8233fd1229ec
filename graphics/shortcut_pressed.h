#pragma once

#include "core/values/shortcut_base.h"

namespace vemi::graphics {

// Whether the live keyboard and mouse state matches the shortcut now
// (platform::input::is_key_down, never the key of the message being
// handled):
// - with test_mouse, each of the left, right and middle buttons must be down
//   exactly when its bit is set in mouse_buttons; without it the buttons are
//   not looked at;
// - the key must be down; a shortcut without key (-1) matches only with
//   test_mouse and at least one button;
// - Shift, Ctrl and Alt must each be down exactly when its bit is set.
// A shortcut with a key outside 1..254 (other than -1), or with bits above
// the three known ones in modifiers or mouse_buttons, never matches.
// GUI thread.
bool is_pressed(const shortcut_base<wchar_t>& shortcut, bool test_mouse);

} // namespace vemi::graphics
