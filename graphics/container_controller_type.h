#pragma once

#include <memory>
#include <string>

namespace vemi::graphics {

class container_controller;

// A kind of container controller ("2D CONTROLLER", ...), registered in the
// graphic manager by name.  The controllers' own operations are added by the
// image containers.  GUI thread only.
class container_controller_type
{
public:
    virtual ~container_controller_type() = default;
    virtual std::wstring get_name() const = 0;
    // A new controller whose get_type is this type (empty in the base).
    virtual std::shared_ptr<container_controller> create_controller() { return nullptr; }
};

} // namespace vemi::graphics
