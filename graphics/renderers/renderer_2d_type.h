#pragma once

#include "core/object.h"
#include "graphics/renderer_type.h"

#include <memory>
#include <string>

namespace vemi::graphics {

// The renderer type "2D RENDERER": makes renderer_2d objects.  Registered
// with the graphic manager at start-up; its renderers keep it weakly.
class renderer_2d_type : public renderer_type, public base, public std::enable_shared_from_this<renderer_2d_type>
{
public:
    explicit renderer_2d_type(std::shared_ptr<application> app, std::wstring name = L"2D RENDERER");
    ~renderer_2d_type() override;

    std::wstring get_name() const override { return m_name; }
    std::shared_ptr<renderer> create_renderer() override;

private:
    const std::wstring m_name;
};

// The renderer type "MAMMO RENDERER": makes renderer_mammo objects.
class renderer_mammo_type : public renderer_2d_type
{
public:
    explicit renderer_mammo_type(std::shared_ptr<application> app);
    ~renderer_mammo_type() override;

    std::shared_ptr<renderer> create_renderer() override;
};

// The two types as start-up registers them.
std::shared_ptr<renderer_type> create_renderer_2d_type(const std::shared_ptr<application>& app);
std::shared_ptr<renderer_type> create_renderer_mammo_type(const std::shared_ptr<application>& app);
// Creates both types and registers each with the application's graphic
// manager (a refused registration leaves that type unregistered).
void register_renderer_types(const std::shared_ptr<application>& app);

} // namespace vemi::graphics
