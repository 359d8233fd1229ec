// Exports a study from the database page of the real program with "Add VEMI
// Preview" and "Copy my user preferences" into a folder whose SOFTWARES
// folder holds the user's own "local_user_preferences.cfg": the study's row
// is selected, the toolbar's Export opens "Export Options" (its choices come
// from the settings file), Export asks for the folder ("Select a
// directory:"), typed in; "Export images" lists the file in the way as the
// failure, and the user's file keeps its bytes.  The installation's viewer
// files lie in bin/preview.  Screenshots go to e2e_output.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

// Last: they bring Xlib, whose macros clash with other headers.
#include "viewer_study_folder.h"

namespace {

using namespace vemi::testing::e2e;
namespace fs = std::filesystem;

const std::string export_settings = "<?xml version='1.0' encoding='UTF-8'?>\n<root><key>Database page</key><dict>"
                                    "<key>Export</key><dict><key>Root folder</key><integer>0</integer>"
                                    "<key>DICOM DIR</key><integer>0</integer>"
                                    "<key>Add preview</key><integer>1</integer>"
                                    "<key>Copy preferences</key><integer>1</integer></dict></dict></root>\n";

// Positions at display scale 1 (window coordinates of the page's frame):
// the toolbar's Export; in "Export Options" its Export button.
constexpr int export_tool_x = 174, export_tool_y = 47;
constexpr int options_export_x = 297, options_export_y = 288;

TEST(database_export_screen, an_export_with_the_viewer_keeps_the_users_file_in_softwares)
{
    if (!has_pydicom())
        GTEST_SKIP() << "pydicom is missing";
    const fs::path out = output_folder();
    program_folder folder;
    ASSERT_TRUE(folder.make("vemi_e2e_dbexport", export_settings, false,
                            ct_study_script("PDBX", "EXPORT^DORA", "20240106", "((1, '100000', [250] * 2),)")));
    // The installation's viewer files.
    fs::create_directories(folder.bin / "preview");
    for (const char* name : {"vemi_preview.exe", "avcodec-56.dll", "avfilter-5.dll", "avformat-56.dll",
                             "avutil-54.dll", "swresample-1.dll", "swscale-3.dll", "SDL2.dll",
                             "local_user_preferences.cfg"})
        std::ofstream(folder.bin / "preview" / name) << "installed " << name;
    const fs::path target = folder.root / "exported";
    const fs::path users_file = target / "SOFTWARES" / "local_user_preferences.cfg";
    fs::create_directories(users_file.parent_path());
    std::ofstream(users_file) << "the user's own preferences";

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
        EXPECT_EQ(screenshot(x.name, (out / ("database_export_" + name + ".png")).string()), 0);
    };
    child_process program;
    const std::string errors = (out / "database_export_stderr.txt").string();
    program.adopt(start_with_errors((folder.bin / "vemi").string(), x.name, errors));
    ASSERT_GT(program.pid(), 0);
    Window frame = 0;
    ASSERT_TRUE(poll_until([&] { return (frame = find_window(display, "VEMI")) != 0; }, 30s));
    // The study's row draws its name in light text once the scan is done.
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
    // The toolbar's Export is enabled once a study is selected.
    Window options = 0;
    ASSERT_TRUE(poll_until(
        [&] {
            click_in(frame, export_tool_x, export_tool_y);
            return poll_until([&] { return (options = find_window(display, "Export Options")) != 0; }, 3s);
        },
        30s))
        << "no Export Options";
    wait_until_still(display);
    shot("1_options");
    click_in(options, options_export_x, options_export_y);
    ASSERT_TRUE(poll_until([&] { return find_window(display, "Select a directory:") != 0; }, 20s))
        << "no folder dialog";
    wait_for_keyboard(display, find_window(display, "Select a directory:"));
    wait_until_still(display);
    ASSERT_EQ(run_shell(xdo + "type --delay 20 '" + target.string() + "'"), 0);
    for (int attempt = 0; attempt < 3 && find_window(display, "Select a directory:") != 0; ++attempt) {
        ASSERT_EQ(run_shell(xdo + "key Return"), 0);
        poll_until([&] { return find_window(display, "Select a directory:") == 0; }, 3s);
    }
    // The images are written, then the viewer copy stops at the user's file.
    ASSERT_TRUE(poll_until([&] { return fs::exists(target / "SOFTWARES" / "vemi_preview.exe"); }, 60s))
        << "the viewer was not copied";
    ASSERT_TRUE(poll_until([&] { return find_window(display, "Export images") != 0; }, 30s));
    wait_until_still(display, 1000ms);
    shot("2_progress");
    std::ifstream in(users_file);
    const std::string kept((std::istreambuf_iterator<char>(in)), {});
    EXPECT_TRUE(kept == "the user's own preferences") << "replaced by " << kept.size() << " bytes";
    EXPECT_TRUE(fs::exists(target / "DICOMIMG"));

    program.terminate();
    const std::string text = read_file(errors);
    for (const char* warning : {"QPainter", "QWidget", "qt.", "QObject"})
        EXPECT_EQ(text.find(warning), std::string::npos) << text.substr(0, 2000);
}

} // namespace
