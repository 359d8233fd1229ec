#pragma once

#include "graphics/view_layout.h"

#include <list>
#include <memory>
#include <string>

namespace vemi::graphics {

class oview_layout_node;

// The view layout of the system (see view_layout).  Holds the root and the
// spare windows; destroys the dialogs of the spare windows it still holds.
class oview_layout final : public view_layout
{
public:
    // Parked windows beyond this many are destroyed.
    static constexpr std::size_t max_spare_windows = 16;

    oview_layout(std::shared_ptr<application> app, const std::shared_ptr<base_wnd>& owner,
                 node_window_factory make_window, lookup propagate, lookup synchro, lookup scout);
    ~oview_layout() override;

    void get_root_node(std::shared_ptr<view_layout_node>& out) override;
    void get_rect(wnd_rect& out) override { out = m_rect; }
    void set_rect(const wnd_rect& rect) override;
    void get_owner(std::shared_ptr<base_wnd>& out) override { out = m_owner.lock(); }
    void get_maximized_node(std::shared_ptr<view_layout_node>& out) override;
    int get_show_node_toolbars() override { return m_show_node_toolbars; }
    void get_active_node(std::shared_ptr<view_layout_node>& out) override;
    void set_active_node(const std::shared_ptr<view_layout_node>& node, int redraw) override;
    void set_maximized_node(const std::shared_ptr<view_layout_node>& node, int update) override;
    int can_maximize_node() override;
    void update() override;
    void get_leaf_windows(window_list& out) override;
    void activate_first_leaf(int redraw) override;
    void set_show_node_toolbars(int show, int update) override;
    void set_grid(int rows, int cols) override;
    int get_grid(int& rows, int& cols) override;
    void get_window_at(std::shared_ptr<view_layout_node_wnd>& out, int row, int col) override;
    void get_name(std::wstring& out) override { out = m_name; }
    void set_name(const std::wstring& name) override { m_name = name; }

    void set_all_view_types(int all) override;
    int add_view_type(const std::shared_ptr<view_type>& type) override;
    int remove_view_type(const std::shared_ptr<view_type>& type) override;
    const view_type_list* get_view_types() override;

    std::shared_ptr<object> find_propagate_item(const std::wstring& name) override;
    std::shared_ptr<object> find_synchro_item(const std::wstring& name) override;
    std::shared_ptr<object> find_scout_item(const std::wstring& name) override;

    void get_current_tool_name(std::wstring& out) override { out = m_current_tool_name; }
    void set_current_tool_name(const std::wstring& name) override { m_current_tool_name = name; }
    int get_show_rulers() override { return m_show_rulers; }
    int get_show_annotations() override { return m_show_annotations; }
    int get_show_overlays() override { return m_show_overlays; }
    int get_show_dicom_info() override { return m_show_dicom_info; }
    // Each stores the setting and hands it to every container of every
    // view (cached ones too) of every leaf window.
    void set_show_annotations(int show, int redraw) override;
    void set_show_rulers(int show, int redraw) override;
    void set_show_overlays(int show, int redraw) override;
    void set_show_dicom_info(int show, int redraw) override;
    void apply_current_tool() override;

    // ---- for the nodes ----
    // A node for this layout holding `window` (attached to it), or a new
    // window when `window` is empty.
    std::shared_ptr<oview_layout_node> make_layout_node(std::shared_ptr<view_layout_node_wnd> window);
    void set_root_node(std::shared_ptr<oview_layout_node> node) { m_root = std::move(node); }
    const std::shared_ptr<oview_layout_node>& root() const { return m_root; }
    std::shared_ptr<oview_layout_node> active_node() const { return m_active_node.lock(); }
    std::shared_ptr<oview_layout_node> maximized_node() const { return m_maximized_node.lock(); }
    void clear_grid() { m_rows = m_cols = 0; }
    std::list<std::shared_ptr<view_layout_node_wnd>>& spare_windows() { return m_spare_windows; }
    // Removes and answers the first spare window with content, else the
    // first spare window, else empty.
    std::shared_ptr<view_layout_node_wnd> take_spare_window();
    // Broadcasts `id` with this layout and `node`.
    void notify(int id, const view_layout_node* node);

private:
    std::weak_ptr<base_wnd> m_owner;
    wnd_rect m_rect;
    // Calls `give` for every container of every view of every leaf window.
    template <class Give> void for_each_container(Give give);

    std::wstring m_name;
    std::shared_ptr<oview_layout_node> m_root;
    std::weak_ptr<oview_layout_node> m_maximized_node;
    std::weak_ptr<oview_layout_node> m_active_node;
    int m_show_node_toolbars = 0;
    int m_all_view_types = 1;
    view_type_list m_own_view_types;
    std::list<std::shared_ptr<view_layout_node_wnd>> m_spare_windows;
    int m_rows = 0;
    int m_cols = 0;
    lookup m_propagate;
    lookup m_synchro;
    lookup m_scout;
    std::wstring m_current_tool_name;
    int m_show_rulers = 1;
    int m_show_annotations = 1;
    int m_show_overlays = 1;
    int m_show_dicom_info = 1;
    node_window_factory m_make_window;
};

} // namespace vemi::graphics
