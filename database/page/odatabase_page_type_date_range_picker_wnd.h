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

class dial_database_page_type_date_range;

// The picker on its dialog (template 1242), run inside the parent.
class odatabase_page_type_date_range_picker_wnd_mfc : public odatabase_page_type_date_range_picker_wnd
{
public:
    using odatabase_page_type_date_range_picker_wnd::odatabase_page_type_date_range_picker_wnd;
    ~odatabase_page_type_date_range_picker_wnd_mfc() override;

    // 1 for OK (accepted), 2 for Cancel.
    int do_modal(const std::shared_ptr<base_wnd>& parent) override;
    // The dialog without a modal run (shown), for a look at it.
    int create_window(const std::shared_ptr<base_wnd>& parent);
    void on_init() override;

    void set_item_text(int item, const std::wstring& text) override;
    core::date_time get_control_date(int control) override;
    void set_control_date(int control, const core::date_time& value) override;
    // The local date of today.
    core::date_time get_today(int calendar) override;

private:
    dial_database_page_type_date_range* dialog() const;
};

std::shared_ptr<odatabase_page_type_date_range_picker_wnd> create_date_range_picker_wnd(
    const std::shared_ptr<application>& app);

// Runs the picker over `parent` on copies of `from` and `to` and copies them
// back when accepted: true only then.  The application's pick_date_range.
bool run_date_range_picker(const std::shared_ptr<application>& app, const std::shared_ptr<wnd>& parent,
                           core::date_time& from, core::date_time& to);

// The same date at midnight (unset stays unset).
core::date_time midnight_of(const core::date_time& value);

} // namespace vemi
