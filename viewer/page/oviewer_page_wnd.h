#pragma once

#include "core/pages/viewer_page_frame.h"
#include "gui/wnd.h"
#include "viewer/page/viewer_page_layout.h"
#include "viewer/page/viewer_page_wnd.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>

namespace vemi {

class oinfo_box_wnd;
class oviewer_info_box_container_info;
class page;
class toolbar_widget_wnd;
class viewer_page_type_toolbar_wnd;

// The window of a viewer page on one monitor: the toolbar across the top,
// the history bar (left by default), the info box (right by default) and the
// view layout in what is left.  The three sizes (toolbar height 70, history
// bar width 140, info box width 200) are multiplied by the display scale
// once, at the end of on_init.  The visibility setters show or hide a part
// only when the value changes and lay out again only when asked.  The user
// drags the info box's left edge (the splitter) to resize it.
//
// While the window exists it listens to 3004 (the active node's view type
// changed) and 2824 (automatic export of a container).  GUI thread only.
class oviewer_page_wnd : public wnd, public viewer_page_wnd, public viewer_page_frame
{
public:
    using widget_window_list = std::list<std::shared_ptr<toolbar_widget_wnd>>;

    oviewer_page_wnd(std::shared_ptr<application> app, std::weak_ptr<page> owner);
    ~oviewer_page_wnd() override;

    // page_window (the two bases share it)
    int create_modeless(const std::shared_ptr<page_window>& parent, int flag, int show) override;
    void destroy_window() override { wnd::destroy_window(); }

    // viewer_page_wnd
    void get_view_layout(std::shared_ptr<graphics::view_layout>& out) override { out = m_view_layout; }
    int is_toolbar_visible() override { return m_toolbar_visible; }
    int is_info_box_visible() override { return m_info_box_visible; }
    int is_history_bar_visible() override { return m_history_bar_visible; }
    void show_toolbar(int show, int relayout) override;
    void show_info_box(int show, int relayout) override;
    void show_history_bar(int show, int relayout) override;
    void activate_current_container(int refresh) override;
    std::shared_ptr<viewer_history_bar_wnd> get_history_bar() override { return m_history_bar; }

    std::shared_ptr<page> get_page() const { return m_page.lock(); }
    // viewer_page_frame
    std::shared_ptr<page> get_frame_page() override { return m_page.lock(); }
    std::shared_ptr<graphics::view_layout> get_frame_view_layout() override { return m_view_layout; }
    std::shared_ptr<viewer_page_type_toolbar_wnd> get_toolbar() const { return m_toolbar; }
    std::shared_ptr<wnd> get_info_box() const { return m_info_box; }
    double get_toolbar_height() const { return m_toolbar_height; }
    double get_history_bar_width() const { return m_history_bar_width; }
    void set_history_bar_width(double width) { m_history_bar_width = width; }
    int get_history_bar_position() const { return m_history_bar_position; }
    double get_info_box_width() const { return m_info_box_width; }
    void set_info_box_width(double width) { m_info_box_width = width; }
    int get_info_box_position() const { return m_info_box_position; }
    // The widget windows of the toolbar's row-1 group, and of the group of
    // the view type `name`; null while the toolbar (or that group) is not
    // built.
    const widget_window_list* get_main_toolbar_windows() const;
    const widget_window_list* get_view_type_toolbar_windows(const std::wstring& name) const;

    // Places the parts that exist and are visible in the client area.
    void layout_children();
    // The parts as they count now (for layout_children and the splitter).
    viewer_page_parts counted_parts() const;
    // The splitter's top: the truncated toolbar height with a shown toolbar,
    // else 0.
    double splitter_top() const;
    // True when the info box is shown and (x, y) (client pixels) lies on the
    // splitter.
    bool on_splitter(int x, int y) const;
    // A splitter drag from `press_x` ended at `release_x`: the new width
    // (see dragged_info_box_width), then a relayout.  Nothing without a
    // shown info box.
    void finish_splitter_drag(int press_x, int release_x);

    void on_init() override;
    void on_destroy() override;
    void on_size(int type, double cx, double cy) override;

    // The listener of 3004 and 2824 (data: the window).  Answers 0.
    static int on_application_event(std::shared_ptr<application>& app, int event_id, void* data, std::intptr_t a,
                                    std::intptr_t b);

protected:
    // Updates the button text of the left (history bar) or right (info box)
    // column.
    void update_column_buttons();

    std::weak_ptr<page> m_page;
    int m_history_bar_visible = 1;
    double m_history_bar_width = 140.0;
    int m_history_bar_position = 3;
    std::shared_ptr<viewer_history_bar_wnd> m_history_bar;
    std::shared_ptr<graphics::view_layout> m_view_layout;
    int m_toolbar_visible = 1;
    double m_toolbar_height = 70.0;
    std::shared_ptr<viewer_page_type_toolbar_wnd> m_toolbar;
    int m_info_box_visible = 1;
    double m_info_box_width = 200.0;
    int m_info_box_position = 1;
    std::shared_ptr<wnd> m_info_box;
    std::shared_ptr<oviewer_info_box_container_info> m_container_info;
    bool m_listening = false;
};

} // namespace vemi
