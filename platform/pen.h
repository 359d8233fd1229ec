#pragma once

#include "platform/geometry.h"

namespace vemi::platform {

// A device-context pen: how lines and shape outlines are drawn.  A value type;
// selecting it into a dc copies it.
struct pen
{
    enum class style
    {
        solid = 0,
        dash = 1,
        dot = 2,
        dash_dot = 3,
        dash_dot_dot = 4,
        null = 5, // draws nothing
    };

    style line_style = style::solid;
    int width = 1;           // device pixels; 0 and 1 both draw one-pixel lines
    colorref color = 0;      // black

    friend bool operator==(const pen&, const pen&) = default;
};

} // namespace vemi::platform
