// Runs the real program, hard-linked into a folder of its own, on a private
// X server with pydicom-made files (two patients, three studies, one with
// two series) in "DICOMIMG" beside that folder, which the program opens as
// its folder source at start-up.  The studies list shows the three studies;
// a name typed into the filter band with xdotool leaves one row (rows are
// counted by the text drawn over the theme's stripes); the study's series
// and thumbnail show once it is selected; a right click pops up the list's
// menu (its modify, attach and delete items are greyed: the folder source
// offers none of them, so choosing "Attach to a Different Patient..." on
// patient B's study opens no wizard), and one on the series icon the icons'
// menu.  A double click on the series icon opens the series on the viewer
// page; back on the database page, the list's Export runs the export
// options window and the folder dialog (a path typed into it), and the
// typed folder receives "Export" with files dcmdump reads.  Each step's
// screenshot goes to e2e_output.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

// Last: it brings Xlib, whose macros clash with other headers.
#include "database_view_session.h"

namespace {

using namespace vemi::testing::e2e;
namespace fs = std::filesystem;

// The list's menu opens at the pointer; its items' texts start 28 pixels
// in.  Rows from the menu's top: "Export..." 66, "Attach to a Different
// Patient..." 162.
constexpr int menu_text_left = 28, menu_text_right = 190;
constexpr int export_row = 66, create_cd_row = 90, attach_row = 162;

// The darkest channel sum along the text of a menu row, read from the
// screen (the menu is a window of its own over the frame): an enabled
// item's text is drawn black, a greyed one's grey.
int darkest_in_row(Display* display, Window frame, int menu_x, int menu_y, int row)
{
    int left = 0, top = 0;
    Window child = 0;
    XTranslateCoordinates(display, frame, DefaultRootWindow(display), menu_x, menu_y, &left, &top, &child);
    int darkest = 3 * 255;
    for (int x = left + menu_text_left; x < left + menu_text_right; ++x)
        for (int y = top + row - 5; y <= top + row + 5; ++y) {
            const unsigned long p = pixel_at(display, DefaultRootWindow(display), x, y);
            darkest = std::min(darkest, int(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)));
        }
    return darkest;
}

TEST(database_view_screen, lists_filters_and_offers_the_menu_of_a_folder_sources_studies)
{
    if (std::system("/usr/bin/python3 -c 'import pydicom' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "pydicom is missing";
    view_session session;
    ASSERT_TRUE(session.start("database_view_stderr.txt"));
    const fs::path out_dir = output_folder();
    const fs::path media = session.media;
    Display* display = session.display;
    const Window frame = session.frame;
    x_display& x = session.x;
    const std::string& xdo = session.xdo;
    const auto click = [&](int fx, int fy, const char* button) { return session.click(fx, fy, button); };
    const std::string before = read_file((media / "b1_s1.dcm").string());

    // The three studies under the area's title, over the theme's stripes.
    EXPECT_TRUE(poll_until([&] { return shown_rows(display, frame) == 3; }, 30s))
        << shown_rows(display, frame) << " rows";
    EXPECT_EQ(pixel_at(display, frame, name_left, first_row_top + 3 * row_height + 2), odd_stripe);
    EXPECT_EQ(pixel_at(display, frame, name_left, first_row_top + 4 * row_height + 2), even_stripe);
    wait_until_still(display);
    EXPECT_EQ(screenshot(x.name, (out_dir / "database_view_1_three_studies.png").string()), 0);

    // A name typed into the filter band: a new search of the folder source.
    EXPECT_TRUE(session.filter_by("BRAVO", 1)) << shown_rows(display, frame) << " rows";
    EXPECT_EQ(screenshot(x.name, (out_dir / "database_view_2_filtered.png").string()), 0);

    // Selecting the study shows its series and thumbnail; the right click
    // pops up the list's menu at the pointer.
    ASSERT_EQ(click(450, first_row_top + 10, "1"), 0);
    constexpr int icon_x = 822, icon_y = 632;
    EXPECT_TRUE(poll_until([&] { return grey_levels(display, frame, icon_x - 40, icon_y - 40, icon_x + 40,
                                                    icon_y + 40) > 16; },
                           20s))
        << "no thumbnail";
    wait_until_still(display);
    EXPECT_EQ(screenshot(x.name, (out_dir / "database_view_3_selected.png").string()), 0);
    const unsigned long under_menu = pixel_at(display, frame, 520, first_row_top + 30);
    ASSERT_EQ(click(450, first_row_top + 10, "3"), 0);
    EXPECT_TRUE(poll_until([&] { return pixel_at(display, frame, 520, first_row_top + 30) != under_menu; }, 10s))
        << "no menu over the list";
    wait_until_still(display);
    EXPECT_EQ(screenshot(x.name, (out_dir / "database_view_4_menu.png").string()), 0);
    // Export is offered, Attach greyed; choosing Attach opens no wizard.
    const int menu_x = 450, menu_y = first_row_top + 10;
    EXPECT_LT(darkest_in_row(display, frame, menu_x, menu_y, export_row), 3 * 0x40);
    EXPECT_GT(darkest_in_row(display, frame, menu_x, menu_y, attach_row), 3 * 0x60);
    ASSERT_EQ(click(menu_x + 60, menu_y + attach_row, "1"), 0);
    EXPECT_FALSE(poll_until([&] { return find_window(display, "Attach") != 0; }, 3s)) << "a wizard opened";
    ASSERT_EQ(run_shell(xdo + "key Escape"), 0);
    EXPECT_TRUE(poll_until([&] { return pixel_at(display, frame, 520, first_row_top + 30) == under_menu; }, 10s))
        << "the menu stayed";

    // The series icon's menu: the same commands for the series.
    const unsigned long under_icon_menu = pixel_at(display, frame, icon_x + 70, icon_y + 20);
    ASSERT_EQ(click(icon_x, icon_y, "3"), 0);
    EXPECT_TRUE(
        poll_until([&] { return pixel_at(display, frame, icon_x + 70, icon_y + 20) != under_icon_menu; }, 10s))
        << "no menu over the icons";
    wait_until_still(display);
    EXPECT_EQ(screenshot(x.name, (out_dir / "database_view_5_icon_menu.png").string()), 0);
    ASSERT_EQ(run_shell(xdo + "key Escape"), 0);
    EXPECT_TRUE(
        poll_until([&] { return pixel_at(display, frame, icon_x + 70, icon_y + 20) == under_icon_menu; }, 10s))
        << "the icon menu stayed";

    session.quit();
    EXPECT_EQ(read_file((media / "b1_s1.dcm").string()), before) << "the files stay as they were";
}

// A double click on the study's series icon opens the series on the viewer
// page through the retrieve window; back on the database page, the list's
// Export runs the export options window and the folder dialog, and the
// export writes "Export" into the typed folder with files dcmdump reads.
TEST(database_view_screen, opens_a_series_by_double_click_and_exports_a_study_into_a_typed_folder)
{
    if (std::system("/usr/bin/python3 -c 'import pydicom' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "pydicom is missing";
    if (std::system("command -v dcmdump >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "dcmdump is missing";
    view_session session;
    ASSERT_TRUE(session.start("database_view_open_export_stderr.txt"));
    const fs::path out_dir = output_folder();
    Display* display = session.display;
    const Window frame = session.frame;
    const std::string& xdo = session.xdo;
    const std::string shown = session.x.name;
    const std::string before = read_file((session.media / "b1_s1.dcm").string());

    ASSERT_TRUE(poll_until([&] { return shown_rows(display, frame) == 3; }, 30s));
    ASSERT_TRUE(session.filter_by("BRAVO", 1)) << shown_rows(display, frame) << " rows";
    ASSERT_EQ(session.click(450, first_row_top + 10, "1"), 0);
    constexpr int icon_x = 822, icon_y = 632;
    ASSERT_TRUE(poll_until([&] { return grey_levels(display, frame, icon_x - 40, icon_y - 40, icon_x + 40,
                                                    icon_y + 40) > 16; },
                           20s))
        << "no thumbnail";

    // The double click: the retrieve window runs (too briefly for a
    // picture with one local file), then the viewer page shows the series'
    // image.
    int icon_sx = 0, icon_sy = 0;
    Window icon_child = 0;
    XTranslateCoordinates(display, frame, DefaultRootWindow(display), icon_x, icon_y, &icon_sx, &icon_sy, &icon_child);
    ASSERT_TRUE(double_click_to_open(session.x, frame, icon_sx, icon_sy)) << "the double click opened nothing";
    EXPECT_TRUE(poll_until([&] { return grey_levels(display, frame, 300, 200, 1000, 800) > 48; }, 30s))
        << grey_levels(display, frame, 300, 200, 1000, 800) << " grey levels";
    wait_until_still(display, 1000ms);
    EXPECT_EQ(screenshot(shown, (out_dir / "database_view_6_viewer.png").string()), 0);

    // Back on the database page, the list's menu exports the study.
    constexpr int database_tab_x = 610, database_tab_y = 1006;
    ASSERT_EQ(session.click(database_tab_x, database_tab_y, "1"), 0);
    ASSERT_TRUE(poll_until([&] { return shown_rows(display, frame) == 1; }, 20s)) << "the list did not come back";
    const fs::path target = session.folder / "exported";
    fs::create_directories(target);
    const int menu_x = 450, menu_y = first_row_top + 10;
    ASSERT_EQ(session.click(menu_x, menu_y, "1"), 0);
    ASSERT_TRUE(session.open_menu(menu_x, menu_y)) << "no menu over the list";
    ASSERT_EQ(session.click(menu_x + 60, menu_y + export_row, "1"), 0);
    Window options = 0;
    ASSERT_TRUE(poll_until([&] { return (options = find_window(display, "Export Options")) != 0; }, 20s))
        << "no export options window";
    wait_until_still(display);
    EXPECT_EQ(screenshot(shown, (out_dir / "database_view_7_export_options.png").string()), 0);
    // Its Export button (the keyboard stays with the frame without a window
    // manager, so Return does not reach the window).
    {
        constexpr int export_button_x = 296, export_button_y = 286;
        int left = 0, top = 0;
        Window child = 0;
        XTranslateCoordinates(display, options, DefaultRootWindow(display), 0, 0, &left, &top, &child);
        ASSERT_EQ(run_shell(xdo + "mousemove " + std::to_string(left + export_button_x) + " " +
                            std::to_string(top + export_button_y) + " click 1"),
                  0);
    }

    // The folder dialog: the folder's path typed into its name field.
    ASSERT_TRUE(poll_until([&] { return find_window(display, "Select a directory:") != 0; }, 20s))
        << "no folder dialog";
    wait_for_keyboard(display, find_window(display, "Select a directory:"));
    wait_until_still(display);
    ASSERT_EQ(run_shell(xdo + "type --delay 20 '" + target.string() + "'"), 0);
    wait_until_still(display);
    EXPECT_EQ(screenshot(shown, (out_dir / "database_view_8_folder_dialog.png").string()), 0);
    // The name field's completion may take the first Return.
    for (int attempt = 0; attempt < 3 && find_window(display, "Select a directory:") != 0; ++attempt) {
        ASSERT_EQ(run_shell(xdo + "key Return"), 0);
        poll_until([&] { return find_window(display, "Select a directory:") == 0; }, 3s);
    }
    ASSERT_EQ(find_window(display, "Select a directory:"), 0u) << "the folder dialog stayed";

    // The export writes "Export" in the folder; each file reads in dcmdump.
    const fs::path exported = target / "Export";
    EXPECT_TRUE(poll_until([&] { return !files_under(exported).empty(); }, 30s)) << "nothing exported";
    wait_until_still(display, 1000ms);
    EXPECT_EQ(screenshot(shown, (out_dir / "database_view_9_exported.png").string()), 0);
    const std::vector<fs::path> files = files_under(exported);
    EXPECT_FALSE(files.empty());
    for (const fs::path& file : files)
        EXPECT_EQ(run_shell("dcmdump '" + file.string() + "' >/dev/null 2>&1"), 0) << file;
    if (const Window progress = find_window(display, "Export images")) {
        ask_to_close(display, progress);
        poll_until([&] { return !window_is_mapped(display, progress); }, 10s);
    }

    session.quit();
    EXPECT_EQ(read_file((session.media / "b1_s1.dcm").string()), before) << "the files stay as they were";
}

// What a shell command prints on its standard output.
std::string command_output(const std::string& command)
{
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

// Clicking the Name column's title sorts the studies by name, a second
// click the other way, as the rows show them: each row is told by where its
// name's text ends (ALPHA ANNE's two studies end alike, BRAVO BEN's apart).
TEST(database_view_screen, the_name_title_sorts_the_rows_one_way_then_the_other)
{
    if (std::system("/usr/bin/python3 -c 'import pydicom' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "pydicom is missing";
    view_session session;
    ASSERT_TRUE(session.start("database_view_sort_stderr.txt"));
    const fs::path out_dir = output_folder();
    Display* display = session.display;
    const Window frame = session.frame;
    ASSERT_TRUE(poll_until([&] { return shown_rows(display, frame) == 3; }, 30s))
        << shown_rows(display, frame) << " rows";
    // Where each row's name ends: the rightmost text pixel of its name.
    const auto name_ends = [&] {
        int rx = 0, ry = 0;
        Window child = 0;
        XTranslateCoordinates(display, frame, DefaultRootWindow(display), name_left, first_row_top, &rx, &ry,
                              &child);
        const int width = name_right - name_left;
        const std::vector<unsigned long> strip = screen_pixels(display, rx, ry, width, 3 * row_height);
        std::vector<int> ends(3, -1);
        for (int row = 0; row < 3 && !strip.empty(); ++row)
            for (int y = row * row_height + 3; y < row * row_height + row_height - 3; ++y)
                for (int x = 0; x < width; ++x)
                    if (is_text(strip[std::size_t(y * width + x)]))
                        ends[std::size_t(row)] = std::max(ends[std::size_t(row)], x);
        return ends;
    };
    wait_until_still(display);
    const std::vector<int> first = name_ends();
    // ALPHA's end is the one two rows share.
    const int alpha = first[0] == first[1] || first[0] == first[2] ? first[0] : first[1];
    const int bravo = first[0] != alpha ? first[0] : (first[1] != alpha ? first[1] : first[2]);
    ASSERT_NE(alpha, bravo) << "the two names end apart";
    ASSERT_GE(std::min(alpha, bravo), 0) << "every row shows its name";
    const std::vector<int> ascending = {alpha, alpha, bravo}, descending = {bravo, alpha, alpha};

    // The title row lies above the filter band.
    const int title_y = band_y - 20;
    std::vector<std::vector<int>> seen;
    for (int click = 0; click < 2; ++click) {
        const std::vector<int> before = name_ends();
        ASSERT_EQ(session.click(name_left + 40, title_y, "1"), 0);
        // A click that sorts the way the rows already stand changes no row;
        // the first click may do so, the second never.
        poll_until([&] { return name_ends() != before; }, click == 0 ? 3s : 10s);
        wait_until_still(display);
        seen.push_back(name_ends());
        EXPECT_EQ(screenshot(session.x.name,
                             (out_dir / ("database_view_sorted_" + std::to_string(click + 1) + ".png")).string()),
                  0);
        // Clicks more than 800 ms apart, so that they make no double click.
        std::this_thread::sleep_for(900ms);
    }
    EXPECT_TRUE((seen[0] == ascending && seen[1] == descending) || (seen[0] == descending && seen[1] == ascending))
        << "after the first click: " << seen[0][0] << " " << seen[0][1] << " " << seen[0][2]
        << "; after the second: " << seen[1][0] << " " << seen[1][1] << " " << seen[1][2] << " (ALPHA ends at "
        << alpha << ", BRAVO at " << bravo << ")";
    session.quit();
}

// A disc named by VEMI_OPTICAL_DRIVE (here the burning program's "stdio:"
// image file, a blank disc): the list's "Create CD" runs the export options
// window, exports the study into the staging folder and burns it; the
// image then holds the study's files, which read back as DICOM.  Twice in a
// row, each onto a blank disc of its own.
TEST(database_view_screen, burns_a_study_from_the_disc_command_onto_a_named_drive)
{
    if (std::system("/usr/bin/python3 -c 'import pydicom' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "pydicom is missing";
    if (std::system("command -v xorriso >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xorriso is missing";
    char pattern[] = "/tmp/vemi_e2e_disc_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const fs::path place(pattern);
    const fs::path disc = place / "disc.iso";
    // The program inherits them: its drive and its staging folder.
    struct environment_for_the_program
    {
        environment_for_the_program(const fs::path& disc, const fs::path& data)
        {
            ::setenv("VEMI_OPTICAL_DRIVE", ("stdio:" + disc.string()).c_str(), 1);
            ::setenv("XDG_DATA_HOME", data.c_str(), 1);
        }
        ~environment_for_the_program()
        {
            ::unsetenv("VEMI_OPTICAL_DRIVE");
            ::unsetenv("XDG_DATA_HOME");
        }
    };
    view_session session;
    {
        const environment_for_the_program environment(disc, place / "data");
        ASSERT_TRUE(session.start("database_view_disc_stderr.txt"));
    }
    const fs::path out_dir = output_folder();
    Display* display = session.display;
    const Window frame = session.frame;
    const std::string shown = session.x.name;

    ASSERT_TRUE(poll_until([&] { return shown_rows(display, frame) == 3; }, 30s));
    const int menu_x = 450, menu_y = first_row_top + 10;
    // Two discs in a row, as a user makes them: the first burn empties the
    // staging folder, so the second "Create CD" goes straight to the
    // options window (no "files waiting" message) and burns a disc of its own.
    for (const std::string round : {"first", "second"}) {
        SCOPED_TRACE(round);
        ASSERT_EQ(session.click(menu_x, menu_y, "1"), 0);
        ASSERT_TRUE(session.open_menu(menu_x, menu_y)) << "no menu over the list";
        EXPECT_EQ(screenshot(shown, (out_dir / ("database_view_disc_" + round + "_1_menu.png")).string()), 0);
        ASSERT_EQ(session.click(menu_x + 60, menu_y + create_cd_row, "1"), 0);
        Window options = 0;
        ASSERT_TRUE(poll_until([&] { return (options = find_window(display, "Export Options")) != 0; }, 20s))
            << "no export options window (no drive, no blank disc, or files left waiting)";
        wait_until_still(display);
        EXPECT_EQ(screenshot(shown, (out_dir / ("database_view_disc_" + round + "_2_options.png")).string()), 0);
        {
            constexpr int export_button_x = 296, export_button_y = 286;
            int left = 0, top = 0;
            Window child = 0;
            XTranslateCoordinates(display, options, DefaultRootWindow(display), 0, 0, &left, &top, &child);
            ASSERT_EQ(run_shell(session.xdo + "mousemove " + std::to_string(left + export_button_x) + " " +
                                std::to_string(top + export_button_y) + " click 1"),
                      0);
        }
        // The burn writes the image once the export has ended.
        const auto listing = [&] {
            return command_output("xorriso -indev 'stdio:" + disc.string() + "' -find / -type f 2>/dev/null");
        };
        EXPECT_TRUE(poll_until([&] { return listing().find(".dcm'") != std::string::npos; }, 60s))
            << "nothing burnt: " << listing();
        // The staging folder is emptied once the disc holds the files.
        const fs::path staging = place / "data" / "vemi" / "burn";
        EXPECT_TRUE(poll_until([&] { return fs::is_directory(staging) && fs::is_empty(staging); }, 30s));
        wait_until_still(display, 1000ms);
        EXPECT_EQ(screenshot(shown, (out_dir / ("database_view_disc_" + round + "_3_burnt.png")).string()), 0);
        // Read back from the disc, each file reads in dcmdump.
        const fs::path read_back = place / ("read_" + round);
        ASSERT_EQ(run_shell("xorriso -osirrox on -indev 'stdio:" + disc.string() + "' -extract / '" +
                            read_back.string() + "' >/dev/null 2>&1"),
                  0);
        int images = 0;
        for (const fs::path& file : files_under(read_back))
            if (file.extension() == ".dcm") {
                ++images;
                EXPECT_EQ(run_shell("dcmdump '" + file.string() + "' >/dev/null 2>&1"), 0) << file;
            }
        EXPECT_GT(images, 0);
        if (const Window progress = find_window(display, "Export images"))
            ask_to_close(display, progress);
        // Waits for the progress window to go (it may only hide).
        (void)poll_until([&] { return find_window(display, "Export images") == 0; }, 5s);
        // The disc leaves the recorder; a blank one takes its place.
        fs::rename(disc, place / (round + ".iso"));
        std::this_thread::sleep_for(500ms);
    }
    session.quit();
    std::error_code error;
    fs::remove_all(place, error);
}

} // namespace
