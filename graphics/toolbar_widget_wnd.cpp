/*
 * Backs a toolbar widget's window: it finds the active view by walking from the stored context, a
 * view layout, through its active node and that node's window to the hosted view and then its
 * container, and notifies the host through an optional function pointer.
 */
#include "graphics/toolbar_widget_wnd.h"

#include "graphics/container_wnd.h"
#include "graphics/toolbar_widget.h"
#include "graphics/view_layout.h"
#include "graphics/view_layout_node.h"
#include "graphics/view_layout_node_wnd.h"
#include "graphics/view_wnd.h"

namespace vemi {

toolbar_widget_wnd::toolbar_widget_wnd(const std::shared_ptr<toolbar_widget>& widget)
    : wnd(widget ? widget->get_application() : nullptr), m_widget(widget)
{
}

toolbar_widget_wnd::~toolbar_widget_wnd() = default;

std::shared_ptr<graphics::view_wnd> toolbar_widget_wnd::get_active_view_wnd() const
{
    // An expired context locks to empty, which the cast below turns into an empty result.
    return find_active_view_wnd(m_context.lock());
}

std::shared_ptr<graphics::view_wnd> find_active_view_wnd(const std::shared_ptr<object>& context)
{
    const auto layout = std::dynamic_pointer_cast<graphics::view_layout>(context);
    if (!layout)
        return nullptr;
    std::shared_ptr<graphics::view_layout_node> node;
    layout->get_active_node(node);
    if (!node)
        return nullptr;
    std::shared_ptr<graphics::view_layout_node_wnd> cell;
    node->get_window(cell);
    if (!cell)
        return nullptr;
    std::shared_ptr<graphics::view_wnd> view;
    cell->get_view(view);
    return view;
}

std::shared_ptr<graphics::container_wnd> toolbar_widget_wnd::get_active_container() const
{
    const auto view = get_active_view_wnd();
    return view ? view->get_active_container() : nullptr;
}

void toolbar_widget_wnd::call_host_callback()
{
    if (m_host_callback)
        m_host_callback(*this);
}

} // namespace vemi
