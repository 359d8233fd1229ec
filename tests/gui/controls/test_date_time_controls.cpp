// The date and time controls: the dark skin and layout, hit tests, the
// indicator and its text colours, the calendar pop-up's round trip and its
// closing, the time typed field by field through platform input (the clock
// layout injected), and their pictures read back and saved in the gallery.

#include "gui_test_env.h"

#include "../theme/gallery_support.h"
#include "gui/bitmap.h"
#include "gui/gui_button.h"
#include "gui/gui_dark_black_theme.h"
#include "gui/gui_date_control.h"
#include "gui/gui_dialog.h"
#include "gui/gui_populate_date_wnd.h"
#include "gui/gui_time_control.h"
#include "gui/owner_drawing.h"
#include "platform/bitmap.h"
#include "platform/control_messages.h"
#include "platform/dc.h"
#include "platform/dialog_template.h"
#include "platform/input.h"
#include "platform/input_simulation.h"
#include "platform/memory_dc.h"

#include <gtest/gtest.h>

namespace vemi {
namespace {

using gallery::colour_px;
using gallery::pixel_at;
using gallery::px;
using gui_testing::pump_for;
using gui_testing::pump_until;
using platform::simulate::click;
using platform::simulate::key_press;
using tl = core::date_time::time_layout;

// Control ids of the three owner-draw buttons in the template. pressed_item_dialog matches
// incoming commands against the first two to find the field that sent them.
constexpr int date_id = 300, time_id = 301, other_field_id = 302;

// The dialog logs each WM_COMMAND with the date or time control's
// `pressed_item` at that moment.
class pressed_item_dialog final : public gui_dialog
{
public:
    // One record per WM_COMMAND, in arrival order.
    struct command
    {
        int id, code;
        platform::lparam l;
        // The sending field's pressed_item while the command is handled, or -99 when the id
        // belongs to neither registered field.
        int pressed_item;
    };
    std::vector<command> commands;
    // Filled by field_dialog only after both controls are subclassed. Until then both entries are
    // null and every command logs -99.
    const date_time_field* fields[2] = {nullptr, nullptr};

    // Records the command first, then hands the message to gui_dialog, so logging never changes
    // how the dialog behaves.
    platform::lresult on_message(platform::message& msg) override
    {
        if (msg.number == platform::wm::command) {
            const int id = platform::command_id(msg);
            int pressed = -99;
            // Null entries are skipped. If no field has this id, the -99 set above stays.
            for (const date_time_field* f : fields)
                if (f && f->control_id() == id)
                    pressed = f->pressed_item;
            // lParam is kept as sent, so value_commands can later pick out the commands with
            // lParam 0.
            commands.push_back({id, platform::command_code(msg), msg.l, pressed});
        }
        return gui_dialog::on_message(msg);
    }
    // The commands carrying a new value (lParam 0).
    std::vector<command> value_commands() const
    {
        std::vector<command> out;
        for (const command& c : commands)
            if (c.l == 0)
                out.push_back(c);
        return out;
    }
};

// Three owner-draw buttons. The first two become the date and time fields. "Other" only exists so
// a test can move the focus away from the calendar.
platform::dialog_template field_template()
{
    platform::dialog_template t;
    t.style = platform::ws::popup | platform::ws::visible;
    t.cx = 240;
    t.cy = 110;
    const std::uint32_t button = platform::ws::child | platform::ws::visible | platform::bs::owner_draw;
    t.controls.push_back({L"", date_id, L"Button", button, 10, 10, 100, 14});
    t.controls.push_back({L"", time_id, L"Button", button, 10, 40, 100, 14});
    t.controls.push_back({L"Other", other_field_id, L"Button", button, 130, 10, 60, 14});
    return t;
}

// Owns the theme, the dialog and the three controls. Members are destroyed in reverse order, so
// the controls go before the dialog and the theme goes last.
struct field_dialog
{
    gui_dark_black_theme theme;
    pressed_item_dialog dialog;
    gui_date_control date;
    gui_time_control time;
    gui_button other;

    // The clock layout goes on the time editor before the dialog and edit windows are created and
    // subclassed.
    explicit field_dialog(double scale = 1.0, tl layout = tl::hour_24)
    {
        time.edit().editor.layout = layout;
        EXPECT_TRUE(dialog.create_indirect(field_template(), {}, scale));
        // The theme is applied before any control is subclassed.
        dialog.set_theme(theme.general_100);
        EXPECT_TRUE(date.subclass(dialog.item(date_id)));
        EXPECT_TRUE(time.subclass(dialog.item(time_id)));
        EXPECT_TRUE(other.subclass(dialog.item(other_field_id)));
        // The fields are registered after subclassing, so pressed_item is only read from controls
        // that are live.
        dialog.fields[0] = &date;
        dialog.fields[1] = &time;
        // Lets the creation and paint messages queued by subclassing run before the test starts.
        pump_for(std::chrono::milliseconds(40));
    }
    // rebuild_skin recomputes the rectangles and images from the two new settings. The repaint and
    // pump then put them on screen. With border 1 the picture grows by 4 pixels on each side, and
    // rectangles are measured on that picture.
    void restyle(date_time_field& f, int border, int indicator_shown)
    {
        f.border_style = border;
        f.show_indicator = indicator_shown;
        f.rebuild_skin();
        f.repaint();
        pump_for(std::chrono::milliseconds(20));
    }
};

// b converts a rectangle measured on a bordered picture back to client coordinates: a field with
// border style 1 passes 4. The centre is then converted to screen coordinates for simulated input.
platform::point centre_of(const platform::window& w, const platform::rect& r, int b = 0)
{
    return w.client_to_screen({(r.left + r.right) / 2 - b, (r.top + r.bottom) / 2 - b});
}

TEST(gui_date_control, shows_today_in_a_read_only_edit_with_the_dark_skin)
{
    field_dialog t;
    // Only year, month and day are copied, so the expected text is the date with no time of day in
    // it.
    core::date_time today;
    today.set_now();
    core::date_time day;
    day.set_date(today.year(), today.month(), today.day());
    std::wstring text;
    t.date.get_text(text);
    EXPECT_EQ(text, day.format(0));
    EXPECT_EQ(t.date.edit_window().control_id(), 1234);
    EXPECT_TRUE(t.date.edit_window().style() & platform::es::read_only);
    ASSERT_TRUE(t.date.skin_part);
    EXPECT_EQ(t.date.back_color, 0xFFFFFFu);
    EXPECT_EQ(t.date.back_color_disabled, 0xDCDCDCu);
    EXPECT_EQ(t.date.text_color, 0u);
    EXPECT_EQ(t.date.text_color_disabled, 0x646464u);
    EXPECT_EQ(t.date.text_color_inactive, 0xA0A0A0u);
    EXPECT_EQ(t.date.back_brush_disabled.color, 0xDCDCDCu);
    const platform::rect c = t.date.client_rect();
    // With the default style the edit is inset 4 pixels left and 2 top and bottom. The 20-pixel
    // calendar button sits 1 pixel inside the right, top and bottom edges.
    EXPECT_EQ(t.date.edit_rect, (platform::rect{4, 2, c.width() - 21, c.height() - 2}));
    EXPECT_EQ(t.date.buttons[0]->rect, (platform::rect{c.width() - 20, 1, c.width() - 1, c.height() - 1}));
    // The edit sits in its rectangle.
    EXPECT_EQ(owner_drawing::rect_in_parent(t.date.edit_window(), 0),
              (platform::rect{4, 2, c.width() - 21, c.height() - 2}));
    // With the indicator and the border style the edit moves right and the
    // button by the border.
    t.restyle(t.date, 1, 1);
    // The indicator takes the space left of the edit. With the 4-pixel border the edit starts at
    // 22 and the button moves right by 4, because both are now measured on the picture.
    EXPECT_EQ(t.date.edit_rect.left, 22);
    EXPECT_EQ(t.date.buttons[0]->rect.left, c.width() - 20 + 4);
    // The picture is 8 wider than the client: 4 pixels of border on each side.
    EXPECT_EQ(t.date.image_normal->width(), c.width() + 8);
    ASSERT_TRUE(t.date.indicator_icons[0] && t.date.indicator_icons[5]);
}

TEST(gui_date_control, hit_test_shifts_by_the_border)
{
    field_dialog t;
    // With border 1 every stored rectangle is 4 pixels further right and down than the client
    // coordinates that hit_test takes. That is why each row below subtracts 4.
    t.restyle(t.date, 1, 1);
    const platform::rect button = t.date.buttons[0]->rect;
    const platform::rect ind = t.date.indicator_rect;
    // Picture x 6 is client x 2.
    ASSERT_EQ(ind.left, 6); // b + 2 on the picture
    struct row
    {
        int x, y, expected;
    };
    // 0 is the button index and 1000 is the indicator. -1 means no part, and covers the edit.
    const row rows[] = {
        {button.left - 4, button.top - 4, 0},         // the picture's top-left of the button
        {button.right - 5, button.bottom - 5, 0},     // last pixel inside
        {button.right - 4, button.top, -1},           // half-open right edge
        {ind.left - 4, ind.top - 4, 1000},            // the indicator
        {ind.right - 4, ind.top - 4, -1},             // just right of it
        {40, 2, -1},                                  // the edit
    };
    for (const row& r : rows)
        EXPECT_EQ(t.date.hit_test(r.x, r.y), r.expected) << r.x << "," << r.y;
    // Without the indicator shown its rectangle hits nothing.
    t.date.show_indicator = 0;
    EXPECT_EQ(t.date.hit_test(ind.left - 4, ind.top - 4), -1);
}

// The text and background colours the edit is given now.
std::pair<platform::colorref, platform::colorref> edit_colours(date_time_field& f, platform::window& edit)
{
    platform::memory_dc d(4, 4);
    platform::send_message(f.handle(), platform::wm::ctl_color_static, platform::wparam(&d),
                           platform::lparam(edit.handle().value));
    return {d.text_color(), d.bk_color()};
}

TEST(gui_date_control, indicator_click_switches_it_and_the_text_colour)
{
    field_dialog t;
    // Border 0 makes picture and client coordinates the same, so centre_of needs no shift here.
    t.restyle(t.date, 0, 1);
    t.date.indicator = 0;
    // Indicator 0 makes the edit's text the inactive grey.
    EXPECT_EQ(edit_colours(t.date, t.date.edit_window()).first, 0xA0A0A0u);
    struct row
    {
        int before, after;
    };
    // A click on the indicator sets it to 0 when it was 1, and to 1 from any other value: 0 goes
    // to 1 and 2 goes to 1.
    for (const row& r : {row{0, 1}, row{1, 0}, row{2, 1}}) {
        t.date.indicator = r.before;
        click(centre_of(t.date, t.date.indicator_rect));
        pump_for(std::chrono::milliseconds(10));
        EXPECT_EQ(t.date.indicator, r.after) << r.before;
        // The press on the indicator is cleared again by the release.
        EXPECT_EQ(t.date.pressed_item, -1);
    }
    t.date.indicator = 1;
    EXPECT_EQ(edit_colours(t.date, t.date.edit_window()), std::make_pair(0x0u, 0xFFFFFFu));
    t.date.enable(false);
    // Disabled colours take over whatever the indicator value.
    EXPECT_EQ(edit_colours(t.date, t.date.edit_window()), std::make_pair(0x646464u, 0xDCDCDCu));
    // Re-enabled so the fixture is left as it was created.
    t.date.enable(true);
}

TEST(gui_date_control, press_on_the_button_and_release_on_the_indicator_does_nothing)
{
    field_dialog t;
    t.restyle(t.date, 0, 1);
    t.date.indicator = 0;
    using platform::simulate::mouse;
    using platform::simulate::mouse_action;
    // The pointer is moved first, so the press lands on the button.
    mouse(mouse_action::move, centre_of(t.date, t.date.buttons[0]->rect));
    mouse(mouse_action::left_down, centre_of(t.date, t.date.buttons[0]->rect));
    // Pressing the button records it as item 0 before any release.
    EXPECT_EQ(t.date.pressed_item, 0);
    mouse(mouse_action::move, centre_of(t.date, t.date.indicator_rect));
    // The release lands off the pressed item, so no action follows: the indicator stays 0 and no
    // calendar opens.
    mouse(mouse_action::left_up, centre_of(t.date, t.date.indicator_rect));
    pump_for(std::chrono::milliseconds(10));
    EXPECT_EQ(t.date.pressed_item, -1);
    EXPECT_EQ(t.date.indicator, 0);
    EXPECT_FALSE(t.date.open_popup());
}

TEST(gui_date_control, a_day_chosen_in_the_calendar_comes_back_once)
{
    field_dialog t;
    t.restyle(t.date, 0, 1);
    core::date_time start;
    // 28 February 2024. Since 2024 is a leap year, the next day is 29 February, not 1 March.
    start.set_date(2024, 2, 28);
    t.date.set_date(start);
    t.date.indicator = 0;
    click(centre_of(t.date, t.date.buttons[0]->rect));
    pump_for(std::chrono::milliseconds(20));
    gui_populate_date_wnd* popup = t.date.open_popup();
    ASSERT_TRUE(popup);
    // At the control's screen top-left, the calendar's full size, showing the date.
    EXPECT_EQ(popup->window_rect().left, t.date.window_rect().left);
    EXPECT_EQ(popup->window_rect().top, t.date.window_rect().top);
    EXPECT_GT(popup->client_rect().width(), 100);
    platform::system_time shown;
    popup->calendar.send_message(platform::mcm::get_cur_sel, 0, platform::lparam(&shown));
    // The selection is packed as yyyymmdd: 2024*10000 + 2*100 + 28 = 20240228.
    EXPECT_EQ(shown.year * 10000 + shown.month * 100 + shown.day, 20240228);
    gallery::save(popup->grab_client(), "date_calendar_popup.png");
    // Cleared after the pop-up is open, so only the commands caused by choosing a day are counted.
    t.dialog.commands.clear();
    // The next day with the keyboard, chosen with Enter.
    popup->calendar.set_focus();
    key_press(platform::input::vk::right);
    key_press(platform::input::vk::return_);
    // Waits up to 3 seconds for the pop-up to close.
    EXPECT_TRUE(pump_until([&] { return !t.date.open_popup(); }, std::chrono::seconds(3)));
    EXPECT_EQ(t.date.date.year() * 10000 + t.date.date.month() * 100 + t.date.date.day(), 20240229);
    // The chosen day carries no time of day.
    EXPECT_EQ(t.date.date.hour(), 0);
    // Choosing a day sets the indicator to 1.
    EXPECT_EQ(t.date.indicator, 1);
    const std::vector<pressed_item_dialog::command> v = t.dialog.value_commands();
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].id, date_id);
    EXPECT_EQ(v[0].code, platform::bn::clicked);
    // During its single value notification the field reports pressed_item 2000. It is back to -1
    // once the notification has been handled.
    EXPECT_EQ(v[0].pressed_item, 2000);
    EXPECT_EQ(t.date.pressed_item, -1);
    // The focus returns to the field after the pop-up closes.
    EXPECT_EQ(platform::get_focus(), t.date.handle());
    std::wstring text;
    t.date.get_text(text);
    EXPECT_EQ(text, t.date.date.format(0));
}

TEST(gui_date_control, escape_or_the_focus_leaving_closes_the_calendar_unchanged)
{
    field_dialog t;
    core::date_time start;
    start.set_date(2023, 7, 14);
    t.date.set_date(start);
    // way 0 closes with Escape. way 1 moves the focus to the "Other" button. Each pass clears the
    // log and opens a fresh pop-up.
    for (int way : {0, 1}) {
        t.dialog.commands.clear();
        // Opens the calendar directly, without clicking the button.
        t.date.open_calendar();
        pump_for(std::chrono::milliseconds(20));
        gui_populate_date_wnd* popup = t.date.open_popup();
        ASSERT_TRUE(popup);
        popup->calendar.set_focus();
        key_press(platform::input::vk::down); // moves the calendar's selection only
        if (way == 0)
            key_press(platform::input::vk::escape);
        else
            t.other.set_focus();
        EXPECT_TRUE(pump_until([&] { return !t.date.open_popup(); }, std::chrono::seconds(3))) << way;
        // 20230714 is the start date packed as yyyymmdd; the date moved by Down is discarded.
        EXPECT_EQ(t.date.date.year() * 10000 + t.date.date.month() * 100 + t.date.date.day(), 20230714) << way;
        // Closing without choosing sends no command with lParam 0.
        EXPECT_TRUE(t.dialog.value_commands().empty()) << way;
    }
}

// Typing into the focused time edit through platform input.
struct time_case
{
    tl layout;
    int h, m, s;                  // the value before
    int field;                    // the field selected first
    std::vector<int> keys;        // virtual keys
    std::wstring text;            // the edit's text after
    int eh, em, es;               // the value after
    int notifications;            // WM_COMMANDs with lParam 0
};

TEST(gui_time_control, keystrokes_per_layout_give_text_and_value)
{
    namespace vk = platform::input::vk;
    // Fields are numbered 0 hour, 1 minute, 2 second and 3 AM/PM designator. Each key that changes
    // the value sends one value notification. A single digit is shown padded with a space, as in "
    // 3". "25" is no hour, so only the 5 is kept. In the 12-hour layouts, typing 12 gives 12 for
    // PM and 0 for AM, and P or A moves the hour by 12 (9 gives 21, 12:30 gives 0:30). Right from
    // the last field wraps to the hour, and Left from the hour wraps to the designator.
    const std::vector<time_case> cases = {
        {tl::hour_24, 10, 20, 30, 0, {'0', '9'}, L"09:20:30", 9, 20, 30, 2},
        {tl::hour_24, 10, 20, 30, 0, {'2', '5'}, L" 5:20:30", 5, 20, 30, 2},
        {tl::hour_24, 10, 20, 30, 0, {'3'}, L" 3:20:30", 3, 20, 30, 1},
        {tl::hour_24, 10, 20, 30, 1, {'6'}, L"10: 6:30", 10, 6, 30, 1},
        {tl::hour_24, 10, 20, 30, 2, {'5', '9'}, L"10:20:59", 10, 20, 59, 2},
        {tl::designator_after, 19, 0, 0, 0, {'7'}, L" 7:00:00 PM", 19, 0, 0, 1},
        {tl::designator_after, 13, 0, 0, 0, {'1', '2'}, L"12:00:00 PM", 12, 0, 0, 2},
        {tl::designator_after, 1, 0, 0, 0, {'1', '2'}, L"12:00:00 AM", 0, 0, 0, 2},
        {tl::designator_after, 9, 15, 0, 3, {'P'}, L" 9:15:00 PM", 21, 15, 0, 1},
        {tl::designator_after, 12, 30, 0, 3, {'A'}, L"12:30:00 AM", 0, 30, 0, 1},
        {tl::designator_before, 9, 15, 0, 3, {'P'}, L"PM  9:15:00", 21, 15, 0, 1},
        // Arrows move and wrap; other keys, Backspace and Delete change nothing.
        {tl::hour_24, 10, 20, 30, 2, {vk::right, '4'}, L" 4:20:30", 4, 20, 30, 1},
        {tl::designator_after, 10, 20, 30, 0, {vk::left, 'P'}, L"10:20:30 PM", 22, 20, 30, 1},
        {tl::hour_24, 10, 20, 30, 0, {vk::back, vk::delete_, 'X', vk::space}, L"10:20:30", 10, 20, 30, 0},
    };
    int index = 0;
    for (const time_case& c : cases) {
        // A fresh dialog for each case, so its layout is in place before the windows are created.
        field_dialog t(1.0, c.layout);
        core::date_time v = core::date_time::at_time_of_day(c.h, c.m, c.s);
        t.time.set_time(v);
        t.time.edit().set_focus();
        pump_for(std::chrono::milliseconds(10));
        // Focusing the edit always selects the hour first. select_field then picks the case's
        // starting field.
        EXPECT_EQ(t.time.edit().current_field(), 0) << index;
        t.time.edit().select_field(c.field);
        // Cleared after set_time and focusing, so only the typed keys' notifications are counted.
        t.dialog.commands.clear();
        for (int k : c.keys)
            key_press(k);
        pump_for(std::chrono::milliseconds(10));
        std::wstring text;
        t.time.get_text(text);
        EXPECT_EQ(text, c.text) << index;
        const core::date_time& after = t.time.edit().editor.value;
        // Packed as hhmmss: 10:20:30 becomes 102030.
        EXPECT_EQ(after.hour() * 10000 + after.minute() * 100 + after.second(), c.eh * 10000 + c.em * 100 + c.es)
            << index;
        // The date part stays at year 1899 however the time of day changes.
        EXPECT_EQ(after.year(), 1899);
        const std::vector<pressed_item_dialog::command> sent = t.dialog.value_commands();
        EXPECT_EQ(int(sent.size()), c.notifications) << index;
        for (const pressed_item_dialog::command& s : sent) {
            EXPECT_EQ(s.id, time_id);
            // Each value notification from the time field reports pressed_item 2000, like a day
            // chosen in the calendar.
            EXPECT_EQ(s.pressed_item, 2000);
        }
        ++index;
    }
}

TEST(gui_time_control, clicks_select_whole_fields_and_right_clicks_do_nothing)
{
    field_dialog t(1.0, tl::designator_after);
    t.time.set_time(core::date_time::at_time_of_day(9, 5, 7));
    pump_for(std::chrono::milliseconds(10));
    gui_time_control_edit& e = t.time.edit();
    // Where a character is: the probe gives its x through EM_CHARFROMPOS.
    const auto x_of = [&](int position) {
        const platform::rect c = e.client_rect();
        for (int x = 0; x < c.width(); ++x)
            if (int(e.send_message(platform::em::char_from_pos, 0, platform::make_lparam(x, c.height() / 2)) &
                    0xFFFF) >= position)
                return x;
        return c.width() - 1;
    };
    // Clicks at half the client height. Each x below is one past the boundary, so the click falls
    // inside the character rather than on its edge.
    const int y = e.client_rect().height() / 2;
    // In " 9:05:07 AM", position 6 is the '0' of the seconds.
    click(e.client_to_screen({x_of(6) + 1, y})); // the first second digit
    pump_for(std::chrono::milliseconds(10));
    EXPECT_EQ(platform::get_focus(), e.handle());
    EXPECT_EQ(e.current_field(), 2);
    std::wstring text;
    t.time.get_text(text);
    EXPECT_EQ(text, L" 9:05:07 AM"); // the hour padded once clicked
    // Position 5 is the ':' after the minutes; a click on a separator selects the field before it.
    click(e.client_to_screen({x_of(5) + 1, y})); // the separator after the minutes
    pump_for(std::chrono::milliseconds(10));
    EXPECT_EQ(e.current_field(), 1);
    // A click after the text selects the designator, the last field.
    click(e.client_to_screen({e.client_rect().width() - 2, y})); // after the end
    pump_for(std::chrono::milliseconds(10));
    EXPECT_EQ(e.current_field(), 3);
    // A right press and release at the hour digit leave the selection and the text as they were.
    platform::simulate::mouse(platform::simulate::mouse_action::right_down, e.client_to_screen({x_of(1), y}));
    platform::simulate::mouse(platform::simulate::mouse_action::right_up, e.client_to_screen({x_of(1), y}));
    pump_for(std::chrono::milliseconds(10));
    EXPECT_EQ(e.current_field(), 3);
    t.time.get_text(text);
    EXPECT_EQ(text, L" 9:05:07 AM");
}

TEST(gui_time_control, indicator_click_and_colours)
{
    field_dialog t;
    t.restyle(t.time, 1, 1);
    ASSERT_TRUE(t.time.skin_part);
    const platform::rect c = t.time.client_rect();
    // Border and indicator together put the time edit at 22, as for the date field.
    EXPECT_EQ(t.time.edit_rect, (platform::rect{22, 2, c.width() - 21, c.height() - 2}));
    EXPECT_EQ(t.time.back_color_disabled, 0xDCDCDCu);
    t.time.set_indicator(0);
    EXPECT_EQ(edit_colours(t.time, t.time.edit()).first, 0xA0A0A0u);
    for (int before : {0, 1, 2}) {
        t.time.indicator = before;
        // b = 4 because border 1 shifts the indicator rectangle by the border.
        click(centre_of(t.time, t.time.indicator_rect, 4));
        pump_for(std::chrono::milliseconds(10));
        // The indicator toggles as in the date field: 1 goes to 0, and 0 or 2 goes to 1.
        EXPECT_EQ(t.time.indicator, before == 1 ? 0 : 1) << before;
    }
    t.time.indicator = 1;
    EXPECT_EQ(edit_colours(t.time, t.time.edit()).first, 0u);
}

// The picture: frame, white edit, indicator icon and calendar button read back.
TEST(date_time_gallery, dark_fields_at_both_scales)
{
    for (double scale : {1.0, 2.0}) {
        // Each scale builds its own dialog, with the 12-hour layout.
        field_dialog t(scale, tl::designator_after);
        t.restyle(t.date, 1, 1);
        t.restyle(t.time, 1, 1);
        core::date_time day;
        day.set_date(2024, 12, 31);
        t.date.set_date(day);
        // The date shows indicator 1 and the time shows indicator 0, so both indicator icons
        // appear in the picture.
        t.date.indicator = 1;
        t.time.set_time(core::date_time::at_time_of_day(21, 45, 0));
        t.time.indicator = 0;
        t.date.repaint();
        t.time.repaint();
        pump_for(std::chrono::milliseconds(50));
        platform::bitmap shot = t.dialog.grab_client();
        gallery::save(shot, "date_time_" + gallery::scale_name(scale) + ".png");
        for (date_time_field* f : {static_cast<date_time_field*>(&t.date), static_cast<date_time_field*>(&t.time)}) {
            // The field's client rectangle in dialog coordinates. Stored rectangles are on the
            // bordered picture, so they are shifted by -4 to get here.
            const platform::rect r = owner_drawing::rect_in_parent(*f, 0);
            // The edit's white background inside, the dialog's grey 60 well
            // outside the border, never red.
            const platform::rect e = f->edit_rect;
            EXPECT_EQ(pixel_at(shot, r.left + e.right - 2, r.top + e.bottom - 2), colour_px(0xFFFFFF));
            // Six pixels above and left of the client area lies outside the 4-pixel border, where
            // only the dialog background shows.
            EXPECT_EQ(pixel_at(shot, r.left - 6, r.top - 6), (px{60, 60, 60, 255}));
            // This row is the picture's top row, the outermost line of the border.
            for (int x = r.left - 4; x < r.right + 4; ++x)
                ASSERT_NE(pixel_at(shot, x, r.top - 4), (px{0, 0, 255, 255}));
            // The indicator icon is drawn where its rectangle says.
            const platform::rect ind = f->indicator_rect;
            bool drawn = false;
            // Any pixel in the indicator rectangle that is neither edit white nor dialog grey
            // counts as the icon.
            for (int y = ind.top; y < ind.bottom && !drawn; ++y)
                for (int x = ind.left; x < ind.right && !drawn; ++x) {
                    const px p = pixel_at(shot, r.left - 4 + x, r.top - 4 + y);
                    drawn = p != colour_px(0xFFFFFF) && p != (px{60, 60, 60, 255});
                }
            EXPECT_TRUE(drawn);
        }
        // The calendar button: its gradient, not the edit's white.
        const platform::rect b = t.date.buttons[0]->rect;
        const platform::rect r = owner_drawing::rect_in_parent(t.date, 0);
        // Samples 2 pixels in and 1 down from the button's top-left, converted from picture to
        // dialog coordinates.
        EXPECT_NE(pixel_at(shot, r.left - 4 + b.left + 2, r.top - 4 + b.top + 1), colour_px(0xFFFFFF));
    }
}

} // namespace
} // namespace vemi
