// Runs the real program, hard-linked into a folder of its own beside an
// empty vemi_settings.xml kept at 0600, on a private X server: the database
// page shows its source bar with the folder source selected, its toolbar and
// the Preference Set box.  The splitter is dragged 60 pixels to the right
// with xdotool, the program quits (saving "Source Width" into the settings
// file, which stays at 0600) and, started again, shows the source bar at the
// dragged width.  A bar follows the pointer while the splitter is dragged.
// Screenshots go to e2e_output.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include <sys/stat.h>

// Last: it brings Xlib, whose macros clash with other headers.
#include "x_session.h"

namespace {

using namespace vemi::testing::e2e;
namespace fs = std::filesystem;

constexpr unsigned long page_background = 0x1E1E1E; // RGB(30, 30, 30)
constexpr int page_top = 20;                          // the monitor frame's menu bar

std::string read_all(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool is_grey(unsigned long p)
{
    const unsigned long r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    return r == g && g == b;
}

constexpr unsigned long area_strip = 0x282828; // RGB(40, 40, 40)

// The left edge of the selected source's area: the first column, right of
// the source bar, whose pixel on row `y` (inside the area's title strip,
// above its title) is the strip's background.
int area_left(Display* display, Window frame, int y)
{
    for (int x = 50; x < 700; ++x)
        if (pixel_at(display, frame, x, y) == area_strip && pixel_at(display, frame, x + 1, y) == area_strip)
            return x;
    return -1;
}

TEST(database_page_screen, shows_the_folder_source_and_keeps_a_dragged_source_width)
{
    const fs::path out_dir = fs::path(VEMI_BINARY_DIR) / "e2e_output";
    fs::create_directories(out_dir);
    char pattern[] = "/tmp/vemi_e2e_db_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const fs::path folder(pattern);
    const fs::path binary = folder / "vemi";
    std::error_code error;
    fs::create_hard_link(VEMI_EXECUTABLE, binary, error);
    if (error)
        fs::copy_file(VEMI_EXECUTABLE, binary);
    {
        std::ofstream settings(folder / "vemi_settings.xml", std::ios::binary);
        settings << "<?xml version='1.0' encoding='UTF-8'?>\n<root></root>\n";
    }
    // Kept from other users (as for a command-file password): the save on
    // quitting keeps the mode.
    ASSERT_EQ(::chmod((folder / "vemi_settings.xml").c_str(), 0600), 0);
    const fs::path errors = out_dir / "database_page_stderr.txt";

    x_display x;
    ASSERT_TRUE(x.open()) << "Xvfb did not start";
    Display* display = x.display.get();

    int first_left = -1;
    {
        child_process program(start_with_errors(binary.string(), x.name, errors.string()));
        ASSERT_GT(program.pid(), 0);
        Window frame = 0;
        ASSERT_TRUE(poll_until([&] { return (frame = find_window(display, "VEMI")) != 0; }, 30s));
        // The folder source's area right of the source bar, which is 250
        // pixels wide (display scale 1), its title strip under the toolbar.
        EXPECT_TRUE(poll_until([&] { return (first_left = area_left(display, frame, page_top + 72)) == 250; }, 20s))
            << "the area starts at " << first_left;
        wait_until_still(display);
        EXPECT_EQ(screenshot(x.name, (out_dir / "database_page.png").string()), 0);
        // The page lies below the monitor frame's 20-pixel menu bar.  The
        // folder source's row (below the 24-pixel category row) carries the
        // selection strip, which is not grey; the category row is black.
        EXPECT_FALSE(is_grey(pixel_at(display, frame, 200, page_top + 70 + 24 + 11)));
        EXPECT_EQ(pixel_at(display, frame, 200, page_top + 70 + 12), 0x000000u);
        // The toolbar band and the Preference Set box at its right end.
        EXPECT_NE(pixel_at(display, frame, 400, page_top + 35), page_background);
        XWindowAttributes a;
        ASSERT_TRUE(XGetWindowAttributes(display, frame, &a));
        EXPECT_NE(pixel_at(display, frame, a.width - 10 - 200, page_top + 20 + 11),
                  pixel_at(display, frame, 400, page_top + 31));

        // Drag the splitter from inside the source bar's band 60 pixels right.
        int fx = 0, fy = 0;
        Window child = 0;
        XTranslateCoordinates(display, frame, DefaultRootWindow(display), 0, 0, &fx, &fy, &child);
        const int grab_x = fx + 248, grab_y = fy + 400;
        const std::string xdo = "DISPLAY=" + x.name + " xdotool ";
        ASSERT_EQ(run_shell(xdo + "mousemove " + std::to_string(grab_x) + " " + std::to_string(grab_y) +
                            " mousedown 1"),
                  0);
        std::this_thread::sleep_for(200ms);
        ASSERT_EQ(run_shell(xdo + "mousemove " + std::to_string(grab_x + 30) + " " + std::to_string(grab_y)), 0);
        // While dragging, a 2-pixel bar follows the pointer over the page.
        EXPECT_TRUE(poll_until([&] { return pixel_at(display, frame, 248 + 30 - 1, 500) == 0x8C8C8Cu; }, 5s));
        EXPECT_NE(pixel_at(display, frame, 248 + 30 - 3, 500), 0x8C8C8Cu);
        EXPECT_EQ(screenshot(x.name, (out_dir / "database_page_dragging.png").string()), 0);
        ASSERT_EQ(run_shell(xdo + "mousemove " + std::to_string(grab_x + 60) + " " + std::to_string(grab_y) +
                            " mouseup 1"),
                  0);
        EXPECT_TRUE(poll_until([&] { return area_left(display, frame, page_top + 72) == 310; }, 10s))
            << "the area starts at " << area_left(display, frame, page_top + 72);
        EXPECT_EQ(screenshot(x.name, (out_dir / "database_page_dragged.png").string()), 0);

        const std::optional<int> status = quit_through_question(x, frame, program);
        ASSERT_TRUE(status.has_value()) << "the program did not end";
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    }
    const std::string saved = read_all(folder / "vemi_settings.xml");
    EXPECT_NE(saved.find("Database page"), std::string::npos) << saved;
    EXPECT_NE(saved.find("<key>Source Width</key><integer>310</integer>"), std::string::npos) << saved;
    struct stat settings_info{};
    ASSERT_EQ(::stat((folder / "vemi_settings.xml").c_str(), &settings_info), 0);
    EXPECT_EQ(settings_info.st_mode & 07777, 0600u);

    {
        child_process program(start_with_errors(binary.string(), x.name, errors.string()));
        ASSERT_GT(program.pid(), 0);
        Window frame = 0;
        ASSERT_TRUE(poll_until([&] { return (frame = find_window(display, "VEMI")) != 0; }, 30s));
        int left = -1;
        EXPECT_TRUE(poll_until([&] { return (left = area_left(display, frame, page_top + 72)) == 310; }, 20s))
            << "the area starts at " << left;
        wait_until_still(display);
        EXPECT_EQ(screenshot(x.name, (out_dir / "database_page_restarted.png").string()), 0);
        const std::optional<int> status = quit_through_question(x, frame, program);
        ASSERT_TRUE(status.has_value());
    }
    fs::remove_all(folder, error);
}

} // namespace
