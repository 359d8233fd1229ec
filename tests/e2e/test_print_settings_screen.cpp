// The real program reads the "Print" settings at start-up and lets its
// printers go at shut-down: with a settings file naming a DICOM printer (and
// one whose port the printer editor would refuse), neither step is reported
// skipped, the refused printer is named once on standard error, and a
// termination signal still ends the program with 0.  The screenshot goes to
// e2e_output.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

// Last: it brings Xlib, whose macros clash with other headers.
#include "viewer_study_folder.h"

namespace {

using namespace vemi::testing::e2e;

const char* const print_settings =
    "<?xml version='1.0' encoding='UTF-8'?>\n<root><key>Print</key><dict>"
    "<key>General</key><dict><key>Font size</key><integer>14</integer></dict>"
    "<key>DICOM Print</key><dict><key>Client AE</key><string>VEMIE2E</string>"
    "<key>Default printer</key><string>film</string><key>Printers</key><array>"
    "<dict><key>ID</key><string>film</string><key>Name</key><string>Film printer</string>"
    "<key>SCPAE</key><string>VEMIPRINT</string><key>IP</key><string>127.0.0.1</string>"
    "<key>Port</key><integer>10005</integer><key>Film</key><string>14INX17IN</string></dict>"
    "<dict><key>ID</key><string>wide</string><key>Name</key><string>Wide port</string>"
    "<key>SCPAE</key><string>WIDE</string><key>IP</key><string>127.0.0.1</string>"
    "<key>Port</key><integer>70000</integer></dict>"
    "</array></dict></dict></root>\n";

std::vector<std::string> print_lines_with(const std::string& errors, const std::string& what)
{
    std::vector<std::string> out;
    std::istringstream in(errors);
    for (std::string line; std::getline(in, line);)
        if (line.find(what) != std::string::npos)
            out.push_back(line);
    return out;
}

TEST(print_settings_screen, the_print_steps_run_at_start_up_and_shut_down)
{
    program_folder folder;
    ASSERT_TRUE(folder.make("vemi_e2e_print_settings", print_settings, false, "pass\n"));
    const fs::path errors = output_folder() / "print_settings_stderr.txt";
    const fs::path picture = output_folder() / "print_settings.png";
    fs::remove(picture);

    x_display x;
    ASSERT_TRUE(x.open()) << "Xvfb did not start";
    Display* display = x.display.get();
    child_process program(start_with_errors((folder.bin / "vemi").string(), x.name, errors.string()));
    ASSERT_GT(program.pid(), 0);
    Window frame = 0;
    ASSERT_TRUE(poll_until([&] { return (frame = find_window(display, "VEMI")) != 0; }, 30s))
        << "no window named VEMI appeared";
    wait_until_still(display);
    EXPECT_EQ(screenshot(x.name, picture.string()), 0);
    ASSERT_EQ(::kill(program.pid(), SIGTERM), 0);
    const std::optional<int> status = program.wait_for(10s);
    ASSERT_TRUE(status.has_value()) << "still running ten seconds after the signal";
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0);

    const std::string error_text = read_file(errors.string());
    EXPECT_EQ(print_lines_with(error_text, "load_print_settings"), std::vector<std::string>{}) << error_text;
    EXPECT_EQ(print_lines_with(error_text, "remove_all_print_modules"), std::vector<std::string>{}) << error_text;
    const std::vector<std::string> refused = print_lines_with(error_text, "print settings:");
    ASSERT_EQ(refused.size(), 1u) << error_text;
    EXPECT_NE(refused[0].find("(wide) skipped: port"), std::string::npos) << refused[0];
}

} // namespace
