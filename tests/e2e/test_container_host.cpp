// One image container hosted by the started application, on a private X
// server, driven with xdotool: a series of 60 slices written here (256 x 256,
// grey by slice number, a bright square off the centre) is paged with the
// wheel, windowed with Alt + left drag, zoomed with Alt + right drag, and a
// box of a 2 x 2 grid is maximized with a double click.  Screenshots of
// each step are saved beside the test output.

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
#include <filesystem>
#include <optional>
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

bool write_slice(const fs::path& path, int z)
{
    DcmFileFormat file;
    DcmDataset* d = file.getDataset();
    const std::string root = "1.2.826.0.1.3680043.2.1125.9.35";
    d->putAndInsertString(DCM_SOPClassUID, UID_MRImageStorage);
    d->putAndInsertString(DCM_SOPInstanceUID, (root + ".1." + std::to_string(z + 1)).c_str());
    d->putAndInsertString(DCM_StudyInstanceUID, root.c_str());
    d->putAndInsertString(DCM_SeriesInstanceUID, (root + ".2").c_str());
    d->putAndInsertString(DCM_Modality, "MR");
    d->putAndInsertString(DCM_PatientName, "Container^Host");
    d->putAndInsertString(DCM_InstanceNumber, std::to_string(z + 1).c_str());
    d->putAndInsertString(DCM_PixelSpacing, "1\\1");
    d->putAndInsertString(DCM_ImagePositionPatient, ("0\\0\\" + std::to_string(z)).c_str());
    d->putAndInsertString(DCM_ImageOrientationPatient, "1\\0\\0\\0\\1\\0");
    d->putAndInsertString(DCM_WindowCenter, "1000");
    d->putAndInsertString(DCM_WindowWidth, "2000");
    d->putAndInsertUint16(DCM_Columns, Uint16(side));
    d->putAndInsertUint16(DCM_Rows, Uint16(side));
    d->putAndInsertUint16(DCM_SamplesPerPixel, 1);
    d->putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
    d->putAndInsertUint16(DCM_BitsAllocated, 16);
    d->putAndInsertUint16(DCM_BitsStored, 16);
    d->putAndInsertUint16(DCM_HighBit, 15);
    d->putAndInsertUint16(DCM_PixelRepresentation, 0);
    std::vector<Uint16> pixels(std::size_t(side) * side, Uint16(background_value(z)));
    for (int y = square_from; y < square_to; ++y)
        for (int x = square_from; x < square_to; ++x)
            pixels[std::size_t(y * side + x)] = square_value;
    d->putAndInsertUint16Array(DCM_PixelData, pixels.data(), static_cast<unsigned long>(pixels.size()));
    return file.saveFile(path.c_str(), EXS_LittleEndianExplicit).good();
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
    void shoot(const std::string& name)
    {
        std::this_thread::sleep_for(500ms);
        run_shell("DISPLAY=" + x.name + " import -window " + std::to_string(window) + " '" + (dir / name).string() +
                  "'");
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
        for (int py = 0; py < h - 30; ++py)
            for (int px = 30; px < w - 30; ++px)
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

} // namespace
