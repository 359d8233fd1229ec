// The database options in the real program on a 1280 x 800 screen: the
// database page's "Preferences" opens the user preferences window, whose
// "Database" page shows the tab bar with "General" and the studies/series/
// icons view's own tab.  The view's tab shows its column boxes; on
// "General" the page area scrolls with the wheel until the study limit
// ("Maximum number of displayed studies"), below the window's lower edge at
// first, is in view.  The screenshots go to e2e_output.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

// Last: they bring Xlib, whose macros clash with other headers.
#include "journey_screen.h"

namespace database_options_screen {

using namespace vemi::testing::e2e;
namespace fs = std::filesystem;

const std::string options_study_script =
    ct_study_script("PDBOPT1", "DBOPT^PAT", "20240109", "[(3, '120000', [700])]");

constexpr int preferences_button_x = 107, preferences_button_y = 50;
// In the preferences window: the "Database" button, the two tabs, the page
// area (its vertical bar at the right) and a point over its check boxes.
constexpr int database_dx = 200, database_dy = 39;
constexpr int general_tab_dx = 159, view_tab_dx = 458, tabs_dy = 74;
constexpr int area_left_dx = 15, area_top_dy = 92, area_right_dx = 587, area_bottom_dy = 484;
constexpr int bar_dx = 594, wheel_dx = 370, wheel_dy = 258;

// Light pixels of the vertical scroll bar's track at the area's right.
bool bar_shown(Display* display, Window window)
{
    int light = 0;
    for (int y = area_top_dy + 30; y < area_bottom_dy - 30; y += 10) {
        const unsigned long p = pixel_at(display, window, bar_dx, y);
        light += ((p >> 16) & 0xFF) >= 0xC8 && ((p >> 8) & 0xFF) >= 0xC8 && (p & 0xFF) >= 0xC8;
    }
    return light >= 10;
}

TEST(database_options_screen, the_view_types_tab_shows_and_the_general_page_scrolls)
{
    if (!has_pydicom())
        GTEST_SKIP() << "pydicom is missing";
    const fs::path out = output_folder();
    program_folder folder;
    ASSERT_TRUE(folder.make("vemi_e2e_db_options", plain_settings, false, options_study_script));
    x_display x;
    ASSERT_TRUE(x.open("1280x800x24")) << "Xvfb did not start";
    Display* display = x.display.get();
    child_process program;
    const std::string errors_file = (out / "database_options_stderr.txt").string();
    program.adopt(start_with_errors((folder.bin / "vemi").string(), x.name, errors_file));
    ASSERT_GT(program.pid(), 0);
    Window frame = 0;
    ASSERT_TRUE(poll_until([&] { return (frame = find_window(display, "VEMI")) != 0; }, 30s));
    wait_until_still(display, 1000ms);
    EXPECT_EQ(screenshot(x.name, (out / "database_options_0_start.png").string()), 0);
    click_at(x, preferences_button_x, preferences_button_y);
    Window preferences = 0;
    const char* const title = "User Preferences - Local computer";
    ASSERT_TRUE(poll_until([&] { return (preferences = find_window(display, title)) != 0; }, 30s))
        << "the preferences window did not open";
    wait_until_still(display, 1000ms);
    EXPECT_EQ(screenshot(x.name, (out / "database_options_1_window.png").string()), 0);
    int px = 0, py = 0;
    Window child = 0;
    XTranslateCoordinates(display, preferences, DefaultRootWindow(display), 0, 0, &px, &py, &child);

    // "Database": the General page, taller than the area, whose bar shows.
    click_at(x, px + database_dx, py + database_dy);
    ASSERT_TRUE(poll_until([&] { return bar_shown(display, preferences); }, 10s))
        << "the page area shows no scroll bar";
    wait_until_still(display);
    const std::string general_shot = (out / "database_options_2_general.png").string();
    EXPECT_EQ(screenshot(x.name, general_shot), 0);
    const int area_w = area_right_dx - area_left_dx;
    if (has_tesseract()) {
        const std::string top = read_screen_text(general_shot, px + area_left_dx, py + area_top_dy, 200, 32);
        EXPECT_NE(top.find("Modalities"), std::string::npos) << top;
        const std::string bottom =
            read_screen_text(general_shot, px + area_left_dx, py + area_bottom_dy - 40, 460, 40);
        EXPECT_EQ(bottom.find("Maximum number of displayed studies"), std::string::npos)
            << "the study limit is below the area at first: " << bottom;
    }

    // The wheel over the check boxes brings the study limit into view.
    xdo(x, "mousemove " + std::to_string(px + wheel_dx) + " " + std::to_string(py + wheel_dy) +
               " click --repeat 6 --delay 120 5");
    wait_until_still(display);
    const std::string scrolled_shot = (out / "database_options_3_scrolled.png").string();
    EXPECT_EQ(screenshot(x.name, scrolled_shot), 0);
    if (has_tesseract()) {
        const std::string bottom =
            read_screen_text(scrolled_shot, px + area_left_dx, py + area_bottom_dy - 60, 460, 60);
        EXPECT_NE(bottom.find("Maximum number of displayed studies"), std::string::npos) << bottom;
    }

    // The view type's tab: its page of column boxes.
    click_at(x, px + view_tab_dx, py + tabs_dy);
    wait_until_still(display, 1000ms);
    const std::string view_shot = (out / "database_options_4_view_type.png").string();
    EXPECT_EQ(screenshot(x.name, view_shot), 0);
    if (has_tesseract()) {
        const std::string page = read_screen_text(view_shot, px + area_left_dx, py + area_top_dy, area_w, 110);
        for (const char* shown : {"Study", "Series", "Accession Number", "Series UID", "Modality"})
            EXPECT_NE(page.find(shown), std::string::npos) << shown << " in: " << page;
    }

    // And back to "General".
    click_at(x, px + general_tab_dx, py + tabs_dy);
    wait_until_still(display, 1000ms);
    const std::string back_shot = (out / "database_options_5_general_again.png").string();
    EXPECT_EQ(screenshot(x.name, back_shot), 0);
    if (has_tesseract()) {
        const std::string top = read_screen_text(back_shot, px + area_left_dx, py + area_top_dy, 200, 32);
        EXPECT_NE(top.find("Modalities"), std::string::npos) << top;
    }

    const std::optional<int> status = quit_through_question(x, frame, program);
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    const std::string errors = read_file(errors_file);
    EXPECT_EQ(errors.find("Qt"), std::string::npos) << errors.substr(0, 2000);
}

} // namespace database_options_screen
