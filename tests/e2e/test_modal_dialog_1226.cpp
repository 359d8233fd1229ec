// Runs the modal dialog program on a private X server, presses Return with
// xdotool and expects the dialog's IDOK handler to end the program with 1.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

// Last: it brings Xlib, whose macros clash with other headers.
#include "x_session.h"

namespace {

using namespace vemi::testing::e2e;

int run_command(const std::string& display, const std::string& command)
{
    return std::system(("DISPLAY=" + display + " " + command).c_str());
}

TEST(modal_dialog_1226, return_reaches_the_ok_handler_and_the_program_exits_with_1)
{
    x_display x;
    ASSERT_TRUE(x.open()) << "Xvfb did not start";
    const std::string& display_name = x.name;
    auto& display = x.display;

    const std::filesystem::path out_dir = std::filesystem::path(VEMI_BINARY_DIR) / "e2e_output";
    std::filesystem::create_directories(out_dir);
    const std::string output = (out_dir / "modal_dialog_1226.txt").string();
    std::filesystem::remove(output);
    child_process program(start_on_display(VEMI_MODAL_DIALOG_PROGRAM, display_name, output.c_str()));
    ASSERT_GT(program.pid(), 0);

    ASSERT_TRUE(poll_until([&] { return read_file(output).find("dialog ready") != std::string::npos; }, 20s))
        << "the dialog did not initialise";
    Window window = 0;
    ASSERT_TRUE(poll_until([&] { return (window = find_window(display.get(), "VEMI")) != 0; }, 20s))
        << "no dialog window named VEMI appeared";

    // The dialog background and the first owner-drawn button (drawn by the
    // dialog) are on the screen: 316 x 183 dialog units, Button1 at 41,134.
    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(display.get(), window, &attributes));
    EXPECT_GT(attributes.width, 316);
    EXPECT_GT(attributes.height, 183);
    EXPECT_TRUE(poll_until([&] { return pixel_at(display.get(), window, attributes.width / 2, 3 * attributes.height / 8) == 0xF0F0F0; }, 10s));
    const int button_x = attributes.width * (41 + 3) / 316;
    const int button_y = attributes.height * (134 + 2) / 183;
    EXPECT_TRUE(poll_until([&] { return pixel_at(display.get(), window, button_x, button_y) == 0xE1E1E1; }, 10s));
    run_command(display_name, "import -window root '" + (out_dir / "modal_dialog_1226.png").string() + "'");

    ASSERT_EQ(run_command(display_name, "xdotool key Return"), 0);
    const std::optional<int> status = program.wait_for(20s);
    ASSERT_TRUE(status.has_value()) << "the modal run did not end on Return";
    ASSERT_TRUE(WIFEXITED(*status)) << "status " << *status;
    EXPECT_EQ(WEXITSTATUS(*status), 1);
}

} // namespace
