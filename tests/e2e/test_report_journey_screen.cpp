// The report window's whole journey in the program over a source that serves
// reports (tests/e2e_programs/report_journey.cpp): a CT study (pydicom) shown
// in the viewer page; File > "Create a Report" shows the template's edit
// page; text typed into its Findings box; Complete reads the report back
// ("Status: Completed"); Modify, a click on an image box and File > "Send
// Images to the Report" put the image's picture into the page's first empty
// slot; Complete again, and the toolbar's Print writes the PDF file the
// print dialog is answered with.  The saved "data.xml" (xml.etree), the
// picture (identify), the PDF (pdftotext) and the statuses the source
// received are read back; five more reports overflow the history row of a
// narrowed window.  Screenshots go to
// e2e_output as report_journey_*.png.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <unistd.h>

// Last: they bring Xlib, whose macros clash with other headers.
#include "report_journey_session.h"

namespace {

using namespace vemi::testing::e2e;
namespace fs = std::filesystem;

// A point of the left image box that the Reports window leaves uncovered
// (display scale 1 on a 1280 x 1024 screen).
constexpr int journey_image_box_x = 160, journey_image_box_y = 880;

// Python (xml.etree) printing, for the saved "data.xml" of the report whose
// Findings hold the typed text under the folder given: "findings=<text>",
// "image=<path of slot 1>" and the picture's full path.
const char* const read_report_data_script =
    "import glob, os, sys, xml.etree.ElementTree as ET\n"
    "for path in glob.glob(os.path.join(sys.argv[1], 'vemi-*', 'proc-*', 'OSTMP_*', 'data.xml')):\n"
    "    values = {}\n"
    "    for d in ET.parse(path).getroot().iter('dict'):\n"
    "        items = list(d)\n"
    "        for key, value in zip(items[0::2], items[1::2]):\n"
    "            if value.tag == 'string':\n"
    "                values[key.text] = value.text or ''\n"
    "    if values.get('OSELT_FINDINGS') == sys.argv[2]:\n"
    "        print('findings=' + values['OSELT_FINDINGS'])\n"
    "        print('image=' + values.get('OSELT_IMG_1', ''))\n"
    "        print('picture=' + os.path.join(os.path.dirname(path), values.get('OSELT_IMG_1', '')))\n";

std::string line_value(const std::string& text, const std::string& key)
{
    const auto at = text.find(key + "=");
    if (at == std::string::npos)
        return {};
    const auto start = at + key.size() + 1;
    return text.substr(start, text.find('\n', start) - start);
}

// The page engine drew in software and never used the GPU, which a
// virtual display lacks: its start-up notes name GL as disabled.
// Standard error holds nothing else but the engine's note that it runs
// without its sandbox (as root).
void check_standard_error(const std::string& errors)
{
    std::string error_text = read_file(errors);
    const std::size_t notes = error_text.find("qt.webenginecontext:");
    ASSERT_NE(notes, std::string::npos) << error_text.substr(0, 2000);
    const std::size_t parameters = error_text.find("Init Parameters:", notes);
    ASSERT_NE(parameters, std::string::npos) << error_text.substr(0, 2000);
    EXPECT_NE(error_text.substr(notes, parameters - notes).find("GL Type: disabled"), std::string::npos)
        << error_text.substr(notes, parameters - notes);
    EXPECT_NE(error_text.find("  *  disable-gpu", parameters), std::string::npos)
        << error_text.substr(notes, 2000);
    std::size_t notes_end = error_text.find("\n\n", parameters);
    notes_end = notes_end == std::string::npos ? error_text.size() : notes_end;
    while (notes_end < error_text.size() && error_text[notes_end] == '\n')
        ++notes_end;
    error_text.erase(notes, notes_end - notes);
    for (std::size_t at; (at = error_text.find("Sandboxing disabled by user.\n")) != std::string::npos;)
        error_text.erase(at, 29);
    EXPECT_EQ(error_text, "") << error_text.substr(0, 2000);
}

bool journey_can_run(std::string& missing)
{
    if (!has_pydicom())
        missing = "pydicom is missing";
    else if (!has_tesseract())
        missing = "tesseract is missing";
    else if (std::system("command -v pdftotext >/dev/null 2>&1") != 0)
        missing = "pdftotext is missing";
    return missing.empty();
}

TEST(report_journey_screen, create_type_complete_send_images_and_print)
{
    if (std::string missing; !journey_can_run(missing))
        GTEST_SKIP() << missing;
    report_journey_session s;
    ASSERT_NO_FATAL_FAILURE(s.start({"report_journey", "PJRN", "JOURNEY^JO", "IMAGES", true}));
    const fs::path& out = s.out;
    const fs::path& root = s.root;
    const fs::path& pdf = s.pdf;

    // File > Create a Report: the Reports window with the edit page.
    ASSERT_NO_FATAL_FAILURE(s.open_reports());
    // The page is loaded (and its fields take keys) once the status says
    // the report is being edited.
    ASSERT_TRUE(s.wait_for_status("Status: Editing", (out / "report_journey_0_loaded.png").string()));

    const std::string typed = "Journey findings typed";
    ASSERT_NO_FATAL_FAILURE(s.type_findings(typed));
    // The typed text is in the field before the report is completed (the
    // field wraps it beside its label: each line is looked for).
    const std::string editing_shot = (out / "report_journey_1_editing.png").string();
    EXPECT_TRUE(poll_until(
        [&] {
            if (screenshot(s.x.name, editing_shot) != 0)
                return false;
            const std::string shown = s.page_text(editing_shot);
            return shown.find("Journey findings") != std::string::npos && shown.find("typed") != std::string::npos;
        },
        30s))
        << "the typed text is not shown";

    // Complete: saved and shown in reading mode with the typed text.
    s.press(reports_complete_from_right);
    const std::string reading_shot = (out / "report_journey_2_reading.png").string();
    ASSERT_TRUE(s.wait_for_status("Status: Completed", reading_shot));
    EXPECT_TRUE(s.wait_for_page_text(typed, reading_shot)) << "the completed report does not show the typed text";

    // Modify, select the left image box, File > Send Images to the Report.
    s.press(reports_modify_from_right);
    ASSERT_TRUE(s.wait_for_status("Status: Editing", (out / "report_journey_2_modifying.png").string()));
    click_at(s.x, journey_image_box_x, journey_image_box_y);
    wait_until_still(s.display);
    s.menu_item(reports_send_images_y);
    wait_until_still(s.display, 1000ms);
    ASSERT_EQ(screenshot(s.x.name, (out / "report_journey_3_image_sent.png").string()), 0);
    s.press(reports_complete_from_right);
    ASSERT_TRUE(s.wait_for_status("Status: Completed", (out / "report_journey_3_completed.png").string()));

    // The saved data names the picture once the save has written it.
    std::ofstream(root / "read_data.py") << read_report_data_script;
    std::string data;
    poll_until(
        [&] {
            data = s.command_output("/usr/bin/python3 '" + (root / "read_data.py").string() + "' '" +
                                    (root / "temporary").string() + "' '" + typed + "'");
            return line_value(data, "image").rfind("images/", 0) == 0;
        },
        30s);
    EXPECT_EQ(line_value(data, "findings"), typed) << data;
    const std::string image = line_value(data, "image");
    EXPECT_EQ(image.rfind("images/", 0), 0u) << data;
    EXPECT_EQ(image.substr(image.size() >= 4 ? image.size() - 4 : 0), ".png") << data;
    // The template's pictures are 96 x 64 ("vemi_image_size").
    const std::string picture = line_value(data, "picture");
    EXPECT_EQ(s.command_output("identify -format '%m %wx%h' '" + picture + "'"), "PNG 96x64") << data;

    // Print: the print dialog answered with the PDF file.
    s.press(reports_print_from_right);
    ASSERT_TRUE(poll_until([&] { return fs::exists(pdf) && fs::file_size(pdf) > 0; }, 40s)) << "no PDF printed";
    // The file appears when the job starts writing it; it is read once whole.
    std::string printed;
    poll_until([&] { return (printed = s.command_output("pdftotext '" + pdf.string() + "' -")).find(typed) != std::string::npos; },
               40s);
    EXPECT_NE(printed.find(typed), std::string::npos) << printed;
    ASSERT_EQ(screenshot(s.x.name, (out / "report_journey_4_printed.png").string()), 0);

    // Five more reports, each created and completed, in a window narrowed
    // to 700 pixels: the history row overflows.
    for (int more = 0; more < 5; ++more) {
        s.menu_item(reports_create_y);
        const std::string shot = (out / "report_journey_4_more.png").string();
        ASSERT_TRUE(s.wait_for_status("Status: Editing", shot)) << "report " << more + 2;
        s.press(reports_complete_from_right);
        ASSERT_TRUE(s.wait_for_status("Status: Completed", shot)) << "report " << more + 2;
    }
    run_shell("DISPLAY=" + s.x.name + " xdotool windowsize " + std::to_string(s.reports) + " 700 " +
              std::to_string(s.a.height));
    wait_until_still(s.display, 1000ms);
    ASSERT_EQ(screenshot(s.x.name, (out / "report_journey_5_history.png").string()), 0);

    ASSERT_NO_FATAL_FAILURE(s.quit());
    // The source received the first report completed (status 1), then
    // modified and completed again with its picture, then the five others.
    const std::string sent = read_file(s.sent_log.string());
    EXPECT_EQ(sent.rfind("import report 1\nmodify report 1\nimport report 1\n", 0), 0u) << sent;
    check_standard_error(s.errors);
}

// Python printing the findings of each saved "data.xml" under the folder
// given that hold the text given (the file's own text: its findings may
// hold a control character, which an XML reader refuses), as the code
// points written in hexadecimal.
const char* const read_raw_findings_script =
    "import glob, os, re, sys\n"
    "def unescape(text):\n"
    "    text = re.sub(r'&#(x?)([0-9a-fA-F]+);', lambda m: chr(int(m.group(2), 16 if m.group(1) else 10)), text)\n"
    "    for entity, c in (('&lt;', '<'), ('&gt;', '>'), ('&quot;', '\"'), ('&apos;', \"'\"), ('&amp;', '&')):\n"
    "        text = text.replace(entity, c)\n"
    "    return text\n"
    "for path in glob.glob(os.path.join(sys.argv[1], 'vemi-*', 'proc-*', 'OSTMP_*', 'data.xml')):\n"
    "    text = open(path, encoding='utf-8').read()\n"
    "    m = re.search(r'<key>OSELT_FINDINGS</key>\\s*<string>(.*?)</string>', text, re.S)\n"
    "    if m and sys.argv[2] in m.group(1):\n"
    "        print(' '.join('%x' % ord(c) for c in unescape(m.group(1))))\n";

// The code points of `text` as read_raw_findings_script prints them.
std::string code_points(const std::u32string& text)
{
    std::string out;
    char one[16];
    for (const char32_t c : text) {
        std::snprintf(one, sizeof one, "%s%x", out.empty() ? "" : " ", static_cast<unsigned>(c));
        out += one;
    }
    return out;
}

// The centre on the screen of the first word `word` Tesseract reads in the
// screen's rectangle (x, y, width, height) of `shot`; nothing when it reads
// none.
std::optional<std::pair<int, int>> word_centre(const std::string& shot, int x, int y, int width, int height,
                                               const std::string& word)
{
    const std::string crop = shot + ".words.png";
    if (std::system(("convert '" + shot + "' -crop " + std::to_string(width) + "x" + std::to_string(height) + "+" +
                     std::to_string(x) + "+" + std::to_string(y) +
                     " +repage -resize 300% -channel R -separate +channel -negate -threshold 50% '" + crop + "'")
                        .c_str()) != 0)
        return std::nullopt;
    const std::string words = shot + ".words";
    const int status = std::system(("OMP_THREAD_LIMIT=1 timeout 120 tesseract '" + crop + "' '" + words +
                                    "' --psm 11 tsv >/dev/null 2>&1")
                                       .c_str());
    std::remove(crop.c_str());
    if (status != 0)
        return std::nullopt;
    std::istringstream table(read_file(words + ".tsv"));
    std::remove((words + ".tsv").c_str());
    // Columns: level, page, block, paragraph, line, word, left, top, width,
    // height, confidence, text (pixels of the enlarged crop).
    for (std::string line; std::getline(table, line);) {
        std::istringstream row(line);
        std::string cell;
        std::vector<std::string> cells;
        while (std::getline(row, cell, '\t'))
            cells.push_back(cell);
        if (cells.size() == 12 && cells[11] == word)
            return std::make_pair(x + (std::atoi(cells[6].c_str()) + std::atoi(cells[8].c_str()) / 2) / 3,
                                  y + (std::atoi(cells[7].c_str()) + std::atoi(cells[9].c_str()) / 2) / 3);
    }
    return std::nullopt;
}

// Template "TYPED": a new report's findings begin with half a surrogate pair
// before a control character (as pasted text may), and a "#" typed into them
// keeps the page busy for a minute.  The user types after the mark and
// completes: the report is saved and shown with its text, the half pair as
// U+FFFD and the control character left out (XML cannot hold it).  Modify, more text typed ending in "#", then File > "Create
// a Report" while the page cannot be read: the program asks before leaving
// the report; Cancel stays on it, and once the page answers again Complete
// saves the text typed before it stopped.
TEST(report_journey_screen, typed_text_survives_a_page_with_half_a_surrogate_pair_and_a_page_that_stops_answering)
{
    if (std::string missing; !journey_can_run(missing))
        GTEST_SKIP() << missing;
    report_journey_session s;
    ASSERT_NO_FATAL_FAILURE(s.start({"report_journey", "PJRN", "JOURNEY^JO", "TYPED", true}));
    const fs::path& out = s.out;

    ASSERT_NO_FATAL_FAILURE(s.open_reports());
    ASSERT_TRUE(s.wait_for_status("Status: Editing", (out / "report_typed_0_loaded.png").string()));
    ASSERT_TRUE(s.wait_for_page_text("Mark", (out / "report_typed_0_loaded.png").string()));
    const std::string typed = "Lone findings typed";
    ASSERT_NO_FATAL_FAILURE(s.type_findings(typed));
    ASSERT_TRUE(s.wait_for_page_text(typed, (out / "report_typed_1_editing.png").string()));

    // Complete reads the page back: saved, and the read page shows it.
    s.press(reports_complete_from_right);
    ASSERT_TRUE(s.wait_for_status("Status: Completed", (out / "report_typed_2_completed.png").string()))
        << "the page holding half a surrogate pair was not saved";
    EXPECT_TRUE(s.wait_for_page_text(typed, (out / "report_typed_2_completed.png").string()));
    std::ofstream(s.root / "read_findings.py") << read_raw_findings_script;
    const auto saved_findings = [&](const std::string& wanted) {
        return s.command_output("/usr/bin/python3 '" + (s.root / "read_findings.py").string() + "' '" +
                                (s.root / "temporary").string() + "' '" + wanted + "'");
    };
    EXPECT_EQ(saved_findings(typed), code_points(U"Mark \uFFFD Lone findings typed") + "\n");

    // Modify; more text, its "#" keeps the page busy.
    s.press(reports_modify_from_right);
    ASSERT_TRUE(s.wait_for_status("Status: Editing", (out / "report_typed_3_modifying.png").string()));
    ASSERT_TRUE(s.wait_for_page_text(typed, (out / "report_typed_3_modifying.png").string()));
    ASSERT_NO_FATAL_FAILURE(s.type_findings(" and more#"));
    ASSERT_TRUE(s.wait_for_page_text("Page busy", (out / "report_typed_4_busy.png").string()));

    // File > Create a Report: the page cannot be read, and leaving it asks.
    s.menu_item(reports_create_y);
    Window question = 0;
    ASSERT_TRUE(poll_until([&] { return (question = other_window_named(s.display, "VEMI", s.frame)) != 0; }, 60s))
        << "leaving a page that cannot be read asked nothing";
    const std::string question_shot = (out / "report_typed_5_question.png").string();
    XWindowAttributes q{};
    int q_left = 0, q_top = 0;
    std::optional<std::pair<int, int>> cancel;
    std::string question_text;
    EXPECT_TRUE(poll_until(
        [&] {
            XGetWindowAttributes(s.display, question, &q);
            Window child = 0;
            XTranslateCoordinates(s.display, question, DefaultRootWindow(s.display), 0, 0, &q_left, &q_top, &child);
            if (screenshot(s.x.name, question_shot) != 0)
                return false;
            question_text = one_line(read_screen_text(question_shot, q_left, q_top, q.width, q.height));
            cancel = word_centre(question_shot, q_left, q_top, q.width, q.height, "Cancel");
            return question_text.find("The report has been modified.") != std::string::npos && cancel;
        },
        30s))
        << question_text;
    ASSERT_TRUE(cancel) << question_text;
    // Cancel: the report stays, with the page busy, and nothing new is made.
    click_at(s.x, cancel->first, cancel->second);
    ASSERT_TRUE(poll_until([&] { return other_window_named(s.display, "VEMI", s.frame) == 0; }, 20s))
        << "the question stayed";
    ASSERT_TRUE(s.wait_for_status("Status: Editing", (out / "report_typed_6_stayed.png").string()));

    // Once the page answers again Complete saves what was typed.
    ASSERT_TRUE(s.wait_for_page_text("Page answering again", (out / "report_typed_7_answering.png").string(), 120s));
    s.press(reports_complete_from_right);
    const std::string completed_shot = (out / "report_typed_8_completed.png").string();
    ASSERT_TRUE(s.wait_for_status("Status: Completed", completed_shot));
    EXPECT_TRUE(s.wait_for_page_text(typed + " and more", completed_shot));
    EXPECT_EQ(saved_findings("and more#"), code_points(U"Mark \uFFFD Lone findings typed and more#") + "\n");

    ASSERT_NO_FATAL_FAILURE(s.quit());
    // One report: made complete, then modified complete again.
    EXPECT_EQ(read_file(s.sent_log.string()), "import report 1\nmodify report 1\n");
    check_standard_error(s.errors);
}

} // namespace
