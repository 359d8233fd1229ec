/*
 * Creates the GDI drawing driver for the application and registers it with the application's
 * graphic manager, answering 0 when there is no application or manager.
 */
#include "graphics/drivers/register_graphics_drivers.h"

#include "core/application.h"
#include "graphics/drivers/odriver_gdi.h"
#include "graphics/graphic_manager.h"

namespace vemi::graphics {

int register_graphics_drivers(const std::shared_ptr<application>& app)
{
    const std::shared_ptr<graphic_manager> manager = app ? app->get_graphic_manager() : nullptr;
    if (!manager)
        return 0;
    return manager->register_driver(std::make_shared<odriver_gdi>(app), 1);
}

} // namespace vemi::graphics
