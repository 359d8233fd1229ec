// The scout line of a grid of boxes in the real program, driven as a user
// drives it (xdotool): an axial and a sagittal CT of one frame of reference
// (tests/e2e/scripts/journey_studies.py links), the user's protocol putting
// series 1 left and series 2 right, each in 2 x 2 boxes.  A click on the
// axial's first box (Im 1, z = -20) draws its plane across the sagittal's
// boxes; once the wheel, Down or the page slider takes Im 1 off the page the
// sagittal shows no line (the selected image is no box's image), and the
// line comes back at Im 1's plane when the wheel back, Up or the slider
// brings Im 1 back, and at another plane when a shown image is clicked.
// Each step reads the axial's first shown slice from its top left block and
// the line's rows from the sagittal's pixels.  The screenshots go to
// e2e_output/viewer_scout_grid_*.png; standard error may hold no toolkit
// warning.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// Last: it brings Xlib, whose macros clash with other headers.
#include "journey_screen.h"

namespace scout_grid_e2e {

using namespace vemi::testing::e2e;
namespace fs = std::filesystem;

constexpr int screen_width = 1280, screen_height = 1024;
// At the stored window 40 / 400: the 100 HU square (image rows and columns
// 40..87 of 128).
constexpr int square_grey = 166;
constexpr int slice_count = 20;
// The history bar on the left, whose panel and thumbnails hold such greys
// too.
constexpr int history_width = 140;

// The axial's top left block holds -150 + 20 k HU in slice k: through the
// window 40 / 400 the grey (10 + 20 k) * 255 / 400.
int block_grey(int k) { return (10 + 20 * k) * 255 / 400; }

// The scout line's green.
bool is_green(unsigned long p)
{
    return ((p >> 8) & 0xFF) >= 200 && (p >> 16) <= 80 && (p & 0xFF) <= 80;
}

// One image on the screen: its 128 x 128 pixels from (left, top), `scale`
// screen pixels each.
struct placed_image
{
    double left = 0, top = 0, scale = 0;
    int x(double column) const { return int(std::lround(left + column * scale)); }
    int y(double row) const { return int(std::lround(top + row * scale)); }
    bool operator==(const placed_image& o) const
    {
        return std::lround(left) == std::lround(o.left) && std::lround(top) == std::lround(o.top) &&
               std::lround(scale * 100) == std::lround(o.scale * 100);
    }
};

int grey_of(const screen_picture& p, int x, int y)
{
    const unsigned long v = p.at(x, y);
    const int r = int(v >> 16), g = int((v >> 8) & 0xFF), b = int(v & 0xFF);
    return r == g && g == b ? r : -1;
}

// The images of the upper row of boxes, left to right, found from their
// squares: along the row `y` right of the history bar, each run of the
// square's grey at least 40 pixels long, then up its middle column to the
// square's top.
std::vector<placed_image> upper_images(const screen_picture& p, int y)
{
    const auto near = [&](int x, int yy) { return std::abs(grey_of(p, x, yy) - square_grey) <= 4; };
    std::vector<placed_image> out;
    for (int x = history_width, start = -1; x <= screen_width; ++x) {
        if (x < screen_width && near(x, y)) {
            start = start < 0 ? x : start;
            continue;
        }
        if (start >= 0 && x - start >= 40) {
            const int cx = (start + x - 1) / 2;
            int top = y;
            while (top > 0 && near(cx, top - 1))
                --top;
            placed_image image;
            image.scale = (x - start) / 48.0;
            image.left = start - 40 * image.scale;
            image.top = top - 40 * image.scale;
            out.push_back(image);
        }
        start = -1;
    }
    return out;
}

// The slice the axial image shows, from the middle of its top left block
// (the grey met most often over its inner 6 x 6 pixels); -1 when none fits.
int slice_of(const screen_picture& p, const placed_image& axial)
{
    std::vector<int> votes(slice_count, 0);
    for (int row = 3; row < 9; ++row)
        for (int column = 3; column < 9; ++column) {
            const int g = grey_of(p, axial.x(column + 0.5), axial.y(row + 0.5));
            for (int k = 0; k < slice_count; ++k)
                if (g >= 0 && std::abs(g - block_grey(k)) <= 3)
                    ++votes[std::size_t(k)];
        }
    const auto best = std::max_element(votes.begin(), votes.end());
    return *best >= 18 ? int(best - votes.begin()) : -1;
}

// The middle of the rows of the image where at least half its width is
// green (the scout line), or nothing.
std::optional<double> line_row(const screen_picture& p, const placed_image& image)
{
    std::vector<int> rows;
    const int x0 = image.x(0), x1 = image.x(128) - 1;
    for (int y = image.y(0); y < image.y(128); ++y) {
        int count = 0;
        for (int x = x0; x <= x1; ++x)
            count += is_green(p.at(x, y)) ? 1 : 0;
        if (count * 2 >= x1 - x0)
            rows.push_back(y);
    }
    if (rows.empty())
        return std::nullopt;
    return (rows.front() + rows.back()) / 2.0;
}

struct scout_grid_run
{
    program_folder folder;
    x_display x;
    child_process program;
    Window frame = 0;
    fs::path out = output_folder();
    fs::path errors = out / "viewer_scout_grid_stderr.txt";
    int shots = 0;

    bool start()
    {
        const std::string study = std::string("import subprocess, sys\n"
                                              "subprocess.check_call(['/usr/bin/python3', '-W', 'ignore', '") +
                                  VEMI_E2E_SCRIPTS_DIR + "/journey_studies.py', 'links', sys.argv[1]])\n";
        if (!folder.make("vemi_e2e_scout_grid", plain_settings, false, study))
            return false;
        // The user's protocol: series 1 left, series 2 right, each in
        // 2 x 2 boxes.
        if (run_shell(std::string("'") + VEMI_WRITE_HP_PREFERENCES_PROGRAM + "' '" + folder.bin.string() +
                      "' 2 2") != 0)
            return false;
        if (!x.open("1280x1024x24"))
            return false;
        frame = open_the_study(x, program, folder, errors.string());
        return frame != 0;
    }
    Display* display() const { return x.display.get(); }
    void shot(const std::string& name)
    {
        screenshot(x.name, (out / ("viewer_scout_grid_" + std::to_string(++shots) + "_" + name + ".png")).string());
    }
};

TEST(viewer_scout_grid_screen, the_line_stands_only_for_a_selected_image_the_page_shows)
{
    if (!has_pydicom())
        GTEST_SKIP() << "pydicom is missing";
    scout_grid_run run;
    ASSERT_TRUE(run.start()) << "the study did not open";
    Display* display = run.display();

    // The upper row of boxes: two axial images left, two sagittal right.
    // They are read once two pictures in a row place all four alike (a busy
    // machine can show them before their last layout).
    std::vector<placed_image> images;
    ASSERT_TRUE(poll_until(
        [&] {
            const screen_picture p(display);
            for (int y = 80; y < screen_height / 2; y += 4) {
                std::vector<placed_image> found = upper_images(p, y);
                // Four squares of one size.
                if (found.size() != 4 ||
                    std::any_of(found.begin(), found.end(),
                                [&](const placed_image& i) { return std::abs(i.scale - found[0].scale) > 0.05; }))
                    continue;
                const bool same = found == images;
                images = std::move(found);
                if (!same)
                    std::this_thread::sleep_for(300ms);
                return same;
            }
            return false;
        },
        60s))
        << "the protocol's four upper boxes did not show";
    const placed_image axial = images[0], axial_next = images[1], sagittal = images[2];
    ASSERT_LT(axial_next.left, sagittal.left);
    run.shot("opened");

    // Slice k of the axial (z = -20 + 2 k) crosses the sagittal at its row
    // 84 - 2 k.
    const auto row_of = [&](int k) { return sagittal.top + (84 - 2 * k + 0.5) * sagittal.scale; };
    const double tolerance = 1.5 + sagittal.scale / 2;
    // The state a step waits for: the axial's first box shows slice
    // `first`, and the sagittal shows the line of slice `line` (-1: none).
    std::string last;
    const auto settles = [&](int first, int line) {
        return poll_until(
            [&] {
                const screen_picture p(display);
                const int shown = slice_of(p, axial);
                const std::optional<double> row = line_row(p, sagittal);
                last = "first box (" + std::to_string(axial.left) + ", " + std::to_string(axial.top) + " x" +
                       std::to_string(axial.scale) + "): slice " + std::to_string(shown) + ", line " +
                       (row ? "at row " + std::to_string(*row) : std::string("none"));
                if (shown != first)
                    return false;
                return line < 0 ? !row : row && std::abs(*row - row_of(line)) <= tolerance;
            },
            30s);
    };
    ASSERT_TRUE(settles(0, -1)) << "before a click no image is selected: " << last;

    // Im 1 selected: its plane across the sagittal.
    click_at(run.x, axial.x(64), axial.y(64));
    EXPECT_TRUE(settles(0, 0)) << "the click on Im 1: " << last;
    run.shot("im1_selected");
    {
        const screen_picture p(display);
        EXPECT_FALSE(line_row(p, axial)) << "the reference shows no line of its own";
    }

    // The wheel over the axial pages it one image a notch: four notches take
    // Im 1 off the page and the line goes; four back bring both back.
    const std::string over_axial =
        "mousemove " + std::to_string(axial.x(64)) + " " + std::to_string(axial.y(64)) + " ";
    xdo(run.x, over_axial + "click --repeat 4 --delay 150 5");
    EXPECT_TRUE(settles(4, -1)) << "the wheel took Im 1 off the page: " << last;
    run.shot("wheel_off_page");
    xdo(run.x, over_axial + "click --repeat 4 --delay 150 4");
    EXPECT_TRUE(settles(0, 0)) << "the wheel brought Im 1 back: " << last;
    run.shot("wheel_back");

    // Down and Up page the axial as the wheel does.
    xdo(run.x, "key --delay 120 Down");
    EXPECT_TRUE(settles(1, -1)) << "Down: " << last;
    run.shot("down_off_page");
    xdo(run.x, "key --delay 120 Up");
    EXPECT_TRUE(settles(0, 0)) << "Up: " << last;

    // The page slider at the box's right edge: a press halfway down its
    // track pages far on; dragged back above the track's top it shows the
    // first page again.
    const int slider_x = axial.x(128) - 12, middle_y = axial.y(64);
    xdo(run.x, "mousemove " + std::to_string(slider_x) + " " + std::to_string(middle_y));
    std::this_thread::sleep_for(300ms);
    xdo(run.x, "mousedown 1");
    bool paged = poll_until([&] { return slice_of(screen_picture(display), axial) > 1; }, 30s);
    EXPECT_TRUE(paged) << "the slider did not page: " << last;
    const int slider_page = slice_of(screen_picture(display), axial);
    if (paged) {
        EXPECT_TRUE(settles(slider_page, -1)) << "the slider took Im 1 off the page: " << last;
    }
    run.shot("slider_off_page");
    xdo(run.x, "mousemove --sync " + std::to_string(slider_x) + " " + std::to_string(axial.y(0)));
    xdo(run.x, "mouseup 1");
    EXPECT_TRUE(settles(0, 0)) << "the slider brought Im 1 back: " << last;
    run.shot("slider_back");

    // Im 1 off the page again, then a click on a shown image: its plane.
    xdo(run.x, over_axial + "click --repeat 4 --delay 150 5");
    ASSERT_TRUE(settles(4, -1)) << last;
    click_at(run.x, axial_next.x(64), axial_next.y(64));
    EXPECT_TRUE(settles(4, 5)) << "the click on Im 6: " << last;
    run.shot("im6_selected");

    EXPECT_TRUE(quit_through_question(run.x, run.frame, run.program).has_value()) << "the program did not end";
    const std::string text = read_file(run.errors.string());
    for (const char* warning : {"QPainter", "QWidget", "QObject", "Qt:"})
        EXPECT_EQ(text.find(warning), std::string::npos) << text.substr(0, 2000);
}

} // namespace scout_grid_e2e
