// Every road that opens a series in the real program shows the series that
// was chosen, never another of its study.  The study (written by
// scripts/three_series_study.py) holds three uniform series whose orders by
// number, UID, description and time all differ; each draws its own grey.
// A double click on a row of the series list, a double click on a
// thumbnail, Return on a selected row and the list's menu item "Open" each
// open one series and the viewer page draws its grey; a command file's
// "Open exam" opens the study, and the viewer shows the series the
// temporary hanging protocol picks: the newest one.  Screenshots of each
// step go to e2e_output.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "viewer_study_folder.h"

namespace {

using namespace vemi::testing::e2e;
namespace fs = std::filesystem;

// The greys the three series draw (window 500 / 1000): A 100, B 900, C 500.
constexpr int grey_a = 25, grey_b = 229, grey_c = 127;

// The database page (frame coordinates, display scale 1): the series list
// below the studies, a row each in the order the source gives them (A, B,
// C: the files' order, neither by number, UID, description nor time); the
// thumbnails of the icons pane in the same order; the page strip's button;
// the list menu's "Open", below and right of the pointer.
constexpr int series_x = 450, series_first_row_y = 564, series_row_height = 20;
constexpr int series_text_left = 250, series_text_right = 720;
constexpr int icon_first_x = 822, icon_y = 634, icon_step = 110;
constexpr int database_tab_x = 610, database_tab_y = 1006;
constexpr int menu_open_dx = 42, menu_open_dy = 13;

// The viewer's image: a row through the middle of the page.
constexpr int viewer_row_y = 450, viewer_left = 300, viewer_right = 1000;

struct opening_session
{
    program_folder folder;
    fs::path commands;
    x_display x;
    child_process program;
    Window frame = 0;
    std::string xdo;

    bool start()
    {
        char pattern[] = "/tmp/vemi_e2e_commands_XXXXXX";
        if (!::mkdtemp(pattern))
            return false;
        commands = pattern;
        ::chmod(commands.c_str(), 0700);
        const std::string settings = "<?xml version='1.0' encoding='UTF-8'?>\n<root><key>Control</key><dict>"
                                     "<key>XML</key><dict><key>Enable</key><integer>1</integer>"
                                     "<key>Folder</key><string>" +
                                     commands.string() + "</string></dict></dict></root>\n";
        const std::string script = std::string("import subprocess, sys\nsubprocess.run(['/usr/bin/python3', '") +
                                   VEMI_E2E_SCRIPTS_DIR + "/three_series_study.py', sys.argv[1]], check=True)\n";
        if (!folder.make("vemi_e2e_series", settings, false, script))
            return false;
        if (!x.open())
            return false;
        xdo = "DISPLAY=" + x.name + " xdotool ";
        program.adopt(start_with_errors((folder.bin / "vemi").string(), x.name,
                                        (output_folder() / "series_opening_stderr.txt").string()));
        return program.pid() > 0 && poll_until([&] { return (frame = find_window(x.display.get(), "VEMI")) != 0; }, 30s);
    }

    int click(int fx, int fy, const std::string& button)
    {
        int rx = 0, ry = 0;
        Window child = 0;
        XTranslateCoordinates(x.display.get(), frame, DefaultRootWindow(x.display.get()), fx, fy, &rx, &ry, &child);
        return run_shell(xdo + "mousemove " + std::to_string(rx) + " " + std::to_string(ry) + " click " + button);
    }

    // A double click on a point of the frame that opens a series; true
    // once the viewer's page came.
    bool double_click(int fx, int fy)
    {
        int rx = 0, ry = 0;
        Window child = 0;
        XTranslateCoordinates(x.display.get(), frame, DefaultRootWindow(x.display.get()), fx, fy, &rx, &ry, &child);
        return double_click_to_open(x, frame, rx, ry);
    }
    // A right click on a point of the frame; true once its menu shows.
    bool open_menu(int fx, int fy)
    {
        int rx = 0, ry = 0;
        Window child = 0;
        XTranslateCoordinates(x.display.get(), frame, DefaultRootWindow(x.display.get()), fx, fy, &rx, &ry, &child);
        return open_context_menu(x, rx, ry);
    }

    // The grey the viewer draws over most of a row through its middle, or
    // -1 while it draws none of the three.
    int shown_grey() const
    {
        const auto row = grey_row(x.display.get(), viewer_row_y, viewer_left, viewer_right);
        for (int grey : {grey_a, grey_b, grey_c})
            if (runs_of(row, grey, 300) > 0)
                return grey;
        return -1;
    }

    // Waits for the viewer to draw `grey` and saves the screen as `name`.
    bool shows(int grey, const char* name)
    {
        const bool drawn = poll_until([&] { return shown_grey() == grey; }, 30s);
        wait_until_still(x.display.get());
        screenshot(x.name, (output_folder() / name).string());
        return drawn;
    }

    // Back to the database page, with the study's series listed.
    bool back_to_the_list()
    {
        wait_until_still(x.display.get());
        click(database_tab_x, database_tab_y, "1");
        return poll_until([&] { return shown_grey() == -1; }, 20s);
    }

    ~opening_session()
    {
        std::error_code error;
        if (!commands.empty())
            fs::remove_all(commands, error);
    }
};

TEST(series_opening_screen, every_road_shows_the_series_chosen)
{
    if (!has_pydicom())
        GTEST_SKIP() << "pydicom is missing";
    opening_session s;
    ASSERT_TRUE(s.start());
    Display* display = s.x.display.get();

    // The study's row, then its series and thumbnails.
    const auto row_lit = [&](int y, int left, int right) {
        for (int x = left; x < right; ++x) {
            const unsigned long p = pixel_at(display, s.frame, x, y);
            if (((p >> 16) & 0xFF) >= 0xB0 && ((p >> 8) & 0xFF) >= 0xB0 && (p & 0xFF) >= 0xB0)
                return true;
        }
        return false;
    };
    ASSERT_TRUE(poll_until([&] { return row_lit(first_row_top + 10, 355, 640); }, 30s)) << "no study row";
    ASSERT_EQ(s.click(study_x, first_row_top + 10, "1"), 0);
    const auto series_y = [](int row) { return series_first_row_y + row * series_row_height + series_row_height / 2; };
    ASSERT_TRUE(poll_until([&] { return row_lit(series_y(2), series_text_left, series_text_right); }, 20s))
        << "the three series are not listed";
    wait_until_still(s.x.display.get());
    screenshot(s.x.name, (output_folder() / "series_opening_1_list.png").string());

    // A double click on the row of C.
    ASSERT_TRUE(s.double_click(series_x, series_y(2))) << "the double click opened nothing";
    EXPECT_TRUE(s.shows(grey_c, "series_opening_2_row.png")) << "shown: " << s.shown_grey();
    ASSERT_TRUE(s.back_to_the_list());

    // A double click on the thumbnail of B.
    ASSERT_TRUE(s.double_click(icon_first_x + icon_step, icon_y)) << "the double click opened nothing";
    EXPECT_TRUE(s.shows(grey_b, "series_opening_3_thumbnail.png")) << "shown: " << s.shown_grey();
    ASSERT_TRUE(s.back_to_the_list());

    // Return on the selected row of C.
    ASSERT_EQ(s.click(series_x, series_y(2), "1"), 0);
    wait_until_still(s.x.display.get());
    ASSERT_EQ(run_shell(s.xdo + "key Return"), 0);
    EXPECT_TRUE(s.shows(grey_c, "series_opening_4_return.png")) << "shown: " << s.shown_grey();
    ASSERT_TRUE(s.back_to_the_list());

    // The list's menu on the row of B, its item "Open".
    ASSERT_EQ(s.click(series_x, series_y(1), "1"), 0);
    ASSERT_TRUE(s.open_menu(series_x, series_y(1))) << "no menu over the series";
    ASSERT_EQ(s.click(series_x + menu_open_dx, series_y(1) + menu_open_dy, "1"), 0);
    EXPECT_TRUE(s.shows(grey_b, "series_opening_5_menu.png")) << "shown: " << s.shown_grey();
    ASSERT_TRUE(s.back_to_the_list());

    // A command file's "Open exam": the study, with the newest series (A).
    {
        // The folder source's node: "MY COMPUTER", then the folder's path.
        const std::string command = "<?xml version=\"1.0\"?><root><key>Operation</key><string>Open exam</string>"
                                    "<key>Source</key><dict><key>Target</key><string>MY COMPUTER|" +
                                    s.folder.media.string() +
                                    "</string></dict><key>Study</key><dict><key>PID</key><string>ORD1</string>"
                                    "</dict></root>";
        const fs::path written = s.commands / ".open.tmp";
        std::ofstream(written) << command;
        fs::rename(written, s.commands / "open.xml");
    }
    EXPECT_TRUE(s.shows(grey_a, "series_opening_6_open_exam.png")) << "shown: " << s.shown_grey();

    const std::optional<int> status = quit_through_question(s.x, s.frame, s.program);
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    // No warning of the toolkit about a widget, a painter or an object.
    const std::string errors = read_file((output_folder() / "series_opening_stderr.txt").string());
    for (const char* warning : {"QWidget", "QPainter", "QObject"})
        EXPECT_EQ(errors.find(warning), std::string::npos) << errors;
}

} // namespace
