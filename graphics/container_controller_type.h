#pragma once

#include <string>

namespace vemi::graphics {

// A kind of container controller ("2D CONTROLLER", ...), registered in the
// graphic manager by name.  The controllers' own operations are added by the
// image containers.  GUI thread only.
class container_controller_type
{
public:
    virtual ~container_controller_type() = default;
    virtual std::wstring get_name() const = 0;
};

} // namespace vemi::graphics
