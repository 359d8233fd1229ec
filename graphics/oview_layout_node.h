#pragma once

#include "graphics/view_layout_node.h"
#include "gui/base_wnd.h"

#include <list>
#include <memory>

namespace vemi::graphics {

class oview_layout;

// The node of oview_layout.  A leaf holds its window (whose dialog it
// destroys when it still holds it on destruction); an inner node holds two
// children.  Back references (layout, parent) are weak.
class oview_layout_node final : public view_layout_node
{
public:
    oview_layout_node(std::shared_ptr<application> app, const std::shared_ptr<oview_layout>& layout);
    ~oview_layout_node() override;

    int is_leaf() override;
    void get_window(std::shared_ptr<view_layout_node_wnd>& out) override;
    void get_layout(std::shared_ptr<view_layout>& out) override;
    void get_child(std::shared_ptr<view_layout_node>& out, int index) override;
    void get_parent(std::shared_ptr<view_layout_node>& out) override;
    int is_active() override;
    int split(int orientation, double ratio, int update) override;
    void remove(int update) override;
    void set_active(int active, int redraw) override;

    // Stores `rect` and places the leaf windows of the subtree in it; a
    // window covers floor(x)..floor(x + width) (and likewise vertically), so
    // neighbouring cells meet without a bare pixel between them.
    void set_rect(const wnd_rect& rect);
    const wnd_rect& get_rect() const { return m_rect; }
    void set_parent(const std::shared_ptr<oview_layout_node>& parent) { m_parent = parent; }
    // Takes `window` (empty: the node holds none) without attaching it.
    void set_window(std::shared_ptr<view_layout_node_wnd> window) { m_window = std::move(window); }
    const std::shared_ptr<view_layout_node_wnd>& window() const { return m_window; }
    // Makes the node inner with these children (the node drops its window).
    void set_children(std::shared_ptr<oview_layout_node> child0, std::shared_ptr<oview_layout_node> child1);
    void set_split(int orientation, double ratio);

    // Appends `node`, then child 0's subtree, then child 1's (pre-order).
    static void collect_nodes(const std::shared_ptr<oview_layout_node>& node,
                              std::list<std::shared_ptr<oview_layout_node>>& out);

private:
    std::weak_ptr<oview_layout> m_layout;
    std::shared_ptr<view_layout_node_wnd> m_window;
    int m_orientation = 0;
    std::weak_ptr<oview_layout_node> m_parent;
    std::shared_ptr<oview_layout_node> m_child0;
    std::shared_ptr<oview_layout_node> m_child1;
    wnd_rect m_rect;
    double m_ratio = 0.5;
    int m_active = 0;
};

} // namespace vemi::graphics
