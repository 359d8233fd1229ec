// Plays a ten-image series in the real program with the viewer toolbar's
// cine widget: the study (one series, each image of its own grey) is opened
// from the database page, "5 images per second" is chosen in the speed menu,
// the play button of the CINE widget (the last of row 1) is pressed and
// turns to the pause picture, and two screenshots taken 500 ms apart should
// show different pictures in the view, while two taken before pressing it
// do not.  Before that the wheel turns the view's page and back.  The screenshots go to e2e_output.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// Last: they bring Xlib, whose macros clash with other headers.
#include "viewer_study_folder.h"
#include "x_monitors.h"

namespace {

using namespace vemi::testing::e2e;
namespace fs = std::filesystem;

constexpr int screen_width = 1280, screen_height = 1024;
// Image i holds the value 200 + 70 i, shown through the window 500 / 1000:
// the first one draws grey 51.
constexpr int first_grey = 51;
constexpr int cine_glyph_grey = 173;

const std::string cine_study =
    ct_study_script("PCINE", "CINE^CARL", "20240106", "((1, '100000', [200 + 70 * i for i in range(10)]),)");

// A digest of the view area (below the toolbar, right of the history bar).
std::uint64_t view_digest(Display* display)
{
    std::uint64_t digest = 1469598103934665603ull;
    for (int y = 150; y < screen_height - 40; y += 7) {
        for (int g : grey_row(display, y, 150, screen_width - 220)) {
            digest ^= std::uint64_t(g + 1);
            digest *= 1099511628211ull;
        }
    }
    return digest;
}

// The play button of the CINE widget.  Row 1 of the toolbar starts under
// the frame's menu bar (the first row of another grey than the bar at its
// right end); its rightmost glyph-grey pixel (left of the menu button)
// is the speed gauge's, 120 pixels right of the play button's centre at
// display scale 1, and the buttons' centre line lies 17 pixels below the
// row's top.  False when row 1 shows no glyph.
bool find_play_button(Display* display, int& x, int& y)
{
    int top = -1;
    const int bar = grey_row(display, 0, 1100, 1101).front();
    for (int row = 1; row < 100 && top < 0; ++row)
        if (grey_row(display, row, 1100, 1101).front() != bar)
            top = row;
    if (top < 0)
        return false;
    int right = -1;
    for (int row = top; row < top + 34; ++row) {
        const auto line = grey_row(display, row, 300, screen_width - 25);
        for (int i = int(line.size()) - 1; i > right - 300; --i)
            if (line[std::size_t(i)] == cine_glyph_grey) {
                right = 300 + i;
                break;
            }
    }
    x = right - 120;
    y = top + 17;
    return right > 0;
}

// What the play button shows: its ring's centre (found along row y near x)
// is glyph grey inside the play triangle and background between the pause
// bars.  1 play, 0 pause, -1 no ring found.
int play_glyph(Display* display, int x, int y)
{
    const auto row = grey_row(display, y, x - 24, x + 24);
    int left = -1, right = -1;
    for (int i = 0; i < int(row.size()); ++i)
        if (row[std::size_t(i)] == cine_glyph_grey) {
            if (left < 0)
                left = i;
            right = i;
        }
    if (left < 0 || right - left < 15)
        return -1;
    return row[std::size_t((left + right) / 2)] == cine_glyph_grey ? 1 : 0;
}

TEST(viewer_cine_screen, play_changes_the_view)
{
    if (!has_pydicom())
        GTEST_SKIP() << "pydicom is missing";
    const fs::path out = output_folder();
    program_folder folder;
    ASSERT_TRUE(folder.make("vemi_e2e_cine", plain_settings, false, cine_study));
    x_display x;
    ASSERT_TRUE(x.open("1280x1024x24")) << "Xvfb did not start";
    Display* display = x.display.get();
    child_process program;
    const Window frame = open_the_study(x, program, folder, (out / "viewer_cine_stderr.txt").string());
    ASSERT_NE(frame, 0u) << "the study did not show in the list";

    // The first image shows in the top left box.
    ASSERT_TRUE(poll_until([&] { return runs_of(grey_row(display, screen_height / 4 + 30, 0, 640), first_grey) == 1; },
                           30s))
        << "the series did not show";
    std::this_thread::sleep_for(1000ms);
    // Before play the view stands still.
    const std::uint64_t still = view_digest(display);
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(view_digest(display), still) << "the view moves before play";
    EXPECT_EQ(screenshot(x.name, (out / "viewer_cine_1_opened.png").string()), 0);

    // The container takes the wheel: a notch towards the user over the top
    // left box shows the next images, a notch away the first one again.
    const int row = screen_height / 4 + 30;
    const auto first_shown = [&] { return runs_of(grey_row(display, row, 0, 640), first_grey) == 1; };
    run_shell("DISPLAY=" + x.name + " xdotool mousemove 400 " + std::to_string(row) + " click 5");
    EXPECT_TRUE(poll_until([&] { return !first_shown(); }, 5s)) << "the wheel did not turn the page";
    EXPECT_EQ(screenshot(x.name, (out / "viewer_cine_1b_wheel.png").string()), 0);
    run_shell("DISPLAY=" + x.name + " xdotool click 4");
    EXPECT_TRUE(poll_until(first_shown, 5s)) << "the wheel did not turn the page back";
    std::this_thread::sleep_for(500ms);

    int play_x = 0, play_y = 0;
    ASSERT_TRUE(find_play_button(display, play_x, play_y)) << "no CINE widget in row 1";
    // The speed menu (the speed button's centre is 112 pixels right of the
    // play button's): "5 images per second", the third item.
    run_shell("DISPLAY=" + x.name + " xdotool mousemove " + std::to_string(play_x + 112) + " " +
              std::to_string(play_y) + " click 1");
    std::this_thread::sleep_for(800ms);
    EXPECT_EQ(screenshot(x.name, (out / "viewer_cine_2_speed_menu.png").string()), 0);
    run_shell("DISPLAY=" + x.name + " xdotool key --delay 150 Down Down Down Return");
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(play_glyph(display, play_x, play_y), 1) << "the play picture before play";
    run_shell("DISPLAY=" + x.name + " xdotool mousemove " + std::to_string(play_x) + " " + std::to_string(play_y) +
              " click 1");
    // The container plays: the button shows the pause picture.
    EXPECT_TRUE(poll_until([&] { return play_glyph(display, play_x, play_y) == 0; }, 10s)) << "no pause picture";
    // Two screenshots 500 ms apart differ in the view (a few pairs, in case
    // the playback came round to the same picture).
    bool moved = false;
    for (int pair = 0; pair < 4 && !moved; ++pair) {
        std::this_thread::sleep_for(300ms);
        const std::uint64_t first = view_digest(display);
        EXPECT_EQ(screenshot(x.name, (out / "viewer_cine_3_playing_a.png").string()), 0);
        std::this_thread::sleep_for(500ms);
        moved = view_digest(display) != first;
        EXPECT_EQ(screenshot(x.name, (out / "viewer_cine_4_playing_b.png").string()), 0);
    }
    const std::optional<int> status = quit_through_question(x, frame, program);
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    EXPECT_TRUE(moved) << "the container plays but its pictures do not advance on the screen";
}

} // namespace
