/*
 * Tests a shortcut against the live key and mouse state. Malformed shortcuts are refused first;
 * then the mouse buttons, the main key and finally the modifiers are checked.
 */
#include "graphics/shortcut_pressed.h"

#include "platform/input.h"

namespace vemi::graphics {

namespace {

namespace vk = platform::input::vk;

// Each flag of `bits` against its key: down exactly when the bit is set.
bool flags_match(unsigned bits, const int (&keys)[3])
{
    // Bit i pairs with keys[i]: bits 5 against the modifier keys means Shift and Alt down and Ctrl
    // up.
    for (int i = 0; i < 3; ++i) {
        const bool wanted = (bits & (1u << i)) != 0;
        if (platform::input::is_key_down(keys[i]) != wanted)
            return false;
    }
    return true;
}

} // namespace

bool is_pressed(const shortcut_base<wchar_t>& shortcut, bool test_mouse)
{
    // Refuses shortcuts with bits beyond the three known ones before any key state is read.
    if ((shortcut.modifiers & ~7u) != 0 || (shortcut.mouse_buttons & ~7u) != 0)
        return false;
    if (shortcut.key != -1 && (shortcut.key < 1 || shortcut.key > 254))
        return false;
    static constexpr int buttons[3] = {vk::lbutton, vk::rbutton, vk::mbutton};
    static constexpr int modifiers[3] = {vk::shift, vk::control, vk::menu};
    if (test_mouse && !flags_match(shortcut.mouse_buttons, buttons))
        return false;
    // A keyless shortcut relies only on the button test that already passed, so it needs
    // test_mouse and at least one button bit.
    if (shortcut.key == -1) {
        if (!test_mouse || shortcut.mouse_buttons == 0)
            return false;
    } else if (!platform::input::is_key_down(shortcut.key)) {
        return false;
    }
    return flags_match(shortcut.modifiers, modifiers);
}

} // namespace vemi::graphics
