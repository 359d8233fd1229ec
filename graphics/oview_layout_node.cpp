/*
 * Implements the binary split tree of a layout: a leaf owns one cell window, and an inner node
 * owns two children that share its rectangle by orientation and ratio. set_rect walks down the
 * tree, splitting the rectangle until it reaches the leaf windows. split turns a leaf into an
 * inner node: the first child takes the window and the second gets one from the layout. remove
 * parks the node's window with the layout and moves the sibling into the parent's place. The
 * layout keeps the active and maximized node, and these methods clear and restore that state
 * around each change.
 */
#include "graphics/oview_layout_node.h"

#include "graphics/oview_layout.h"
#include "graphics/view_layout_node_wnd.h"
#include "graphics/view_wnd.h"

#include <algorithm>
#include <cmath>

namespace vemi::graphics {

namespace {

// Passed to the layout's notify with this node: the first after a leaf split, the second before a
// removal.
constexpr int event_leaf_split = 3000;
constexpr int event_node_removing = 3001;

} // namespace

oview_layout_node::oview_layout_node(std::shared_ptr<application> app, const std::shared_ptr<oview_layout>& layout)
    : view_layout_node(std::move(app)), m_layout(layout)
{
}

oview_layout_node::~oview_layout_node()
{
    // A window parked by remove was moved out of m_window beforehand, so only a window the leaf
    // still holds is destroyed here.
    if (m_window)
        m_window->destroy_window();
}

int oview_layout_node::is_leaf()
{
    return m_window ? 1 : 0;
}

void oview_layout_node::get_window(std::shared_ptr<view_layout_node_wnd>& out)
{
    out = m_window;
}

void oview_layout_node::get_layout(std::shared_ptr<view_layout>& out)
{
    out = m_layout.lock();
}

void oview_layout_node::get_child(std::shared_ptr<view_layout_node>& out, int index)
{
    // Any index other than 0 or 1 answers empty.
    out.reset();
    if (index == 0)
        out = m_child0;
    else if (index == 1)
        out = m_child1;
}

void oview_layout_node::get_parent(std::shared_ptr<view_layout_node>& out)
{
    out = m_parent.lock();
}

int oview_layout_node::is_active()
{
    return m_active;
}

void oview_layout_node::set_children(std::shared_ptr<oview_layout_node> child0, std::shared_ptr<oview_layout_node> child1)
{
    // Dropping the window makes is_leaf answer 0; split has already handed the window to child 0
    // by then.
    m_window.reset();
    m_child0 = std::move(child0);
    m_child1 = std::move(child1);
}

void oview_layout_node::set_split(int orientation, double ratio)
{
    m_orientation = orientation;
    m_ratio = ratio;
}

void oview_layout_node::set_rect(const wnd_rect& rect)
{
    // split calls set_rect(m_rect), so the stored rectangle is not assigned to itself.
    if (&rect != &m_rect)
        m_rect = rect;
    const wnd_rect r = m_rect;
    if (m_window) {
        // Example: x 10.6 and width 20.8 give left 10 and width floor(31.4) - 10 = 21; a neighbour
        // starting at 31.4 gets left 31.
        const double left = std::floor(r.x);
        const double top = std::floor(r.y);
        m_window->set_position(left, top, std::floor(r.x + r.width) - left, std::floor(r.y + r.height) - top);
        return;
    }
    if (!m_child0 || !m_child1)
        return;
    wnd_rect first = r;
    wnd_rect second = r;
    // Orientation 0 stacks the children top and bottom; any other value puts them side by side.
    // Example: height 300 and ratio 0.25 give the first child 75 and the second y + 75 with height
    // 225.
    if (m_orientation == 0) {
        first.height = m_ratio * r.height;
        second.y = r.y + first.height;
        second.height = r.height - first.height;
    } else {
        first.width = m_ratio * r.width;
        second.x = r.x + first.width;
        second.width = r.width - first.width;
    }
    m_child0->set_rect(first);
    m_child1->set_rect(second);
}

int oview_layout_node::split(int orientation, double ratio, int update)
{
    // An inner node already split this way answers 0. An inner node split the other way only
    // changes orientation and ratio and keeps its children.
    if (!m_window && orientation == m_orientation)
        return 0;
    const std::shared_ptr<oview_layout> layout = m_layout.lock();
    if (!layout)
        return 0;
    // The node must be owned by a shared_ptr; self is compared with the active node and becomes
    // the children's parent.
    auto self = std::static_pointer_cast<oview_layout_node>(shared_from_this());
    m_orientation = orientation;
    m_ratio = ratio;
    const bool was_leaf = m_window != nullptr;
    if (was_leaf) {
        // The layout's stored rows and columns drop to 0 because the tree changes shape.
        layout->clear_grid();
        const bool was_active = layout->active_node() == self;
        // Activation is cleared before the window moves and given to child 0 afterwards, so an
        // inner node never stays active.
        if (was_active)
            layout->set_active_node(nullptr, 1);
        // Child 0 takes over this node's window; child 1 gets a window of its own from
        // make_layout_node.
        auto child0 = layout->make_layout_node(m_window);
        auto child1 = layout->make_layout_node(nullptr);
        child0->set_parent(self);
        child1->set_parent(self);
        set_children(child0, child1);
        if (was_active)
            layout->set_active_node(child0, 1);
    }
    if (update) {
        // Places both children. Child 1's window is shown explicitly, since a window from the
        // layout may come hidden.
        set_rect(m_rect);
        if (m_child1 && m_child1->window())
            m_child1->window()->show(true, false);
    }
    if (was_leaf) {
        // The new view's containers get the settings too.
        layout->set_show_dicom_info(layout->get_show_dicom_info(), 0);
        layout->set_show_annotations(layout->get_show_annotations(), 0);
        layout->set_show_rulers(layout->get_show_rulers(), 0);
        layout->set_show_overlays(layout->get_show_overlays(), 0);
        // Sent last, after the settings have reached the new view's containers.
        layout->notify(event_leaf_split, this);
    }
    return 1;
}

void oview_layout_node::collect_nodes(const std::shared_ptr<oview_layout_node>& node,
                                      std::list<std::shared_ptr<oview_layout_node>>& out)
{
    // Pre-order walk; a null child ends its branch.
    if (!node)
        return;
    out.push_back(node);
    collect_nodes(node->m_child0, out);
    collect_nodes(node->m_child1, out);
}

void oview_layout_node::remove(int update)
{
    const std::shared_ptr<oview_layout> layout = m_layout.lock();
    const std::shared_ptr<oview_layout_node> parent = m_parent.lock();
    // The root has no parent and cannot be removed; nothing happens either once the layout is
    // gone.
    if (!layout || !parent)
        return;
    auto self = std::static_pointer_cast<oview_layout_node>(shared_from_this());
    // Sent before any change, so listeners still see the node in the tree.
    layout->notify(event_node_removing, this);
    layout->clear_grid();
    // Any maximized node is cleared, even one outside this subtree.
    if (layout->maximized_node())
        layout->set_maximized_node(nullptr, 0);

    bool reactivate = false;
    if (const auto active = layout->active_node()) {
        std::list<std::shared_ptr<oview_layout_node>> subtree;
        // Only an active node inside the removed subtree is cleared and later replaced by the
        // first leaf; an active node elsewhere stays active.
        collect_nodes(self, subtree);
        if (std::find(subtree.begin(), subtree.end(), active) != subtree.end()) {
            layout->set_active_node(nullptr, 0);
            reactivate = true;
        }
    }

    // With 16 parked windows this one is destroyed with the node instead.
    if (m_window && layout->spare_windows().size() < oview_layout::max_spare_windows) {
        // Moving the window out keeps the destructor from destroying it. The parked window is
        // hidden, unlinked from the node, and its views release their content.
        std::shared_ptr<view_layout_node_wnd> window = std::move(m_window);
        m_window.reset();
        layout->spare_windows().push_back(window);
        window->show(false, false);
        window->set_node(nullptr);
        window->release_views_content();
    }

    // The sibling takes the parent's place. Example: root P with children this and B leaves B as
    // the new root.
    const std::shared_ptr<oview_layout_node> sibling = parent->m_child0 == self ? parent->m_child1 : parent->m_child0;
    const std::shared_ptr<oview_layout_node> grand = parent->m_parent.lock();
    if (sibling)
        sibling->m_parent.reset();
    if (grand) {
        if (grand->m_child0 == parent)
            grand->m_child0 = sibling;
        else
            grand->m_child1 = sibling;
        if (sibling)
            sibling->m_parent = grand;
    } else {
        layout->set_root_node(sibling);
    }
    // The parent gives up both children, and this node leaves the tree; its own subtree stays
    // attached to it.
    parent->m_child0.reset();
    parent->m_child1.reset();
    m_parent.reset();

    // Runs after the tree is consistent, so the first leaf is found in the new tree.
    if (reactivate)
        layout->activate_first_leaf(update);
    if (update)
        layout->update();
}

void oview_layout_node::set_active(int active, int redraw)
{
    std::shared_ptr<view_wnd> view;
    if (m_window)
        m_window->get_view(view);
    // On a change the flag is stored, the view is activated, and the window's look follows with
    // the given redraw.
    if (active != m_active) {
        m_active = active;
        if (active && view)
            view->activate();
        if (m_window)
            m_window->set_active_look(active, redraw);
        return;
    }
    // An unchanged active node still activates its view again.
    if (active && view)
        view->activate();
}

} // namespace vemi::graphics
