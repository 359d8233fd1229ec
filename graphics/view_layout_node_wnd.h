#pragma once

#include "gui/wnd.h"

#include <list>
#include <memory>

namespace vemi::graphics {

class view_layout_node;
class view_type;
class view_wnd;

// The window of a leaf of a view layout: it hosts the cell's current view and
// the views it made earlier for other types (at most one per type).  A
// parked window (see view_layout) has no node, stays hidden and keeps its
// views.  GUI thread only.
class view_layout_node_wnd : public wnd
{
public:
    using view_list = std::list<std::shared_ptr<view_wnd>>;

    explicit view_layout_node_wnd(std::shared_ptr<application> app) : wnd(std::move(app)) {}
    ~view_layout_node_wnd() override = default;

    // The owning node; empty while parked.
    virtual void get_node(std::shared_ptr<view_layout_node>& out) { out = m_node.lock(); }
    // Makes the view of `type` current (reusing a cached one).
    virtual void set_view_type(const std::shared_ptr<view_type>& type, int flag) = 0;
    // The current view's type; empty without a view.
    virtual void get_view_type(std::shared_ptr<view_type>& out, int flag) = 0;
    virtual void get_view(std::shared_ptr<view_wnd>& out) = 0;
    virtual view_list& get_views() = 0;
    // Every cached view releases what it shows.
    virtual void release_views_content() = 0;
    // The current view shows something; 0 without a view.
    virtual int has_content() = 0;
    virtual void create_toolbar() {}
    // Shows (active) or removes the cell's active mark.
    virtual void set_active_look(int /*active*/, int /*redraw*/) {}
    // Makes the owning node the layout's active node.
    virtual void activate_node() = 0;
    // Lays out the toolbar strip and the current view in the client area.
    virtual void update_layout() {}

    // Attaches the window to `node` (empty: detached).
    void set_node(const std::shared_ptr<view_layout_node>& node) { m_node = node; }

private:
    std::weak_ptr<view_layout_node> m_node;
};

// The type of the cell's current view; empty without a cell or a view.
inline std::shared_ptr<view_type> view_type_of(const std::shared_ptr<view_layout_node_wnd>& cell)
{
    std::shared_ptr<view_type> type;
    if (cell)
        cell->get_view_type(type, 0);
    return type;
}

} // namespace vemi::graphics
