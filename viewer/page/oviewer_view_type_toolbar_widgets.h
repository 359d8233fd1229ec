#pragma once

#include <list>
#include <memory>
#include <string>

namespace vemi {

class base_wnd;
class toolbar_widget;
class toolbar_widget_wnd;

// The windows of one row of the viewer toolbar: the viewer page type's
// widgets (empty name) or one view type's (its name), in creation order,
// which is the display order.  Releasing the group destroys its windows.
// GUI thread only.
class oviewer_view_type_toolbar_widgets
{
public:
    using window_list = std::list<std::shared_ptr<toolbar_widget_wnd>>;

    explicit oviewer_view_type_toolbar_widgets(std::wstring name);
    ~oviewer_view_type_toolbar_widgets();
    oviewer_view_type_toolbar_widgets(const oviewer_view_type_toolbar_widgets&) = delete;
    oviewer_view_type_toolbar_widgets& operator=(const oviewer_view_type_toolbar_widgets&) = delete;

    const std::wstring& get_name() const { return m_name; }
    const window_list& get_windows() const { return m_windows; }

    // A new window of `widget` inside `toolbar` (a child, shown), its
    // context set first: the page that owns the toolbar's page window for
    // the empty name, else that page window's view layout.  Appended and
    // refreshed (update_state); empty when the widget makes no window or the
    // window cannot be created.
    std::shared_ptr<toolbar_widget_wnd> create_window(const std::shared_ptr<toolbar_widget>& widget,
                                                      const std::shared_ptr<base_wnd>& toolbar);
    // Destroys and drops the first window whose live widget is named `name`.
    void remove_window(const std::wstring& name);
    // Places the windows left to right from x 0 at `y`, `height` high: a
    // window whose visible flag is 0 is hidden and takes no room; another
    // takes its preferred width (0.0: its present width) and is shown only
    // while its right edge stays strictly left of `limit`, else hidden, and
    // so is every later one.
    void layout_row(double y, double height, double limit);
    // Hides every window (the flags stay).
    void hide_all();

private:
    std::wstring m_name;
    window_list m_windows;
};

} // namespace vemi
