/*
 * Close button of a container toolbar. Each preparation runs is_closable, which walks from the
 * toolbar to its ocontainer_wnd, then to the owner's parent layout cell and that cell's view
 * layout; the result sets both visibility and enabled state. A press sets the pressed look and
 * redraws the container's current page. A release over the button posts close_task, which later
 * walks from the owner to the cell again and removes it. Every release clears the pressed look.
 */
#include "viewer/container/container_toolbar_close_item.h"

#include "core/application.h"
#include "graphics/container_toolbar.h"
#include "graphics/view_layout.h"
#include "graphics/view_layout_node.h"
#include "graphics/view_layout_node_wnd.h"
#include "gui/base_wnd.h"
#include "viewer/container/ocontainer_wnd.h"

namespace vemi::viewer {

namespace {

// The layout cell whose window holds `owner`, or empty.
std::shared_ptr<graphics::view_layout_node> cell_of_owner(const std::shared_ptr<object>& owner)
{
    // The chain runs from the owner as a base_wnd, to its parent as a layout cell window, to that
    // window's node; the first failed cast or missing link leaves the result empty.
    const auto window = std::dynamic_pointer_cast<base_wnd>(owner);
    const auto parent = window ? window->get_parent() : nullptr;
    const auto cell = std::dynamic_pointer_cast<graphics::view_layout_node_wnd>(parent);
    std::shared_ptr<graphics::view_layout_node> node;
    if (cell)
        cell->get_node(node);
    return node;
}

} // namespace

container_toolbar_close_item::container_toolbar_close_item()
    : graphics::container_toolbar_item(L"CLOSE", L"Close"), m_icons({normal_icon_id, pressed_icon_id})
{
    // Alignment 0 puts the button in the left group; the 20 x 20 scale is the size the icons are
    // drawn at.
    alignment = 0;
    scale = {20, 20, 1};
    update_matrix();
}

container_toolbar_close_item::~container_toolbar_close_item() = default;

bool container_toolbar_close_item::is_closable()
{
    const auto toolbar = get_toolbar();
    const auto container = toolbar ? std::dynamic_pointer_cast<ocontainer_wnd>(toolbar->get_owner()) : nullptr;
    // Any missing link (no toolbar, an owner that is not an ocontainer_wnd, no cell or no layout)
    // makes the button unavailable.
    const auto node = container ? cell_of_owner(container->get_owner()) : nullptr;
    std::shared_ptr<graphics::view_layout> layout;
    if (node)
        node->get_layout(layout);
    if (!layout)
        return false;
    std::shared_ptr<graphics::view_layout_node> maximized;
    layout->get_maximized_node(maximized);
    // While any cell of the layout is maximised, no cell can be closed from here.
    if (maximized)
        return false;
    std::shared_ptr<graphics::view_layout_node> root;
    layout->get_root_node(root);
    if (!root)
        return false;
    std::shared_ptr<graphics::view_layout_node_wnd> root_window;
    root->get_window(root_window);
    // A root with a window of its own is a layout of one cell; only a root without a window, split
    // into child nodes, allows closing.
    return !root_window;
}

void container_toolbar_close_item::close_task(std::shared_ptr<application>& /*app*/, std::weak_ptr<void>& owner,
                                              void* /*user_data*/, int /*argument*/)
{
    // The owner is held weakly across the posted task; if it is gone by the time the task runs,
    // nothing is closed.
    const auto locked = owner.lock();
    if (!locked)
        return;
    if (const auto node = cell_of_owner(std::static_pointer_cast<object>(locked)))
        node->remove(1);
}

void container_toolbar_close_item::prepare(const graphics::render_request& request, int /*recursive*/)
{
    // Visibility and enabled state are recomputed at every preparation, so the button appears or
    // disappears as the layout is split, joined or maximised.
    const int closable = is_closable() ? 1 : 0;
    visible = closable;
    enabled = closable;
    if (!closable)
        return;
    // The 20 x 20 scale is set again only when the icon is ready; without an icon the button keeps
    // its previous matrix.
    if (m_icons.prepare(get_icon_index(), request)) {
        scale = {20, 20, 1};
        update_matrix();
    }
}

void container_toolbar_close_item::render(const std::shared_ptr<graphics::driver>& d, graphics::render_info& info)
{
    if (visible)
        m_icons.draw(get_icon_index(), *this, d, info);
}

int container_toolbar_close_item::release(const target_ptr& target, int view_index, int value)
{
    // The pressed look is cleared before the base release, so the next preparation shows the
    // normal icon.
    m_pressed_look = 0;
    return container_toolbar_item::release(target, view_index, value);
}

int container_toolbar_close_item::on_left_button_down(const target_ptr& target, int /*view_index*/, double /*x*/,
                                                      double /*y*/, int /*shift*/, int /*ctrl*/)
{
    m_pressed_look = 1;
    if (const auto container = std::dynamic_pointer_cast<ocontainer_wnd>(target))
        container->show_page(container->get_current_page(), 1);
    return 1;
}

int container_toolbar_close_item::on_left_button_up(const target_ptr& target, int view_index, double x, double y,
                                                    int /*shift*/, int /*ctrl*/)
{
    // Closing is posted instead of run here, so the cell, and with it this container and button,
    // is not removed while this handler is still running. A release outside the button closes
    // nothing.
    if (hit_test(x, y))
        if (const auto container = std::dynamic_pointer_cast<ocontainer_wnd>(target))
            if (const auto owner = container->get_owner())
                if (const auto app = container->get_application())
                    app->post_task(&close_task, owner, nullptr, 0, 0);
    // Release runs whether or not the pointer is still over the button, so the pressed look always
    // ends.
    return release(target, view_index, 0);
}

std::shared_ptr<container_toolbar_close_item> make_container_toolbar_close_item()
{
    return std::make_shared<container_toolbar_close_item>();
}

} // namespace vemi::viewer
