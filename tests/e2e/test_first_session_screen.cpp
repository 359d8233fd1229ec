// A new user's first session in the real program, at 1920 x 1080, from a
// program folder that holds only what the build writes beside vemi (no
// settings of a user, no DICOMIMG):
//  1. the left column's "+" offers "Find DICOM Files from a folder"; the
//     folder chooser takes the path of a folder with a CT series, whose
//     study is listed;
//  2. an MR copied into the folder shows after the toolbar's refresh;
//  3. a double click opens the CT; PgDn and the wheel page through it;
//  4. a window-level drag changes the grey, Image > Window Levels > Lung
//     sets the lung window;
//  5. the image texts name the patient;
//  6. the ruler measures the 100 mm between two marks; an ellipse on a
//     100 HU square gives its mean;
//  7. a scan of a larger folder cancelled mid-way keeps what it found;
//  8. File > Close All, then Quit through its question.
// Each step is checked on the screen (pixels, and texts read with
// Tesseract); the screenshots go to e2e_output/first_session_*.png, and
// standard error of the whole run may hold no toolkit warning and no
// skipped step beyond those the README lists.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <signal.h>

// Last: it brings Xlib, whose macros clash with other headers.
#include "journey_screen.h"

namespace {

using namespace vemi::testing::e2e;
namespace fs = std::filesystem;

constexpr int journey_width = 1920, journey_height = 1080;

// The CT as the fixture writes it (journey_studies.py): 256 x 256 pixels of
// 0.5 mm, window 40 / 400 stored.  Greys at that window: water (0 HU) 102,
// the 100 HU square 166; at the lung window (-600 / 1500) water is 229 and
// the square 246.
constexpr int square_grey = 166, lung_water_grey = 229, lung_square_grey = 246;
// The square: image columns and rows 120..199; the marks' centres: row 64,
// columns 28 and 228 (200 pixels, 100 mm apart).
constexpr double square_first = 120, square_size = 80;
constexpr double mark_row = 64, mark_left = 28, mark_right = 228;

// The database page at display scale 1: the scan panel's Cancel button and
// "Found:" count in the middle of the area, and the status line.
constexpr int cancel_x = 1280, cancel_y = 582;
constexpr int found_left = 900, found_right = 960, found_top = 572, found_bottom = 586;
constexpr int status_line_x = 250, status_line_y = 1025;
// The viewer page: the toolbar's window-level tool, ruler and ellipse on
// row 1; "Annotations" and its "Delete All"; "File" and its "Close All".
constexpr int toolbar_y = 37;
constexpr int window_level_tool_x = 330, ruler_x = 611, ellipse_x = 815;
constexpr int annotations_menu_x = 319, delete_all_x = 332, delete_all_y = 237;
constexpr int file_menu_x = 53;
// The page strip at the bottom: "Database" and "Viewer".
constexpr int page_strip_y = 1062, database_page_x = 930, viewer_page_x = 997;

void drag(const x_display& x, int x0, int y0, int x1, int y1)
{
    xdo(x, "mousemove " + std::to_string(x0) + " " + std::to_string(y0) + " mousedown 1");
    for (int step = 1; step <= 4; ++step)
        xdo(x, "mousemove " + std::to_string(x0 + (x1 - x0) * step / 4) + " " +
                   std::to_string(y0 + (y1 - y0) * step / 4));
    xdo(x, "mouseup 1");
}

// The numbers written just before `unit` in `text`.
std::vector<double> numbers_before(const std::string& text, const std::string& unit)
{
    std::vector<double> out;
    for (std::size_t at = text.find(unit); at != std::string::npos; at = text.find(unit, at + 1)) {
        std::size_t end = at;
        while (end > 0 && text[end - 1] == ' ')
            --end;
        std::size_t start = end;
        while (start > 0 && (std::isdigit(static_cast<unsigned char>(text[start - 1])) || text[start - 1] == '.'))
            --start;
        if (start < end)
            out.push_back(std::strtod(text.substr(start, end - start).c_str(), nullptr));
    }
    return out;
}

struct journey
{
    fs::path root, bin, studies, later, archive, out;
    x_display x;
    Display* display = nullptr;
    std::optional<child_process> program;
    std::string errors;
    std::optional<std::string> runtime_before;
    int shot_count = 0;

    bool make()
    {
        char pattern[] = "/tmp/vemi_e2e_journey_XXXXXX";
        if (::mkdtemp(pattern) == nullptr)
            return false;
        root = pattern;
        bin = root / "bin";
        studies = root / "patient studies";
        later = root / "later";
        archive = root / "archive";
        for (const fs::path& p : {bin, studies, later, archive})
            fs::create_directories(p);
        const std::string script = std::string(VEMI_E2E_SCRIPTS_DIR) + "/journey_studies.py";
        const auto write = [&](const char* what, const fs::path& where) {
            return run_shell("/usr/bin/python3 -W ignore '" + script + "' " + what + " '" + where.string() + "'") == 0;
        };
        if (!write("ct", studies) || !write("mr", later) || !write("many", archive))
            return false;
        std::error_code error;
        fs::create_hard_link(VEMI_EXECUTABLE, bin / "vemi", error);
        if (error)
            fs::copy_file(VEMI_EXECUTABLE, bin / "vemi");
        const fs::path site = fs::path(VEMI_EXECUTABLE).parent_path() / "site_user_preferences.cfg";
        if (!fs::exists(site))
            return false;
        fs::copy_file(site, bin / "site_user_preferences.cfg");
        // A desktop session's private runtime folder, which the toolkit
        // asks for.
        fs::create_directories(root / "runtime");
        fs::permissions(root / "runtime", fs::perms::owner_all, fs::perm_options::replace);
        if (const char* before = std::getenv("XDG_RUNTIME_DIR"))
            runtime_before = before;
        ::setenv("XDG_RUNTIME_DIR", (root / "runtime").c_str(), 1);
        out = output_folder();
        errors = (out / "first_session_stderr.txt").string();
        return true;
    }

    std::string shot(const std::string& name)
    {
        std::ostringstream file;
        file << (out / "first_session_").string() << ++shot_count << "_" << name << ".png";
        screenshot(x.name, file.str());
        return file.str();
    }

    // The texts in the screen's rectangle, read from a fresh screenshot.
    std::string text_in(int left, int top, int width, int height, int layout = 6)
    {
        const std::string file = (out / "first_session_reading.png").string();
        screenshot(x.name, file);
        return read_screen_text(file, left, top, width, height, layout);
    }

    void keys(const std::string& names) { xdo(x, "key --delay 150 " + names); }

    // The left column's "+", its one entry, and the folder chooser with
    // the path typed in.
    bool open_folder(const fs::path& folder)
    {
        std::optional<std::pair<int, int>> plus;
        if (!poll_until([&] { return (plus = left_column_plus(display, DefaultRootWindow(display))).has_value(); }, 30s))
            return false;
        if (!open_popup_at(x, plus->first, plus->second))
            return false;
        keys("Down Return");
        Window chooser = 0;
        if (!poll_until([&] { return (chooser = find_window(display, "Select a directory:")) != 0; }, 20s))
            return false;
        wait_for_keyboard(display, chooser);
        wait_until_still(display);
        xdo(x, "type --delay 20 '" + folder.string() + "/'");
        wait_until_still(display);
        shot("chooser");
        // The name field's completion may take the first Return.
        for (int attempt = 0; attempt < 3 && find_window(display, "Select a directory:") != 0; ++attempt) {
            keys("Return");
            poll_until([&] { return find_window(display, "Select a directory:") == 0; }, 3s);
        }
        return find_window(display, "Select a directory:") == 0;
    }

    ~journey()
    {
        program.reset();
        if (runtime_before)
            ::setenv("XDG_RUNTIME_DIR", runtime_before->c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
        std::error_code error;
        if (!root.empty())
            fs::remove_all(root, error);
    }
};

// The picture of the box that holds the screen point: the water disc's
// row through `y`, from `x0` to `x1`, and the square inside it found by its
// grey; answers the screen position of an image pixel.
struct journey_picture
{
    screen_box square;
    double scale = 0;
    double image_x(double column) const { return square.left + (column + 0.5 - square_first) * scale; }
    double image_y(double row) const { return square.top + (row + 0.5 - square_first) * scale; }
};

std::optional<journey_picture> find_picture(Display* display, int grey_of_square, int x0, int x1, int y0, int y1)
{
    for (int y = y0; y < y1; y += 4) {
        screen_box square = grey_extent(display, y, grey_of_square, x0, x1, journey_height);
        if (!square.found())
            continue;
        widen_to_half_level(display, square, grey_of_square);
        const double width = square.right - square.left + 1, height = square.bottom - square.top + 1;
        if (width < 60 || std::abs(width - height) > 3)
            continue;
        journey_picture p;
        p.square = square;
        p.scale = width / square_size;
        return p;
    }
    return std::nullopt;
}

int number_of_studies(const std::string& status_text)
{
    const std::size_t at = status_text.find(" stud");
    if (at == std::string::npos)
        return -1;
    std::size_t start = at;
    while (start > 0 && std::isdigit(static_cast<unsigned char>(status_text[start - 1])))
        --start;
    return start == at ? -1 : std::atoi(status_text.substr(start, at - start).c_str());
}

TEST(first_session_screen, a_new_user_opens_a_folder_reads_measures_and_quits)
{
    if (!has_pydicom())
        GTEST_SKIP() << "pydicom is missing";
    if (!has_tesseract())
        GTEST_SKIP() << "tesseract is missing";
    journey j;
    ASSERT_TRUE(j.make()) << "the program folder or its studies were not made";
    ASSERT_TRUE(j.x.open("1920x1080x24")) << "Xvfb did not start";
    j.display = j.x.display.get();
    Display* display = j.display;
    j.program.emplace(start_with_errors((j.bin / "vemi").string(), j.x.name, j.errors));
    Window frame = 0;
    ASSERT_TRUE(poll_until([&] { return (frame = find_window(display, "VEMI")) != 0; }, 30s)) << "no frame";
    wait_until_still(display, 1000ms);
    j.shot("started");
    EXPECT_EQ(listed_rows(display, DefaultRootWindow(display)), 0) << "a study was listed before any folder was opened";

    // 1. The folder, from the left column.
    ASSERT_TRUE(j.open_folder(j.studies)) << "the folder chooser did not take the path";
    ASSERT_TRUE(poll_until([&] { return listed_rows(display, DefaultRootWindow(display)) == 1; }, 60s)) << listed_rows(display, DefaultRootWindow(display)) << " rows";
    wait_until_still(display);
    j.shot("listed");
    EXPECT_NE(j.text_in(listed_name_left - 10, first_row_top, 600, listed_row_height).find("JOURNEY"),
              std::string::npos);

    // 2. The MR copied in; the refresh button of the Preference Set box
    // (second from the right of the box, 10 pixels from the frame's right
    // edge, 20 below the toolbar's top under the 20-pixel menu bar).
    for (const auto& e : fs::directory_iterator(j.later))
        fs::copy_file(e.path(), j.studies / e.path().filename());
    click_at(j.x, journey_width - 10 - 33, 20 + 20 + 11);
    ASSERT_TRUE(poll_until([&] { return listed_rows(display, DefaultRootWindow(display)) == 2; }, 60s)) << listed_rows(display, DefaultRootWindow(display)) << " rows";
    wait_until_still(display);
    j.shot("refreshed");

    // 3. The CT's row (its description reads "CT JOURNEY") opened by a
    // double click.
    int ct_row = -1;
    for (int row = 0; row < 2 && ct_row < 0; ++row) {
        const std::string text =
            j.text_in(listed_name_left - 10, first_row_top + row * listed_row_height,
                      journey_width - listed_name_left, listed_row_height);
        if (text.find("CT JOURNEY") != std::string::npos)
            ct_row = row;
    }
    ASSERT_GE(ct_row, 0) << "no row reads CT";
    ASSERT_TRUE(double_click_to_open(j.x, frame, study_x, first_row_top + ct_row * listed_row_height + 10))
        << "the double click did not open the CT";

    // The first box of the view: the left half of the screen, upper part.
    std::optional<journey_picture> picture;
    ASSERT_TRUE(poll_until(
        [&] { return (picture = find_picture(display, square_grey, 140, journey_width / 2, 150, 600)).has_value(); },
        60s))
        << "the CT did not show at its stored window";
    wait_until_still(display, 1000ms);
    j.shot("opened");
    const journey_picture p = *picture;
    // The box's texts, over its cell: the picture fills the cell's height
    // and leaves a band of black left and right.
    const int cell_left = std::max(0, int(p.image_x(-85))), cell_top = std::max(0, int(p.image_y(0)));
    const int cell_width = int(p.image_x(330)) - cell_left, cell_height = int(p.image_y(255)) - cell_top;
    const auto box_texts = [&] {
        return j.text_in(cell_left, cell_top, std::min(cell_width, journey_width - cell_left),
                         std::min(cell_height, journey_height - cell_top), 11);
    };

    // 5. (read first, at the stored window) The image texts name the
    // patient; "Im:" gives the image shown.
    const std::string first_texts = box_texts();
    EXPECT_NE(first_texts.find("JOURNEY ALICE"), std::string::npos) << first_texts;
    const double first_image = number_after(first_texts, "Im");
    EXPECT_EQ(first_image, 1) << first_texts;

    // 3. Paging: a click on the picture makes its box current, PgDn shows
    // a later image, the wheel another.
    // A key or a notch is made once (made again it would page on); the
    // texts are read until they show the page it turned to.
    click_at(j.x, int(p.image_x(60)), int(p.image_y(60)));
    wait_until_still(display);
    j.keys("Next");
    std::string paged;
    poll_until([&] { return wait_until_still(display) && number_after(paged = box_texts(), "Im") > first_image; },
               30s);
    const double paged_image = number_after(paged, "Im");
    EXPECT_GT(paged_image, first_image) << paged;
    j.shot("paged");
    xdo(j.x, "mousemove " + std::to_string(int(p.image_x(60))) + " " + std::to_string(int(p.image_y(60))) +
                 " click 5");
    std::string wheeled;
    poll_until(
        [&] {
            if (!wait_until_still(display))
                return false;
            const double shown = number_after(wheeled = box_texts(), "Im");
            return shown > 0 && shown != paged_image;
        },
        30s);
    EXPECT_NE(number_after(wheeled, "Im"), paged_image) << wheeled;

    // 4. Window level: the toolbar's window-level tool, then a drag across
    // the picture changes the square's grey.
    click_at(j.x, window_level_tool_x, toolbar_y);
    wait_until_still(display);
    drag(j.x, int(p.image_x(60)), int(p.image_y(60)), int(p.image_x(60)) + 240, int(p.image_y(60)) + 120);
    poll_until(
        [&] {
            const int g = grey_at(display, p.square.centre_x(), p.square.centre_y());
            return g < 0 || std::abs(g - square_grey) > 4;
        },
        20s);
    wait_until_still(display);
    j.shot("window_level");
    const int dragged = grey_at(display, p.square.centre_x(), p.square.centre_y());
    EXPECT_TRUE(dragged < 0 || std::abs(dragged - square_grey) > 4) << "the drag left the grey at " << dragged;
    const std::string dragged_texts = box_texts();
    EXPECT_TRUE(number_after(dragged_texts, "WL") != 40 || number_after(dragged_texts, "WW") != 400)
        << dragged_texts;

    // Image > Window Levels > Lung: the water turns to the lung window's
    // grey.  Right opens the sub-menu, Down x5 passes Original, Brain,
    // Subdural, Stroke to Lung.
    click_at(j.x, int(p.image_x(60)), int(p.image_y(60)));
    wait_until_still(display);
    ASSERT_NE(open_popup_at(j.x, 200, 8), 0u) << "the Image menu did not open";
    const std::vector<Window> with_menu = mapped_windows(display);
    j.keys("Down Down Down Right");
    ASSERT_NE(wait_for_new_window(display, with_menu), 0u) << "the Window Levels sub-menu did not open";
    wait_until_still(display);
    j.keys("Down Down Down Down Down");
    wait_until_still(display);
    j.shot("lung_menu");
    j.keys("Return");
    EXPECT_TRUE(poll_until(
        [&] {
            const int g = grey_at(display, int(p.image_x(60)), int(p.image_y(60)));
            return g >= 0 && std::abs(g - lung_water_grey) <= 4;
        },
        10s))
        << "the lung preset did not show water at the lung window's grey";
    j.shot("lung");
    const std::string lung_texts = box_texts();
    EXPECT_NE(lung_texts.find("1500"), std::string::npos) << lung_texts;

    // 6. The ruler from one mark's centre to the other's: its label reads
    // 100 mm within one pixel's spacing.
    click_at(j.x, ruler_x, toolbar_y);
    wait_until_still(display);
    // The marks' centres as drawn: the middle of their white run on the
    // mark row (the image filter blurs their sides evenly).
    const auto mark_centre = [&](double column) {
        const int y = int(std::lround(p.image_y(mark_row))), guess = int(std::lround(p.image_x(column)));
        int first = -1, last = -1;
        for (int x = guess - 12; x <= guess + 12; ++x)
            if (grey_at(display, x, y) == 255) {
                first = first < 0 ? x : first;
                last = x;
            }
        return first < 0 ? guess : int(std::lround((first + last) / 2.0));
    };
    drag(j.x, mark_centre(mark_left), int(std::lround(p.image_y(mark_row))), mark_centre(mark_right),
         int(std::lround(p.image_y(mark_row))));
    wait_until_still(display, 1000ms);
    j.shot("ruler");
    // Its label is written above the line's middle.
    const int ruler_left = int(p.image_x(mark_left)), ruler_top = int(p.image_y(mark_row)) - 48;
    const std::string measured =
        j.text_in(ruler_left, ruler_top, int(p.image_x(mark_right)) - ruler_left, 44);
    const std::vector<double> lengths = numbers_before(measured, "mm");
    EXPECT_TRUE(std::any_of(lengths.begin(), lengths.end(), [](double v) { return std::abs(v - 100) <= 0.5; }))
        << measured;

    // An ellipse inside the 100 HU square: its mean reads 100 within 1.
    click_at(j.x, ellipse_x, toolbar_y);
    wait_until_still(display);
    drag(j.x, int(p.image_x(square_first + 12)), int(p.image_y(square_first + 12)),
         int(p.image_x(square_first + square_size - 12)), int(p.image_y(square_first + square_size - 12)));
    wait_until_still(display, 1000ms);
    j.shot("ellipse");
    // Its statistics are written below it, to the right.
    const int stats_left = int(p.image_x(square_first)), stats_top = int(p.image_y(square_first + square_size - 12));
    const auto stats_text = [&] { return j.text_in(stats_left, stats_top, 420, int(p.image_y(square_first + square_size)) + 70 - stats_top); };
    const std::string stats = stats_text();
    EXPECT_NEAR(number_after(stats, "Mean"), 100, 1) << stats;

    // Annotations > Delete All, answered "Delete" (Shift+Tab from Cancel).
    ASSERT_TRUE(choose_from_popup(j.x, annotations_menu_x, 8, {{delete_all_x, delete_all_y}}))
        << "Annotations > Delete All";
    Window question = 0;
    ASSERT_TRUE(poll_until([&] { return (question = other_window_named(display, "VEMI", frame)) != 0; }, 20s))
        << "no question before Delete All";
    wait_for_keyboard(display, question);
    wait_until_still(display);
    j.keys("shift+Tab Return");
    EXPECT_TRUE(poll_until([&] { return !window_is_mapped(display, question); }, 20s)) << "the question stayed";
    wait_until_still(display, 1000ms);
    j.shot("deleted");
    const std::string cleared = stats_text() + j.text_in(ruler_left, ruler_top, int(p.image_x(mark_right)) - ruler_left, 44);
    EXPECT_EQ(cleared.find("Mean"), std::string::npos) << cleared;
    EXPECT_EQ(cleared.find("mm"), std::string::npos) << cleared;

    // 7. Back on the database page (its button in the page strip), a
    // larger folder whose scan is cancelled mid-way: once the panel
    // counts found files, the program is held (SIGSTOP) while the click on
    // Cancel is queued, so that the click lands mid-scan on any machine.
    click_at(j.x, database_page_x, page_strip_y);
    wait_until_still(display);
    ASSERT_TRUE(j.open_folder(j.archive)) << "the folder chooser did not take the second path";
    // The panel (grey 60 across the area's middle) with a count drawn in
    // near-black after "Found:".
    const auto counting = [&] {
        if (grey_at(display, 1000, 470) != 60 || grey_at(display, 1000, 650) != 60)
            return false;
        for (int y = found_top; y < found_bottom; ++y)
            for (int g : grey_row(display, y, found_left, found_right))
                if (g >= 0 && g < 0x20)
                    return true;
        return false;
    };
    ASSERT_TRUE(poll_until(counting, 30s)) << "the scan panel did not count";
    ::kill(j.program->pid(), SIGSTOP);
    j.shot("scanning");
    click_at(j.x, cancel_x, cancel_y);
    std::this_thread::sleep_for(300ms);
    ::kill(j.program->pid(), SIGCONT);
    int kept = -1;
    EXPECT_TRUE(poll_until(
        [&] {
            kept = number_of_studies(j.text_in(status_line_x, status_line_y, 500, 24));
            return kept > 0;
        },
        30s))
        << "no studies kept";
    j.shot("cancelled");
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, 1000) << "the scan was not cancelled mid-way";

    // 8. The viewer page again: File > Close All (the menu's last item)
    // leaves no picture.
    click_at(j.x, viewer_page_x, page_strip_y);
    EXPECT_TRUE(poll_until(
        [&] { return find_picture(display, lung_square_grey, 140, journey_width / 2, 150, 600).has_value(); }, 20s))
        << "the viewer page does not show the CT";
    wait_until_still(display);
    j.shot("viewer_again");
    const Window file_menu = open_popup_at(j.x, file_menu_x, 8);
    ASSERT_NE(file_menu, 0u) << "the File menu did not open";
    j.keys("Up Return");
    EXPECT_TRUE(poll_until([&] { return !window_is_mapped(display, file_menu); }, 20s)) << "the File menu stayed";
    wait_until_still(display, 1000ms);
    j.shot("closed");
    // The program shows the database page when nothing is open; the viewer
    // page, asked for, shows no picture either.
    click_at(j.x, viewer_page_x, page_strip_y);
    wait_until_still(display, 1000ms);
    j.shot("viewer_emptied");
    EXPECT_FALSE(find_picture(display, lung_square_grey, 140, journey_width / 2, 150, 600).has_value())
        << "a picture stayed after Close All";
    EXPECT_FALSE(find_picture(display, square_grey, 140, journey_width / 2, 150, 600).has_value())
        << "a picture stayed after Close All";

    const std::optional<int> status = quit_through_question(j.x, frame, *j.program);
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);

    // Standard error: no toolkit warning, and no skipped step but those
    // the README lists.
    const std::string text = read_file(j.errors);
    EXPECT_EQ(text.find("QPainter"), std::string::npos) << text.substr(0, 2000);
    EXPECT_EQ(text.find("QWidget"), std::string::npos) << text.substr(0, 2000);
    EXPECT_EQ(text.find("QStandardPaths"), std::string::npos) << text.substr(0, 2000);
    std::istringstream lines(text);
    std::string line;
    const std::vector<std::string> listed = {"step 19 ", "step 23 ", "step 24 ", "step 29 ", "step 10 "};
    while (std::getline(lines, line)) {
        if (line.find("skipped") == std::string::npos)
            continue;
        const bool known = std::any_of(listed.begin(), listed.end(),
                                       [&](const std::string& s) { return line.find(s) != std::string::npos; });
        EXPECT_TRUE(known) << line;
    }
}

} // namespace
