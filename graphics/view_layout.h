#pragma once

#include "core/object.h"
#include "gui/base_wnd.h"

#include <functional>
#include <list>
#include <memory>
#include <string>

namespace vemi::graphics {

class view_layout_node;
class view_layout_node_wnd;
class view_type;

// The division of a viewer page's area into cells: a split tree whose leaves
// are node windows (one view each).  It knows the active leaf, may show one
// node alone (maximized), can be rebuilt as a rows x cols grid keeping the
// existing windows, and keeps the display settings and current-tool name it
// hands to the views' containers.
//
// Events (broadcast with the layout as first and the node as second
// argument): 3000 a leaf was split (after), 3001 a node is about to be
// removed (before), 3002 the active node changed (node may be empty), 3003
// the maximized node changed (empty: all shown again).
//
// Windows taken out of the tree wait hidden, with their views, in a spare
// list (at most 16 stay) for reuse by set_grid.  GUI thread only.
class view_layout : public base, public std::enable_shared_from_this<view_layout>
{
public:
    using node_list = std::list<std::shared_ptr<view_layout_node>>;
    using window_list = std::list<std::shared_ptr<view_layout_node_wnd>>;
    using view_type_list = std::list<std::shared_ptr<view_type>>;
    // Finds the object of a name for the layout (propagate, synchronization
    // and scout items); empty when none.
    using lookup = std::function<std::shared_ptr<object>(const std::shared_ptr<view_layout>&, const std::wstring&)>;

    explicit view_layout(std::shared_ptr<application> app) : base(std::move(app)) {}
    ~view_layout() override = default;

    virtual void get_root_node(std::shared_ptr<view_layout_node>& out) = 0;
    virtual void get_rect(wnd_rect& out) = 0;
    // Stores the area and lays the tree out in it (update).
    virtual void set_rect(const wnd_rect& rect) = 0;
    virtual void get_owner(std::shared_ptr<base_wnd>& out) = 0;
    virtual void get_maximized_node(std::shared_ptr<view_layout_node>& out) = 0;
    virtual int get_show_node_toolbars() = 0;
    virtual void get_active_node(std::shared_ptr<view_layout_node>& out) = 0;
    virtual void set_active_node(const std::shared_ptr<view_layout_node>& node, int redraw) = 0;
    virtual void set_maximized_node(const std::shared_ptr<view_layout_node>& node, int update) = 0;
    // 1 when a node other than the root could be maximized.
    virtual int can_maximize_node() = 0;
    virtual void update() = 0;
    // The leaf windows in pre-order.
    virtual void get_leaf_windows(window_list& out) = 0;
    virtual void activate_first_leaf(int redraw) = 0;
    virtual void set_show_node_toolbars(int show, int update) = 0;
    // Rebuilds the tree as a rows x cols grid (1..10 each) keeping windows.
    virtual void set_grid(int rows, int cols) = 0;
    // 1 with the grid of the last set_grid (1 x 1 while the root is a leaf);
    // 0 when the tree is no plain grid.
    virtual int get_grid(int& rows, int& cols) = 0;
    // The window of a grid cell; row 0 is the lowest row on the screen.
    virtual void get_window_at(std::shared_ptr<view_layout_node_wnd>& out, int row, int col) = 0;
    virtual void get_name(std::wstring& out) = 0;
    virtual void set_name(const std::wstring& name) = 0;

    virtual void set_all_view_types(int all) = 0;
    virtual int add_view_type(const std::shared_ptr<view_type>& type) = 0;
    virtual int remove_view_type(const std::shared_ptr<view_type>& type) = 0;
    // The types the node windows may show; null without a graphic manager.
    virtual const view_type_list* get_view_types() = 0;

    virtual std::shared_ptr<object> find_propagate_item(const std::wstring& name) = 0;
    virtual std::shared_ptr<object> find_synchro_item(const std::wstring& name) = 0;
    virtual std::shared_ptr<object> find_scout_item(const std::wstring& name) = 0;

    virtual void get_current_tool_name(std::wstring& out) = 0;
    virtual void set_current_tool_name(const std::wstring& name) = 0;
    virtual int get_show_rulers() = 0;
    virtual int get_show_annotations() = 0;
    virtual int get_show_overlays() = 0;
    virtual int get_show_dicom_info() = 0;
    virtual void set_show_annotations(int show, int redraw) = 0;
    virtual void set_show_rulers(int show, int redraw) = 0;
    virtual void set_show_overlays(int show, int redraw) = 0;
    virtual void set_show_dicom_info(int show, int redraw) = 0;
    // Every container of every view (cached ones too) of every leaf window
    // gets the tool of its support set's current-tool record named by
    // get_current_tool_name, with notification.
    virtual void apply_current_tool() {}
};

// Makes a node window for `node` of `layout` (created, not shown, inside the
// layout's owner); empty on failure.  The layout attaches it to the node.
using node_window_factory = std::function<std::shared_ptr<view_layout_node_wnd>(
    const std::shared_ptr<view_layout>& layout, const std::shared_ptr<view_layout_node>& node)>;

// A layout for `owner` with a root leaf whose window `make_window` gives.
std::shared_ptr<view_layout> make_view_layout(std::shared_ptr<application> app, const std::shared_ptr<base_wnd>& owner,
                                              node_window_factory make_window, view_layout::lookup propagate,
                                              view_layout::lookup synchro, view_layout::lookup scout);

} // namespace vemi::graphics
