/*
 * Runs the date control's calendar pop-up. WM_CREATE makes a 200x200 month calendar child, and its
 * messages and the calendar's lead to focus_left or date_chosen. A chosen day is copied to the
 * owner control and the focus goes back to it; the pop-up then posts itself Escape, so it closes
 * through its own key handler. Focus or activation leaving the pop-up destroys it without touching
 * the date. Clearing `open` on a choice keeps focus_left from destroying the pop-up as the focus
 * moves back to the control.
 */
#include "gui/gui_populate_date_wnd.h"

#include "gui/gui_date_control.h"
#include "platform/control_messages.h"
#include "platform/input.h"
#include "platform/message_queue.h"

namespace vemi {

namespace wm = platform::wm;

gui_populate_date_wnd::gui_populate_date_wnd(gui_date_control* owner_) : owner(owner_) {}

gui_populate_date_wnd::~gui_populate_date_wnd()
{
    // The calendar goes before the pop-up's window.
    calendar.destroy();
}

void gui_populate_date_wnd::focus_left(platform::window_handle gaining)
{
    if (!open || !is_window())
        return;
    // Focus moving to the pop-up itself or into a descendant such as the calendar keeps it open; a
    // null handle, as sent on deactivation, closes it.
    if (gaining == handle() || (gaining && platform::is_child(handle(), gaining)))
        return;
    destroy();
}

void gui_populate_date_wnd::date_chosen()
{
    if (owner) {
        platform::system_time t;
        // MCM_GETCURSEL fills a system time; only its year, month and day are used.
        calendar.send_message(platform::mcm::get_cur_sel, 0, platform::lparam(&t));
        core::date_time day;
        day.set_date(t.year, t.month, t.day);
        owner->set_date(day);
        owner->indicator = 1;
        owner->invalidate(true);
        open = 0;
        owner->notify_owner();
        owner->set_focus();
    }
    // The close is posted rather than done here because this runs inside the calendar's MCN_SELECT
    // notification, so it waits until that handling has returned; it is posted even when there is
    // no owner.
    platform::post(handle(), wm::key_down, platform::input::vk::escape, 0);
}

platform::lresult gui_populate_date_wnd::on_message(platform::message& msg)
{
    switch (msg.number) {
    case wm::create: {
        // The default creation runs first; -1 from it aborts creation before any calendar is made.
        if (default_message(msg) == -1)
            return -1;
        calendar.create_control(L"SysMonthCal32", L"", platform::ws::child | platform::ws::visible, {0, 0, 200, 200},
                                handle(), calendar_id);
        return 0;
    }
    case wm::notify: {
        const auto* header = reinterpret_cast<const platform::notify_header*>(msg.l);
        if (header && header->code == platform::mcn_select) {
            date_chosen();
            return 0;
        }
        return default_message(msg);
    }
    case wm::kill_focus: {
        const platform::lresult r = default_message(msg);
        focus_left(msg.other);
        return r;
    }
    case wm::activate: {
        // The keyboard focus lives inside the calendar: losing the
        // activation is the focus leaving the pop-up for another window.
        const platform::lresult r = default_message(msg);
        // The low word of wParam is the activation state; only WA_INACTIVE counts as leaving.
        if ((msg.w & 0xFFFF) == platform::wparam(platform::wa_inactive))
            focus_left(platform::window_handle{});
        return r;
    }
    case wm::key_down:
        if (msg.w == platform::wparam(platform::input::vk::escape)) {
            destroy();
            return 0;
        }
        return default_message(msg);
    case wm::command:
        if (platform::command_id(msg) == platform::id_cancel)
            show(platform::sw_show_na);
        return default_message(msg);
    default:
        return default_message(msg);
    }
}

platform::lresult gui_populate_date_wnd::calendar_control::on_message(platform::message& msg)
{
    // Escape in the calendar is sent on to the pop-up at once, which destroys itself, calendar
    // included.
    if (msg.number == wm::key_down && msg.w == platform::wparam(platform::input::vk::escape)) {
        platform::send_message(m_popup.handle(), wm::key_down, msg.w, msg.l);
        return 0;
    }
    // The calendar losing the focus is judged as the pop-up's, so focus passing from the calendar
    // to the pop-up keeps it open.
    if (msg.number == wm::kill_focus) {
        const platform::lresult r = control::on_message(msg);
        m_popup.focus_left(msg.other);
        return r;
    }
    return control::on_message(msg);
}

} // namespace vemi
