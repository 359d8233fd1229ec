// Opening a folder in the real program, as a new user does: the program
// starts beside an empty settings file (its own "DICOMIMG" is missing, so
// the folder source lists nothing), the database page's left column shows
// its "+" button, whose menu offers "Find DICOM Files from a folder"; the
// folder chooser ("Select a directory:") takes a typed path; the folder's
// node under "MY COMPUTER" is scanned and its study listed.  Another
// study's files copied into the folder show after the refresh button of the
// toolbar's Preference Set box.  The screen is read at each step (the rows
// drawn in the list); screenshots go to e2e_output.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

// Last: it brings Xlib, whose macros clash with other headers.
#include "journey_screen.h"

namespace {

using namespace vemi::testing::e2e;
namespace fs = std::filesystem;

// The page lies below the frame's 20-pixel menu bar; the toolbar's
// Preference Set box is 230 pixels wide, 10 from the right edge and 20
// from the toolbar's top; its refresh button is the second from its right.
constexpr int folder_page_top = 20;
constexpr int refresh_from_right = 33;

struct folder_session
{
    fs::path root, bin, studies, staging;
    x_display x;
    Display* display = nullptr;
    std::optional<child_process> program;
    Window frame = 0;
    std::string xdo;

    bool start(const fs::path& errors)
    {
        char pattern[] = "/tmp/vemi_e2e_folder_XXXXXX";
        if (::mkdtemp(pattern) == nullptr) {
            ADD_FAILURE() << "no scratch folder";
            return false;
        }
        root = pattern;
        bin = root / "bin";
        studies = root / "my studies";
        staging = root / "later";
        fs::create_directories(bin);
        fs::create_directories(studies);
        fs::create_directories(staging);
        // A CT series of ALPHA in the folder the user opens; a series of a
        // second patient, BRAVO, written aside and copied in later.
        if (!run_python(ct_study_script("PA", "ALPHA^ANNE", "20240105", "[(1, '101010', [100, 200, 300])]"),
                        studies.string(), studies.string()) ||
            !run_python(ct_study_script("PB", "BRAVO^BEN", "20240220", "[(7, '111111', [400, 500])]"),
                        staging.string(), staging.string())) {
            ADD_FAILURE() << "pydicom did not write the studies";
            return false;
        }
        std::error_code error;
        fs::create_hard_link(VEMI_EXECUTABLE, bin / "vemi", error);
        if (error)
            fs::copy_file(VEMI_EXECUTABLE, bin / "vemi");
        std::ofstream(bin / "vemi_settings.xml") << plain_settings;
        if (!x.open()) {
            ADD_FAILURE() << "Xvfb did not start";
            return false;
        }
        display = x.display.get();
        program.emplace(start_with_errors((bin / "vemi").string(), x.name, errors.string()));
        if (program->pid() <= 0 || !poll_until([&] { return (frame = find_window(display, "VEMI")) != 0; }, 30s)) {
            ADD_FAILURE() << "no frame";
            return false;
        }
        xdo = "DISPLAY=" + x.name + " xdotool ";
        return true;
    }

    int click(int fx, int fy, const std::string& button = "1")
    {
        int rx = 0, ry = 0;
        Window child = 0;
        XTranslateCoordinates(display, frame, DefaultRootWindow(display), fx, fy, &rx, &ry, &child);
        return run_shell(xdo + "mousemove " + std::to_string(rx) + " " + std::to_string(ry) + " click " + button);
    }

    ~folder_session()
    {
        program.reset();
        std::error_code error;
        if (!root.empty())
            fs::remove_all(root, error);
    }
};

TEST(folder_source_screen, opens_a_folder_from_the_left_column_and_refresh_lists_new_files)
{
    if (!has_pydicom())
        GTEST_SKIP() << "pydicom is missing";
    const fs::path out_dir = output_folder();
    const fs::path errors = out_dir / "folder_source_stderr.txt";
    folder_session s;
    ASSERT_TRUE(s.start(errors));
    Display* display = s.display;
    const Window frame = s.frame;

    // Nothing is listed: the program's own DICOMIMG does not exist.  The
    // left column shows its button, since the folder source added its item.
    std::optional<std::pair<int, int>> plus;
    ASSERT_TRUE(poll_until([&] { return (plus = left_column_plus(display, frame)).has_value(); }, 30s))
        << "no button in the left column";
    wait_until_still(display, 1000ms);
    EXPECT_EQ(listed_rows(display, frame), 0);
    EXPECT_EQ(screenshot(s.x.name, (out_dir / "folder_source_1_started.png").string()), 0);

    // The button's menu: its one entry opens the folder chooser.
    {
        int px = 0, py = 0;
        Window child = 0;
        XTranslateCoordinates(display, frame, DefaultRootWindow(display), plus->first, plus->second, &px, &py, &child);
        ASSERT_NE(open_popup_at(s.x, px, py), 0u) << "the button's menu did not open";
    }
    EXPECT_EQ(screenshot(s.x.name, (out_dir / "folder_source_2_menu.png").string()), 0);
    // The keys reach the menu in their order.
    ASSERT_EQ(run_shell(s.xdo + "key Down"), 0);
    ASSERT_EQ(run_shell(s.xdo + "key Return"), 0);
    ASSERT_TRUE(poll_until([&] { return find_window(display, "Select a directory:") != 0; }, 20s))
        << "no folder chooser";
    wait_for_keyboard(display, find_window(display, "Select a directory:"));
    wait_until_still(display);
    ASSERT_EQ(run_shell(s.xdo + "type --delay 20 '" + s.studies.string() + "'"), 0);
    wait_until_still(display);
    EXPECT_EQ(screenshot(s.x.name, (out_dir / "folder_source_3_chooser.png").string()), 0);
    // The name field's completion may take the first Return.
    for (int attempt = 0; attempt < 3 && find_window(display, "Select a directory:") != 0; ++attempt) {
        ASSERT_EQ(run_shell(s.xdo + "key Return"), 0);
        poll_until([&] { return find_window(display, "Select a directory:") == 0; }, 3s);
    }
    ASSERT_EQ(find_window(display, "Select a directory:"), 0u) << "the folder chooser stayed";

    // The folder's node is selected and scanned: ALPHA's study is listed.
    EXPECT_TRUE(poll_until([&] { return listed_rows(display, frame) == 1; }, 30s))
        << listed_rows(display, frame) << " rows";
    wait_until_still(display);
    EXPECT_EQ(screenshot(s.x.name, (out_dir / "folder_source_4_listed.png").string()), 0);

    // BRAVO's files copied in; the refresh button of the Preference Set box
    // scans the folder again and the second study shows.
    for (const auto& e : fs::directory_iterator(s.staging))
        fs::copy_file(e.path(), s.studies / e.path().filename());
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(display, frame, &a));
    const int refresh_x = a.width - 10 - refresh_from_right, refresh_y = folder_page_top + 20 + 11;
    ASSERT_EQ(s.click(refresh_x, refresh_y), 0);
    EXPECT_TRUE(poll_until([&] { return listed_rows(display, frame) == 2; }, 30s))
        << listed_rows(display, frame) << " rows";
    wait_until_still(display);
    EXPECT_EQ(screenshot(s.x.name, (out_dir / "folder_source_5_refreshed.png").string()), 0);

    const std::optional<int> status = quit_through_question(s.x, frame, *s.program);
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    // The toolkit warned of nothing on the way (menu, chooser, scans).
    const std::string text = read_file(errors.string());
    EXPECT_EQ(text.find("QPainter"), std::string::npos) << text;
    EXPECT_EQ(text.find("QWidget"), std::string::npos) << text;
}

} // namespace
