/*
 * The information box makes a plain dialog, and in on_init creates the stack as a child filling
 * its client area. Resizes are passed on to the stack. add_page has a page type build its window
 * inside the stack and registers it there. list_containers delegates to the owner when it is an
 * oviewer_info_box_container_info.
 */
#include "viewer/page/oinfo_box_wnd.h"

#include "gui/gui_dialog.h"
#include "viewer/page/oinfo_box_stack_wnd.h"
#include "viewer/page/oviewer_info_box_container_info.h"

namespace vemi {

oinfo_box_wnd::oinfo_box_wnd(std::shared_ptr<application> app, std::shared_ptr<object> owner)
    : wnd(std::move(app)), m_owner(std::move(owner))
{
}

oinfo_box_wnd::~oinfo_box_wnd() = default;

int oinfo_box_wnd::create_modeless(const std::shared_ptr<page_window>& parent, int flag, int show)
{
    return create_in(std::dynamic_pointer_cast<base_wnd>(parent), std::make_unique<gui_dialog>(template_id), flag,
                     show != 0, nullptr, template_id);
}

void oinfo_box_wnd::on_init()
{
    if (auto* dialog = dynamic_cast<gui_dialog*>(get_dialog()))
        dialog->set_background_color(platform::rgb(60, 60, 60), false);
    m_stack = std::make_shared<oinfo_box_stack_wnd>(m_application);
    // shared_from_this needs the box to be owned by a shared_ptr, as create_info_box_wnd provides.
    // The stack is shown at once.
    m_stack->create_modeless(std::static_pointer_cast<base_wnd>(shared_from_this()), 0, 1);
    wnd_rect client;
    get_client_rect(client);
    m_stack->set_position(0, 0, client.width, client.height);
}

void oinfo_box_wnd::on_destroy()
{
    if (m_stack)
        m_stack->destroy_window();
}

void oinfo_box_wnd::on_size(int, double cx, double cy)
{
    if (m_stack)
        m_stack->set_position(0, 0, cx, cy);
}

void oinfo_box_wnd::add_page(const std::shared_ptr<info_box_page_type>& type, int add)
{
    if (!type || add == 0 || !m_stack || !m_stack->get_dialog())
        return;
    std::shared_ptr<wnd> window;
    const auto self = std::dynamic_pointer_cast<oinfo_box_wnd>(shared_from_this());
    // The type fills `window`, with the stack as parent and this box passed along; a null result
    // adds nothing.
    type->create_window(window, m_stack, self);
    if (!window)
        return;
    // The stack refuses an id it already has, so the new window would otherwise stay open with no
    // page.
    if (m_stack->add_page(type->get_id(), type->get_title(), window) == 0)
        window->destroy_window();
}

void oinfo_box_wnd::layout()
{
    if (m_stack)
        m_stack->layout();
}

void oinfo_box_wnd::list_containers(std::list<std::shared_ptr<graphics::container_wnd>>& out, int active_only)
{
    // An owner of any other type leaves `out` unchanged.
    auto info = std::dynamic_pointer_cast<oviewer_info_box_container_info>(m_owner);
    if (!info)
        return;
    if (active_only != 0)
        info->collect_active_container(out);
    else
        info->collect_current_containers(out);
}

std::shared_ptr<oinfo_box_wnd> create_info_box_wnd(const std::shared_ptr<application>& app,
                                                   const std::shared_ptr<object>& owner)
{
    return std::make_shared<oinfo_box_wnd>(app, owner);
}

} // namespace vemi
