// The date range picker: its texts and the keeping of its calendars and
// fields in step.

#include "page_test_support.h"

#include "database/page/odatabase_page_type_date_range_picker_wnd.h"

#include <gtest/gtest.h>

#include <map>

namespace vemi::page_testing {
namespace {

using picker = odatabase_page_type_date_range_picker_wnd;

// The test picker stores dates per control, a fixed today, and the texts set on it.
class controls_picker : public picker
{
public:
    using picker::picker;
    void set_item_text(int item, const std::wstring& text) override { texts[item] = text; }
    void set_text(const std::wstring& text) override { title = text; }
    core::date_time get_control_date(int control) override { return dates[control]; }
    void set_control_date(int control, const core::date_time& value) override { dates[control] = value; }
    core::date_time get_today(int) override { return today; }
    std::map<int, std::wstring> texts;
    std::wstring title;
    std::map<int, core::date_time> dates;
    core::date_time today;
};

struct picker_sample
{
    std::shared_ptr<page_application> app = make_application();
    std::shared_ptr<controls_picker> w = std::make_shared<controls_picker>(app);
    // from and to are set before on_init, which copies them into both calendars and both fields.
    picker_sample(core::date_time from, core::date_time to)
    {
        w->from = from;
        w->to = to;
        w->on_init();
    }
    // The date is packed as year*10000 + month*100 + day; for example, 1 March 2026 gives
    // 20260301.
    int date_of(int control) { return w->dates[control].year() * 10000 + w->dates[control].month() * 100 + w->dates[control].day(); }
};

TEST(date_range_picker, shows_both_dates_and_its_texts)
{
    picker_sample s(day(2026, 3, 1), day(2026, 3, 10));
    EXPECT_EQ(s.w->title, L"Time Interval");
    // Items 1 to 6 hold the two labels, OK, Cancel and the two Now buttons.
    EXPECT_EQ(s.w->texts[1], L"From:");
    EXPECT_EQ(s.w->texts[2], L"To:");
    EXPECT_EQ(s.w->texts[3], L"OK");
    EXPECT_EQ(s.w->texts[4], L"Cancel");
    EXPECT_EQ(s.w->texts[5], L"Now");
    EXPECT_EQ(s.w->texts[6], L"Now");
    EXPECT_EQ(s.date_of(picker::start_calendar), 20260301);
    EXPECT_EQ(s.date_of(picker::start_field), 20260301);
    EXPECT_EQ(s.date_of(picker::end_calendar), 20260310);
    EXPECT_EQ(s.date_of(picker::end_field), 20260310);
}

TEST(date_range_picker, keeps_the_controls_in_step)
{
    struct row
    {
        const char* step;
        int changed;       // the control the user changed (or the button)
        int start_cal, start_field, end_cal, end_field;
    };
    // Start 1 March, end 10 March; the user's new value is 3 March; today is
    // 20 April.
    const row rows[] = {
        {"start calendar", picker::start_calendar, 20260303, 20260303, 20260303, 20260303},
        {"end calendar", picker::end_calendar, 20260301, 20260301, 20260303, 20260303},
        {"start field", picker::start_field, 20260303, 20260303, 20260303, 20260303},
        {"end field", picker::end_field, 20260301, 20260301, 20260303, 20260303},
        {"start now", picker::start_now, 20260420, 20260420, 20260310, 20260310},
        {"end now", picker::end_now, 20260301, 20260301, 20260420, 20260420},
    };
    for (const row& r : rows) {
        picker_sample s(day(2026, 3, 1), day(2026, 3, 10));
        // Today has a time of 15:30, but only its date reaches the controls.
        s.w->today.set_date_and_time(2026, 4, 20, 15, 30, 0);
        switch (r.changed) {
        case picker::start_now:
        case picker::end_now: s.w->on_now(r.changed); break;
        case picker::start_calendar:
        case picker::end_calendar:
            // The calendar gets a time of 11:00, which the fields must not take.
            s.w->dates[r.changed].set_date_and_time(2026, 3, 3, 11, 0, 0);
            s.w->on_calendar_changed(r.changed);
            break;
        default:
            s.w->dates[r.changed] = day(2026, 3, 3);
            s.w->on_field_changed(r.changed);
            break;
        }
        EXPECT_EQ(s.date_of(picker::start_calendar), r.start_cal) << r.step;
        EXPECT_EQ(s.date_of(picker::start_field), r.start_field) << r.step;
        EXPECT_EQ(s.date_of(picker::end_calendar), r.end_cal) << r.step;
        EXPECT_EQ(s.date_of(picker::end_field), r.end_field) << r.step;
        // A calendar's time of day never reaches a field.
        EXPECT_EQ(s.w->dates[picker::start_field].time_valid_flag(), 0) << r.step;
        EXPECT_EQ(s.w->dates[picker::end_field].time_valid_flag(), 0) << r.step;
    }
}

TEST(date_range_picker, ok_reads_the_fields_and_keeps_their_order)
{
    picker_sample s(day(2026, 3, 1), day(2026, 3, 10));
    // An end before the start is kept as entered: OK reads the fields as they are, without
    // swapping them.
    s.w->dates[picker::end_field] = day(2026, 2, 1);
    s.w->on_field_changed(picker::end_field);
    s.w->on_ok();
    EXPECT_EQ(s.w->accepted, 1);
    EXPECT_EQ(s.w->from.month(), 3);
    EXPECT_EQ(s.w->to.month(), 2);
    EXPECT_EQ(s.w->to.day(), 1);
}

TEST(date_range_picker, invalid_field_gives_an_unset_date)
{
    picker_sample s(day(2026, 3, 1), day(2026, 3, 10));
    // A default date_time is unset. OK passes it on as an invalid from, while to still reads 10
    // March.
    s.w->dates[picker::start_field] = core::date_time();
    s.w->on_ok();
    EXPECT_EQ(s.w->from.valid_flag(), 0);
    EXPECT_EQ(s.w->to.day(), 10);
}

TEST(date_range_picker, unset_dates_show_unset)
{
    // An unset from shows as unset in both start controls, and accepted stays 0 because OK was
    // never pressed.
    picker_sample s(core::date_time(), day(2026, 3, 10));
    EXPECT_EQ(s.w->dates[picker::start_calendar].valid_flag(), 0);
    EXPECT_EQ(s.w->dates[picker::start_field].valid_flag(), 0);
    EXPECT_EQ(s.date_of(picker::end_field), 20260310);
    EXPECT_EQ(s.w->accepted, 0);
}

} // namespace
} // namespace vemi::page_testing
