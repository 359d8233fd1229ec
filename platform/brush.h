#pragma once

#include "platform/geometry.h"

namespace vemi::platform {

// A device-context brush: how shape interiors are filled.  A value type;
// selecting it into a dc copies it.  A hollow brush fills nothing.
struct brush
{
    bool hollow = false;
    colorref color = 0xFFFFFF; // white, the default brush of a fresh dc

    static brush solid(colorref c) { return brush{false, c}; }
    static brush null() { return brush{true, 0}; }

    friend bool operator==(const brush&, const brush&) = default;
};

} // namespace vemi::platform
