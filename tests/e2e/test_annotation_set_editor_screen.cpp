// Runs the annotation set editor program on a private X server, opened
// through the application's factory on a new set, and edits as a user
// would: a click on the top-left container's "+" element adds an item
// there, the content row's "+" button opens the content menu, where
// "Database" > "Name" (under the Patient title) is chosen by keyboard, and
// OK closes.  The screenshots and the edited set (the program's output) are
// kept.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

// Last: it brings Xlib, whose macros clash with other headers.
#include "x_session.h"

namespace {

using namespace vemi::testing::e2e;

struct annotation_editor_points
{
    int plus_x = 0, plus_y = 0, content_x = 0, content_y = 0, ok_x = 0, ok_y = 0;
    bool read(const std::string& output)
    {
        std::istringstream in(output);
        std::string word;
        int found = 0;
        while (in >> word) {
            if (word == "plus" && (in >> plus_x >> plus_y))
                ++found;
            else if (word == "content" && (in >> content_x >> content_y))
                ++found;
            else if (word == "ok" && (in >> ok_x >> ok_y))
                ++found;
        }
        return found == 3;
    }
};

std::string at(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }

TEST(annotation_set_editor_screen, add_an_item_and_a_patient_name_then_ok)
{
    x_display x;
    ASSERT_TRUE(x.open()) << "Xvfb did not start";
    const std::filesystem::path out_dir = std::filesystem::path(VEMI_BINARY_DIR) / "e2e_output";
    std::filesystem::create_directories(out_dir);
    const std::string output = (out_dir / "annotation_set_editor.txt").string();
    std::filesystem::remove(output);
    child_process program(start_on_display(VEMI_ANNOTATION_SET_EDITOR_PROGRAM, x.name, output.c_str()));
    ASSERT_GT(program.pid(), 0);
    int origin_x = 0;
    int origin_y = 0;
    ASSERT_NE(wait_for_program_window(x, output, "editor ready", "Annotation Set Edition", origin_x, origin_y), 0u)
        << read_file(output);
    annotation_editor_points p;
    ASSERT_TRUE(p.read(read_file(output))) << read_file(output);
    wait_until_still(x.display.get());
    screenshot(x.name, (out_dir / "annotation_set_editor_open.png").string());

    // Press and release on the top-left "+": a new item there, selected.
    ASSERT_EQ(run(x.name, "xdotool mousemove " + at(p.plus_x, p.plus_y) + " click 1"), 0);
    wait_until_still(x.display.get());
    // The content row's "+" opens the content menu: Add DICOM Tag,
    // Database (its first entry is the Patient title, then ID, Name); its
    // keys go once it is drawn.
    const std::vector<Window> before = mapped_windows(x.display.get());
    ASSERT_EQ(run(x.name, "xdotool mousemove " + at(p.content_x, p.content_y) + " click 1"), 0);
    const Window menu = wait_for_new_window(x.display.get(), before);
    ASSERT_NE(menu, 0u) << "no content menu";
    wait_until_still(x.display.get());
    ASSERT_EQ(run(x.name, "xdotool key --delay 150 Down Down Right Down Down Return"), 0);
    EXPECT_TRUE(poll_until([&] { return !window_is_mapped(x.display.get(), menu); }, 10s)) << "the menu stayed";
    wait_until_still(x.display.get());
    screenshot(x.name, (out_dir / "annotation_set_editor_edited.png").string());
    ASSERT_EQ(run(x.name, "xdotool mousemove " + at(p.ok_x, p.ok_y) + " click 1"), 0);
    const std::optional<int> status = program.wait_for(30s);
    ASSERT_TRUE(status.has_value()) << "OK did not end the editor";
    EXPECT_EQ(*status, 0);
    const std::string text = read_file(output);
    EXPECT_NE(text.find("result 1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("name Edited\n"), std::string::npos) << text;
    EXPECT_NE(text.find("item 0 Annotation|DATABASE Patient Name\n"), std::string::npos) << text;
    // Nothing anywhere else.
    std::istringstream lines(text);
    std::string line;
    int items = 0;
    while (std::getline(lines, line))
        if (line.rfind("item ", 0) == 0)
            ++items;
    EXPECT_EQ(items, 1) << text;
}

} // namespace
