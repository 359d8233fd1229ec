#pragma once

#include <memory>

namespace vemi::graphics {
class container_wnd;
}

namespace vemi::viewer {

// Hears when the pointer comes into an image container or leaves it (the
// history bar of a viewer page).  GUI thread only.
class container_hover_listener
{
public:
    virtual ~container_hover_listener() = default;
    virtual void on_container_enter(const std::shared_ptr<graphics::container_wnd>& container) = 0;
    virtual void on_container_leave(const std::shared_ptr<graphics::container_wnd>& container) = 0;
};

// A window above image containers that may pass their pointer's comings and
// goings on (a viewer page window, to its history bar).  The containers find
// it among their ancestor windows.  GUI thread only.
class container_hover_host
{
public:
    virtual ~container_hover_host() = default;
    // The listener; empty when the window has none.
    virtual std::shared_ptr<container_hover_listener> get_container_hover_listener() = 0;
};

} // namespace vemi::viewer
