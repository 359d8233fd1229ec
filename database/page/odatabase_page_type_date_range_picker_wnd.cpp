/*
 * Runs the date range picker. on_init writes the captions and shows from and to. The Now, calendar
 * and field handlers keep each calendar and its field on the same date, and a change on the start
 * calendar or field also pushes its date to the end side. on_ok stores both field dates at
 * midnight and sets accepted. The _mfc subclass drives the month calendars and date fields with
 * control messages. run_date_range_picker wraps a whole run, copying the dates in and, only on
 * acceptance, back out. midnight_of reduces values to year, month and day.
 */
#include "database/page/odatabase_page_type_date_range_picker_wnd.h"

#include "core/application.h"
#include "core/text/localisation_table.h"
#include "database/page/dial_database_page_type_date_range.h"
#include "gui/gui_static.h"
#include "gui/gui_theme.h"
#include "platform/control.h"
#include "platform/control_messages.h"

namespace vemi {

odatabase_page_type_date_range_picker_wnd::~odatabase_page_type_date_range_picker_wnd() = default;

core::date_time midnight_of(const core::date_time& value)
{
    // When get_date fails, the default date_time is returned, so an unset input stays unset.
    // Otherwise a new value is built from year, month and day only, dropping any time of day.
    core::date_time out;
    int year = 0, month = 0, day = 0;
    if (value.get_date(year, month, day))
        out.set_date(year, month, day);
    return out;
}

void odatabase_page_type_date_range_picker_wnd::on_init()
{
    const auto text = [this](const char* key) { return m_localisation ? (*m_localisation)[key] : std::wstring(); };
    set_text(text("DB_DATE_RANGE_TITLE"));
    // Items 1 to 6 are the captions; the controls that carry dates use the separate ids 2050 to
    // 2055.
    set_item_text(1, text("DB_DATE_RANGE_STATIC_FROM"));
    set_item_text(2, text("DB_DATE_RANGE_STATIC_TO"));
    set_item_text(3, text("GEN_OK"));
    set_item_text(4, text("GEN_CANCEL"));
    set_item_text(5, text("DB_DATE_RANGE_BUT_FROM"));
    set_item_text(6, text("DB_DATE_RANGE_BUT_TO"));
    // Dates are shown after the captions, so the controls open on the caller's from and to.
    show_dates();
}

void odatabase_page_type_date_range_picker_wnd::show_dates()
{
    const core::date_time start = midnight_of(from);
    const core::date_time end = midnight_of(to);
    set_control_date(start_calendar, start);
    set_control_date(start_field, start);
    set_control_date(end_calendar, end);
    set_control_date(end_field, end);
}

void odatabase_page_type_date_range_picker_wnd::on_now(int button)
{
    // Any id other than the two Now buttons maps to 0 and is ignored.
    const int calendar = button == start_now ? start_calendar : (button == end_now ? end_calendar : 0);
    if (!calendar)
        return;
    // The date comes from the host for that calendar. Unlike a start-calendar change, Now on the
    // start side leaves the end date alone.
    const core::date_time today = midnight_of(get_today(calendar));
    set_control_date(calendar, today);
    set_control_date(calendar == start_calendar ? start_field : end_field, today);
}

void odatabase_page_type_date_range_picker_wnd::on_calendar_changed(int calendar)
{
    const core::date_time value = midnight_of(get_control_date(calendar));
    // A start pick moves the end calendar and field to it: picking 3 March as start gives 3 March
    // to 3 March until the end is picked again. An end pick touches only its own field.
    if (calendar == start_calendar) {
        set_control_date(start_field, value);
        set_control_date(end_calendar, value);
        set_control_date(end_field, value);
    } else if (calendar == end_calendar) {
        set_control_date(end_field, value);
    }
}

void odatabase_page_type_date_range_picker_wnd::on_field_changed(int field)
{
    // Unlike a calendar change, the field value is passed on without midnight_of. An invalid field
    // gives an unset date, which leaves the other controls showing what they had.
    const core::date_time value = get_control_date(field);
    if (field == start_field) {
        set_control_date(start_calendar, value);
        set_control_date(end_calendar, value);
        set_control_date(end_field, value);
    } else if (field == end_field) {
        set_control_date(end_calendar, value);
    }
}

void odatabase_page_type_date_range_picker_wnd::on_ok()
{
    // Both dates are read from the fields, not the calendars; the change handlers keep the two
    // equal.
    accepted = 1;
    from = midnight_of(get_control_date(start_field));
    to = midnight_of(get_control_date(end_field));
}

// ---- odatabase_page_type_date_range_picker_wnd_mfc ----

odatabase_page_type_date_range_picker_wnd_mfc::~odatabase_page_type_date_range_picker_wnd_mfc() = default;

dial_database_page_type_date_range* odatabase_page_type_date_range_picker_wnd_mfc::dialog() const
{
    return dynamic_cast<dial_database_page_type_date_range*>(get_dialog());
}

int odatabase_page_type_date_range_picker_wnd_mfc::do_modal(const std::shared_ptr<base_wnd>& parent)
{
    dial_database_page_type_date_range d(*this);
    return run_modal_in(parent, d, resource_module(nullptr), dial_database_page_type_date_range::template_id);
}

int odatabase_page_type_date_range_picker_wnd_mfc::create_window(const std::shared_ptr<base_wnd>& parent)
{
    return create_in(parent, std::make_unique<dial_database_page_type_date_range>(*this), 0, true,
                     resource_module(nullptr), dial_database_page_type_date_range::template_id);
}

void odatabase_page_type_date_range_picker_wnd_mfc::on_init()
{
    const auto& app = get_application();
    auto* d = dialog();
    if (d && app && app->load_application_icon())
        platform::send_message(d->handle(), platform::wm::set_icon, 1, app->load_application_icon());
    odatabase_page_type_date_range_picker_wnd::on_init();
    // Without a current theme or its general_100 entry, the dialog keeps its default look.
    if (gui_theme* theme = app ? app->get_current_theme() : nullptr; d && theme && theme->general_100)
        d->set_theme(theme->general_100);
}

void odatabase_page_type_date_range_picker_wnd_mfc::set_item_text(int item, const std::wstring& text)
{
    auto* d = dialog();
    platform::window* c = d ? d->control(item) : nullptr;
    if (!c || !c->is_window())
        return;
    // Static captions are written through gui_static; any other control gets the plain window
    // text.
    if (auto* s = dynamic_cast<gui_static*>(c))
        s->set_text(text);
    else
        c->set_text(text);
}

core::date_time odatabase_page_type_date_range_picker_wnd_mfc::get_control_date(int control)
{
    core::date_time out;
    auto* d = dialog();
    // An id with no control, or no dialog at all, yields an unset date.
    const platform::window_handle h = d ? d->item(control) : platform::window_handle{};
    if (!h)
        return out;
    platform::system_time t;
    // Calendars and date fields answer different messages, and the id decides which one is sent.
    const bool calendar = control == start_calendar || control == end_calendar;
    const platform::lresult r = platform::send_message(
        h, calendar ? platform::mcm::get_cur_sel : platform::dtm::get_system_time, 0, platform::lparam(&t));
    // A calendar answers non-zero on success, a date field 0 for a valid date.
    if ((calendar && r == 0) || (!calendar && r != 0))
        return out;
    out.set_date(t.year, t.month, t.day);
    return out;
}

void odatabase_page_type_date_range_picker_wnd_mfc::set_control_date(int control, const core::date_time& value)
{
    auto* d = dialog();
    const platform::window_handle h = d ? d->item(control) : platform::window_handle{};
    if (!h)
        return;
    // An unset value is handed on as the invalid date (0, 0, 0); the
    // controls keep what they show.
    platform::system_time t;
    value.get_date(t.year, t.month, t.day);
    const bool calendar = control == start_calendar || control == end_calendar;
    platform::send_message(h, calendar ? platform::mcm::set_cur_sel : platform::dtm::set_system_time, 0,
                           platform::lparam(&t));
}

// The calendar argument is ignored, so both sides get the same date: the clock's current date at
// midnight.
core::date_time odatabase_page_type_date_range_picker_wnd_mfc::get_today(int /*calendar*/)
{
    core::date_time now;
    now.set_now();
    return midnight_of(now);
}

std::shared_ptr<odatabase_page_type_date_range_picker_wnd> create_date_range_picker_wnd(
    const std::shared_ptr<application>& app)
{
    return std::make_shared<odatabase_page_type_date_range_picker_wnd_mfc>(app);
}

bool run_date_range_picker(const std::shared_ptr<application>& app, const std::shared_ptr<wnd>& parent,
                           core::date_time& from, core::date_time& to)
{
    // The picker works on copies. The caller's dates are written only when accepted is exactly 1,
    // so any run that does not reach on_ok leaves them unchanged.
    const auto picker = create_date_range_picker_wnd(app);
    picker->from = from;
    picker->to = to;
    // The return value of do_modal is not used; acceptance is read from accepted, which only on_ok
    // sets.
    picker->do_modal(parent);
    if (picker->accepted != 1)
        return false;
    from = picker->from;
    to = picker->to;
    return true;
}

} // namespace vemi
