// The user preferences window in the real program, with a user's window
// level "E2E" (width 500, centre 750) in local_user_preferences.cfg: picked
// in Image > Window Levels it turns the CT's grey to its window; the
// database page's "Preferences" opens "User Preferences - Local computer"
// on its fonts and colours page, where the window level is changed on its page (width 400, centre 600)
// and the picture follows at once; Image > Color LUT > "Editor..." brings
// the window up on the "Color Luts" page; after Quit the file holds the
// changed window level.  The screenshots go to e2e_output.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "../db/byte_builder.h"

// Last: they bring Xlib, whose macros clash with other headers.
#include "journey_screen.h"

namespace {

using namespace vemi::testing::e2e;
namespace fs = std::filesystem;

// One CT image of 128 x 128 pixels, all 700 HU, stored window 500 / 1000.
constexpr int prefs_pixel = 700;
const std::string prefs_study = ct_study_script("PPREF1", "PREF^PAT", "20240107", "[(3, '120000', [700])]");

// The grey of a value under a window: the linear VOI function of the DICOM
// standard (what pydicom's apply_voi_lut computes for a LINEAR window) on
// 0..255.
int voi_grey(double value, double centre, double width)
{
    const double c = centre - 0.5, w = width - 1.0;
    if (value <= c - w / 2)
        return 0;
    if (value > c + w / 2)
        return 255;
    return int(std::lround(((value - c) / w + 0.5) * 255.0));
}

// A point of the picture left of the preferences window.
constexpr int picture_x = 550, picture_y = 540;
// The page strip.
constexpr int page_strip_y = 1062, database_page_x = 930, viewer_page_x = 997;
// In the preferences window: the toolbar's "Window Levels" and "Color
// Luts", the user's first row, and the window level editor's width and
// centre.
constexpr int window_levels_dx = 179, toolbar_dy = 25, color_luts_left = 231, color_luts_right = 285;
constexpr int first_user_row_dx = 40, first_user_row_dy = 344;
constexpr int width_edit_dx = 280, width_edit_dy = 294, centre_edit_dy = 326;

bool grey_near(Display* display, int level)
{
    const int g = grey_at(display, picture_x, picture_y);
    return g >= 0 && std::abs(g - level) <= 1;
}

// Amber caption pixels (218, 161, 69) of the current page's button.
int amber_pixels(Display* display, Window window, int x0, int x1, int y0, int y1)
{
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const unsigned long p = pixel_at(display, window, x, y);
            const int r = int((p >> 16) & 0xFF), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
            count += (r > 160 && g > 110 && g < 190 && b < 110 && r > b + 60) ? 1 : 0;
        }
    return count;
}

// The binary form of the window level "E2E" the file should hold.
std::string e2e_item_hex(double centre, double width)
{
    vemi::test::byte_builder b;
    b.header(6, "E2E_WL", "WL", "1.0.0.0", -1).text("E2E").i32(1).text("").i32(-1).u8(0);
    vemi::test::byte_builder payload;
    payload.i64(std::bit_cast<std::int64_t>(centre)).i64(std::bit_cast<std::int64_t>(width));
    b.sized(payload.bytes);
    std::string hex;
    char two[3] = {};
    for (std::uint8_t byte : b.bytes) {
        std::snprintf(two, sizeof two, "%02x", byte);
        hex += two;
    }
    return hex;
}

TEST(user_preferences_screen, a_window_level_edited_on_its_page_turns_the_picture_and_is_saved)
{
    if (!has_pydicom())
        GTEST_SKIP() << "pydicom is missing";
    const fs::path out = output_folder();
    program_folder folder;
    ASSERT_TRUE(folder.make("vemi_e2e_user_prefs", plain_settings, false, prefs_study));
    ASSERT_EQ(run_shell(std::string("'") + VEMI_WINDOW_LEVEL_PREFERENCES_PROGRAM + "' write '" + folder.bin.string() +
                        "'"),
              0);
    x_display x;
    ASSERT_TRUE(x.open("1920x1080x24")) << "Xvfb did not start";
    Display* display = x.display.get();
    child_process program;
    const std::string errors_file = (out / "user_preferences_stderr.txt").string();
    const Window frame = open_the_study(x, program, folder, errors_file);
    ASSERT_NE(frame, 0u) << "the study did not show in the list";
    ASSERT_TRUE(poll_until([&] { return grey_near(display, voi_grey(prefs_pixel, 500, 1000)); }, 30s))
        << "the CT did not show at its stored window";
    wait_until_still(display);
    EXPECT_EQ(screenshot(x.name, (out / "user_preferences_1_opened.png").string()), 0);

    // Image > Window Levels: "Original", the site's eight presets under
    // their heading, then the personal heading and "E2E".
    click_at(x, picture_x, picture_y);
    wait_until_still(display);
    int rx = 0, ry = 0;
    Window child = 0;
    XTranslateCoordinates(display, frame, DefaultRootWindow(display), 200, 8, &rx, &ry, &child);
    // Image, then the sub-menu the keys open; each awaited before its keys.
    const auto image_sub_menu = [&](const std::string& path) {
        ASSERT_NE(open_popup_at(x, rx, ry), 0u) << "the Image menu did not open";
        const std::vector<Window> with_menu = mapped_windows(display);
        xdo(x, "key --delay 200 " + path + " Right");
        ASSERT_NE(wait_for_new_window(display, with_menu), 0u) << "the sub-menu did not open";
        wait_until_still(display);
    };
    image_sub_menu("Down Down Down");
    xdo(x, "key --delay 150 Down Down Down Down Down Down Down Down Down Down Down");
    wait_until_still(display);
    EXPECT_EQ(screenshot(x.name, (out / "user_preferences_2_menu.png").string()), 0);
    xdo(x, "key Return");
    ASSERT_TRUE(poll_until([&] { return grey_near(display, voi_grey(prefs_pixel, 750, 500)); }, 10s))
        << "E2E did not show the picture at its window: grey " << grey_at(display, picture_x, picture_y);

    // The database page's "Preferences", then back to the viewer: the
    // window stays over it.
    const Window preferences = open_local_preferences(x, database_page_x, page_strip_y);
    ASSERT_NE(preferences, 0u) << "the preferences window did not open";
    EXPECT_EQ(screenshot(x.name, (out / "user_preferences_3_window.png").string()), 0);
    click_at(x, viewer_page_x, page_strip_y);
    wait_until_still(display);
    int px = 0, py = 0;
    XTranslateCoordinates(display, preferences, DefaultRootWindow(display), 0, 0, &px, &py, &child);

    // The window opens on "Fonts and Colors": the editor's labels.
    const std::string fonts_shot = (out / "user_preferences_3_fonts_and_colors.png").string();
    EXPECT_EQ(screenshot(x.name, fonts_shot), 0);
    if (has_tesseract()) {
        const std::string text = read_screen_text(fonts_shot, px, py + 40, 620, 470);
        for (const char* label : {"Scout Lines", "Standard Deviation", "Line Width", "ROI Default Information"})
            EXPECT_NE(text.find(label), std::string::npos) << label << " in: " << text;
    }

    click_at(x, px + window_levels_dx, py + toolbar_dy);
    wait_until_still(display);
    click_at(x, px + first_user_row_dx, py + first_user_row_dy, 2);
    wait_until_still(display);
    EXPECT_EQ(screenshot(x.name, (out / "user_preferences_4_editor.png").string()), 0);
    click_at(x, px + width_edit_dx, py + width_edit_dy, 3);
    xdo(x, "key ctrl+a type 400");
    click_at(x, px + width_edit_dx, py + centre_edit_dy, 3);
    xdo(x, "key ctrl+a type 600");
    xdo(x, "key Return");
    EXPECT_TRUE(poll_until([&] { return grey_near(display, voi_grey(prefs_pixel, 600, 400)); }, 10s))
        << "the picture did not follow the changed window level: grey " << grey_at(display, picture_x, picture_y);
    wait_until_still(display);
    EXPECT_EQ(screenshot(x.name, (out / "user_preferences_5_changed.png").string()), 0);

    // Image > Color LUT > "Editor..." (its last row).
    click_at(x, picture_x, picture_y);
    wait_until_still(display);
    image_sub_menu("Down Down Down Down");
    xdo(x, "key --delay 200 Up Return");
    EXPECT_TRUE(poll_until(
        [&] {
            return amber_pixels(display, preferences, color_luts_left, color_luts_right, toolbar_dy - 8,
                                toolbar_dy + 8) > 10;
        },
        10s))
        << "the Color Luts page is not the current one";
    EXPECT_EQ(amber_pixels(display, preferences, window_levels_dx - 50, window_levels_dx + 20, toolbar_dy - 8,
                           toolbar_dy + 8),
              0)
        << "only the current page's button is amber";
    EXPECT_EQ(screenshot(x.name, (out / "user_preferences_6_color_luts.png").string()), 0);

    const std::optional<int> status = quit_through_question(x, frame, program);
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    EXPECT_EQ(*status, 0);
    const std::string dump = (out / "user_preferences_dump.txt").string();
    ASSERT_EQ(run_shell(std::string("'") + VEMI_WINDOW_LEVEL_PREFERENCES_PROGRAM + "' dump '" +
                        (folder.bin / "local_user_preferences.cfg").string() + "' > '" + dump + "'"),
              0);
    std::string hex = read_file(dump);
    while (!hex.empty() && (hex.back() == '\n' || hex.back() == '\r'))
        hex.pop_back();
    EXPECT_EQ(hex, e2e_item_hex(600, 400));
    const std::string errors = read_file(errors_file);
    EXPECT_EQ(errors.find("Qt"), std::string::npos) << errors.substr(0, 2000);
}

} // namespace
