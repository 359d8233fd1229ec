// The controls gallery's data grid on a private X server, driven with
// xdotool as a user would: a click on a title sorts, a title's right edge
// dragged resizes the column, a double click edits a cell and Tab commits
// it and moves on.  The owner's reports are read from the program's output;
// a screenshot of each step is saved in <build>/e2e_output.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// Last: it brings Xlib, whose macros clash with other headers.
#include "x_session.h"

namespace {

using namespace vemi::testing::e2e;

// The gallery's grid (tests/e2e_programs/gallery/grid_gallery.h): at (10, 10)
// of the client area with a 1-pixel border, title and band rows of 24
// pixels, 20-pixel body rows, columns 160, 80, 110, 120 and 100 wide.
constexpr int grid_x = 11;
constexpr int title_y = 11 + 12;
constexpr int body_top = 11 + 24 + 24;

TEST(datagrid_screen, xdotool_sorts_resizes_and_edits_with_tab)
{
    const std::filesystem::path dir = std::filesystem::path(VEMI_BINARY_DIR) / "e2e_output";
    std::filesystem::create_directories(dir);
    x_display x;
    ASSERT_TRUE(x.open()) << "Xvfb did not start";
    const std::string output = (dir / "datagrid_xvfb.txt").string();
    std::filesystem::remove(output);
    child_process program(start_on_display(VEMI_CONTROLS_GALLERY_PROGRAM, x.name, output.c_str()));
    ASSERT_GT(program.pid(), 0);
    int origin_x = 0, origin_y = 0;
    const Window window = wait_for_program_window(x, output, "gallery ready", "VEMI gallery", origin_x, origin_y);
    ASSERT_NE(window, 0u) << read_file(output);
    const std::string xdo = "DISPLAY=" + x.name + " xdotool ";
    auto at = [&](int cx, int cy) {
        return std::to_string(origin_x + cx) + " " + std::to_string(origin_y + cy);
    };
    auto shot = [&](const std::string& name) {
        wait_until_still(x.display.get());
        const std::string file = (dir / name).string();
        EXPECT_EQ(run_shell("DISPLAY=" + x.name + " import -window " + std::to_string(window) + " '" + file + "'"), 0);
    };
    auto reported = [&](const std::string& line) {
        return poll_until([&] { return read_file(output).find(line + "\n") != std::string::npos; }, 10s);
    };
    shot("datagrid_0_start.png");

    // Sort: the "Age" title (key 2); the grid was sorted ascending by key 1,
    // so the click flips the direction to 0.
    ASSERT_EQ(run_shell(xdo + "mousemove " + at(grid_x + 160 + 40, title_y) + " click 1"), 0);
    EXPECT_TRUE(reported("sorted 2 0")) << read_file(output);
    shot("datagrid_1_sorted.png");

    // Resize: "Modality" (key 3, 110 wide) by its right edge, 60 pixels to the right.
    const int edge = grid_x + 160 + 80 + 110;
    ASSERT_EQ(run_shell(xdo + "mousemove " + at(edge - 1, title_y) + " mousedown 1"), 0);
    ASSERT_EQ(run_shell(xdo + "mousemove " + at(edge + 20, title_y) + " mousemove " + at(edge + 59, title_y) +
                  " mouseup 1"),
              0);
    EXPECT_TRUE(reported("resized 3 170")) << read_file(output);
    shot("datagrid_2_resized.png");

    // Edit: a double click on row 0's name opens the edit with all text
    // selected; typing replaces it and Tab commits and moves to the next
    // editable cell.
    ASSERT_EQ(run_shell(xdo + "mousemove " + at(grid_x + 60, body_top + 10) + " click --repeat 2 --delay 50 1"), 0);
    wait_until_still(x.display.get());
    ASSERT_EQ(run_shell(xdo + "type --delay 40 Zed"), 0);
    shot("datagrid_3_typing.png");
    ASSERT_EQ(run_shell(xdo + "key Tab"), 0);
    EXPECT_TRUE(reported("edited 0 1 Zed")) << read_file(output);
    shot("datagrid_4_after_tab.png");

    ASSERT_EQ(run_shell(xdo + "key Escape"), 0);
    program.terminate();
}

} // namespace
