/*
 * Arranges views as a tree of layout nodes under one rectangle; each node is optionally linked
 * both ways to a window. The active and maximized nodes are kept as weak references, and changes
 * to them are broadcast through the application. set_grid tears the tree down into a list of spare
 * windows, then rebuilds it by repeated two-way splits in one orientation and then the other. It
 * reuses spare windows and asks the factory for new ones when the list runs out; set_rect and
 * update then lay the tree out. Display switches and the current tool are pushed to every
 * container of every view of the listed windows. Item lookups go to callbacks given at
 * construction.
 */
#include "graphics/oview_layout.h"

#include "core/application.h"
#include "graphics/container_support_set.h"
#include "graphics/container_wnd.h"
#include "graphics/graphic_manager.h"
#include "graphics/oview_layout_node.h"
#include "graphics/view_layout_node_wnd.h"
#include "graphics/view_wnd.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace vemi::graphics {

namespace {

// Event ids broadcast with the layout and node pointers; see notify.
constexpr int event_active_node_changed = 3002;
constexpr int event_maximized_node_changed = 3003;
// The largest row or column count that set_grid accepts.
constexpr int max_grid_side = 10;

using node_ptr = std::shared_ptr<oview_layout_node>;

node_ptr as_impl(const std::shared_ptr<view_layout_node>& node)
{
    // Unchecked downcast: every node handed in must be an oview_layout_node, as make_layout_node
    // creates.
    return std::static_pointer_cast<oview_layout_node>(node);
}

} // namespace

std::shared_ptr<view_layout> make_view_layout(std::shared_ptr<application> app, const std::shared_ptr<base_wnd>& owner,
                                              node_window_factory make_window, view_layout::lookup propagate,
                                              view_layout::lookup synchro, view_layout::lookup scout)
{
    auto layout = std::make_shared<oview_layout>(std::move(app), owner, std::move(make_window), std::move(propagate),
                                                 std::move(synchro), std::move(scout));
    // The root is made after make_shared because make_layout_node needs shared_from_this; it gets
    // its window from the factory.
    layout->set_root_node(layout->make_layout_node(nullptr));
    return layout;
}

oview_layout::oview_layout(std::shared_ptr<application> app, const std::shared_ptr<base_wnd>& owner,
                           node_window_factory make_window, lookup propagate, lookup synchro, lookup scout)
    : view_layout(std::move(app)), m_owner(owner), m_propagate(std::move(propagate)), m_synchro(std::move(synchro)),
      m_scout(std::move(scout)), m_make_window(std::move(make_window))
{
}

oview_layout::~oview_layout()
{
    // Only spare windows are destroyed here; windows held by nodes are not touched.
    for (const auto& w : m_spare_windows)
        if (w)
            w->destroy_window();
}

std::shared_ptr<oview_layout_node> oview_layout::make_layout_node(std::shared_ptr<view_layout_node_wnd> window)
{
    auto self = std::static_pointer_cast<oview_layout>(shared_from_this());
    auto node = std::make_shared<oview_layout_node>(get_application(), self);
    // The factory is asked only when no window is given; with neither, the node has no window.
    if (!window && m_make_window)
        window = m_make_window(self, node);
    if (window) {
        // Node and window point at each other; set_grid cuts both links when it takes the tree
        // apart.
        node->set_window(window);
        window->set_node(node);
    }
    return node;
}

void oview_layout::notify(int id, const view_layout_node* node)
{
    // Pointers travel as integers: the layout as a view_layout*, and the node, which is null for a
    // cleared node.
    if (const auto& app = get_application())
        app->broadcast(id, reinterpret_cast<std::intptr_t>(static_cast<view_layout*>(this)),
                       reinterpret_cast<std::intptr_t>(node));
}

void oview_layout::get_root_node(std::shared_ptr<view_layout_node>& out)
{
    out = m_root;
}

void oview_layout::set_rect(const wnd_rect& rect)
{
    m_rect = rect;
    update();
}

void oview_layout::get_maximized_node(std::shared_ptr<view_layout_node>& out)
{
    out = m_maximized_node.lock();
}

void oview_layout::get_active_node(std::shared_ptr<view_layout_node>& out)
{
    out = m_active_node.lock();
}

void oview_layout::set_active_node(const std::shared_ptr<view_layout_node>& node, int redraw)
{
    const node_ptr next = as_impl(node);
    const node_ptr previous = active_node();
    // Re-selecting the same node re-asserts it as active without redraw and sends no event; when
    // both are null, nothing happens.
    if (next == previous) {
        if (next)
            next->set_active(1, 0);
        return;
    }
    // The new node is stored first, so active_node() already returns it while both nodes are told.
    m_active_node = next;
    if (previous)
        previous->set_active(0, redraw);
    if (next)
        next->set_active(1, redraw);
    notify(event_active_node_changed, next.get());
}

void oview_layout::set_maximized_node(const std::shared_ptr<view_layout_node>& node, int update_now)
{
    const node_ptr next = as_impl(node);
    const node_ptr current = maximized_node();
    // The root cannot be maximized, and repeating the current value does nothing.
    if (next == current || (next && next == m_root))
        return;
    m_maximized_node = next;
    window_list leaves;
    get_leaf_windows(leaves);
    // Maximizing hides every listed window and restoring (null) shows them all. Then the maximized
    // window alone is shown and made active without redraw.
    for (const auto& w : leaves)
        w->show(!next, false);
    if (next) {
        if (next->window())
            next->window()->show(true, false);
        set_active_node(next, 0);
    }
    // set_grid passes 0 here and lays out later with set_rect.
    if (update_now)
        update();
    notify(event_maximized_node_changed, next.get());
}

int oview_layout::can_maximize_node()
{
    // Maximizing is offered only when the root is split.
    return m_root && !m_root->is_leaf() ? 1 : 0;
}

void oview_layout::update()
{
    if (const node_ptr maximized = maximized_node()) {
        // While maximized, that node alone gets the whole rectangle and the other windows stay
        // hidden.
        maximized->set_rect(m_rect);
        return;
    }
    window_list leaves;
    // Windows are hidden while the root hands out the rectangle and shown again afterwards.
    get_leaf_windows(leaves);
    for (const auto& w : leaves)
        w->show(false, false);
    if (m_root)
        m_root->set_rect(m_rect);
    for (const auto& w : leaves)
        w->show(true, false);
}

void oview_layout::get_leaf_windows(window_list& out)
{
    std::list<node_ptr> nodes;
    // Each node that collect_nodes returns contributes its window, if it has one, in that order.
    oview_layout_node::collect_nodes(m_root, nodes);
    for (const auto& n : nodes)
        if (n->window())
            out.push_back(n->window());
}

void oview_layout::activate_first_leaf(int redraw)
{
    std::list<node_ptr> nodes;
    oview_layout_node::collect_nodes(m_root, nodes);
    for (const auto& n : nodes) {
        // Picks the first leaf in collect_nodes order; a layout with no leaf keeps its active
        // node.
        if (n->is_leaf()) {
            set_active_node(n, redraw);
            return;
        }
    }
}

void oview_layout::set_show_node_toolbars(int show, int update_now)
{
    // Windows redo their layout only on a change, but update_now still lays out when the value is
    // unchanged.
    if (show != m_show_node_toolbars) {
        m_show_node_toolbars = show;
        window_list leaves;
        get_leaf_windows(leaves);
        for (const auto& w : leaves)
            w->update_layout();
    }
    if (update_now)
        update();
}

// Visits each container of each view of each listed window, skipping null windows, views and
// containers.
template <class Give> void oview_layout::for_each_container(Give give)
{
    window_list leaves;
    get_leaf_windows(leaves);
    for (const auto& w : leaves) {
        if (!w)
            continue;
        for (const auto& view : w->get_views()) {
            if (!view)
                continue;
            view_wnd::container_list containers;
            view->get_containers(containers);
            for (const auto& c : containers)
                if (c)
                    give(*c);
        }
    }
}

void oview_layout::set_show_annotations(int show, int redraw)
{
    // The flag is stored for the layout, then sent to the containers that exist now.
    m_show_annotations = show;
    for_each_container([&](container_wnd& c) { c.set_show_annotations(show, redraw); });
}

void oview_layout::set_show_rulers(int show, int redraw)
{
    m_show_rulers = show;
    for_each_container([&](container_wnd& c) { c.set_show_rulers(show, redraw); });
}

void oview_layout::set_show_overlays(int show, int redraw)
{
    m_show_overlays = show;
    for_each_container([&](container_wnd& c) { c.set_show_overlays(show, redraw); });
}

void oview_layout::set_show_dicom_info(int show, int redraw)
{
    m_show_dicom_info = show;
    for_each_container([&](container_wnd& c) { c.set_show_dicom_info(show, redraw); });
}

void oview_layout::apply_current_tool()
{
    for_each_container([&](container_wnd& c) {
        std::shared_ptr<container_support_set> support;
        c.get_support_set(support);
        std::shared_ptr<container_tool> tool;
        // Containers without a support set, or without a tool of that name, keep their current
        // tool.
        if (support && support->get_current_tool(m_current_tool_name, tool)) {
            // The annotation kind chosen with the tool goes with it.
            std::shared_ptr<annotation_type> type;
            support->get_current_tool(tool, m_current_tool_name, &type);
            c.set_current_annotation_type(type);
            c.set_current_tool(tool, 1);
        }
    });
}

std::shared_ptr<view_layout_node_wnd> oview_layout::take_spare_window()
{
    // Prefers a spare window that still has content; otherwise takes the oldest, and returns null
    // when none is spare.
    auto it = std::find_if(m_spare_windows.begin(), m_spare_windows.end(),
                           [](const std::shared_ptr<view_layout_node_wnd>& w) { return w->has_content() != 0; });
    if (it == m_spare_windows.end())
        it = m_spare_windows.begin();
    if (it == m_spare_windows.end())
        return nullptr;
    auto window = *it;
    m_spare_windows.erase(it);
    return window;
}

void oview_layout::set_grid(int rows, int cols)
{
    // Sizes outside 1 to 10 are ignored.
    if (rows < 1 || rows > max_grid_side || cols < 1 || cols > max_grid_side)
        return;
    // Asking for the current grid only leaves maximized mode and lays out at once.
    if (rows == m_rows && cols == m_cols) {
        set_maximized_node(nullptr, 1);
        return;
    }
    // Without a root nothing changes, not even the stored size.
    if (!m_root)
        return;
    m_rows = rows;
    m_cols = cols;
    // Saved so the new tree can be laid out at the same place at the end.
    const wnd_rect saved = m_rect;
    set_maximized_node(nullptr, 0);
    window_list old_windows;
    // Remembered so that only windows new to the grid get a default view type.
    get_leaf_windows(old_windows);

    // Take the tree apart; every window waits in the spare list.
    std::list<node_ptr> nodes;
    oview_layout_node::collect_nodes(m_root, nodes);
    for (const auto& n : nodes) {
        if (!n->window())
            continue;
        // Active flags are cleared without redraw and m_active_node is reset below, so
        // activate_first_leaf starts clean.
        if (n->is_active())
            n->set_active(0, 0);
        std::shared_ptr<view_layout_node_wnd> w = n->window();
        m_spare_windows.push_back(w);
        w->show(false, false);
        w->set_node(nullptr);
        n->set_window(nullptr);
    }
    nodes.clear();
    m_active_node.reset();
    m_root.reset();

    // Splits node c in two. The first child takes over c's window and the second gets a spare one,
    // or a factory window when none is spare; the second child is returned to be split again.
    auto self_split = [this](const node_ptr& c, int orientation, double ratio) {
        c->set_split(orientation, ratio);
        auto child0 = make_layout_node(c->window());
        auto child1 = make_layout_node(take_spare_window());
        child0->set_parent(c);
        child1->set_parent(c);
        c->set_children(child0, child1);
        return child1;
    };

    m_root = make_layout_node(take_spare_window());
    node_ptr current = m_root;
    // First uses orientation 0, splitting the returned child at each step with ratio 1/k: three
    // gives ratios 1/3 then 1/2.
    for (int k = rows; k >= 2; --k)
        current = self_split(current, 0, 1.0 / k);
    window_list row_windows;
    get_leaf_windows(row_windows);
    // Each window listed after the first splits is split cols - 1 times in orientation 1, starting
    // from the node it now points to. A window without a node is skipped by the loop guard.
    for (const auto& w : row_windows) {
        std::shared_ptr<view_layout_node> node;
        w->get_node(node);
        current = as_impl(node);
        for (int k = cols; k >= 2 && current; --k)
            current = self_split(current, 1, 1.0 / k);
    }

    // Cells that were no cells before get the first registered view type.
    std::shared_ptr<view_type> first_type;
    if (const auto& app = get_application())
        if (const auto manager = app->get_graphic_manager())
            if (!manager->get_view_types().empty())
                first_type = manager->get_view_types().front();
    // Without any registered view type, new cells are left as made.
    if (first_type) {
        window_list leaves;
        get_leaf_windows(leaves);
        for (const auto& w : leaves)
            if (std::find(old_windows.begin(), old_windows.end(), w) == old_windows.end())
                w->set_view_type(first_type, 0);
    }

    // set_rect stores the saved rectangle and calls update to lay out the new tree.
    set_rect(saved);
    activate_first_leaf(1);

    // Leftover windows lose their view content, then the oldest beyond max_spare_windows are
    // destroyed.
    for (const auto& w : m_spare_windows)
        w->release_views_content();
    while (m_spare_windows.size() > max_spare_windows) {
        m_spare_windows.front()->destroy_window();
        m_spare_windows.pop_front();
    }
}

int oview_layout::get_grid(int& rows, int& cols)
{
    // A grid stored by set_grid takes precedence. Otherwise a single-leaf root counts as 1 x 1,
    // and anything else returns 0 with zeros.
    if (m_rows && m_cols) {
        rows = m_rows;
        cols = m_cols;
        return 1;
    }
    if (m_root && m_root->is_leaf()) {
        rows = cols = 1;
        return 1;
    }
    rows = cols = 0;
    return 0;
}

void oview_layout::get_window_at(std::shared_ptr<view_layout_node_wnd>& out, int row, int col)
{
    out.reset();
    // Only layouts built by set_grid are searched.
    if (!m_rows || !m_cols)
        return;
    struct placed
    {
        std::shared_ptr<view_layout_node_wnd> window;
        wnd_rect rect;
    };
    window_list leaves;
    get_leaf_windows(leaves);
    std::vector<placed> cells;
    std::vector<double> tops;
    for (const auto& w : leaves) {
        placed p{w, {}};
        w->get_window_rect(p.rect);
        cells.push_back(p);
        // Rows are grouped by exact equality of top y, so windows whose tops differ slightly form
        // separate rows.
        if (std::find(tops.begin(), tops.end(), p.rect.y) == tops.end())
            tops.push_back(p.rect.y);
    }
    // Row 0 is the lowest on the screen.
    std::sort(tops.begin(), tops.end(), std::greater<>());
    // An out-of-range row or a negative column leaves out null.
    if (row < 0 || row >= static_cast<int>(tops.size()) || col < 0)
        return;
    std::vector<placed> in_row;
    for (const auto& p : cells)
        if (p.rect.y == tops[static_cast<std::size_t>(row)])
            in_row.push_back(p);
    // Columns run left to right; the stable sort keeps list order for equal x.
    std::stable_sort(in_row.begin(), in_row.end(),
                     [](const placed& a, const placed& b) { return a.rect.x < b.rect.x; });
    if (col < static_cast<int>(in_row.size()))
        out = in_row[static_cast<std::size_t>(col)].window;
}

void oview_layout::set_all_view_types(int all)
{
    m_all_view_types = all;
    // Switching to all types discards the own list, so switching back starts from an empty list.
    if (all)
        m_own_view_types.clear();
}

int oview_layout::add_view_type(const std::shared_ptr<view_type>& type)
{
    // Returns 0 and changes nothing while all types are in use. A type already listed is not added
    // twice, but the call still returns 1.
    if (m_all_view_types)
        return 0;
    if (std::find(m_own_view_types.begin(), m_own_view_types.end(), type) == m_own_view_types.end())
        m_own_view_types.push_back(type);
    return 1;
}

int oview_layout::remove_view_type(const std::shared_ptr<view_type>& type)
{
    if (m_all_view_types)
        return 0;
    // Removes every equal entry; removing an absent type still returns 1.
    m_own_view_types.remove(type);
    return 1;
}

const view_layout::view_type_list* oview_layout::get_view_types()
{
    // Returns the own list when not using all types; otherwise the graphic manager's list, or null
    // without an application or manager.
    if (!m_all_view_types)
        return &m_own_view_types;
    const auto& app = get_application();
    const auto manager = app ? app->get_graphic_manager() : nullptr;
    return manager ? &manager->get_view_types() : nullptr;
}

std::shared_ptr<object> oview_layout::find_propagate_item(const std::wstring& name)
{
    // Each lookup hands this layout and the name to its callback, and returns null when no
    // callback was given.
    return m_propagate ? m_propagate(shared_from_this(), name) : nullptr;
}

std::shared_ptr<object> oview_layout::find_synchro_item(const std::wstring& name)
{
    return m_synchro ? m_synchro(shared_from_this(), name) : nullptr;
}

std::shared_ptr<object> oview_layout::find_scout_item(const std::wstring& name)
{
    return m_scout ? m_scout(shared_from_this(), name) : nullptr;
}

} // namespace vemi::graphics
