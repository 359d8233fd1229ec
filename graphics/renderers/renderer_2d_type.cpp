/*
 * Builds the two renderer types for 2D viewing. A renderer_2d_type creates renderer_2d objects
 * bound to itself and to the application. renderer_mammo_type derives from it with a fixed name
 * and creates renderer_mammo objects instead. register_renderer_types makes one of each and
 * registers both with the application's graphic manager. It does nothing when there is no
 * application or no manager.
 */
#include "graphics/renderers/renderer_2d_type.h"

#include "core/application.h"
#include "graphics/graphic_manager.h"
#include "graphics/renderers/renderer_2d.h"
#include "graphics/renderers/renderer_mammo.h"

namespace vemi::graphics {

renderer_2d_type::renderer_2d_type(std::shared_ptr<application> app, std::wstring name)
    : base(std::move(app)), m_name(std::move(name))
{
}

renderer_2d_type::~renderer_2d_type() = default;

// shared_from_this requires this type to be owned by a shared_ptr, which the factory functions
// below ensure.
std::shared_ptr<renderer> renderer_2d_type::create_renderer()
{
    return std::make_shared<renderer_2d>(shared_from_this(), get_application());
}

renderer_mammo_type::renderer_mammo_type(std::shared_ptr<application> app)
    : renderer_2d_type(std::move(app), L"MAMMO RENDERER")
{
}

renderer_mammo_type::~renderer_mammo_type() = default;

std::shared_ptr<renderer> renderer_mammo_type::create_renderer()
{
    return std::make_shared<renderer_mammo>(shared_from_this(), get_application());
}

std::shared_ptr<renderer_type> create_renderer_2d_type(const std::shared_ptr<application>& app)
{
    return std::make_shared<renderer_2d_type>(app);
}

std::shared_ptr<renderer_type> create_renderer_mammo_type(const std::shared_ptr<application>& app)
{
    return std::make_shared<renderer_mammo_type>(app);
}

void register_renderer_types(const std::shared_ptr<application>& app)
{
    const std::shared_ptr<graphic_manager> manager = app ? app->get_graphic_manager() : nullptr;
    if (!manager)
        return;
    // A type is registered only when its creation returned non-null.
    if (const std::shared_ptr<renderer_type> type = create_renderer_2d_type(app))
        manager->register_renderer_type(type, 1);
    if (const std::shared_ptr<renderer_type> type = create_renderer_mammo_type(app))
        manager->register_renderer_type(type, 1);
}

} // namespace vemi::graphics
