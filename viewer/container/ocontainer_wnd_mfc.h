#pragma once

#include "viewer/container/ocontainer_wnd.h"

#include <memory>

namespace vemi {
class wnd;
}

namespace vemi::platform {
class window;
}

namespace vemi::graphics {
class container_controller_type;
class wnd_client_window;
} // namespace vemi::graphics

namespace vemi::viewer {

class dial_container;
class dial_container_box;

// The image container in a window of the window layer: a dialog from
// template 2028 (background 0x404040, never erased) on which all boxes are
// drawn, which turns mouse, wheel and key messages into the container's
// handling, holds the mouse capture of a gesture, and runs the modal rubber
// band.  GUI thread only.
class ocontainer_wnd_mfc : public ocontainer_wnd
{
public:
    // A container over a controller of `type` (empty: none is made)
    // belonging to `owner`; the window is made by create_window.
    static std::shared_ptr<ocontainer_wnd_mfc> create(std::shared_ptr<application> app,
                                                      std::shared_ptr<graphics::container_controller> controller,
                                                      const std::weak_ptr<object>& owner);
    ocontainer_wnd_mfc(std::shared_ptr<application> app, std::shared_ptr<graphics::container_controller> controller,
                       const std::weak_ptr<object>& owner);
    // Destroys the window first (which runs on_destroy).
    ~ocontainer_wnd_mfc() override;

    // Makes the dialog inside `parent` with the parent's scale and font;
    // it ends in on_init.  1 when made.
    int create_window(const std::shared_ptr<base_wnd>& parent, bool show);
    void destroy_window();
    // The logic window holding the dialog (empty before create_window).
    std::shared_ptr<wnd> get_window() const override { return m_window; }
    // The container's dialogs run over its window (and take its scale).
    std::shared_ptr<wnd> get_dialog_parent() override { return m_window; }
    dial_container* get_container_dialog() const;
    std::shared_ptr<graphics::container_wnd> shared_container() const;

    std::shared_ptr<base_wnd> get_parent_window() const override;
    // The message box runs over the container's window (0 without one).
    int show_message_box(const std::wstring& text, int default_button, const std::wstring& first,
                         const std::wstring& second, const std::wstring& third) override;
    // 1 when the container's dialog has the keyboard focus.
    int has_focus() const;
    void activate() override;
    // Captures the mouse for `box`, then runs the press (kind 0) or the
    // double click (3).
    int begin_capture(int box, double x, double y, int shift, int ctrl, int kind) override;
    // Releases the mouse (the capture flag cleared first: no cancelled drag
    // follows), then no active tool and no captured item.
    void end_capture(int box) override;
    int is_box_captured(int box) override;
    int find_box_of_window(const void* window) const override;
    // Box pixels to screen pixels (truncated); 0 without a window.
    int box_to_screen(int box, double& x, double& y) const;
    // With the left button down: a nested message loop with the mouse
    // captured, every move repainting the band; the left release or a
    // capture loss ends it with the last rectangle.
    void track_rectangle(int box, double anchor_x, double anchor_y, double& centre_x, double& centre_y,
                         double& width, double& height) override;

    // What the host window forwards.
    void host_init();
    void host_size(double cx, double cy);

    // A key press (down) or release for `box` with the live Shift and Ctrl;
    // nothing for box -1.
    void host_key(int box, bool down, int key);
    // A window of the container got the focus from `previous`: the container
    // becomes current unless the focus came from that window itself.
    void host_focus(std::uintptr_t previous, const platform::window& window);

    // The rubber band being tracked: 1 while one is.
    int is_tracking_band() const { return m_band ? 1 : 0; }
    // A move (release 0) or the left release (1) in `window` (the container
    // dialog: client pixels; a box window: its own pixels); 1 when the band
    // tracked there took it.
    int feed_band(const void* window, double x, double y, int release);
    // The capture left `window`: a band tracked there ends.
    void feed_band_capture_lost(const void* window);

protected:
    // Whether the left button is held now (the system's button state).
    virtual int is_left_button_down() const;
    std::shared_ptr<container_image_box_info> create_box() override;
    int box_suits(const container_image_box_info& box) const override;
    int is_message_waiting() override;
    int post_job_message() override;
    int get_cursor_in_client(double& x, double& y) const override;
    void start_window_timer(std::uint32_t id, std::uint32_t milliseconds) override;
    void stop_window_timer(std::uint32_t id) override;
    int post_to_window(std::uintptr_t code) override;

private:
    struct band
    {
        const void* window = nullptr;
        int box = -1;
        double anchor_x = 0;
        double anchor_y = 0;
        double rect[4] = {0, 0, 0, 0};
        int done = 0;
    };
    dial_container_box* box_window(int box) const;

    band* m_band = nullptr;
    std::shared_ptr<wnd> m_window;
    std::unique_ptr<graphics::wnd_client_window> m_client;
};

} // namespace vemi::viewer
