/*
 * Factory for the mammography controllers. `create` holds the type in a shared_ptr, which
 * `create_controller` needs for `shared_from_this`; each controller gets this type and the
 * application, locked from a weak reference and null once the application is gone.
 */
#include "viewer/container/controllers/container_controller_mammo_type.h"

#include "core/application.h"
#include "viewer/container/controllers/container_controller_mammo.h"

namespace vemi::viewer {

std::shared_ptr<container_controller_mammo_type> container_controller_mammo_type::create(
    const std::shared_ptr<application>& app)
{
    return std::make_shared<container_controller_mammo_type>(app);
}

container_controller_mammo_type::container_controller_mammo_type(const std::shared_ptr<application>& app)
    : m_application(app)
{
}

std::shared_ptr<graphics::container_controller> container_controller_mammo_type::create_controller()
{
    return std::make_shared<container_controller_mammo>(shared_from_this(), m_application.lock());
}

} // namespace vemi::viewer
