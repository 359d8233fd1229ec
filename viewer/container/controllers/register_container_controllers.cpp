/*
 * Adds the container controller types at start-up. The 2D and the mammography controller types are
 * each created from the application and registered with its graphic manager, both with 1 as the
 * second argument. Without an application or a manager nothing is registered. A type whose create
 * returns null is skipped, and the other still registers.
 */
#include "viewer/container/controllers/register_container_controllers.h"

#include "core/application.h"
#include "graphics/graphic_manager.h"
#include "viewer/container/controllers/container_controller_2d_type.h"
#include "viewer/container/controllers/container_controller_mammo_type.h"

namespace vemi::viewer {

void register_container_controller_types(const std::shared_ptr<application>& app)
{
    const auto manager = app ? app->get_graphic_manager() : nullptr;
    if (!manager)
        return;
    if (const auto type = container_controller_2d_type::create(app))
        manager->register_container_controller_type(type, 1);
    if (const auto type = container_controller_mammo_type::create(app))
        manager->register_container_controller_type(type, 1);
}

} // namespace vemi::viewer
