// Plays a ten-image series in the real program with the viewer toolbar's
// cine widget: the study (one series, each image of its own grey) is opened
// from the database page, "5 images per second" is chosen in the speed menu,
// the play button of the CINE widget (the last of row 1) is pressed and
// turns to the pause picture, and two screenshots taken 500 ms apart should
// show different pictures in the view, while two taken before pressing it
// do not.  Before that the wheel turns the view's page and back.
// A 40-frame ultrasound loop (30 frames per second by its Cine Rate and
// Frame Time), as it stands and as JPEG 2000, plays from Image > Play and
// from the same play button, each time with no input at all afterwards: the
// frames change, at about the file's rate.  The screenshots go to
// e2e_output.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

// Last: they bring Xlib, whose macros clash with other headers.
#include "viewer_study_folder.h"
#include "journey_screen.h"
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
    wait_until_still(display);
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
    EXPECT_TRUE(poll_until([&] { return !first_shown(); }, 20s)) << "the wheel did not turn the page";
    EXPECT_EQ(screenshot(x.name, (out / "viewer_cine_1b_wheel.png").string()), 0);
    run_shell("DISPLAY=" + x.name + " xdotool click 4");
    EXPECT_TRUE(poll_until(first_shown, 20s)) << "the wheel did not turn the page back";
    wait_until_still(display);

    int play_x = 0, play_y = 0;
    ASSERT_TRUE(find_play_button(display, play_x, play_y)) << "no CINE widget in row 1";
    // The speed menu (the speed button's centre is 112 pixels right of the
    // play button's): "5 images per second", the third item.
    const Window speed_menu = open_popup_at(x, play_x + 112, play_y);
    ASSERT_NE(speed_menu, 0u) << "no speed menu";
    EXPECT_EQ(screenshot(x.name, (out / "viewer_cine_2_speed_menu.png").string()), 0);
    run_shell("DISPLAY=" + x.name + " xdotool key --delay 150 Down Down Down Return");
    EXPECT_TRUE(poll_until([&] { return !window_is_mapped(display, speed_menu); }, 10s)) << "the speed menu stayed";
    wait_until_still(display);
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

// The Image menu of the viewer's menu bar, its "Play" item, and the menu's
// light background (at display scale 1).
constexpr int loop_image_menu_x = 202, loop_menu_bar_y = 8;
constexpr int play_item_x = 214, play_item_y = 384;
constexpr unsigned long loop_menu_background = 0xF0F0F0;
// A point of the ultrasound in its one box, and its loop.
constexpr int loop_x = 600, loop_y = 500;
constexpr int loop_frames = 40;
constexpr double loop_rate = 30;

// Whether the movie bar stands over the bottom of the loop's box (its dark
// band, where the box is black without it).
constexpr int movie_bar_x = 730, movie_bar_y = 920, movie_bar_grey = 38;
bool movie_bar_shown(Display* display)
{
    const auto g = grey_row(display, movie_bar_y, movie_bar_x, movie_bar_x + 1);
    return !g.empty() && std::abs(g[0] - movie_bar_grey) <= 4;
}

// The frame of the ultrasound the screen shows (frame f is a flat grey of
// 100 + 3 f), or -1 when the point shows another grey.
int loop_frame(Display* display)
{
    const auto g = grey_row(display, loop_y, loop_x, loop_x + 1);
    if (g.empty() || g[0] < 0)
        return -1;
    const int f = int(std::lround((g[0] - 100) / 3.0));
    return f >= 0 && f < loop_frames && std::abs(g[0] - (100 + 3 * f)) <= 2 ? f : -1;
}

// What a watch of the loop saw: the frames it met, and the rate at which
// the loop went on (the frames it stepped, counted round the loop, per
// second; gaps of more than half a loop between two readings, as a loaded
// machine may make, are left out of the count).
struct loop_watch
{
    std::set<int> seen;
    double stepped = 0, seconds = 0;
    double rate() const { return seconds > 0 ? stepped / seconds : 0; }
};

// Reads the loop's frame off the screen for `span`, no input sent, and saves
// a screenshot at its start and at its end.
loop_watch watch_loop(const x_display& x, std::chrono::milliseconds span, const fs::path& first_shot,
                      const fs::path& last_shot)
{
    using clock = std::chrono::steady_clock;
    Display* display = x.display.get();
    loop_watch w;
    EXPECT_EQ(screenshot(x.name, first_shot.string()), 0);
    const auto end = clock::now() + span;
    int previous = -1;
    clock::time_point at{};
    while (clock::now() < end) {
        const int f = loop_frame(display);
        const auto now = clock::now();
        if (f >= 0) {
            w.seen.insert(f);
            const double gap = std::chrono::duration<double>(now - at).count();
            if (previous >= 0 && gap < 0.5 * loop_frames / loop_rate) {
                w.stepped += (f - previous + loop_frames) % loop_frames;
                w.seconds += gap;
            }
            previous = f;
            at = now;
        }
        std::this_thread::sleep_for(30ms);
    }
    EXPECT_EQ(screenshot(x.name, last_shot.string()), 0);
    return w;
}

// One click where the pointer stands, then no input: the loop plays at its
// file's rate (watched for 5 s between the screenshots `first_shot` and
// `last_shot`).  `what` names the click in a failure.
loop_watch watch_loop_after_click(const x_display& x, const fs::path& first_shot, const fs::path& last_shot,
                                  const char* what)
{
    xdo(x, "click 1");
    const loop_watch w = watch_loop(x, 5s, first_shot, last_shot);
    EXPECT_GE(w.seen.size(), 10u) << what << " left the loop still without input";
    EXPECT_NEAR(w.rate(), loop_rate, loop_rate / 2) << "the loop does not play at its file's rate";
    return w;
}

// Opens the loop written by `study`, plays it from Image > Play, pauses it
// and plays it again from the toolbar's button; screenshots and the
// program's standard error go to `out`, named after `tag`.
void play_the_loop(const fs::path& out, const std::string& tag, const std::string& study)
{
    program_folder folder;
    ASSERT_TRUE(folder.make("vemi_e2e_loop_play", plain_settings, false, study));
    x_display x;
    ASSERT_TRUE(x.open("1280x1024x24")) << "Xvfb did not start";
    Display* display = x.display.get();
    const Window root = DefaultRootWindow(display);
    child_process program;
    const std::string errors = (out / (tag + "_play_stderr.txt")).string();
    const Window frame = open_the_study(x, program, folder, errors);
    ASSERT_NE(frame, 0u) << "the study did not show in the list";
    ASSERT_TRUE(poll_until([&] { return loop_frame(display) == 0; }, 30s)) << "the loop's first frame did not show";

    // The toolbar's play button is enabled for the loop (its play picture
    // in the normal grey), as for a series of several images.
    int play_x = 0, play_y = 0;
    ASSERT_TRUE(poll_until([&] { return find_play_button(display, play_x, play_y); }, 10s)) << "no CINE widget";
    EXPECT_TRUE(poll_until([&] { return play_glyph(display, play_x, play_y) == 1; }, 10s))
        << "the play button is greyed for the loop";
    EXPECT_EQ(screenshot(x.name, (out / (tag + "_1_opened.png")).string()), 0);

    // Image > Play on the selected image, then no input at all.  The click
    // on the image shows its movie bar, which hides 2 s after the pointer
    // stops: Play is chosen once it has gone, as a user who clicked, then
    // read, then went to the menu does.
    click_at(x, loop_x, loop_y);
    EXPECT_TRUE(poll_until([&] { return movie_bar_shown(display); }, 10s)) << "the click shows no movie bar";
    EXPECT_TRUE(poll_until([&] { return !movie_bar_shown(display); }, 15s)) << "the movie bar stays";
    click_at(x, loop_image_menu_x, loop_menu_bar_y);
    ASSERT_TRUE(poll_until([&] { return pixel_at(display, root, play_item_x + 80, play_item_y) == loop_menu_background; },
                           10s))
        << "the Image menu did not open";
    xdo(x, "mousemove " + std::to_string(play_item_x) + " " + std::to_string(play_item_y));
    ASSERT_TRUE(poll_until([&] { return pixel_at(display, root, play_item_x + 80, play_item_y) != loop_menu_background; },
                           10s))
        << "the Play item is not highlighted";
    EXPECT_EQ(screenshot(x.name, (out / (tag + "_2_image_menu.png")).string()), 0);
    const loop_watch from_menu = watch_loop_after_click(x, out / (tag + "_3_menu_play_a.png"),
                                                        out / (tag + "_4_menu_play_b.png"), "Image > Play");
    // The toolbar's button follows: it shows the pause picture.
    EXPECT_EQ(play_glyph(display, play_x, play_y), 0) << "the toolbar does not show the loop playing";

    // The toolbar's button pauses the loop ...
    click_at(x, play_x, play_y);
    EXPECT_TRUE(poll_until([&] { return play_glyph(display, play_x, play_y) == 1; }, 10s)) << "no play picture";
    int paused = -1;
    EXPECT_TRUE(poll_until(
        [&] {
            const int before = loop_frame(display);
            std::this_thread::sleep_for(500ms);
            paused = loop_frame(display);
            return before >= 0 && before == paused;
        },
        10s))
        << "the loop goes on after pause";
    EXPECT_EQ(screenshot(x.name, (out / (tag + "_5_paused.png")).string()), 0);
    // ... and plays it again: one click where the pointer stands, then no input.
    const loop_watch from_toolbar =
        watch_loop_after_click(x, out / (tag + "_6_toolbar_play_a.png"), out / (tag + "_7_toolbar_play_b.png"),
                               "the toolbar's play");
    EXPECT_EQ(play_glyph(display, play_x, play_y), 0) << "no pause picture while the loop plays";
    std::printf("%s: loop rate from the menu %.1f, from the toolbar %.1f frames per second; %zu and %zu frames seen\n",
                tag.c_str(), from_menu.rate(), from_toolbar.rate(), from_menu.seen.size(), from_toolbar.seen.size());

    const std::optional<int> status = quit_through_question(x, frame, program);
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    const std::string text = read_file(errors);
    EXPECT_EQ(text.find("QPainter"), std::string::npos) << text.substr(0, 2000);
    EXPECT_EQ(text.find("QWidget"), std::string::npos) << text.substr(0, 2000);
}

// The loop as it stands, and compressed as JPEG 2000 (its frames decoded
// side by side while it buffers).
TEST(viewer_cine_screen, a_multi_frame_loop_plays_from_the_menu_and_the_toolbar_with_no_input)
{
    if (!has_pydicom())
        GTEST_SKIP() << "pydicom is missing";
    struct loop_case
    {
        const char* name;
        const char* compression;
    };
    const fs::path out = output_folder();
    for (const loop_case& c : {loop_case{"loop", ""}, loop_case{"loop_j2k", "j2k"}}) {
        SCOPED_TRACE(c.name);
        play_the_loop(out, std::string("viewer_") + c.name, ultrasound_study_script(c.compression));
    }
}

} // namespace
