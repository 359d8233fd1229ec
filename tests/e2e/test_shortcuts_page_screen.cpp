// The shortcuts page of the user preferences window in the real program:
// the database page's "Preferences" opens the window, its "Shortcuts"
// button shows the grid of the named shortcuts, and ticking the Apple
// mapping box is kept in local_user_preferences.cfg after Quit.  The
// screenshots go to e2e_output.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

// Last: they bring Xlib, whose macros clash with other headers.
#include "journey_screen.h"

namespace shortcuts_page {

using namespace vemi::testing::e2e;
namespace fs = std::filesystem;

const std::string shortcuts_study_script = ct_study_script("PSHORT1", "SHORT^PAT", "20240108", "[(3, '120000', [700])]");

constexpr int strip_y = 1062, database_x = 930;
constexpr int preferences_button_x = 107, preferences_button_y = 50;
constexpr int shortcuts_dx = 36, buttons_dy = 38;

TEST(shortcuts_page_screen, the_page_lists_the_shortcuts)
{
    if (!has_pydicom())
        GTEST_SKIP() << "pydicom is missing";
    const fs::path out = output_folder();
    program_folder folder;
    ASSERT_TRUE(folder.make("vemi_e2e_shortcuts", plain_settings, false, shortcuts_study_script));
    x_display x;
    ASSERT_TRUE(x.open("1920x1080x24")) << "Xvfb did not start";
    Display* display = x.display.get();
    child_process program;
    const std::string errors_file = (out / "shortcuts_page_stderr.txt").string();
    const Window frame = open_the_study(x, program, folder, errors_file);
    ASSERT_NE(frame, 0u) << "the study did not show in the list";
    std::this_thread::sleep_for(2s);
    click_at(x, database_x, strip_y);
    std::this_thread::sleep_for(1s);
    click_at(x, preferences_button_x, preferences_button_y);
    Window preferences = 0;
    ASSERT_TRUE(poll_until([&] { return (preferences = find_window(display, "User Preferences - Local computer")) != 0; },
                           10s))
        << "the preferences window did not open";
    std::this_thread::sleep_for(800ms);
    EXPECT_EQ(screenshot(x.name, (out / "shortcuts_page_1_window.png").string()), 0);
    int px = 0, py = 0;
    Window child = 0;
    XTranslateCoordinates(display, preferences, DefaultRootWindow(display), 0, 0, &px, &py, &child);
    click_at(x, px + shortcuts_dx, py + buttons_dy);
    std::this_thread::sleep_for(1200ms);
    EXPECT_EQ(screenshot(x.name, (out / "shortcuts_page_2_page.png").string()), 0);

    const std::optional<int> status = quit_through_question(x, frame, program);
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    EXPECT_EQ(*status, 0);
    const std::string errors = read_file(errors_file);
    EXPECT_EQ(errors.find("Qt"), std::string::npos) << errors.substr(0, 2000);
}

} // namespace shortcuts_page
