/*
 * Shows the source nodes of the node manager as a tree in a side bar and keeps that tree in step
 * with application events. Each node except the manager's root gets one tree item. Top-level items
 * are owned through m_items, and deleting one deletes its whole subtree. Events name nodes by raw
 * pointer, and shared_node turns them back into shared ones by scanning the items. Additions,
 * removals and redraws are then applied to both the items and the nodes' areas, and two events are
 * re-broadcast after they succeed. Selection, drops and indicator clicks are forwarded to the
 * page.
 */
#include "database/page/odatabase_page_type_source_bar_wnd.h"

#include "core/application.h"
#include "core/managers/node.h"
#include "core/managers/node_area.h"
#include "core/managers/node_manager.h"
#include "database/page/database_area.h"
#include "database/page/database_page_type_source_bar_tree_item_mfc.h"
#include "database/page/odatabase_page_type_wnd.h"
#include "gui/controls/gui_tree_box.h"
#include "gui/controls/gui_tree_box_list.h"

#include <algorithm>
#include <array>

namespace vemi {

namespace {

// Registered in on_init and removed in on_destroy from this one array, so the two always match;
// handle_event acts on each of them.
constexpr std::array<int, 5> source_bar_events = {2550, 2551, 2556, 2553, 2852};

using tree_item = database_page_type_source_bar_tree_item_mfc;

void delete_subtree(gui_tree_item* item)
{
    delete item; // deletes its children
}

} // namespace

odatabase_page_type_source_bar_wnd::odatabase_page_type_source_bar_wnd(std::shared_ptr<application> app)
    : wnd(std::move(app))
{
}

odatabase_page_type_source_bar_wnd::~odatabase_page_type_source_bar_wnd()
{
    // on_destroy empties m_items first when it has run, so no item is deleted twice.
    for (gui_tree_item* item : m_items)
        delete_subtree(item);
}

int odatabase_page_type_source_bar_wnd::create_window(const std::shared_ptr<base_wnd>& /*parent*/, bool /*show*/)
{
    return 0;
}

double odatabase_page_type_source_bar_wnd::page_scale() const
{
    const auto page = get_page();
    // Without a page, items are built at scale 1.0.
    return page ? page->get_scale() : 1.0;
}

void odatabase_page_type_source_bar_wnd::on_init()
{
    const auto app = get_application();
    if (!app)
        return;
    for (int id : source_bar_events)
        app->add_listener(id, this, &odatabase_page_type_source_bar_wnd::on_source_bar_event);
    const auto manager = app->get_node_manager();
    const auto root = manager ? manager->get_root() : nullptr;
    if (root) {
        std::vector<std::shared_ptr<node>> children;
        {
            // The children are copied under the node's lock, and the items are built afterwards
            // without holding it.
            node_lock hold(*root);
            children = root->get_children();
        }
        for (const auto& child : children)
            add_node(child, nullptr);
        // The sources show from the start: every item is expanded.
        for (const auto& child : children)
            expand_node(child, true);
    }
    refresh();
}

void odatabase_page_type_source_bar_wnd::on_destroy()
{
    if (const auto app = get_application())
        for (int id : source_bar_events)
            app->remove_listener(id, this);
    // The box stops pointing at the items before they are deleted, so its refresh never touches
    // freed memory.
    if (m_box)
        m_box->root_items = nullptr;
    for (gui_tree_item* item : m_items)
        delete_subtree(item);
    m_items.clear();
    m_selection.clear();
    if (m_box)
        m_box->refresh();
}

void odatabase_page_type_source_bar_wnd::expand_node(const std::shared_ptr<node>& n, bool recursive)
{
    if (gui_tree_item* item = find_item(n, nullptr))
        item->expand();
    if (!recursive || !n)
        return;
    // Recursion follows the node tree, not the item tree. A child without an item is skipped while
    // its own children are still visited.
    for (const auto& child : n->get_children())
        expand_node(child, true);
}

void odatabase_page_type_source_bar_wnd::collapse_node(const std::shared_ptr<node>& n)
{
    if (gui_tree_item* item = find_item(n, nullptr))
        item->collapse();
}

void odatabase_page_type_source_bar_wnd::refresh()
{
    if (m_box)
        m_box->refresh();
}

gui_tree_item* odatabase_page_type_source_bar_wnd::create_item(gui_tree_item* parent, const std::shared_ptr<node>& n)
{
    // Item size follows the page scale at creation time.
    auto* item = new tree_item(n, page_scale());
    if (parent)
        item->set_parent(parent, -1);
    return item;
}

void odatabase_page_type_source_bar_wnd::delete_item(gui_tree_item* item)
{
    if (!item)
        return;
    // Dropping the item and everything under it from m_selection leaves no pointer to a deleted
    // item.
    m_selection.remove_if([item](gui_tree_item* s) { return s == item || s->has_ancestor_or_self(item); });
    delete_subtree(item);
}

void odatabase_page_type_source_bar_wnd::set_item_parent(gui_tree_item* item, gui_tree_item* parent)
{
    if (!item)
        return;
    if (!parent) {
        item->set_parent(nullptr, -1);
        return;
    }
    const auto parent_node = tree_item::node_of(parent);
    // Only a parent that sorts its children gets ordered insertion; otherwise, or when the node is
    // not among its siblings, the item is appended.
    if (parent_node && parent_node->get_sort_children()) {
        const auto own = tree_item::node_of(item);
        const auto siblings = parent_node->get_children();
        const auto at = std::find(siblings.begin(), siblings.end(), own);
        if (at != siblings.end()) {
            // Before the first item whose node comes after this one.
            item->set_parent(nullptr, -1);
            int index = 0;
            const auto position = at - siblings.begin();
            // Children whose node is not among the siblings are counted and stay ahead. For
            // example, with siblings A, B, C and items A, C, inserting B stops at C and gives
            // index 1.
            for (gui_tree_item* child : parent->children) {
                const auto child_node = tree_item::node_of(child);
                const auto child_at = std::find(siblings.begin(), siblings.end(), child_node);
                if (child_at != siblings.end() && child_at - siblings.begin() > position)
                    break;
                ++index;
            }
            item->set_parent(parent, index);
            return;
        }
    }
    item->set_parent(parent, -1);
}

void odatabase_page_type_source_bar_wnd::reposition_item(gui_tree_item* item)
{
    if (!item || !item->parent)
        return;
    gui_tree_item* parent = item->parent;
    // Detaching and reattaching sorts the item into place again after its node moved.
    item->set_parent(nullptr, -1);
    set_item_parent(item, parent);
}

gui_tree_item* odatabase_page_type_source_bar_wnd::get_item_parent(gui_tree_item* item) const
{
    return item ? item->parent : nullptr;
}

std::shared_ptr<node> odatabase_page_type_source_bar_wnd::get_item_node(gui_tree_item* item) const
{
    return tree_item::node_of(item);
}

int odatabase_page_type_source_bar_wnd::get_child_count(gui_tree_item* item) const
{
    return item ? int(item->children.size()) : 0;
}

gui_tree_item* odatabase_page_type_source_bar_wnd::get_child(gui_tree_item* item, int index) const
{
    if (!item || index < 0 || index >= int(item->children.size()))
        return nullptr;
    // Children are a list, so reaching an index walks from the front.
    return *std::next(item->children.begin(), index);
}

gui_tree_item* odatabase_page_type_source_bar_wnd::find_item(const std::shared_ptr<node>& n,
                                                             gui_tree_item* start) const
{
    // Depth first from start. A null start searches under every top-level item, so nodes without
    // an item give null.
    if (start) {
        if (tree_item::node_of(start) == n)
            return start;
        for (gui_tree_item* child : start->children)
            if (gui_tree_item* found = find_item(n, child))
                return found;
        return nullptr;
    }
    for (gui_tree_item* item : m_items)
        if (gui_tree_item* found = find_item(n, item))
            return found;
    return nullptr;
}

void odatabase_page_type_source_bar_wnd::get_selected_items(item_list& out) const
{
    // Without a list body, the selection is the one held in m_selection.
    if (!m_box || !m_box->body) {
        out.insert(out.end(), m_selection.begin(), m_selection.end());
        return;
    }
    for (int row : m_box->body->selected_rows())
        if (gui_tree_item* item = m_box->body->item_of(row))
            out.push_back(item);
}

void odatabase_page_type_source_bar_wnd::select_items(const item_list& items)
{
    if (!m_box || !m_box->body) {
        m_selection.clear();
        // With a box but no body only a single item is kept; with no box at all the whole list is
        // kept.
        if (items.size() == 1 || m_box == nullptr)
            m_selection = items;
        return;
    }
    if (m_box->multiple_selection) {
        m_box->body->clear_selection();
        for (int row = 0; row < m_box->body->row_count(); ++row)
            if (std::find(items.begin(), items.end(), m_box->body->item_of(row)) != items.end())
                m_box->body->select_row(row);
        return;
    }
    if (items.size() == 1)
        for (int row = 0; row < m_box->body->row_count(); ++row)
            if (m_box->body->item_of(row) == items.front()) {
                // A row is selected only if it is not already the sole selection, so no redundant
                // selection change is made.
                const auto current = m_box->body->selected_rows();
                if (current.size() != 1 || current.front() != row)
                    m_box->body->select_row(row);
                return;
            }
    // Two or more items, none, or one that is not shown all clear the selection in
    // single-selection mode.
    m_box->body->clear_selection();
}

void odatabase_page_type_source_bar_wnd::collect_nodes(std::list<std::shared_ptr<node>>& out,
                                                       gui_tree_item* item) const
{
    // A null item walks every top-level item; nodes come out in pre-order.
    if (!item) {
        for (gui_tree_item* top : m_items)
            collect_nodes(out, top);
        return;
    }
    if (const auto n = tree_item::node_of(item))
        out.push_back(n);
    for (gui_tree_item* child : item->children)
        collect_nodes(out, child);
}

void odatabase_page_type_source_bar_wnd::redraw_item(gui_tree_item* item)
{
    if (!item)
        return;
    if (m_box && m_box->body) {
        // Only the row showing the item is invalidated, and only if the item is currently shown.
        for (int row = 0; row < m_box->body->row_count(); ++row)
            if (m_box->body->item_of(row) == item) {
                const platform::rect r = m_box->body->row_rect(row);
                m_box->body->invalidate_rect(r, false);
                break;
            }
    }
    repaint_item(item);
}

void odatabase_page_type_source_bar_wnd::add_node(const std::shared_ptr<node>& n, gui_tree_item* parent)
{
    if (!n)
        return;
    const auto app = get_application();
    const auto manager = app ? app->get_node_manager() : nullptr;
    // The manager's root gets no item, so its children become top-level items with a null parent.
    const bool is_root = manager && manager->get_root() == n;
    gui_tree_item* item = nullptr;
    if (!is_root) {
        item = create_item(nullptr, n);
        if (parent)
            set_item_parent(item, parent);
        else
            m_items.push_back(item);
    }
    // A node with a connection but no area gets one from area_maker, built for the page's window.
    if (n->get_connection() && !n->get_area()) {
        const auto& maker = area_maker();
        if (maker)
            if (auto area = maker(app, n, std::dynamic_pointer_cast<base_wnd>(get_page())))
                n->set_area(area);
    }
    std::vector<std::shared_ptr<node>> children;
    {
        node_lock hold(*n);
        children = n->get_children();
    }
    // Children that already have an item are skipped, so adding the same node twice does not
    // duplicate its items.
    for (const auto& child : children)
        if (!find_item(child, nullptr))
            add_node(child, item);
}

bool odatabase_page_type_source_bar_wnd::remove_node(const std::shared_ptr<node>& n)
{
    if (!n)
        return false;
    std::list<std::shared_ptr<node>> all{n};
    // Collects every node below n, depth first.
    std::function<void(const std::shared_ptr<node>&)> below = [&](const std::shared_ptr<node>& x) {
        for (const auto& child : x->get_children()) {
            all.push_back(child);
            below(child);
        }
    };
    below(n);
    // Nodes that already left their parent keep their items below the
    // removed item: collect those too.
    if (gui_tree_item* item = find_item(n, nullptr)) {
        std::list<std::shared_ptr<node>> listed;
        collect_nodes(listed, item);
        for (const auto& x : listed)
            if (std::find(all.begin(), all.end(), x) == all.end())
                all.push_back(x);
    }
    bool removed = false;
    // n comes first, so deleting its item removes all items below it. The later entries then
    // mostly clear areas, and find_item returns null for them.
    for (const auto& each : all) {
        if (const auto area = each->get_area()) {
            // Only database areas have a window to destroy; the area is cleared from the node
            // either way.
            if (database_area* a = dynamic_cast<database_area*>(area.get()))
                if (auto w = a->get_area_window())
                    w->destroy_window();
            each->set_area(nullptr);
        }
        if (gui_tree_item* item = find_item(each, nullptr)) {
            // Top-level items live in m_items and must leave it; nested ones are detached from
            // their parent.
            if (item->parent)
                item->set_parent(nullptr, -1);
            else
                m_items.remove(item);
            delete_item(item);
            refresh();
            removed = true;
        }
    }
    return removed;
}

void odatabase_page_type_source_bar_wnd::redraw_node(const std::shared_ptr<node>& n)
{
    redraw_item(find_item(n, nullptr));
}

void odatabase_page_type_source_bar_wnd::on_selection_changed()
{
    item_list selected;
    get_selected_items(selected);
    // Only a single selected item selects a source on the page; multiple or empty selections
    // change nothing.
    if (selected.size() != 1)
        return;
    const auto n = tree_item::node_of(selected.front());
    if (!n)
        return;
    if (const auto page = get_page())
        page->select_source(n);
}

bool odatabase_page_type_source_bar_wnd::can_drop(const std::shared_ptr<node>& n, const record_list& records)
{
    const auto page = get_page();
    // Without a page nothing can be dropped.
    return page && page->can_drop_on_source(n, records);
}

bool odatabase_page_type_source_bar_wnd::drop(const std::shared_ptr<node>& n, const record_list& records)
{
    const auto page = get_page();
    return page && page->drop_on_source(n, records);
}

int odatabase_page_type_source_bar_wnd::indicator_at(gui_tree_item* item, int x)
{
    auto* t = dynamic_cast<tree_item*>(item);
    if (!t)
        return -1;
    // Returns the first of the five zones with a positive width whose span holds x. For example, a
    // zone with left 40 and right 56 and x = 50 gives that zone's index; otherwise -1.
    for (int kind = 0; kind < 5; ++kind) {
        const indicator_zone& z = t->zones[std::size_t(kind)];
        if (z.right - z.left > 0 && x >= z.left && x <= z.right)
            return kind;
    }
    return -1;
}

bool odatabase_page_type_source_bar_wnd::click_row(gui_tree_item* item, int x)
{
    const int kind = indicator_at(item, x);
    // A click outside every indicator is left to default handling.
    if (kind < 0)
        return false;
    if (const auto page = get_page())
        page->activate_operation(tree_item::node_of(item), kind);
    return true;
}

std::shared_ptr<node> odatabase_page_type_source_bar_wnd::shared_node(node* n) const
{
    // Nodes without an item give null, so events about unknown nodes are ignored.
    if (!n)
        return nullptr;
    std::list<std::shared_ptr<node>> nodes;
    collect_nodes(nodes, nullptr);
    for (const auto& each : nodes)
        if (each.get() == n)
            return each;
    return nullptr;
}

int odatabase_page_type_source_bar_wnd::on_source_bar_event(std::shared_ptr<application>& app, int event_id,
                                                            void* data, std::intptr_t a, std::intptr_t b)
{
    // data is the window registered in on_init. a carries the raw node pointer and b the event's
    // second value.
    auto* self = static_cast<odatabase_page_type_source_bar_wnd*>(data);
    if (!app || !self)
        return 0;
    self->handle_event(event_id, reinterpret_cast<node*>(a), b);
    return 0;
}

void odatabase_page_type_source_bar_wnd::handle_event(int event_id, node* raw, std::intptr_t b)
{
    const auto app = get_application();
    if (!app)
        return;
    switch (event_id) {
    case 2550: {
        const auto n = shared_node(raw);
        // The removal is re-broadcast as 2555 only when an item was actually removed.
        if (!n || !remove_node(n))
            return;
        if (m_items.empty())
            if (const auto page = get_page())
                page->invalidate();
        app->broadcast(2555, reinterpret_cast<std::intptr_t>(raw), b);
        break;
    }
    case 2551: {
        if (!raw)
            return;
        const auto manager = app->get_node_manager();
        const auto root = manager ? manager->get_root() : nullptr;
        std::shared_ptr<node> parent;
        std::shared_ptr<node> n;
        // The node now sits among its parent's children.
        node* raw_parent = reinterpret_cast<node*>(b);
        if (root && raw_parent == root.get())
            parent = root;
        else
            parent = shared_node(raw_parent);
        if (!parent)
            return;
        // The shared pointer is taken from the parent's children, so a node that has not been
        // attached yet is ignored.
        for (const auto& child : parent->get_children())
            if (child.get() == raw)
                n = child;
        if (!n)
            return;
        gui_tree_item* parent_item = nullptr;
        // A parent other than the root must already be shown; otherwise the event is dropped.
        if (parent != root) {
            parent_item = find_item(parent, nullptr);
            if (!parent_item)
                return;
        }
        // Adding items may change the rows, so the selection is saved and restored around the
        // insertion.
        item_list saved;
        get_selected_items(saved);
        add_node(n, parent_item);
        refresh();
        expand_node(n, true);
        select_items(saved);
        app->broadcast(2554, reinterpret_cast<std::intptr_t>(raw), b);
        break;
    }
    case 2553:
    case 2556:
        redraw_node(shared_node(raw));
        break;
    // Refreshes the whole box without changing any items.
    case 2852:
        refresh();
        break;
    default:
        break;
    }
}

} // namespace vemi
