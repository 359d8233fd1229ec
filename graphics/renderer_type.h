#pragma once

#include <string>

namespace vemi::graphics {

// A kind of renderer ("2D RENDERER", ...), registered in the graphic manager
// by name.  The renderers add the factory operations.  GUI thread only.
class renderer_type
{
public:
    virtual ~renderer_type() = default;
    virtual std::wstring get_name() const = 0;
};

} // namespace vemi::graphics
