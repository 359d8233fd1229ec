// A window-level drag on a PET series in the real program.  The series has
// eight slices of 16-bit unsigned stored values, each with its own Rescale
// Slope (0.47 ... 1.66) and the window 10000 / 20000 in the file; each
// slice holds 6000 on the left and 14000 on the right in modality units
// (greys 76 and 178 at the file's window), the step at column 40 + 6 k of
// 128 for slice k (0 ... 7), which tells the slices apart.  The series opens
// in 2 x 2 boxes; the toolbar's window-level tool dragged over the first box
// changes the picture of every box alike, and Page Down (one slice a
// press), pressed until slices 5 to 8 show, shows them at the dragged
// window, not at their file's.
// The screenshots go to e2e_output/viewer_window_level_*.png.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

// Last: they bring Xlib, whose macros clash with other headers.
#include "journey_screen.h"

namespace viewer_window_level_e2e {

using namespace vemi::testing::e2e;
namespace fs = std::filesystem;

constexpr int wl_screen_width = 1280, wl_screen_height = 1024;
// The file's window puts the two halves at these greys.
constexpr int file_dark = 76, file_bright = 178;
// Left of the views: the history bar, whose thumbnails hold the same greys.
constexpr int views_left = 150;
// The toolbar's window-level tool.
constexpr int window_level_tool_x = 330, window_level_tool_y = 37;

const std::string pet_study = series_image_python + R"(import sys, struct
study, series = generate_uid(), generate_uid()
slopes = ['0.47', '0.64', '0.81', '0.98', '1.15', '1.32', '1.49', '1.66']
for k, slope in enumerate(slopes):
    ds = series_image(study, series, k, 'PPET', 'PET^PAULA', '20240112', 3, 'PET')
    ds.Modality = 'PT'
    ds.BitsAllocated, ds.BitsStored, ds.HighBit, ds.PixelRepresentation = 16, 16, 15, 0
    ds.RescaleSlope = slope
    ds.RescaleIntercept = '0'
    ds.WindowCenter = '10000'
    ds.WindowWidth = '20000'
    step = 40 + 6 * k
    row = [round(6000 / float(slope))] * step + [round(14000 / float(slope))] * (128 - step)
    ds.PixelData = struct.pack('<16384H', *(row * 128))
    ds.save_as('%s/pet%d.dcm' % (sys.argv[1], k))
)";

// One picture met along a screen row: where it starts, how wide it is and
// the column of its step from the dark half to the bright one.
struct picture_span
{
    int left = 0, width = 0, step = 0;
    // The step's column in the slice (0 ... 127).
    int step_column() const { return width > 0 ? (step - left) * 128 / width : -1; }
};

// The pictures the row crosses: a run of `dark` (at least 15 pixels) right
// before a run of `bright` (at least 15), a few blended pixels between.
std::vector<picture_span> pictures_on_row(Display* display, int y, int dark, int bright)
{
    const std::vector<int> row = grey_row(display, y, views_left, wl_screen_width);
    std::vector<picture_span> out;
    const auto near = [](int g, int level) { return g >= 0 && std::abs(g - level) <= 4; };
    int x = 0;
    const int n = int(row.size());
    while (x < n) {
        if (!near(row[std::size_t(x)], dark)) {
            ++x;
            continue;
        }
        const int start = x;
        while (x < n && near(row[std::size_t(x)], dark))
            ++x;
        const int dark_end = x;
        int blend = 0;
        while (x < n && blend < 4 && !near(row[std::size_t(x)], bright) && !near(row[std::size_t(x)], dark)) {
            ++x;
            ++blend;
        }
        const int step = x;
        while (x < n && near(row[std::size_t(x)], bright))
            ++x;
        if (dark_end - start >= 15 && x - step >= 15)
            out.push_back({views_left + start, x - start, views_left + (dark_end + step) / 2});
    }
    return out;
}

// The four boxes' pictures: the rows through the upper and the lower pair
// (the middle of the rows crossing two pictures each), found at the file's
// greys.
struct four_boxes
{
    int row[2] = {-1, -1};
    std::vector<picture_span> pictures; // upper left, upper right, lower left, lower right
};

// The boxes are drawn one after another: a row is taken only where the
// screen has stopped changing, and the two rows must cross four pictures
// of two boxes above two others (the pictures are square, so the rows lie
// at least most of a picture's width apart, and the lower pictures stand
// under the upper ones). A page half drawn, whose upper boxes a band of
// image texts splits into two clusters of rows, is no 2 x 2.
bool find_boxes(Display* display, four_boxes& out)
{
    std::vector<std::vector<int>> clusters;
    int last = -100;
    for (int y = 60; y < wl_screen_height - 60; y += 4) {
        if (pictures_on_row(display, y, file_dark, file_bright).size() != 2)
            continue;
        if (y - last > 12)
            clusters.emplace_back();
        clusters.back().push_back(y);
        last = y;
    }
    if (clusters.size() != 2)
        return false;
    out.pictures.clear();
    for (int i = 0; i < 2; ++i) {
        out.row[i] = clusters[std::size_t(i)][clusters[std::size_t(i)].size() / 2];
        for (const picture_span& p : pictures_on_row(display, out.row[i], file_dark, file_bright))
            out.pictures.push_back(p);
    }
    if (out.pictures.size() != 4)
        return false;
    for (int column = 0; column < 2; ++column) {
        const picture_span& upper = out.pictures[std::size_t(column)];
        const picture_span& lower = out.pictures[std::size_t(column + 2)];
        if (std::abs(upper.left - lower.left) > 4 || std::abs(upper.width - lower.width) > 4)
            return false;
    }
    return out.row[1] - out.row[0] >= out.pictures[0].width * 3 / 4;
}

// The greys of a box's dark and bright halves (columns 15 and 120 of 128).
struct halves
{
    int dark = -1, bright = -1;
};

halves halves_of(Display* display, const four_boxes& boxes, int box)
{
    const picture_span& p = boxes.pictures[std::size_t(box)];
    const int y = boxes.row[box / 2];
    return {grey_at(display, p.left + p.width * 15 / 128, y), grey_at(display, p.left + p.width * 120 / 128, y)};
}

std::string describe(Display* display, const four_boxes& boxes)
{
    std::ostringstream text;
    for (int box = 0; box < 4; ++box) {
        const halves h = halves_of(display, boxes, box);
        text << " box " << box + 1 << ": " << h.dark << " | " << h.bright;
    }
    return text.str();
}

// Every box shows the greys of the first, and they are not the file's.
bool all_follow_the_first(Display* display, const four_boxes& boxes)
{
    const halves first = halves_of(display, boxes, 0);
    if (first.dark < 0 || first.bright < 0 || std::abs(first.dark - file_dark) <= 8)
        return false;
    for (int box = 1; box < 4; ++box) {
        const halves h = halves_of(display, boxes, box);
        if (std::abs(h.dark - first.dark) > 3 || std::abs(h.bright - first.bright) > 3)
            return false;
    }
    return true;
}

// The step columns of the four boxes' slices, read on the rows found.
std::vector<int> step_columns(Display* display, const four_boxes& boxes, int dark, int bright)
{
    std::vector<int> out;
    for (int i = 0; i < 2; ++i)
        for (const picture_span& p : pictures_on_row(display, boxes.row[i], dark, bright))
            out.push_back(p.step_column());
    return out;
}

bool shows_slices(const std::vector<int>& columns, int first_slice)
{
    if (columns.size() != 4)
        return false;
    for (int box = 0; box < 4; ++box)
        if (std::abs(columns[std::size_t(box)] - (40 + 6 * (first_slice + box))) > 3)
            return false;
    return true;
}

std::string listed(const std::vector<int>& values)
{
    std::string text;
    for (int v : values)
        text += " " + std::to_string(v);
    return text;
}

TEST(viewer_window_level_screen, a_drag_on_one_slice_of_a_pet_series_changes_every_slice)
{
    if (!has_pydicom())
        GTEST_SKIP() << "pydicom is missing";
    const fs::path out = vemi::testing::e2e::output_folder();
    program_folder folder;
    ASSERT_TRUE(folder.make("vemi_e2e_window_level_pet", plain_settings, false, pet_study));
    x_display x;
    ASSERT_TRUE(x.open("1280x1024x24")) << "Xvfb did not start";
    Display* display = x.display.get();
    child_process program;
    const fs::path errors_file = out / "viewer_window_level_stderr.txt";
    const Window frame = open_the_study(x, program, folder, errors_file.string());
    ASSERT_NE(frame, 0u) << "the study did not show in the list";

    // The first four slices in 2 x 2 boxes, each at its file's window.
    four_boxes boxes;
    const bool found = poll_until([&] { return wait_until_still(display) && find_boxes(display, boxes); }, 60s);
    EXPECT_EQ(screenshot(x.name, (out / "viewer_window_level_1_opened.png").string()), 0);
    ASSERT_TRUE(found) << "no 2 x 2 boxes of the series";
    EXPECT_TRUE(shows_slices(step_columns(display, boxes, file_dark, file_bright), 0))
        << "steps at" << listed(step_columns(display, boxes, file_dark, file_bright));

    // The toolbar's window-level tool, dragged over the first box (once
    // more when a busy machine lost the click on the tool or the drag: the
    // first box kept its greys).
    const picture_span& first = boxes.pictures[0];
    const int x0 = first.left + first.width / 2, y0 = boxes.row[0];
    // The tool's button, which shows pressed once the tool is chosen.
    const auto tool_button = [&] {
        const screen_picture p(display, window_level_tool_x + 20, window_level_tool_y + 20);
        std::vector<unsigned long> pixels;
        for (int y = window_level_tool_y - 14; y < window_level_tool_y + 14; ++y)
            for (int x_at = window_level_tool_x - 14; x_at < window_level_tool_x + 14; ++x_at)
                pixels.push_back(p.at(x_at, y));
        return pixels;
    };
    for (int attempt = 0; attempt < 3; ++attempt) {
        xdo(x, "mousemove " + std::to_string(window_level_tool_x) + " 300");
        const auto unpressed = tool_button();
        click_at(x, window_level_tool_x, window_level_tool_y);
        xdo(x, "mousemove " + std::to_string(window_level_tool_x) + " 300");
        poll_until([&] { return tool_button() != unpressed; }, 5s);
        xdo(x, "mousemove " + std::to_string(x0) + " " + std::to_string(y0) + " mousedown 1");
        for (int step = 1; step <= 4; ++step)
            xdo(x, "mousemove " + std::to_string(x0 + 30 * step) + " " + std::to_string(y0 + 20 * step));
        xdo(x, "mouseup 1");
        if (poll_until([&] { return std::abs(halves_of(display, boxes, 0).dark - file_dark) > 8; }, 10s))
            break;
    }
    const bool followed =
        poll_until([&] { return wait_until_still(display) && all_follow_the_first(display, boxes); }, 30s);
    EXPECT_EQ(screenshot(x.name, (out / "viewer_window_level_2_dragged.png").string()), 0);
    ASSERT_TRUE(followed) << "after the drag:" << describe(display, boxes);
    const halves dragged = halves_of(display, boxes, 0);

    // Page Down until slices 5 to 8 show (one slice a press; a press a busy
    // machine lost is made again), at the dragged window.
    const auto first_shown = [&] {
        for (const halves& greys : {dragged, halves{file_dark, file_bright}})
            for (int slice = 0; slice <= 4; ++slice)
                if (shows_slices(step_columns(display, boxes, greys.dark, greys.bright), slice))
                    return slice;
        return -1;
    };
    // A press past slices 5 to 8 would page on to empty boxes: a press is
    // made again only when nothing followed it for long.
    for (int press = 0; press < 8 && first_shown() != 4; ++press) {
        const int before = first_shown();
        xdo(x, "key Next");
        poll_until([&] { return first_shown() != before; }, 20s);
    }
    const bool paged = poll_until(
        [&] {
            return wait_until_still(display) &&
                   shows_slices(step_columns(display, boxes, dragged.dark, dragged.bright), 4);
        },
        30s);
    EXPECT_EQ(screenshot(x.name, (out / "viewer_window_level_3_next_page.png").string()), 0);
    EXPECT_TRUE(paged)
        << "the next page at the dragged greys " << dragged.dark << " | " << dragged.bright << ": steps at"
        << listed(step_columns(display, boxes, dragged.dark, dragged.bright)) << ", at the file's greys"
        << listed(step_columns(display, boxes, file_dark, file_bright)) << ";" << describe(display, boxes);

    const std::optional<int> status = quit_through_question(x, frame, program);
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    const std::string errors = read_file(errors_file.string());
    EXPECT_EQ(errors.find("Qt"), std::string::npos) << errors.substr(0, 2000);
}

} // namespace viewer_window_level_e2e
