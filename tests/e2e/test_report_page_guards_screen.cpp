// What a report page reads and saves, in the journey program (the vemi
// program over a source that serves reports, tests/e2e_programs/
// report_journey.cpp) under Xvfb: the template offered is already in the
// program's template folder ("Report templates/<id>/1.0", its download
// marked complete), written by the test.
// - A template whose edit page refers to FIFOs in its folder (a picture and
//   a style sheet): File > "Create a Report" shows the page filled with the
//   patient (its load ended), Complete saves it, and the program ends when
//   asked.
// - A template whose edit page puts text with control characters into its
//   findings (as pasted text brings them): the user types, Complete; the
//   saved "data.xml" is read by an XML 1.0 reader (Python's), the controls
//   left out, and Modify shows the saved text again.
// Screenshots go to e2e_output as report_guards_*.png.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

// Last: they bring Xlib, whose macros clash with other headers.
#include "journey_screen.h"

namespace {

using namespace vemi::testing::e2e;
namespace fs = std::filesystem;

// Screen positions at display scale 1 on a 1280 x 1024 screen: the viewer's
// File menu and its "Create a Report" item; in the Reports window the
// findings box (from its top left) and the toolbar buttons (from its top
// right).
constexpr int guards_file_menu_x = 53, guards_item_x = 90, guards_create_y = 185;
constexpr int guards_findings_dx = 180, guards_findings_dy = 185;
constexpr int guards_buttons_dy = 94;
constexpr int guards_modify_from_right = 391, guards_complete_from_right = 281;

// The number of mapped top-level windows (a popup menu is one).
int guards_mapped_windows(Display* display)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return 0;
    int mapped = 0;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable)
            ++mapped;
    }
    if (children)
        XFree(children);
    return mapped;
}

// `text` with each run of white space made one space.
std::string guards_one_line(const std::string& text)
{
    std::string line;
    for (const char c : text) {
        const bool space = c == ' ' || c == '\n' || c == '\t' || c == '\r';
        if (!space)
            line += c;
        else if (!line.empty() && line.back() != ' ')
            line += ' ';
    }
    return line;
}

// The journey program on a private display over a folder of its own, with a
// CT study of patient PGRD (pydicom) and the template `template_id` already
// in the program's template folder with the edit page given (more files of
// that folder are made by `extra` once it exists).  Members end in reverse
// order: the program, then the display, then the folder.
struct guards_session
{
    template <typename Extra>
    void start(const std::string& template_id, const std::string& edit_page, Extra extra)
    {
        out = output_folder();
        char pattern[] = "/tmp/vemi_e2e_report_guards_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        remover.path = root = fs::path(pattern);
        fs::create_directories(root / "DICOMIMG");
        fs::create_directories(root / "temporary");
        const fs::path version = root / "app" / "Report templates" / template_id / "1.0";
        edit = version / "edit";
        fs::create_directories(edit);
        fs::create_directories(version / "read");
        std::ofstream(edit / "index.html") << edit_page;
        std::ofstream(version / "read" / "index.html") << edit_page;
        std::ofstream(version / "download_completed") << "";
        extra(edit);
        ASSERT_TRUE(run_python(ct_study_script("PGRD", "GUARD^GIL", "20240105", "((1, '100000', [300, 600]),)"),
                               root.string(), (root / "DICOMIMG").string()));
        std::error_code error;
        fs::copy_file(fs::path(VEMI_EXECUTABLE).parent_path() / "site_user_preferences.cfg",
                      root / "app" / "site_user_preferences.cfg", error);
        ASSERT_FALSE(error) << error.message();

        ASSERT_TRUE(x.open("1280x1024x24")) << "Xvfb did not start";
        display = x.display.get();
        // The page engine refuses to start its sandbox for root (as the
        // tests run here); the program inherits these.
        const bool unsandboxed = ::getuid() == 0 && !std::getenv("QTWEBENGINE_DISABLE_SANDBOX");
        if (unsandboxed)
            ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
        const std::string temporary_before = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
        ::setenv("TMPDIR", (root / "temporary").c_str(), 1);
        ::setenv("VEMI_JOURNEY_FOLDER", root.c_str(), 1);
        ::setenv("VEMI_JOURNEY_PATIENT", "PGRD", 1);
        ::setenv("VEMI_JOURNEY_TEMPLATE", template_id.c_str(), 1);
        sent_log = root / "sent.txt";
        ::setenv("VEMI_JOURNEY_LOG", sent_log.c_str(), 1);
        errors = (out / ("report_guards_" + template_id + "_stderr.txt")).string();
        program.adopt(start_with_errors(VEMI_REPORT_JOURNEY_PROGRAM, x.name, errors));
        if (unsandboxed)
            ::unsetenv("QTWEBENGINE_DISABLE_SANDBOX");
        for (const char* name : {"VEMI_JOURNEY_TEMPLATE", "VEMI_JOURNEY_LOG", "VEMI_JOURNEY_PATIENT",
                                 "VEMI_JOURNEY_FOLDER"})
            ::unsetenv(name);
        if (temporary_before.empty())
            ::unsetenv("TMPDIR");
        else
            ::setenv("TMPDIR", temporary_before.c_str(), 1);
        ASSERT_GT(program.pid(), 0);
        ASSERT_TRUE(poll_until([&] { return (frame = find_window(display, "VEMI")) != 0; }, 30s));
        std::this_thread::sleep_for(5s);
        ASSERT_FALSE(program.wait_for(10ms).has_value()) << "the program ended: " << read_file(errors);
    }

    // File > Create a Report: the Reports window, its place and size.
    void create_report()
    {
        const int before = guards_mapped_windows(display);
        click_at(x, guards_file_menu_x, 8);
        if (!poll_until([&] { return guards_mapped_windows(display) > before; }, 20s))
            ADD_FAILURE() << "the File menu did not open";
        std::this_thread::sleep_for(300ms);
        click_at(x, guards_item_x, guards_create_y);
        ASSERT_TRUE(poll_until([&] { return (reports = find_window(display, "Reports")) != 0; }, 20s))
            << "Create a Report opened no window";
        XGetWindowAttributes(display, reports, &a);
        Window child = 0;
        XTranslateCoordinates(display, reports, DefaultRootWindow(display), 0, 0, &left, &top, &child);
    }

    void press(int from_right) { click_at(x, left + a.width - from_right, top + guards_buttons_dy); }

    // Waits until the screen's rectangle read by `read` shows `text`; the
    // screenshot of that moment stays in `shot`.
    template <typename Read>
    bool wait_for_text(const std::string& text, const std::string& shot, Read read,
                       std::chrono::milliseconds limit = 60s)
    {
        std::string seen;
        const bool shown = poll_until(
            [&] {
                if (screenshot(x.name, shot) != 0)
                    return false;
                seen = guards_one_line(read(shot));
                return seen.find(text) != std::string::npos;
            },
            limit);
        if (!shown)
            ADD_FAILURE() << "never shown: \"" << text << "\", read: " << seen;
        return shown;
    }
    bool wait_for_status(const std::string& status, const std::string& shot)
    {
        return wait_for_text(status, shot,
                             [&](const std::string& s) { return read_screen_text(s, left, top, a.width, 130, 11); });
    }
    bool wait_for_page_text(const std::string& text, const std::string& shot)
    {
        return wait_for_text(text, shot,
                             [&](const std::string& s) { return read_screen_text(s, left, top + 130, a.width, 200); });
    }

    // Quits through the frame's question: the program ends with status 0.
    void quit()
    {
        const std::optional<int> status = quit_through_question(x, frame, program);
        ASSERT_TRUE(status.has_value()) << "the program did not end";
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
    }

    std::string command_output(const std::string& command)
    {
        const fs::path file = root / "command_output.txt";
        run_shell(command + " > '" + file.string() + "' 2>&1");
        return read_file(file.string());
    }

    struct folder_remover
    {
        fs::path path;
        ~folder_remover()
        {
            std::error_code error;
            if (!path.empty())
                fs::remove_all(path, error);
        }
    } remover;
    fs::path out, root, edit, sent_log;
    std::string errors;
    x_display x;
    Display* display = nullptr;
    child_process program;
    Window frame = 0, reports = 0;
    XWindowAttributes a{};
    int left = 0, top = 0;
};

bool guards_can_run(std::string& missing)
{
    missing = missing_study_writer_or_reader();
    return missing.empty();
}

TEST(report_page_guards_screen, a_page_that_refers_to_fifos_loads_and_the_program_still_ends)
{
    if (std::string missing; !guards_can_run(missing))
        GTEST_SKIP() << missing;
    guards_session s;
    ASSERT_NO_FATAL_FAILURE(s.start(
        "FIFO",
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><link rel=\"stylesheet\" href=\"pipe.css\"></head>\n"
        "<body><p>Pipe page</p><p>Patient: <input type=\"text\" size=\"40\" id=\"OSDBP_NAME|OSDBP_ID\"></p>\n"
        "<img src=\"pipe.png\" width=\"96\" height=\"64\" alt=\"\"></body></html>\n",
        [](const fs::path& edit) {
            for (const char* name : {"pipe.png", "pipe.css"})
                ASSERT_EQ(::mkfifo((edit / name).c_str(), 0600), 0) << name;
        }));
    const fs::path& out = s.out;

    ASSERT_NO_FATAL_FAILURE(s.create_report());
    ASSERT_TRUE(s.wait_for_status("Status: Editing", (out / "report_guards_fifo_0_editing.png").string()));
    // The page's load ended: the report window filled its patient field.
    EXPECT_TRUE(s.wait_for_page_text("PGRD", (out / "report_guards_fifo_1_filled.png").string()))
        << "the page that refers to FIFOs was never filled";

    // Complete saves the report (the page reads back), and the program
    // ends when asked, the page's FIFOs still there, never written to.
    s.press(guards_complete_from_right);
    ASSERT_TRUE(s.wait_for_status("Status: Completed", (out / "report_guards_fifo_2_completed.png").string()));
    ASSERT_NO_FATAL_FAILURE(s.quit());
    EXPECT_EQ(read_file(s.sent_log.string()), "import report 1\n");
    for (const char* name : {"pipe.png", "pipe.css"}) {
        struct stat found{};
        EXPECT_TRUE(::stat((s.edit / name).c_str(), &found) == 0 && S_ISFIFO(found.st_mode)) << name;
    }
}

TEST(report_page_guards_screen, control_characters_of_a_page_are_left_out_of_the_saved_report)
{
    if (std::string missing; !guards_can_run(missing))
        GTEST_SKIP() << missing;
    guards_session s;
    ASSERT_NO_FATAL_FAILURE(s.start(
        "CONTROLS",
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"></head><body>\n"
        "<p>Patient: <input type=\"text\" id=\"OSDBP_NAME|OSDBP_ID\"></p>\n"
        "<p>Findings: <textarea id=\"OSELT_FINDINGS\" rows=\"3\" cols=\"60\"></textarea></p>\n"
        "<script>function vemi_on_load() { const f = document.getElementById(\"OSELT_FINDINGS\");\n"
        "  if (f.value === \"\") f.value = \"Pasted\\u000Btext\\u0001 \"; }</script>\n"
        "</body></html>\n",
        [](const fs::path&) {}));
    const fs::path& out = s.out;

    ASSERT_NO_FATAL_FAILURE(s.create_report());
    ASSERT_TRUE(s.wait_for_status("Status: Editing", (out / "report_guards_controls_0_editing.png").string()));
    ASSERT_TRUE(s.wait_for_page_text("Pasted", (out / "report_guards_controls_0_editing.png").string()));
    click_at(s.x, s.left + guards_findings_dx, s.top + guards_findings_dy);
    std::this_thread::sleep_for(500ms);
    ASSERT_EQ(xdo(s.x, "key ctrl+End"), 0);
    ASSERT_EQ(xdo(s.x, "type --delay 40 'typed words'"), 0);
    ASSERT_TRUE(s.wait_for_page_text("typed words", (out / "report_guards_controls_1_typed.png").string()));

    // Complete: saved, the saved file read by an XML 1.0 reader.
    s.press(guards_complete_from_right);
    ASSERT_TRUE(s.wait_for_status("Status: Completed", (out / "report_guards_controls_2_completed.png").string()));
    std::ofstream(s.root / "read_findings.py")
        << "import glob, os, sys, xml.etree.ElementTree as ET\n"
           "for path in glob.glob(os.path.join(sys.argv[1], 'vemi-*', 'proc-*', 'OSTMP_*', 'data.xml')):\n"
           "    top = list(ET.parse(path).getroot())\n"
           "    items = list(top[[e.text for e in top].index('Data') + 1])\n"
           "    for key, value in zip(items[0::2], items[1::2]):\n"
           "        if key.text == 'OSELT_FINDINGS':\n"
           "            print(ascii(value.text))\n";
    std::string findings;
    EXPECT_TRUE(poll_until(
        [&] {
            findings = s.command_output("/usr/bin/python3 '" + (s.root / "read_findings.py").string() + "' '" +
                                        (s.root / "temporary").string() + "'");
            return findings.find("typed words") != std::string::npos;
        },
        30s))
        << findings;
    EXPECT_EQ(findings, "'Pasted text typed words'\n");

    // Modify shows the saved text again.
    s.press(guards_modify_from_right);
    ASSERT_TRUE(s.wait_for_status("Status: Editing", (out / "report_guards_controls_3_modifying.png").string()));
    EXPECT_TRUE(s.wait_for_page_text("Pasted text typed words",
                                     (out / "report_guards_controls_3_modifying.png").string()));

    ASSERT_NO_FATAL_FAILURE(s.quit());
    // The source received the report completed.
    EXPECT_EQ(read_file(s.sent_log.string()), "import report 1\n");
}

} // namespace
