// The viewer page on the second of two monitors: the history bar, the info
// box and the "Uncertified" column; the info box's splitter and the history
// bar's button; what the page remembers across a restart.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>

// Last: Xlib's macros clash with other headers.
#include "x_monitors.h"

namespace vemi::testing::e2e {
namespace {

namespace fs = std::filesystem;

std::string without_spaces(std::string text)
{
    text.erase(std::remove_if(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; }),
               text.end());
    return text;
}

// The integer under `key` in the group "Viewer <label>" of "Viewer page"
// (-1 when missing).
int viewer_value(const fs::path& settings, int label, const std::string& key)
{
    const std::string text = without_spaces(read_file(settings.string()));
    const std::string group = "<key>Viewer" + std::to_string(label) + "</key><dict>";
    const std::size_t at = text.find(group);
    if (at == std::string::npos)
        return -1;
    const std::size_t end = text.find("</dict>", at + group.size());
    const std::string wanted = "<key>" + without_spaces(key) + "</key><integer>";
    const std::size_t k = text.find(wanted, at);
    if (k == std::string::npos || k > end)
        return -1;
    return std::atoi(text.c_str() + k + wanted.size());
}

// The first x from `from` leftwards down to `to` whose pixel on `row` is not
// black: the right edge of the active view's frame (-1 when none).
int right_edge_of_views(Display* display, Window root, int from, int to, int row)
{
    for (int x = from; x >= to; --x)
        if (pixel_at(display, root, x, row) != 0)
            return x;
    return -1;
}

struct session
{
    child_process program;
    Window frame = 0;
    Window main = 0;
    int width = 0;
    int height = 0;
};

bool start(session& s, const x_display& x, const fs::path& binary, const fs::path& output)
{
    s.program.adopt(start_on_display(binary.string().c_str(), x.name, output.string().c_str()));
    if (s.program.pid() <= 0)
        return false;
    Display* display = x.display.get();
    if (!poll_until([&] { return (s.frame = find_window(display, "VEMI 3.0")) != 0; }, 30s))
        return false;
    if (!poll_until([&] { return (s.main = find_window(display, "VEMI")) != 0; }, 30s))
        return false;
    XWindowAttributes a{};
    XGetWindowAttributes(display, s.frame, &a);
    s.width = a.width;
    s.height = a.height;
    // Both frames drawn.
    wait_until_still(display, 1000ms);
    return true;
}

int xdotool(const x_display& x, const std::string& arguments)
{
    return run_shell("DISPLAY=" + x.name + " xdotool " + arguments);
}

TEST(viewer_page_screen, second_monitor_page_keeps_its_info_box_width_and_hidden_history_bar)
{
    const fs::path out_dir = fs::path(VEMI_BINARY_DIR) / "e2e_output";
    fs::create_directories(out_dir);
    for (const char* old : {"viewer_page_second_monitor.png", "viewer_page_changed.png", "viewer_page_restored.png"})
        fs::remove(out_dir / old);

    char pattern[] = "/tmp/vemi_e2e_viewer_page_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const fs::path folder(pattern);
    const fs::path binary = folder / "vemi";
    std::error_code error;
    fs::create_hard_link(VEMI_EXECUTABLE, binary, error);
    if (error)
        fs::copy_file(VEMI_EXECUTABLE, binary);
    const fs::path settings = folder / "vemi_settings.xml";
    {
        std::ofstream out(settings);
        out << "<?xml version='1.0' encoding='UTF-8'?>\n<root><key>Monitors</key><dict><key>Real</key><array>"
               "<dict><key>Active</key><integer>1</integer><key>Pages</key><array><string>DATABASE</string>"
               "<string>VIEWER</string></array><key>LabelIndex</key><integer>0</integer></dict>"
               "<dict><key>Active</key><integer>1</integer><key>Pages</key><array><string>VIEWER</string>"
               "</array><key>LabelIndex</key><integer>1</integer></dict>"
               "</array></dict></root>\n";
    }

    x_display x;
    ASSERT_TRUE(x.open("2048x768x24")) << "Xvfb did not start";
    Display* display = x.display.get();
    ASSERT_TRUE(split_into_two_monitors(display, 1024, 768)) << "the server took no RandR monitors";
    const Window root = DefaultRootWindow(display);

    session first;
    ASSERT_TRUE(start(first, x, binary, out_dir / "viewer_page_stdout.txt")) << "the frames did not appear";
    ASSERT_GT(first.width, 600);
    EXPECT_EQ(screenshot(x.name, (out_dir / "viewer_page_second_monitor.png").string()), 0);
    // The frame on monitor 1: menu bar 20 high, the page, the strip 35 high.
    const int left = 1024;
    const int page_top = 20;
    const int strip_top = first.height - 35;
    const int edge = left + first.width - 200; // the info box's left edge
    const int row = page_top + 300;
    // The active view's frame ends just left of the (black, empty) info box.
    const int views_right = right_edge_of_views(display, root, left + first.width - 1, left + 300, row);
    EXPECT_GE(views_right, edge - 3) << "the views end " << edge - views_right << " px before the info box";
    EXPECT_LT(views_right, edge);
    // The history bar (grey below its header) on the left.
    const unsigned long history = pixel_at(display, root, left + 70, row);
    EXPECT_NE(history, 0ul) << "no history bar";

    // Drag the splitter 60 pixels to the left.
    // (The pointer's moves go in order; the splitter follows each.)
    const std::string y = " " + std::to_string(page_top + 300);
    ASSERT_EQ(xdotool(x, "mousemove " + std::to_string(edge + 2) + y + " mousedown 1 mousemove " +
                             std::to_string(edge - 28) + y + " mousemove " + std::to_string(edge - 58) + y +
                             " mousemove " + std::to_string(edge - 58) + y + " mouseup 1"),
              0);
    EXPECT_TRUE(poll_until(
        [&] { return right_edge_of_views(display, root, left + first.width - 1, left + 300, row) == views_right - 60; },
        20s))
        << "the splitter did not follow the drag";
    wait_until_still(display);
    // Hide the history bar with the left column's "<" (once: a second click
    // shows it again).
    xdotool(x, "mousemove " + std::to_string(left + 20) + " " + std::to_string(strip_top + 15) + " click 1");
    EXPECT_TRUE(poll_until([&] { return pixel_at(display, root, left + 70, row) != history; }, 20s));
    wait_until_still(display);
    EXPECT_EQ(screenshot(x.name, (out_dir / "viewer_page_changed.png").string()), 0);
    EXPECT_EQ(right_edge_of_views(display, root, left + first.width - 1, left + 300, row), views_right - 60)
        << "the info box did not widen by 60 px";
    EXPECT_NE(pixel_at(display, root, left + 70, row), history) << "the history bar is still shown";

    const std::optional<int> ended = quit_through_question(x, first.main, first.program);
    ASSERT_TRUE(ended) << "the program did not end";
    EXPECT_EQ(viewer_value(settings, 1, "Info Box Width"), 260);
    EXPECT_EQ(viewer_value(settings, 1, "History Bar Visible"), 0);
    EXPECT_EQ(viewer_value(settings, 0, "Info Box Width"), 200);
    EXPECT_EQ(viewer_value(settings, 0, "History Bar Visible"), 1);

    // A restart restores both: the picture shows it, and closing again
    // writes back what the page took.
    session second;
    ASSERT_TRUE(start(second, x, binary, out_dir / "viewer_page_stdout_2.txt"));
    EXPECT_EQ(screenshot(x.name, (out_dir / "viewer_page_restored.png").string()), 0);
    EXPECT_EQ(right_edge_of_views(display, root, left + second.width - 1, left + 300, row), views_right - 60)
        << "the width was not restored";
    EXPECT_NE(pixel_at(display, root, left + 70, row), history) << "the history bar came back";
    ASSERT_TRUE(quit_through_question(x, second.main, second.program));
    EXPECT_EQ(viewer_value(settings, 1, "Info Box Width"), 260);
    EXPECT_EQ(viewer_value(settings, 1, "History Bar Visible"), 0);
    fs::remove_all(folder);
}

} // namespace
} // namespace vemi::testing::e2e
