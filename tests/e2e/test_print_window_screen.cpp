// Printing from the real program: a CT study of five images (pydicom) is
// opened; the 2D view's Print button opens the print window, "All Images"
// and the layout chooser's "STANDARD\2.2" give two pages, the page link "2"
// shows the second; Print > "Standard printer" opens the toolkit's print
// dialog, where "Print to File (PDF)" prints to a typed path (pdfinfo: two
// pages, pdftotext: both counters).  Print > "DICOM Printer" opens "Select a
// printer" for the printer the test's settings name (DCMTK's dcmprscp); its
// Print runs the progress window, which closes by itself once the printer
// stored two films of five images, which dcm2pnm renders.  Close, then File >
// Print opens the window again.  Screenshots of every window go to
// e2e_output.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "print/print_scp.h"
#include "support/run_command.h"

// Last: they bring Xlib, whose macros clash with other headers.
#include "journey_screen.h"

namespace {

using namespace vemi::testing::e2e;
namespace fs = std::filesystem;

const std::string print_study =
    ct_study_script("PPRT", "PRINT^PAULA", "20240105", "((1, '100000', [150, 300, 450, 600, 750]),)");

std::string print_window_settings(int port)
{
    return "<?xml version='1.0' encoding='UTF-8'?>\n<root><key>Print</key><dict>"
           "<key>General</key><dict><key>Font size</key><integer>12</integer></dict>"
           "<key>DICOM Print</key><dict><key>Client AE</key><string>VEMIE2E</string>"
           "<key>Default printer</key><string>film</string><key>Printers</key><array>"
           "<dict><key>ID</key><string>film</string><key>Name</key><string>Film printer</string>"
           "<key>SCPAE</key><string>VEMIPRINT</string><key>IP</key><string>127.0.0.1</string>"
           "<key>Port</key><integer>" +
           std::to_string(port) +
           "</integer><key>Film</key><string>14INX17IN</string></dict>"
           "</array></dict></dict></root>\n";
}

// Positions at display scale 1 on a 1280 x 1024 screen: the view toolbar's
// Print button and the viewer's File menu with its Print item (screen); in
// the print window (window coordinates) "All Images", the layout chooser's
// arrow, the page link "2" of a two-page print, Print and Close, and the
// entries of Print's menu; the layout popup's first entry and its step
// (relative to the print window); in the toolkit's print dialog the output
// file and Print; Print of "Select a printer".
constexpr int view_print_x = 1185, view_print_y = 71;
constexpr int file_menu_x = 53, file_print_x = 76, file_print_y = 134;
constexpr int all_images_x = 20, all_images_y = 77;
constexpr int layout_arrow_x = 254, toolbar_y = 525;
constexpr int layout_entry_x = 164, layout_first_y = 220, layout_step = 23, layout_2_2 = 6;
constexpr int page_2_x = 634, page_links_y = 485;
constexpr int print_x = 797, close_x = 908;
constexpr int menu_entry_x = 742, standard_entry_y = 513, dicom_entry_y = 536;
constexpr int output_file_x = 187, output_file_y = 119, dialog_print_x = 200, dialog_print_y = 160;
constexpr int select_print_x = 252, select_print_y = 169;

struct print_journey
{
    const x_display& x;
    Display* display;
    fs::path out;

    // Clicks at (wx, wy) of top-level window `w`.
    void click_in(Window w, int wx, int wy) const
    {
        int left = 0, top = 0;
        Window child = 0;
        XTranslateCoordinates(display, w, DefaultRootWindow(display), 0, 0, &left, &top, &child);
        click_at(x, left + wx, top + wy);
    }
    // A screenshot once the screen is drawn (`settled`), or at once (a
    // job's progress, which moves).
    void shot(const std::string& name, bool settled = true) const
    {
        if (settled)
            wait_until_still(display);
        EXPECT_EQ(screenshot(x.name, (out / ("print_window_" + name + ".png")).string()), 0);
    }
    // Opens the pop-up menu of a button of window `w`; false when none came.
    bool open_menu_in(Window w, int wx, int wy) const
    {
        int left = 0, top = 0;
        Window child = 0;
        XTranslateCoordinates(display, w, DefaultRootWindow(display), 0, 0, &left, &top, &child);
        return open_popup_at(x, left + wx, top + wy) != 0;
    }
    // The print window: the one window named "Print" (the toolkit's print
    // dialog takes the same name).
    Window open_print_window() const
    {
        Window w = 0;
        poll_until(
            [&] {
                const std::vector<Window> found = windows_named(display, "Print");
                w = found.size() == 1 ? found.front() : 0;
                return w != 0;
            },
            20s);
        wait_until_still(display);
        return w;
    }
    Window other_print_window(Window print_window) const
    {
        Window w = 0;
        poll_until(
            [&] {
                for (const Window found : windows_named(display, "Print"))
                    if (found != print_window)
                        w = found;
                return w != 0;
            },
            20s);
        return w;
    }
    void close_print_window(Window w) const
    {
        click_in(w, close_x, toolbar_y);
        EXPECT_TRUE(poll_until([&] { return windows_named(display, "Print").empty(); }, 10s))
            << "Close left the print window open";
    }
};

TEST(print_window_screen, prints_two_pages_to_pdf_and_two_films_to_a_dicom_printer)
{
    if (!has_pydicom())
        GTEST_SKIP() << "pydicom is missing";
    const fs::path out = output_folder();
    program_folder folder;
    const fs::path scp_folder = fs::temp_directory_path() / ("vemi_e2e_print_scp_" + std::to_string(::getpid()));
    fs::remove_all(scp_folder);
    vemi::print_testing::print_scp scp(scp_folder);
    ASSERT_TRUE(scp.start()) << "dcmprscp did not listen";
    ASSERT_TRUE(folder.make("vemi_e2e_print_window", print_window_settings(scp.port()), false, print_study));
    const fs::path pdf = folder.root / "pages.pdf";
    x_display x;
    ASSERT_TRUE(x.open("1280x1024x24")) << "Xvfb did not start";
    Display* display = x.display.get();
    child_process program;
    const std::string errors = (out / "print_window_stderr.txt").string();
    const Window frame = open_the_study(x, program, folder, errors);
    ASSERT_NE(frame, 0u) << "the study did not show in the list";
    wait_until_still(display, 1000ms, 30s);
    const print_journey journey{x, display, out};

    // The view's Print button; all five images in 2 x 2: two pages.
    click_at(x, view_print_x, view_print_y);
    const Window window = journey.open_print_window();
    ASSERT_NE(window, 0u) << "no print window";
    journey.shot("1_opened");
    journey.click_in(window, all_images_x, all_images_y);
    wait_until_still(display);
    ASSERT_TRUE(journey.open_menu_in(window, layout_arrow_x, toolbar_y)) << "no layouts' menu";
    journey.shot("2_layouts");
    journey.click_in(window, layout_entry_x, layout_first_y + layout_2_2 * layout_step);
    wait_until_still(display);
    journey.click_in(window, page_2_x, page_links_y);
    journey.shot("3_page_2");
    // Page 2 holds the fifth image, flat grey, in the top left cell (window
    // pixels 299..483 x 104..287): its texts keep to the corners as on
    // paper, so the band across the cell's middle shows one grey.
    {
        std::set<unsigned long> colours;
        for (int y = 160; y < 212; y += 2)
            for (int x = 346; x < 436; x += 2)
                colours.insert(pixel_at(display, window, x, y));
        EXPECT_EQ(colours.size(), 1u) << "texts reach the middle of the preview cell";
    }

    // Print > "Standard printer": the toolkit's dialog prints to a PDF file.
    ASSERT_TRUE(journey.open_menu_in(window, print_x, toolbar_y)) << "no Print menu";
    journey.shot("4_print_menu", false);
    journey.click_in(window, menu_entry_x, standard_entry_y);
    const Window dialog = journey.other_print_window(window);
    ASSERT_NE(dialog, 0u) << "no print dialog";
    wait_for_keyboard(display, dialog);
    journey.shot("5_print_dialog");
    journey.click_in(dialog, output_file_x, output_file_y);
    xdo(x, "key ctrl+a type --delay 20 '" + pdf.string() + "'");
    wait_until_still(display);
    journey.click_in(dialog, dialog_print_x, dialog_print_y);
    ASSERT_TRUE(poll_until([&] { return windows_named(display, "Print").size() == 1 && fs::exists(pdf); }, 60s))
        << "the print dialog did not print";
    // The file appears when the job starts writing it; it is read once it is
    // whole (a busy machine can take seconds over the two pages).
    std::string info;
    poll_until(
        [&] {
            info = vemi::test::run_command("pdfinfo '" + pdf.string() + "' 2>&1");
            return info.find("Pages:") != std::string::npos;
        },
        60s);
    EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
    const std::string text = vemi::test::run_command("pdftotext '" + pdf.string() + "' - 2>&1");
    EXPECT_NE(text.find("1/2 pages"), std::string::npos) << text;
    EXPECT_NE(text.find("2/2 pages"), std::string::npos) << text;
    vemi::test::run_command("pdftoppm -r 40 -png '" + pdf.string() + "' '" + (out / "print_window_pdf").string() +
                            "' 2>&1");

    // Print > "DICOM Printer": the selection, then the job's progress.
    ASSERT_TRUE(journey.open_menu_in(window, print_x, toolbar_y)) << "no Print menu";
    journey.click_in(window, menu_entry_x, dicom_entry_y);
    Window selection = 0;
    ASSERT_TRUE(poll_until([&] { return (selection = find_window(display, "Select a printer")) != 0; }, 20s))
        << "no printer selection";
    journey.shot("6_select_printer");
    journey.click_in(selection, select_print_x, select_print_y);
    journey.shot("7_progress", false);
    ASSERT_TRUE(poll_until([&] { return scp.stored("SP_").size() == 2 && windows_named(display, "VEMI").size() == 1; },
                           60s))
        << "the printer did not store two films\n"
        << scp.log().substr(0, 3000);
    journey.shot("8_printed");
    const std::vector<fs::path> images = scp.stored("HG_");
    EXPECT_EQ(images.size(), 5u);
    for (const fs::path& image : images) {
        const fs::path png = out / ("print_window_" + image.stem().string() + ".png");
        EXPECT_EQ(vemi::test::run_command("dcm2pnm +on '" + image.string() + "' '" + png.string() + "' 2>&1 && echo ok"),
                  "ok");
    }
    journey.close_print_window(window);

    // File > Print opens the window again.
    ASSERT_TRUE(choose_from_popup(x, file_menu_x, 8, {{file_print_x, file_print_y}})) << "File > Print";
    const Window again = journey.open_print_window();
    ASSERT_NE(again, 0u) << "File > Print opened no print window";
    journey.shot("9_file_print");
    journey.close_print_window(again);

    const std::optional<int> status = quit_through_question(x, frame, program);
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    scp.stop();
    const std::string error_text = read_file(errors);
    for (const char* warning : {"QPainter", "QWidget", "qt.", "QObject", "QPrint"})
        EXPECT_EQ(error_text.find(warning), std::string::npos) << error_text.substr(0, 2000);
    fs::remove_all(scp_folder);
}

} // namespace
