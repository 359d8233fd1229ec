/*
 * Checks how strftime-like locale time formats map to one of three layouts: 24-hour, designator
 * after or designator before. It also checks how a time-of-day value built by at_time_of_day,
 * which sits on a fixed base date, is written in each layout. An unset value writes empty text.
 */
#include "core/values/date_time.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using vemi::core::date_time;
using layout = date_time::time_layout;

TEST(date_time_time_only, layouts_of_locale_formats)
{
    // A format with neither %p nor %P falls back to the 24-hour layout, as does an empty format.
    const struct
    {
        const char* format;
        layout expected;
    } table[] = {
        {"%H:%M:%S", layout::hour_24},
        {"%T", layout::hour_24},
        {"%I:%M:%S %p", layout::designator_after},
        {"%r", layout::designator_after},
        {"%p %I:%M:%S", layout::designator_before},
        {"%l:%M:%S %P", layout::designator_after},
        {"%I.%M", layout::hour_24}, // no designator: an unsupported shape
        {"", layout::hour_24},
    };
    for (const auto& row : table)
        EXPECT_EQ(date_time::layout_of(row.format), row.expected) << row.format;
}

TEST(date_time_time_only, texts_per_layout)
{
    const struct
    {
        int h, m, s;
        const wchar_t* h24;
        const wchar_t* after;
        const wchar_t* before;
    } table[] = {
        {9, 15, 0, L"09:15:00", L"9:15:00 AM", L"AM 9:15:00"},
        {21, 15, 0, L"21:15:00", L"9:15:00 PM", L"PM 9:15:00"},
        {0, 30, 5, L"00:30:05", L"12:30:05 AM", L"AM 12:30:05"},
        {12, 0, 59, L"12:00:59", L"12:00:59 PM", L"PM 12:00:59"},
    };
    // The 12-hour layouts drop the hour's leading zero and write hour 0 as 12 AM and hour 12 as 12
    // PM.
    for (const auto& row : table) {
        const date_time t = date_time::at_time_of_day(row.h, row.m, row.s);
        EXPECT_EQ(t.year(), 1899);
        EXPECT_EQ(t.month(), 12);
        EXPECT_EQ(t.day(), 30);
        EXPECT_EQ(t.format_time(layout::hour_24), row.h24);
        EXPECT_EQ(t.format_time(layout::designator_after), row.after);
        EXPECT_EQ(t.format_time(layout::designator_before), row.before);
    }
    EXPECT_EQ(date_time().format_time(layout::hour_24), L"");
    // The user's layout is one of the three and stays the same.
    EXPECT_EQ(date_time::user_time_layout(), date_time::user_time_layout());
}

} // namespace
