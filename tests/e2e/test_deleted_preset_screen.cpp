// A colour LUT deleted in the preferences leaves the picture at once, in the
// real program: with the user's "E2E Red" (black to red) in
// local_user_preferences.cfg, Image > Color LUT > "E2E Red" turns the CT's
// grey red; the database page's "Preferences", back to the viewer, the
// window's "Color Luts" page, the user's row selected, its "-" button and
// Return on "Delete" in the question: the picture is grey again and the
// "CL:" box reads "None" with no other input, and after Quit the file holds
// no colour LUT.  The screenshots go to e2e_output.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

#include "support/run_command.h"

// Last: they bring Xlib, whose macros clash with other headers.
#include "journey_screen.h"

namespace deleted_preset {

using namespace vemi::testing::e2e;
namespace fs = std::filesystem;

// One CT image of 128 x 128 pixels, all 700, window 500 / 1000: grey 179.
const std::string lut_study = ct_study_script("PLUT1", "LUT^PAT", "20240111", "[(3, '120000', [700])]");
constexpr int picture_x = 550, picture_y = 540, picture_level = 179;
// The frame's Image menu; the page strip and the database page's
// "Preferences"; in the preferences window the "Color Luts" button, the
// user's first row and the user's "-" button.
constexpr int image_menu_x = 200, image_menu_y = 8;
constexpr int strip_y = 1062, database_x = 930, viewer_x = 997;
constexpr int color_luts_dx = 258, toolbar_dy = 25, first_user_row_dx = 89, first_user_row_dy = 344;
constexpr int user_remove_dx = 55, user_remove_dy = 476;
// The text of the toolbar's "CL:" box (screen).
constexpr int lut_box_x = 220, lut_box_y = 62, lut_box_w = 100, lut_box_h = 20;

// The picture's colour is (level, 0, 0) under "E2E Red", (level, level,
// level) without it.
bool picture_is(Display* display, bool red)
{
    const unsigned long p = pixel_at(display, DefaultRootWindow(display), picture_x, picture_y) & 0xFFFFFF;
    const int r = int(p >> 16), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
    const bool level = std::abs(r - picture_level) <= 2;
    return level && (red ? g <= 2 && b <= 2 : std::abs(g - r) <= 2 && std::abs(b - r) <= 2);
}

TEST(deleted_preset_screen, a_colour_lut_deleted_in_the_preferences_leaves_the_picture_at_once)
{
    if (!has_pydicom())
        GTEST_SKIP() << "pydicom is missing";
    const fs::path out = vemi::testing::e2e::output_folder();
    program_folder folder;
    ASSERT_TRUE(folder.make("vemi_e2e_deleted_lut", plain_settings, false, lut_study));
    ASSERT_EQ(run_shell(std::string("'") + VEMI_WINDOW_LEVEL_PREFERENCES_PROGRAM + "' display '" +
                        folder.bin.string() + "'"),
              0);
    x_display x;
    ASSERT_TRUE(x.open("1920x1080x24")) << "Xvfb did not start";
    Display* display = x.display.get();
    child_process program;
    const std::string errors_file = (out / "deleted_preset_stderr.txt").string();
    const Window frame = open_the_study(x, program, folder, errors_file);
    ASSERT_NE(frame, 0u) << "the study did not show in the list";
    ASSERT_TRUE(poll_until([&] { return picture_is(display, false); }, 30s)) << "the CT did not show in grey";

    // Image > Color LUT: "E2E Red" stands above a separator and "Editor..."
    // at the end (Up from the first row goes round to the last).
    click_at(x, picture_x, picture_y);
    int rx = 0, ry = 0;
    Window child = 0;
    XTranslateCoordinates(display, frame, DefaultRootWindow(display), image_menu_x, image_menu_y, &rx, &ry, &child);
    ASSERT_NE(open_popup_at(x, rx, ry), 0u) << "the Image menu did not open";
    const std::vector<Window> with_menu = mapped_windows(display);
    xdo(x, "key --delay 200 Down Down Down Down Right");
    ASSERT_NE(wait_for_new_window(display, with_menu), 0u) << "the Color LUT sub-menu did not open";
    wait_until_still(display);
    xdo(x, "key --delay 150 Up Up");
    wait_until_still(display);
    xdo(x, "key Return");
    ASSERT_TRUE(poll_until([&] { return picture_is(display, true); }, 10s)) << "the picture did not turn red";
    const std::string red_shot = (out / "deleted_preset_1_red.png").string();
    EXPECT_EQ(screenshot(x.name, red_shot), 0);
    const auto lut_box_text = [&](const std::string& shot) {
        return read_screen_text(shot, lut_box_x, lut_box_y, lut_box_w, lut_box_h, 7);
    };
    if (has_tesseract()) {
        EXPECT_NE(lut_box_text(red_shot).find("Red"), std::string::npos) << lut_box_text(red_shot);
    }

    // The preferences window over the viewer, on its "Color Luts" page.
    const Window preferences = open_local_preferences(x, database_x, strip_y);
    ASSERT_NE(preferences, 0u) << "the preferences window did not open";
    click_at(x, viewer_x, strip_y);
    ASSERT_TRUE(poll_until([&] { return picture_is(display, true); }, 10s)) << "the viewer did not come back";
    int px = 0, py = 0;
    XTranslateCoordinates(display, preferences, DefaultRootWindow(display), 0, 0, &px, &py, &child);
    ASSERT_GT(px, picture_x) << "the preferences window covers the picture";
    click_at(x, px + color_luts_dx, py + toolbar_dy);
    wait_until_still(display);
    click_at(x, px + first_user_row_dx, py + first_user_row_dy);
    wait_until_still(display);
    EXPECT_EQ(screenshot(x.name, (out / "deleted_preset_2_color_luts_page.png").string()), 0);

    // "-", then "Delete" in the question (it holds the focus).
    const std::vector<Window> before = windows_named(display, "VEMI");
    click_at(x, px + user_remove_dx, py + user_remove_dy);
    Window question = 0;
    ASSERT_TRUE(poll_until([&] { return (question = new_window_named(display, "VEMI", before)) != 0; }, 10s))
        << "the delete asked nothing";
    EXPECT_TRUE(wait_for_keyboard(display, question)) << "the question did not take the keyboard";
    wait_until_still(display);
    EXPECT_EQ(screenshot(x.name, (out / "deleted_preset_3_question.png").string()), 0);
    xdo(x, "key Return");
    ASSERT_TRUE(poll_until([&] { return new_window_named(display, "VEMI", before) == 0; }, 10s))
        << "the question stayed";
    EXPECT_TRUE(poll_until([&] { return picture_is(display, false); }, 10s))
        << "the deleted LUT stayed on the picture";
    wait_until_still(display);
    const std::string deleted_shot = (out / "deleted_preset_4_deleted.png").string();
    EXPECT_EQ(screenshot(x.name, deleted_shot), 0);
    if (has_tesseract()) {
        EXPECT_NE(lut_box_text(deleted_shot).find("None"), std::string::npos) << lut_box_text(deleted_shot);
    }

    const std::optional<int> status = quit_through_question(x, frame, program);
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(vemi::test::run_command(std::string("'") + VEMI_WINDOW_LEVEL_PREFERENCES_PROGRAM + "' names '" +
                                      (folder.bin / "local_user_preferences.cfg").string() + "' CL"),
              "");
    const std::string errors = read_file(errors_file);
    for (const char* warning : {"QPainter", "QWidget", "qt.", "QObject"})
        EXPECT_EQ(errors.find(warning), std::string::npos) << errors.substr(0, 2000);
}

} // namespace deleted_preset
