// Exports a study from the database page of the real program with "Add VEMI
// Preview" into a folder whose SOFTWARES folder holds a FIFO under the name
// of one of the viewer's files.  The copy of the viewer never opens it (an
// open would wait for a writer forever, on the thread that draws every
// window): "Export images" lists that path as a file that could not be
// written, the copy stops there, the FIFO stays as it was, and the program
// answers at once when the window is closed.  Screenshots go to e2e_output.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Last: they bring Xlib, whose macros clash with other headers.
#include "viewer_study_folder.h"

namespace {

using namespace vemi::testing::e2e;
namespace fs = std::filesystem;

const std::string fifo_export_settings =
    "<?xml version='1.0' encoding='UTF-8'?>\n<root><key>Database page</key><dict>"
    "<key>Export</key><dict><key>Root folder</key><integer>0</integer>"
    "<key>DICOM DIR</key><integer>0</integer>"
    "<key>Add preview</key><integer>1</integer>"
    "<key>Copy preferences</key><integer>0</integer></dict></dict></root>\n";

// Positions at display scale 1 (window coordinates of the page's frame):
// the toolbar's Export; in "Export Options" its Export button.
constexpr int fifo_export_tool_x = 174, fifo_export_tool_y = 47;
constexpr int fifo_options_export_x = 297, fifo_options_export_y = 288;

// Opening the FIFO for writing without waiting releases a reader blocked in
// its open (the program before this was mended), so that it can end.
void release_readers(const fs::path& fifo)
{
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0)
        ::close(fd);
}

TEST(export_viewer_fifo_screen, a_fifo_in_softwares_is_named_as_a_failure_and_the_program_stays_responsive)
{
    if (!has_pydicom())
        GTEST_SKIP() << "pydicom is missing";
    const fs::path out = output_folder();
    program_folder folder;
    ASSERT_TRUE(folder.make("vemi_e2e_fifo_export", fifo_export_settings, false,
                            ct_study_script("PFIFO", "EXPORT^FIFO", "20240107", "((1, '100000', [250] * 2),)")));
    fs::create_directories(folder.bin / "preview");
    for (const char* name : {"vemi_preview.exe", "avcodec-56.dll", "avfilter-5.dll", "avformat-56.dll",
                             "avutil-54.dll", "swresample-1.dll", "swscale-3.dll", "SDL2.dll",
                             "local_user_preferences.cfg"})
        std::ofstream(folder.bin / "preview" / name) << "installed " << name;
    const fs::path target = folder.root / "exported";
    const fs::path fifo = target / "SOFTWARES" / "avcodec-56.dll";
    fs::create_directories(fifo.parent_path());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);

    x_display x;
    ASSERT_TRUE(x.open("1280x1024x24")) << "Xvfb did not start";
    Display* display = x.display.get();
    const std::string xdo = "DISPLAY=" + x.name + " xdotool ";
    const auto click_in = [&](Window w, int wx, int wy) {
        int left = 0, top = 0;
        Window child = 0;
        XTranslateCoordinates(display, w, DefaultRootWindow(display), wx, wy, &left, &top, &child);
        run_shell(xdo + "mousemove " + std::to_string(left) + " " + std::to_string(top) + " click 1");
    };
    const auto shot = [&](const std::string& name) {
        EXPECT_EQ(screenshot(x.name, (out / ("export_viewer_fifo_" + name + ".png")).string()), 0);
    };
    child_process program;
    const std::string errors = (out / "export_viewer_fifo_stderr.txt").string();
    program.adopt(start_with_errors((folder.bin / "vemi").string(), x.name, errors));
    ASSERT_GT(program.pid(), 0);
    Window frame = 0;
    ASSERT_TRUE(poll_until([&] { return (frame = find_window(display, "VEMI")) != 0; }, 30s));
    ASSERT_TRUE(poll_until(
        [&] {
            for (int px = 355; px < 640; ++px) {
                const unsigned long p = pixel_at(display, frame, px, first_row_top + 10);
                if (((p >> 16) & 0xFF) >= 0xB0 && ((p >> 8) & 0xFF) >= 0xB0 && (p & 0xFF) >= 0xB0)
                    return true;
            }
            return false;
        },
        30s))
        << "no study row";
    click_in(frame, study_x, first_row_top + 10);
    Window options = 0;
    ASSERT_TRUE(poll_until(
        [&] {
            click_in(frame, fifo_export_tool_x, fifo_export_tool_y);
            return poll_until([&] { return (options = find_window(display, "Export Options")) != 0; }, 3s);
        },
        30s))
        << "no Export Options";
    std::this_thread::sleep_for(800ms);
    shot("1_options");
    click_in(options, fifo_options_export_x, fifo_options_export_y);
    ASSERT_TRUE(poll_until([&] { return find_window(display, "Select a directory:") != 0; }, 20s))
        << "no folder dialog";
    std::this_thread::sleep_for(1s);
    ASSERT_EQ(run_shell(xdo + "type --delay 20 '" + target.string() + "'"), 0);
    for (int attempt = 0; attempt < 3 && find_window(display, "Select a directory:") != 0; ++attempt) {
        ASSERT_EQ(run_shell(xdo + "key Return"), 0);
        poll_until([&] { return find_window(display, "Select a directory:") == 0; }, 3s);
    }
    // The images are written, then the viewer's first file is copied and the
    // copy stops at the FIFO.
    ASSERT_TRUE(poll_until([&] { return fs::exists(target / "SOFTWARES" / "vemi_preview.exe"); }, 60s))
        << "the viewer was not copied";
    Window progress = 0;
    ASSERT_TRUE(poll_until([&] { return (progress = find_window(display, "Export images")) != 0; }, 30s));
    // The failure opens the window's details: it grows.
    XWindowAttributes first{};
    XGetWindowAttributes(display, progress, &first);
    const bool grew = poll_until(
        [&] {
            XWindowAttributes now{};
            XGetWindowAttributes(display, progress, &now);
            return now.height > first.height;
        },
        20s);
    std::this_thread::sleep_for(1s);
    shot("2_failure");
    EXPECT_TRUE(grew || first.height > 200) << "the details with the failure did not open";

    // The program answers: the window closes when asked.
    ask_to_close(display, progress);
    const bool closed = poll_until([&] { return find_window(display, "Export images") == 0; }, 30s);
    if (!closed)
        release_readers(fifo);
    EXPECT_TRUE(closed) << "the program did not answer: is it waiting on the FIFO?";
    shot("3_closed");

    struct stat info{};
    ASSERT_EQ(::lstat(fifo.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the FIFO was replaced";
    EXPECT_FALSE(fs::exists(target / "SOFTWARES" / "avfilter-5.dll")) << "the copy went on past the failure";
    EXPECT_TRUE(fs::exists(target / "DICOMIMG"));

    program.terminate();
    release_readers(fifo);
    const std::string text = read_file(errors);
    for (const char* warning : {"QPainter", "QWidget", "qt.", "QObject"})
        EXPECT_EQ(text.find(warning), std::string::npos) << text.substr(0, 2000);
}

} // namespace
