/*
 * Keeps the toolbar windows of one row in a list whose order is the left-to-right display order.
 * create_window asks a widget for its window, gives it a context taken from the toolbar's parent
 * page window, creates it inside the toolbar and appends it. layout_row walks that list to place
 * or hide each window. remove_window and the destructor destroy windows as they drop them.
 */
#include "viewer/page/oviewer_view_type_toolbar_widgets.h"

#include "core/pages/page.h"
#include "graphics/toolbar_widget.h"
#include "graphics/toolbar_widget_wnd.h"
#include "graphics/view_layout.h"
#include "viewer/page/oviewer_page_wnd.h"

namespace vemi {

oviewer_view_type_toolbar_widgets::oviewer_view_type_toolbar_widgets(std::wstring name) : m_name(std::move(name)) {}

oviewer_view_type_toolbar_widgets::~oviewer_view_type_toolbar_widgets()
{
    // Destroys each window still listed; remove_window has already destroyed the ones it took out.
    for (const auto& w : m_windows)
        if (w)
            w->destroy_window();
}

std::shared_ptr<toolbar_widget_wnd> oviewer_view_type_toolbar_widgets::create_window(
    const std::shared_ptr<toolbar_widget>& widget, const std::shared_ptr<base_wnd>& toolbar)
{
    const auto window = widget ? widget->create_window() : nullptr;
    if (!window)
        return nullptr;
    // When the toolbar's parent is not an oviewer_page_wnd, the window is created with no context
    // set.
    const auto page_window = std::dynamic_pointer_cast<oviewer_page_wnd>(toolbar ? toolbar->get_parent() : nullptr);
    if (page_window) {
        // The empty name marks the page type's own row, whose windows get the page; a named view
        // type row gets the page window's view layout.
        if (m_name.empty()) {
            window->set_context(page_window->get_page());
        } else {
            std::shared_ptr<graphics::view_layout> layout;
            page_window->get_view_layout(layout);
            window->set_context(layout);
        }
    }
    if (!window->create_modeless(toolbar, 0, 1))
        return nullptr;
    m_windows.push_back(window);
    window->update_state();
    return window;
}

void oviewer_view_type_toolbar_widgets::remove_window(const std::wstring& name)
{
    for (auto it = m_windows.begin(); it != m_windows.end(); ++it) {
        const auto widget = *it ? (*it)->get_widget() : nullptr;
        if (widget && widget->get_id() == name) {
            const auto window = *it;
            // The window is erased before it is destroyed, and the loop returns at once, so the
            // invalidated iterator is not touched again and only the first match goes.
            m_windows.erase(it);
            window->destroy_window();
            return;
        }
    }
}

void oviewer_view_type_toolbar_widgets::layout_row(double y, double height, double limit)
{
    double x = 0;
    for (const auto& w : m_windows) {
        if (!w)
            continue;
        if (!w->visible) {
            w->show(false, false);
            continue;
        }
        double width = w->get_preferred_width();
        if (width == 0.0) {
            wnd_rect r;
            w->get_window_rect(r);
            width = r.width;
        }
        // Worked example with limit 100 and widths 40, 40, 40: the first window sits at 0 (40 <
        // 100, shown) and the second at 40 (80 < 100, shown). The third would reach 120, so it is
        // hidden. x still grows past a window hidden by the limit, so every later window is hidden
        // too.
        if (x + width < limit) {
            w->set_position(x, y, width, height);
            w->show(true, false);
        } else {
            w->show(false, false);
        }
        x += width;
    }
}

void oviewer_view_type_toolbar_widgets::hide_all()
{
    for (const auto& w : m_windows)
        if (w)
            w->show(false, false);
}

} // namespace vemi
