// The keyboard, the page slider and the movie bar of the viewer in the real
// program: a twelve-slice CT (each slice of its own grey) opened from the
// database page pages with Page Down, Down, End, Page Up and Home typed with
// xdotool, before any click and after a click on the image; a one-image
// series and a multi-frame image show no page slider over the image; one
// click on the movie bar's play button plays the multi-frame image.  The
// screenshots go to e2e_output.

#include <gtest/gtest.h>

#include <X11/Xutil.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// Last: they bring Xlib, whose macros clash with other headers.
#include "viewer_study_folder.h"

namespace viewer_keys_e2e {

using namespace vemi::testing::e2e;
namespace fs = std::filesystem;

constexpr int screen_width = 1280, screen_height = 1024;
constexpr int slice_count = 12;
// The row through the top left box that the greys are read along.
constexpr int probe_row = screen_height / 4 + 30;

// Slice i holds 200 + 70 i, shown through the window 500 / 1000.
int slice_grey(int i) { return (200 + 70 * i) * 255 / 1000; }

const std::string ct_study = ct_study_script("PKEYS", "KEYS^KATE", "20240108",
                                             "((1, '100000', [200 + 70 * i for i in range(" +
                                                 std::to_string(slice_count) + ")]),)");

// One multi-frame image of ten 128 x 128 frames, frame f holding
// 200 + 70 f (shown through the window 500 / 1000), ten frames per second.
const std::string multi_frame_study = R"(import sys, struct, pydicom
from pydicom.uid import generate_uid
ds = pydicom.dcmread('/usr/lib/python3/dist-packages/pydicom/data/test_files/CT_small.dcm')
ds.PatientID = 'PLOOP'
ds.PatientName = 'LOOP^LARA'
ds.StudyInstanceUID = generate_uid()
ds.SeriesInstanceUID = generate_uid()
ds.SOPInstanceUID = generate_uid()
ds.file_meta.MediaStorageSOPInstanceUID = ds.SOPInstanceUID
ds.StudyDate = '20240109'
ds.SeriesNumber = 1
ds.SeriesDescription = 'Loop'
ds.InstanceNumber = 1
ds.Rows = 128
ds.Columns = 128
ds.BitsAllocated = 16
ds.BitsStored = 16
ds.HighBit = 15
ds.PixelRepresentation = 0
ds.RescaleSlope = 1
ds.RescaleIntercept = 0
ds.WindowCenter = 500
ds.WindowWidth = 1000
ds.NumberOfFrames = 10
ds.FrameTime = 100
ds.CineRate = 10
ds.PixelData = b''.join(struct.pack('<%dH' % (128 * 128), *([200 + 70 * f] * (128 * 128))) for f in range(10))
ds.save_as(sys.argv[1] + '/loop.dcm')
)";

// The slice whose grey the top left box shows along the probe row; -1 for
// none.
int slice_shown(Display* display)
{
    const auto row = grey_row(display, probe_row, 0, 640);
    for (int i = 0; i < slice_count; ++i)
        if (runs_of(row, slice_grey(i)) > 0)
            return i;
    return -1;
}

// The longest vertical run of white pixels in a column of the rectangle,
// and the column it stands in.
struct white_run
{
    int length = 0;
    int x = -1;
};

white_run longest_white_column(const screen_picture& picture, int x0, int y0, int x1, int y1)
{
    white_run best;
    for (int x = x0; x < x1; ++x) {
        int run = 0;
        for (int y = y0; y < y1; ++y) {
            run = picture.at(x, y) == 0xFFFFFF ? run + 1 : 0;
            if (run > best.length)
                best = {run, x};
        }
    }
    return best;
}

// The rectangle of the top left image box: the extent of the image's grey
// along the probe row and down the middle of that extent (the image is fitted
// into its box, so its grey spans the box's width or its height).
struct extent
{
    int left = -1, right = -1, top = -1, bottom = -1;
};

extent grey_extent(Display* display, int grey)
{
    extent e;
    const auto near = [grey](int g) { return g >= 0 && std::abs(g - grey) <= 4; };
    // The longest run along the row (the history bar's panel may be of a
    // close grey too, but it is narrower).
    const auto row = grey_row(display, probe_row, 0, screen_width);
    for (int i = 0, start = -1; i <= int(row.size()); ++i) {
        if (i < int(row.size()) && near(row[std::size_t(i)])) {
            if (start < 0)
                start = i;
            continue;
        }
        if (start >= 0 && i - 1 - start > e.right - e.left) {
            e.left = start;
            e.right = i - 1;
        }
        start = -1;
    }
    if (e.left < 0)
        return e;
    const int x = (e.left + e.right) / 2;
    for (int y = probe_row; y >= 0 && near(grey_row(display, y, x, x + 1).front()); --y)
        e.top = y;
    for (int y = probe_row; y < screen_height && near(grey_row(display, y, x, x + 1).front()); ++y)
        e.bottom = y;
    return e;
}

struct running_program
{
    program_folder folder;
    x_display x;
    child_process program;
    Window frame = 0;

    bool start(const char* prefix, const std::string& study, const fs::path& errors)
    {
        if (!folder.make(prefix, plain_settings, false, study) || !x.open("1280x1024x24"))
            return false;
        frame = open_the_study(x, program, folder, errors.string());
        return frame != 0;
    }
    void keys(const std::string& names) { run_shell("DISPLAY=" + x.name + " xdotool key --delay 100 " + names); }
    void click(int px, int py)
    {
        run_shell("DISPLAY=" + x.name + " xdotool mousemove " + std::to_string(px) + " " + std::to_string(py) +
                  " click 1");
    }
    void move(int px, int py)
    {
        run_shell("DISPLAY=" + x.name + " xdotool mousemove " + std::to_string(px) + " " + std::to_string(py));
    }
    bool quit()
    {
        const std::optional<int> status = quit_through_question(x, frame, program);
        return status.has_value();
    }
};

TEST(viewer_keys_screen, the_navigation_keys_page_before_and_after_a_click)
{
    if (!has_pydicom())
        GTEST_SKIP() << "pydicom is missing";
    const fs::path out = output_folder();
    running_program run;
    ASSERT_TRUE(run.start("vemi_e2e_keys", ct_study, out / "viewer_keys_stderr.txt")) << "the study did not open";
    Display* display = run.x.display.get();
    ASSERT_TRUE(poll_until([&] { return slice_shown(display) == 0; }, 30s)) << "the first slice did not show";
    wait_until_still(display);
    EXPECT_EQ(screenshot(run.x.name, (out / "viewer_keys_1_opened.png").string()), 0);

    // Each key, typed without a click in the view first, then after one.
    // A key is pressed once: pressed again it would page on.
    struct key_step
    {
        const char* key;
        int slice; // the slice the top left box shows after it
    };
    const auto type = [&](const key_step& step, const std::string& when) {
        run.keys(step.key);
        EXPECT_TRUE(poll_until([&] { return slice_shown(display) == step.slice; }, 20s))
            << step.key << " " << when << ": the top left box shows slice " << slice_shown(display) << ", not "
            << step.slice;
    };
    const key_step before_click[] = {{"Next", 1}, {"Down", 2}, {"Right", 3}, {"End", slice_count - 1},
                                     {"Prior", slice_count - 2}, {"Up", slice_count - 3}, {"Home", 0}};
    for (const key_step& step : before_click)
        type(step, "before a click");
    EXPECT_EQ(screenshot(run.x.name, (out / "viewer_keys_2_before_click.png").string()), 0);

    const extent box = grey_extent(display, slice_grey(0));
    ASSERT_GT(box.right - box.left, 50) << "no image in the top left box";
    run.click((box.left + box.right) / 2, (box.top + box.bottom) / 2);
    wait_until_still(display);
    EXPECT_EQ(slice_shown(display), 0) << "the click paged";
    const key_step after_click[] = {{"Next", 1}, {"Down", 2}, {"End", slice_count - 1}, {"Left", slice_count - 2},
                                    {"Home", 0}};
    for (const key_step& step : after_click)
        type(step, "after a click");
    EXPECT_EQ(screenshot(run.x.name, (out / "viewer_keys_3_after_click.png").string()), 0);

    // With the pointer over the box the page slider stands at the box's
    // right edge (the image fills the box's width): whatever white it draws
    // lies within 25 pixels of that edge, not across the image.
    type({"End", slice_count - 1}, "for the slider");
    run.move((box.left + box.right) / 2, (box.top + box.bottom) / 2 + 5);
    const auto slider = [&] {
        const screen_picture picture(display);
        return picture.image ? longest_white_column(picture, box.left + 2, box.top + 2, box.right - 2, box.bottom - 2)
                             : white_run{};
    };
    poll_until([&] { return slider().length >= 8; }, 10s);
    wait_until_still(display);
    EXPECT_EQ(screenshot(run.x.name, (out / "viewer_keys_4_slider.png").string()), 0);
    {
        const white_run found = slider();
        ASSERT_GE(found.length, 8) << "no page slider in the box";
        EXPECT_GE(found.x, box.right - 25) << "the page slider stands away from the box's right edge";
    }
    EXPECT_TRUE(run.quit()) << "the program did not end";
}

TEST(viewer_keys_screen, a_one_image_series_shows_no_page_slider)
{
    if (!has_pydicom())
        GTEST_SKIP() << "pydicom is missing";
    const fs::path out = output_folder();
    running_program run;
    ASSERT_TRUE(run.start("vemi_e2e_one_image", ct_study_script("PONE", "ONE^OLGA", "20240110", "((1, '100000', [600]),)"),
                          out / "viewer_one_image_stderr.txt"))
        << "the study did not open";
    Display* display = run.x.display.get();
    const int grey = 600 * 255 / 1000;
    ASSERT_TRUE(poll_until([&] { return runs_of(grey_row(display, probe_row, 0, 640), grey) > 0; }, 30s))
        << "the image did not show";
    const extent box = grey_extent(display, grey);
    // The pointer over the image and a click in it: the moments the slider
    // used to be placed.
    run.move((box.left + box.right) / 2, (box.top + box.bottom) / 2);
    wait_until_still(display);
    run.click((box.left + box.right) / 2 + 10, (box.top + box.bottom) / 2 + 10);
    wait_until_still(display);
    EXPECT_EQ(screenshot(run.x.name, (out / "viewer_one_image.png").string()), 0);
    {
        const screen_picture picture(display);
        ASSERT_TRUE(picture.image);
        // Inside the image (the rulers stand beside it).
        const white_run run_found =
            longest_white_column(picture, box.left + 3, box.top + 3, box.right - 3, box.bottom - 3);
        EXPECT_LT(run_found.length, 30) << "a white vertical line at x " << run_found.x;
    }
    EXPECT_TRUE(run.quit()) << "the program did not end";
}

// The multi-frame images played: the grey of their first frame.
struct multi_frame_case
{
    const char* name;
    std::string study;
    int first_grey;
};

// The grey at (x, y) of the screen; -1 when it is not a grey.
int grey_at(Display* display, int x, int y)
{
    const auto g = grey_row(display, y, x, x + 1);
    return g.empty() ? -1 : g[0];
}

// The play button of the movie bar over the image: the bar (a dark band
// 65 pixels high, 435 wide, centred in the box) is found along a column
// between its buttons and its time texts; its play button stands at the
// bar's centre, 10 pixels above it.
bool find_play_button(Display* display, const extent& image, int& x, int& y)
{
    const int centre = (image.left + image.right) / 2;
    const int column = centre + 120;
    int run = 0;
    for (int row = std::min(image.bottom + 100, screen_height - 1); row > image.top; --row) {
        const auto g = grey_row(display, row, column, column + 1);
        const bool dark = !g.empty() && g[0] >= 34 && g[0] <= 46;
        if (dark) {
            ++run;
            continue;
        }
        if (run >= 40) {
            // The band above the position bar ends at the bar's top.
            const int top = row + 1;
            x = centre;
            y = top + 32 - 10;
            return true;
        }
        run = 0;
    }
    return false;
}

// The pointer comes onto the play button in one move and clicks at once, or
// rests on it for a second before the click (a hover shows the bar); either
// way one click plays, with no further pointer move, and the next pauses.
TEST(viewer_keys_screen, one_click_on_play_plays_the_multi_frame_image)
{
    if (!has_pydicom())
        GTEST_SKIP() << "pydicom is missing";
    const bool has_dcmcjpeg = std::system("dcmcjpeg --version >/dev/null 2>&1") == 0;
    const multi_frame_case cases[] = {
        {"loop", multi_frame_study, slice_grey(0)},
        {"us_jpeg", ultrasound_study_script("jpeg"), 100},
        {"us_raw", ultrasound_study_script(), 100},
    };
    const fs::path out = output_folder();
    for (const multi_frame_case& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.name) == "us_jpeg" && !has_dcmcjpeg) {
            std::printf("%s: dcmcjpeg is missing, case skipped\n", c.name);
            continue;
        }
        const std::string tag = std::string("viewer_play_") + c.name;
        running_program run;
        ASSERT_TRUE(run.start("vemi_e2e_loop", c.study, out / (tag + "_stderr.txt"))) << "the study did not open";
        Display* display = run.x.display.get();
        const auto first_shown = [&] { return runs_of(grey_row(display, probe_row, 0, 640), c.first_grey, 100) > 0; };
        const bool shown = poll_until(first_shown, 30s);
        EXPECT_EQ(screenshot(run.x.name, (out / (tag + "_0_opened.png")).string()), 0);
        ASSERT_TRUE(shown) << "the first frame did not show";
        const extent image = grey_extent(display, c.first_grey);
        ASSERT_GT(image.right - image.left, 50);
        // The point whose grey tells the frame.
        const int gx = (image.left + image.right) / 2, gy = probe_row;
        // Another frame than the one of grey `shown` is shown.
        int shown_grey = c.first_grey;
        const auto plays = [&] {
            const int g = grey_at(display, gx, gy);
            return g >= 0 && std::abs(g - shown_grey) > 4;
        };
        // The pointer over the image shows the movie bar at the bottom of the
        // box, and no white line across the image.
        run.move(gx, (image.top + image.bottom) / 2);
        int play_x = 0, play_y = 0;
        EXPECT_TRUE(poll_until([&] { return find_play_button(display, image, play_x, play_y); }, 10s))
            << "no movie bar under the pointer";
        EXPECT_EQ(screenshot(run.x.name, (out / (tag + "_1_bar.png")).string()), 0);
        {
            const screen_picture picture(display);
            ASSERT_TRUE(picture.image);
            const white_run found =
                longest_white_column(picture, image.left + 3, image.top + 3, image.right - 3, image.bottom - 3);
            EXPECT_LT(found.length, 30) << "a white vertical line at x " << found.x;
        }
        EXPECT_FALSE(plays()) << "the image plays before play";
        // The bar hides two seconds after the pointer rests: move it again.
        run.move(gx + 7, (image.top + image.bottom) / 2);
        ASSERT_TRUE(poll_until([&] { return find_play_button(display, image, play_x, play_y); }, 10s))
            << "no movie bar";
        EXPECT_FALSE(plays()) << "the image plays before play";

        struct gesture
        {
            const char* name;
            bool rest; // the pointer rests on the button before the click
        };
        for (const gesture g : {gesture{"rest", true}, gesture{"at_once", false}}) {
            // The pointer leaves the box until the bar hides, then comes
            // back onto the play button in one move.
            run.move(screen_width - 60, screen_height / 2);
            int bar_x = 0, bar_y = 0;
            EXPECT_TRUE(poll_until([&] { return !find_play_button(display, image, bar_x, bar_y); }, 15s))
                << g.name << ": the movie bar did not hide";
            if (g.rest) {
                // The pointer rests a second on the button: the bar shows.
                run.move(play_x, play_y);
                std::this_thread::sleep_for(1000ms);
                EXPECT_TRUE(poll_until([&] { return find_play_button(display, image, bar_x, bar_y); }, 10s))
                    << g.name << ": no movie bar under the resting pointer";
                run.click(play_x, play_y);
            } else {
                run.click(play_x, play_y);
            }
            // One click plays: other frames show.
            EXPECT_TRUE(poll_until(plays, 20s))
                << g.name << ": one click on play (at " << play_x << ", " << play_y << ") did not play";
            EXPECT_EQ(screenshot(run.x.name, (out / (tag + "_2_playing_" + g.name + ".png")).string()), 0);
            // The next click (not so soon that it makes a double click)
            // pauses: the frame shown stays.
            std::this_thread::sleep_for(800ms);
            run.click(play_x, play_y);
            // Paused, the frame shown stays: a second without a change.
            EXPECT_TRUE(wait_until_still(display, 1000ms, 20s, gx - 2, gy - 2, 5, 5))
                << g.name << ": the second click did not pause";
            shown_grey = grey_at(display, gx, gy);
            std::this_thread::sleep_for(500ms);
            EXPECT_FALSE(plays()) << g.name << ": the second click did not pause";
        }
        EXPECT_TRUE(run.quit()) << "the program did not end";
    }
}

} // namespace viewer_keys_e2e
