/*
 * Wraps the platform date-time picker as a cell editor: set_value shows a cell's value, get_value
 * reads the picker back, and keep_shown records the shown time so that a none value can restore
 * it. `active` is cleared around each programmatic set so that the body's change handling ignores
 * it. Tab asks the parent list box for the next editable cell. While active, losing the focus to
 * anything but the parent hides the control.
 */
#include "gui/controls/gui_datagrid_date_control.h"

#include "gui/controls/gui_datagrid_list_box.h"
#include "platform/control_messages.h"
#include "platform/input.h"

namespace vemi {

using namespace platform;

gui_datagrid_date_control::gui_datagrid_date_control() = default;

gui_datagrid_date_control::~gui_datagrid_date_control()
{
    if (is_window())
        destroy();
}

void gui_datagrid_date_control::keep_shown()
{
    // A zero result counts as a held value; otherwise m_has_shown becomes false, so the next
    // set_value(none) records rather than restores.
    m_has_shown = send_message(dtm::get_system_time, 0, lparam(&m_shown)) == 0;
}

void gui_datagrid_date_control::set_value(const core::date_time& value)
{
    none = value.is_valid() ? 0 : 1;
    if (!value.is_valid()) {
        // For the first none with nothing recorded, this records what the picker shows now and
        // leaves it unchanged.
        if (!m_has_shown) {
            keep_shown();
            return;
        }
        const int was = active;
        active = 0; // showing a value is not a change
        send_message(dtm::set_system_time, 0, lparam(&m_shown));
        active = was;
        return;
    }
    system_time t;
    t.year = value.year();
    t.month = value.month();
    t.day = value.day();
    t.hour = value.hour();
    t.minute = value.minute();
    t.second = value.second();
    const int was = active;
    active = 0; // showing a value is not a change
    send_message(dtm::set_system_time, 0, lparam(&t));
    active = was;
    keep_shown();
}

core::date_time gui_datagrid_date_control::get_value(int& is_none)
{
    system_time t;
    send_message(dtm::get_system_time, 0, lparam(&t));
    core::date_time value;
    // A time editor keeps only the time of day; the picker's date fields are dropped.
    if (time_only)
        value = core::date_time::at_time_of_day(t.hour, t.minute, t.second);
    else
        value.set_date_and_time(t.year, t.month, t.day, t.hour, t.minute, t.second);
    // is_none comes from whether the built value is valid, not from any none state in the picker.
    is_none = value.is_valid() ? 0 : 1;
    return value;
}

lresult gui_datagrid_date_control::on_message(message& msg)
{
    switch (msg.number) {
    case wm::get_dialog_code:
        return dlgc::want_all_keys | default_message(msg);
    case wm::key_down:
        if (msg.virtual_key == input::vk::tab) {
            // Tab is taken only when the parent is a data grid list box; otherwise it falls
            // through to the default processing.
            if (auto* list = dynamic_cast<gui_datagrid_list_box*>(window_from_handle(parent()))) {
                list->edit_next_cell();
                return 1;
            }
        }
        break;
    case wm::kill_focus:
        // Focus moving to the parent list box keeps the picker shown.
        if (active && msg.other != parent())
            show(sw_hide);
        break;
    default:
        break;
    }
    return default_message(msg);
}

} // namespace vemi
