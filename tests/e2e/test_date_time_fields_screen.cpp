// The date and time fields and a button group on a private X server, driven
// by xdotool as a user would: pick the next day in the calendar pop-up, type
// an hour, click a group item.  The dialog logs the WM_COMMANDs it receives;
// screenshots go beside the test output.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

// Last: it brings Xlib, whose macros clash with other headers.
#include "x_session.h"

namespace {

using namespace vemi::testing::e2e;

std::string read_text(const std::string& path)
{
    return read_file(path);
}

struct point
{
    int x = 0, y = 0;
};

// "name=x,y" in the ready line.
point point_after(const std::string& line, const std::string& name)
{
    point p;
    const std::size_t at = line.find(name + "=");
    if (at != std::string::npos)
        std::sscanf(line.c_str() + at + name.size() + 1, "%d,%d", &p.x, &p.y);
    return p;
}

TEST(date_time_fields_screen, xdotool_picks_a_date_types_a_time_and_clicks_an_item)
{
    const std::filesystem::path dir = std::filesystem::path(VEMI_BINARY_DIR) / "e2e_output";
    std::filesystem::create_directories(dir);
    x_display x;
    ASSERT_TRUE(x.open()) << "Xvfb did not start";
    const std::string output = (dir / "date_time_fields.txt").string();
    std::filesystem::remove(output);
    child_process program(start_on_display(VEMI_DATE_TIME_PROGRAM, x.name, output.c_str()));
    ASSERT_GT(program.pid(), 0);
    ASSERT_TRUE(poll_until([&] { return read_text(output).find("ready") != std::string::npos; }, 20s));
    const std::string text = read_text(output);
    const std::string ready = text.substr(text.find("ready"));
    const point calendar = point_after(ready, "calendar"), hour = point_after(ready, "hour"),
                item = point_after(ready, "item");
    ASSERT_GT(calendar.x, 0);
    const auto shot = [&](const std::string& name) {
        run(x.name, "import -window root '" + (dir / name).string() + "'");
    };
    const auto at = [](point p) { return std::to_string(p.x) + " " + std::to_string(p.y); };
    wait_until_still(x.display.get());
    shot("date_time_fields_0_start.png");

    // The calendar opens on the field; the next day is chosen with the keyboard.
    const std::vector<Window> before = mapped_windows(x.display.get());
    ASSERT_EQ(run(x.name, "xdotool mousemove " + at(calendar) + " click 1"), 0);
    EXPECT_NE(wait_for_new_window(x.display.get(), before), 0u) << "no calendar";
    wait_until_still(x.display.get());
    shot("date_time_fields_1_calendar.png");
    ASSERT_EQ(run(x.name, "xdotool key Right Return"), 0);
    EXPECT_TRUE(poll_until([&] { return read_text(output).find("date=2024-02-29") != std::string::npos; }, 10s))
        << read_text(output);
    EXPECT_NE(read_text(output).find("command id=300 code=0 lparam=0 pressed=2000"), std::string::npos);
    wait_until_still(x.display.get());
    shot("date_time_fields_2_date_picked.png");

    // The hour typed as 0 then 9.
    ASSERT_EQ(run(x.name, "xdotool mousemove " + at(hour) + " click 1"), 0);
    wait_until_still(x.display.get());
    ASSERT_EQ(run(x.name, "xdotool type --delay 150 09"), 0);
    EXPECT_TRUE(poll_until([&] { return read_text(output).find("time=09:20:30") != std::string::npos; }, 10s))
        << read_text(output);
    EXPECT_NE(read_text(output).find("command id=301 code=0 lparam=0 pressed=2000"), std::string::npos);
    wait_until_still(x.display.get());
    shot("date_time_fields_3_time_typed.png");

    // The group's third item.
    ASSERT_EQ(run(x.name, "xdotool mousemove " + at(item) + " sleep 0.3 click 1"), 0);
    EXPECT_TRUE(poll_until([&] { return read_text(output).find("selected=2") != std::string::npos; }, 10s))
        << read_text(output);
    EXPECT_NE(read_text(output).find("command id=302 code=0 lparam=window"), std::string::npos);
    wait_until_still(x.display.get());
    shot("date_time_fields_4_item_clicked.png");
    program.terminate();
}

} // namespace
