/*
 * Forwards the date range dialog's events to the owning picker window. The two labels and four
 * buttons are subclassed by item number 1 to 6. Clicks on the "Now" buttons, calendar selection
 * changes and date field changes go to the picker with the id of the control that changed. OK
 * calls the window's on_ok and then ends with 1, and Cancel ends with 2.
 */
#include "database/page/dial_database_page_type_date_range.h"

#include "database/page/odatabase_page_type_date_range_picker_wnd.h"
#include "platform/control_messages.h"
#include "platform/message.h"

namespace vemi {

using picker = odatabase_page_type_date_range_picker_wnd;

dial_database_page_type_date_range::dial_database_page_type_date_range(picker& window)
    : gui_dialog(template_id), m_window(window)
{
}

dial_database_page_type_date_range::~dial_database_page_type_date_range() = default;

platform::window* dial_database_page_type_date_range::control(int number)
{
    // Items 1 and 2 are the labels. Items 3 to 6 are the buttons in the order OK, Cancel, then the
    // two "Now" buttons, so item 5 is m_buttons[2].
    if (number == 1 || number == 2)
        return &m_labels[std::size_t(number - 1)];
    if (number >= 3 && number <= 6)
        return &m_buttons[std::size_t(number - 3)];
    return nullptr;
}

void dial_database_page_type_date_range::do_data_exchange()
{
    // control returns a non-null pointer for every number from 1 to 6, so it is dereferenced
    // without a check. Only ids missing from the template are skipped.
    for (int number = 1; number <= 6; ++number)
        if (platform::window_handle h = item(item_ids[std::size_t(number - 1)]))
            control(number)->subclass(h);
}

bool dial_database_page_type_date_range::on_init_dialog()
{
    gui_dialog::on_init_dialog();
    for (gui_button& b : m_buttons)
        if (b.is_window()) {
            b.set_border(1);
            b.rebuild_skin();
        }
    return true;
}

platform::lresult dial_database_page_type_date_range::on_message(platform::message& msg)
{
    using namespace platform;
    if (msg.number == wm::command && command_code(msg) == bn::clicked) {
        const int id = command_id(msg);
        if (id == picker::start_now || id == picker::end_now) {
            // The picker gets the button id so it knows which end of the range to set.
            m_window.on_now(id);
            return 0;
        }
        if (id == 1) {
            // The window reads the fields before end_modal closes the dialog.
            m_window.on_ok();
            m_window.end_modal(1);
            return 0;
        }
        if (id == 2) {
            m_window.end_modal(2);
            return 0;
        }
    }
    if (msg.number == wm::notify && msg.l) {
        // For notifications, lparam points at the header that names the sending control and the
        // code.
        const auto* header = reinterpret_cast<const notify_header*>(msg.l);
        const int id = int(header->id_from);
        // Only a selection change from one of the two calendars is handled. Other notifications go
        // to the base dialog.
        if (header->code == mcn_sel_change && (id == picker::start_calendar || id == picker::end_calendar)) {
            m_window.on_calendar_changed(id);
            return 0;
        }
        if (header->code == dtn_date_time_change && (id == picker::start_field || id == picker::end_field)) {
            m_window.on_field_changed(id);
            return 0;
        }
    }
    return gui_dialog::on_message(msg);
}

} // namespace vemi
