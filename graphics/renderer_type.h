#pragma once

#include <memory>
#include <string>

namespace vemi::graphics {

// A kind of renderer ("2D RENDERER", ...), registered in the graphic manager
// by name.  The renderers add the factory operations.  GUI thread only.
class renderer;

class renderer_type
{
public:
    virtual ~renderer_type() = default;
    virtual std::wstring get_name() const = 0;
    // A new renderer of this kind; empty in the base.
    virtual std::shared_ptr<renderer> create_renderer() { return nullptr; }
};

} // namespace vemi::graphics
