// Makes a hanging protocol in the real program with xdotool as a user
// would, on a private X server: the database page's "Preferences", the
// page "Hanging protocols", its "+"; in the protocol editor the name, the
// criterion Modality "CT" (the criteria selection's first row, then the
// value typed in its cell) and one layout named "Pair" of 1 x 2 cells (the
// Columns popup), each confirmed with OK.  In the layout editor the right
// cell's 2D viewport editor, scrolled into view, gets on its Images tab Fix
// 1 x 2 and Synchronize, on its General tab Slice ID - Offset, on Images the
// offset Reference + 3 and on Appearance Horizontal Flip Yes (a screenshot
// of each of its five tabs).  Then Quit: the program's reader finds these
// in the saved local_user_preferences.cfg.  At the next start
// the CT study of two series opens in the protocol's two views: the newest
// series (grey 191) in both halves of the page, in 2 x 2 boxes on the left
// and fixed 1 x 2 on the right.  Each screenshot goes to e2e_output.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

// Last: they bring Xlib, whose macros clash with other headers.
#include "journey_screen.h"
#include "viewer_study_folder.h"

namespace {

using namespace vemi::testing::e2e;
namespace fs = std::filesystem;

const std::string editor_study = ct_study_script("PCTE", "CT^EDITOR", "20240105",
                                                 "((1, '100000', [250] * 3), (2, '110000', [750] * 3))");
constexpr int editor_grey_1 = 64, editor_grey_2 = 191;

// The database page's "Preferences"; in the preferences window the
// toolbar's "Hanging protocols" and the user's list's "+".
constexpr int preferences_dx = 107, preferences_dy = 50;
constexpr int hanging_protocols_dx = 545, toolbar_dy = 25;
constexpr int user_plus_dx = 34, user_plus_dy = 477;
// The layout editor, scrolled down to the 2D viewport editor: its tab row.
constexpr int viewport_tab_dx = 76, viewport_tab_step = 96, viewport_tab_dy = 73;
enum
{
    viewport_general,
    viewport_study,
    viewport_series,
    viewport_images,
    viewport_appearance,
};

struct window_box
{
    int left = 0, top = 0, width = 0, height = 0;
};

// The black pixels of a part of the screen, from (x0, y0) to (x1, y1).
int black_pixels(const screen_picture& screen, int x0, int y0, int x1, int y1)
{
    int black = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            black += screen.at(x, y) == 0 ? 1 : 0;
    return black;
}

// Where a top-level window lies on the screen.
window_box box_of(Display* display, Window window)
{
    window_box b;
    XWindowAttributes attributes;
    if (!window || !XGetWindowAttributes(display, window, &attributes))
        return b;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &b.left, &b.top, &child);
    b.width = attributes.width;
    b.height = attributes.height;
    return b;
}

// Waits for the window named `title`; where it lies, or an empty box.
window_box wait_for_window(Display* display, const char* title)
{
    Window w = 0;
    if (!poll_until([&] { return (w = find_window(display, title)) != 0; }, 20s))
        return {};
    wait_until_still(display);
    const window_box b = box_of(display, w);
    return b;
}

TEST(hp_editor_screen, a_protocol_made_in_the_editor_hangs_the_ct_study_in_two_views)
{
    if (!has_pydicom())
        GTEST_SKIP() << "pydicom is missing";
    const fs::path out = output_folder();
    fs::create_directories(out);
    program_folder folder;
    ASSERT_TRUE(folder.make("vemi_e2e_hp_editor", plain_settings, false, editor_study));
    x_display x;
    ASSERT_TRUE(x.open("1280x1024x24")) << "Xvfb did not start";
    Display* display = x.display.get();
    const auto shot = [&](const char* name) { EXPECT_EQ(screenshot(x.name, (out / name).string()), 0); };
    const std::string errors_file = (out / "hp_editor_stderr.txt").string();

    child_process program;
    program.adopt(start_with_errors((folder.bin / "vemi").string(), x.name, errors_file));
    ASSERT_GT(program.pid(), 0);
    Window frame = 0;
    ASSERT_TRUE(poll_until([&] { return (frame = find_window(display, "VEMI")) != 0; }, 30s));
    wait_until_still(display, 1000ms);
    const window_box main = box_of(display, frame);
    click_at(x, main.left + preferences_dx, main.top + preferences_dy);
    const window_box prefs = wait_for_window(display, "User Preferences - Local computer");
    ASSERT_GT(prefs.width, 0) << "the preferences window did not open";
    shot("hp_editor_0_preferences.png");
    click_at(x, prefs.left + hanging_protocols_dx, prefs.top + toolbar_dy);
    wait_until_still(display);
    shot("hp_editor_1_page.png");
    click_at(x, prefs.left + user_plus_dx, prefs.top + user_plus_dy);

    // The protocol editor: controls by their place from its centre.
    const window_box protocol = wait_for_window(display, "Hanging Protocol");
    ASSERT_GT(protocol.width, 0) << "the protocol editor did not open";
    const auto in_protocol = [&](int dx, int dy) {
        click_at(x, protocol.left + protocol.width / 2 + dx, protocol.top + protocol.height / 2 + dy);
    };
    in_protocol(48, -250); // the name, over the one it is given
    xdo(x, "key ctrl+a");
    xdo(x, "type --delay 40 'CT pair'");
    in_protocol(-255, 32); // the criteria's "+"

    const window_box selection = wait_for_window(display, "Protocol Criteria");
    ASSERT_GT(selection.width, 0) << "the criteria selection did not open";
    shot("hp_editor_2_criteria_selection.png");
    const auto in_selection = [&](int dx, int dy) {
        click_at(x, selection.left + selection.width / 2 + dx, selection.top + selection.height / 2 + dy);
    };
    in_selection(-128, -138); // row 0, "Modality"
    wait_until_still(display);
    in_selection(28, 135); // OK
    ASSERT_TRUE(poll_until([&] { return find_window(display, "Protocol Criteria") == 0; }, 30s));
    wait_until_still(display);
    // The Value cell of row 0.
    click_at(x, protocol.left + protocol.width / 2 + 137, protocol.top + protocol.height / 2 - 115, 2);
    wait_until_still(display);
    xdo(x, "type --delay 40 CT");
    xdo(x, "key Tab");
    wait_until_still(display);
    in_protocol(-255, 222); // the layouts' "+"

    const window_box layout = wait_for_window(display, "Layout");
    ASSERT_GT(layout.width, 0) << "the layout editor did not open";
    const auto in_layout = [&](int dx, int dy) { click_at(x, layout.left + dx, layout.top + dy); };
    in_layout(292, 43); // the name
    xdo(x, "type --delay 40 Pair");
    // A drop-down list a click opens: its keys go once it is drawn, and
    // the choice is awaited by the list's closing.
    const auto pick = [&](int dx, int dy, const std::string& keys, const char* shot_name) {
        const std::vector<Window> before = mapped_windows(display);
        in_layout(dx, dy);
        const Window list = wait_for_new_window(display, before);
        EXPECT_NE(list, 0u) << "no list at " << dx << ", " << dy;
        wait_until_still(display);
        if (shot_name)
            shot(shot_name);
        xdo(x, keys);
        if (list) {
            EXPECT_TRUE(poll_until([&] { return !window_is_mapped(display, list); }, 10s)) << "the list stayed";
        }
        wait_until_still(display);
    };
    pick(351, 441, "key Down Down Return", "hp_editor_3_columns_menu.png"); // the Columns box: "2"
    shot("hp_editor_4_layout_1x2.png");
    in_layout(354, 542); // the preview's right cell
    wait_until_still(display);
    // The window scrolls down to the cell's 2D viewport editor below Type.
    in_layout(45, 441);
    xdo(x, "click --repeat 60 --delay 20 5");
    wait_until_still(display);
    // A choice of the viewport editor: its drop-down button, then `downs`
    // Down keys and Return in the menu it pops up.
    const auto choose = [&](int dx, int dy, int downs) {
        std::string keys = "key";
        for (int i = 0; i < downs; ++i)
            keys += " Down";
        pick(dx, dy, keys + " Return", nullptr);
    };
    const auto tab = [&](int index) {
        in_layout(viewport_tab_dx + index * viewport_tab_step, viewport_tab_dy);
        wait_until_still(display);
    };
    tab(viewport_images);
    choose(340, 111, 2); // Tile: Adaptive, Fix
    choose(292, 143, 1); // rows: 1
    choose(463, 143, 2); // columns: 2
    in_layout(89, 176); // Synchronize
    wait_until_still(display);
    tab(viewport_general);
    choose(376, 187, 5); // (none), the two slice positions, Slice ID - Absolute, Slice ID - Offset
    shot("hp_editor_4_cell_general.png");
    {
        // Scrolled into view, the editor draws in the dialog's grey: its left
        // margin, the strip under its tab row and the General tab's empty
        // lower part are nowhere black (as the parts first hidden were).
        const screen_picture screen(display);
        EXPECT_EQ(black_pixels(screen, layout.left + 20, layout.top + 60, layout.left + 26, layout.top + 600), 0)
            << "the margin";
        EXPECT_EQ(black_pixels(screen, layout.left + 20, layout.top + 85, layout.left + layout.width - 20,
                               layout.top + 90),
                  0)
            << "under the tab row";
        EXPECT_EQ(black_pixels(screen, layout.left + 20, layout.top + 300, layout.left + layout.width - 20,
                               layout.top + 600),
                  0)
            << "the tab's empty part";
        // The tab row ends inside the window, its last tab whole: the
        // dialog's grey lies between them.
        const std::vector<int> row = grey_row(display, layout.top + viewport_tab_dy, layout.left + layout.width - 45,
                                              layout.left + layout.width - 20);
        std::string greys;
        for (const int g : row)
            greys += std::to_string(g) + " ";
        EXPECT_EQ(runs_of(row, 60, 10), 1) << "the tab row runs past the window: " << greys;
    }
    tab(viewport_images);
    choose(343, 200, 5); // Reference, (separator), + 0, + 1, + 2, + 3
    shot("hp_editor_4_cell_images.png");
    tab(viewport_appearance);
    choose(461, 215, 2); // Horizontal Flip: No, Yes
    shot("hp_editor_4_cell_appearance.png");
    tab(viewport_study);
    shot("hp_editor_4_cell_study.png");
    tab(viewport_series);
    shot("hp_editor_4_cell_series.png");
    in_layout(389, 679); // OK
    ASSERT_TRUE(poll_until([&] { return find_window(display, "Layout") == 0; }, 30s));
    wait_until_still(display);
    shot("hp_editor_5_protocol.png");
    in_protocol(153, 268); // OK
    ASSERT_TRUE(poll_until([&] { return find_window(display, "Hanging Protocol") == 0; }, 30s));
    wait_until_still(display);
    shot("hp_editor_6_page.png");
    // The protocol is listed under the user's settings.
    const std::string listed = (out / "hp_editor_6_page.png").string();
    if (has_tesseract()) {
        EXPECT_NE(read_screen_text(listed, prefs.left + 20, prefs.top + user_plus_dy - 140, 160, 30).find("CT pair"),
                  std::string::npos);
    }
    std::optional<int> status = quit_through_question(x, frame, program);
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    EXPECT_EQ(*status, 0);
    ASSERT_TRUE(fs::exists(folder.bin / "local_user_preferences.cfg"));
    // The right cell as the program's reader gives it back: Fix 1 x 2,
    // flipped, Slice ID - Offset (4) at Reference + 3, the other cell as new.
    const std::string listing = (out / "hp_editor_saved.txt").string();
    ASSERT_EQ(run_shell(std::string("'") + VEMI_WINDOW_LEVEL_PREFERENCES_PROGRAM + "' protocols '" +
                        (folder.bin / "local_user_preferences.cfg").string() + "' > '" + listing + "'"),
              0);
    const std::string saved = read_file(listing);
    EXPECT_NE(saved.find("protocol CT pair layouts 1\ncell 1 saved tiling=7 "), std::string::npos) << saved;
    EXPECT_NE(saved.find("\ncell 2 saved tiling=3 rows=1 columns=2 flip=4 sync=4 reference=0 offset=3 mode=10\n"),
              std::string::npos)
        << saved;

    // The next start: two views side by side, each showing the newest
    // series: the left one in 2 x 2 boxes, whose upper two cross the upper
    // row; the right one, fixed at 1 x 2, in two boxes across the middle.
    const std::string viewer_errors = (out / "hp_editor_viewer_stderr.txt").string();
    const Window viewer = open_the_study(x, program, folder, viewer_errors);
    ASSERT_NE(viewer, 0u) << "the study did not show in the list";
    const int upper = 1024 / 4 + 30, middle = 1024 / 2 + 30;
    const auto runs = [&](int row, int grey) { return runs_of(grey_row(display, row, 0, 1280), grey, 100); };
    EXPECT_TRUE(poll_until([&] { return runs(upper, editor_grey_2) == 2 && runs(middle, editor_grey_2) == 2; }, 30s))
        << runs(upper, editor_grey_2) << " " << runs(middle, editor_grey_2);
    wait_until_still(display);
    shot("hp_editor_7_viewer_two_views.png");
    // Only the left half holds the upper row's boxes.
    EXPECT_EQ(runs_of(grey_row(display, upper, 640, 1280), editor_grey_2, 100), 0);
    // Series 1 shows in neither view (the series list at the left lies
    // outside the views).
    for (const int row : {upper, middle})
        EXPECT_EQ(runs_of(grey_row(display, row, 150, 1070), editor_grey_1, 100), 0) << "series 1 is not shown";
    status = quit_through_question(x, viewer, program);
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    for (const std::string& file : {errors_file, viewer_errors}) {
        const std::string errors = read_file(file);
        EXPECT_EQ(errors.find("Qt"), std::string::npos) << errors.substr(0, 2000);
    }
}

} // namespace
