// Makes a hanging protocol in the protocol editor with xdotool as a user
// would, on a private X server: the name, the criterion Modality "CT" (the
// criteria selection's first row, then the value typed in its cell) and one
// layout named "Pair" of 1 x 2 cells (the Columns popup), each confirmed
// with OK.  The program prints where the controls of every window it shows
// lie, and the protocol it saved.  Then the real program, started with that
// preference file beside it, opens the CT study of two series in the
// protocol's two views: the newest series (grey 191) in both halves of the
// page, in 2 x 2 boxes each.  Each screenshot goes to e2e_output.

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <thread>

// Last: they bring Xlib, whose macros clash with other headers.
#include "viewer_study_folder.h"

namespace {

using namespace vemi::testing::e2e;
namespace fs = std::filesystem;

struct box
{
    int left = 0, top = 0, right = 0, bottom = 0;
    int cx() const { return (left + right) / 2; }
    int cy() const { return (top + bottom) / 2; }
};

// The controls of the `count`-th report of the window named `title`.
std::map<int, box> controls_of(const std::string& output, const std::string& title, int count)
{
    std::istringstream in(output);
    std::string line;
    std::map<int, box> out;
    int seen = 0;
    bool inside = false;
    while (std::getline(in, line)) {
        if (line == "dialog " + title) {
            inside = ++seen == count;
            if (inside)
                out.clear();
            continue;
        }
        if (line == "end")
            inside = false;
        std::istringstream words(line);
        std::string word;
        int id = 0;
        box b;
        if (inside && words >> word >> id >> b.left >> b.top >> b.right >> b.bottom && word == "control")
            out[id] = b;
    }
    return seen >= count ? out : std::map<int, box>{};
}

std::string at(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }

const std::string ct_study = ct_study_script("PCTE", "CT^EDITOR", "20240105",
                                             "((1, '100000', [250] * 3), (2, '110000', [750] * 3))");
constexpr int grey_1 = 64, grey_2 = 191;

TEST(hp_editor_screen, a_protocol_made_in_the_editor_hangs_the_ct_study_in_two_views)
{
    if (!has_pydicom())
        GTEST_SKIP() << "pydicom is missing";
    const fs::path out = output_folder();
    program_folder folder;
    ASSERT_TRUE(folder.make("vemi_e2e_hp_editor", plain_settings, false, ct_study));
    x_display x;
    ASSERT_TRUE(x.open("1280x1024x24")) << "Xvfb did not start";
    const std::string output = (out / "hp_editor_program.txt").string();
    fs::remove(output);
    ::setenv("VEMI_HP_EDITOR_FOLDER", folder.root.c_str(), 1);
    child_process editor(start_on_display(VEMI_HP_EDITOR_PROGRAM, x.name, output.c_str()));
    ASSERT_GT(editor.pid(), 0);
    const std::string xdo = "DISPLAY=" + x.name + " xdotool ";
    const auto wait_for = [&](const std::string& title, int count) {
        std::map<int, box> c;
        poll_until([&] { return !(c = controls_of(read_file(output), title, count)).empty(); }, 30s);
        std::this_thread::sleep_for(400ms);
        return c;
    };
    const auto wait_closed = [&](const std::string& title) {
        EXPECT_TRUE(poll_until([&] { return read_file(output).find("closed " + title + "\n") != std::string::npos; },
                               30s))
            << title;
        std::this_thread::sleep_for(400ms);
    };
    const auto click = [&](int px, int py) { run_shell(xdo + "mousemove " + at(px, py) + " click 1"); };
    const auto shot = [&](const char* name) { EXPECT_EQ(screenshot(x.name, (out / name).string()), 0); };

    std::map<int, box> protocol = wait_for("Hanging Protocol", 1);
    ASSERT_TRUE(protocol.count(2466) && protocol.count(2137) && protocol.count(2051) && protocol.count(1))
        << read_file(output);
    click(protocol[2466].cx(), protocol[2466].cy());
    run_shell(xdo + "type --delay 40 'CT pair'");
    // "+" is the left half of the criteria buttons.
    const box plus = protocol[2137];
    click(plus.left + (plus.right - plus.left) / 4, plus.cy());

    std::map<int, box> selection = wait_for("Protocol Criteria", 1);
    shot("hp_editor_1_criteria_selection.png");
    ASSERT_TRUE(selection.count(2129) && selection.count(1)) << read_file(output);
    click(selection[2129].left + 40, selection[2129].top + 10); // row 0, "Modality"
    std::this_thread::sleep_for(300ms);
    click(selection[1].cx(), selection[1].cy());

    wait_closed("Protocol Criteria");
    // The Value cell of row 0, below the title row.
    const box grid = protocol[2129];
    run_shell(xdo + "mousemove " + at(grid.left + 3 * (grid.right - grid.left) / 4, grid.top + 31) +
              " click --repeat 2 --delay 80 1");
    std::this_thread::sleep_for(400ms);
    run_shell(xdo + "type --delay 40 CT");
    run_shell(xdo + "key Tab");
    std::this_thread::sleep_for(300ms);
    const box layout_plus = protocol[2051];
    click(layout_plus.left + (layout_plus.right - layout_plus.left) / 4, layout_plus.cy());

    std::map<int, box> layout = wait_for("Layout", 1);
    ASSERT_TRUE(layout.count(2466) && layout.count(2147) && layout.count(1)) << read_file(output);
    click(layout[2466].cx(), layout[2466].cy());
    run_shell(xdo + "type --delay 40 Pair");
    // The box's arrow, at its right end, opens the numbers.
    click(layout[2147].right - 8, layout[2147].cy());
    std::this_thread::sleep_for(800ms);
    shot("hp_editor_2_columns_menu.png");
    run_shell(xdo + "key Down Down Return"); // columns: "2"
    std::this_thread::sleep_for(500ms);
    shot("hp_editor_3_layout_1x2.png");
    click(layout[1].cx(), layout[1].cy());

    wait_closed("Layout");
    shot("hp_editor_4_protocol.png");
    click(protocol[1].cx(), protocol[1].cy());
    const std::optional<int> ended = editor.wait_for(60s);
    ASSERT_TRUE(ended.has_value()) << read_file(output);
    EXPECT_EQ(*ended, 0);
    const std::string text = read_file(output);
    EXPECT_NE(text.find("editor closed 1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("name CT pair\n"), std::string::npos) << text;
    EXPECT_NE(text.find("operator 1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("criterion MODALITY CT\n"), std::string::npos) << text;
    EXPECT_NE(text.find("layout Pair active 1 grid 1 2 cells VIEWTYPE_2D VIEWTYPE_2D\n"), std::string::npos) << text;
    ASSERT_NE(text.find("saved\n"), std::string::npos) << text;
    ASSERT_TRUE(fs::exists(folder.bin / "local_user_preferences.cfg"));

    // The real program with the saved protocol: two views side by side, each
    // showing the newest series in 2 x 2 boxes.
    Display* display = x.display.get();
    child_process program;
    const Window frame = open_the_study(x, program, folder, (out / "hp_editor_viewer_stderr.txt").string());
    ASSERT_NE(frame, 0u) << "the study did not show in the list";
    const int upper = 1024 / 4 + 30;
    EXPECT_TRUE(poll_until(
        [&] {
            // Two boxes of each view cross the row: four runs, where one
            // view would give two.
            return runs_of(grey_row(display, upper, 0, 1280), grey_2, 100) == 4;
        },
        30s));
    std::this_thread::sleep_for(500ms);
    shot("hp_editor_5_viewer_two_views.png");
    EXPECT_EQ(runs_of(grey_row(display, upper, 0, 1280), grey_1, 100), 0) << "series 1 is not shown";
    const std::optional<int> status = quit_through_question(x, frame, program);
    ASSERT_TRUE(status.has_value()) << "the program did not end";
}

} // namespace
