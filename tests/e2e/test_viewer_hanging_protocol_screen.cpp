// Opens a CT study in the real program by double-clicking it in the folder
// source's list, and looks at what the viewer pages show.  The study has
// two series of three 128 x 128 images, all pixels 250 in series 1 and 750
// in series 2 (series 2 taken later), both with the window 500/1000, so
// series 1 draws grey 64 and series 2 grey 191.
// - Without preferences the default protocol shows the newest series,
//   series 2, in 2 x 2 boxes.
// - With a user's protocol for CT (written into local_user_preferences.cfg
//   beside the program) that puts the lowest numbered series left and the
//   next one right, series 1 shows left and series 2 right.
// - On two monitors, the same protocol puts that row on the monitor labelled
//   0 and the two series one above the other, without toolbar, on the one
//   labelled 1.
// - The viewer's menus re-tile: View > View Tiling > "2 X 3" makes six
//   views, Image > Image Tiling > "1 X 2" gives the active one two boxes.
// Each screenshot goes to e2e_output.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

// Last: they bring Xlib, whose macros clash with other headers.
#include "viewer_study_folder.h"
#include "x_monitors.h"

namespace {

using namespace vemi::testing::e2e;
namespace fs = std::filesystem;

constexpr int grey_1 = 64, grey_2 = 191;

// Two series of three CT images (see the top of the file).
const std::string ct_study = ct_study_script("PCT", "CT^CHARLIE", "20240105",
                                             "((1, '100000', [250] * 3), (2, '110000', [750] * 3))");

// The grey levels met along a column of the screen.
std::vector<int> grey_column(Display* display, int x, int y0, int y1)
{
    std::vector<int> out;
    for (int y = y0; y < y1; ++y) {
        const auto row = grey_row(display, y, x, x + 1);
        out.push_back(row.empty() ? -1 : row[0]);
    }
    return out;
}

TEST(viewer_hanging_protocol_screen, default_protocol_shows_the_newest_series_in_2_by_2_boxes)
{
    if (!has_pydicom())
        GTEST_SKIP() << "pydicom is missing";
    const fs::path out = output_folder();
    program_folder folder;
    ASSERT_TRUE(folder.make("vemi_e2e_hp_default", plain_settings, false, ct_study));
    x_display x;
    ASSERT_TRUE(x.open("1280x1024x24")) << "Xvfb did not start";
    Display* display = x.display.get();
    child_process program;
    const Window frame = open_the_study(x, program, folder, (out / "viewer_hp_default_stderr.txt").string());
    ASSERT_NE(frame, 0u) << "the study did not show in the list";

    // Three images of series 2 in a 2 x 2 grid: two boxes cross the upper
    // quarter line, one the lower.
    EXPECT_TRUE(poll_until([&] { return runs_of(grey_row(display, 1024 / 4 + 30, 0, 1280), grey_2) == 2; }, 30s));
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(screenshot(x.name, (out / "viewer_hp_1_default_2x2.png").string()), 0);
    EXPECT_EQ(runs_of(grey_row(display, 3 * 1024 / 4, 0, 1280), grey_2), 1);
    EXPECT_EQ(runs_of(grey_row(display, 1024 / 4 + 30, 0, 1280), grey_1), 0) << "series 1 is not shown";

    const std::optional<int> status = quit_through_question(x, frame, program);
    ASSERT_TRUE(status.has_value()) << "the program did not end";
}

TEST(viewer_hanging_protocol_screen, users_protocol_shows_series_1_left_and_series_2_right)
{
    if (!has_pydicom())
        GTEST_SKIP() << "pydicom is missing";
    const fs::path out = output_folder();
    program_folder folder;
    ASSERT_TRUE(folder.make("vemi_e2e_hp_user", plain_settings, true, ct_study));
    x_display x;
    ASSERT_TRUE(x.open("1280x1024x24")) << "Xvfb did not start";
    Display* display = x.display.get();
    child_process program;
    const Window frame = open_the_study(x, program, folder, (out / "viewer_hp_user_stderr.txt").string());
    ASSERT_NE(frame, 0u) << "the study did not show in the list";

    const int middle = 1024 / 2;
    EXPECT_TRUE(poll_until(
        [&] {
            return runs_of(grey_row(display, middle, 0, 640), grey_1) == 1 &&
                   runs_of(grey_row(display, middle, 640, 1280), grey_2) == 1;
        },
        30s));
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(screenshot(x.name, (out / "viewer_hp_2_user_protocol.png").string()), 0);
    EXPECT_EQ(runs_of(grey_row(display, middle, 0, 640), grey_2), 0);
    EXPECT_EQ(runs_of(grey_row(display, middle, 640, 1280), grey_1), 0);

    const std::optional<int> status = quit_through_question(x, frame, program);
    ASSERT_TRUE(status.has_value()) << "the program did not end";
}

TEST(viewer_hanging_protocol_screen, view_and_image_tiling_from_the_menus)
{
    if (!has_pydicom())
        GTEST_SKIP() << "pydicom is missing";
    const fs::path out = output_folder();
    program_folder folder;
    ASSERT_TRUE(folder.make("vemi_e2e_tiling", plain_settings, false, ct_study));
    x_display x;
    ASSERT_TRUE(x.open("1280x1024x24")) << "Xvfb did not start";
    Display* display = x.display.get();
    child_process program;
    const Window frame = open_the_study(x, program, folder, (out / "viewer_tiling_stderr.txt").string());
    ASSERT_NE(frame, 0u) << "the study did not show in the list";
    ASSERT_TRUE(poll_until([&] { return runs_of(grey_row(display, 1024 / 4 + 30, 0, 1280), grey_2) == 2; }, 30s));
    const std::string xdo = "DISPLAY=" + x.name + " xdotool ";
    // Menu bar, item and sub-menu positions of the frame at display scale 1;
    // the pointer moves sideways into a sub-menu so that it stays open.
    const auto choose = [&](int menu_x, int item_x, int item_y, int sub_x, int sub_y) {
        run_shell(xdo + "mousemove " + std::to_string(menu_x) + " 8 click 1");
        std::this_thread::sleep_for(1200ms);
        run_shell(xdo + "mousemove " + std::to_string(item_x) + " " + std::to_string(item_y));
        std::this_thread::sleep_for(1200ms);
        run_shell(xdo + "mousemove " + std::to_string(sub_x) + " " + std::to_string(item_y + 2));
        std::this_thread::sleep_for(400ms);
        run_shell(xdo + "mousemove " + std::to_string(sub_x) + " " + std::to_string(sub_y) + " click 1");
    };

    // Six views: the study stays in the first, top left; the others are empty.
    choose(120, 160, 102, 381, 247);
    const int upper = 146, lower = 750;
    EXPECT_TRUE(poll_until([&] { return runs_of(grey_row(display, 700, 140, 460), grey_2, 100) == 0; }, 20s))
        << "the first view still fills the page";
    std::this_thread::sleep_for(700ms);
    EXPECT_EQ(screenshot(x.name, (out / "viewer_tiling_1_views_2x3.png").string()), 0);
    EXPECT_EQ(runs_of(grey_row(display, upper, 140, 460), grey_2, 100), 2) << "the first view keeps its 2 x 2 boxes";
    EXPECT_EQ(runs_of(grey_row(display, 381, 140, 460), grey_2, 100), 1) << "and its third image";
    EXPECT_EQ(runs_of(grey_row(display, upper, 460, 1280), grey_2, 20), 0);
    EXPECT_EQ(runs_of(grey_row(display, lower, 140, 1280), grey_2, 20), 0);

    // Two boxes side by side in the active view.
    choose(201, 237, 61, 436, 86);
    EXPECT_TRUE(poll_until([&] { return runs_of(grey_row(display, 420, 140, 460), grey_2, 100) == 0; }, 20s))
        << "the view keeps its second row of boxes";
    std::this_thread::sleep_for(700ms);
    EXPECT_EQ(screenshot(x.name, (out / "viewer_tiling_2_image_1x2.png").string()), 0);
    EXPECT_EQ(runs_of(grey_row(display, 261, 140, 460), grey_2, 100), 2) << "two boxes side by side";
    EXPECT_EQ(runs_of(grey_row(display, 261, 460, 1280), grey_2, 20), 0);

    const std::optional<int> status = quit_through_question(x, frame, program);
    ASSERT_TRUE(status.has_value()) << "the program did not end";
}

TEST(viewer_hanging_protocol_screen, users_protocol_fills_both_monitors)
{
    if (!has_pydicom())
        GTEST_SKIP() << "pydicom is missing";
    const fs::path out = output_folder();
    const std::string settings =
        "<?xml version='1.0' encoding='UTF-8'?>\n<root><key>Monitors</key><dict><key>Real</key><array>"
        "<dict><key>Active</key><integer>1</integer><key>Pages</key><array><string>DATABASE</string>"
        "<string>VIEWER</string></array><key>LabelIndex</key><integer>0</integer></dict>"
        "<dict><key>Active</key><integer>1</integer><key>Pages</key><array><string>VIEWER</string></array>"
        "<key>LabelIndex</key><integer>1</integer></dict></array></dict></root>\n";
    program_folder folder;
    ASSERT_TRUE(folder.make("vemi_e2e_hp_monitors", settings, true, ct_study));
    x_display x;
    ASSERT_TRUE(x.open("2048x768x24")) << "Xvfb did not start";
    Display* display = x.display.get();
    ASSERT_TRUE(split_into_two_monitors(display, 1024, 768)) << "the server took no RandR monitors";
    child_process program;
    const Window frame = open_the_study(x, program, folder, (out / "viewer_hp_monitors_stderr.txt").string());
    ASSERT_NE(frame, 0u) << "the study did not show in the list";

    // Monitor 0: series 1 left, series 2 right.  Monitor 1: series 1 above
    // series 2, no toolbar.
    const int middle = 768 / 2;
    const auto both_filled = [&] {
        if (runs_of(grey_row(display, middle, 0, 512), grey_1) != 1 ||
            runs_of(grey_row(display, middle, 512, 1024), grey_2) != 1)
            return false;
        const auto column = grey_column(display, 1500, 0, 768);
        std::vector<int> upper(column.begin(), column.begin() + 384), lower(column.begin() + 384, column.end());
        return runs_of(upper, grey_1) == 1 && runs_of(lower, grey_2) == 1;
    };
    EXPECT_TRUE(poll_until(both_filled, 30s));
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(screenshot(x.name, (out / "viewer_hp_3_two_monitors.png").string()), 0);

    const std::optional<int> status = quit_through_question(x, frame, program);
    ASSERT_TRUE(status.has_value()) << "the program did not end";
}

} // namespace
