#pragma once

// The journey program over a source that serves reports (tests/e2e_programs/
// report_journey.cpp) on a private display over a folder of its own, with a
// CT study (pydicom); the Reports window once File > "Create a Report" opened
// it, and the steps the report journeys take in it.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

// Last: it brings Xlib (through x_session.h), whose macros clash with other headers.
#include "journey_screen.h"

namespace vemi::testing::e2e {

// Screen positions at display scale 1 on a 1280 x 1024 screen: the viewer's
// File menu and its report items; in the Reports window the Findings box
// (from its top left) and the toolbar buttons (from its top right).
constexpr int reports_file_menu_x = 53, reports_item_x = 90;
constexpr int reports_create_y = 185, reports_send_images_y = 208;
constexpr int reports_findings_dx = 180, reports_findings_dy = 185;
constexpr int reports_buttons_dy = 94;
constexpr int reports_modify_from_right = 391, reports_complete_from_right = 281, reports_print_from_right = 61;

// The number of mapped top-level windows (a popup menu is one).
inline int mapped_top_level_windows(Display* display)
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

// `text` with each run of white space made one space (a field wraps its
// text over lines).
inline std::string one_line(const std::string& text)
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

// What a report journey starts the program with.
struct report_journey_start
{
    // Names the temporary folder and the standard error file
    // (<name>_<template>_stderr.txt in the output folder).
    std::string name;
    std::string patient_id, patient_name;
    // The template the source offers.
    std::string template_id;
    // The page engine's start-up notes (how it draws) go to standard error.
    bool engine_notes = false;
};

// The journey program with a CT study of the patient given and the source
// offering the template given; `prepare` adds to the folder (its root given)
// before the program starts.  Members end in reverse order: the program,
// then the display, then the folder.
struct report_journey_session
{
    template <typename Prepare>
    void start(const report_journey_start& how, Prepare prepare)
    {
        out = output_folder();
        std::string pattern = "/tmp/vemi_e2e_" + how.name + "_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        remover.path = root = std::filesystem::path(pattern);
        std::filesystem::create_directories(root / "DICOMIMG");
        std::filesystem::create_directories(root / "app");
        std::filesystem::create_directories(root / "temporary");
        prepare(root);
        ASSERT_TRUE(run_python(ct_study_script(how.patient_id, how.patient_name, "20240105",
                                               "((1, '100000', [300, 600]),)"),
                               root.string(), (root / "DICOMIMG").string()));
        std::error_code error;
        std::filesystem::copy_file(std::filesystem::path(VEMI_EXECUTABLE).parent_path() / "site_user_preferences.cfg",
                                   root / "app" / "site_user_preferences.cfg", error);
        ASSERT_FALSE(error) << error.message();
        pdf = root / "report.pdf";
        sent_log = root / "sent.txt";

        ASSERT_TRUE(x.open("1280x1024x24")) << "Xvfb did not start";
        display = x.display.get();
        // The program inherits these; the page engine refuses to start its
        // sandbox for root (as the tests run here).
        const bool unsandboxed = ::getuid() == 0 && !std::getenv("QTWEBENGINE_DISABLE_SANDBOX");
        if (unsandboxed)
            ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
        const std::string temporary_before = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
        ::setenv("TMPDIR", (root / "temporary").c_str(), 1);
        ::setenv("VEMI_JOURNEY_FOLDER", root.c_str(), 1);
        ::setenv("VEMI_JOURNEY_PATIENT", how.patient_id.c_str(), 1);
        ::setenv("VEMI_JOURNEY_PDF", pdf.c_str(), 1);
        ::setenv("VEMI_JOURNEY_TEMPLATE", how.template_id.c_str(), 1);
        ::setenv("VEMI_JOURNEY_LOG", sent_log.c_str(), 1);
        if (how.engine_notes)
            ::setenv("QT_LOGGING_RULES", "qt.webenginecontext=true", 1);
        errors = (out / (how.name + "_" + how.template_id + "_stderr.txt")).string();
        program.adopt(start_with_errors(VEMI_REPORT_JOURNEY_PROGRAM, x.name, errors));
        if (unsandboxed)
            ::unsetenv("QTWEBENGINE_DISABLE_SANDBOX");
        if (how.engine_notes)
            ::unsetenv("QT_LOGGING_RULES");
        for (const char* name : {"VEMI_JOURNEY_TEMPLATE", "VEMI_JOURNEY_LOG", "VEMI_JOURNEY_PDF",
                                 "VEMI_JOURNEY_PATIENT", "VEMI_JOURNEY_FOLDER"})
            ::unsetenv(name);
        if (temporary_before.empty())
            ::unsetenv("TMPDIR");
        else
            ::setenv("TMPDIR", temporary_before.c_str(), 1);
        ASSERT_GT(program.pid(), 0);
        ASSERT_TRUE(poll_until([&] { return (frame = find_window(display, "VEMI")) != 0; }, 30s));
        wait_until_still(display, 1000ms, 30s);
        ASSERT_FALSE(program.wait_for(10ms).has_value()) << "the program ended: " << read_file(errors);
    }
    void start(const report_journey_start& how)
    {
        start(how, [](const std::filesystem::path&) {});
    }

    // File > an item: the item is clicked once the menu is shown, however
    // long a busy machine takes to show it.
    void menu_item(int y)
    {
        const int before = mapped_top_level_windows(display);
        click_at(x, reports_file_menu_x, 8);
        if (!poll_until([&] { return mapped_top_level_windows(display) > before; }, 20s))
            ADD_FAILURE() << "the File menu did not open";
        wait_until_still(display);
        click_at(x, reports_item_x, y);
    }

    // File > Create a Report: the Reports window, its place and size.
    void open_reports()
    {
        menu_item(reports_create_y);
        ASSERT_TRUE(poll_until([&] { return (reports = find_window(display, "Reports")) != 0; }, 20s))
            << "Create a Report opened no window";
        XGetWindowAttributes(display, reports, &a);
        Window child = 0;
        XTranslateCoordinates(display, reports, DefaultRootWindow(display), 0, 0, &left, &top, &child);
    }

    void press(int from_right) { click_at(x, left + a.width - from_right, top + reports_buttons_dy); }
    std::string status_text(const std::string& shot) { return read_screen_text(shot, left, top, a.width, 130, 11); }
    // The page's text below the toolbar.
    std::string page_text(const std::string& shot) { return read_screen_text(shot, left, top + 130, a.width, 200); }

    // Waits until the window's status reads `status`; the screenshot of
    // that moment stays in `shot`.
    bool wait_for_status(const std::string& status, const std::string& shot)
    {
        std::string read;
        const bool shown = poll_until(
            [&] {
                if (screenshot(x.name, shot) != 0)
                    return false;
                read = status_text(shot);
                return read.find(status) != std::string::npos;
            },
            60s);
        if (!shown)
            ADD_FAILURE() << "the status never read \"" << status << "\": " << read;
        return shown;
    }

    // Waits until the page shows `text` (white space made single spaces);
    // the screenshot of that moment stays in `shot`.
    bool wait_for_page_text(const std::string& text, const std::string& shot, std::chrono::milliseconds limit = 30s)
    {
        std::string read;
        const bool shown = poll_until(
            [&] {
                if (screenshot(x.name, shot) != 0)
                    return false;
                read = one_line(page_text(shot));
                return read.find(text) != std::string::npos;
            },
            limit);
        if (!shown)
            ADD_FAILURE() << "the page never showed \"" << text << "\": " << read;
        return shown;
    }

    // Clicks into the findings box and types `text` at its end.
    void type_findings(const std::string& text)
    {
        click_at(x, left + reports_findings_dx, top + reports_findings_dy);
        wait_until_still(display);
        ASSERT_EQ(xdo(x, "key ctrl+End"), 0);
        ASSERT_EQ(xdo(x, "type --delay 40 '" + text + "'"), 0);
    }

    // What a shell command writes on its standard output, through a file
    // in the folder.
    std::string command_output(const std::string& command)
    {
        const std::filesystem::path file = root / "command_output.txt";
        run_shell(command + " > '" + file.string() + "'");
        return read_file(file.string());
    }

    // Quits through the frame's question: the program ends with status 0.
    void quit()
    {
        const std::optional<int> status = quit_through_question(x, frame, program);
        ASSERT_TRUE(status.has_value()) << "the program did not end";
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
    }

    struct folder_remover
    {
        std::filesystem::path path;
        ~folder_remover()
        {
            std::error_code error;
            if (!path.empty())
                std::filesystem::remove_all(path, error);
        }
    } remover;
    std::filesystem::path out, root, pdf, sent_log;
    std::string errors;
    x_display x;
    Display* display = nullptr;
    child_process program;
    Window frame = 0, reports = 0;
    XWindowAttributes a{};
    int left = 0, top = 0;
};

} // namespace vemi::testing::e2e
