#pragma once

#include <cstdint>
#include <string>

namespace vemi::graphics {

// A mouse tool of the image containers, as far as the shortcut preferences
// need it.  Implemented by the graphics subsystem.
class container_tool
{
public:
    virtual ~container_tool() = default;
    virtual std::wstring get_id() const = 0;
    // The title shown to the user, in the current language.
    virtual std::wstring get_title() const = 0;
    // The tool's own shortcut: modifiers (1 Shift, 2 Ctrl, 4 Alt), virtual
    // key (-1 for none) and mouse buttons (1 left, 2 right, 4 middle).
    virtual std::uint8_t get_default_modifiers() const = 0;
    virtual int get_default_key() const = 0;
    virtual std::uint8_t get_default_mouse_buttons() const = 0;
};

} // namespace vemi::graphics
