/*
 * Resolves the viewer page's view layout and active container from a widget's context object. The
 * context is cast to a page, the page's main window to viewer_page_wnd, and the layout is asked of
 * that window. Any failed step yields an empty result. The active container is the active view
 * window's own. The toolbar theme comes from the application's current theme.
 */
#include "viewer/page/viewer_toolbar_widget_wnd.h"

#include "core/application.h"
#include "core/pages/page.h"
#include "graphics/container_wnd.h"
#include "graphics/view_layout.h"
#include "graphics/view_wnd.h"
#include "gui/gui_dialog.h"
#include "gui/gui_theme.h"
#include "viewer/page/viewer_page_wnd.h"

namespace vemi {

std::shared_ptr<graphics::view_layout> find_page_view_layout(const std::shared_ptr<object>& context)
{
    // A context that is not a page, or a main window that is not a viewer page window, gives an
    // empty layout.
    const auto p = std::dynamic_pointer_cast<page>(context);
    const auto window = p ? std::dynamic_pointer_cast<viewer_page_wnd>(p->get_main_window()) : nullptr;
    std::shared_ptr<graphics::view_layout> layout;
    if (window)
        window->get_view_layout(layout);
    return layout;
}

std::shared_ptr<graphics::container_wnd> find_current_container(const std::shared_ptr<object>& context)
{
    // Empty when there is no active view window.
    const auto view = find_active_view_wnd(find_page_view_layout(context));
    return view ? view->get_active_container() : nullptr;
}

viewer_toolbar_widget_wnd::~viewer_toolbar_widget_wnd() = default;

std::shared_ptr<graphics::container_wnd> viewer_toolbar_widget_wnd::get_active_container() const
{
    return find_current_container(get_context());
}

std::shared_ptr<graphics::view_layout> viewer_toolbar_widget_wnd::get_page_view_layout() const
{
    return find_page_view_layout(get_context());
}

void viewer_toolbar_widget_wnd::apply_toolbar_theme(gui_dialog& dialog) const
{
    // The dialog's theme is left unchanged when there is no application, no current theme, or no
    // viewer toolbar entry in it.
    const auto& app = get_application();
    gui_theme* theme = app ? app->get_current_theme() : nullptr;
    if (theme && theme->viewer && theme->viewer->toolbar)
        dialog.set_theme(theme->viewer->toolbar);
}

} // namespace vemi
