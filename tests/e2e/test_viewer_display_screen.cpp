// What the viewer draws for the user's choices and for each image's own
// values, in the real program:
// - a user's colour LUT "E2E Red" (black to red) and convolution filter
//   "E2E Smooth" (3 x 3 ones) in local_user_preferences.cfg: picked in
//   Image > Color LUT the CT's grey turns red, picked in Image >
//   Convolution Filters the sharp edge of the CT turns into two steps;
// - a series whose images differ in their modality values (unsigned
//   12-bit with its window, signed 12-bit, a Modality LUT Sequence, a 1-bit
//   image), shown in 2 x 2 boxes: each image shows its two halves apart.
// The screenshots go to e2e_output.

#include <gtest/gtest.h>

#include <X11/Xutil.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// Last: they bring Xlib, whose macros clash with other headers.
#include "journey_screen.h"

namespace viewer_display_e2e {

using namespace vemi::testing::e2e;
namespace fs = std::filesystem;

constexpr int display_screen_width = 1920, display_screen_height = 1080;
// The row through the middle of the picture, and the frame's Image menu.
constexpr int middle_row = 540;
constexpr int image_menu_x = 200, image_menu_y = 8;

// One CT image of 128 x 128: the left half 200, the right half 800, window
// 500 / 1000 (greys 51 and 204).
const std::string edge_study = R"(import sys, struct, pydicom
from pydicom.uid import generate_uid
ds = pydicom.dcmread('/usr/lib/python3/dist-packages/pydicom/data/test_files/CT_small.dcm')
ds.PatientID = 'PEDGE'
ds.PatientName = 'EDGE^ERIN'
ds.StudyInstanceUID = generate_uid()
ds.SeriesInstanceUID = generate_uid()
ds.SOPInstanceUID = generate_uid()
ds.file_meta.MediaStorageSOPInstanceUID = ds.SOPInstanceUID
ds.StudyDate = '20240110'
ds.SeriesNumber = 1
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
row = [200] * 64 + [800] * 64
ds.PixelData = struct.pack('<%dH' % (128 * 128), *(row * 128))
ds.save_as(sys.argv[1] + '/edge.dcm')
)";

// One series of four 128 x 128 images, each dark on the left and bright on
// the right in its own values, image k (0 ... 3) from column 60 + 4 k on:
// unsigned 12-bit 1000 | 3000 with the window 2048 / 4096 (the first),
// signed 12-bit -2000 | -500, a Modality LUT Sequence (stored 500 | 3000
// through a bent 16-bit table) and a 1-bit image 0 | 1; none but the first
// has a window.
const std::string mixed_study = series_image_python + R"(import sys, struct, math
from pydicom.dataset import Dataset
from pydicom.sequence import Sequence
study, series = generate_uid(), generate_uid()
def image(index):
    return series_image(study, series, index, 'PMIXED', 'MIXED^MAX', '20240111', 2, 'Mixed')
def halves(low, high, k):
    return ([low] * (60 + 4 * k) + [high] * (68 - 4 * k)) * 128
ds = image(0)
ds.BitsAllocated, ds.BitsStored, ds.HighBit, ds.PixelRepresentation = 16, 12, 11, 0
ds.RescaleSlope, ds.RescaleIntercept = 1, 0
ds.WindowCenter, ds.WindowWidth = 2048, 4096
ds.PixelData = struct.pack('<16384H', *halves(1000, 3000, 0))
ds.save_as(sys.argv[1] + '/m1.dcm')
ds = image(1)
ds.BitsAllocated, ds.BitsStored, ds.HighBit, ds.PixelRepresentation = 16, 12, 11, 1
ds.RescaleSlope, ds.RescaleIntercept = 1, 0
ds.PixelData = struct.pack('<16384h', *halves(-2000, -500, 1))
ds.save_as(sys.argv[1] + '/m2.dcm')
ds = image(2)
ds.BitsAllocated, ds.BitsStored, ds.HighBit, ds.PixelRepresentation = 16, 12, 11, 0
item = Dataset()
item.LUTDescriptor = [4096, 0, 16]
item.add_new(0x00283006, 'US', [round(65535 * math.sqrt(i / 4095)) for i in range(4096)])
item.ModalityLUTType = 'HU'
ds.ModalityLUTSequence = Sequence([item])
ds.PixelData = struct.pack('<16384H', *halves(500, 3000, 2))
ds.save_as(sys.argv[1] + '/m3.dcm')
ds = image(3)
ds.BitsAllocated, ds.BitsStored, ds.HighBit, ds.PixelRepresentation = 1, 1, 0, 0
bits = halves(0, 1, 3)
ds.PixelData = bytes(sum(b << k for k, b in enumerate(bits[i:i + 8])) for i in range(0, len(bits), 8))
ds.save_as(sys.argv[1] + '/m4.dcm')
)";

using colour = std::array<int, 3>;

std::vector<colour> colour_row(Display* display, int y, int x0, int x1)
{
    std::vector<colour> out;
    XImage* image = XGetImage(display, DefaultRootWindow(display), x0, y, unsigned(x1 - x0), 1, AllPlanes, ZPixmap);
    if (!image)
        return out;
    for (int x = 0; x < x1 - x0; ++x) {
        const unsigned long p = XGetPixel(image, x, 0) & 0xFFFFFF;
        out.push_back({int(p >> 16), int((p >> 8) & 0xFF), int(p & 0xFF)});
    }
    XDestroyImage(image);
    return out;
}

colour colour_at(Display* display, int x, int y) { return colour_row(display, y, x, x + 1).front(); }

bool near_colour(const colour& c, const colour& want, int tolerance = 3)
{
    for (int i = 0; i < 3; ++i)
        if (std::abs(c[std::size_t(i)] - want[std::size_t(i)]) > tolerance)
            return false;
    return true;
}

// The screen x where the middle row steps from the dark half (grey `dark`)
// to the bright one (`bright`): the first pixel at least half way up after
// a run of dark ones; -1 when none.
int edge_x(Display* display, int dark, int bright)
{
    const auto row = colour_row(display, middle_row, 0, display_screen_width);
    int dark_run = 0;
    for (int x = 0; x < int(row.size()); ++x) {
        const int r = row[std::size_t(x)][0];
        if (std::abs(r - dark) <= 3) {
            ++dark_run;
        } else if (dark_run >= 50 && r >= (dark + bright) / 2) {
            return x;
        } else if (std::abs(r - dark) > 3) {
            dark_run = 0;
        }
    }
    return -1;
}

// The pixels of the middle row, 60 either side of x, whose red lies within
// 4 of `level`.
int pixels_at_level(Display* display, int x, int level)
{
    int count = 0;
    for (const colour& c : colour_row(display, middle_row, x - 60, x + 60))
        count += std::abs(c[0] - level) <= 4 ? 1 : 0;
    return count;
}

struct display_program
{
    program_folder folder;
    x_display x;
    child_process program;
    Window frame = 0;

    bool start(const char* prefix, const std::string& study, const fs::path& errors)
    {
        if (!folder.make(prefix, plain_settings, false, study) || !x.open("1920x1080x24"))
            return false;
        frame = open_the_study(x, program, folder, errors.string());
        return frame != 0;
    }
    // Image > the sub-menu `downs` rows down, then `keys` in it.
    void image_menu(int downs, const std::string& keys)
    {
        Display* display = x.display.get();
        int rx = 0, ry = 0;
        Window child = 0;
        XTranslateCoordinates(display, frame, DefaultRootWindow(display), image_menu_x, image_menu_y, &rx, &ry,
                              &child);
        ASSERT_NE(open_popup_at(x, rx, ry), 0u) << "the Image menu did not open";
        std::string path = "key --delay 200";
        for (int i = 0; i < downs; ++i)
            path += " Down";
        const std::vector<Window> shown = mapped_windows(display);
        xdo(x, path + " Right");
        const Window sub = wait_for_new_window(display, shown);
        ASSERT_NE(sub, 0u) << "the sub-menu did not open";
        wait_until_still(display);
        xdo(x, "key --delay 150 " + keys);
        wait_until_still(display);
    }
};

TEST(viewer_display_screen, a_colour_lut_colours_and_a_smoothing_filter_softens_the_picture)
{
    if (!has_pydicom())
        GTEST_SKIP() << "pydicom is missing";
    const fs::path out = output_folder();
    display_program run;
    const fs::path errors_file = out / "viewer_display_presets_stderr.txt";
    ASSERT_TRUE(run.folder.make("vemi_e2e_display_presets", plain_settings, false, edge_study));
    ASSERT_EQ(run_shell(std::string("'") + VEMI_WINDOW_LEVEL_PREFERENCES_PROGRAM + "' display '" +
                        run.folder.bin.string() + "'"),
              0);
    ASSERT_TRUE(run.x.open("1920x1080x24")) << "Xvfb did not start";
    run.frame = open_the_study(run.x, run.program, run.folder, errors_file.string());
    ASSERT_NE(run.frame, 0u) << "the study did not show in the list";
    Display* display = run.x.display.get();
    int edge = -1;
    ASSERT_TRUE(poll_until([&] { return (edge = edge_x(display, 51, 204)) > 0; }, 30s)) << "the CT did not show";
    wait_until_still(display);
    EXPECT_EQ(screenshot(run.x.name, (out / "viewer_display_presets_1_grey.png").string()), 0);
    const int left = edge - 100, right = edge + 100;
    EXPECT_TRUE(near_colour(colour_at(display, left, middle_row), {51, 51, 51}));
    EXPECT_TRUE(near_colour(colour_at(display, right, middle_row), {204, 204, 204}));
    // Before any filter the edge is sharp: the filter's steps are not there.
    EXPECT_LT(pixels_at_level(display, edge, 102), 5);

    // Image > Color LUT: the user's "E2E Red" stands above a separator and
    // "Editor..." at the end (Up from the first row goes round to the last).
    run.image_menu(4, "Up Up");
    EXPECT_EQ(screenshot(run.x.name, (out / "viewer_display_presets_2_lut_menu.png").string()), 0);
    xdo(run.x, "key Return");
    EXPECT_TRUE(poll_until([&] { return near_colour(colour_at(display, right, middle_row), {204, 0, 0}); }, 10s))
        << "the bright half is not red: " << colour_at(display, right, middle_row)[0] << ","
        << colour_at(display, right, middle_row)[1] << "," << colour_at(display, right, middle_row)[2];
    wait_until_still(display);
    EXPECT_TRUE(near_colour(colour_at(display, left, middle_row), {51, 0, 0}));
    EXPECT_EQ(screenshot(run.x.name, (out / "viewer_display_presets_3_red.png").string()), 0);

    // Image > Convolution Filters: "E2E Smooth" likewise.  The two image columns beside the edge become 400 and 600 (reds 102
    // and 153), each several screen pixels wide.
    run.image_menu(6, "Up Up");
    EXPECT_EQ(screenshot(run.x.name, (out / "viewer_display_presets_4_filter_menu.png").string()), 0);
    xdo(run.x, "key Return");
    EXPECT_TRUE(poll_until(
        [&] { return pixels_at_level(display, edge, 102) >= 5 && pixels_at_level(display, edge, 153) >= 5; }, 10s))
        << "the edge did not soften: " << pixels_at_level(display, edge, 102) << " and "
        << pixels_at_level(display, edge, 153) << " pixels at the steps";
    wait_until_still(display);
    EXPECT_TRUE(near_colour(colour_at(display, right, middle_row), {204, 0, 0})) << "the LUT stays";
    EXPECT_EQ(screenshot(run.x.name, (out / "viewer_display_presets_5_smoothed.png").string()), 0);

    const std::optional<int> status = quit_through_question(run.x, run.frame, run.program);
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    const std::string errors = read_file(errors_file.string());
    EXPECT_EQ(errors.find("Qt"), std::string::npos) << errors.substr(0, 2000);
}

// The pure white pixels of the view (the texts, the letters and the scale
// bars; the picture here holds no white).
int white_pixels(Display* display)
{
    const screen_picture picture(display, display_screen_width, display_screen_height);
    int count = 0;
    for (int y = 90; y < 1045; ++y)
        for (int x = 140; x < 1720; ++x)
            count += picture.at(x, y) == 0xFFFFFF ? 1 : 0;
    return count;
}

// A user's annotation set "E2E Texts" (the orientation letters, no other
// text) draws the letters round the CT; the letters turned off in its
// editor (Preferences > Annotations, a double click on its row) leave the
// open view as soon as the editor's OK saved the set.
TEST(viewer_display_screen, an_annotation_set_saved_in_its_editor_redraws_the_open_view)
{
    if (!has_pydicom())
        GTEST_SKIP() << "pydicom is missing";
    const fs::path out = output_folder();
    display_program run;
    const fs::path errors_file = out / "viewer_display_texts_stderr.txt";
    ASSERT_TRUE(run.folder.make("vemi_e2e_display_texts", plain_settings, false, edge_study));
    ASSERT_EQ(run_shell(std::string("'") + VEMI_WINDOW_LEVEL_PREFERENCES_PROGRAM + "' texts '" +
                        run.folder.bin.string() + "'"),
              0);
    ASSERT_TRUE(run.x.open("1920x1080x24")) << "Xvfb did not start";
    run.frame = open_the_study(run.x, run.program, run.folder, errors_file.string());
    ASSERT_NE(run.frame, 0u) << "the study did not show in the list";
    Display* display = run.x.display.get();
    ASSERT_TRUE(poll_until([&] { return edge_x(display, 51, 204) > 0; }, 30s)) << "the CT did not show";
    wait_until_still(display);
    EXPECT_EQ(screenshot(run.x.name, (out / "viewer_display_texts_1_letters.png").string()), 0);
    const int with_letters = white_pixels(display);

    // The database page's "Preferences", its page "Annotations", the
    // user's set (the first row of the lower list) opened with a double click.
    constexpr int strip_y = 1062, database_x = 930, viewer_x = 997;
    const Window preferences = open_local_preferences(run.x, database_x, strip_y);
    ASSERT_NE(preferences, 0u) << "the preferences window did not open";
    int px = 0, py = 0;
    Window child = 0;
    XTranslateCoordinates(display, preferences, DefaultRootWindow(display), 0, 0, &px, &py, &child);
    click_at(run.x, px + 96, py + 25);
    wait_until_still(display);
    EXPECT_EQ(screenshot(run.x.name, (out / "viewer_display_texts_2_page.png").string()), 0);
    click_at(run.x, px + 40, py + 344, 2);
    Window editor = 0;
    ASSERT_TRUE(poll_until([&] { return (editor = find_window(display, "Annotation Set Edition")) != 0; }, 30s))
        << "the editor did not open";
    wait_until_still(display);
    int ex = 0, ey = 0;
    XTranslateCoordinates(display, editor, DefaultRootWindow(display), 0, 0, &ex, &ey, &child);
    // "Orientation" off, OK.
    EXPECT_TRUE(tick_box(run.x, editor, 453, 122, false)) << "Orientation stays ticked";
    EXPECT_EQ(screenshot(run.x.name, (out / "viewer_display_texts_3_editor.png").string()), 0);
    click_at(run.x, ex + 621, ey + 642);
    ASSERT_TRUE(poll_until([&] { return find_window(display, "Annotation Set Edition") == 0; }, 30s))
        << "OK did not close the editor";
    ask_to_close(display, preferences);
    ASSERT_TRUE(poll_until([&] { return !window_is_mapped(display, preferences); }, 20s))
        << "the preferences window stayed";
    click_at(run.x, viewer_x, strip_y);
    // The letters are gone from the open view (about 37 white pixels each).
    EXPECT_TRUE(poll_until([&] { return white_pixels(display) < with_letters - 80; }, 10s))
        << "white pixels " << white_pixels(display) << " of " << with_letters << " before";
    wait_until_still(display);
    EXPECT_EQ(screenshot(run.x.name, (out / "viewer_display_texts_4_saved.png").string()), 0);

    const std::optional<int> status = quit_through_question(run.x, run.frame, run.program);
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    const std::string errors = read_file(errors_file.string());
    EXPECT_EQ(errors.find("Qt"), std::string::npos) << errors.substr(0, 2000);
}

// The four images of the mixed series in their 2 x 2 boxes: the picture of
// each (left edge, top and width on the screen), found from the first
// image, which shows at its own window whatever happens to the others.
struct mixed_boxes
{
    int left[4] = {-1, -1, -1, -1};
    int row[4] = {-1, -1, -1, -1}; // a row through the picture's upper half
    int width = 0;
};

// The reds of column x from y0 to y1.
std::vector<int> red_column(Display* display, int x, int y0, int y1)
{
    std::vector<int> out;
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y0, 1, unsigned(y1 - y0), AllPlanes, ZPixmap);
    if (!image)
        return out;
    for (int y = 0; y < y1 - y0; ++y)
        out.push_back(int((XGetPixel(image, 0, y) >> 16) & 0xFF));
    XDestroyImage(image);
    return out;
}

// Boxes 0 (top left, the first image: 1000 | 3000 under 2048 / 4096, greys
// 62 | 187, its step at column 60 of 128) and the rows and columns of the
// others: the boxes right of it hold pictures as wide, the bright half of
// each reaching its right edge; the lower boxes start below the first
// picture's bottom.
bool find_mixed_boxes(Display* display, int probe_row, mixed_boxes& out)
{
    const auto row = colour_row(display, probe_row, 0, display_screen_width);
    int left = -1, right = -1;
    for (int x = 0; x < int(row.size()); ++x) {
        const int r = row[std::size_t(x)][0];
        if (left < 0 && std::abs(r - 62) <= 3 && x + 50 < int(row.size()) &&
            std::abs(row[std::size_t(x + 50)][0] - 62) <= 3)
            left = x;
        if (left >= 0 && std::abs(r - 187) <= 3)
            right = x;
    }
    if (left < 0 || right < left + 100)
        return false;
    out.width = right - left + 1;
    // The first picture's top and bottom down its bright half.
    const int bright_x = left + out.width * 100 / 128;
    const auto column = red_column(display, bright_x, 0, display_screen_height);
    int top = probe_row, bottom = probe_row;
    while (top > 0 && std::abs(column[std::size_t(top - 1)] - 187) <= 3)
        --top;
    while (bottom + 1 < int(column.size()) && std::abs(column[std::size_t(bottom + 1)] - 187) <= 3)
        ++bottom;
    // The lower pictures start at the first row past a gap below it that
    // is not black down the same column.
    int lower_top = -1;
    for (int y = bottom + 5; y < int(column.size()) && lower_top < 0; ++y)
        if (column[std::size_t(y)] > 0)
            lower_top = y;
    if (lower_top < 0)
        return false;
    const int row_in_picture = probe_row - top;
    out.left[0] = out.left[2] = left;
    out.row[0] = out.row[1] = probe_row;
    out.row[2] = out.row[3] = lower_top + row_in_picture;
    // Right of the first picture: the right end of the last long bright run
    // on each row is the right picture's right edge.
    for (int box : {1, 3}) {
        const auto across = colour_row(display, out.row[box], right + 20, display_screen_width);
        int run = 0, end = -1;
        for (int x = 0; x < int(across.size()); ++x) {
            run = across[std::size_t(x)][0] >= 100 ? run + 1 : 0;
            if (run >= 50)
                end = right + 20 + x;
        }
        if (end >= 0)
            out.left[box] = end - out.width + 1;
    }
    return out.left[1] >= 0 && out.left[3] >= 0;
}

TEST(viewer_display_screen, each_image_of_a_series_of_mixed_values_is_readable)
{
    if (!has_pydicom())
        GTEST_SKIP() << "pydicom is missing";
    const fs::path out = output_folder();
    display_program run;
    const fs::path errors_file = out / "viewer_display_mixed_stderr.txt";
    ASSERT_TRUE(run.start("vemi_e2e_display_mixed", mixed_study, errors_file)) << "the study did not open";
    Display* display = run.x.display.get();
    // The series opens in 2 x 2 boxes, one image in each; a box without a
    // bright half fails below.
    constexpr int upper_row = 264;
    mixed_boxes boxes;
    // The boxes are drawn one after another: they are read once the page
    // stopped changing.
    poll_until([&] { return wait_until_still(display) && find_mixed_boxes(display, upper_row, boxes); }, 30s);
    EXPECT_EQ(screenshot(run.x.name, (out / "viewer_display_mixed.png").string()), 0);
    ASSERT_GT(boxes.width, 0) << "the first image did not show";
    // Each picture's dark and bright halves (columns 30 and 100 of 128)
    // at least 100 levels apart.
    for (int box = 0; box < 4; ++box) {
        if (boxes.left[box] < 0) {
            ADD_FAILURE() << "image " << box + 1 << ": no bright half in its box";
            continue;
        }
        const int dark = colour_at(display, boxes.left[box] + boxes.width * 30 / 128, boxes.row[box])[0];
        const int bright = colour_at(display, boxes.left[box] + boxes.width * 100 / 128, boxes.row[box])[0];
        EXPECT_GE(bright - dark, 100) << "image " << box + 1 << ": the halves read " << dark << " and " << bright;
    }

    const std::optional<int> status = quit_through_question(run.x, run.frame, run.program);
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    const std::string errors = read_file(errors_file.string());
    EXPECT_EQ(errors.find("Qt"), std::string::npos) << errors.substr(0, 2000);
}

} // namespace viewer_display_e2e
