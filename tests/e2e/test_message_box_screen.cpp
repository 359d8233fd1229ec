// The two-button message box on a private X server: its client area captured
// with ImageMagick's import equals the picture the same box gives offscreen.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// Last: it brings Xlib, whose macros clash with other headers.
#include "x_session.h"

namespace {

using namespace vemi::testing::e2e;

TEST(message_box_screen, xvfb_capture_equals_the_offscreen_picture)
{
    const std::filesystem::path dir = std::filesystem::path(VEMI_BINARY_DIR) / "e2e_output";
    std::filesystem::create_directories(dir);
    const std::string offscreen = (dir / "message_box_offscreen.png").string();
    const std::string captured = (dir / "message_box_xvfb.png").string();
    std::filesystem::remove(offscreen);
    std::filesystem::remove(captured);

    // The offscreen picture.
    ASSERT_EQ(run_shell("QT_QPA_PLATFORM=offscreen VEMI_BOX_AUTO_CLOSE=1 VEMI_BOX_PNG='" + offscreen + "' '" +
                  VEMI_MESSAGE_BOX_PROGRAM + "' > /dev/null"),
              2 << 8) // Return answers the focused button 2
        << "the offscreen run did not answer 2";
    ASSERT_TRUE(std::filesystem::exists(offscreen));

    // The same box on the X server.
    x_display x;
    ASSERT_TRUE(x.open()) << "Xvfb did not start";
    const std::string output = (dir / "message_box_xvfb.txt").string();
    std::filesystem::remove(output);
    child_process program(start_on_display(VEMI_MESSAGE_BOX_PROGRAM, x.name, output.c_str()));
    ASSERT_GT(program.pid(), 0);
    ASSERT_TRUE(poll_until([&] { return read_file(output).find("box ready") != std::string::npos; }, 20s));
    Window window = 0;
    ASSERT_TRUE(poll_until([&] { return (window = find_window(x.display.get(), "VEMI")) != 0; }, 20s));
    wait_until_still(x.display.get());
    ASSERT_EQ(run_shell("DISPLAY=" + x.name + " import -window " + std::to_string(window) + " '" + captured + "'"), 0);
    // Zero differing pixels.
    const std::string diff = (dir / "message_box_diff.txt").string();
    run_shell("compare -metric AE '" + captured + "' '" + offscreen + "' null: 2> '" + diff + "'");
    EXPECT_EQ(read_file(diff).substr(0, 1), "0") << "differing pixels: " << read_file(diff);

    ASSERT_EQ(run_shell("DISPLAY=" + x.name + " xdotool key Return"), 0);
    const std::optional<int> status = program.wait_for(20s);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(WEXITSTATUS(*status), 2);
}

} // namespace
