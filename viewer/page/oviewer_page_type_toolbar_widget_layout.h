#pragma once

#include "graphics/toolbar_widget.h"
#include "viewer/page/viewer_toolbar_widget_wnd.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vemi {

class bitmap;
class menu;
class menu_item;

// "LAYOUT": the arrange button (2376) opens the "Tiling" menu of grids
// "1 X 1" to "4 X 4" (ids "VIEWTILING|RC") for the page's view layout; the
// zoom button (2051) zooms the active view to the whole layout or restores
// the grid, and shows the zoomed state pushed.  The factory keeps the five
// pictures, loaded once at the scale of the first window.  GUI thread only.
class oviewer_page_type_toolbar_widget_layout : public toolbar_widget
{
public:
    static constexpr int template_id = 2128;
    static constexpr int arrange_id = 2376;
    static constexpr int zoom_id = 2051;
    static constexpr int arrange_image = 1840;
    static constexpr int arrange_disabled_image = 1849;
    static constexpr int zoom_image = 1858;
    static constexpr int zoom_on_image = 1867;
    static constexpr int zoom_disabled_image = 1876;

    oviewer_page_type_toolbar_widget_layout(std::shared_ptr<application> app, std::wstring caption);
    ~oviewer_page_type_toolbar_widget_layout() override;

    std::shared_ptr<toolbar_widget_wnd> create_window() override;

    std::shared_ptr<bitmap> arrange, arrange_disabled, zoom, zoom_on, zoom_disabled;
};

// The window: listens to 3002 and 3003 (any layout) from on_init to
// on_destroy and refreshes the zoom button then.
class oviewer_page_type_toolbar_widget_layout_wnd : public viewer_toolbar_widget_wnd
{
public:
    using viewer_toolbar_widget_wnd::viewer_toolbar_widget_wnd;
    ~oviewer_page_type_toolbar_widget_layout_wnd() override;

    void on_init() override;
    void on_destroy() override;
    // With a zoomed node: zoom enabled and pushed; otherwise enabled when the
    // layout can zoom, released.  No layout: nothing changes.
    void update_state() override;

    // Shows the tiling menu; the host implements it.
    virtual void show_tiling_menu(menu& m) = 0;
    // Group 1, the zoom button: enable and pushed state; other groups
    // nothing.
    virtual void enable_group(int group, std::int32_t enabled) = 0;
    virtual void set_group_state(int group, std::int32_t value) = 0;

    // The "Tiling" menu, numbered from 1234 (empty without a menu maker).
    std::shared_ptr<menu> build_tiling_menu();
    // The arrange button: the tiling menu, then the host callback.
    void on_arrange();
    // The zoom button: restores a zoomed layout, else zooms the active node;
    // then the host callback.
    void on_zoom();

    // Menu callbacks (user object: the window).  update marks the item
    // whose rows and columns equal the layout's grid; apply sets that grid
    // for 1..4 rows and columns.
    static void update_tiling_item(const std::shared_ptr<menu_item>& item, const std::shared_ptr<void>& window);
    static void apply_tiling_item(const std::shared_ptr<menu_item>& item, const std::shared_ptr<void>& window);
    static int on_layout_event(std::shared_ptr<application>& app, int event_id, void* data, std::intptr_t a,
                               std::intptr_t b);

private:
    bool m_listening = false;
};

// The window on its dialog (odial_viewer_toobar_layout, template 2128).
class oviewer_page_type_toolbar_widget_layout_wnd_mfc : public oviewer_page_type_toolbar_widget_layout_wnd
{
public:
    using oviewer_page_type_toolbar_widget_layout_wnd::oviewer_page_type_toolbar_widget_layout_wnd;
    ~oviewer_page_type_toolbar_widget_layout_wnd_mfc() override;

    int create_modeless(const std::shared_ptr<page_window>& parent, int flag, int show) override;
    // The listeners, the theme, tooltips and the factory's pictures.
    void on_init() override;
    // 89s.
    double get_preferred_width() override;
    // At the arrange button's top-left corner, owned by the dialog.
    void show_tiling_menu(menu& m) override;
    void enable_group(int group, std::int32_t enabled) override;
    void set_group_state(int group, std::int32_t value) override;
    // The zoom button's pushed state.
    std::int32_t zoom_pushed() const { return m_zoom_pushed; }

private:
    std::int32_t m_zoom_pushed = 0;
};

std::shared_ptr<toolbar_widget> create_layout_toolbar_widget(const std::shared_ptr<application>& app,
                                                             const std::wstring& caption, const std::wstring& name);

} // namespace vemi
