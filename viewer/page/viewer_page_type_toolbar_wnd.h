#pragma once

#include "gui/wnd.h"

#include <cstdint>
#include <list>
#include <memory>
#include <set>
#include <string>

namespace vemi {

class menu;
class menu_item;
class oviewer_page_wnd;
class oviewer_view_type_toolbar_widgets;
class toolbar_widget;
class toolbar_widget_wnd;
namespace graphics {
class view_type;
}

// The toolbar across the top of a viewer page window.  Row 1 (y 0, 34s
// high) holds the windows of the viewer page type's widgets, row 2 (y 35s,
// 34s high) those of the view type of the page's active view; a widget is
// placed only while its right edge stays strictly left of W - 25s (W the
// client width, s the display scale).  A menu button at the right end opens
// the "Visible" menu, a check list of both rows' widgets.
//
// A view type's group of windows is built when that type first becomes
// current and kept, visible flags included, until the type is unregistered
// (event 2611).  The names of hidden widgets are read from the settings
// tree: "Viewer page" / "Viewer <monitor label>" / "Toolbar items" / "Main"
// (page type) or "View types" / <view type name>.
//
// Listens to 3002, 2821, 2820, 2822 and 2611 from on_init to on_destroy.
// GUI thread only.
class viewer_page_type_toolbar_wnd : public wnd
{
public:
    using group_ptr = std::shared_ptr<oviewer_view_type_toolbar_widgets>;
    using name_set = std::set<std::wstring>;

    static constexpr int menu_button_id = 2050;
    static constexpr int template_id = 2023;

    explicit viewer_page_type_toolbar_wnd(std::shared_ptr<application> app);
    ~viewer_page_type_toolbar_wnd() override;

    // Makes the window of `widget` in row 1 with the visible flag `visible`
    // and the host callback on_widget_command; lays row 1 out when
    // `relayout`.  Nothing when the window cannot be made.
    void add_widget(const std::shared_ptr<toolbar_widget>& widget, int visible, bool relayout);
    // Drops the row-1 window of the widget named like `widget`, then lays
    // row 1 out.
    void remove_widget(const std::shared_ptr<toolbar_widget>& widget);
    // Makes `type` (may be empty) the type shown in row 2.  The same type
    // again only refreshes (update_state of every window of both rows).
    // Empty hides both rows.
    void set_view_type(const std::shared_ptr<graphics::view_type>& type);
    // The view-type group named `name`, or empty.
    group_ptr find_group(const std::wstring& name) const;
    const group_ptr& get_main_group() const { return m_main_group; }
    group_ptr get_current_group() const { return m_current_group.lock(); }
    std::shared_ptr<graphics::view_type> get_current_view_type() const { return m_current_type.lock(); }
    // Adds the hidden names of group `name` (empty: the page type's list
    // "Main") from the settings tree to `out`; a missing tree, section or
    // list adds nothing, nor does an entry that is not a string.
    void load_hidden_widgets(const std::wstring& name, name_set& out) const;
    void layout_main_row();
    void layout_view_type_row();

    // The "Visible" menu: an item "0_<name>" per row-1 window, then (after
    // "SEP1" when row 1 gave items) "1_<name>" per window of the current
    // view-type group; captions as texts, checked while visible; numbered
    // from 1234.  Empty without an application menu maker.
    std::shared_ptr<menu> build_visibility_menu();
    // The menu button: builds the "Visible" menu and tracks it.
    void on_menu_button();
    // Tracks `m` as a popup at the menu button's bottom-right corner; the
    // host implements it.  Answers the chosen command id (0: none).
    virtual int track_visibility_menu(menu& m);

    // The page window that holds the toolbar, or empty.
    std::shared_ptr<oviewer_page_wnd> get_page_window() const;
    // The label index of the monitor showing the page window (-1: none).
    virtual int get_monitor_label() const;

    void on_init() override;
    void on_destroy() override;
    void on_size(int type, double cx, double cy) override;

    // The execute callback of a "Visible" item (user object: the toolbar).
    static void on_visibility_item(const std::shared_ptr<menu_item>& item, const std::shared_ptr<void>& toolbar);
    // The host callback of every widget window: refreshes the page's
    // current container and shows its current page again.
    static void on_widget_command(toolbar_widget_wnd& window);
    // The listener of the toolbar's events (data: the toolbar).  Answers 0.
    static int on_notification(std::shared_ptr<application>& app, int event_id, void* data, std::intptr_t a,
                               std::intptr_t b);

    static constexpr int listened_events[5] = {3002, 2821, 2820, 2822, 2611};

protected:
    // Toggles the visible flag of the window named `name` in row `kind`
    // ('0' row 1, else row 2), then lays that row out.
    void toggle_visibility(wchar_t kind, const std::wstring& name);
    // The client width and display scale the rows are laid out in.
    void row_frame(double& width, double& scale) const;

    group_ptr m_main_group;
    std::list<group_ptr> m_view_groups;
    std::weak_ptr<graphics::view_type> m_current_type;
    std::weak_ptr<oviewer_view_type_toolbar_widgets> m_current_group;
    bool m_listening = false;
};

// A new toolbar window (of the host class), not created yet.
std::shared_ptr<viewer_page_type_toolbar_wnd> create_viewer_page_type_toolbar_wnd(
    const std::shared_ptr<application>& app);

} // namespace vemi
