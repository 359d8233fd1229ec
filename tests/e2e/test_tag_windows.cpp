// The tag browser and the tag picker on a private X server, driven with
// xdotool: the browser on pydicom's CT_small.dcm lists group [0002] first; a
// click on the row of group [0010] lists [0010:0010] Patient's Name with its
// value; in the picker, OK on [0010:0010] hands back the tag and its name.
// Screenshots of each step are saved beside the test output.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

// Last: it brings Xlib, whose macros clash with other headers.
#include "x_session.h"

namespace {

using namespace vemi::testing::e2e;

// The grids' geometry at scale 1.0: the lists start 10 pixels into the
// client area, inside a 1-pixel border; rows and the tag list's header row
// are 20 pixels high; the tag list starts 270 pixels from the left.
constexpr int list_top = 10 + 1;
constexpr int tag_row_height = 20;
constexpr int group_list_x = 10 + 40;
constexpr int tag_list_x = 270 + 60;

struct session
{
    x_display x;
    std::filesystem::path dir = std::filesystem::path(VEMI_BINARY_DIR) / "e2e_output";

    void click(Window window, int px, int py)
    {
        run_shell("DISPLAY=" + x.name + " xdotool mousemove --window " + std::to_string(window) + " " + std::to_string(px) +
            " " + std::to_string(py) + " click 1");
    }
    void shoot(Window window, const std::string& name)
    {
        wait_until_still(x.display.get());
        run_shell("DISPLAY=" + x.name + " import -window " + std::to_string(window) + " '" + (dir / name).string() + "'");
    }
};

TEST(tag_windows, browse_ct_small_then_pick_patients_name)
{
    session s;
    ASSERT_TRUE(s.x.open()) << "Xvfb did not start";
    std::filesystem::create_directories(s.dir);
    const std::string output = (s.dir / "tag_windows.txt").string();
    std::filesystem::remove(output);
    ::setenv("VEMI_TAG_WINDOWS_FILE", "/usr/lib/python3/dist-packages/pydicom/data/test_files/CT_small.dcm", 1);
    child_process program(start_on_display(VEMI_TAG_WINDOWS_PROGRAM, s.x.name, output.c_str()));
    ::unsetenv("VEMI_TAG_WINDOWS_FILE");
    ASSERT_GT(program.pid(), 0);

    // The browser: all tags selected, the meta header's first row on top.
    ASSERT_TRUE(poll_until([&] { return read_file(output).find("browser ready") != std::string::npos; }, 20s));
    Window browser = 0;
    ASSERT_TRUE(poll_until([&] { return (browser = find_window(s.x.display.get(), "DICOM Information")) != 0; }, 20s))
        << "no window named DICOM Information";
    ASSERT_TRUE(poll_until([&] { return read_file(output).find("browser group 0 [0002:") != std::string::npos; }, 10s))
        << read_file(output);
    s.shoot(browser, "tag_browser_opened.png");

    // Group rows: 0 all tags, 1 [0002], 2 [0008], 3 [0009], 4 [0010].
    s.click(browser, group_list_x, list_top + 4 * tag_row_height + tag_row_height / 2);
    ASSERT_TRUE(poll_until(
        [&] { return read_file(output).find("browser group 4 [0010:0010] Patient's Name | CompressedSamples^CT1") !=
                     std::string::npos; },
        10s))
        << read_file(output);
    s.shoot(browser, "tag_browser_group_0010.png");
    ASSERT_EQ(run_shell("DISPLAY=" + s.x.name + " xdotool key Escape"), 0);

    // The picker: group [0010] (row 3: 0002, 0004, 0008, 0010), then the row
    // of its element 0010, then OK.
    Window picker = 0;
    ASSERT_TRUE(poll_until([&] { return (picker = find_window(s.x.display.get(), "DICOM Tags")) != 0; }, 20s))
        << "no window named DICOM Tags";
    s.shoot(picker, "tag_picker_opened.png");
    s.click(picker, group_list_x, list_top + 3 * tag_row_height + tag_row_height / 2);
    std::smatch found;
    const std::regex listed("picker group 0010 row ([0-9]+)");
    ASSERT_TRUE(poll_until(
        [&] {
            const std::string text = read_file(output);
            return std::regex_search(text, found, listed);
        },
        10s))
        << read_file(output);
    const int row = std::stoi(found[1]);
    s.click(picker, tag_list_x, list_top + tag_row_height + row * tag_row_height + tag_row_height / 2);
    s.shoot(picker, "tag_picker_0010_0010.png");
    ASSERT_EQ(run_shell("DISPLAY=" + s.x.name + " xdotool key Return"), 0);

    const std::optional<int> status = program.wait_for(20s);
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    EXPECT_NE(read_file(output).find("picked 00100010 Patient's Name"), std::string::npos) << read_file(output);
}

} // namespace
