/*
 * Factory for the 2D controllers. `create` puts the type in a shared_ptr, which
 * `create_controller` needs for `shared_from_this`, and each controller gets this type and the
 * application, which is null once the application is gone.
 */
#include "viewer/container/controllers/container_controller_2d_type.h"

#include "core/application.h"
#include "viewer/container/controllers/container_controller_2d.h"

namespace vemi::viewer {

std::shared_ptr<container_controller_2d_type> container_controller_2d_type::create(
    const std::shared_ptr<application>& app)
{
    return std::make_shared<container_controller_2d_type>(app);
}

container_controller_2d_type::container_controller_2d_type(const std::shared_ptr<application>& app)
    : m_application(app)
{
}

std::shared_ptr<graphics::container_controller> container_controller_2d_type::create_controller()
{
    return std::make_shared<container_controller_2d>(shared_from_this(), m_application.lock());
}

} // namespace vemi::viewer
