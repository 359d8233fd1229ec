// The viewer's View menu on a first run (a program folder with an empty
// settings file, the site preferences the installation brings and a
// personal hanging protocol): the DICOM Annotation Set and Hanging
// Protocols sub-menus head each group with its own name ("Presets - Local"
// for the site's annotation sets, "Protocols - Personal" for the user's
// protocols), never a bare "Local".  Screenshots go to e2e_output.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

// Last: they bring Xlib, whose macros clash with other headers.
#include "viewer_study_folder.h"
#include "journey_screen.h"

namespace {

using namespace vemi::testing::e2e;
namespace fs = std::filesystem;

const std::string groups_study_script =
    ct_study_script("PGROUPS", "GROUPS^PAT", "20240111", "[(1, '120000', [700])]");

// The View menu on the viewer's menu bar, its two sub-menu items, and a
// point of each sub-menu once open (on its light background).
constexpr int view_menu_x = 120, menu_bar_y = 8;
constexpr int sets_item_x = 188, sets_item_y = 181, sets_menu_x = 400, sets_menu_y = 190;
constexpr int protocols_item_x = 176, protocols_item_y = 278, protocols_menu_x = 400, protocols_menu_y = 300;
// Where the sub-menus open: right of the View menu, from its item down.
constexpr int sub_menu_left = 340, sub_menu_width = 300, sub_menu_height = 200;
constexpr unsigned long menu_background = 0xF0F0F0;

// The text Tesseract reads in a rectangle of a screenshot holding a menu:
// dark and greyed (header) texts on its light background, thresholded at
// 80 % grey so that the greyed headers stay.
std::string read_menu_text(const std::string& shot, int x, int y, int width, int height)
{
    return read_screen_text(shot, x, y, width, height, 6, "-colorspace Gray -threshold 80%");
}

// Whether a line of `text` reads `line` alone.
bool has_line(const std::string& text, const std::string& line)
{
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        if (l == line)
            return true;
    return false;
}

TEST(viewer_menu_groups_screen, each_group_of_the_view_menu_names_itself_on_a_first_run)
{
    if (const std::string missing = missing_study_writer_or_reader(); !missing.empty())
        GTEST_SKIP() << missing;
    const fs::path out = output_folder();
    program_folder folder;
    ASSERT_TRUE(folder.make("vemi_e2e_menu_groups", plain_settings, true, groups_study_script));
    x_display x;
    ASSERT_TRUE(x.open("1280x800x24")) << "Xvfb did not start";
    Display* display = x.display.get();
    const Window root = DefaultRootWindow(display);
    child_process program;
    const std::string errors_file = (out / "menu_groups_stderr.txt").string();
    const Window frame = open_the_study(x, program, folder, errors_file);
    ASSERT_NE(frame, 0u) << "the study did not show in the list";
    // The viewer's menu bar once the study shows (its image grey in the first
    // view).  A first run ends in two views side by side, x = 610 between
    // them: only a passing moment of one view drew the image there.
    ASSERT_TRUE(poll_until([&] { return (pixel_at(display, root, 375, 400) & 0xFF) > 0x40; }, 30s))
        << "the study did not open";
    wait_until_still(display);
    const auto sub_menu_open = [&](int px, int py) {
        return poll_until([&] { return pixel_at(display, root, px, py) == menu_background; }, 10s);
    };

    click_at(x, view_menu_x, menu_bar_y);
    ASSERT_TRUE(poll_until([&] { return pixel_at(display, root, sets_item_x, sets_item_y + 8) == menu_background; }, 10s))
        << "the View menu did not open";
    struct group_case
    {
        const char* what;
        int item_x, item_y, menu_x, menu_y;
        const char* shot;
        const char* heading;
    };
    const group_case cases[] = {
        {"annotation sets: the site's", sets_item_x, sets_item_y, sets_menu_x, sets_menu_y, "menu_groups_1_sets.png",
         "Presets - Local"},
        {"protocols: the user's", protocols_item_x, protocols_item_y, protocols_menu_x, protocols_menu_y,
         "menu_groups_2_protocols.png", "Protocols - Personal"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        xdo(x, "mousemove " + std::to_string(c.item_x) + " " + std::to_string(c.item_y));
        EXPECT_TRUE(sub_menu_open(c.menu_x, c.menu_y)) << "the sub-menu did not open";
        wait_until_still(display);
        const std::string shot = (out / c.shot).string();
        ASSERT_EQ(screenshot(x.name, shot), 0);
        const std::string text = read_menu_text(shot, sub_menu_left, c.item_y - 16, sub_menu_width, sub_menu_height);
        EXPECT_TRUE(has_line(text, c.heading)) << "no heading \"" << c.heading << "\" in:\n" << text;
        EXPECT_FALSE(has_line(text, "Local")) << "a bare \"Local\" heading in:\n" << text;
    }
    // Escape closes the open menus one a press, the last first.
    for (int i = 0; i < 3; ++i) {
        const std::vector<Window> shown = mapped_windows(display);
        xdo(x, "key Escape");
        poll_until([&] { return mapped_windows(display).size() < shown.size(); }, 5s);
    }
    const std::optional<int> status = quit_through_question(x, frame, program);
    EXPECT_TRUE(status.has_value()) << "the program did not end";
    EXPECT_EQ(read_file(errors_file).find("QWidget"), std::string::npos);
}

} // namespace
