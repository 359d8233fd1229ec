// Runs the About window of the started application on a private X server:
// it appears titled "About VEMI" with the application icon and the logo at
// (15, 20); Tab and Return on the visit button hand the web address to the
// desktop (a printing opener in the test program: no browser starts), Escape
// closes it and the program shuts down with 0.  The screenshot goes to
// e2e_output/about_window.png.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

// Last: it brings Xlib, whose macros clash with other headers.
#include "x_session.h"

namespace {

using namespace vemi::testing::e2e;
namespace fs = std::filesystem;

TEST(about_window, opens_from_the_root_menu_shows_its_logo_visits_and_closes)
{
    x_display x;
    ASSERT_TRUE(x.open()) << "Xvfb did not start";
    const std::string& display_name = x.name;
    Display* display = x.display.get();

    const fs::path out_dir = fs::path(VEMI_BINARY_DIR) / "e2e_output";
    fs::create_directories(out_dir);
    const fs::path output = out_dir / "about_window.txt";
    const fs::path picture = out_dir / "about_window.png";
    fs::remove(output);
    fs::remove(picture);
    child_process program(start_on_display(VEMI_ABOUT_PROGRAM, display_name, output.c_str()));
    ASSERT_GT(program.pid(), 0);

    Window window = 0;
    ASSERT_TRUE(poll_until([&] { return (window = find_window(display, "About VEMI")) != 0; }, 30s))
        << "no About window appeared: " << read_file(output.string());
    EXPECT_NE(read_file(output.string()).find("about opening"), std::string::npos);
    // Painted: the logo's blue cross at its centre, (15 + 48, 20 + 48).
    EXPECT_TRUE(poll_until([&] { return pixel_at(display, window, 63, 68) == 0x78BEFF; }, 10s))
        << std::hex << pixel_at(display, window, 63, 68);
    EXPECT_EQ(pixel_at(display, window, 25, 50), 0x24344Eu) << "the logo's field";
    EXPECT_GT(icon_values(display, window), 2u) << "the application icon";
    wait_until_still(display);
    EXPECT_EQ(run(display_name, "import -window " + std::to_string(window) + " '" + picture.string() + "'"), 0);

    // The focus starts on Close; Tab goes on to the visit button.
    // The keys reach the window in their order.
    ASSERT_EQ(run(display_name, "xdotool key Tab"), 0);
    ASSERT_EQ(run(display_name, "xdotool key Return"), 0);
    EXPECT_TRUE(poll_until([&] { return read_file(output.string()).find("visit https://") != std::string::npos; }, 10s))
        << read_file(output.string());
    EXPECT_NE(find_window(display, "About VEMI"), 0u) << "the visit leaves the window open";

    ASSERT_EQ(run(display_name, "xdotool key Escape"), 0);
    const std::optional<int> status = program.wait_for(30s);
    ASSERT_TRUE(status.has_value()) << "the program did not end: " << read_file(output.string());
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    EXPECT_NE(read_file(output.string()).find("about closed"), std::string::npos);
}

} // namespace
