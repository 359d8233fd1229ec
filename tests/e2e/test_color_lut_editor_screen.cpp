// Runs the colour LUT editor program on a private X server and edits with
// xdotool as a user would: a click on the strip at entry 128 adds a point,
// the colour button opens the standard colour chooser where red is typed
// and confirmed, the point is dragged to entry 64, OK closes.  The
// screenshot and the edited LUT (the program's output) are kept.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

// Last: it brings Xlib, whose macros clash with other headers.
#include "x_session.h"

namespace {

using namespace vemi::testing::e2e;

struct lut_editor_geometry
{
    int bar_x = 0, bar_y = 0, unit = 0, margin = 0, split = 0;
    int colour_x = 0, colour_y = 0, ok_x = 0, ok_y = 0;
    bool read(const std::string& output)
    {
        std::istringstream in(output);
        std::string word;
        int found = 0;
        while (in >> word) {
            if (word == "bar" && (in >> bar_x >> bar_y >> unit >> margin >> split))
                ++found;
            else if (word == "colour" && (in >> colour_x >> colour_y))
                ++found;
            else if (word == "ok" && (in >> ok_x >> ok_y))
                ++found;
        }
        return found == 3 && unit > 0;
    }
    // The screen point in the middle of an entry's column of the strip.
    std::string strip(int entry) const
    {
        return std::to_string(bar_x + margin + entry * unit + unit / 2) + " " +
               std::to_string(bar_y + split + 2 * margin + 10);
    }
};

TEST(color_lut_editor_screen, add_recolour_and_drag_a_point_with_the_mouse)
{
    x_display x;
    ASSERT_TRUE(x.open()) << "Xvfb did not start";
    const std::filesystem::path out_dir = std::filesystem::path(VEMI_BINARY_DIR) / "e2e_output";
    std::filesystem::create_directories(out_dir);
    const std::string output = (out_dir / "color_lut_editor.txt").string();
    std::filesystem::remove(output);
    child_process program(start_on_display(VEMI_COLOR_LUT_EDITOR_PROGRAM, x.name, output.c_str()));
    ASSERT_GT(program.pid(), 0);
    int origin_x = 0;
    int origin_y = 0;
    ASSERT_NE(wait_for_program_window(x, output, "editor ready", "Color Lut Editor", origin_x, origin_y), 0u)
        << read_file(output);
    lut_editor_geometry g;
    ASSERT_TRUE(g.read(read_file(output))) << read_file(output);

    // Entry 128 of the strip: a new point.
    ASSERT_EQ(run(x.name, "xdotool mousemove " + g.strip(128) + " click 1"), 0);
    wait_until_still(x.display.get());
    // The colour button opens the chooser; its HTML field takes the colour.
    ASSERT_EQ(run(x.name, "xdotool mousemove " + std::to_string(g.colour_x) + " " + std::to_string(g.colour_y) +
                              " click 1"),
              0);
    Window chooser = 0;
    ASSERT_TRUE(poll_until([&] { return (chooser = find_window(x.display.get(), "Select Color")) != 0; }, 20s))
        << "no colour chooser";
    wait_for_keyboard(x.display.get(), chooser);
    wait_until_still(x.display.get());
    // Alt+H focuses the chooser's HTML field; its OK button sits at its
    // bottom right.
    ASSERT_EQ(run(x.name, "xdotool key alt+h key ctrl+a type '#ff0000'"), 0);
    XWindowAttributes chooser_size{};
    ASSERT_TRUE(XGetWindowAttributes(x.display.get(), chooser, &chooser_size));
    int chooser_x = 0;
    int chooser_y = 0;
    Window child = 0;
    XTranslateCoordinates(x.display.get(), chooser, DefaultRootWindow(x.display.get()), 0, 0, &chooser_x, &chooser_y,
                          &child);
    ASSERT_EQ(run(x.name, "xdotool mousemove " + std::to_string(chooser_x + chooser_size.width - 138) + " " +
                              std::to_string(chooser_y + chooser_size.height - 23) + " click 1"),
              0);
    ASSERT_TRUE(poll_until([&] { return find_window(x.display.get(), "Select Color") == 0; }, 20s))
        << "the chooser stayed open";
    wait_until_still(x.display.get());
    // Drag the point from 128 to 64.
    ASSERT_EQ(run(x.name, "xdotool mousemove " + g.strip(128) + " mousedown 1 mousemove " + g.strip(100) +
                              " mousemove " + g.strip(64) + " mouseup 1"),
              0);
    wait_until_still(x.display.get());
    screenshot(x.name, (out_dir / "color_lut_editor.png").string());
    ASSERT_EQ(run(x.name, "xdotool mousemove " + std::to_string(g.ok_x) + " " + std::to_string(g.ok_y) + " click 1"),
              0);
    const std::optional<int> status = program.wait_for(20s);
    ASSERT_TRUE(status.has_value()) << "OK did not end the editor";
    const std::string text = read_file(output);
    EXPECT_NE(text.find("result 1"), std::string::npos) << text;
    EXPECT_NE(text.find("point 64 255 0 0\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("point 128 "), std::string::npos) << text;
    EXPECT_NE(text.find("point 0 0 0 0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("point 255 255 255 255\n"), std::string::npos) << text;
}

} // namespace
