// A JPEG 2000 loop whose Basic Offset Table cannot be trusted (the frames'
// offsets written last frame first, each frame in two fragments), opened in
// the real program from the database page: the frames are found as without
// a table, so the movie bar's next-frame button shows frames 1 to 8 one by
// one, each the grey the frame holds (frame f a flat 40 + 25 f, as the same
// loop one fragment a frame shows it), and its play button plays a cine that
// shows all eight and nothing else.  The screenshots go to e2e_output.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

// Last: they bring Xlib, whose macros clash with other headers.
#include "viewer_study_folder.h"
#include "journey_screen.h"

namespace j2k_offset_table_e2e {

using namespace vemi::testing::e2e;
namespace fs = std::filesystem;

constexpr int screen_width = 1280, screen_height = 1024;
constexpr int loop_frames = 8;
// A point inside the loop's image in its one box.
constexpr int probe_x = 600, probe_y = 500;
// The next-frame button of the movie bar stands one icon (22 pixels) and a
// spacing (20) right of its play button.
constexpr int next_button_offset = 42;

int loop_grey(int frame) { return 40 + 25 * frame; }

// The frame whose grey the probe shows, or -1 for any other picture.
int frame_shown(Display* display)
{
    const int g = grey_at(display, probe_x, probe_y);
    for (int f = 0; f < loop_frames && g >= 0; ++f)
        if (std::abs(g - loop_grey(f)) <= 3)
            return f;
    return -1;
}

std::string loop_study_script()
{
    return std::string("import subprocess, sys\nsubprocess.run(['/usr/bin/python3', '") + VEMI_E2E_SCRIPTS_DIR +
           "/j2k_offset_table_study.py', sys.argv[1], 'reversed'], check=True)\n";
}

// The play button of the movie bar over `image`: the bar (a dark band 65
// pixels high, centred in the box) is found up a column between its buttons
// and its time texts; its play button stands at the bar's centre, 10 pixels
// above the position bar.
bool find_movie_play_button(Display* display, const screen_box& image, int& x, int& y)
{
    const int centre = (image.left + image.right) / 2;
    const int column = centre + 120;
    int run = 0;
    for (int row = std::min(image.bottom + 100, screen_height - 1); row > image.top; --row) {
        const int g = grey_at(display, column, row);
        if (g >= 34 && g <= 46) {
            ++run;
            continue;
        }
        if (run >= 40) {
            x = centre;
            y = row + 1 + 32 - 10;
            return true;
        }
        run = 0;
    }
    return false;
}

TEST(j2k_offset_table_screen, a_reversed_offset_table_shows_every_frame_by_the_frame_button_and_in_a_cine)
{
    if (!has_pydicom())
        GTEST_SKIP() << "pydicom is missing";
    if (std::system("gdcmconv --version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "gdcmconv is missing";
    const fs::path out = vemi::testing::e2e::output_folder();
    program_folder folder;
    ASSERT_TRUE(folder.make("vemi_e2e_j2k_table", plain_settings, false, loop_study_script()));
    x_display x;
    ASSERT_TRUE(x.open("1280x1024x24")) << "Xvfb did not start";
    Display* display = x.display.get();
    child_process program;
    const std::string errors = (out / "j2k_offset_table_stderr.txt").string();
    const Window frame = open_the_study(x, program, folder, errors);
    ASSERT_NE(frame, 0u) << "the study did not show in the list";
    const bool first = poll_until([&] { return frame_shown(display) == 0; }, 30s);
    EXPECT_EQ(screenshot(x.name, (out / "j2k_offset_table_frame_1.png").string()), 0);
    ASSERT_TRUE(first) << "frame 1 did not show (the probe reads " << grey_at(display, probe_x, probe_y) << ")";
    const screen_box image = grey_extent(display, probe_y, loop_grey(0), 0, screen_width, screen_height);
    ASSERT_GT(image.right - image.left, 100) << "no image in the box";

    // The pointer over the image shows the movie bar.
    int play_x = 0, play_y = 0;
    xdo(x, "mousemove " + std::to_string(probe_x) + " " + std::to_string(probe_y + 40));
    ASSERT_TRUE(poll_until([&] { return find_movie_play_button(display, image, play_x, play_y); }, 10s))
        << "no movie bar over the image";
    for (int f = 1; f < loop_frames; ++f) {
        // Not so soon after the click before that the two make a double click.
        std::this_thread::sleep_for(800ms);
        click_at(x, play_x + next_button_offset, play_y);
        const bool shown = poll_until([&] { return frame_shown(display) == f; }, 10s);
        EXPECT_EQ(screenshot(x.name, (out / ("j2k_offset_table_frame_" + std::to_string(f + 1) + ".png")).string()),
                  0);
        EXPECT_TRUE(shown) << "the next-frame button did not show frame " << f + 1 << " (the probe reads "
                           << grey_at(display, probe_x, probe_y) << ", frame " << frame_shown(display) + 1 << ")";
    }

    // The play button plays the loop: every frame shows, and nothing but
    // the loop's frames.
    click_at(x, play_x, play_y);
    std::set<int> seen;
    int other = 0;
    EXPECT_EQ(screenshot(x.name, (out / "j2k_offset_table_cine_a.png").string()), 0);
    poll_until(
        [&] {
            const int f = frame_shown(display);
            if (f >= 0)
                seen.insert(f);
            else
                ++other;
            return seen.size() == std::size_t(loop_frames);
        },
        20s);
    EXPECT_EQ(screenshot(x.name, (out / "j2k_offset_table_cine_b.png").string()), 0);
    EXPECT_EQ(seen.size(), std::size_t(loop_frames)) << "the cine showed " << seen.size() << " of the frames";
    EXPECT_EQ(other, 0) << "the cine showed another picture than the loop's frames";
    std::printf("cine: %zu frames seen, %d readings of another picture\n", seen.size(), other);

    const std::optional<int> status = quit_through_question(x, frame, program);
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    const std::string text = read_file(errors);
    EXPECT_EQ(text.find("QPainter"), std::string::npos) << text.substr(0, 2000);
    EXPECT_EQ(text.find("QWidget"), std::string::npos) << text.substr(0, 2000);
}

} // namespace j2k_offset_table_e2e
