#pragma once

#include <cstdint>
#include <string>

namespace vemi {

// A keyboard or mouse shortcut (property type 19).  Only modifiers, key and
// mouse buttons are part of the binary form; a shortcut read back has
// category 0 and an empty id.
template <typename Char>
struct shortcut_base
{
    std::int32_t category = 0;
    std::basic_string<Char> id;
    std::uint8_t modifiers = 0;     // 1 Shift, 2 Ctrl, 4 Alt
    std::int32_t key = -1;          // virtual-key code, -1 for none
    std::uint8_t mouse_buttons = 0; // 1 left, 2 right, 4 middle
};

} // namespace vemi
