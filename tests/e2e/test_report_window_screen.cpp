// The report window from the real program: a CT study (pydicom) opened from
// the folder source by a double click; the viewer's File menu lists "View
// Reports", "Create a Report" and "Send Images to the Report" after
// "Print"; "View Reports" opens the "Reports" window on the study: the
// patient and the study in its toolbar, "Status: Ready" (the folder source
// serves no reports and no templates, so "Create a Report" leaves it so);
// the viewer toolbar's close button hides it with the studies.  Screenshots of the menu and the window go to e2e_output.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <unistd.h>

// Last: they bring Xlib, whose macros clash with other headers.
#include "journey_screen.h"

namespace {

using namespace vemi::testing::e2e;
namespace fs = std::filesystem;

// Positions at display scale 1 on a 1280 x 1024 screen: the viewer's File
// menu and its report items below "Print" (screen).
constexpr int report_file_menu_x = 53, report_item_x = 90;
constexpr int view_reports_y = 162, create_report_y = 185;
// The viewer toolbar's close button.
constexpr int close_studies_x = 67, close_studies_y = 37;

TEST(report_window_screen, view_reports_opens_the_reports_window_on_the_study)
{
    if (!has_pydicom())
        GTEST_SKIP() << "pydicom is missing";
    if (!has_tesseract())
        GTEST_SKIP() << "tesseract is missing";
    const fs::path out = output_folder();
    program_folder folder;
    ASSERT_TRUE(folder.make("vemi_e2e_reports", plain_settings, false,
                            ct_study_script("PREP", "REPORT^RITA", "20240105", "((1, '100000', [300, 600]),)")));
    // The page engine refuses to start its sandbox for root (as the tests
    // run here); the program inherits this.
    const bool unsandboxed = ::getuid() == 0 && !std::getenv("QTWEBENGINE_DISABLE_SANDBOX");
    if (unsandboxed)
        ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    x_display x;
    ASSERT_TRUE(x.open("1280x1024x24")) << "Xvfb did not start";
    Display* display = x.display.get();
    child_process program;
    const std::string errors = (out / "report_window_stderr.txt").string();
    const Window frame = open_the_study(x, program, folder, errors);
    if (unsandboxed)
        ::unsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    ASSERT_NE(frame, 0u) << "the study did not show in the list";
    wait_until_still(display, 1000ms, 30s);

    // File: the three report items after Print.
    ASSERT_NE(open_popup_at(x, report_file_menu_x, 8), 0u) << "the File menu did not open";
    const std::string menu_shot = (out / "report_window_1_file_menu.png").string();
    ASSERT_EQ(screenshot(x.name, menu_shot), 0);
    const std::string menu_text = read_screen_text(menu_shot, 40, 20, 320, 240);
    for (const char* item : {"Print", "View Reports", "Create a Report", "Send Images to the Report"})
        EXPECT_NE(menu_text.find(item), std::string::npos) << item << " not in: " << menu_text;

    click_at(x, report_item_x, view_reports_y);
    Window reports = 0;
    ASSERT_TRUE(poll_until([&] { return (reports = find_window(display, "Reports")) != 0; }, 20s))
        << "View Reports opened no window";
    wait_until_still(display, 1000ms);
    XWindowAttributes a{};
    XGetWindowAttributes(display, reports, &a);
    int left = 0, top = 0;
    Window child = 0;
    XTranslateCoordinates(display, reports, DefaultRootWindow(display), 0, 0, &left, &top, &child);
    const std::string window_shot = (out / "report_window_2_reports.png").string();
    ASSERT_EQ(screenshot(x.name, window_shot), 0);
    const std::string toolbar = read_screen_text(window_shot, left, top, a.width, 130, 11);
    EXPECT_NE(toolbar.find("Status: Ready"), std::string::npos) << toolbar;
    EXPECT_NE(toolbar.find("PREP - REPORT RITA"), std::string::npos) << toolbar;
    EXPECT_NE(toolbar.find("Reports"), std::string::npos) << toolbar;

    // No template is offered: creating a report leaves the window as it was.
    ASSERT_TRUE(choose_from_popup(x, report_file_menu_x, 8, {{report_item_x, create_report_y}}))
        << "File > Create a Report";
    wait_until_still(display, 1000ms);
    const std::string create_shot = (out / "report_window_3_create.png").string();
    ASSERT_EQ(screenshot(x.name, create_shot), 0);
    EXPECT_NE(read_screen_text(create_shot, left, top, a.width, 130, 11).find("Status: Ready"), std::string::npos);

    // The viewer toolbar's close button closes the studies and hides the
    // window with them.
    click_at(x, close_studies_x, close_studies_y);
    EXPECT_TRUE(poll_until([&] { return find_window(display, "Reports") == 0; }, 20s))
        << "the Reports window stayed after the studies were closed";
    wait_until_still(display, 1000ms);
    ASSERT_EQ(screenshot(x.name, (out / "report_window_4_closed.png").string()), 0);

    const std::optional<int> status = quit_through_question(x, frame, program);
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    const std::string error_text = read_file(errors);
    for (const char* warning : {"QPainter", "QWidget", "qt.", "QObject", "js:"})
        EXPECT_EQ(error_text.find(warning), std::string::npos) << error_text.substr(0, 2000);
}

} // namespace
