// The user's preferences across restarts of the real program, from a new
// program folder: each run opens the CT, reads back on the screen what the
// runs before chose, changes something and quits.
//   run 1: File > "Export...", JPEG, "Selected Images", "DICOM Annotations",
//          Export;
//   run 2: the database page's "Preferences" > "Shortcuts" lists the
//          shortcuts; the first row ("Quit VEMI") gets the key Q;
//   run 3: "Export Options" shows run 1's choices; PNG this time, Export;
//   run 4: "Export Options" shows PNG (run 3's, not run 1's), Cancel; the
//          Shortcuts page lists "Quit VEMI" with its Q.
// After every quit local_user_preferences.cfg holds each item once.  The
// screenshots go to e2e_output.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "support/run_command.h"

// Last: they bring Xlib, whose macros clash with other headers.
#include "journey_screen.h"
#include "program_quit.h"

namespace preference_restarts {

using namespace vemi::testing::e2e;
namespace fs = std::filesystem;

// One CT image of 128 x 128 pixels, all 700, window 500 / 1000: grey 179.
const std::string restarts_study = ct_study_script("PREST1", "REST^PAT", "20240109", "[(3, '120000', [700])]");
constexpr int picture_x = 550, picture_y = 540, picture_grey = 179;

// The frame's File menu and its "Export..." (frame coordinates).
constexpr int file_menu_x = 53, file_menu_y = 8, export_item_x = 86, export_item_y = 84;
// In "Export Options" (window coordinates): the format choice (its pop-up's
// entries 23 pixels apart, centred on it: DICOM, BMP, JPEG, PNG), the source
// choice (All, Selected, Key Images, centred on the current one), the box
// "DICOM Annotations", Export and Cancel.
constexpr int format_x = 231, format_y = 30, popup_step = 23, source_x = 231, source_y = 307;
constexpr int annotations_box_x = 151, annotations_box_y = 416;
constexpr int export_button_x = 479, export_button_y = 564, cancel_button_x = 574, cancel_button_y = 563;
constexpr int close_button_x = 499, close_button_y = 145;
enum format_entry { dicom_format, bmp_format, jpeg_format, png_format };

// The page strip, the database page's "Preferences", the Shortcuts button
// of the preferences window, its grid and the first row's cells.
constexpr int strip_y = 1062, database_x = 930, viewer_x = 997;
constexpr int shortcuts_dx = 36, buttons_dy = 38;
constexpr int grid_dx = 10, grid_dy = 113, grid_w = 600, grid_h = 350;
constexpr int key_cell_dx = 492, first_row_dy = 140, name_cell_dx = 60, row_height = 20;
constexpr int choice_q_x = 1115, choice_q_y = 387;

bool grey_near(Display* display, int level)
{
    const int g = grey_at(display, picture_x, picture_y);
    return g >= 0 && std::abs(g - level) <= 1;
}

struct restarts_journey
{
    program_folder folder;
    x_display x;
    fs::path out = vemi::testing::e2e::output_folder();
    child_process program;
    Window frame = 0;
    std::string errors;

    Display* display() const { return x.display.get(); }
    void shot(const std::string& name) const
    {
        EXPECT_EQ(screenshot(x.name, (out / ("preference_restarts_" + name + ".png")).string()), 0);
    }
    std::pair<int, int> screen_of(Window w, int wx, int wy) const
    {
        int sx = 0, sy = 0;
        Window child = 0;
        XTranslateCoordinates(display(), w, DefaultRootWindow(display()), wx, wy, &sx, &sy, &child);
        return {sx, sy};
    }
    void click_in(Window w, int wx, int wy, int times = 1) const
    {
        const auto [sx, sy] = screen_of(w, wx, wy);
        click_at(x, sx, sy, times);
    }

    // Starts the program and opens the CT; false when it did not show.
    bool start(int run)
    {
        errors = (out / ("preference_restarts_stderr_" + std::to_string(run) + ".txt")).string();
        frame = open_the_study(x, program, folder, errors);
        return frame != 0 && poll_until([&] { return grey_near(display(), picture_grey); }, 30s);
    }
    // Quits through the question; the program's standard error is free of
    // toolkit warnings.
    void quit() { quit_without_warnings(x, frame, program, errors); }
    // The entries of the saved file, each "<type> <id>" with its count.
    std::map<std::string, int> saved_entries() const
    {
        const std::string listed = vemi::test::run_command(std::string("'") + VEMI_WINDOW_LEVEL_PREFERENCES_PROGRAM +
                                                           "' entries '" +
                                                           (folder.bin / "local_user_preferences.cfg").string() + "'");
        std::map<std::string, int> counts;
        std::istringstream lines(listed);
        for (std::string line; std::getline(lines, line);)
            if (!line.empty())
                ++counts[line];
        return counts;
    }
    void expect_each_item_once(int run) const
    {
        const auto counts = saved_entries();
        for (const char* id : {"PS PS_SHORTCUTS", "PS PS_GENERAL", "PS PS_DB_VIEWTYPES", "PS PS_FONTS_COLORS"})
            EXPECT_EQ(counts.count(id) ? counts.at(id) : 0, 1) << id << " after run " << run;
        for (const auto& [entry, count] : counts)
            EXPECT_EQ(count, 1) << entry << " after run " << run;
    }

    // File > "Export...": the options window, drawn, or 0.
    Window open_export_options()
    {
        const auto [menu_x, menu_y] = screen_of(frame, file_menu_x, file_menu_y);
        const auto [item_x, item_y] = screen_of(frame, export_item_x, export_item_y);
        if (!choose_from_popup(x, menu_x, menu_y, {{item_x, item_y}}))
            return 0;
        Window options = 0;
        if (!poll_until([&] { return (options = find_window(display(), "Export Options")) != 0; }, 20s))
            return 0;
        wait_for_keyboard(display(), options);
        wait_until_still(display());
        return options;
    }
    // The text of a choice button of the options window (OCR), and whether
    // "DICOM Annotations" is ticked (its box filled blue).
    std::string choice_text(Window options, const std::string& shot_file, int cx, int cy) const
    {
        const auto [sx, sy] = screen_of(options, cx - 85, cy - 11);
        return read_screen_text(shot_file, sx, sy, 170, 22, 7);
    }
    bool annotations_ticked(Window options) const
    {
        return box_is_ticked(display(), options, annotations_box_x, annotations_box_y);
    }
    // Picks an entry of a choice button's pop-up list, `offset` pixels
    // below the button's middle (above it when negative).
    void choose(Window options, int cx, int cy, int offset) const
    {
        const auto [bx, by] = screen_of(options, cx, cy);
        EXPECT_TRUE(choose_from_popup(x, bx, by, {{bx + 2, by + offset}})) << "the choice at " << cx << ", " << cy;
        wait_until_still(display());
    }
    void choose_format(Window options, format_entry format) const
    {
        choose(options, format_x, format_y, (2 * format - 3) * popup_step / 2);
    }
    // Export, the folder typed, "Export Images" closed once its export
    // ended, `written` written; the window at its end goes to the
    // screenshot `name`.
    void export_to(Window options, const fs::path& target, const fs::path& written, const std::string& name) const
    {
        click_in(options, export_button_x, export_button_y);
        ASSERT_TRUE(poll_until([&] { return find_window(display(), "Select a directory:") != 0; }, 20s))
            << "no folder dialog";
        wait_for_keyboard(display(), find_window(display(), "Select a directory:"));
        ASSERT_EQ(xdo(x, "type --delay 20 '" + target.string() + "'"), 0);
        // The name field's completion may take the first Return.
        for (int attempt = 0; attempt < 3 && find_window(display(), "Select a directory:") != 0; ++attempt) {
            ASSERT_EQ(xdo(x, "key Return"), 0);
            poll_until([&] { return find_window(display(), "Select a directory:") == 0; }, 3s);
        }
        Window progress = 0;
        ASSERT_TRUE(poll_until([&] { return (progress = find_window(display(), "Export Images")) != 0; }, 30s))
            << "no Export Images";
        EXPECT_TRUE(close_once_ended(x, progress, close_button_x, close_button_y,
                                     (out / ("preference_restarts_" + name + ".png")).string()))
            << "Export Images did not end, or Close left it open";
        EXPECT_TRUE(fs::exists(written)) << written;
    }

    // The database page's "Preferences", then its Shortcuts page; the
    // window's top left on the screen.
    std::pair<int, int> open_shortcuts_page()
    {
        const Window preferences = open_local_preferences(x, database_x, strip_y);
        if (preferences == 0)
            return {-1, -1};
        const auto corner = screen_of(preferences, 0, 0);
        click_at(x, corner.first + shortcuts_dx, corner.second + buttons_dy);
        wait_until_still(display());
        return corner;
    }
    std::string shortcuts_grid_text(const std::pair<int, int>& corner, const std::string& name) const
    {
        const std::string file = (out / ("preference_restarts_" + name + ".png")).string();
        EXPECT_EQ(screenshot(x.name, file), 0);
        return read_screen_text(file, corner.first + grid_dx, corner.second + grid_dy, grid_w, grid_h);
    }
};

TEST(preference_restarts_screen, what_each_run_chose_comes_back_after_every_restart_and_is_saved_once)
{
    if (!has_pydicom())
        GTEST_SKIP() << "pydicom is missing";
    if (!has_tesseract())
        GTEST_SKIP() << "tesseract is missing";
    restarts_journey j;
    ASSERT_TRUE(j.folder.make("vemi_e2e_pref_restarts", plain_settings, false, restarts_study));
    ASSERT_FALSE(fs::exists(j.folder.bin / "local_user_preferences.cfg")) << "a new program folder";
    ASSERT_TRUE(j.x.open("1920x1080x24")) << "Xvfb did not start";
    const fs::path target = j.folder.root / "exported";
    fs::create_directories(target);

    // Run 1: JPEG, the selected images, with the DICOM annotations.
    ASSERT_TRUE(j.start(1)) << "run 1: the CT did not show";
    Window options = j.open_export_options();
    ASSERT_NE(options, 0u) << "no Export Options";
    j.choose_format(options, jpeg_format);
    j.choose(options, source_x, source_y, 0); // "Selected Images", below the current "All Images"
    ASSERT_TRUE(tick_box(j.x, options, annotations_box_x, annotations_box_y)) << "DICOM Annotations";
    j.shot("1_run1_options");
    j.export_to(options, target, target / "Export0000" / "SR0000" / "IMG0001.jpg", "1_run1_export_ended");
    j.quit();
    j.expect_each_item_once(1);

    // Run 2: the Shortcuts page lists the shortcuts; Quit gets the key Q.
    ASSERT_TRUE(j.start(2)) << "run 2: the CT did not show";
    auto corner = j.open_shortcuts_page();
    ASSERT_GE(corner.first, 0) << "the preferences window did not open";
    std::string grid = j.shortcuts_grid_text(corner, "2_run2_shortcuts");
    for (const char* shown : {"Quit VEMI", "General", "Image tools"})
        EXPECT_NE(grid.find(shown), std::string::npos) << shown << " in: " << grid;
    // The key cell's double click opens its choice list.
    ASSERT_TRUE(choose_from_popup(j.x, corner.first + key_cell_dx, corner.second + first_row_dy,
                                  {{choice_q_x, choice_q_y}}, 2))
        << "the key's choices";
    click_at(j.x, corner.first + name_cell_dx, corner.second + first_row_dy + row_height); // ends the edit
    wait_until_still(j.display());
    j.shot("3_run2_key_chosen");
    j.quit();
    j.expect_each_item_once(2);

    // Run 3: run 1's options come back; PNG this time.
    ASSERT_TRUE(j.start(3)) << "run 3: the CT did not show";
    options = j.open_export_options();
    ASSERT_NE(options, 0u) << "no Export Options";
    std::string shot_file = (j.out / "preference_restarts_4_run3_options.png").string();
    EXPECT_EQ(screenshot(j.x.name, shot_file), 0);
    EXPECT_NE(j.choice_text(options, shot_file, format_x, format_y).find("JPEG"), std::string::npos)
        << j.choice_text(options, shot_file, format_x, format_y);
    EXPECT_NE(j.choice_text(options, shot_file, source_x, source_y).find("Selected Images"), std::string::npos)
        << j.choice_text(options, shot_file, source_x, source_y);
    EXPECT_TRUE(j.annotations_ticked(options));
    j.choose_format(options, png_format);
    j.export_to(options, target, target / "Export0001" / "SR0000" / "IMG0001.png", "4_run3_export_ended");
    j.quit();
    j.expect_each_item_once(3);

    // Run 4: run 3's PNG, not run 1's JPEG; the shortcut's Q.
    ASSERT_TRUE(j.start(4)) << "run 4: the CT did not show";
    options = j.open_export_options();
    ASSERT_NE(options, 0u) << "no Export Options";
    shot_file = (j.out / "preference_restarts_5_run4_options.png").string();
    EXPECT_EQ(screenshot(j.x.name, shot_file), 0);
    EXPECT_NE(j.choice_text(options, shot_file, format_x, format_y).find("PNG"), std::string::npos)
        << j.choice_text(options, shot_file, format_x, format_y);
    EXPECT_NE(j.choice_text(options, shot_file, source_x, source_y).find("Selected Images"), std::string::npos);
    EXPECT_TRUE(j.annotations_ticked(options));
    j.click_in(options, cancel_button_x, cancel_button_y);
    EXPECT_TRUE(poll_until([&] { return find_window(j.display(), "Export Options") == 0; }, 10s));
    corner = j.open_shortcuts_page();
    ASSERT_GE(corner.first, 0) << "the preferences window did not open";
    const std::string file = (j.out / "preference_restarts_6_run4_shortcuts.png").string();
    EXPECT_EQ(screenshot(j.x.name, file), 0);
    const int row_left = corner.first + name_cell_dx - 22, row_width = key_cell_dx - name_cell_dx + 72;
    const std::string row = read_screen_text(file, row_left, corner.second + first_row_dy - 11, row_width, 22, 7);
    EXPECT_NE(row.find("Quit VEMI"), std::string::npos) << "the first row reads: " << row;
    EXPECT_NE(row.find(" Q"), std::string::npos) << "the first row reads: " << row;
    j.quit();
    j.expect_each_item_once(4);
}

} // namespace preference_restarts
