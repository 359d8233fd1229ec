#pragma once

#include "graphics/view_layout_node_wnd.h"

#include <memory>

namespace vemi::graphics {

class oview_layout_toolbar_wnd;
class view_layout;

// The window of a layout cell: it keeps one view per view type (made on first
// use through the type, shown again later), places the current view inside a
// 3-pixel margin under the optional 20-pixel toolbar strip, and moves what the
// cell shows from the old view to the new one when the type changes.
//
// From on_init to on_destroy it listens to 2821 (a container became current:
// the cell becomes active when that container is one of its current view's)
// and 2611 (a view type left the graphic manager: a current view of that type
// falls back to "VIEWTYPE_2D" and the cached view of the type is destroyed).
// After the current view was set it broadcasts 3004 (layout, node).
// GUI thread only.
class oview_layout_node_wnd : public view_layout_node_wnd
{
public:
    static constexpr int event_view_set = 3004;
    static constexpr double toolbar_height = 20.0;
    static constexpr double margin = 3.0;

    explicit oview_layout_node_wnd(std::shared_ptr<application> app);
    ~oview_layout_node_wnd() override;

    void set_view_type(const std::shared_ptr<view_type>& type, int flag) override;
    void get_view_type(std::shared_ptr<view_type>& out, int flag) override;
    void get_view(std::shared_ptr<view_wnd>& out) override { out = m_current_view; }
    view_list& get_views() override { return m_views; }
    void release_views_content() override;
    int has_content() override;
    void create_toolbar() override;
    void activate_node() override;
    void update_layout() override;

    void on_init() override;
    void on_destroy() override;
    void on_size(int type, double cx, double cy) override;

    // 1 while the toolbar strip takes its 20 pixels (from the layout).
    int get_toolbar_shown() const { return m_toolbar_shown; }
    // The toolbar strip (empty before on_init and after on_destroy).
    const std::shared_ptr<oview_layout_toolbar_wnd>& get_toolbar() const { return m_toolbar; }

private:
    static int on_event(std::shared_ptr<application>& app, int id, void* data, std::intptr_t a, std::intptr_t b);
    std::shared_ptr<view_layout> layout() const;
    void place_view();

    std::shared_ptr<oview_layout_toolbar_wnd> m_toolbar;
    int m_toolbar_shown = 1;
    view_list m_views;
    std::shared_ptr<view_wnd> m_current_view;
    bool m_listening = false;
};

} // namespace vemi::graphics
