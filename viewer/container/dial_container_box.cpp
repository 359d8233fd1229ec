/*
 * Gives one image box its own window when the container does not draw all boxes on one surface.
 * The window owns a driver context bound to its client area through box_client_window, and passes
 * its mouse, wheel, key, focus and command messages to the container together with the box it
 * belongs to. That box is looked up through the container on each event, except while the mouse is
 * captured, when the captured box receives everything. Teardown drops the context before the
 * driver, both in the destroy handler (via set_driver(nullptr)) and in the destructor.
 */
#include "viewer/container/dial_container_box.h"

#include "graphics/annotation_action.h"
#include "graphics/client_window.h"
#include "graphics/container_tool.h"
#include "graphics/driver.h"
#include "graphics/driver_context.h"
#include "graphics/render_target.h"
#include "platform/dc.h"
#include "platform/input.h"
#include "platform/message.h"
#include "platform/window.h"
#include "viewer/container/ocontainer_wnd_mfc.h"

namespace vemi::viewer {

// The box window's client area for its drawing context.
class box_client_window final : public graphics::client_window
{
public:
    explicit box_client_window(platform::window& w) : m_window(w) {}
    // Reports a zero origin and the client size and returns 1; once the window handle is gone it
    // returns 0 and leaves the outputs untouched.
    int get_client_rect(double& x, double& y, double& width, double& height) const override
    {
        if (!m_window.is_window())
            return 0;
        const platform::rect r = m_window.client_rect();
        x = y = 0;
        width = r.width();
        height = r.height();
        return 1;
    }
    // Null once the window handle no longer exists.
    std::unique_ptr<platform::dc> get_dc() override { return m_window.is_window() ? m_window.get_dc() : nullptr; }

private:
    platform::window& m_window;
};

namespace {

// 1 when the key is down at the time the message is handled, otherwise 0.
int box_key_state(int key) { return platform::input::is_key_down(key) ? 1 : 0; }

} // namespace

// The client wrapper keeps a reference to this dialog, so it must not outlive it; it is a member,
// so it is destroyed with the dialog.
dial_container_box::dial_container_box(ocontainer_wnd_mfc& container)
    : gui_dialog(template_id), m_container(container), m_client(std::make_unique<box_client_window>(*this))
{
}

dial_container_box::~dial_container_box()
{
    // The context is released before the driver that created it, then the window is destroyed if
    // it still exists.
    m_context.reset();
    m_driver.reset();
    if (is_window())
        destroy();
}

bool dial_container_box::make(platform::window_handle parent)
{
    // Built from its own template under `parent`, then shown without activation.
    if (!create_with_font(template_id, parent, L"", 0))
        return false;
    show(platform::sw_show_na);
    return true;
}

void dial_container_box::set_driver(const std::shared_ptr<graphics::driver>& d)
{
    // Passing the current driver again keeps the existing context.
    if (d == m_driver)
        return;
    // The old context goes before the driver is replaced. For a null driver both stay empty.
    m_context.reset();
    m_driver = d;
    if (!d)
        return;
    // The new context draws through box_client_window, which supplies the client size and a device
    // context.
    graphics::render_target target;
    target.handle = m_client.get();
    m_context = d->create_context(target);
    ocontainer_wnd::apply_text_settings(m_context);
}

void dial_container_box::capture_for(int box)
{
    m_capture.take(*this, box);
}

void dial_container_box::release_capture_quietly()
{
    m_capture.release_quietly(*this);
}

int dial_container_box::find_own_box() const
{
    // Asked of the container every time; nothing is cached here.
    return m_container.find_box_of_window(this);
}

platform::lresult dial_container_box::on_message(platform::message& msg)
{
    namespace wm = platform::wm;
    namespace vk = platform::input::vk;
    // Decoded for every message, but only the mouse cases use them, in this window's client
    // pixels.
    const double x = platform::get_x_lparam(msg.l);
    const double y = platform::get_y_lparam(msg.l);
    switch (msg.number) {
    // Background erasing is reported as done, so the window is never cleared by default handling.
    case wm::erase_background:
        return 1;
    case wm::paint:
        // The box's picture is presented into the window's back buffer
        // whenever it changes (see dial_container).
        return 0;
    // The base handler runs first; only then are the context and driver dropped.
    case wm::destroy: {
        const platform::lresult r = gui_dialog::on_message(msg);
        set_driver(nullptr);
        return r;
    }
    case wm::mouse_wheel:
        // The wheel delta is negated and passed without a box or position.
        m_container.on_wheel(-double(platform::get_wheel_delta_wparam(msg.w)));
        return 0;
    case wm::left_button_down:
    case wm::right_button_down:
    case wm::middle_button_down:
    case wm::left_button_double_click:
    case wm::left_button_up:
    case wm::right_button_up:
    case wm::middle_button_up:
    case wm::mouse_move: {
        // While captured, the captured box gets the event even if the pointer has left it.
        const int box = m_capture.captured ? m_capture.box : find_own_box();
        const int shift = box_key_state(vk::shift), ctrl = box_key_state(vk::control);
        switch (msg.number) {
        case wm::left_button_down:
            // Presses take the focus so that later key messages reach this window.
            set_focus();
            m_container.dispatch_left_down(box, shift, ctrl, x, y);
            break;
        case wm::right_button_down:
            set_focus();
            m_container.dispatch_right_down(box, shift, ctrl, x, y);
            break;
        case wm::middle_button_down:
            set_focus();
            m_container.dispatch_middle_down(box, shift, ctrl, x, y);
            break;
        case wm::left_button_double_click:
            set_focus();
            m_container.dispatch_double_click(box, shift, ctrl, x, y);
            break;
        case wm::left_button_up:
            // Left-up (band flag 1) and moves (flag 0) go to the rubber band first; if the band
            // takes them, the box gets nothing.
            if (m_container.feed_band(this, x, y, 1))
                break;
            m_container.dispatch_left_up(box, shift, ctrl, x, y);
            break;
        case wm::right_button_up:
            m_container.dispatch_right_up(box, shift, ctrl, x, y);
            break;
        case wm::middle_button_up:
            m_container.dispatch_middle_up(box, shift, ctrl, x, y);
            break;
        default:
            if (m_container.feed_band(this, x, y, 0))
                break;
            m_container.dispatch_mouse_move(box, shift, ctrl, x, y);
            break;
        }
        return 0;
    }
    case wm::set_cursor: {
        // Uses the cursor position instead of the x and y decoded above.
        const platform::point p = cursor_pos();
        // A true result means the container set the cursor; 1 stops default handling.
        if (m_container.dispatch_set_cursor(find_own_box(), box_key_state(vk::shift), box_key_state(vk::control), p.x,
                                            p.y))
            return 1;
        return gui_dialog::on_message(msg);
    }
    case wm::capture_changed:
        // Any capture loss ends the band first. The drag is ended only when `captured` is still
        // set, which release_capture_quietly prevents by clearing it before releasing.
        m_container.feed_band_capture_lost(this);
        if (m_capture.captured) {
            // The drag ends, not cancelled, as box windows always did.
            const int box = m_capture.box;
            // Cleared before end_drag, so a capture change triggered inside the tool does not end
            // the drag twice.
            m_capture.captured = 0;
            if (const auto tool = m_container.get_active_tool(); tool && tool->is_active())
                tool->end_drag(m_container.shared_container(), box, 0);
        }
        return 0;
    case wm::set_focus: {
        const platform::lresult r = gui_dialog::on_message(msg);
        m_container.host_focus(msg.w, *this);
        return r;
    }
    case wm::key_down:
    case wm::key_up:
        // Both down and up are forwarded, with the key code taken from wparam.
        m_container.host_key(find_own_box(), msg.number == wm::key_down, int(msg.w));
        return 0;
    case wm::command:
        // The dialog's OK and Cancel commands become a single key-down of Return or Escape for the
        // box.
        if (platform::command_id(msg) == platform::id_ok || platform::command_id(msg) == platform::id_cancel) {
            m_container.host_key(find_own_box(), true,
                                 platform::command_id(msg) == platform::id_ok ? vk::return_ : vk::escape);
            return 0;
        }
        return gui_dialog::on_message(msg);
    default:
        return gui_dialog::on_message(msg);
    }
}

} // namespace vemi::viewer
