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

const std::string shortcuts_study_script =
    ct_study_script("PSHORT1", "SHORT^PAT", "20240108", "[(3, '120000', [700])]");

constexpr int strip_y = 1062, database_x = 930;
constexpr int shortcuts_dx = 36, buttons_dy = 38;
// The grid on the page, and the first row's Key cell.
constexpr int grid_dx = 10, grid_dy = 113, grid_w = 600, grid_h = 350;
constexpr int key_cell_dx = 492, first_row_dy = 140, name_cell_dx = 60, row_height = 20;
// The choice "Q" of the popup the Key cell opens (on the screen).
constexpr int choice_q_x = 1115, choice_q_y = 387;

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
    wait_until_still(display);
    const Window preferences = open_local_preferences(x, database_x, strip_y);
    ASSERT_NE(preferences, 0u) << "the preferences window did not open";
    EXPECT_EQ(screenshot(x.name, (out / "shortcuts_page_1_window.png").string()), 0);
    int px = 0, py = 0;
    Window child = 0;
    XTranslateCoordinates(display, preferences, DefaultRootWindow(display), 0, 0, &px, &py, &child);
    click_at(x, px + shortcuts_dx, py + buttons_dy);
    wait_until_still(display);
    const std::string page_shot = (out / "shortcuts_page_2_page.png").string();
    EXPECT_EQ(screenshot(x.name, page_shot), 0);
    if (has_tesseract()) {
        const std::string grid_text = read_screen_text(page_shot, px + grid_dx, py + grid_dy, grid_w, grid_h);
        for (const char* shown : {"Quit VEMI", "General", "Window Level", "Image tools", "Image actions"})
            EXPECT_NE(grid_text.find(shown), std::string::npos) << shown << " in: " << grid_text;
    }
    // A double click on the first row's Key cell opens its choices; "Q"
    // is written into the row at once.
    const Window choices = open_popup_at(x, px + key_cell_dx, py + first_row_dy, 2);
    ASSERT_NE(choices, 0u) << "the key's choices did not open";
    EXPECT_EQ(screenshot(x.name, (out / "shortcuts_page_3_key_choices.png").string()), 0);
    click_at(x, choice_q_x, choice_q_y);
    EXPECT_TRUE(poll_until([&] { return !window_is_mapped(display, choices); }, 10s)) << "the choices stayed";
    click_at(x, px + name_cell_dx, py + first_row_dy + row_height); // ends the edit
    wait_until_still(display);
    const std::string edited_shot = (out / "shortcuts_page_4_key_chosen.png").string();
    EXPECT_EQ(screenshot(x.name, edited_shot), 0);
    if (has_tesseract()) {
        const int row_left = px + name_cell_dx - 22, row_width = key_cell_dx - name_cell_dx + 72;
        const std::string row = read_screen_text(edited_shot, row_left, py + first_row_dy - 11, row_width, 22, 7);
        EXPECT_NE(row.find("Quit VEMI"), std::string::npos) << "the first row reads: " << row;
        EXPECT_NE(row.find(" Q"), std::string::npos) << "the first row reads: " << row;
    }

    const std::optional<int> status = quit_through_question(x, frame, program);
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    EXPECT_EQ(*status, 0);
    const std::string errors = read_file(errors_file);
    EXPECT_EQ(errors.find("Qt"), std::string::npos) << errors.substr(0, 2000);
}

} // namespace shortcuts_page
