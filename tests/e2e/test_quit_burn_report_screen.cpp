// Quitting while a disc is being burnt and a report holds unsaved edits, in
// the program over a source that serves reports
// (tests/e2e_programs/report_journey.cpp: the vemi program whose report
// requests are served from the report fixture).  The study opens in the
// viewer page; the page bar's "Database" shows the studies list, whose
// menu's "Create CD" and the export options' Export start a burn through a
// stand-in for the burning program (first on PATH; it burns until the test
// lets it finish); the page bar's "Viewer", File > "Create a Report" and
// words typed into the report's Findings box leave unsaved edits.  Then
// Quit, and Quit again at the burn's question:
//
// - Cancel at the report's question: the program goes on and so does the
//   burn, which then finishes and empties its staging folder; a later quit
//   ends the program.
// - Don't save: the program ends, and the burning program with it; the
//   staged files stay.
//
// The questions are read off the screen with Tesseract; each step's
// screenshot goes to e2e_output as quit_burn_report_<case>_*.png.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "support/temp_folder.h"

// Last: they bring Xlib, whose macros clash with other headers.
#include "disc_screen_steps.h"

namespace {

using namespace vemi::testing::e2e;
namespace fs = std::filesystem;

// Screen places at display scale 1 on a 1280 x 1024 screen (the frame fills
// it): the page bar's two pages, the viewer's File menu and its "Create a
// Report", the studies list's menu and its "Create CD" (90 pixels below the
// pointer), the export options' Export button (from that window's top
// left), and the report's Findings box (from the Reports window's top left).
constexpr int qbr_database_x = 610, qbr_viewer_x = 676, qbr_page_bar_y = 1006;
constexpr int qbr_file_menu_x = 53, qbr_file_menu_y = 8, qbr_create_report_x = 90, qbr_create_report_y = 185;
constexpr int qbr_create_cd_dy = 90;
constexpr int qbr_export_dx = 296, qbr_export_dy = 286;
constexpr int qbr_findings_dx = 180, qbr_findings_dy = 185;

struct qbr_case
{
    const char* name;
    bool cancel; // Cancel at the report's question (else Don't save)
};

constexpr qbr_case qbr_cases[] = {
    {"cancel", true},
    {"dont_save", false},
};

// Whether light text is drawn in the frame's rectangle (a menu title, a
// list row's name).
bool qbr_light_text_in(Display* display, Window frame, int x0, int x1, int y0, int y1)
{
    for (int y = y0; y <= y1; y += 2)
        for (int x = x0; x <= x1; ++x) {
            const unsigned long p = pixel_at(display, frame, x, y);
            if (((p >> 16) & 0xFF) >= 0xB0 && ((p >> 8) & 0xFF) >= 0xB0 && (p & 0xFF) >= 0xB0)
                return true;
        }
    return false;
}

// The viewer page shows its menu bar ("File" after the program's name);
// the database page has none.
bool qbr_viewer_shown(Display* display, Window frame)
{
    return qbr_light_text_in(display, frame, qbr_file_menu_x - 8, qbr_file_menu_x + 8, 4, 12);
}

bool qbr_study_listed(Display* display, Window frame)
{
    return qbr_light_text_in(display, frame, 355, 640, first_row_top + 8, first_row_top + 12);
}

// The journey program over a folder of its own: the CT study, the stand-in
// burning program, the disc image the recorder names and the data folder
// holding the staging folder.  Members end in reverse order: the program,
// then the display, then the folder.
struct qbr_session
{
    vemi::test::temp_folder folder;
    fs::path root = folder.path();
    x_display x;
    Display* display = nullptr;
    child_process program;
    Window frame = 0;
    std::string xdo;

    fs::path staging() const { return root / "data" / "vemi" / "burn"; }
    fs::path burn_pid() const { return root / "burn_pid"; }
    fs::path finish_burn() const { return root / "go"; }

    void start(const std::string& errors)
    {
        for (const char* name : {"DICOMIMG", "app", "temporary", "bin", "data"})
            fs::create_directories(root / name);
        ASSERT_TRUE(run_python(ct_study_script("PQBR", "QUIT^BURN", "20240105", "((1, '100000', [300, 600]),)"),
                               root.string(), (root / "DICOMIMG").string()));
        std::error_code error;
        fs::copy_file(fs::path(VEMI_EXECUTABLE).parent_path() / "site_user_preferences.cfg",
                      root / "app" / "site_user_preferences.cfg", error);
        ASSERT_FALSE(error) << error.message();
        // Its disc check finds a blank disc; a burn runs until "go" exists.
        const fs::path stand_in = root / "bin" / "xorriso";
        std::ofstream(stand_in) << "#!/bin/sh\ncase \"$*\" in *-toc*) echo 'Media status : is blank'; exit 0;; esac\n"
                                << "echo $$ > '" << burn_pid().string() << "'\n"
                                << "while [ ! -e '" << finish_burn().string() << "' ]; do sleep 0.2; done\nexit 0\n";
        fs::permissions(stand_in, fs::perms::owner_all);

        ASSERT_TRUE(x.open("1280x1024x24")) << "Xvfb did not start";
        display = x.display.get();
        xdo = "DISPLAY=" + x.name + " xdotool ";
        // The program inherits these while it starts; the page engine
        // refuses to start its sandbox for root (as the tests run here).
        const std::vector<std::pair<const char*, std::string>> environment = {
            {"PATH", (root / "bin").string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "")},
            {"VEMI_OPTICAL_DRIVE", "stdio:" + (root / "disc.iso").string()},
            {"XDG_DATA_HOME", (root / "data").string()},
            {"TMPDIR", (root / "temporary").string()},
            {"QTWEBENGINE_DISABLE_SANDBOX", "1"},
            {"VEMI_JOURNEY_FOLDER", root.string()},
            {"VEMI_JOURNEY_PATIENT", "PQBR"},
            {"VEMI_JOURNEY_TEMPLATE", "IMAGES"},
        };
        std::vector<std::pair<const char*, std::optional<std::string>>> before;
        for (const auto& [name, value] : environment) {
            const char* old = std::getenv(name);
            before.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            ::setenv(name, value.c_str(), 1);
        }
        program.adopt(start_with_errors(VEMI_REPORT_JOURNEY_PROGRAM, x.name, errors));
        for (const auto& [name, value] : before) {
            if (value)
                ::setenv(name, value->c_str(), 1);
            else
                ::unsetenv(name);
        }
        ASSERT_GT(program.pid(), 0);
        ASSERT_TRUE(poll_until([&] { return (frame = find_window(display, "VEMI")) != 0; }, 30s)) << "no frame";
        // The study opens in the viewer page.
        ASSERT_TRUE(poll_until([&] { return qbr_viewer_shown(display, frame); }, 60s)) << "no viewer page";
    }

    void click(int fx, int fy, const std::string& button = "1")
    {
        int rx = 0, ry = 0;
        Window child = 0;
        XTranslateCoordinates(display, frame, DefaultRootWindow(display), fx, fy, &rx, &ry, &child);
        run_shell(xdo + "mousemove " + std::to_string(rx) + " " + std::to_string(ry) + " click " + button);
    }

    // The page bar's "Database", the study's "Create CD" from the list's
    // menu and the export options' Export: the burn starts.
    void start_burn()
    {
        ASSERT_TRUE(poll_until(
            [&] {
                click(qbr_database_x, qbr_page_bar_y);
                return poll_until([&] { return qbr_study_listed(display, frame); }, 5s);
            },
            30s))
            << "the studies list did not show";
        click(study_x, first_row_top + 10);
        const unsigned long under_menu = pixel_at(display, frame, study_x + 70, first_row_top + 30);
        ASSERT_TRUE(poll_until(
            [&] {
                click(study_x, first_row_top + 10, "3");
                return poll_until(
                    [&] { return pixel_at(display, frame, study_x + 70, first_row_top + 30) != under_menu; }, 3s);
            },
            30s))
            << "no menu over the list";
        click(study_x + 60, first_row_top + 10 + qbr_create_cd_dy);
        Window options = 0;
        ASSERT_TRUE(poll_until([&] { return (options = find_window(display, "Export Options")) != 0; }, 30s))
            << "no export options window";
        // Pressed until the window goes: a click that came before the
        // window could take it is lost.
        for (int attempt = 0; attempt < 5 && find_window(display, "Export Options") != 0; ++attempt) {
            int left = 0, top = 0;
            Window child = 0;
            XTranslateCoordinates(display, options, DefaultRootWindow(display), qbr_export_dx, qbr_export_dy, &left,
                                  &top, &child);
            run_shell(xdo + "mousemove " + std::to_string(left) + " " + std::to_string(top) + " click 1");
            poll_until([&] { return find_window(display, "Export Options") == 0; }, 5s);
        }
        ASSERT_TRUE(poll_until([&] { return stand_in_pid(burn_pid()) > 0; }, 120s)) << "no burn started";
    }

    // The page bar's "Viewer", File > "Create a Report", and `words` typed
    // into the report's Findings box (read back off the screen into
    // `shot`).
    void edit_report(const std::string& words, const std::string& shot)
    {
        ASSERT_TRUE(poll_until(
            [&] {
                click(qbr_viewer_x, qbr_page_bar_y);
                return poll_until([&] { return qbr_viewer_shown(display, frame); }, 5s);
            },
            30s))
            << "the viewer page did not come back";
        Window reports = 0;
        ASSERT_TRUE(poll_until(
            [&] {
                // The menu is a window of its own: its item is clicked once
                // it may be shown (a click before it is lost, and the
                // attempt made again).
                click(qbr_file_menu_x, qbr_file_menu_y);
                std::this_thread::sleep_for(1500ms);
                click(qbr_create_report_x, qbr_create_report_y);
                return poll_until([&] { return (reports = find_window(display, "Reports")) != 0; }, 10s);
            },
            60s))
            << "Create a Report opened no window";
        XWindowAttributes a{};
        XGetWindowAttributes(display, reports, &a);
        int left = 0, top = 0;
        Window child = 0;
        XTranslateCoordinates(display, reports, DefaultRootWindow(display), 0, 0, &left, &top, &child);
        std::string status;
        ASSERT_TRUE(poll_until(
            [&] {
                if (screenshot(x.name, shot) != 0)
                    return false;
                status = read_screen_text(shot, left, top, a.width, 130, 11);
                return status.find("Status: Editing") != std::string::npos;
            },
            60s))
            << "the report's edit page did not show: " << status;
        std::string page;
        ASSERT_TRUE(poll_until(
            [&] {
                run_shell(xdo + "mousemove " + std::to_string(left + qbr_findings_dx) + " " +
                          std::to_string(top + qbr_findings_dy) + " click 1");
                run_shell(xdo + "key ctrl+a BackSpace");
                run_shell(xdo + "type --delay 40 '" + words + "'");
                if (screenshot(x.name, shot) != 0)
                    return false;
                page = read_screen_text(shot, left, top + 130, a.width, 200);
                return page.find(words) != std::string::npos;
            },
            60s))
            << "the words did not show in the report: " << page;
    }

    // The next message box whose text holds `wanted` (see
    // wait_for_window_text).
    Window wait_for_box(const std::string& wanted, const std::string& shot, std::string& text)
    {
        return wait_for_window_text(x, "VEMI", frame, wanted, shot, text);
    }
};

// Quit, and Quit at the burn's question: the report's question comes next
// (Save, Don't save focused, Cancel).
void qbr_quit_to_the_report_question(qbr_session& s, const std::string& shot_prefix)
{
    ask_to_close(s.display, s.frame);
    std::string text;
    ASSERT_NE(s.wait_for_box("being burned", shot_prefix + "_2_burn_question.png", text), 0u)
        << "no burn question: " << text;
    EXPECT_NE(text.find("stop the burn and quit"), std::string::npos) << text;
    ASSERT_EQ(run_shell(s.xdo + "key shift+Tab"), 0);
    ASSERT_EQ(run_shell(s.xdo + "key Return"), 0);
    ASSERT_NE(s.wait_for_box("has been modified", shot_prefix + "_3_report_question.png", text), 0u)
        << "no report question: " << text;
    EXPECT_NE(text.find("do you want to save it"), std::string::npos) << text;
}

TEST(quit_burn_report_screen, a_burn_is_stopped_only_when_the_quit_goes_through_the_reports_question)
{
    if (!has_pydicom())
        GTEST_SKIP() << "pydicom is missing";
    if (!has_tesseract())
        GTEST_SKIP() << "tesseract is missing";
    for (const qbr_case& c : qbr_cases) {
        SCOPED_TRACE(c.name);
        const std::string prefix = (output_folder() / (std::string("quit_burn_report_") + c.name)).string();
        qbr_session s;
        ASSERT_NO_FATAL_FAILURE(s.start(prefix + "_stderr.txt"));
        ASSERT_NO_FATAL_FAILURE(s.start_burn());
        const pid_t burner = stand_in_pid(s.burn_pid());
        const std::vector<fs::path> staged = [&] {
            std::vector<fs::path> files;
            for (const auto& entry : fs::recursive_directory_iterator(s.staging()))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
            return files;
        }();
        ASSERT_FALSE(staged.empty());
        ASSERT_NO_FATAL_FAILURE(s.edit_report("Unsaved words", prefix + "_1_report_edited.png"));
        ASSERT_NO_FATAL_FAILURE(qbr_quit_to_the_report_question(s, prefix));

        if (c.cancel) {
            // Cancel (Tab from the focused Don't save): the program and the
            // burn go on.
            ASSERT_EQ(run_shell(s.xdo + "key Tab"), 0);
            ASSERT_EQ(run_shell(s.xdo + "key Return"), 0);
            ASSERT_TRUE(poll_until([&] { return other_window_named(s.display, "VEMI", s.frame) == 0; }, 20s))
                << "the report's question stayed";
            EXPECT_FALSE(s.program.wait_for(std::chrono::milliseconds(10)).has_value()) << "the program ended";
            EXPECT_EQ(::kill(burner, 0), 0) << "the burning program was stopped by a quit that did not happen";
            EXPECT_EQ(screenshot(s.x.name, prefix + "_4_went_on.png"), 0);
            // The burn finishes: its staged files go.
            std::ofstream(s.finish_burn()) << "go";
            EXPECT_TRUE(poll_until([&] { return ::kill(burner, 0) != 0; }, 30s)) << "the burn did not finish";
            EXPECT_TRUE(poll_until([&] { return fs::is_empty(s.staging()); }, 30s))
                << "the finished burn left its files";
            EXPECT_EQ(screenshot(s.x.name, prefix + "_5_burn_finished.png"), 0);
            // A later quit: the plain question, then the report's, whose
            // Don't save ends the program.
            ask_to_close(s.display, s.frame);
            std::string text;
            ASSERT_NE(s.wait_for_box("sure you want to quit", prefix + "_6_quit_question.png", text), 0u) << text;
            ASSERT_EQ(run_shell(s.xdo + "key shift+Tab"), 0);
            ASSERT_EQ(run_shell(s.xdo + "key Return"), 0);
            ASSERT_NE(s.wait_for_box("has been modified", prefix + "_7_report_question.png", text), 0u) << text;
        }
        // Don't save (focused): the program ends, and the burning program
        // with it; the staged files stay.
        ASSERT_EQ(run_shell(s.xdo + "key Return"), 0);
        const std::optional<int> status = s.program.wait_for(60s);
        ASSERT_TRUE(status.has_value()) << "the program still runs";
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
        EXPECT_TRUE(poll_until([&] { return ::kill(burner, 0) != 0; }, 10s)) << "the burning program still runs";
        if (!c.cancel) {
            for (const fs::path& file : staged)
                EXPECT_TRUE(fs::exists(file)) << file;
        }
    }
}

} // namespace
