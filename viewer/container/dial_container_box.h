#pragma once

#include "gui/gui_dialog.h"
#include "viewer/container/box_capture.h"

#include <memory>

namespace vemi::graphics {
class driver;
class driver_context;
} // namespace vemi::graphics

namespace vemi::viewer {

class ocontainer_wnd_mfc;

// The window of one image box (template 2029) when the container does not
// draw all boxes on one surface: its own driver and context, painting of its
// box, and the box's mouse, wheel and key handling in its own client
// pixels.  Its box owns it (releasing the box destroys the window); it
// finds its box through the container.  Created shown without activation,
// never erased.  GUI thread only.
class dial_container_box final : public gui_dialog
{
public:
    static constexpr int template_id = 2029;

    explicit dial_container_box(ocontainer_wnd_mfc& container);
    ~dial_container_box() override;

    // Makes the window inside the container's dialog; false when it cannot.
    bool make(platform::window_handle parent);
    // A different driver replaces the context with one bound to this window
    // (empty driver: none).
    void set_driver(const std::shared_ptr<graphics::driver>& d);
    std::shared_ptr<graphics::driver> get_driver() const { return m_driver; }
    std::shared_ptr<graphics::driver_context> get_context() const { return m_context; }

    void capture_for(int box);
    // Clears `captured` first, then releases the mouse.
    void release_capture_quietly();
    int is_captured() const { return m_capture.captured; }
    int get_captured_box() const { return m_capture.box; }

    platform::lresult on_message(platform::message& msg) override;

private:
    int find_own_box() const;

    ocontainer_wnd_mfc& m_container;
    box_capture m_capture;
    std::shared_ptr<graphics::driver> m_driver;
    std::shared_ptr<graphics::driver_context> m_context;
    std::unique_ptr<class box_client_window> m_client;
};

} // namespace vemi::viewer
