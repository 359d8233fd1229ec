// The time field's keystroke machine per clock layout (the layout given,
// not read from installed locales): texts shown and times stored.

#include "gui/time_field_editor.h"
#include "platform/input.h"

#include <gtest/gtest.h>

namespace vemi {
namespace {

using tl = core::date_time::time_layout;
namespace vk = platform::input::vk;

struct stroke_case
{
    tl layout;
    int hour, minute, second; // the value before
    int field;                // selected after focus
    std::wstring typed;       // characters; '<' and '>' are the arrow keys, '\b' Backspace, '~' Delete
    std::wstring text;        // shown after
    int new_hour, new_minute, new_second;
    int notifications;
};

TEST(time_field_editor, keystrokes_per_layout)
{
    const stroke_case table[] = {
        // 24-hour
        {tl::hour_24, 10, 15, 0, 0, L"09", L"09:15:00", 9, 15, 0, 2},
        {tl::hour_24, 10, 15, 0, 0, L"25", L" 5:15:00", 5, 15, 0, 2},
        {tl::hour_24, 10, 15, 0, 0, L"3", L" 3:15:00", 3, 15, 0, 1},
        {tl::hour_24, 10, 15, 0, 0, L"34", L" 4:15:00", 4, 15, 0, 2}, // 3 completed the field
        {tl::hour_24, 10, 15, 0, 1, L"6", L"10: 6:00", 10, 6, 0, 1},
        {tl::hour_24, 10, 15, 0, 2, L"59", L"10:15:59", 10, 15, 59, 2},
        {tl::hour_24, 10, 15, 0, 0, L"x\b~AP", L"10:15:00", 10, 15, 0, 0}, // swallowed
        // 12-hour, designator after
        {tl::designator_after, 10, 15, 0, 0, L"12", L"12:15:00 AM", 0, 15, 0, 2},
        {tl::designator_after, 22, 15, 0, 0, L"12", L"12:15:00 PM", 12, 15, 0, 2},
        {tl::designator_after, 10, 15, 0, 0, L"15", L" 5:15:00 AM", 5, 15, 0, 2},
        {tl::designator_after, 10, 15, 0, 0, L"4", L" 4:15:00 AM", 4, 15, 0, 1},
        {tl::designator_after, 20, 0, 0, 0, L"7", L" 7:00:00 PM", 19, 0, 0, 1},
        {tl::designator_after, 9, 15, 0, 3, L"P", L" 9:15:00 PM", 21, 15, 0, 1},
        {tl::designator_after, 12, 30, 0, 3, L"a", L"12:30:00 AM", 0, 30, 0, 1},
        {tl::designator_after, 9, 15, 0, 3, L"A", L" 9:15:00 AM", 9, 15, 0, 0}, // no change, no notice
        {tl::designator_after, 9, 15, 0, 3, L"5", L" 9:15:00 AM", 9, 15, 0, 0},  // digits not in the designator
        // 12-hour, designator before
        {tl::designator_before, 9, 15, 0, 0, L"7", L"AM  7:15:00", 7, 15, 0, 1},
        {tl::designator_before, 9, 15, 0, 3, L"p", L"PM  9:15:00", 21, 15, 0, 1},
        {tl::designator_before, 21, 15, 0, 0, L"11", L"PM 11:15:00", 23, 15, 0, 2},
    };
    int row = 0;
    for (const stroke_case& c : table) {
        time_field_editor e(c.layout);
        e.value = core::date_time::at_time_of_day(c.hour, c.minute, c.second);
        e.start_editing(c.field);
        int notifications = 0;
        for (wchar_t ch : c.typed) {
            if (ch == L'<' || ch == L'>')
                notifications += e.key_down(ch == L'<' ? vk::left : vk::right);
            else if (ch == L'\b' || ch == L'~')
                notifications += e.key_down(ch == L'\b' ? vk::back : vk::delete_);
            else
                notifications += e.character(ch);
        }
        EXPECT_EQ(e.text, c.text) << "row " << row;
        EXPECT_EQ(e.value.hour(), c.new_hour) << "row " << row;
        EXPECT_EQ(e.value.minute(), c.new_minute) << "row " << row;
        EXPECT_EQ(e.value.second(), c.new_second) << "row " << row;
        EXPECT_EQ(e.value.year(), 1899) << "row " << row;
        EXPECT_EQ(notifications, c.notifications) << "row " << row;
        EXPECT_EQ(e.current_field(), c.field) << "row " << row; // the field stays selected
        ++row;
    }
}

TEST(time_field_editor, arrows_wrap_and_clicks_find_fields)
{
    for (tl layout : {tl::hour_24, tl::designator_after, tl::designator_before}) {
        time_field_editor e(layout);
        e.value = core::date_time::at_time_of_day(9, 5, 7);
        e.start_editing(2);
        e.key_down(vk::right);
        EXPECT_EQ(e.current_field(), layout == tl::hour_24 ? 0 : 3);
        e.start_editing(0);
        e.key_down(vk::left);
        EXPECT_EQ(e.current_field(), e.last_field());
        // A position on the separator between minutes and seconds: minutes;
        // after the end of the text: the last field in text order.
        EXPECT_EQ(e.field_at(e.minute_end + 1), 1);
        EXPECT_EQ(e.field_at(int(e.text.size()) + 3), layout == tl::designator_after ? 3 : 2);
    }
}

TEST(time_field_editor, hour_padding_of_set_text)
{
    time_field_editor e(tl::designator_after);
    e.set_text(L"9:15:00 AM");
    EXPECT_EQ(e.text, L" 9:15:00 AM");
    e.set_text(L"10:15:00 AM");
    EXPECT_EQ(e.text, L"10:15:00 AM");
    e.set_text(L"AM 9:15:00");
    EXPECT_EQ(e.text, L"AM  9:15:00");
    e.set_text(L"12");
    EXPECT_EQ(e.text, L"AM  9:15:00"); // too short: not set
}

} // namespace
} // namespace vemi
