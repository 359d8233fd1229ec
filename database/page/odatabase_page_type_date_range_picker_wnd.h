#pragma once

#include "core/values/date_time.h"
#include "gui/wnd.h"

#include <string>

namespace vemi {

// The "from" and "to" dates of a range, each with a month calendar, a date
// field and a "Now" button, kept in step: a new start date moves the end
// date to it, a new end date leaves the start alone.  OK reads both fields
// (an invalid field gives an unset date); Cancel touches nothing.  The host
// implements the control operations on the dialog (template 1242).  GUI
// thread only.
class odatabase_page_type_date_range_picker_wnd : public wnd
{
public:
    static constexpr int start_now = 2050;
    static constexpr int end_now = 2051;
    static constexpr int start_calendar = 2052;
    static constexpr int start_field = 2053;
    static constexpr int end_calendar = 2054;
    static constexpr int end_field = 2055;

    using wnd::wnd;
    ~odatabase_page_type_date_range_picker_wnd() override;

    // Item texts: 1 "From:", 2 "To:", 3 OK, 4 Cancel, 5 and 6 the "Now" buttons.
    virtual void set_item_text(int item, const std::wstring& text) = 0;
    // The date a calendar selects or a date field holds (unset when invalid),
    // and the setters; `today` is the calendar's own today.
    virtual core::date_time get_control_date(int control) = 0;
    virtual void set_control_date(int control, const core::date_time& value) = 0;
    virtual core::date_time get_today(int calendar) = 0;

    void on_init() override;
    // Puts `from` and `to`, at midnight, into the calendars and the fields.
    void show_dates();
    void on_now(int button);
    void on_calendar_changed(int calendar);
    void on_field_changed(int field);
    // OK: `accepted` 1 and both dates read from the fields.
    void on_ok();

    core::date_time from;
    core::date_time to;
    int accepted = 0;
};

// The same date at midnight (unset stays unset).
core::date_time midnight_of(const core::date_time& value);

} // namespace vemi
