// Measuring in the real program: a CT image of 256 x 256 pixels of 0.5 mm,
// air with two bright marks 200 pixels (100 mm) apart and a square of
// 100 HU, is opened from the database page.  The viewer toolbar's ruler is
// pushed and dragged from one mark to the other: a line joins them on the
// screen and its length is written above it.  The toolbar's ellipse is
// dragged inside the square: its outline and its statistics show.
// Annotations > Delete All, answered "Delete", takes both away.  The
// polyline is placed point by point and ended with a double click, the
// polygon ended with Enter, which closes it.  Standard error holds no
// painter or widget warning of the toolkit.  The screenshots go to
// e2e_output.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

// Last: they bring Xlib, whose macros clash with other headers.
#include "viewer_study_folder.h"
#include "journey_screen.h"

namespace {

using namespace vemi::testing::e2e;
namespace fs = std::filesystem;

constexpr int screen_width = 1920, screen_height = 1080;
// The viewer frame at display scale 1: its menu bar's "Annotations" and the
// "Delete All" item of that menu; the toolbar's ruler and ellipse buttons
// (centres, on row 1 of the toolbar).
constexpr int annotations_menu_x = 319, menu_bar_y = 8;
constexpr int delete_all_x = 332, delete_all_y = 237;
constexpr int ruler_x = 611, polyline_x = 713, polygon_x = 781, ellipse_x = 815, toolbar_y = 37;
// The grey of a pushed toolbar button's background, 13 pixels left of and
// 11 above its centre.
constexpr unsigned long pushed_grey = 0x6C6C6C;
// 100 HU through the stored window 50 / 400; the marks are white.
constexpr int square_grey = 159;
// The controls of the right column's pages end at least this many pixels
// before the column's right edge.
constexpr int info_edge_pixels = 4;

const std::string marks_study =
    "import sys, struct, pydicom\n"
    "from pydicom.uid import generate_uid\n"
    "src = '/usr/lib/python3/dist-packages/pydicom/data/test_files/CT_small.dcm'\n"
    "size = 256\n"
    "air, mark, square = 24, 2024, 1124  # stored: -1000, 1000 and 100 HU\n"
    "pixels = [air] * (size * size)\n"
    "def fill(r0, r1, c0, c1, v):\n"
    "    for r in range(r0, r1):\n"
    "        for c in range(c0, c1):\n"
    "            pixels[r * size + c] = v\n"
    "fill(62, 67, 26, 31, mark)\n"
    "fill(62, 67, 226, 231, mark)\n"
    "fill(150, 210, 98, 158, square)\n"
    "ds = pydicom.dcmread(src)\n"
    "ds.PatientID = 'PMEAS'\n"
    "ds.PatientName = 'MEASURE^MARY'\n"
    "ds.StudyInstanceUID = generate_uid()\n"
    "ds.StudyDate = '20240301'\n"
    "ds.Modality = 'CT'\n"
    "ds.SeriesInstanceUID = generate_uid()\n"
    "ds.SeriesNumber = 1\n"
    "ds.SeriesDescription = 'Marks'\n"
    "ds.InstanceNumber = 1\n"
    "ds.SOPInstanceUID = generate_uid()\n"
    "ds.file_meta.MediaStorageSOPInstanceUID = ds.SOPInstanceUID\n"
    "ds.Rows = size\n"
    "ds.Columns = size\n"
    "ds.BitsAllocated = 16\n"
    "ds.BitsStored = 16\n"
    "ds.HighBit = 15\n"
    "ds.PixelRepresentation = 0\n"
    "ds.RescaleSlope = 1\n"
    "ds.RescaleIntercept = -1024\n"
    "ds.PixelSpacing = [0.5, 0.5]\n"
    "ds.WindowCenter = 50\n"
    "ds.WindowWidth = 400\n"
    "ds.ImagePositionPatient = [0, 0, 0]\n"
    "ds.ImageOrientationPatient = [1, 0, 0, 0, 1, 0]\n"
    "ds.PixelData = struct.pack('<%dH' % (size * size), *pixels)\n"
    "ds.save_as('%s/marks.dcm' % sys.argv[1])\n";

// The screen's pixels (0xRRGGBB), read at once.
struct screen_picture
{
    int width = 0, height = 0;
    std::vector<unsigned long> pixels;

    bool read(Display* display)
    {
        // The whole screen, whatever its size.
        const int screen = DefaultScreen(display);
        const int w = DisplayWidth(display, screen), h = DisplayHeight(display, screen);
        XImage* image = XGetImage(display, DefaultRootWindow(display), 0, 0, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
        if (!image)
            return false;
        width = w;
        height = h;
        pixels.resize(std::size_t(width) * std::size_t(height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] = XGetPixel(image, x, y) & 0xFFFFFF;
        XDestroyImage(image);
        return true;
    }
    unsigned long at(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
    static bool is_grey(unsigned long p, int level, int tolerance = 2)
    {
        const int r = int(p >> 16), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
        return r == g && g == b && std::abs(r - level) <= tolerance;
    }
    // A pixel of colour: neither grey nor black, as the annotations draw.
    static bool is_coloured(unsigned long p)
    {
        const int r = int(p >> 16), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
        return std::max({r, g, b}) - std::min({r, g, b}) > 60;
    }
};

struct box
{
    int left = 0, top = 0, right = -1, bottom = -1; // inclusive; empty when right < left
    bool empty() const { return right < left; }
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
    void add(int x, int y)
    {
        if (empty()) {
            left = right = x;
            top = bottom = y;
            return;
        }
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
};

// Where the image shows: the square, and the two marks above it (the view
// area: right of the history bar, left of the information box).
struct image_places
{
    box square, left_mark, right_mark;
};

image_places find_image(const screen_picture& s)
{
    image_places out;
    // Right of the history bar, left of the 200-pixel information box and
    // its margin, above the status bar.
    const int view_left = 200, view_right = s.width - 240, view_top = 120, view_bottom = s.height - 50;
    // The square's rows: runs of its grey at least 20 pixels long (the
    // toolbars' glyphs and texts have none).
    for (int y = view_top; y < view_bottom; ++y) {
        int run = 0;
        for (int x = view_left; x < view_right; ++x) {
            run = screen_picture::is_grey(s.at(x, y), square_grey) ? run + 1 : 0;
            if (run >= 20) {
                out.square.add(x - run + 1, y);
                out.square.add(x, y);
            }
        }
    }
    if (out.square.empty())
        return out;
    // The image filter blurs the square's edges.
    widen_to_half_level(out.square.left, out.square.top, out.square.right, out.square.bottom, square_grey,
                        [&s](int x, int y) {
                            const unsigned long p = s.at(x, y);
                            const int r = int(p >> 16), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
                            return r == g && g == b ? r : -1;
                        });
    // The marks: runs of white at least 12 pixels long (the image texts,
    // white too, have none).
    const int middle = (out.square.left + out.square.right) / 2;
    for (int y = view_top; y < out.square.top - 10; ++y) {
        int run = 0;
        for (int x = view_left; x < view_right; ++x) {
            run = s.at(x, y) == 0xFFFFFF ? run + 1 : 0;
            if (run >= 12) {
                box& mark = x < middle ? out.left_mark : out.right_mark;
                mark.add(x - run + 1, y);
                mark.add(x, y);
            }
        }
    }
    return out;
}

// Of the columns strictly between the marks (the marks themselves and 8
// pixels next to each left out), the share that has a pixel of colour
// within 3 rows of the marks' middle row.
double share_of_line_drawn(const screen_picture& s, const image_places& at)
{
    const int row = (at.left_mark.top + at.left_mark.bottom) / 2;
    const int from = at.left_mark.right + 8, to = at.right_mark.left - 8;
    int drawn = 0;
    for (int x = from; x < to; ++x) {
        bool coloured = false;
        for (int y = row - 3; y <= row + 3 && !coloured; ++y)
            coloured = screen_picture::is_coloured(s.at(x, y));
        drawn += coloured ? 1 : 0;
    }
    return to > from ? double(drawn) / double(to - from) : 0.0;
}

// Pixels of colour in the rows from `top` to `bottom` between the marks,
// 4 rows above the line: its length label.
int label_pixels(const screen_picture& s, const image_places& at)
{
    const int row = (at.left_mark.top + at.left_mark.bottom) / 2;
    int n = 0;
    for (int y = row - 40; y < row - 4; ++y)
        for (int x = at.left_mark.right; x < at.right_mark.left; ++x)
            n += screen_picture::is_coloured(s.at(x, y)) ? 1 : 0;
    return n;
}

// Pixels of colour inside the square and up to 40 rows below it (the
// ellipse's outline and its statistics).
int ellipse_pixels(const screen_picture& s, const image_places& at)
{
    int n = 0;
    for (int y = at.square.top; y <= std::min(at.square.bottom + 40, s.height - 1); ++y)
        for (int x = at.square.left; x <= at.square.right + 60; ++x)
            n += screen_picture::is_coloured(s.at(x, y)) ? 1 : 0;
    return n;
}

// Waits until the image shows and has settled; its places in `at`, the
// screen in `s`.
bool wait_for_image(Display* display, screen_picture& s, image_places& at)
{
    const auto shown = [&] {
        if (!s.read(display))
            return false;
        at = find_image(s);
        return !at.square.empty() && !at.left_mark.empty() && !at.right_mark.empty();
    };
    if (!poll_until(shown, 30s))
        return false;
    wait_until_still(display);
    return shown();
}

// Whether the screen, read again, shows an ellipse's outline crossing row
// `y` near `x0` and near `x1` (its sides).
bool outline_crosses(Display* display, screen_picture& s, int x0, int x1, int y)
{
    if (!s.read(display))
        return false;
    int left = 0, right = 0;
    for (int x = x0 - 3; x <= x0 + 3; ++x)
        left += screen_picture::is_coloured(s.at(x, y)) ? 1 : 0;
    for (int x = x1 - 3; x <= x1 + 3; ++x)
        right += screen_picture::is_coloured(s.at(x, y)) ? 1 : 0;
    return left > 0 && right > 0;
}

// The drawing warnings of the toolkit in a standard error text, one line each.
std::vector<std::string> drawing_warnings(const std::string& errors)
{
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < errors.size()) {
        std::size_t end = errors.find('\n', at);
        if (end == std::string::npos)
            end = errors.size();
        const std::string line = errors.substr(at, end - at);
        if (line.rfind("QPainter", 0) == 0 || line.rfind("QWidget", 0) == 0)
            out.push_back(line);
        at = end + 1;
    }
    return out;
}

// The share of the points on the segment from (x0, y0) to (x1, y1), its
// first and last 8 pixels left out, that have a pixel of colour within 3
// pixels across.
double share_of_segment_drawn(const screen_picture& s, int x0, int y0, int x1, int y1)
{
    const double length = std::hypot(double(x1 - x0), double(y1 - y0));
    const int steps = int(length);
    int drawn = 0, seen = 0;
    for (int i = 8; i <= steps - 8; ++i) {
        const int x = x0 + int(std::lround((x1 - x0) * double(i) / length));
        const int y = y0 + int(std::lround((y1 - y0) * double(i) / length));
        bool coloured = false;
        for (int dy = -3; dy <= 3 && !coloured; ++dy)
            for (int dx = -3; dx <= 3 && !coloured; ++dx)
                coloured = screen_picture::is_coloured(s.at(x + dx, y + dy));
        drawn += coloured ? 1 : 0;
        ++seen;
    }
    return seen > 0 ? double(drawn) / double(seen) : 0.0;
}

// The pointer, driven through xdotool on one display.
struct pointer
{
    std::string xdo;

    void move(int x, int y) const { run_shell(xdo + "mousemove " + std::to_string(x) + " " + std::to_string(y)); }
    // Moves in four steps, as a hand does.
    void glide(int from_x, int from_y, int to_x, int to_y) const
    {
        for (int step = 1; step <= 4; ++step) {
            std::this_thread::sleep_for(150ms);
            move(from_x + (to_x - from_x) * step / 4, from_y + (to_y - from_y) * step / 4);
        }
        std::this_thread::sleep_for(200ms);
    }
    void drag(int from_x, int from_y, int to_x, int to_y) const
    {
        run_shell(xdo + "mousemove " + std::to_string(from_x) + " " + std::to_string(from_y) + " mousedown 1");
        glide(from_x, from_y, to_x, to_y);
        run_shell(xdo + "mouseup 1");
    }
    void click(int x, int y) const
    {
        run_shell(xdo + "mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
        std::this_thread::sleep_for(200ms);
    }
    void double_click(int x, int y) const
    {
        run_shell(xdo + "mousemove " + std::to_string(x) + " " + std::to_string(y) +
                  " click --repeat 2 --delay 80 1");
        std::this_thread::sleep_for(200ms);
    }
};

TEST(annotations_screen, the_ruler_measures_the_marks_the_ellipse_the_square_and_delete_all_clears)
{
    if (!has_pydicom())
        GTEST_SKIP() << "pydicom is missing";
    const fs::path out = output_folder();
    for (const char* old : {"annotations_1_opened.png", "annotations_2_ruler.png", "annotations_3_ellipse.png",
                            "annotations_4_question.png", "annotations_5_deleted.png"})
        fs::remove(out / old);
    program_folder folder;
    ASSERT_TRUE(folder.make("vemi_e2e_annotations", plain_settings, false, marks_study));
    x_display x;
    ASSERT_TRUE(x.open("1920x1080x24")) << "Xvfb did not start";
    Display* display = x.display.get();
    child_process program;
    const std::string errors_file = (out / "annotations_stderr.txt").string();
    const Window frame = open_the_study(x, program, folder, errors_file);
    ASSERT_NE(frame, 0u) << "the study did not show in the list";
    const std::string xdo = "DISPLAY=" + x.name + " xdotool ";
    const pointer hand{xdo};
    const Window root = DefaultRootWindow(display);

    screen_picture s;
    image_places at;
    ASSERT_TRUE(wait_for_image(display, s, at)) << "the image did not show";
    EXPECT_EQ(screenshot(x.name, (out / "annotations_1_opened.png").string()), 0);
    // The picture as written: the marks 200 pixels apart, the square 60 wide.
    const double scale = at.square.width() / 60.0;
    const int left_x = (at.left_mark.left + at.left_mark.right) / 2, right_x = (at.right_mark.left + at.right_mark.right) / 2;
    const int mark_y = (at.left_mark.top + at.left_mark.bottom) / 2;
    EXPECT_NEAR(right_x - left_x, 200 * scale, 2 * scale + 1);
    EXPECT_LT(share_of_line_drawn(s, at), 0.01) << "something joins the marks before the ruler";

    // The ruler: pushed, then dragged from mark to mark.
    run_shell(xdo + "mousemove " + std::to_string(ruler_x) + " " + std::to_string(toolbar_y) + " click 1");
    EXPECT_TRUE(poll_until([&] { return pixel_at(display, root, ruler_x - 13, toolbar_y - 11) == pushed_grey; }, 5s))
        << "the ruler button is not pushed";
    hand.drag(left_x, mark_y, right_x, mark_y);
    EXPECT_TRUE(poll_until([&] { return s.read(display) && share_of_line_drawn(s, at) > 0.95; }, 10s))
        << "no line joins the marks (" << share_of_line_drawn(s, at) << " of it drawn)";
    wait_until_still(display);
    ASSERT_TRUE(s.read(display));
    EXPECT_GT(label_pixels(s, at), 40) << "no length written above the line";
    EXPECT_EQ(screenshot(x.name, (out / "annotations_2_ruler.png").string()), 0);

    // The ellipse, dragged from a fifth to four fifths of the square.
    const int before_ellipse = ellipse_pixels(s, at);
    run_shell(xdo + "mousemove " + std::to_string(ellipse_x) + " " + std::to_string(toolbar_y) + " click 1");
    EXPECT_TRUE(poll_until([&] { return pixel_at(display, root, ellipse_x - 13, toolbar_y - 11) == pushed_grey; }, 5s))
        << "the ellipse button is not pushed";
    const int x0 = at.square.left + at.square.width() / 5, y0 = at.square.top + at.square.height() / 5;
    const int x1 = at.square.left + at.square.width() * 4 / 5, y1 = at.square.top + at.square.height() * 4 / 5;
    hand.drag(x0, y0, x1, y1);
    // The outline crosses the square's middle row at the ellipse's sides.
    const int middle_y = (y0 + y1) / 2;
    EXPECT_TRUE(poll_until([&] { return outline_crosses(display, s, x0, x1, middle_y); }, 10s))
        << "no ellipse outline on the square";
    wait_until_still(display);
    ASSERT_TRUE(s.read(display));
    // The outline and two lines of statistics.
    EXPECT_GT(ellipse_pixels(s, at) - before_ellipse, 400) << "no ellipse or statistics drawn";
    EXPECT_GT(share_of_line_drawn(s, at), 0.95) << "the ruler went";
    EXPECT_EQ(screenshot(x.name, (out / "annotations_3_ellipse.png").string()), 0);
    // The right column (200 pixels) shows the annotation page of the ellipse
    // from y 115 to 479: name, colour, width, statistics, thresholds and the
    // export button all end inside the screen, so the column's last pixels
    // on the page are its background or the dark line under a sub-page.
    {
        constexpr int page_top = 120, page_bottom = 478;
        constexpr unsigned long sub_page_line = 0x1E1E1E;
        const unsigned long page_background = s.at(screen_width - 1, page_top);
        int crossed = 0;
        for (int px = screen_width - info_edge_pixels; px < screen_width; ++px)
            for (int py = page_top; py < page_bottom; ++py)
                crossed += s.at(px, py) != page_background && s.at(px, py) != sub_page_line ? 1 : 0;
        EXPECT_EQ(crossed, 0) << "a control of the annotation page reaches the right edge of the screen";
    }

    // Annotations > Delete All, then "Delete" in the question (the focus
    // starts on "Cancel").
    const std::vector<Window> windows_before = windows_named(display, "VEMI");
    EXPECT_TRUE(choose_from_popup(x, annotations_menu_x, menu_bar_y,
                                  {{delete_all_x, delete_all_y - 6}, {delete_all_x, delete_all_y}}))
        << "Annotations > Delete All";
    Window question = 0;
    const bool asked =
        poll_until([&] { return (question = new_window_named(display, "VEMI", windows_before)) != 0; }, 10s);
    EXPECT_TRUE(asked) << "Delete All asked nothing";
    if (asked) {
        EXPECT_TRUE(wait_for_keyboard(display, question)) << "the question did not take the keyboard";
        wait_until_still(display);
        EXPECT_EQ(screenshot(x.name, (out / "annotations_4_question.png").string()), 0);
        // The keys reach the question in their order.
        run_shell(xdo + "key shift+Tab");
        run_shell(xdo + "key Return");
    }
    EXPECT_TRUE(poll_until([&] { return s.read(display) && share_of_line_drawn(s, at) < 0.01; }, 10s))
        << "the ruler is still drawn";
    wait_until_still(display);
    ASSERT_TRUE(s.read(display));
    EXPECT_LT(ellipse_pixels(s, at), 20) << "the ellipse is still drawn";
    EXPECT_EQ(screenshot(x.name, (out / "annotations_5_deleted.png").string()), 0);

    const std::optional<int> status = quit_through_question(x, frame, program);
    EXPECT_TRUE(status.has_value()) << "the program did not end";
    const std::vector<std::string> warnings = drawing_warnings(read_file(errors_file));
    EXPECT_TRUE(warnings.empty()) << warnings.size() << " toolkit warnings, the first: " << warnings.front();
}

// The polyline: pressed on the left mark, dragged off the marks' row and
// released there (no point), the pointer taken to the right mark without a
// button and clicked, then double-clicked below it.  The polygon: four
// points inside the square, the release after the first drag again no
// point, ended with Enter, which closes it and writes its statistics.
TEST(annotations_screen, the_polyline_ends_on_a_double_click_and_the_polygon_closes_on_enter)
{
    if (!has_pydicom())
        GTEST_SKIP() << "pydicom is missing";
    const fs::path out = output_folder();
    for (const char* old : {"annotations_6_polyline.png", "annotations_7_polygon.png"})
        fs::remove(out / old);
    program_folder folder;
    ASSERT_TRUE(folder.make("vemi_e2e_polygons", plain_settings, false, marks_study));
    x_display x;
    ASSERT_TRUE(x.open("1920x1080x24")) << "Xvfb did not start";
    Display* display = x.display.get();
    child_process program;
    const std::string errors_file = (out / "polygons_stderr.txt").string();
    const Window frame = open_the_study(x, program, folder, errors_file);
    ASSERT_NE(frame, 0u) << "the study did not show in the list";
    const pointer hand{"DISPLAY=" + x.name + " xdotool "};
    const Window root = DefaultRootWindow(display);

    screen_picture s;
    image_places at;
    ASSERT_TRUE(wait_for_image(display, s, at)) << "the image did not show";
    const int left_x = (at.left_mark.left + at.left_mark.right) / 2, right_x = (at.right_mark.left + at.right_mark.right) / 2;
    const int mark_y = (at.left_mark.top + at.left_mark.bottom) / 2;
    const int below_y = mark_y + 200;
    ASSERT_LT(below_y + 10, at.square.top) << "no room below the marks";

    // The polyline.
    hand.click(polyline_x, toolbar_y);
    ASSERT_TRUE(poll_until([&] { return pixel_at(display, root, polyline_x - 13, toolbar_y - 11) == pushed_grey; }, 5s))
        << "the polyline button is not pushed";
    hand.drag(left_x, mark_y, left_x + 80, mark_y + 80);
    hand.glide(left_x + 80, mark_y + 80, right_x, mark_y);
    hand.click(right_x, mark_y);
    hand.glide(right_x, mark_y, right_x, below_y);
    hand.double_click(right_x, below_y);
    const auto polyline_drawn = [&] {
        return s.read(display) && share_of_segment_drawn(s, left_x, mark_y, right_x, mark_y) > 0.95 &&
               share_of_segment_drawn(s, right_x, mark_y, right_x, below_y) > 0.95;
    };
    EXPECT_TRUE(poll_until(polyline_drawn, 10s))
        << "the polyline is not drawn through its points ("
        << share_of_segment_drawn(s, left_x, mark_y, right_x, mark_y) << " and "
        << share_of_segment_drawn(s, right_x, mark_y, right_x, below_y) << " of its two segments)";
    EXPECT_LT(share_of_segment_drawn(s, left_x, mark_y, left_x + 80, mark_y + 80), 0.2)
        << "the release after the first drag made a point";
    // Ended: nothing follows the pointer any more.
    hand.glide(right_x, below_y, left_x, below_y);
    wait_until_still(display);
    ASSERT_TRUE(s.read(display));
    EXPECT_LT(share_of_segment_drawn(s, right_x, below_y, left_x, below_y), 0.05)
        << "a segment still follows the pointer after the double click";
    EXPECT_GT(share_of_segment_drawn(s, left_x, mark_y, right_x, mark_y), 0.95) << "the polyline went";
    EXPECT_EQ(screenshot(x.name, (out / "annotations_6_polyline.png").string()), 0);

    // The polygon, a fifth inside the square's sides.
    const int before_polygon = ellipse_pixels(s, at);
    hand.click(polygon_x, toolbar_y);
    ASSERT_TRUE(poll_until([&] { return pixel_at(display, root, polygon_x - 13, toolbar_y - 11) == pushed_grey; }, 5s))
        << "the polygon button is not pushed";
    const int x0 = at.square.left + at.square.width() / 5, y0 = at.square.top + at.square.height() / 5;
    const int x1 = at.square.left + at.square.width() * 4 / 5, y1 = at.square.top + at.square.height() * 4 / 5;
    hand.drag(x0, y0, (x0 + x1) / 2, (y0 + y1) / 2);
    hand.glide((x0 + x1) / 2, (y0 + y1) / 2, x1, y0);
    hand.click(x1, y0);
    hand.glide(x1, y0, x1, y1);
    hand.click(x1, y1);
    hand.glide(x1, y1, x0, y1);
    hand.click(x0, y1);
    hand.glide(x0, y1, (x0 + x1) / 2, (y0 + y1) / 2);
    run_shell(hand.xdo + "key Return");
    // The closing side runs from the last point back to the first.
    const auto polygon_closed = [&] { return s.read(display) && share_of_segment_drawn(s, x0, y1, x0, y0) > 0.95; };
    EXPECT_TRUE(poll_until(polygon_closed, 10s))
        << "Enter did not close the polygon (" << share_of_segment_drawn(s, x0, y1, x0, y0) << " of its last side)";
    wait_until_still(display);
    ASSERT_TRUE(s.read(display));
    for (const auto& [ax, ay, bx, by] : {std::array{x0, y0, x1, y0}, std::array{x1, y0, x1, y1},
                                         std::array{x1, y1, x0, y1}})
        EXPECT_GT(share_of_segment_drawn(s, ax, ay, bx, by), 0.95)
            << "no side from (" << ax << ", " << ay << ") to (" << bx << ", " << by << ")";
    EXPECT_LT(share_of_segment_drawn(s, x0, y0, (x0 + x1) / 2, (y0 + y1) / 2), 0.2)
        << "the release after the first drag made a point, or a side follows the pointer";
    // The outline and its statistics below it.
    EXPECT_GT(ellipse_pixels(s, at) - before_polygon, 400) << "no polygon or statistics drawn";
    EXPECT_EQ(screenshot(x.name, (out / "annotations_7_polygon.png").string()), 0);

    const std::optional<int> status = quit_through_question(x, frame, program);
    EXPECT_TRUE(status.has_value()) << "the program did not end";
    const std::vector<std::string> warnings = drawing_warnings(read_file(errors_file));
    EXPECT_TRUE(warnings.empty()) << warnings.size() << " toolkit warnings, the first: " << warnings.front();
}

// Light text (the column's labels and values; every channel 0xB0 or more).
bool is_light(unsigned long p)
{
    return (p >> 16) >= 0xB0 && ((p >> 8) & 0xFF) >= 0xB0 && (p & 0xFF) >= 0xB0;
}

// The viewer's right column (200 pixels) with the annotation page of an
// ellipse drawn across the square's left side, whose statistics are long (a
// minimum of -1000 and a maximum of 100 HU with three decimals, the centre
// in millimetres): at 1280 x 800 and at 1920 x 1080 the page ends inside
// the screen (its last pixels are background), no light text stands in the
// columns just inside the value boxes' right edge (a cut text would run up
// to it), and the page's texts read whole: the Name and Width labels, both
// ends of the minimum and maximum, the units of the centre and the area.
TEST(annotations_screen, the_right_column_shows_long_statistics_whole_at_two_screen_sizes)
{
    if (!has_pydicom())
        GTEST_SKIP() << "pydicom is missing";
    if (!has_tesseract())
        GTEST_SKIP() << "tesseract is not installed";
    const fs::path out = output_folder();
    const struct
    {
        const char* geometry;
        const char* shot;
    } sizes[] = {{"1280x800x24", "annotations_column_1280x800.png"}, {"1920x1080x24", "annotations_column_1920x1080.png"}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(size.geometry);
        fs::remove(out / size.shot);
        program_folder folder;
        ASSERT_TRUE(folder.make("vemi_e2e_column", plain_settings, false, marks_study));
        x_display x;
        ASSERT_TRUE(x.open(size.geometry)) << "Xvfb did not start";
        Display* display = x.display.get();
        child_process program;
        const std::string errors_file = (out / "annotations_column_stderr.txt").string();
        const Window frame = open_the_study(x, program, folder, errors_file);
        ASSERT_NE(frame, 0u) << "the study did not show in the list";
        const pointer hand{"DISPLAY=" + x.name + " xdotool "};
        const Window root = DefaultRootWindow(display);
        screen_picture s;
        image_places at;
        const std::string shot = (out / size.shot).string();
        // The square is enough here (at 1280 x 800 the marks are drawn too
        // small for find_image's runs).
        const auto square_shown = [&] {
            if (!s.read(display))
                return false;
            at = find_image(s);
            return !at.square.empty();
        };
        if (!poll_until(square_shown, 30s)) {
            screenshot(x.name, shot);
            FAIL() << "the image did not show";
        }
        wait_until_still(display);
        ASSERT_TRUE(square_shown());
        const int width = s.width, height = s.height;

        // The ellipse from a third of the square's width left of it to two
        // thirds into it: air and the square inside.
        hand.click(ellipse_x, toolbar_y);
        ASSERT_TRUE(poll_until([&] { return pixel_at(display, root, ellipse_x - 13, toolbar_y - 11) == pushed_grey; }, 5s))
            << "the ellipse button is not pushed";
        const int x0 = at.square.left - at.square.width() / 3, y0 = at.square.top + at.square.height() / 5;
        const int x1 = at.square.left + at.square.width() * 2 / 3, y1 = at.square.top + at.square.height() * 4 / 5;
        hand.drag(x0, y0, x1, y1);
        EXPECT_TRUE(poll_until([&] { return outline_crosses(display, s, x0, x1, (y0 + y1) / 2); }, 10s))
            << "no ellipse outline across the square's side";
        // The column shows the page under its title once the statistics are
        // written; below the page the column is black.
        const int column_left = width - 200, page_top = 120, column_bottom = height - 40;
        const auto value_written = [&] {
            if (!s.read(display))
                return false;
            int light = 0;
            for (int py = page_top; py < column_bottom; ++py)
                for (int px = column_left + 100; px < width - info_edge_pixels; ++px)
                    light += is_light(s.at(px, py)) ? 1 : 0;
            return light > 200;
        };
        EXPECT_TRUE(poll_until(value_written, 10s)) << "no statistics in the right column";
        wait_until_still(display);
        ASSERT_TRUE(s.read(display));
        EXPECT_EQ(screenshot(x.name, shot), 0);

        // Nothing of the page in the column's last pixels: the page's
        // background, the line under a sub-page or the black below the page.
        const unsigned long background = s.at(width - 1, page_top);
        constexpr unsigned long sub_page_line = 0x1E1E1E;
        int crossed = 0;
        for (int px = width - info_edge_pixels; px < width; ++px)
            for (int py = page_top; py < column_bottom; ++py) {
                const unsigned long p = s.at(px, py);
                crossed += p != background && p != sub_page_line && p != 0 ? 1 : 0;
            }
        EXPECT_EQ(crossed, 0) << "a control of the annotation page reaches the right edge of the screen";
        // No text runs up to the boxes' right edge.
        int at_edge = 0;
        for (int px = width - info_edge_pixels - 2; px < width - info_edge_pixels; ++px)
            for (int py = page_top; py < column_bottom; ++py)
                at_edge += is_light(s.at(px, py)) ? 1 : 0;
        EXPECT_EQ(at_edge, 0) << "a text of the annotation page is cut at its box's right edge";
        // The texts read whole.
        const std::string text = read_screen_text(shot, column_left, page_top, 200, column_bottom - page_top, 11);
        for (const char* words : {"Name", "Width", "Center", "Standard Dev", "-1000.000 / 100.000", " mm", " cm2"})
            EXPECT_NE(text.find(words), std::string::npos) << "no \"" << words << "\" in the column:\n" << text;

        const std::optional<int> status = quit_through_question(x, frame, program);
        EXPECT_TRUE(status.has_value()) << "the program did not end";
        const std::vector<std::string> warnings = drawing_warnings(read_file(errors_file));
        EXPECT_TRUE(warnings.empty()) << warnings.size() << " toolkit warnings, the first: " << warnings.front();
    }
}

} // namespace
