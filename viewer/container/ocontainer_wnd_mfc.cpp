/*
 * Gives the container a platform window. ocontainer_wnd_mfc owns a host logic window whose dialog
 * is dial_container, and the host forwards init, size, timer, post and destroy notifications back
 * to the container. Unless the container is a single surface, each box gets its own
 * dial_container_box child window; otherwise the dialog serves every box. Focus, capture, screen
 * mapping and a rubber band driven by a nested message loop go to the dialog or the box window as
 * the mode requires. install_container_window_factory makes create_ocontainer_wnd_mfc the graphic
 * manager's container window maker.
 */
#include "viewer/container/ocontainer_wnd_mfc.h"

#include "graphics/driver_context.h"
#include "graphics/ographic_manager.h"
#include "graphics/wnd_client_window.h"
#include "gui/wnd.h"
#include "platform/application.h"
#include "platform/geometry.h"
#include "platform/input.h"
#include "platform/window.h"
#include "viewer/container/container_events.h"
#include "viewer/container/container_image_box_info_mfc.h"
#include "viewer/container/container_window_factory.h"
#include "viewer/container/dial_container.h"
#include "viewer/container/dial_container_box.h"

#include <chrono>
#include <cmath>
#include <thread>

namespace vemi::viewer {

namespace {

// The dialog's background colour, set in on_init.
constexpr platform::colorref background = platform::rgb(0x40, 0x40, 0x40);

// The logic window of the container's dialog: hands the window's
// notifications to the container.
class container_host_wnd final : public wnd
{
public:
    // Keeps a raw pointer to the container. The container must call forget before it goes, as
    // destroy_window and a failed create_window do, so later notifications are dropped.
    container_host_wnd(std::shared_ptr<application> app, ocontainer_wnd_mfc& container)
        : wnd(std::move(app)), m_container(&container)
    {
    }

    void forget() { m_container = nullptr; }

    void on_init() override
    {
        if (auto* dialog = dynamic_cast<gui_dialog*>(get_dialog()))
            dialog->set_background_color(background, false);
        if (m_container)
            m_container->host_init();
    }
    void on_destroy() override
    {
        if (m_container)
            m_container->on_destroy();
    }
    void on_size(int /*type*/, double cx, double cy) override
    {
        if (m_container)
            m_container->host_size(cx, cy);
    }
    void on_timer(std::uint32_t timer_id) override
    {
        if (m_container)
            m_container->on_timer(timer_id);
    }
    void on_post(std::uintptr_t code, std::intptr_t /*parameter*/) override
    {
        if (m_container)
            m_container->on_post(code);
    }

private:
    ocontainer_wnd_mfc* m_container;
};

} // namespace

std::shared_ptr<ocontainer_wnd_mfc> ocontainer_wnd_mfc::create(
    std::shared_ptr<application> app, std::shared_ptr<graphics::container_controller> controller,
    const std::weak_ptr<object>& owner)
{
    // set_self gives the container its own shared pointer, which get_self and shared_container
    // return later.
    auto c = std::make_shared<ocontainer_wnd_mfc>(std::move(app), std::move(controller), owner);
    c->set_self(c);
    return c;
}

ocontainer_wnd_mfc::ocontainer_wnd_mfc(std::shared_ptr<application> app,
                                       std::shared_ptr<graphics::container_controller> controller,
                                       const std::weak_ptr<object>& owner)
    : ocontainer_wnd(std::move(app), std::move(controller), owner)
{
}

ocontainer_wnd_mfc::~ocontainer_wnd_mfc()
{
    // Destroying the window here ends the host's calls back into this object.
    destroy_window();
}

// Returns 0 when a window already exists or creation fails. The host and client are set before
// create_in, and on failure each is undone, with forget first so the host stops forwarding.
int ocontainer_wnd_mfc::create_window(const std::shared_ptr<base_wnd>& parent, bool show)
{
    if (m_window)
        return 0;
    auto host = std::make_shared<container_host_wnd>(get_application(), *this);
    m_window = host;
    m_client = std::make_unique<graphics::wnd_client_window>(host);
    set_host(m_client.get());
    if (!host->create_in(parent, std::make_unique<dial_container>(*this), 0, show, nullptr,
                         dial_container::template_id)) {
        host->forget();
        set_host(nullptr);
        m_client.reset();
        m_window.reset();
        return 0;
    }
    return 1;
}

void ocontainer_wnd_mfc::destroy_window()
{
    if (!m_window)
        return;
    // The window is destroyed before forget, so its on_destroy still reaches the container.
    m_window->destroy_window();
    if (auto* host = dynamic_cast<container_host_wnd*>(m_window.get()))
        host->forget();
    set_host(nullptr);
    m_client.reset();
    m_window.reset();
}

dial_container* ocontainer_wnd_mfc::get_container_dialog() const
{
    return m_window ? dynamic_cast<dial_container*>(m_window->get_dialog()) : nullptr;
}

std::shared_ptr<graphics::container_wnd> ocontainer_wnd_mfc::shared_container() const
{
    return get_self();
}

std::shared_ptr<base_wnd> ocontainer_wnd_mfc::get_parent_window() const
{
    return m_window ? m_window->get_parent() : nullptr;
}

int ocontainer_wnd_mfc::show_message_box(const std::wstring& text, int default_button, const std::wstring& first,
                                         const std::wstring& second, const std::wstring& third)
{
    return m_window ? m_window->show_message(text, default_button, first, second, third) : 0;
}

void ocontainer_wnd_mfc::host_init()
{
    on_init();
}

void ocontainer_wnd_mfc::host_size(double cx, double cy)
{
    // The context is resized before on_size runs.
    if (const auto context = get_context())
        context->set_size(cx, cy);
    on_size();
}

std::shared_ptr<container_image_box_info> ocontainer_wnd_mfc::create_box()
{
    auto* dialog = get_container_dialog();
    // A single surface, or a dialog with no live window, gives a box entry without a window; a
    // child window that fails to make does the same.
    if (is_single_surface() || !dialog || !dialog->is_window())
        return std::make_shared<container_image_box_info_mfc>(nullptr);
    auto window = std::make_unique<dial_container_box>(*this);
    if (!window->make(dialog->handle()))
        return std::make_shared<container_image_box_info_mfc>(nullptr);
    return std::make_shared<container_image_box_info_mfc>(std::move(window));
}

int ocontainer_wnd_mfc::box_suits(const container_image_box_info& box) const
{
    // A box suits when it has a window exactly when the container is not a single surface.
    return box.has_window() == (is_single_surface() ? 0 : 1) ? 1 : 0;
}

dial_container_box* ocontainer_wnd_mfc::box_window(int box) const
{
    if (box < 0 || box >= get_box_count())
        return nullptr;
    // An out-of-range box, or an entry not of the mfc type, gives null.
    const auto* entry = dynamic_cast<const container_image_box_info_mfc*>(box_entry(box).get());
    return entry ? entry->get_window() : nullptr;
}

int ocontainer_wnd_mfc::find_box_of_window(const void* window) const
{
    if (!window)
        return -1;
    for (int i = 0; i < get_box_count(); ++i)
        if (box_window(i) == window)
            return i;
    return -1;
}

int ocontainer_wnd_mfc::has_focus() const
{
    const auto* dialog = get_container_dialog();
    if (!dialog || !dialog->is_window())
        return 0;
    // The container has focus when its dialog has it, or, without a single surface, when any box
    // window has it.
    const platform::window_handle focus = platform::get_focus();
    if (focus == dialog->handle())
        return 1;
    if (!is_single_surface())
        for (int i = 0; i < get_box_count(); ++i)
            if (const auto* w = box_window(i); w && w->handle() == focus)
                return 1;
    return 0;
}

void ocontainer_wnd_mfc::activate()
{
    // Focus is given only when the container lacks it: to the dialog for a single surface, else to
    // box 0's window.
    if (!has_focus()) {
        if (is_single_surface()) {
            if (auto* dialog = get_container_dialog())
                dialog->set_focus();
        } else if (auto* first = box_window(0)) {
            first->set_focus();
        }
    }
    ocontainer_wnd::activate();
    resynchronize();
}

// Capture goes to the dialog, which records the box, or to the box's own window. Kind 0 then
// dispatches a left press and kind 3 a double click; other kinds only capture. The kind is
// returned.
int ocontainer_wnd_mfc::begin_capture(int box, double x, double y, int shift, int ctrl, int kind)
{
    if (is_single_surface()) {
        if (auto* dialog = get_container_dialog())
            dialog->capture_for(box);
    } else if (auto* window = box_window(box)) {
        window->capture_for(box);
    }
    if (kind == 0)
        dispatch_left_down(box, shift, ctrl, x, y);
    else if (kind == 3)
        dispatch_double_click(box, shift, ctrl, x, y);
    return kind;
}

void ocontainer_wnd_mfc::end_capture(int box)
{
    // The dialog and every captured box window release capture, whichever box is named.
    if (auto* dialog = get_container_dialog())
        dialog->release_capture_quietly();
    for (int i = 0; i < get_box_count(); ++i)
        if (auto* window = box_window(i); window && window->is_captured())
            window->release_capture_quietly();
    ocontainer_wnd::end_capture(box);
}

int ocontainer_wnd_mfc::is_box_captured(int box)
{
    if (!is_single_surface()) {
        const auto* window = box_window(box);
        return window && window->is_captured() ? 1 : 0;
    }
    const auto* dialog = get_container_dialog();
    // On a single surface, a box is captured only when the dialog holds capture for that same box.
    return dialog && dialog->is_captured() && dialog->get_captured_box() == box ? 1 : 0;
}

int ocontainer_wnd_mfc::box_to_screen(int box, double& x, double& y) const
{
    const auto* dialog = get_container_dialog();
    if (!dialog || !dialog->is_window())
        return 0;
    double ox = 0, oy = 0, w = 0, h = 0;
    get_box_rect(box, ox, oy, w, h);
    // The box-relative point is shifted by the box origin and truncated to int before the
    // client-to-screen mapping.
    const platform::point p = dialog->client_to_screen({int(x + ox), int(y + oy)});
    x = p.x;
    y = p.y;
    return 1;
}

int ocontainer_wnd_mfc::get_cursor_in_client(double& x, double& y) const
{
    const auto* dialog = get_container_dialog();
    if (!dialog || !dialog->is_window())
        return 0;
    const platform::point p = dialog->cursor_pos();
    x = p.x;
    y = p.y;
    return 1;
}

// Tracks a rubber band in a nested loop until feed_band or a capture loss marks it done, or the
// window goes. It returns the centre and size, or all zeros when it cannot start: no window, no
// application, a band already running, or the left button not held. The band lives in this frame,
// and m_band points to it only during the loop.
void ocontainer_wnd_mfc::track_rectangle(int box, double anchor_x, double anchor_y, double& centre_x,
                                         double& centre_y, double& width, double& height)
{
    centre_x = centre_y = width = height = 0;
    auto* app = platform::application::instance();
    platform::window* window = nullptr;
    if (is_single_surface())
        window = get_container_dialog();
    else
        window = box_window(box);
    if (!window || !window->is_window() || !app || m_band || !is_left_button_down())
        return;
    band b;
    b.window = window;
    b.box = box;
    b.anchor_x = anchor_x;
    b.anchor_y = anchor_y;
    b.rect[0] = anchor_x;
    b.rect[1] = anchor_y;
    const platform::window_handle handle = window->handle();
    // Capture is taken only when the window did not hold it. Afterwards it is released only if it
    // was taken here, is still held, and the box is not captured by the container.
    const bool took_capture = platform::get_capture() != handle;
    m_band = &b;
    if (took_capture)
        window->set_capture();
    // A nested loop: the window's messages move the band and end it.
    while (!b.done && platform::is_window(handle)) {
        app->process_pending_messages();
        // A 1 ms sleep between passes keeps the loop from spinning.
        if (!b.done)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    m_band = nullptr;
    if (took_capture && platform::get_capture() == handle) {
        const bool captured = is_box_captured(box) != 0;
        if (!captured)
            platform::release_capture();
    }
    // The band is cleared and the box redrawn before the result is read from b.
    set_rubber_band(-1, 0, 0, 0, 0);
    redraw_box(box < 0 ? 0 : box);
    centre_x = b.rect[0];
    centre_y = b.rect[1];
    width = b.rect[2];
    height = b.rect[3];
}

void ocontainer_wnd_mfc::host_key(int box, bool down, int key)
{
    if (box < 0)
        return;
    namespace vk = platform::input::vk;
    const int shift = platform::input::is_key_down(vk::shift) ? 1 : 0;
    const int ctrl = platform::input::is_key_down(vk::control) ? 1 : 0;
    if (down)
        dispatch_key_down(box, key, shift, ctrl);
    else
        dispatch_key_up(box, key, shift, ctrl);
}

void ocontainer_wnd_mfc::host_focus(std::uintptr_t previous, const platform::window& window)
{
    // A focus change from another nonzero window makes this container current.
    if (previous != 0 && platform::window_handle{std::uint64_t(previous)} != window.handle())
        make_current();
}

int ocontainer_wnd_mfc::is_left_button_down() const
{
    return platform::input::is_key_down(platform::input::vk::lbutton) ? 1 : 0;
}

// Returns 0 when no band runs or the message is from another window. On a single surface the point
// is made box-relative by subtracting the box origin. rect holds a centre and an absolute size:
// anchor (10,20) and point (30,5) give centre (20,12.5) and size 20x15. A release ends the loop.
int ocontainer_wnd_mfc::feed_band(const void* window, double x, double y, int release)
{
    if (!m_band || m_band->window != window)
        return 0;
    if (is_single_surface() && m_band->box >= 0) {
        double ox = 0, oy = 0, w = 0, h = 0;
        get_box_rect(m_band->box, ox, oy, w, h);
        x -= ox;
        y -= oy;
    }
    m_band->rect[0] = (x + m_band->anchor_x) / 2;
    m_band->rect[1] = (y + m_band->anchor_y) / 2;
    m_band->rect[2] = std::fabs(x - m_band->anchor_x);
    m_band->rect[3] = std::fabs(y - m_band->anchor_y);
    set_rubber_band(m_band->box, m_band->rect[0], m_band->rect[1], m_band->rect[2], m_band->rect[3]);
    redraw_box(m_band->box < 0 ? 0 : m_band->box);
    if (release)
        m_band->done = 1;
    return 1;
}

void ocontainer_wnd_mfc::feed_band_capture_lost(const void* window)
{
    // Losing capture ends the band at its last rectangle.
    if (m_band && m_band->window == window)
        m_band->done = 1;
}

int ocontainer_wnd_mfc::is_message_waiting()
{
    return platform::message_waiting() ? 1 : 0;
}

int ocontainer_wnd_mfc::post_job_message()
{
    // Returns 1 only when the window exists and the post succeeds.
    return m_window && m_window->post(container_events::post_controller_job, 0) ? 1 : 0;
}

int ocontainer_wnd_mfc::post_to_window(std::uintptr_t code)
{
    return m_window && m_window->post(code, 0) ? 1 : 0;
}

void ocontainer_wnd_mfc::start_window_timer(std::uint32_t id, std::uint32_t milliseconds)
{
    if (m_window)
        m_window->set_timer(id, milliseconds);
}

void ocontainer_wnd_mfc::stop_window_timer(std::uint32_t id)
{
    if (m_window)
        m_window->kill_timer(id);
}

std::shared_ptr<graphics::container_wnd> create_ocontainer_wnd_mfc(const std::shared_ptr<application>& app,
                                                                  const std::shared_ptr<base_wnd>& parent,
                                                                  int /*options*/)
{
    // Without a parent, null is returned. The container starts with no controller and the parent
    // as owner; if create_window fails, null is returned and the container is dropped.
    if (!parent)
        return nullptr;
    auto container = ocontainer_wnd_mfc::create(app, nullptr, parent);
    if (!container->create_window(parent, true))
        return nullptr;
    return container;
}

void install_container_window_factory()
{
    default_graphic_manager_factories().container_window = &create_ocontainer_wnd_mfc;
}

} // namespace vemi::viewer
