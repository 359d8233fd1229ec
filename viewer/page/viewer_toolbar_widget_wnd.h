#pragma once

#include "graphics/toolbar_widget_wnd.h"

#include <memory>

namespace vemi {

class gui_dialog;
namespace graphics {
class view_layout;
}

// The view layout of the viewer page window of `context` (a page): the
// page's main window, that window's view layout; empty at the first missing
// link or when the context is no page.
std::shared_ptr<graphics::view_layout> find_page_view_layout(const std::shared_ptr<object>& context);
// The current container seen from a page: its view layout, the active node,
// the node's window, the view it hosts, the view's current container; empty
// at the first missing link.
std::shared_ptr<graphics::container_wnd> find_current_container(const std::shared_ptr<object>& context);

// The window base of the viewer page type's toolbar widgets (row 1): its
// context is the page, and the current container is found through the page
// (find_current_container).  GUI thread only.
class viewer_toolbar_widget_wnd : public toolbar_widget_wnd
{
public:
    using toolbar_widget_wnd::toolbar_widget_wnd;
    ~viewer_toolbar_widget_wnd() override;

    std::shared_ptr<graphics::container_wnd> get_active_container() const override;
    // The view layout of the page that hosts the widget, or empty.
    virtual std::shared_ptr<graphics::view_layout> get_page_view_layout() const;
    // Gives `dialog` the theme's viewer toolbar part (nothing without one).
    void apply_toolbar_theme(gui_dialog& dialog) const;
};

} // namespace vemi
