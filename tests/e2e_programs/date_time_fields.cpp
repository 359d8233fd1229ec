// A test program: a dark-theme dialog ("VEMI fields") with a date field
// (indicator shown, starting at 2024-02-28), a 24-hour time field (starting
// at 10:20:30) and a three-item button group.  Once painted it prints
// "ready" with the screen points of the calendar button, the time's hour and
// the group's third item; then every WM_COMMAND the dialog receives as a line
// "command id=<id> code=<code> lparam=<0|window> pressed=<pressed_item>"
// followed by "value date=<yyyy-mm-dd> time=<hh:mm:ss> selected=<item>".
// It runs until the dialog is closed (IDCANCEL).

#include "core/application.h"
#include "core/text/localisation_table.h"
#include "gui/gui_button_group.h"
#include "gui/gui_dark_black_theme.h"
#include "gui/gui_date_control.h"
#include "gui/gui_dialog.h"
#include "gui/gui_time_control.h"
#include "platform/application.h"
#include "platform/control_messages.h"
#include "platform/dialog_template.h"
#include "support/gui_loop.h"

#include <cstdio>

namespace {

namespace platform = vemi::platform;

// Each id matches one template entry and is what command_id reports in WM_COMMAND, which picks
// whose pressed_item gets printed.
constexpr int date_id = 300, time_id = 301, group_id = 302;

// Logs every command from its three subclassed controls. closed is the flag main's loop polls; it
// is set just before destroy() on OK, Cancel or close.
class fields_dialog final : public vemi::gui_dialog
{
public:
    vemi::gui_date_control date;
    vemi::gui_time_control time;
    vemi::gui_button_group group;
    bool closed = false;

    platform::lresult on_message(platform::message& msg) override
    {
        if (msg.number == platform::wm::command) {
            const int id = platform::command_id(msg);
            if (id == platform::id_cancel || id == platform::id_ok) {
                closed = true;
                destroy();
                return 0;
            }
            // pressed_item is read before the base handler runs, so it shows what the control held
            // when it sent the command; -1 marks any other id.
            int pressed = -1;
            if (id == date_id)
                pressed = date.pressed_item;
            else if (id == time_id)
                pressed = time.pressed_item;
            else if (id == group_id)
                pressed = group.pressed_item;
            // The base handler runs first, so the "value" line shows the state after the command
            // has been handled.
            const platform::lresult r = vemi::gui_dialog::on_message(msg);
            const vemi::core::date_time& t = time.edit().editor.value;
            std::printf("command id=%d code=%d lparam=%s pressed=%d\n", id, platform::command_code(msg),
                        msg.l == 0 ? "0" : "window", pressed);
            std::printf("value date=%04d-%02d-%02d time=%02d:%02d:%02d selected=%d\n", date.date.year(),
                        date.date.month(), date.date.day(), t.hour(), t.minute(), t.second(),
                        group.get_selected_item());
            std::fflush(stdout);
            return r;
        }
        if (msg.number == platform::wm::close) {
            closed = true;
            destroy();
            return 0;
        }
        return vemi::gui_dialog::on_message(msg);
    }
};

platform::dialog_template fields_template()
{
    platform::dialog_template t;
    t.style = platform::ws::popup | platform::ws::visible | platform::ws::caption;
    t.caption = L"VEMI fields";
    t.cx = 260;
    t.cy = 120;
    const std::uint32_t button = platform::ws::child | platform::ws::visible | platform::bs::owner_draw;
    t.controls.push_back({L"", date_id, L"Button", button, 12, 12, 110, 14});
    t.controls.push_back({L"", time_id, L"Button", button, 12, 44, 110, 14});
    t.controls.push_back({L"", group_id, L"Button", button, 12, 76, 200, 20});
    return t;
}

// Centre of r in w's client coordinates, moved up and left by b, then converted to screen.
// Example: r={10,20,30,40}, b=2 gives client (18,28).
platform::point centre(const platform::window& w, const platform::rect& r, int b)
{
    return w.client_to_screen({(r.left + r.right) / 2 - b, (r.top + r.bottom) / 2 - b});
}

} // namespace

int main(int argc, char** argv)
{
    platform::application qt(argc, argv);
    vemi::gui_dark_black_theme theme;
    fields_dialog d;
    // The layout is set on the editor before the dialog or the starting time exist.
    d.time.edit().editor.layout = vemi::core::date_time::time_layout::hour_24;
    if (!d.create_indirect(fields_template(), {}))
        return 3;
    d.set_theme(theme.general_100);
    // Subclassing needs the windows made by create_indirect, because item() looks them up by id.
    d.date.subclass(d.item(date_id));
    d.time.subclass(d.item(time_id));
    d.group.subclass(d.item(group_id));
    vemi::core::date_time start;
    start.set_date(2024, 2, 28);
    d.date.set_date(start);
    d.date.show_indicator = 1;
    d.date.border_style = 1;
    // Called after the indicator and border fields are set, so the skin is built with them.
    d.date.rebuild_skin();
    d.time.set_time(vemi::core::date_time::at_time_of_day(10, 20, 30));
    d.time.show_indicator = 1;
    d.time.indicator = 1;
    d.time.border_style = 1;
    d.time.rebuild_skin();
    // layout_rect is the group's window rectangle in dialog client coordinates. Example: window at
    // screen (500,300), 200x20, with the client origin at (480,260), gives {20,40,220,60}.
    const platform::rect g = d.group.window_rect();
    const platform::point g0 = d.screen_to_client({g.left, g.top});
    d.group.layout_rect = {g0.x, g0.y, g0.x + g.width(), g0.y + g.height()};
    for (const wchar_t* c : {L"Studies", L"Series", L"Images"})
        d.group.add_item(c, nullptr, 0);
    d.invalidate(true);
    // Runs once the loop is going; the 300 ms pump lets painting finish before any rect is read.
    vemi::testing::soon([&] {
        vemi::testing::pump_for(std::chrono::milliseconds(300));
        const platform::point cal = centre(d.date, d.date.buttons[0]->rect, d.date.border_pixels());
        const platform::rect e = d.time.edit_rect;
        // The hour point is 3 pixels inside the edit's left edge, halfway down, where hh:mm:ss
        // begins.
        const platform::point hour = d.time.client_to_screen({e.left + 3, (e.top + e.bottom) / 2});
        // items[2] is the third item added, "Images".
        const platform::point item = centre(d.group, d.group.items[2]->rect, 0);
        std::printf("ready calendar=%d,%d hour=%d,%d item=%d,%d\n", cal.x, cal.y, hour.x, hour.y, item.x, item.y);
        std::fflush(stdout);
    });
    // Pumps in 50 ms slices until on_message sets closed, so main returns after the dialog is
    // destroyed.
    while (!d.closed)
        vemi::testing::pump_for(std::chrono::milliseconds(50));
    return 0;
}
