/*
 * Decides whether a 2D container can be printed and starts printing it. A container counts as
 * printable only while its controller is idle and holds at least one renderer. Printing asks the
 * application's print manager for a print window bound to this controller and the container, then
 * runs it modally. The options window and the page layout's controller type are also obtained
 * through the application.
 */
#include "viewer/view2d/view_type_2D_print_controller.h"

#include "core/application.h"
#include "graphics/container_controller_type.h"
#include "graphics/container_wnd.h"
#include "graphics/containers/container_controller.h"
#include "graphics/graphic_manager.h"
#include "graphics/print_manager.h"
#include "graphics/print_wnd.h"
#include "viewer/view2d/view_type_2D_print_option_wnd.h"

namespace vemi {

view_type_2D_print_controller::~view_type_2D_print_controller() = default;

int view_type_2D_print_controller::can_print(const std::shared_ptr<graphics::container_wnd>& container)
{
    if (!container)
        return 0;
    std::shared_ptr<graphics::container_controller> controller;
    container->get_controller(controller);
    // A busy controller answers 0 just as a missing one does, so printing is refused until it is
    // idle.
    if (!controller || controller->is_busy())
        return 0;
    const auto* renderers = controller->get_renderers();
    return renderers && !renderers->empty() ? 1 : 0;
}

int view_type_2D_print_controller::print(const std::shared_ptr<graphics::container_wnd>& container)
{
    const auto& app = get_application();
    const auto manager = app ? app->get_print_manager() : nullptr;
    // shared_from_this needs this object to be owned by a shared_ptr; otherwise it throws
    // std::bad_weak_ptr.
    const auto window = manager ? manager->create_print_wnd(shared_from_this(), container) : nullptr;
    if (!window)
        return 0;
    window->run_modal_over(container ? container->get_window() : nullptr);
    return 1;
}

std::shared_ptr<print_option_wnd> view_type_2D_print_controller::create_option_wnd()
{
    return std::make_shared<view_type_2D_print_option_wnd_mfc>(get_application());
}

std::shared_ptr<graphics::container_controller_type> view_type_2D_print_controller::get_controller_type()
{
    const auto& app = get_application();
    const auto manager = app ? app->get_graphic_manager() : nullptr;
    return manager ? manager->find_container_controller_type(controller_type_name) : nullptr;
}

} // namespace vemi
