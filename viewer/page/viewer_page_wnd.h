#pragma once

#include "core/pages/page_window.h"
#include "viewer/container/container_hover.h"
#include "viewer/page/viewer_history_bar_wnd.h"

#include <memory>

namespace vemi {

namespace graphics {
class view_layout;
}

// The main window of a viewer page: the view layout in the middle, the
// toolbar, the inspector (information box) and the history bar around it.
// Declared here with what the page's menus ask of it; the defaults have no
// layout and show no part.  The page's image containers reach the history
// bar through it when the pointer comes into or leaves them.  GUI thread
// only.
class viewer_page_wnd : public page_window, public viewer::container_hover_host
{
public:
    // The page's view layout (empty when none).
    virtual void get_view_layout(std::shared_ptr<graphics::view_layout>& out) { out.reset(); }
    virtual int is_toolbar_visible() { return 0; }
    virtual int is_info_box_visible() { return 0; }
    virtual int is_history_bar_visible() { return 0; }
    // Shows or hides the part; `update` set: the page is laid out again.
    virtual void show_toolbar(int /*show*/, int /*update*/) {}
    virtual void show_info_box(int /*show*/, int /*update*/) {}
    virtual void show_history_bar(int /*show*/, int /*update*/) {}
    // Refreshes the current container of the active view when `refresh` is
    // not 0 (nothing without one).
    virtual void activate_current_container(int /*refresh*/) {}
    // The history bar window, or empty.
    virtual std::shared_ptr<viewer_history_bar_wnd> get_history_bar() { return nullptr; }
    // The history bar, or empty without one.
    std::shared_ptr<viewer::container_hover_listener> get_container_hover_listener() final
    {
        return get_history_bar();
    }
};

} // namespace vemi
