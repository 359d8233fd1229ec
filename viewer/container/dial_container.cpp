#include "viewer/container/dial_container.h"

#include "graphics/annotation_action.h"
#include "graphics/container_tool.h"
#include "graphics/renderer.h"
#include "platform/input.h"
#include "platform/message.h"
#include "platform/window.h"
#include "viewer/container/container_drop_target.h"
#include "viewer/container/ocontainer_wnd_mfc.h"


namespace vemi::viewer {

namespace {

int key_state(int key) { return platform::input::is_key_down(key) ? 1 : 0; }

} // namespace

dial_container::dial_container(ocontainer_wnd_mfc& container) : gui_dialog(template_id), m_container(container) {}

dial_container::~dial_container()
{
    if (m_drop_target)
        m_drop_target->detach();
}

bool dial_container::on_init_dialog()
{
    const bool result = gui_dialog::on_init_dialog();
    m_drop_target = std::make_shared<ole_drop_target_for_opened_entity>(this);
    platform::drag_drop::register_target(handle(), m_drop_target);
    return result;
}

void dial_container::capture_for(int box)
{
    m_capture.take(*this, box);
}

void dial_container::release_capture_quietly()
{
    m_capture.release_quietly(*this);
}

int dial_container::box_for_point(double x, double y, double& bx, double& by) const
{
    const int box = m_capture.captured ? m_capture.box : m_container.find_box_at(x, y);
    double ox = 0, oy = 0, w = 0, h = 0;
    if (box >= 0)
        m_container.get_box_rect(box, ox, oy, w, h);
    bx = x - ox;
    by = y - oy;
    return box;
}

int dial_container::box_for_keys() const
{
    if (m_capture.captured)
        return m_capture.box;
    for (int i = 0; i < m_container.get_box_count(); ++i) {
        std::shared_ptr<graphics::renderer> r;
        m_container.get_box_renderer(r, i);
        if (r && m_container.is_renderer_selected(r))
            return i;
    }
    return 0;
}

// The capture went elsewhere while a box held it: the gesture ends as
// cancelled.
void dial_container::end_drag_cancelled()
{
    const int box = m_capture.box;
    m_capture.captured = 0;
    const auto self = m_container.shared_container();
    if (const auto tool = m_container.get_active_tool())
        tool->end_drag(self, box, 1);
    if (const auto action = m_container.get_annotation_action(); action && action->active)
        action->finish(self, box, 1);
}

platform::lresult dial_container::on_message(platform::message& msg)
{
    namespace wm = platform::wm;
    namespace vk = platform::input::vk;
    const double x = platform::get_x_lparam(msg.l);
    const double y = platform::get_y_lparam(msg.l);
    double bx = 0, by = 0;
    switch (msg.number) {
    case wm::paint:
        // The window keeps a back buffer, and the container presents every
        // change into it at once through its drawing context; painting
        // again here would present through a second dc during the paint
        // (and ask for the next paint).  On one surface the buffer already
        // holds the picture; off it the dialog shows its background.
        if (m_container.is_single_surface())
            return 0;
        return gui_dialog::on_message(msg);
    case wm::erase_background:
        if (!m_container.is_single_surface())
            return gui_dialog::on_message(msg);
        return 1;
    case wm::mouse_wheel:
        // Off the single surface the box windows take the wheel.
        if (m_container.is_single_surface())
            m_container.on_wheel(-double(platform::get_wheel_delta_wparam(msg.w)));
        return 0;
    case wm::left_button_down:
    case wm::right_button_down:
    case wm::middle_button_down:
    case wm::left_button_double_click: {
        if (m_container.is_tracking_band())
            return 0;
        set_focus();
        const int box = box_for_point(x, y, bx, by);
        const int shift = key_state(vk::shift), ctrl = key_state(vk::control);
        if (msg.number == wm::left_button_down)
            m_container.dispatch_left_down(box, shift, ctrl, bx, by);
        else if (msg.number == wm::right_button_down)
            m_container.dispatch_right_down(box, shift, ctrl, bx, by);
        else if (msg.number == wm::middle_button_down)
            m_container.dispatch_middle_down(box, shift, ctrl, bx, by);
        else
            m_container.dispatch_double_click(box, shift, ctrl, bx, by);
        return 0;
    }
    case wm::left_button_up:
    case wm::right_button_up:
    case wm::middle_button_up: {
        if (m_container.is_tracking_band()) {
            if (msg.number == wm::left_button_up)
                m_container.feed_band(this, x, y, 1);
            return 0;
        }
        const int box = box_for_point(x, y, bx, by);
        const int shift = key_state(vk::shift), ctrl = key_state(vk::control);
        if (msg.number == wm::left_button_up)
            m_container.dispatch_left_up(box, shift, ctrl, bx, by);
        else if (msg.number == wm::right_button_up)
            m_container.dispatch_right_up(box, shift, ctrl, bx, by);
        else
            m_container.dispatch_middle_up(box, shift, ctrl, bx, by);
        return 0;
    }
    case wm::mouse_move: {
        if (m_container.feed_band(this, x, y, 0))
            return 0;
        if (!m_hovering) {
            track_mouse(platform::tme_leave, 0);
            invalidate(true);
            m_hovering = 1;
            m_container.notify_mouse_enter();
        }
        const int box = box_for_point(x, y, bx, by);
        m_container.dispatch_mouse_move(box, key_state(vk::shift), key_state(vk::control), bx, by);
        return 0;
    }
    case wm::mouse_leave:
        m_hovering = 0;
        m_container.notify_mouse_leave();
        return 0;
    case wm::set_cursor: {
        if (!m_container.is_single_surface())
            return gui_dialog::on_message(msg);
        const platform::point p = cursor_pos();
        const int box = box_for_point(p.x, p.y, bx, by);
        if (m_container.dispatch_set_cursor(box, key_state(vk::shift), key_state(vk::control), bx, by))
            return 1;
        return gui_dialog::on_message(msg);
    }
    case wm::capture_changed:
        m_container.feed_band_capture_lost(this);
        if (m_capture.captured)
            end_drag_cancelled();
        return 0;
    case wm::set_focus: {
        const platform::lresult r = gui_dialog::on_message(msg);
        m_container.host_focus(msg.w, *this);
        return r;
    }
    case wm::key_down:
    case wm::key_up:
        m_container.host_key(box_for_keys(), msg.number == wm::key_down, int(msg.w));
        return 0;
    case wm::command:
        if (platform::command_id(msg) == platform::id_ok || platform::command_id(msg) == platform::id_cancel) {
            // Enter arrives here as a release, Escape as a press.  The
            // dialog's keys are the container's keys too: Enter, which the
            // dialog manager takes before the window sees its key-down, is
            // then pressed as the window's own pre-translation of the key
            // would press it (a polyline or polygon being drawn ends on it).
            if (platform::command_id(msg) == platform::id_ok) {
                const int box = box_for_keys();
                m_container.host_key(box, false, vk::return_);
                m_container.host_key(box, true, vk::return_);
            } else {
                m_container.host_key(box_for_keys(), true, vk::escape);
            }
            return 0;
        }
        return gui_dialog::on_message(msg);
    default:
        return gui_dialog::on_message(msg);
    }
}

} // namespace vemi::viewer
