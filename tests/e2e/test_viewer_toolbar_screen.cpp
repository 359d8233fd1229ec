// The viewer toolbar in the real program on two monitors (the second one
// shows only a viewer page): LAYOUT's "Tiling" popup driven by keys makes
// four cells, the zoom button zooms the active one and restores the grid,
// unchecking "Studies" in the "Visible" menu moves the later widgets left,
// and the hidden widget is saved at quit ("Viewer 1" / "Toolbar items" /
// "Main") and stays hidden after a restart.  Each screenshot goes to
// e2e_output.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

// Last: it brings Xlib, whose macros clash with other headers.
#include "journey_screen.h"
#include "x_monitors.h"

namespace {

using namespace vemi::testing::e2e;
namespace fs = std::filesystem;

// The second monitor's page at display scale 1: the toolbar's top edge on
// the screen, found from the first row of pixels of the glyph grey.
constexpr int monitor_x = 1024;
constexpr int toolbar_glyph_grey = 173;

fs::path output_folder()
{
    const fs::path out = fs::path(VEMI_BINARY_DIR) / "e2e_output";
    fs::create_directories(out);
    return out;
}

const char* const two_monitor_settings =
    "<?xml version='1.0' encoding='UTF-8'?>\n<root><key>Monitors</key><dict><key>Real</key><array>"
    "<dict><key>Active</key><integer>1</integer><key>Pages</key><array><string>DATABASE</string>"
    "<string>VIEWER</string></array><key>LabelIndex</key><integer>0</integer></dict>"
    "<dict><key>Active</key><integer>1</integer><key>Pages</key><array><string>VIEWER</string></array>"
    "<key>LabelIndex</key><integer>1</integer></dict></array></dict></root>\n";

// A program folder: the program (linked) and its settings file.
struct toolbar_program
{
    fs::path root, bin;

    bool make()
    {
        std::string pattern = "/tmp/vemi_e2e_toolbar_XXXXXX";
        if (!::mkdtemp(pattern.data()))
            return false;
        root = pattern;
        bin = root / "bin";
        fs::create_directories(bin);
        std::error_code error;
        fs::create_hard_link(VEMI_EXECUTABLE, bin / "vemi", error);
        if (error)
            fs::copy_file(VEMI_EXECUTABLE, bin / "vemi");
        std::ofstream(bin / "vemi_settings.xml") << two_monitor_settings;
        return true;
    }
    std::string settings() const { return read_file((bin / "vemi_settings.xml").string()); }
    ~toolbar_program()
    {
        std::error_code error;
        if (!root.empty())
            fs::remove_all(root, error);
    }
};

struct screen_pixel
{
    int r, g, b;
};

screen_pixel at(Display* display, int x, int y)
{
    const unsigned long p = pixel_at(display, DefaultRootWindow(display), x, y);
    return {int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)};
}

bool is_glyph(const screen_pixel& p)
{
    return p.r == toolbar_glyph_grey && p.g == toolbar_glyph_grey && p.b == toolbar_glyph_grey;
}

// The x (screen) of the first glyph-grey pixel along row y from x0 to x1,
// or -1.
int first_glyph(Display* display, int y, int x0, int x1)
{
    for (int x = x0; x < x1; ++x)
        if (is_glyph(at(display, x, y)))
            return x;
    return -1;
}

// The top of the second monitor's toolbar: one row below the frame's menu
// bar, whose bottom edge is the first black row at x; the line under row 1
// lies 34 rows lower.  -1 when that line is not there.
int toolbar_top(Display* display)
{
    const int x = monitor_x + 500;
    for (int y = 0; y < 200; ++y) {
        const screen_pixel p = at(display, x, y);
        if (p.r == 0 && p.g == 0 && p.b == 0) {
            const screen_pixel line = at(display, x, y + 35);
            return line.r == 0 && line.g == 0 && line.b == 0 ? y + 1 : -1;
        }
    }
    return -1;
}

// The number of runs of black pixels at least `shortest` long along the
// line from (x0, y0) to (x1, y1), horizontal or vertical: the black insides
// of the view cells it crosses.
int black_runs(Display* display, int x0, int y0, int x1, int y1, int shortest = 150)
{
    int runs = 0, length = 0;
    const int steps = std::max(x1 - x0, y1 - y0);
    for (int i = 0; i < steps; ++i) {
        const int x = x0 + (x1 > x0 ? i : 0), y = y0 + (y1 > y0 ? i : 0);
        const screen_pixel p = at(display, x, y);
        if (p.r == 0 && p.g == 0 && p.b == 0) {
            if (++length == shortest)
                ++runs;
        } else {
            length = 0;
        }
    }
    return runs;
}

void keys(const x_display& x, const std::string& names)
{
    run_shell("DISPLAY=" + x.name + " xdotool key --delay 150 " + names);
}

Window start_program(const x_display& x, child_process& program, const toolbar_program& folder,
                     const std::string& errors)
{
    program.adopt(start_with_errors((folder.bin / "vemi").string(), x.name, errors));
    if (program.pid() <= 0)
        return 0;
    Window frame = 0;
    poll_until([&] { return (frame = find_window(x.display.get(), "VEMI")) != 0; }, 30s);
    return frame;
}

TEST(viewer_toolbar_screen, layout_tiling_zoom_and_visible_on_the_second_monitor)
{
    const fs::path out = output_folder();
    toolbar_program folder;
    ASSERT_TRUE(folder.make());
    x_display x;
    ASSERT_TRUE(x.open("2048x768x24")) << "Xvfb did not start";
    Display* display = x.display.get();
    ASSERT_TRUE(split_into_two_monitors(display, 1024, 768)) << "the server took no RandR monitors";
    child_process program;
    const Window frame = start_program(x, program, folder, (out / "viewer_toolbar_stderr.txt").string());
    ASSERT_NE(frame, 0u) << "the program showed no frame";

    int top = -1;
    ASSERT_TRUE(poll_until([&] { return (top = toolbar_top(display)) >= 0; }, 30s))
        << "no toolbar on the second monitor";
    wait_until_still(display);
    EXPECT_EQ(screenshot(x.name, (out / "viewer_toolbar_1_rows.png").string()), 0);
    const int row1 = top + 17;
    // Row 1: the gear (x 0), Studies (x 44), Layout's arrange button (x 140 + 7).
    EXPECT_EQ(first_glyph(display, row1, monitor_x, monitor_x + 44) >= 0, true) << "the gear";
    const int arrange_x = monitor_x + 147;
    EXPECT_GE(first_glyph(display, row1, monitor_x + 140, monitor_x + 200), arrange_x) << "Layout after Studies";

    // LAYOUT > Tiling > "2 X 2", chosen with the keys in the popup.
    ASSERT_NE(open_popup_at(x, arrange_x + 20, row1), 0u) << "no Layout pop-up";
    EXPECT_EQ(screenshot(x.name, (out / "viewer_toolbar_2_tiling_menu.png").string()), 0);
    keys(x, "Down Down Down Down Down Down Return");
    // The views: right of the history bar (x 140), left of the info box.
    const int left = monitor_x + 150, right = 2048 - 210, upper = top + 130, lower = 768 - 120;
    const int middle_x = left + (right - left) / 4;
    const auto cells = [&](int across, int down) {
        return black_runs(display, left, upper, right, upper) == across &&
               black_runs(display, middle_x, top + 75, middle_x, lower) == down;
    };
    EXPECT_TRUE(poll_until([&] { return cells(2, 2); }, 20s)) << "four cells";
    wait_until_still(display);
    EXPECT_EQ(screenshot(x.name, (out / "viewer_toolbar_3_tiling_2x2.png").string()), 0);
    // Row 2 holds the 2D view's widgets now: the image tiling button's light
    // picture at its left end.
    bool light = false;
    for (int px = monitor_x + 7; px < monitor_x + 40 && !light; ++px)
        light = at(display, px, top + 35 + 17).r > 150;
    EXPECT_TRUE(light) << "row 2";

    // Zoom the active cell, then restore the grid.
    const int zoom_x = monitor_x + 192 + 16;
    click_at(x, zoom_x, row1);
    EXPECT_TRUE(poll_until([&] { return cells(1, 1); }, 20s)) << "one cell fills the layout";
    wait_until_still(display);
    EXPECT_EQ(screenshot(x.name, (out / "viewer_toolbar_4_zoomed.png").string()), 0);
    click_at(x, zoom_x, row1);
    EXPECT_TRUE(poll_until([&] { return cells(2, 2); }, 20s)) << "the grid is back";
    wait_until_still(display);
    EXPECT_EQ(screenshot(x.name, (out / "viewer_toolbar_5_restored.png").string()), 0);

    // "Visible": uncheck "Studies" (the second item); Layout moves left to 44.
    const Window visible_menu = open_popup_at(x, 2048 - 10, top + 35);
    ASSERT_NE(visible_menu, 0u) << "no Visible menu";
    EXPECT_EQ(screenshot(x.name, (out / "viewer_toolbar_6_visible_menu.png").string()), 0);
    keys(x, "Down Down Return");
    EXPECT_TRUE(poll_until([&] { return !window_is_mapped(display, visible_menu); }, 10s)) << "the menu stayed";
    EXPECT_TRUE(poll_until([&] { return first_glyph(display, row1, monitor_x + 147, monitor_x + 167) == -1; }, 20s))
        << "Layout stayed at x 140";
    wait_until_still(display);
    EXPECT_EQ(screenshot(x.name, (out / "viewer_toolbar_7_studies_hidden.png").string()), 0);
    // The arrange button's glyph now starts where Studies' cross was.
    const int moved = first_glyph(display, row1, monitor_x + 44, monitor_x + 140);
    EXPECT_GE(moved, monitor_x + 44 + 7) << "Layout moved left";
    EXPECT_LT(moved, monitor_x + 44 + 7 + 20);
    // Where the arrange button was, the hanging-protocol button now shows
    // its disabled picture (no patient), no light glyph.
    EXPECT_EQ(first_glyph(display, row1, monitor_x + 147, monitor_x + 167), -1) << "Layout left x 140";

    std::optional<int> status = quit_through_question(x, frame, program);
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    // "Viewer 1" / "Toolbar items" / "Main" holds "STUDIES".
    const std::string saved = folder.settings();
    const auto group = saved.find("<key>Viewer 1</key>");
    ASSERT_NE(group, std::string::npos) << saved;
    const auto items = saved.find("<key>Toolbar items</key>", group);
    const auto main = saved.find("<key>Main</key>", items);
    ASSERT_NE(main, std::string::npos) << saved;
    const std::string hidden = "<key>Main</key><array><string>STUDIES</string></array>";
    EXPECT_EQ(saved.compare(main, hidden.size(), hidden), 0) << saved.substr(main, 80);

    // After a restart Studies stays hidden on the second monitor.
    const Window again = start_program(x, program, folder, (out / "viewer_toolbar_restart_stderr.txt").string());
    ASSERT_NE(again, 0u);
    ASSERT_TRUE(poll_until([&] { return (top = toolbar_top(display)) >= 0; }, 30s));
    const int row1_again = top + 17;
    EXPECT_TRUE(poll_until([&] { return first_glyph(display, row1_again, monitor_x + 44, monitor_x + 140) >= 0; }, 20s));
    wait_until_still(display);
    EXPECT_EQ(screenshot(x.name, (out / "viewer_toolbar_8_restarted.png").string()), 0);
    const int restarted = first_glyph(display, row1_again, monitor_x + 44, monitor_x + 140);
    EXPECT_GE(restarted, monitor_x + 44 + 7) << "Layout right after the gear";
    EXPECT_LT(restarted, monitor_x + 44 + 7 + 20);
    status = quit_through_question(x, again, program);
    ASSERT_TRUE(status.has_value()) << "the program did not end";
}

} // namespace
