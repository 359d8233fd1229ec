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
#include <string>

#include <sys/stat.h>

// Last: they bring Xlib, whose macros clash with other headers.
#include "report_journey_session.h"

namespace {

using namespace vemi::testing::e2e;
namespace fs = std::filesystem;

// The journey program with a CT study of patient PGRD (pydicom) and the
// template `template_id` already in the program's template folder with the
// edit page given (more files of that folder are made by `extra` once it
// exists).
struct guards_session : report_journey_session
{
    template <typename Extra>
    void start(const std::string& template_id, const std::string& edit_page, Extra extra)
    {
        report_journey_session::start({"report_guards", "PGRD", "GUARD^GIL", template_id}, [&](const fs::path& root) {
            const fs::path version = root / "app" / "Report templates" / template_id / "1.0";
            edit = version / "edit";
            fs::create_directories(edit);
            fs::create_directories(version / "read");
            std::ofstream(edit / "index.html") << edit_page;
            std::ofstream(version / "read" / "index.html") << edit_page;
            std::ofstream(version / "download_completed") << "";
            extra(edit);
        });
    }

    fs::path edit;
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

    ASSERT_NO_FATAL_FAILURE(s.open_reports());
    ASSERT_TRUE(s.wait_for_status("Status: Editing", (out / "report_guards_fifo_0_editing.png").string()));
    // The page's load ended: the report window filled its patient field.
    EXPECT_TRUE(s.wait_for_page_text("PGRD", (out / "report_guards_fifo_1_filled.png").string(), 60s))
        << "the page that refers to FIFOs was never filled";

    // Complete saves the report (the page reads back), and the program
    // ends when asked, the page's FIFOs still there, never written to.
    s.press(reports_complete_from_right);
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

    ASSERT_NO_FATAL_FAILURE(s.open_reports());
    ASSERT_TRUE(s.wait_for_status("Status: Editing", (out / "report_guards_controls_0_editing.png").string()));
    ASSERT_TRUE(s.wait_for_page_text("Pasted", (out / "report_guards_controls_0_editing.png").string(), 60s));
    ASSERT_NO_FATAL_FAILURE(s.type_findings("typed words"));
    ASSERT_TRUE(s.wait_for_page_text("typed words", (out / "report_guards_controls_1_typed.png").string(), 60s));

    // Complete: saved, the saved file read by an XML 1.0 reader.
    s.press(reports_complete_from_right);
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
    s.press(reports_modify_from_right);
    ASSERT_TRUE(s.wait_for_status("Status: Editing", (out / "report_guards_controls_3_modifying.png").string()));
    EXPECT_TRUE(s.wait_for_page_text("Pasted text typed words",
                                     (out / "report_guards_controls_3_modifying.png").string(), 60s));

    ASSERT_NO_FATAL_FAILURE(s.quit());
    // The source received the report completed.
    EXPECT_EQ(read_file(s.sent_log.string()), "import report 1\n");
}

} // namespace
