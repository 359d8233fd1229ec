#pragma once

#include "core/object.h"

#include <memory>

namespace vemi {

class print_controller;
class print_wnd;
namespace graphics {
class container_wnd;
}

// The printing subsystem as the view types reach it through the
// application (application::get_print_manager).  GUI thread only.
class print_manager : public base
{
public:
    explicit print_manager(std::shared_ptr<application> app);
    ~print_manager() override;

    // A new print window (without its dialog) for `controller`, printing
    // from `source`; empty when none can be made.
    virtual std::shared_ptr<print_wnd> create_print_wnd(const std::shared_ptr<print_controller>& controller,
                                                        const std::shared_ptr<graphics::container_wnd>& source) = 0;
};

} // namespace vemi
