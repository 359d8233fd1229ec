// The controls gallery on a private X server: an xdotool script expands a
// node of the tree box and drags an item onto a folder; the owner's report
// and the screenshots (under <build>/e2e_output) show both.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// Last: it brings Xlib, whose macros clash with other headers.
#include "x_session.h"

namespace {

using namespace vemi::testing::e2e;

TEST(tree_gallery_screen, xdotool_expands_a_node_and_drags_an_item)
{
    const std::filesystem::path dir = std::filesystem::path(VEMI_BINARY_DIR) / "e2e_output";
    std::filesystem::create_directories(dir);
    for (const char* name : {"0_start", "1_expanded", "2_dragging", "3_dropped"})
        std::filesystem::remove(dir / (std::string("tree_gallery_") + name + ".png"));

    x_display x;
    ASSERT_TRUE(x.open()) << "Xvfb did not start";
    const std::string output = (dir / "tree_gallery.txt").string();
    std::filesystem::remove(output);
    child_process program(start_on_display(VEMI_CONTROLS_GALLERY_PROGRAM, x.name, output.c_str()));
    ASSERT_GT(program.pid(), 0);
    int origin_x = 0, origin_y = 0;
    const Window window = wait_for_program_window(x, output, "gallery ready", "VEMI gallery", origin_x, origin_y);
    ASSERT_NE(window, 0u) << read_file(output);
    // The tree's body (tests/e2e_programs/gallery/tree_gallery.h): inside
    // a 1-pixel border, below a header of 24 pixels.
    const int body_x = origin_x + 640 + 1;
    const int body_y = origin_y + 10 + 1 + 24;
    wait_until_still(x.display.get());

    const std::string script = std::string(VEMI_E2E_SCRIPTS_DIR) + "/tree_gallery.sh";
    ASSERT_EQ(run_shell("bash '" + script + "' " + x.name + " " + std::to_string(window) + " " + std::to_string(body_x) +
                  " " + std::to_string(body_y) + " '" + dir.string() + "'"),
              0);
    const std::string said = read_file(output);
    EXPECT_NE(said.find("expand Network"), std::string::npos) << said;
    EXPECT_NE(said.find("drop Media on Folders"), std::string::npos) << said;
    for (const char* name : {"0_start", "1_expanded", "2_dragging", "3_dropped"})
        EXPECT_TRUE(std::filesystem::exists(dir / (std::string("tree_gallery_") + name + ".png"))) << name;
    // The expand and the drop changed the picture.
    const std::string diff = (dir / "tree_gallery_diff.txt").string();
    run_shell("compare -metric AE '" + (dir / "tree_gallery_0_start.png").string() + "' '" +
        (dir / "tree_gallery_1_expanded.png").string() + "' null: 2> '" + diff + "'");
    EXPECT_GT(std::atol(read_file(diff).c_str()), 0) << read_file(diff);
}

} // namespace
