// Two monitors on one wide virtual screen: the real program opens the
// primary frame in its main window and a secondary frame, captioned
// "VEMI 3.0", on the second monitor.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

// Last: Xlib's macros clash with other headers.
#include "x_monitors.h"

namespace vemi::testing::e2e {
namespace {

namespace fs = std::filesystem;

// Captures the whole root window, so both monitors, with ImageMagick's import; returns the shell's
// status, 0 on success.
int screenshot(const std::string& display, const fs::path& file)
{
    return run_shell("DISPLAY=" + display + " import -window root '" + file.string() + "'");
}

// Gives the program its own folder holding a copy of the binary and a settings file with both
// monitors active, splits a 2048 x 768 screen into two RandR monitors, then checks that the
// captioned frame fills the second monitor and the main window fills the first.
TEST(monitor_frames, second_active_monitor_gets_a_captioned_frame_at_its_left_edge)
{
    const fs::path out_dir = fs::path(VEMI_BINARY_DIR) / "e2e_output";
    fs::create_directories(out_dir);
    fs::remove(out_dir / "monitor_frames.png");

    // mkdtemp overwrites the XXXXXX in place, so the pattern must be a writable array; on failure
    // it returns null.
    char pattern[] = "/tmp/vemi_e2e_monitors_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const fs::path folder(pattern);
    const fs::path binary = folder / "vemi";
    std::error_code error;
    // A hard link fails across file systems, such as a /tmp on another device; the error_code
    // overload reports that instead of throwing, and the copy is the fallback.
    fs::create_hard_link(VEMI_EXECUTABLE, binary, error);
    if (error)
        fs::copy_file(VEMI_EXECUTABLE, binary);
    {
        // Both displays active.
        std::ofstream settings(folder / "vemi_settings.xml");
        // The Real array holds one dict per monitor, in order, each with Active set to 1.
        settings << "<?xml version='1.0' encoding='UTF-8'?>\n<root><key>Monitors</key><dict><key>Real</key><array>"
                    "<dict><key>Active</key><integer>1</integer></dict>"
                    "<dict><key>Active</key><integer>1</integer></dict></array></dict></root>\n";
    }

    x_display x;
    // The width holds two 1024-pixel monitors side by side, at 24-bit depth.
    ASSERT_TRUE(x.open("2048x768x24")) << "Xvfb did not start";
    Display* display = x.display.get();
    // The second monitor therefore starts at x 1024, which the placement checks below expect.
    ASSERT_TRUE(split_into_two_monitors(display, 1024, 768)) << "the server took no RandR monitors";

    const fs::path output = out_dir / "monitor_frames_stdout.txt";
    child_process program(start_on_display(binary.string().c_str(), x.name, output.string().c_str()));
    ASSERT_GT(program.pid(), 0);

    Window second = 0;
    ASSERT_TRUE(poll_until([&] { return (second = find_window(display, "VEMI 3.0")) != 0; }, 30s))
        << "no secondary frame appeared";
    // The frame is mapped before its last move and resize: wait for both.
    int left = -1, top = -1;
    XWindowAttributes attributes{};
    // Translating the frame's point 0,0 to root coordinates gives its client area's screen
    // position; left, top and attributes are captured by reference, so the failure message shows
    // the last values read.
    const auto placed = [&] {
        Window child = 0;
        XTranslateCoordinates(display, second, DefaultRootWindow(display), 0, 0, &left, &top, &child);
        XGetWindowAttributes(display, second, &attributes);
        return left == 1024 && attributes.height > 600;
    };
    EXPECT_TRUE(poll_until(placed, 10s)) << "the secondary frame's client area starts at x " << left << " and is "
                                         << attributes.height << " high";
    EXPECT_EQ(left, 1024);
    // A width of at most 1024 keeps the frame inside the second monitor.
    EXPECT_LE(attributes.width, 1024);
    EXPECT_GT(attributes.height, 600);
    // The main window stands on the first monitor.
    Window main = 0;
    ASSERT_TRUE(poll_until([&] { return (main = find_window(display, "VEMI")) != 0; }, 30s)) << "no main window";
    EXPECT_TRUE(poll_until(
        [&] {
            // Reuses attributes; the secondary frame's values are no longer needed at this point.
            XGetWindowAttributes(display, main, &attributes);
            return attributes.width == 1024;
        },
        10s))
        << "the main window is " << attributes.width << " wide";
    // Waiting for the screen to settle makes the screenshot show the windows where they finally
    // stand.
    wait_until_still(display);
    EXPECT_EQ(screenshot(x.name, out_dir / "monitor_frames.png"), 0);
    // The program is stopped before its folder, holding its binary and settings, is removed.
    program.terminate();
    fs::remove_all(folder);
}

// The mapped top-level windows other than `except` whose top-left lies below
// y = 10 (the dropped-down menus), left to right.
std::vector<XWindowAttributes> popups(Display* display, const std::vector<Window>& except)
{
    std::vector<XWindowAttributes> out;
    for (Window w : mapped_windows(display)) {
        if (std::find(except.begin(), except.end(), w) != except.end())
            continue;
        XWindowAttributes a{};
        // Windows starting above y 10 and tiny ones under 21 x 11 pixels are skipped; the result
        // keeps the order mapped_windows gives.
        if (XGetWindowAttributes(display, w, &a) && a.y >= 10 && a.width > 20 && a.height > 10)
            out.push_back(a);
    }
    return out;
}

// One menu-bar button's rectangle in screen coordinates, as the menu bar program prints it.
struct button_rect
{
    int x = 0, y = 0, width = 0, height = 0;
};

// Each word "button" is followed by an index, which is read and dropped, then x, y, width and
// height: "button 1 40 0 60 20" gives {40, 0, 60, 20}.
std::vector<button_rect> read_buttons(const std::string& text)
{
    std::vector<button_rect> out;
    std::istringstream in(text);
    for (std::string word; in >> word;) {
        if (word != "button")
            continue;
        int index = 0;
        button_rect r;
        in >> index >> r.x >> r.y >> r.width >> r.height;
        out.push_back(r);
    }
    return out;
}

int move_and_click(const std::string& display, int x, int y, bool click)
{
    // One xdotool call moves the pointer and, when click is set, presses button 1 there.
    return run_shell("DISPLAY=" + display + " xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) +
                     (click ? " click 1" : ""));
}

TEST(monitor_frames, menu_bar_opens_a_menu_and_slides_to_the_next_one)
{
    const fs::path out_dir = fs::path(VEMI_BINARY_DIR) / "e2e_output";
    fs::create_directories(out_dir);
    for (const char* old : {"menu_bar_first_open.png", "menu_bar_slid.png"})
        fs::remove(out_dir / old);
    x_display x;
    ASSERT_TRUE(x.open()) << "Xvfb did not start";
    Display* display = x.display.get();
    const fs::path output = out_dir / "menu_bar_stdout.txt";
    child_process program(start_on_display(VEMI_MONITOR_MENU_BAR_PROGRAM, x.name, output.string().c_str()));
    ASSERT_GT(program.pid(), 0);
    ASSERT_TRUE(poll_until([&] { return read_file(output.string()).find("ready") != std::string::npos; }, 30s));
    const std::vector<button_rect> buttons = read_buttons(read_file(output.string()));
    // The application's menu, then the page's two menus.
    ASSERT_EQ(buttons.size(), 3u);
    // Buttons must touch: one at x 40 with width 60 makes the next start at x 100.
    for (std::size_t i = 1; i < buttons.size(); ++i)
        EXPECT_EQ(buttons[i].x, buttons[i - 1].x + buttons[i - 1].width) << i;
    Window frame = 0;
    ASSERT_TRUE(poll_until([&] { return (frame = find_window(display, "VEMI 3.0")) != 0; }, 30s));
    // Leaving out the frame means only the dropped-down menus count as popups.
    const std::vector<Window> known = {frame};

    // A press on the second button drops its menu down under it.
    const button_rect& a = buttons[1];
    ASSERT_EQ(move_and_click(x.name, a.x + a.width / 2, a.y + a.height / 2, true), 0);
    std::vector<XWindowAttributes> open;
    ASSERT_TRUE(poll_until([&] { return (open = popups(display, known)).size() == 1; }, 10s)) << "no menu dropped";
    // The menu's top-left corner must sit on the button's bottom-left corner.
    EXPECT_EQ(open[0].x, a.x);
    EXPECT_EQ(open[0].y, a.y + a.height);
    // The open menu's button is highlighted; the others show the bar.
    const Window root_window = DefaultRootWindow(display);
    // Samples the screen 2 pixels inside a button's top-left corner; a button whose menu is closed
    // gives the plain bar colour.
    const auto highlighted = [&](const button_rect& r) { return pixel_at(display, root_window, r.x + 2, r.y + 2); };
    EXPECT_TRUE(poll_until([&] { return highlighted(a) != highlighted(buttons[2]); }, 5s)) << "no highlight";
    EXPECT_EQ(highlighted(buttons[0]), highlighted(buttons[2]));
    run_shell("DISPLAY=" + x.name + " import -window root '" + (out_dir / "menu_bar_first_open.png").string() + "'");

    // Resting on the third button closes it and opens the third's menu.
    const button_rect& b = buttons[2];
    // No click: resting the pointer alone must move the open menu over.
    ASSERT_EQ(move_and_click(x.name, b.x + b.width / 2, b.y + b.height / 2, false), 0);
    EXPECT_TRUE(poll_until(
        [&] {
            open = popups(display, known);
            // Exactly one popup, starting at the third button's x, means the second menu closed
            // and the third's opened.
            return open.size() == 1 && open[0].x == b.x;
        },
        10s))
        << "the menu did not slide over";
    EXPECT_TRUE(poll_until([&] { return highlighted(a) == highlighted(buttons[0]); }, 5s))
        << "the first menu's button stayed highlighted";
    EXPECT_TRUE(poll_until([&] { return highlighted(b) != highlighted(buttons[0]); }, 5s));
    run_shell("DISPLAY=" + x.name + " import -window root '" + (out_dir / "menu_bar_slid.png").string() + "'");

    // Choosing its item runs that item.
    ASSERT_FALSE(open.empty());
    // Clicks the middle of the single open menu, where its item is expected to lie.
    ASSERT_EQ(move_and_click(x.name, open[0].x + open[0].width / 2, open[0].y + open[0].height / 2, true), 0);
    EXPECT_TRUE(poll_until(
        [&] { return read_file(output.string()).find("executed MENUB|ITEM") != std::string::npos; }, 10s));
    // The choice must end the program with exit status 0.
    const std::optional<int> status = program.wait_for(20s);
    ASSERT_TRUE(status) << "the program did not end after the choice";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
}

} // namespace
} // namespace vemi::testing::e2e
