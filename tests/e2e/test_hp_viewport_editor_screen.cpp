// Runs the 2D viewport editor program on a private X server and edits cell 2
// of a 1 x 2 layout with xdotool as a user would: on the Images tab Fix, 1
// row and 2 columns, Synchronize; on the General tab the synchronization type
// Slice ID - Offset; back on the Images tab the offset Reference + 3; on the
// Appearance tab Horizontal Flip Yes.  Closing the window saves the protocol
// through the preference file writer; the program reads the file back and
// prints what the cell holds.  A screenshot of each of the five tabs is kept.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <utility>

// Last: it brings Xlib, whose macros clash with other headers.
#include "x_session.h"

namespace {

using namespace vemi::testing::e2e;

// The points the program printed: tabs by index, controls by (tab, id).
struct editor_points
{
    std::map<int, std::pair<int, int>> tabs;
    std::map<std::pair<int, int>, std::pair<int, int>> controls;

    bool read(const std::string& output)
    {
        std::istringstream in(output);
        std::string word;
        while (in >> word) {
            int a = 0, b = 0, x = 0, y = 0;
            if (word == "tab" && (in >> a >> x >> y))
                tabs[a] = {x, y};
            else if (word == "control" && (in >> a >> b >> x >> y))
                controls[{a, b}] = {x, y};
        }
        return tabs.size() == 5 && controls.size() == 7;
    }
};

// Starts the editor program with its folder argument, standard output and
// standard error into files, and a private runtime folder.
pid_t start_editor(const std::string& display, const std::filesystem::path& folder, const std::string& output,
                   const std::string& errors)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("DISPLAY", display.c_str(), 1);
        ::unsetenv("QT_QPA_PLATFORM");
        ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
        const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out >= 0)
            ::dup2(out, 1);
        if (err >= 0)
            ::dup2(err, 2);
        ::execl(VEMI_HP_VIEWPORT_EDITOR_PROGRAM, VEMI_HP_VIEWPORT_EDITOR_PROGRAM, folder.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return pid;
}

TEST(hp_viewport_editor_screen, a_user_sets_tiling_flip_and_synchronization_and_the_saved_item_holds_them)
{
    x_display x;
    ASSERT_TRUE(x.open()) << "Xvfb did not start";
    const std::filesystem::path out_dir = std::filesystem::path(VEMI_BINARY_DIR) / "e2e_output";
    std::filesystem::create_directories(out_dir);
    const std::filesystem::path folder = out_dir / "hp_viewport_editor";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    const std::string output = (out_dir / "hp_viewport_editor.txt").string();
    const std::string errors = (out_dir / "hp_viewport_editor_errors.txt").string();
    std::filesystem::remove(output); // no earlier run's "editor ready"
    child_process program(start_editor(x.name, folder, output, errors));
    ASSERT_GT(program.pid(), 0);
    int origin_x = 0;
    int origin_y = 0;
    const Window window =
        wait_for_program_window(x, output, "editor ready", "VEMI viewport editor", origin_x, origin_y);
    ASSERT_NE(window, 0u) << read_file(output);
    editor_points p;
    ASSERT_TRUE(p.read(read_file(output))) << read_file(output);
    Display* display = x.display.get();
    wait_until_still(display);

    const auto click = [&](std::pair<int, int> at) {
        ASSERT_EQ(run(x.name, "xdotool mousemove " + std::to_string(at.first) + " " + std::to_string(at.second) +
                                  " click 1"),
                  0);
        wait_until_still(display);
    };
    // A choice: its drop-down button, then `downs` Down keys and Return in
    // the menu it pops up (once it is drawn; awaited until it closed).
    const auto choose = [&](int tab, int id, int downs) {
        const std::vector<Window> before = mapped_windows(display);
        const auto at = p.controls[{tab, id}];
        ASSERT_EQ(run(x.name, "xdotool mousemove " + std::to_string(at.first) + " " + std::to_string(at.second) +
                                  " click 1"),
                  0);
        const Window list = wait_for_new_window(display, before);
        ASSERT_NE(list, 0u) << "no list of choices";
        wait_until_still(display);
        std::string keys = "xdotool";
        for (int i = 0; i < downs; ++i)
            keys += " key Down";
        ASSERT_EQ(run(x.name, keys + " key Return"), 0);
        EXPECT_TRUE(poll_until([&] { return !window_is_mapped(display, list); }, 10s)) << "the list stayed";
        wait_until_still(display);
    };
    const auto shot = [&](const char* name) {
        EXPECT_EQ(screenshot(x.name, (out_dir / name).string()), 0);
    };
    enum
    {
        general = 0,
        study = 1,
        series = 2,
        images = 3,
        appearance = 4,
    };

    click(p.tabs[images]);
    choose(images, 2174, 2); // Adaptive, Fix
    choose(images, 2146, 1); // rows: 1
    choose(images, 2147, 2); // columns: 2
    click(p.controls[{images, 2175}]); // Synchronize

    click(p.tabs[general]);
    choose(general, 2153, 5); // (none), the two slice positions, Slice ID - Absolute, Slice ID - Offset
    shot("hp_viewport_editor_1_general.png");

    click(p.tabs[images]);
    choose(images, 2143, 5); // Reference, (separator), + 0, + 1, + 2, + 3
    shot("hp_viewport_editor_4_images.png");

    click(p.tabs[appearance]);
    choose(appearance, 2054, 2); // No, Yes
    shot("hp_viewport_editor_5_appearance.png");

    click(p.tabs[study]);
    shot("hp_viewport_editor_2_study.png");
    click(p.tabs[series]);
    shot("hp_viewport_editor_3_series.png");

    ask_to_close(x.display.get(), window);
    const std::optional<int> status = program.wait_for(20s);
    ASSERT_TRUE(status.has_value()) << "closing did not end the program";
    EXPECT_EQ(*status, 0) << read_file(output);
    const std::string text = read_file(output);
    EXPECT_NE(text.find("saved tiling=3 rows=1 columns=2 flip=4 sync=4 reference=0 offset=3 mode=10"),
              std::string::npos)
        << text;
    EXPECT_TRUE(std::filesystem::exists(folder / "local_user_preferences.cfg"));
    EXPECT_EQ(read_file(errors), "");
}

} // namespace
