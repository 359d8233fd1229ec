#pragma once

#include "core/object.h"

#include <memory>

namespace vemi::graphics {

class view_layout;
class view_layout_node_wnd;

// A node of a view layout's split tree: a leaf holds a node window, an inner
// node two children split stacked (orientation 0, child 0 above) or side by
// side (any other value, child 0 left) at a ratio.  GUI thread only.
class view_layout_node : public base, public std::enable_shared_from_this<view_layout_node>
{
public:
    explicit view_layout_node(std::shared_ptr<application> app) : base(std::move(app)) {}
    ~view_layout_node() override = default;

    virtual int is_leaf() = 0;
    // Empty for an inner node.
    virtual void get_window(std::shared_ptr<view_layout_node_wnd>& out) = 0;
    virtual void get_layout(std::shared_ptr<view_layout>& out) = 0;
    // Child 0 or 1 of an inner node; empty for a leaf or another index.
    virtual void get_child(std::shared_ptr<view_layout_node>& out, int index) = 0;
    // Empty for the root.
    virtual void get_parent(std::shared_ptr<view_layout_node>& out) = 0;
    virtual int is_active() = 0;
    // Splits a leaf (its window goes to child 0, a new window to child 1) or
    // turns an inner node's division; 0 when nothing was done.  Broadcasts
    // 3000 after a leaf was split.
    virtual int split(int orientation, double ratio, int update) = 0;
    // Takes the node out of the tree (nothing for the root); broadcasts 3001
    // first.  A leaf's window is parked while fewer than 16 are.
    virtual void remove(int update) = 0;
    virtual void set_active(int active, int redraw) = 0;
};

} // namespace vemi::graphics
