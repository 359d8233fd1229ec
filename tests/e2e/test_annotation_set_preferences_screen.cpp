// A user's own annotation set, made in the real program: the database
// page's "Preferences" opens "User Preferences - Local computer", its page
// "Annotations" and the personal group's "+" open "Annotation Set Edition";
// an item is added to the top-left container, "Database" > "Patient" >
// "Name" is added to it, the orientation letters are turned off and OK
// closes the editor.  The
// CT study opens, View > "DICOM Annotation Set" lists the set and picking it
// writes the patient's name at the top left of the view: the screen differs
// from the same view with the DICOM annotations off only there.  After Quit the user's preference
// file holds the set with its item.  The screenshots go to e2e_output.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

// Last: they bring Xlib, whose macros clash with other headers.
#include "journey_screen.h"

namespace {

using namespace vemi::testing::e2e;
namespace fs = std::filesystem;

constexpr int set_screen_width = 1920, set_screen_height = 1080;
const std::string named_study =
    ct_study_script("PASET1", "ZEBRA^QUINCY", "20240109", "[(3, '120000', [700])]");
// 700 through the stored window 500 / 1000.
constexpr int named_grey = 179;

// The page strip, the database page's "Preferences".
constexpr int strip_y = 1062, database_strip_x = 930, viewer_strip_x = 997;
constexpr int preferences_button_x = 107, preferences_button_y = 50;
// In the preferences window: the toolbar's "Annotations" and the personal
// group's "+".
constexpr int annotations_page_dx = 96, page_toolbar_dy = 25;
constexpr int user_plus_dx = 35, user_plus_dy = 476;
// In the editor: the top-left container's "+" element, the content row's
// "+" button, the "Orientation" check box and OK.
constexpr int region_plus_dx = 44, region_plus_dy = 172;
constexpr int content_plus_dx = 23, content_plus_dy = 602;
constexpr int orientation_dx = 453, orientation_dy = 122;
constexpr int ok_dx = 621, ok_dy = 642;
// The viewer frame's "View" menu.
constexpr int view_menu_x = 119, view_menu_y = 8;
// A point of the picture.
constexpr int image_x = 550, image_y = 540;

struct changed_box
{
    int left = set_screen_width, top = set_screen_height, right = -1, bottom = -1;
    bool empty() const { return right < 0; }
};

// Where two screenshots differ (the page strip's clock left out).
changed_box changes(const screen_picture& before, const screen_picture& after)
{
    changed_box box;
    for (int y = 0; y < strip_y - 20; ++y)
        for (int x = 0; x < set_screen_width; ++x)
            if (before.at(x, y) != after.at(x, y)) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

Window origin_of(Display* display, Window window, int& x, int& y)
{
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    return window;
}

TEST(annotation_set_preferences_screen, a_set_made_in_the_editor_writes_the_patient_name_and_is_saved)
{
    if (!has_pydicom())
        GTEST_SKIP() << "pydicom is missing";
    const fs::path out = output_folder();
    program_folder folder;
    ASSERT_TRUE(folder.make("vemi_e2e_annotation_set", plain_settings, false, named_study));
    x_display x;
    ASSERT_TRUE(x.open("1920x1080x24")) << "Xvfb did not start";
    Display* display = x.display.get();
    child_process program;
    const std::string errors_file = (out / "annotation_set_prefs_stderr.txt").string();
    program.adopt(start_with_errors((folder.bin / "vemi").string(), x.name, errors_file));
    ASSERT_GT(program.pid(), 0);
    Window frame = 0;
    ASSERT_TRUE(poll_until([&] { return (frame = find_window(display, "VEMI")) != 0; }, 30s));
    wait_until_still(display, 1000ms);

    // Preferences, page "Annotations", the personal "+".
    click_at(x, preferences_button_x, preferences_button_y);
    Window preferences = 0;
    ASSERT_TRUE(poll_until([&] { return (preferences = find_window(display, "User Preferences - Local computer")) != 0; },
                           10s))
        << "the preferences window did not open";
    wait_until_still(display);
    int px = 0, py = 0;
    origin_of(display, preferences, px, py);
    click_at(x, px + annotations_page_dx, py + page_toolbar_dy);
    wait_until_still(display);
    EXPECT_EQ(screenshot(x.name, (out / "annotation_set_prefs_1_page.png").string()), 0);
    click_at(x, px + user_plus_dx, py + user_plus_dy);
    Window editor = 0;
    ASSERT_TRUE(poll_until([&] { return (editor = find_window(display, "Annotation Set Edition")) != 0; }, 30s))
        << "the editor did not open";
    wait_until_still(display);
    int ex = 0, ey = 0;
    origin_of(display, editor, ex, ey);
    EXPECT_EQ(screenshot(x.name, (out / "annotation_set_prefs_2_editor.png").string()), 0);

    // A new set is active.  An item at the top left, "Database" >
    // "Patient" > "Name" in it, the orientation letters off, OK.
    click_at(x, ex + region_plus_dx, ey + region_plus_dy);
    wait_until_still(display);
    const Window contents = open_popup_at(x, ex + content_plus_dx, ey + content_plus_dy);
    ASSERT_NE(contents, 0u) << "no menu of contents";
    xdo(x, "key --delay 150 Down Down Right Down Down Return");
    EXPECT_TRUE(poll_until([&] { return !window_is_mapped(display, contents); }, 10s)) << "the menu stayed";
    wait_until_still(display);
    EXPECT_TRUE(tick_box(x, editor, orientation_dx, orientation_dy, false)) << "the orientation letters stay on";
    EXPECT_EQ(screenshot(x.name, (out / "annotation_set_prefs_3_edited.png").string()), 0);
    click_at(x, ex + ok_dx, ey + ok_dy);
    ASSERT_TRUE(poll_until([&] { return find_window(display, "Annotation Set Edition") == 0; }, 30s))
        << "OK did not close the editor";
    wait_until_still(display);
    EXPECT_EQ(screenshot(x.name, (out / "annotation_set_prefs_4_listed.png").string()), 0);
    ask_to_close(display, preferences);
    EXPECT_TRUE(poll_until([&] { return !window_is_mapped(display, preferences); }, 20s))
        << "the preferences window stayed";

    // The study opens; View > "DICOM Annotation Set" > the set (its last
    // row).
    int rx = 0, ry = 0;
    Window child = 0;
    XTranslateCoordinates(display, frame, DefaultRootWindow(display), study_x, first_row_top + 10, &rx, &ry, &child);
    click_at(x, rx, ry, 2);
    ASSERT_TRUE(poll_until(
        [&] {
            const int g = grey_at(display, image_x, image_y);
            return g >= 0 && std::abs(g - named_grey) <= 1;
        },
        30s))
        << "the CT did not show";
    wait_until_still(display, 1000ms);
    // The site's default set writes texts in every corner.
    const screen_picture with_default(display, set_screen_width, set_screen_height);
    EXPECT_EQ(screenshot(x.name, (out / "annotation_set_prefs_5_study.png").string()), 0);
    const auto view_menu = [&](const char* keys) {
        int mx = 0, my = 0;
        Window under = 0;
        XTranslateCoordinates(display, frame, DefaultRootWindow(display), view_menu_x, view_menu_y, &mx, &my, &under);
        ASSERT_NE(open_popup_at(x, mx, my), 0u) << "the View menu did not open";
        xdo(x, std::string("key --delay 150 ") + keys);
        wait_until_still(display);
    };
    view_menu("Down Down Down Down Down Down Down Right");
    EXPECT_EQ(screenshot(x.name, (out / "annotation_set_prefs_6_menu.png").string()), 0);
    xdo(x, "key --delay 200 Up Return");
    wait_until_still(display, 1000ms);
    const screen_picture with_set(display, set_screen_width, set_screen_height);
    const std::string shown = (out / "annotation_set_prefs_7_named.png").string();
    EXPECT_EQ(screenshot(x.name, shown), 0);
    // View > "Display DICOM Annotations" off: the same view without any set.
    view_menu("Down Down Down Down Down Down Down Down Return");
    wait_until_still(display, 1000ms);
    const screen_picture without(display, set_screen_width, set_screen_height);
    EXPECT_EQ(screenshot(x.name, (out / "annotation_set_prefs_8_hidden.png").string()), 0);

    const screen_box image = grey_extent(display, image_y, named_grey, 0, set_screen_width, set_screen_height);
    ASSERT_TRUE(image.found());
    const changed_box picked = changes(with_default, with_set);
    EXPECT_FALSE(picked.empty()) << "picking the set changed nothing";
    const changed_box changed = changes(without, with_set);
    ASSERT_FALSE(changed.empty()) << "the set draws nothing";
    EXPECT_LT(changed.right, image.left) << changed.left << "," << changed.top << " " << changed.right << ","
                                         << changed.bottom;
    EXPECT_LT(changed.bottom, image.centre_y() - 200) << changed.left << "," << changed.top << " " << changed.right
                                                      << "," << changed.bottom;
    if (has_tesseract()) {
        const std::string text = read_screen_text(shown, changed.left, changed.top, changed.right - changed.left + 1,
                                                  changed.bottom - changed.top + 1);
        EXPECT_NE(text.find("ZEBRA"), std::string::npos) << text;
    }

    const std::optional<int> status = quit_through_question(x, frame, program);
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    EXPECT_EQ(*status, 0);
    const std::string listing = (out / "annotation_set_prefs_saved.txt").string();
    ASSERT_EQ(run_shell(std::string("'") + VEMI_WINDOW_LEVEL_PREFERENCES_PROGRAM + "' annotations '" +
                        (folder.bin / "local_user_preferences.cfg").string() + "' > '" + listing + "'"),
              0);
    const std::string saved = read_file(listing);
    EXPECT_NE(saved.find("set Annotation"), std::string::npos) << saved;
    EXPECT_NE(saved.find(" active 1\nitem 0 Annotation|DATABASE Patient Name\n"), std::string::npos) << saved;
    const std::string errors = read_file(errors_file);
    EXPECT_EQ(errors.find("Qt"), std::string::npos) << errors.substr(0, 2000);
}

} // namespace
