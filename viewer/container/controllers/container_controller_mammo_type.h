#pragma once

#include "graphics/container_controller_type.h"

#include <memory>
#include <string>

namespace vemi {
class application;
}

namespace vemi::viewer {

// The controller type "MAMMO CONTROLLER": makes the mammography controllers
// of the image containers.  Made only through `create` (its controllers
// hold it).
class container_controller_mammo_type : public graphics::container_controller_type,
                                        public std::enable_shared_from_this<container_controller_mammo_type>
{
public:
    static std::shared_ptr<container_controller_mammo_type> create(const std::shared_ptr<application>& app);
    explicit container_controller_mammo_type(const std::shared_ptr<application>& app);

    std::wstring get_name() const override { return m_name; }
    // A new container_controller_mammo whose type is this one.
    std::shared_ptr<graphics::container_controller> create_controller() override;

private:
    std::weak_ptr<application> m_application;
    std::wstring m_name = L"MAMMO CONTROLLER";
};

} // namespace vemi::viewer
