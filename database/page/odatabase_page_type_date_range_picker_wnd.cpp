#include "database/page/odatabase_page_type_date_range_picker_wnd.h"

#include "core/text/localisation_table.h"

namespace vemi {

odatabase_page_type_date_range_picker_wnd::~odatabase_page_type_date_range_picker_wnd() = default;

core::date_time midnight_of(const core::date_time& value)
{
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
    set_item_text(1, text("DB_DATE_RANGE_STATIC_FROM"));
    set_item_text(2, text("DB_DATE_RANGE_STATIC_TO"));
    set_item_text(3, text("GEN_OK"));
    set_item_text(4, text("GEN_CANCEL"));
    set_item_text(5, text("DB_DATE_RANGE_BUT_FROM"));
    set_item_text(6, text("DB_DATE_RANGE_BUT_TO"));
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
    const int calendar = button == start_now ? start_calendar : (button == end_now ? end_calendar : 0);
    if (!calendar)
        return;
    const core::date_time today = midnight_of(get_today(calendar));
    set_control_date(calendar, today);
    set_control_date(calendar == start_calendar ? start_field : end_field, today);
}

void odatabase_page_type_date_range_picker_wnd::on_calendar_changed(int calendar)
{
    const core::date_time value = midnight_of(get_control_date(calendar));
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
    accepted = 1;
    from = midnight_of(get_control_date(start_field));
    to = midnight_of(get_control_date(end_field));
}

} // namespace vemi
