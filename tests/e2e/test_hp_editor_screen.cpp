// Makes a hanging protocol in the real program with xdotool as a user
// would, on a private X server: the database page's "Preferences", the
// page "Hanging protocols", its "+"; in the protocol editor the name, the
// criterion Modality "CT" (the criteria selection's first row, then the
// value typed in its cell) and one layout named "Pair" of 1 x 2 cells (the
// Columns popup), each confirmed with OK; then Quit.  At the next start
// the CT study of two series opens in the protocol's two views: the newest
// series (grey 191) in both halves of the page, in 2 x 2 boxes each.  Each
// screenshot goes to e2e_output.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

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

struct window_box
{
    int left = 0, top = 0, width = 0, height = 0;
};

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
    std::this_thread::sleep_for(800ms);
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
    std::this_thread::sleep_for(2s);
    const window_box main = box_of(display, frame);
    click_at(x, main.left + preferences_dx, main.top + preferences_dy);
    const window_box prefs = wait_for_window(display, "User Preferences - Local computer");
    ASSERT_GT(prefs.width, 0) << "the preferences window did not open";
    shot("hp_editor_0_preferences.png");
    click_at(x, prefs.left + hanging_protocols_dx, prefs.top + toolbar_dy);
    std::this_thread::sleep_for(1s);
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
    std::this_thread::sleep_for(300ms);
    in_selection(28, 135); // OK
    ASSERT_TRUE(poll_until([&] { return find_window(display, "Protocol Criteria") == 0; }, 10s));
    std::this_thread::sleep_for(500ms);
    // The Value cell of row 0.
    click_at(x, protocol.left + protocol.width / 2 + 137, protocol.top + protocol.height / 2 - 115, 2);
    std::this_thread::sleep_for(400ms);
    xdo(x, "type --delay 40 CT");
    xdo(x, "key Tab");
    std::this_thread::sleep_for(300ms);
    in_protocol(-255, 222); // the layouts' "+"

    const window_box layout = wait_for_window(display, "Layout");
    ASSERT_GT(layout.width, 0) << "the layout editor did not open";
    const auto in_layout = [&](int dx, int dy) { click_at(x, layout.left + dx, layout.top + dy); };
    in_layout(292, 43); // the name
    xdo(x, "type --delay 40 Pair");
    in_layout(351, 441); // the Columns box's arrow
    std::this_thread::sleep_for(800ms);
    shot("hp_editor_3_columns_menu.png");
    xdo(x, "key Down Down Return"); // columns: "2"
    std::this_thread::sleep_for(500ms);
    shot("hp_editor_4_layout_1x2.png");
    in_layout(389, 679); // OK
    ASSERT_TRUE(poll_until([&] { return find_window(display, "Layout") == 0; }, 10s));
    std::this_thread::sleep_for(500ms);
    shot("hp_editor_5_protocol.png");
    in_protocol(153, 268); // OK
    ASSERT_TRUE(poll_until([&] { return find_window(display, "Hanging Protocol") == 0; }, 10s));
    std::this_thread::sleep_for(800ms);
    shot("hp_editor_6_page.png");
    // The protocol is listed under the user's settings.
    const std::string listed = (out / "hp_editor_6_page.png").string();
    if (has_tesseract())
        EXPECT_NE(read_screen_text(listed, prefs.left + 20, prefs.top + user_plus_dy - 140, 160, 30).find("CT pair"),
                  std::string::npos);
    std::optional<int> status = quit_through_question(x, frame, program);
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    EXPECT_EQ(*status, 0);
    ASSERT_TRUE(fs::exists(folder.bin / "local_user_preferences.cfg"));

    // The next start: two views side by side, each showing the newest
    // series in 2 x 2 boxes.
    const std::string viewer_errors = (out / "hp_editor_viewer_stderr.txt").string();
    const Window viewer = open_the_study(x, program, folder, viewer_errors);
    ASSERT_NE(viewer, 0u) << "the study did not show in the list";
    const int upper = 1024 / 4 + 30;
    EXPECT_TRUE(poll_until(
        [&] {
            // Two boxes of each view cross the row: four runs, where one
            // view would give two.
            return runs_of(grey_row(display, upper, 0, 1280), editor_grey_2, 100) == 4;
        },
        30s));
    std::this_thread::sleep_for(500ms);
    shot("hp_editor_7_viewer_two_views.png");
    EXPECT_EQ(runs_of(grey_row(display, upper, 0, 1280), editor_grey_1, 100), 0) << "series 1 is not shown";
    status = quit_through_question(x, viewer, program);
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    for (const std::string& file : {errors_file, viewer_errors}) {
        const std::string errors = read_file(file);
        EXPECT_EQ(errors.find("Qt"), std::string::npos) << errors.substr(0, 2000);
    }
}

} // namespace
