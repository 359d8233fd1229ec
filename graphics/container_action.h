#pragma once

#include <string>

namespace vemi::graphics {

// An action of the image containers, as far as the shortcut preferences need
// it.  Implemented by the graphics subsystem.
class container_action
{
public:
    virtual ~container_action() = default;
    virtual std::wstring get_id() const = 0;
    virtual std::wstring get_title() const = 0;
};

} // namespace vemi::graphics
