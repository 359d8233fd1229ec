#pragma once

// Texts of shortcut keys as menus and the shortcut editors show them.  Key
// codes are Win32 virtual-key codes; modifier masks are 1 Shift, 2 Ctrl,
// 4 Alt.  The texts are not localised.

#include <string>
#include <vector>

namespace vemi {

// The name of an assignable key ("A", "7", "F12", "NUMPAD3", "VK_RETURN",
// "Del", ...); empty for every other code, including -1 (no key).
std::wstring virtual_key_name(int key_code);

// "Shift", "Ctrl", "Alt" and their combinations ("Alt+Ctrl+Shift") from the
// low byte of the mask; empty for 0 and for low bytes above 7.
std::wstring modifier_keys_name(int modifiers);

// Appends the 74 assignable key codes, in the alphabetical order of their
// names without the "VK_" prefix; `out` is not cleared first.
void list_shortcut_keys(std::vector<int>& out);

} // namespace vemi
