#pragma once

#include "graphics/print_controller.h"

#include <memory>

namespace vemi {

// The print controller of the 2D view type: a container is printable while
// its controller is idle and holds images; printing runs the print
// manager's window modally over the container; the page layout is made of
// "2D CONTROLLER" containers.  GUI thread only.
class view_type_2D_print_controller : public print_controller,
                                      public std::enable_shared_from_this<view_type_2D_print_controller>
{
public:
    static constexpr const wchar_t* controller_type_name = L"2D CONTROLLER";

    using print_controller::print_controller;
    ~view_type_2D_print_controller() override;

    // 1 when the container has a controller that is not busy and has at
    // least one renderer.
    int can_print(const std::shared_ptr<graphics::container_wnd>& container) override;
    // The print manager's window for this controller and `container`, run
    // modally over the container's window: 1; 0 when no window came.
    int print(const std::shared_ptr<graphics::container_wnd>& container) override;
    // A new 2D print options window.
    std::shared_ptr<print_option_wnd> create_option_wnd() override;
    // "2D CONTROLLER" of the graphic manager; empty without one.
    std::shared_ptr<graphics::container_controller_type> get_controller_type() override;
};

} // namespace vemi
