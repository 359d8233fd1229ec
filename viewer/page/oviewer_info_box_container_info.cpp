/*
 * Gives a viewer page's info box its containers: the page window is locked from its weak pointer
 * and its view layout read, then, for each leaf window or for the active node's window, the view's
 * active container is appended. A closed page or a missing layout, node, window or view appends
 * nothing.
 */
#include "viewer/page/oviewer_info_box_container_info.h"

#include "graphics/container_wnd.h"
#include "graphics/view_layout.h"
#include "graphics/view_layout_node.h"
#include "graphics/view_layout_node_wnd.h"
#include "graphics/view_wnd.h"
#include "viewer/page/oviewer_page_wnd.h"

namespace vemi {

namespace {

// A null window or one without view gives no container.
std::shared_ptr<graphics::container_wnd> current_container_of(const std::shared_ptr<graphics::view_layout_node_wnd>& w)
{
    std::shared_ptr<graphics::view_wnd> view;
    if (w)
        w->get_view(view);
    return view ? view->get_active_container() : nullptr;
}

} // namespace

oviewer_info_box_container_info::oviewer_info_box_container_info(std::shared_ptr<application> app,
                                                                 std::weak_ptr<oviewer_page_wnd> window)
    : base(std::move(app)), m_window(std::move(window))
{
}

oviewer_info_box_container_info::~oviewer_info_box_container_info() = default;

void oviewer_info_box_container_info::collect_current_containers(container_list& out)
{
    const auto window = m_window.lock();
    std::shared_ptr<graphics::view_layout> layout;
    if (window)
        window->get_view_layout(layout);
    if (!layout)
        return;
    graphics::view_layout::window_list leaves;
    layout->get_leaf_windows(leaves);
    // Leaves whose view has no active container are skipped, so out may gain fewer entries than
    // there are leaves.
    for (const auto& leaf : leaves)
        if (auto c = current_container_of(leaf))
            out.push_back(std::move(c));
}

void oviewer_info_box_container_info::collect_active_container(container_list& out)
{
    const auto window = m_window.lock();
    std::shared_ptr<graphics::view_layout> layout;
    if (window)
        window->get_view_layout(layout);
    std::shared_ptr<graphics::view_layout_node> node;
    if (layout)
        layout->get_active_node(node);
    std::shared_ptr<graphics::view_layout_node_wnd> leaf;
    if (node)
        node->get_window(leaf);
    // At most one container is appended.
    if (auto c = current_container_of(leaf))
        out.push_back(std::move(c));
}

} // namespace vemi
