#pragma once

// The real program on a private display over a program folder with a study,
// and the database page's export of that study: the study's row selected,
// the toolbar's Export opens "Export Options" (its choices come from the
// settings file), Export asks for the folder ("Select a directory:"), typed
// in.  The installation's viewer files lie in bin/preview.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

// Last: it brings Xlib (through x_session.h), whose macros clash with other headers.
#include "program_quit.h"
#include "viewer_study_folder.h"

namespace vemi::testing::e2e {

// Positions at display scale 1 (window coordinates of the page's frame):
// the toolbar's Export; in "Export Options" its Export button.
constexpr int database_export_tool_x = 174, database_export_tool_y = 47;
constexpr int database_options_export_x = 297, database_options_export_y = 288;

// The settings file's export choices: "Add VEMI Preview", and "Copy my user
// preferences" as given.
inline std::string database_export_settings(bool copy_preferences)
{
    return std::string("<?xml version='1.0' encoding='UTF-8'?>\n<root><key>Database page</key><dict>"
                       "<key>Export</key><dict><key>Root folder</key><integer>0</integer>"
                       "<key>DICOM DIR</key><integer>0</integer>"
                       "<key>Add preview</key><integer>1</integer>"
                       "<key>Copy preferences</key><integer>") +
           (copy_preferences ? "1" : "0") + "</integer></dict></dict></root>\n";
}

// The installation's viewer files, in bin/preview.
inline void install_preview_files(const program_folder& folder)
{
    fs::create_directories(folder.bin / "preview");
    for (const char* name : {"vemi_preview.exe", "avcodec-56.dll", "avfilter-5.dll", "avformat-56.dll",
                             "avutil-54.dll", "swresample-1.dll", "swscale-3.dll", "SDL2.dll",
                             "local_user_preferences.cfg"})
        std::ofstream(folder.bin / "preview" / name) << "installed " << name;
}

// The program over `folder` on a display of its own; screenshots and its
// standard error go to e2e_output under the name given.  Members end in
// reverse order: the program, then the display.
struct database_export_session
{
    // Starts the program and waits for the study's row.
    void start(const program_folder& folder, const std::string& name)
    {
        out = output_folder();
        shots = name;
        ASSERT_TRUE(x.open("1280x1024x24")) << "Xvfb did not start";
        display = x.display.get();
        xdo = "DISPLAY=" + x.name + " xdotool ";
        errors = (out / (name + "_stderr.txt")).string();
        program.adopt(start_with_errors((folder.bin / "vemi").string(), x.name, errors));
        ASSERT_GT(program.pid(), 0);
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
    }

    void click_in(Window w, int wx, int wy)
    {
        int left = 0, top = 0;
        Window child = 0;
        XTranslateCoordinates(display, w, DefaultRootWindow(display), wx, wy, &left, &top, &child);
        run_shell(xdo + "mousemove " + std::to_string(left) + " " + std::to_string(top) + " click 1");
    }

    void shot(const std::string& name)
    {
        EXPECT_EQ(screenshot(x.name, (out / (shots + "_" + name + ".png")).string()), 0);
    }

    // Selects the study's row, the toolbar's Export, "Export Options"'
    // Export (its screenshot "1_options"), and types `target` into the
    // folder dialog.
    void export_to(const fs::path& target)
    {
        click_in(frame, study_x, first_row_top + 10);
        // The toolbar's Export is enabled once a study is selected.
        Window options = 0;
        ASSERT_TRUE(poll_until(
            [&] {
                click_in(frame, database_export_tool_x, database_export_tool_y);
                return poll_until([&] { return (options = find_window(display, "Export Options")) != 0; }, 3s);
            },
            30s))
            << "no Export Options";
        wait_until_still(display);
        shot("1_options");
        click_in(options, database_options_export_x, database_options_export_y);
        ASSERT_TRUE(poll_until([&] { return find_window(display, "Select a directory:") != 0; }, 20s))
            << "no folder dialog";
        wait_for_keyboard(display, find_window(display, "Select a directory:"));
        wait_until_still(display);
        ASSERT_EQ(run_shell(xdo + "type --delay 20 '" + target.string() + "'"), 0);
        for (int attempt = 0; attempt < 3 && find_window(display, "Select a directory:") != 0; ++attempt) {
            ASSERT_EQ(run_shell(xdo + "key Return"), 0);
            poll_until([&] { return find_window(display, "Select a directory:") == 0; }, 3s);
        }
    }

    // No toolkit warning on the program's standard error.
    void check_no_warnings() { expect_no_toolkit_warnings(errors); }

    fs::path out;
    std::string shots, errors, xdo;
    x_display x;
    Display* display = nullptr;
    child_process program;
    Window frame = 0;
};

} // namespace vemi::testing::e2e
