// One image container hosted by the started application, on a private X
// server, driven with xdotool: a series of 60 slices written here (256 x 256,
// grey by slice number, a bright square off the centre) is paged with the
// wheel, windowed with Alt + left drag, zoomed with Alt + right drag, and a
// box of a 2 x 2 grid is maximized with a double click.  On a 512 x 512 CT
// of pixel spacing 0.5\\0.25 the create-annotation tool draws a line, a
// polyline, an arrow, an angle and a text that is then edited; the angle's
// label is checked against the angle its printed points make; a rectangle, a
// polygon and an ellipse are drawn with their fill on and their labels'
// areas checked against their printed points.  A measure and a polygon are
// selected together and exported through the information box's annotation
// page, the path typed into the save dialog, and the file checked against
// what the program prints.  Screenshots of each step are saved beside the
// test output.

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

// Last: it brings Xlib, whose macros clash with other headers.
#include "x_session.h"

namespace {

using namespace vemi::testing::e2e;
namespace fs = std::filesystem;

constexpr int slices = 60;
constexpr int side = 256;
constexpr int square_from = 160; // the bright square: image pixels 160..191 both ways
constexpr int square_to = 192;
constexpr int square_value = 2000;
constexpr double file_centre = 1000;
constexpr double file_width = 2000;

int background_value(int slice) { return 100 + 20 * slice; }

// One 16-bit monochrome image of `side_pixels` square holding `pixels`.
struct image_file
{
    std::string uid_root;
    const char* sop_class = UID_MRImageStorage;
    const char* modality = "MR";
    const char* patient = "";
    int number = 1;
    int side_pixels = side;
    const char* spacing = "1\\1";
    std::string position; // empty: none
};

bool write_image(const fs::path& path, const image_file& f, const std::vector<Uint16>& pixels)
{
    DcmFileFormat file;
    DcmDataset* d = file.getDataset();
    d->putAndInsertString(DCM_SOPClassUID, f.sop_class);
    d->putAndInsertString(DCM_SOPInstanceUID, (f.uid_root + ".1." + std::to_string(f.number)).c_str());
    d->putAndInsertString(DCM_StudyInstanceUID, f.uid_root.c_str());
    d->putAndInsertString(DCM_SeriesInstanceUID, (f.uid_root + ".2").c_str());
    d->putAndInsertString(DCM_Modality, f.modality);
    d->putAndInsertString(DCM_PatientName, f.patient);
    d->putAndInsertString(DCM_InstanceNumber, std::to_string(f.number).c_str());
    d->putAndInsertString(DCM_PixelSpacing, f.spacing);
    if (!f.position.empty()) {
        d->putAndInsertString(DCM_ImagePositionPatient, f.position.c_str());
        d->putAndInsertString(DCM_ImageOrientationPatient, "1\\0\\0\\0\\1\\0");
    }
    d->putAndInsertString(DCM_WindowCenter, "1000");
    d->putAndInsertString(DCM_WindowWidth, "2000");
    d->putAndInsertUint16(DCM_Columns, Uint16(f.side_pixels));
    d->putAndInsertUint16(DCM_Rows, Uint16(f.side_pixels));
    d->putAndInsertUint16(DCM_SamplesPerPixel, 1);
    d->putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
    d->putAndInsertUint16(DCM_BitsAllocated, 16);
    d->putAndInsertUint16(DCM_BitsStored, 16);
    d->putAndInsertUint16(DCM_HighBit, 15);
    d->putAndInsertUint16(DCM_PixelRepresentation, 0);
    d->putAndInsertUint16Array(DCM_PixelData, pixels.data(), static_cast<unsigned long>(pixels.size()));
    return file.saveFile(path.c_str(), EXS_LittleEndianExplicit).good();
}

bool write_slice(const fs::path& path, int z)
{
    image_file f;
    f.uid_root = "1.2.826.0.1.3680043.2.1125.9.35";
    f.patient = "Container^Host";
    f.number = z + 1;
    f.position = "0\\0\\" + std::to_string(z);
    std::vector<Uint16> pixels(std::size_t(side) * side, Uint16(background_value(z)));
    for (int y = square_from; y < square_to; ++y)
        for (int x = square_from; x < square_to; ++x)
            pixels[std::size_t(y * side + x)] = square_value;
    return write_image(path, f, pixels);
}

// The grey the linear window gives a value.
double window_grey(double value, double centre, double width)
{
    const double low = centre - 0.5 - (width - 1) / 2;
    const double high = centre - 0.5 + (width - 1) / 2;
    if (value <= low)
        return 0;
    if (value > high)
        return 255;
    return ((value - (centre - 0.5)) / (width - 1) + 0.5) * 255;
}

struct state
{
    int page = -1, maximized = -1, rows = 0, columns = 0;
    double centre = 0, width = 0, extent = 0, box_width = 0, box_height = 0;
};

std::optional<state> parse_state(const std::string& line)
{
    state s;
    if (std::sscanf(line.c_str(), "state page=%d maximized=%d rows=%d columns=%d centre=%lf width=%lf extent=%lf box=%lfx%lf",
                    &s.page, &s.maximized, &s.rows, &s.columns, &s.centre, &s.width, &s.extent, &s.box_width,
                    &s.box_height) != 9)
        return std::nullopt;
    return s;
}

struct host_session
{
    x_display x;
    fs::path dir = fs::path(VEMI_BINARY_DIR) / "e2e_output";
    std::string output = (dir / "container_host.txt").string();
    Window window = 0;

    std::string xdotool(const std::string& arguments)
    {
        return "DISPLAY=" + x.name + " xdotool " + arguments;
    }
    void key(const char* name)
    {
        run_shell(xdotool("windowfocus --sync " + std::to_string(window) + " key " + name));
    }
    void mouse(const std::string& arguments)
    {
        run_shell(xdotool(arguments));
        std::this_thread::sleep_for(300ms);
    }
    std::string at(int px, int py) const
    {
        return "mousemove --window " + std::to_string(window) + " " + std::to_string(px) + " " + std::to_string(py);
    }
    int count(const std::string& what) const
    {
        const std::string text = read_file(output);
        int n = 0;
        for (auto p = text.find(what); p != std::string::npos; p = text.find(what, p + 1))
            ++n;
        return n;
    }
    // The program's state after a P key.
    std::optional<state> ask()
    {
        const int before = count("state ");
        key("p");
        if (!poll_until([&] { return count("state ") > before; }, 10s))
            return std::nullopt;
        const std::string text = read_file(output);
        const auto last = text.rfind("state ");
        return parse_state(text.substr(last, text.find('\n', last) - last));
    }
    // What the screen shows over the window: the popups laid over it (the
    // text editor) are windows of their own, which the window's own
    // pixels leave out.
    void shoot(const std::string& name)
    {
        wait_until_still(x.display.get());
        run_shell("DISPLAY=" + x.name + " import -screen -window " + std::to_string(window) + " '" +
                  (dir / name).string() + "'");
    }
    // The window's pixels, grey levels (red + green + blue) / 3, row by row.
    std::vector<int> greys(int& width, int& height)
    {
        XSync(x.display.get(), False);
        XWindowAttributes attributes;
        XGetWindowAttributes(x.display.get(), window, &attributes);
        width = attributes.width;
        height = attributes.height;
        std::vector<int> out(std::size_t(width) * height, 0);
        XImage* image = XGetImage(x.display.get(), window, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
        if (!image)
            return {};
        for (int py = 0; py < height; ++py)
            for (int px = 0; px < width; ++px) {
                const unsigned long p = XGetPixel(image, px, py);
                out[std::size_t(py * width + px)] = int(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3;
            }
        XDestroyImage(image);
        return out;
    }
    // The mean grey of the 9 x 9 pixels around (px, py).
    double grey_around(int px, int py)
    {
        int w = 0, h = 0;
        const auto g = greys(w, h);
        double sum = 0;
        int n = 0;
        for (int dy = -4; dy <= 4; ++dy)
            for (int dx = -4; dx <= 4; ++dx)
                if (px + dx >= 0 && px + dx < w && py + dy >= 0 && py + dy < h) {
                    sum += g[std::size_t((py + dy) * w + px + dx)];
                    ++n;
                }
        return n ? sum / n : -1;
    }
    // The centre of the pixels within 6 of `grey`, and their count; the
    // rulers (left and bottom) and the page slider (right) are left out.
    int square_centre(int grey, double& cx, double& cy)
    {
        int w = 0, h = 0;
        const auto g = greys(w, h);
        double sx = 0, sy = 0;
        int n = 0;
        // The container takes the window's left 512 pixels; the
        // information box lies right of it.
        const int right = std::min(w, 512) - 30;
        for (int py = 0; py < h - 30; ++py)
            for (int px = 30; px < right; ++px)
                if (std::abs(g[std::size_t(py * w + px)] - grey) <= 6) {
                    sx += px;
                    sy += py;
                    ++n;
                }
        cx = n ? sx / n : 0;
        cy = n ? sy / n : 0;
        return n;
    }
};

TEST(container_host, wheel_window_level_zoom_and_maximize_through_the_mouse)
{
    host_session s;
    ASSERT_TRUE(s.x.open()) << "Xvfb did not start";
    fs::create_directories(s.dir);
    fs::remove(s.output);
    const fs::path series = fs::temp_directory_path() / ("vemi_container_host_series_" + std::to_string(::getpid()));
    fs::remove_all(series);
    fs::create_directories(series);
    for (int z = 0; z < slices; ++z) {
        char name[32];
        std::snprintf(name, sizeof name, "slice_%02d.dcm", z);
        ASSERT_TRUE(write_slice(series / name, z));
    }
    ::setenv("VEMI_CONTAINER_HOST_FOLDER", series.c_str(), 1);
    child_process program(start_on_display(VEMI_CONTAINER_HOST_PROGRAM, s.x.name, s.output.c_str()));
    ASSERT_GT(program.pid(), 0);
    int ox = 0, oy = 0;
    s.window = wait_for_program_window(s.x, s.output, "shown 60", "VEMI container", ox, oy);
    ASSERT_NE(s.window, 0u) << read_file(s.output);
    run_shell(s.xdotool("windowraise " + std::to_string(s.window)));
    s.shoot("container_host_shown.png");

    auto first = s.ask();
    ASSERT_TRUE(first) << read_file(s.output);
    EXPECT_EQ(first->page, 0);
    EXPECT_EQ(first->centre, file_centre);
    EXPECT_EQ(first->width, file_width);
    // The box's centre shows the image's middle: slice 0's background.
    const int mx = int(1 + first->box_width / 2) - 20, my = int(1 + first->box_height / 2) - 20;
    EXPECT_NEAR(s.grey_around(mx, my), window_grey(background_value(0), file_centre, file_width), 3);

    // Five notches down: slice 5.
    s.mouse(s.at(mx, my) + " click --repeat 5 --delay 150 5");
    auto paged = s.ask();
    ASSERT_TRUE(paged);
    EXPECT_EQ(paged->page, 5);
    s.shoot("container_host_wheel.png");
    EXPECT_NEAR(s.grey_around(mx, my), window_grey(background_value(5), file_centre, file_width), 3);

    // Alt + left drag, 100 right and 50 down, in one move.
    s.mouse("keydown alt " + s.at(150, 150) + " mousedown 1");
    s.mouse(s.at(250, 200));
    s.mouse("mouseup 1 keyup alt");
    auto windowed = s.ask();
    ASSERT_TRUE(windowed);
    const double width = paged->width + std::max(0.001, std::fabs(2 * paged->width / paged->box_width)) * 100;
    const double centre = paged->centre - std::max(0.001, std::fabs(2 * paged->centre / paged->box_height)) * 50;
    EXPECT_NEAR(windowed->width, width, 1e-3); // printed with four decimals
    EXPECT_NEAR(windowed->centre, centre, 1e-3);
    EXPECT_EQ(windowed->page, 5) << "the drag does not page";
    s.shoot("container_host_window_level.png");
    EXPECT_NEAR(s.grey_around(mx, my), window_grey(background_value(5), centre, width), 3);
    double sx = 0, sy = 0;
    const int square_grey = int(window_grey(square_value, centre, width));
    const int bright = s.square_centre(square_grey, sx, sy);
    ASSERT_GT(bright, 100) << "the square shows";
    EXPECT_NEAR(s.grey_around(int(sx), int(sy)), square_grey, 3);

    // Alt + right drag 50 up: the picture grows about the box's centre by
    // trunc(4 * 50) / h + 1, so the square moves away from it as much.
    const double box_cx = 1 + windowed->box_width / 2, box_cy = 1 + windowed->box_height / 2;
    s.mouse("keydown alt " + s.at(120, 300) + " mousedown 3");
    s.mouse(s.at(120, 250));
    s.mouse("mouseup 3 keyup alt");
    auto zoomed = s.ask();
    ASSERT_TRUE(zoomed);
    const double factor = 200 / windowed->box_height + 1;
    EXPECT_NEAR(zoomed->extent, windowed->extent / factor, 1e-3);
    s.shoot("container_host_zoom.png");
    double zx = 0, zy = 0;
    ASSERT_GT(s.square_centre(square_grey, zx, zy), bright);
    EXPECT_NEAR((zx - box_cx) / (sx - box_cx), factor, 0.05);
    EXPECT_NEAR((zy - box_cy) / (sy - box_cy), factor, 0.05);

    // A double click on a box of a 2 x 2 grid shows it alone.
    const int grids = s.count("grid 2x2");
    s.key("g");
    ASSERT_TRUE(poll_until([&] { return s.count("grid 2x2") > grids; }, 10s));
    auto grid = s.ask();
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->rows, 2);
    EXPECT_EQ(grid->maximized, 0);
    s.shoot("container_host_grid.png");
    s.mouse(s.at(380, 120) + " click --repeat 2 --delay 80 1");
    auto maximized = s.ask();
    ASSERT_TRUE(maximized);
    EXPECT_EQ(maximized->maximized, 1);
    EXPECT_EQ(maximized->rows, 1);
    EXPECT_EQ(maximized->page, 6) << "box 1 of page 5 shows slice 6";
    s.shoot("container_host_maximized.png");

    s.key("q");
    const std::optional<int> status = program.wait_for(30s);
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    fs::remove_all(series);
}


// One CT image of 512 x 512 pixels of one value, rows 0.5 mm apart and
// columns 0.25 mm apart.
bool write_ct(const fs::path& path)
{
    image_file f;
    f.uid_root = "1.2.826.0.1.3680043.2.1125.9.36";
    f.sop_class = UID_CTImageStorage;
    f.modality = "CT";
    f.patient = "Annotation^Host";
    f.side_pixels = 512;
    f.spacing = "0.5\\0.25";
    return write_image(path, f, std::vector<Uint16>(std::size_t(512) * 512, Uint16(1000)));
}

struct printed_annotation
{
    std::string kind;
    std::vector<std::pair<double, double>> points;
    std::string text;
    double length = -1; // the first segment's, in its region's units
    int unit = -1;
};

// The "annotation ..." lines after the last F6.
std::vector<printed_annotation> parse_annotations(const std::string& output)
{
    std::vector<printed_annotation> out;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("annotation ", 0) != 0)
            continue;
        printed_annotation a;
        const auto points_at = line.find(" points=");
        const auto text_at = line.find(" text=");
        if (points_at == std::string::npos || text_at == std::string::npos)
            continue;
        a.kind = line.substr(11, points_at - 11);
        std::istringstream points(line.substr(points_at + 8, text_at - points_at - 8));
        std::string point;
        while (std::getline(points, point, ';')) {
            double x = 0, y = 0;
            if (std::sscanf(point.c_str(), "%lf,%lf", &x, &y) == 2)
                a.points.emplace_back(x, y);
        }
        const auto length_at = line.find(" length=", text_at);
        a.text = line.substr(text_at + 6, length_at == std::string::npos ? std::string::npos : length_at - text_at - 6);
        if (length_at != std::string::npos)
            std::sscanf(line.c_str() + length_at, " length=%lf unit=%d", &a.length, &a.unit);
        out.push_back(a);
    }
    return out;
}

// The host started on the CT written here, its window raised, with the steps
// the annotation tests share.
struct container_host_ct : ::testing::Test
{
    host_session s;
    fs::path series = fs::temp_directory_path() / ("vemi_container_host_ct_" + std::to_string(::getpid()));
    child_process program;

    // Starts the program writing to `output` (a file of the output folder).
    void start(const char* output)
    {
        s.output = (s.dir / output).string();
        ASSERT_TRUE(s.x.open()) << "Xvfb did not start";
        fs::create_directories(s.dir);
        fs::remove(s.output);
        fs::remove_all(series);
        fs::create_directories(series);
        ASSERT_TRUE(write_ct(series / "ct.dcm"));
        ::setenv("VEMI_CONTAINER_HOST_FOLDER", series.c_str(), 1);
        program.adopt(start_on_display(VEMI_CONTAINER_HOST_PROGRAM, s.x.name, s.output.c_str()));
        ASSERT_GT(program.pid(), 0);
        int ox = 0, oy = 0;
        s.window = wait_for_program_window(s.x, s.output, "shown 1", "VEMI container", ox, oy);
        ASSERT_NE(s.window, 0u) << read_file(s.output);
        run_shell(s.xdotool("windowraise " + std::to_string(s.window)));
    }
    void TearDown() override { fs::remove_all(series); }

    // The key that makes `kind` the tool's kind; true once the program says so.
    bool choose(const char* key, const char* kind)
    {
        const int before = s.count(std::string("tool ") + kind);
        s.key(key);
        return poll_until([&] { return s.count(std::string("tool ") + kind) > before; }, 10s);
    }
    // The annotations of an F6 dump pressed now (empty when none came).
    std::vector<printed_annotation> dump()
    {
        const int dumps = s.count("annotations ");
        s.key("F6");
        if (!poll_until([&] { return s.count("annotations ") > dumps; }, 10s))
            return {};
        // The lines after the previous dump's count line.
        const std::string text = read_file(s.output);
        const std::size_t last = text.rfind("annotations ");
        const std::size_t previous = last == 0 ? std::string::npos : text.rfind("annotations ", last - 1);
        return parse_annotations(previous == std::string::npos ? text : text.substr(previous));
    }
    static const printed_annotation* find(const std::vector<printed_annotation>& printed, const char* kind)
    {
        for (const auto& a : printed)
            if (a.kind == kind)
                return &a;
        return nullptr;
    }
    // Q, then the program's ordered end with code 0.
    void quit()
    {
        s.key("q");
        const std::optional<int> status = program.wait_for(30s);
        ASSERT_TRUE(status.has_value()) << "the program did not end";
        EXPECT_EQ(WEXITSTATUS(*status), 0);
    }
};

TEST_F(container_host_ct, the_annotation_tool_draws_each_kind_and_an_edited_text)
{
    ASSERT_NO_FATAL_FAILURE(start("container_host_annotations.txt"));

    // A line: press, drag, release.
    ASSERT_TRUE(choose("F1", "2D_LINE")) << read_file(s.output);
    s.mouse(s.at(150, 60) + " mousedown 1");
    s.mouse(s.at(250, 70));
    s.mouse(s.at(360, 80) + " mouseup 1");
    // A polyline: a first segment dragged out, its end and the next point
    // fixed by presses, a double click at the last.
    ASSERT_TRUE(choose("F2", "2D_POLYLINE"));
    s.mouse(s.at(150, 340) + " mousedown 1");
    s.mouse(s.at(200, 300) + " mouseup 1");
    s.mouse(s.at(220, 300) + " click 1");
    s.mouse(s.at(280, 370) + " click 1");
    s.mouse(s.at(350, 340) + " click --repeat 2 --delay 80 1");
    // An arrow.
    ASSERT_TRUE(choose("F3", "2D_ARROW"));
    s.mouse(s.at(200, 120) + " mousedown 1");
    s.mouse(s.at(350, 170) + " mouseup 1");
    // An angle: the first leg dragged, the second ended by a press.
    ASSERT_TRUE(choose("F4", "2D_ANGLE"));
    s.mouse(s.at(160, 210) + " mousedown 1");
    s.mouse(s.at(230, 210));
    s.mouse(s.at(300, 210) + " mouseup 1");
    s.mouse(s.at(270, 270));
    s.mouse("click 1");
    // A text placed by a press, then edited: a double click on it opens the
    // editor, the typed text is committed with Return.
    ASSERT_TRUE(choose("F5", "2D_TEXT"));
    s.mouse(s.at(150, 420) + " click 1");
    s.mouse(s.at(160, 428) + " click --repeat 2 --delay 50 1");
    wait_until_still(s.x.display.get());
    run_shell(s.xdotool("key ctrl+a"));
    run_shell(s.xdotool("type --delay 80 hello"));
    s.shoot("container_host_text_editor.png");
    run_shell(s.xdotool("key Return"));
    wait_until_still(s.x.display.get());
    // Another tool hides the editor (it never closes itself).
    ASSERT_TRUE(choose("F1", "2D_LINE"));
    s.shoot("container_host_annotations.png");

    const auto printed = dump();
    ASSERT_FALSE(printed.empty()) << read_file(s.output);
    const auto find = [&](const char* kind) { return container_host_ct::find(printed, kind); };
    for (const char* kind : {"2D_LINE", "2D_POLYLINE", "2D_ARROW", "2D_ANGLE", "2D_TEXT"})
        EXPECT_TRUE(find(kind)) << kind << " missing:\n" << read_file(s.output);
    if (const auto* polyline = find("2D_POLYLINE")) {
        EXPECT_EQ(polyline->points.size(), 4u) << "four points, the double click's own segment dropped";
    }
    if (const auto* text = find("2D_TEXT")) {
        EXPECT_EQ(text->text, "hello");
    }
    // The angle's label against the angle of its printed points, in
    // millimetres (columns 0.25 mm, rows 0.5 mm apart): at the vertex B
    // between BA and BC, or its supplement.
    const auto* angle = find("2D_ANGLE");
    ASSERT_TRUE(angle);
    ASSERT_EQ(angle->points.size(), 3u) << angle->text;
    const auto [ax, ay] = angle->points[0];
    const auto [bx, by] = angle->points[1];
    const auto [cx, cy] = angle->points[2];
    const double ux = (ax - bx) * 0.25, uy = (ay - by) * 0.5, vx = (cx - bx) * 0.25, vy = (cy - by) * 0.5;
    const double expected =
        std::acos((ux * vx + uy * vy) / (std::hypot(ux, uy) * std::hypot(vx, vy))) * 180.0 / 3.14159265358979323846;
    double first = 0, second = 0;
    const auto colon = angle->text.find(": ");
    ASSERT_NE(colon, std::string::npos) << angle->text;
    ASSERT_EQ(std::sscanf(angle->text.c_str() + colon + 2, "%lf/%lf", &first, &second), 2) << angle->text;
    EXPECT_NEAR(first + second, 180.0, 0.01) << angle->text;
    EXPECT_NEAR(std::min(std::fabs(first - expected), std::fabs(second - expected)), 0.0, 0.05)
        << angle->text << " against " << expected;

    // The drawn lines are red; the text sits on a dark box.
    XSync(s.x.display.get(), False);
    XImage* image = XGetImage(s.x.display.get(), s.window, 0, 0, 512, 512, AllPlanes, ZPixmap);
    ASSERT_TRUE(image);
    int red = 0;
    for (int py = 50; py < 90; ++py)
        for (int px = 150; px < 360; ++px) {
            const unsigned long p = XGetPixel(image, px, py);
            if (((p >> 16) & 0xFF) > 180 && ((p >> 8) & 0xFF) < 90 && (p & 0xFF) < 90)
                ++red;
        }
    XDestroyImage(image);
    EXPECT_GT(red, 50) << "the line is drawn in red";
    const double background = s.grey_around(330, 460);
    EXPECT_LT(s.grey_around(156, 424), background - 20) << "the text's box is darker than the image";

    quit();
}


// The mean green minus red of the 9 x 9 window pixels around (px, py).
double green_over_red(host_session& s, int px, int py)
{
    XSync(s.x.display.get(), False);
    XImage* image = XGetImage(s.x.display.get(), s.window, px - 4, py - 4, 9, 9, AllPlanes, ZPixmap);
    if (!image)
        return -1000;
    double sum = 0;
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            sum += double((p >> 8) & 0xFF) - double((p >> 16) & 0xFF);
        }
    XDestroyImage(image);
    return sum / 81;
}

// The points of a printed ring without the closing copy of the first.
std::vector<std::pair<double, double>> ring_of(const printed_annotation& a)
{
    auto points = a.points;
    if (points.size() > 1 && points.front() == points.back())
        points.pop_back();
    return points;
}

TEST_F(container_host_ct, the_region_kinds_fill_and_label_their_area)
{
    ASSERT_NO_FATAL_FAILURE(start("container_host_regions.txt"));

    // A rectangle: one drag.
    ASSERT_TRUE(choose("F7", "2D_RECTANGLE")) << read_file(s.output);
    s.mouse(s.at(90, 80) + " mousedown 1");
    s.mouse(s.at(150, 120));
    s.mouse(s.at(210, 170) + " mouseup 1");
    // A polygon: the first edge dragged out, two vertices fixed by presses,
    // the last by a double click, which closes it.
    ASSERT_TRUE(choose("F8", "2D_POLYGON"));
    // (Away from the rectangle's label: a press on another annotation
    // abandons the creation.)
    s.mouse(s.at(300, 60) + " mousedown 1");
    s.mouse(s.at(360, 60) + " mouseup 1");
    s.mouse(s.at(440, 80) + " click 1");
    s.mouse(s.at(430, 200) + " click 1");
    s.mouse(s.at(360, 150) + " click --repeat 2 --delay 80 1");
    // An ellipse: one drag.
    ASSERT_TRUE(choose("F9", "2D_ELLIPSE"));
    s.mouse(s.at(110, 290) + " mousedown 1");
    s.mouse(s.at(180, 330));
    s.mouse(s.at(250, 390) + " mouseup 1");
    // The fill on over every region.
    ASSERT_TRUE(choose("F1", "2D_LINE"));
    const int fills = s.count("fill ");
    s.key("i");
    ASSERT_TRUE(poll_until([&] { return s.count("fill ") > fills; }, 10s));
    EXPECT_NE(read_file(s.output).find("fill 3"), std::string::npos) << read_file(s.output);
    s.shoot("container_host_regions.png");

    const auto printed = dump();
    ASSERT_FALSE(printed.empty()) << read_file(s.output);
    const auto find = [&](const char* kind) { return container_host_ct::find(printed, kind); };
    // Columns 0.025 cm and rows 0.05 cm apart; the CT holds 1000 everywhere.
    constexpr double cx = 0.025, cy = 0.05;
    const auto area_of_ring = [&](const std::vector<std::pair<double, double>>& p) {
        double twice = 0;
        for (std::size_t i = 0; i < p.size(); ++i) {
            const auto& [x0, y0] = p[i];
            const auto& [x1, y1] = p[(i + 1) % p.size()];
            twice += (x0 * cx) * (y1 * cy) - (x1 * cx) * (y0 * cy);
        }
        return std::fabs(twice) / 2;
    };
    struct case_t
    {
        const char* kind;
        std::size_t points;
    };
    for (const case_t k : {case_t{"2D_RECTANGLE", 4}, case_t{"2D_POLYGON", 4}, case_t{"2D_ELLIPSE", 4}}) {
        const auto* a = find(k.kind);
        ASSERT_TRUE(a) << k.kind << " missing:\n" << read_file(s.output);
        const auto ring = ring_of(*a);
        ASSERT_EQ(ring.size(), k.points) << k.kind << " " << a->text;
        double expected = area_of_ring(ring);
        if (std::string(k.kind) == "2D_ELLIPSE") {
            // pi / 4 of the parallelogram of its corners.
            const double ux = (ring[1].first - ring[0].first) * cx, uy = (ring[1].second - ring[0].second) * cy;
            const double vx = (ring[3].first - ring[0].first) * cx, vy = (ring[3].second - ring[0].second) * cy;
            expected = 3.14159265358979323846 / 4 * std::fabs(ux * vy - uy * vx);
        }
        double area = 0, mean = 0;
        const auto area_at = a->text.find("Area: ");
        ASSERT_NE(area_at, std::string::npos) << k.kind << ": " << a->text;
        ASSERT_EQ(std::sscanf(a->text.c_str() + area_at, "Area: %lf cm2", &area), 1) << a->text;
        EXPECT_NEAR(area, expected, 0.0006 + expected * 1e-3) << k.kind << ": " << a->text;
        EXPECT_GT(area, 1.0) << a->text;
        const auto mean_at = a->text.find("Mean: ");
        ASSERT_NE(mean_at, std::string::npos) << k.kind << ": " << a->text;
        ASSERT_EQ(std::sscanf(a->text.c_str() + mean_at, "Mean: %lf", &mean), 1) << a->text;
        EXPECT_EQ(mean, 1000.0) << a->text;
    }
    if (const auto* rectangle = find("2D_RECTANGLE")) {
        // Upright on the screen: two corners share each row and column.
        const auto ring = ring_of(*rectangle);
        ASSERT_EQ(ring.size(), 4u);
        EXPECT_NEAR(ring[0].second, ring[1].second, 0.01);
        EXPECT_NEAR(ring[1].first, ring[2].first, 0.01);
    }

    // The fill tints the regions green (translucent); the image between them
    // stays grey.
    EXPECT_GT(green_over_red(s, 150, 125), 30) << "inside the rectangle";
    EXPECT_GT(green_over_red(s, 370, 120), 30) << "inside the polygon";
    EXPECT_GT(green_over_red(s, 180, 340), 30) << "inside the ellipse";
    EXPECT_LT(std::fabs(green_over_red(s, 330, 330)), 10) << "outside every region";

    quit();
}

// Two lines on the CT (columns 0.25 mm, rows 0.5 mm apart); the first,
// picked, is calibrated to 50 mm in the segment calibration's dialog, typed
// with xdotool: it then measures 50 mm and the other line follows at the
// same new pixel size, the same both ways.
TEST_F(container_host_ct, a_line_calibrated_to_50_mm_rescales_every_length)
{
    ASSERT_NO_FATAL_FAILURE(start("container_host_calibration.txt"));
    ASSERT_TRUE(choose("F1", "2D_LINE")) << read_file(s.output);
    s.mouse(s.at(150, 100) + " mousedown 1");
    s.mouse(s.at(250, 100));
    s.mouse(s.at(350, 100) + " mouseup 1");
    s.mouse(s.at(200, 200) + " mousedown 1");
    s.mouse(s.at(220, 300));
    s.mouse(s.at(240, 400) + " mouseup 1");
    const auto before = dump();
    ASSERT_EQ(before.size(), 2u) << read_file(s.output);
    for (const auto& a : before) {
        ASSERT_EQ(a.points.size(), 2u) << a.kind;
        EXPECT_EQ(a.unit, 3) << "the file's spacing, in centimetres";
        const double dx = (a.points[1].first - a.points[0].first) * 0.025;
        const double dy = (a.points[1].second - a.points[0].second) * 0.05;
        EXPECT_NEAR(a.length, std::hypot(dx, dy), 1e-6) << "before calibration";
    }

    // A click on the first line's body picks it and its segment.
    s.mouse(s.at(250, 100) + " click 1");
    const int runs = s.count("calibrating");
    s.key("K");
    ASSERT_TRUE(poll_until([&] { return s.count("calibrating") > runs; }, 10s)) << read_file(s.output);
    ASSERT_TRUE(poll_until(
        [&] { return run_shell(s.xdotool("search --onlyvisible --name Calibration") + " >/dev/null") == 0; }, 10s))
        << "no calibration dialog:\n"
        << read_file(s.output);
    wait_until_still(s.x.display.get());
    run_shell("DISPLAY=" + s.x.name + " import -window root '" +
              (s.dir / "container_host_calibration_dialog.png").string() + "'");
    run_shell(s.xdotool("type --delay 80 50"));
    run_shell(s.xdotool("key Return"));
    ASSERT_TRUE(poll_until([&] { return s.count("calibrated 1") > 0; }, 10s)) << read_file(s.output);

    const auto after = dump();
    ASSERT_EQ(after.size(), 2u) << read_file(s.output);
    const auto pixels = [](const printed_annotation& a) {
        return std::hypot(a.points[1].first - a.points[0].first, a.points[1].second - a.points[0].second);
    };
    EXPECT_EQ(after[0].unit, 3);
    EXPECT_NEAR(after[0].length, 5.0, 1e-9) << "50 mm";
    const double size = 5.0 / pixels(after[0]);
    EXPECT_NEAR(after[1].length, pixels(after[1]) * size, 1e-6) << "the other line follows";
    s.shoot("container_host_calibrated.png");

    quit();
}

// The page's layout as B prints it.
struct host_page_layout
{
    int height = -1, selected = -1;
    std::string basic, surface, exported, area;
    int button_x = -1, button_y = -1;
};

std::optional<host_page_layout> parse_host_page(const std::string& line)
{
    host_page_layout p;
    char basic[32] = {}, surface[32] = {}, exported[32] = {}, button[32] = {};
    if (std::sscanf(line.c_str(), "info height=%d selected=%d basic=%31s surface=%31s export=%31s button=%31s",
                    &p.height, &p.selected, basic, surface, exported, button) != 6)
        return std::nullopt;
    p.basic = basic;
    p.surface = surface;
    p.exported = exported;
    std::sscanf(button, "%d,%d", &p.button_x, &p.button_y);
    const auto area = line.find(" area=");
    if (area != std::string::npos)
        p.area = line.substr(area + 6);
    return p;
}

// The number of a label "<prefix><number>" in `text`; NaN when missing.
double number_after_prefix(const std::string& text, const char* prefix)
{
    const auto at = text.find(prefix);
    double value = 0;
    if (at == std::string::npos || std::sscanf(text.c_str() + at + std::strlen(prefix), "%lf", &value) != 1)
        return std::nan("");
    return value;
}

// What xml.etree reads of the export: one line per entry, "<index> <key>=<text>",
// the texts of a dictionary's entries as "<key>/<inner key>=<text>" and an
// array's as its items joined by ";".
const char* const host_export_reader = R"(
import sys
import xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
assert root.tag == 'root' and root[0].text == 'Annotations' and root[1].tag == 'array'
def entries(prefix, d):
    items = list(d)
    for k, v in zip(items[0::2], items[1::2]):
        if v.tag == 'dict':
            yield from entries(prefix + k.text + '/', v)
        elif v.tag == 'array':
            yield prefix + k.text + '=' + ';'.join(s.text for s in v)
        else:
            yield prefix + k.text + '=' + v.text
for i, d in enumerate(root[1]):
    for line in entries('', d):
        print(str(i) + ' ' + line)
print('count ' + str(len(root[1])))
)";

TEST_F(container_host_ct, a_measure_and_a_polygon_are_exported_from_the_annotation_page)
{
    ASSERT_NO_FATAL_FAILURE(start("container_host_export.txt"));
    const fs::path exported = s.dir / "container_host_export.xml";
    fs::remove(exported);
    const auto page = [&]() -> std::optional<host_page_layout> {
        const int before = s.count("info ");
        s.key("b");
        if (!poll_until([&] { return s.count("info ") > before; }, 10s))
            return std::nullopt;
        const std::string text = read_file(s.output);
        const auto last = text.rfind("info ");
        return parse_host_page(text.substr(last, text.find('\n', last) - last));
    };
    const auto empty = page();
    ASSERT_TRUE(empty) << read_file(s.output);
    EXPECT_EQ(empty->height, 0) << "nothing selected";

    // A measure (the image lies between x 128 and 384 of the window: its
    // columns are half as far apart as its rows).
    ASSERT_TRUE(choose("F10", "2D_MEASURE")) << read_file(s.output);
    s.mouse(s.at(150, 80) + " mousedown 1");
    s.mouse(s.at(250, 130));
    s.mouse(s.at(360, 180) + " mouseup 1");
    // A polygon, away from the measure and its label.
    ASSERT_TRUE(choose("F8", "2D_POLYGON"));
    s.mouse(s.at(170, 290) + " mousedown 1");
    s.mouse(s.at(300, 290) + " mouseup 1");
    s.mouse(s.at(350, 380) + " click 1");
    s.mouse(s.at(260, 440) + " click 1");
    s.mouse(s.at(160, 400) + " click --repeat 2 --delay 80 1");

    const auto printed = dump();
    const auto* measure = find(printed, "2D_MEASURE");
    const auto* polygon = find(printed, "2D_POLYGON");
    ASSERT_TRUE(measure && polygon) << read_file(s.output);
    ASSERT_EQ(measure->points.size(), 2u);
    // Columns 0.25 mm, rows 0.5 mm apart.
    const double mm = std::hypot((measure->points[1].first - measure->points[0].first) * 0.25,
                                 (measure->points[1].second - measure->points[0].second) * 0.5);
    double label = 0;
    ASSERT_EQ(std::sscanf(measure->text.c_str(), "%lf mm", &label), 1) << measure->text;
    EXPECT_NEAR(label, mm, 0.0005 + 1e-6) << measure->text << " against " << mm << " mm";
    EXPECT_NE(measure->text.find(" mm"), std::string::npos) << measure->text;
    const double polygon_area = number_after_prefix(polygon->text, "Area: ");
    const double polygon_mean = number_after_prefix(polygon->text, "Mean: ");
    const double polygon_deviation = number_after_prefix(polygon->text, "SDev: ");
    ASSERT_FALSE(std::isnan(polygon_area) || std::isnan(polygon_mean) || std::isnan(polygon_deviation))
        << polygon->text;

    // The new polygon is selected alone: the page shows all three sub-pages,
    // one below the other, the surface page with the polygon's area.
    const auto alone = page();
    ASSERT_TRUE(alone) << read_file(s.output);
    EXPECT_EQ(alone->selected, 1);
    ASSERT_NE(alone->surface, "-");
    ASSERT_NE(alone->exported, "-");
    int basic_top = 0, basic_height = 0, surface_top = 0, surface_height = 0, export_top = 0, export_height = 0;
    ASSERT_EQ(std::sscanf(alone->basic.c_str(), "%d+%d", &basic_top, &basic_height), 2);
    ASSERT_EQ(std::sscanf(alone->surface.c_str(), "%d+%d", &surface_top, &surface_height), 2);
    ASSERT_EQ(std::sscanf(alone->exported.c_str(), "%d+%d", &export_top, &export_height), 2);
    EXPECT_EQ(surface_top, basic_top + basic_height + 1);
    EXPECT_EQ(export_top, surface_top + surface_height + 1);
    EXPECT_EQ(alone->height, basic_height + 1 + surface_height + 1 + export_height);
    double caption_area = 0;
    ASSERT_EQ(std::sscanf(alone->area.c_str(), "%lf cm2", &caption_area), 1) << alone->area;
    EXPECT_EQ(caption_area, polygon_area) << "the page and the label print the same area";
    s.shoot("container_host_export_page.png");
    // The page is drawn: its area holds more than one grey.
    {
        int w = 0, h = 0;
        const auto g = s.greys(w, h);
        ASSERT_GE(w, 512 + 300);
        int light = 0, dark = 0;
        for (int py = basic_top; py < alone->height + basic_top; ++py)
            for (int px = 520; px < w; ++px) {
                const int v = g[std::size_t(py * w + px)];
                light += v > 150;
                dark += v < 90;
            }
        EXPECT_GT(light, 500) << "texts and fields";
        EXPECT_GT(dark, 5000) << "the dark page";
    }

    // A click on the measure's middle selects it alone, Shift adds the
    // polygon by its first edge (the press at its first vertex to the click
    // at its second).
    s.mouse(s.at(255, 130) + " click 1");
    s.mouse(s.at(260, 335) + " keydown shift click 1 keyup shift");
    const auto both = page();
    ASSERT_TRUE(both) << read_file(s.output);
    EXPECT_EQ(both->selected, 2) << read_file(s.output);
    EXPECT_EQ(both->surface, "-") << "not every annotation is a surface";
    ASSERT_NE(both->exported, "-");
    ASSERT_GT(both->button_x, 512);
    s.shoot("container_host_export_selection.png");

    // The export button; the path typed into the save dialog.
    s.mouse(s.at(both->button_x, both->button_y) + " click 1");
    ASSERT_TRUE(poll_until(
        [&] { return run_shell(s.xdotool("search --onlyvisible --name 'Save As'") + " >/dev/null") == 0; }, 10s))
        << "no save dialog:\n"
        << read_file(s.output);
    wait_until_still(s.x.display.get());
    run_shell("DISPLAY=" + s.x.name + " import -window root '" + (s.dir / "container_host_export_dialog.png").string() +
              "'");
    run_shell(s.xdotool("key ctrl+a"));
    run_shell(s.xdotool("type --delay 20 '" + exported.string() + "'"));
    run_shell(s.xdotool("key Return"));
    ASSERT_TRUE(poll_until([&] { return fs::exists(exported) && fs::file_size(exported) > 0; }, 10s))
        << "nothing written at " << exported;
    EXPECT_TRUE(poll_until(
        [&] { return run_shell(s.xdotool("search --onlyvisible --name 'Save As'") + " >/dev/null") != 0; }, 10s))
        << "the dialog stayed";
    s.shoot("container_host_exported.png");

    // The file as xml.etree reads it.
    const fs::path reader = s.dir / "container_host_export_reader.py";
    {
        FILE* f = std::fopen(reader.c_str(), "w");
        ASSERT_TRUE(f);
        std::fputs(host_export_reader, f);
        std::fclose(f);
    }
    const fs::path lines_file = s.dir / "container_host_export_read.txt";
    ASSERT_EQ(run_shell("/usr/bin/python3 '" + reader.string() + "' '" + exported.string() + "' > '" +
                        lines_file.string() + "'"),
              0)
        << read_file(exported.string());
    std::map<std::string, std::string> entries;
    {
        std::istringstream in(read_file(lines_file.string()));
        for (std::string line; std::getline(in, line);) {
            const auto equals = line.find('=');
            if (line.rfind("count ", 0) == 0)
                entries["count"] = line.substr(6);
            else if (equals != std::string::npos)
                entries[line.substr(0, equals)] = line.substr(equals + 1);
        }
    }
    const std::string file_text = read_file(exported.string());
    EXPECT_EQ(entries["count"], "2") << file_text;
    EXPECT_EQ(entries["0 Type ID"], "2D_MEASURE") << "in selection order: " << file_text;
    EXPECT_EQ(entries["1 Type ID"], "2D_POLYGON") << file_text;
    for (const char* index : {"0", "1"}) {
        EXPECT_EQ(entries[std::string(index) + " Default Color"], "1");
        EXPECT_EQ(entries[std::string(index) + " Default Line Width"], "1");
        EXPECT_FALSE(entries[std::string(index) + " Name"].empty());
        EXPECT_EQ(entries[std::string(index) + " Points/Unit"], "Centimeters");
    }
    // The measure's points in centimetres: its printed pixels times the
    // spacing; their distance is the label's length.
    std::vector<std::pair<double, double>> points;
    {
        std::istringstream coordinates(entries["0 Points/Coordinates"]);
        for (std::string item; std::getline(coordinates, item, ';');) {
            double x = 0, y = 0;
            if (std::sscanf(item.c_str(), "{%lf, %lf}", &x, &y) == 2)
                points.emplace_back(x, y);
        }
    }
    ASSERT_EQ(points.size(), 2u) << file_text;
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_NEAR(points[i].first, measure->points[i].first * 0.025, 2e-6) << i;
        EXPECT_NEAR(points[i].second, measure->points[i].second * 0.05, 2e-6) << i;
    }
    EXPECT_NEAR(std::hypot(points[1].first - points[0].first, points[1].second - points[0].second) * 10, label,
                0.0005 + 1e-5);
    EXPECT_NEAR(measure->length, std::hypot(points[1].first - points[0].first, points[1].second - points[0].second),
                2e-6) << "F6's length in centimetres";
    // The polygon's surface entries against its label.
    EXPECT_EQ(entries["1 Surface/Area Unit"], "cm2") << file_text;
    EXPECT_NEAR(std::atof(entries["1 Surface/Area Value"].c_str()), polygon_area, 0.0005 + 1e-9) << file_text;
    EXPECT_NEAR(std::atof(entries["1 Surface/Mean"].c_str()), polygon_mean, 0.0005 + 1e-9);
    EXPECT_NEAR(std::atof(entries["1 Surface/Standard Deviation"].c_str()), polygon_deviation, 0.0005 + 1e-9);
    EXPECT_EQ(entries["1 Surface/Min Value"], "1000.000000") << "the CT holds 1000 everywhere";
    EXPECT_EQ(entries["1 Surface/Max Value"], "1000.000000");
    EXPECT_EQ(entries["1 Surface/Center Unit"], "Centimeters");
    // Its vertices are those F6 printed, in centimetres.
    const auto ring = ring_of(*polygon);
    std::istringstream polygon_points(entries["1 Points/Coordinates"]);
    std::size_t n = 0;
    for (std::string item; std::getline(polygon_points, item, ';'); ++n) {
        double x = 0, y = 0;
        ASSERT_EQ(std::sscanf(item.c_str(), "{%lf, %lf}", &x, &y), 2) << item;
        ASSERT_LT(n, ring.size());
        EXPECT_NEAR(x, ring[n].first * 0.025, 2e-6) << n;
        EXPECT_NEAR(y, ring[n].second * 0.05, 2e-6) << n;
    }
    EXPECT_EQ(n, ring.size());

    quit();
}

} // namespace
