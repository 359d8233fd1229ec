// The database page of the real program tried by keyboard alone: Tab takes
// the focus to the studies list's rows, Down and Down select the second
// study, Enter opens it on the viewer page.  Back on the database page, a
// study and series described "CHEST & ABDOMEN" show the '&' in the studies
// and series lists and under the series icon; Tab from the rows reaches the
// filter row, and a typed name is applied by a click on a row (not only by
// Enter).  Screens are read back (pixels and Tesseract) and kept in
// e2e_output.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

// Last: they bring Xlib, whose macros clash with other headers.
#include "database_view_session.h"
#include "journey_screen.h"

namespace {

// A selected row is drawn over the theme's selection strip, not a stripe.
bool row_selected(Display* display, Window frame, int row)
{
    const unsigned long p = pixel_at(display, frame, name_right + 5, first_row_top + row * row_height + 3);
    return p != even_stripe && p != odd_stripe;
}

// The rows drawn selected, from the top.
std::vector<int> selected_rows_on_screen(Display* display, Window frame)
{
    std::vector<int> rows;
    for (int row = 0; row < shown_rows(display, frame); ++row)
        if (row_selected(display, frame, row))
            rows.push_back(row);
    return rows;
}

TEST(database_view_keyboard_screen, tab_arrows_enter_and_the_filter_row_work_without_the_mouse)
{
    if (std::system("/usr/bin/python3 -c 'import pydicom' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "pydicom is missing";
    if (!has_tesseract())
        GTEST_SKIP() << "tesseract is missing";
    view_session session;
    session.ampersand = true;
    ASSERT_TRUE(session.start("database_view_keyboard_stderr.txt"));
    const fs::path out_dir = output_folder();
    Display* display = session.display;
    const Window frame = session.frame;
    const std::string shown = session.x.name;
    const std::string& xdo = session.xdo;
    const auto key = [&](const std::string& keys) { return run_shell(xdo + "key --delay 150 " + keys); };
    const auto shot = [&](const char* name) {
        const std::string file = (out_dir / name).string();
        EXPECT_EQ(screenshot(shown, file), 0);
        return file;
    };

    ASSERT_TRUE(poll_until([&] { return shown_rows(display, frame) == 3; }, 30s));
    // Tab: the studies list's rows take the focus; Down, Down: the second
    // study is selected.  The folder's scan holds the frame disabled (a
    // modal task) a little past its last rows, and nothing on the screen
    // marks its end; without a window manager nothing gives the window the
    // keyboard either.  So the user clicks the source column's empty part
    // below its node (as one brings a window to the front), then Tab, Down;
    // until the frame takes the keyboard, that is tried again.
    shot("database_keyboard_1_listed.png");
    const auto a_row_selected = [&] {
        return poll_until([&] { return !selected_rows_on_screen(display, frame).empty(); }, 2s);
    };
    bool selected = false;
    for (int attempt = 0; attempt < 15 && !selected; ++attempt) {
        ASSERT_EQ(session.click(100, 600, "1"), 0);
        std::this_thread::sleep_for(300ms);
        ASSERT_EQ(key("Tab"), 0);
        ASSERT_EQ(key("Down"), 0);
        selected = a_row_selected();
    }
    ASSERT_TRUE(selected) << "Tab and Down never selected a study";
    EXPECT_EQ(selected_rows_on_screen(display, frame), std::vector<int>{0}) << "Down from the list's top";
    ASSERT_EQ(key("Down"), 0);
    EXPECT_TRUE(poll_until([&] { return selected_rows_on_screen(display, frame) == std::vector<int>{1}; }, 10s));
    shot("database_keyboard_2_second_selected.png");

    // Enter opens it on the viewer page: an image of many greys.
    ASSERT_EQ(key("Return"), 0);
    EXPECT_TRUE(poll_until([&] { return grey_levels(display, frame, 300, 200, 1000, 800) > 48; }, 30s))
        << grey_levels(display, frame, 300, 200, 1000, 800) << " grey levels";
    wait_until_still(display, 1000ms);
    shot("database_keyboard_3_opened.png");

    // Back on the database page (its tab in the page strip).
    constexpr int database_tab_x = 610, database_tab_y = 1006;
    ASSERT_EQ(session.click(database_tab_x, database_tab_y, "1"), 0);
    ASSERT_TRUE(poll_until([&] { return shown_rows(display, frame) == 3; }, 20s)) << "the list did not come back";

    // The oldest study (last by date, newest first) is ALPHA's first,
    // described "CHEST & ABDOMEN", as is its first series: the series list
    // and the series icon's label show the '&'.
    ASSERT_EQ(session.click(450, first_row_top + 2 * row_height + 10, "1"), 0);
    constexpr int icon_x = 822, icon_y = 632;
    ASSERT_TRUE(poll_until([&] { return grey_levels(display, frame, icon_x - 40, icon_y - 40, icon_x + 40,
                                                    icon_y + 40) > 16; },
                           20s))
        << "no thumbnail";
    wait_until_still(display, 1000ms);
    {
        const std::string file = shot("database_keyboard_4_described.png");
        const std::string series = read_screen_text(file, 620, 562, 150, 24);
        EXPECT_NE(series.find("CHEST & ABDOMEN"), std::string::npos) << series;
        const std::string label = read_screen_text(file, 760, 684, 140, 50);
        EXPECT_NE(label.find("CHEST &"), std::string::npos) << label;
    }
    // The studies list, paged right (a click on the bar's track just left of
    // its right arrow, the list at x 250..1280) until its Description column
    // shows the row's text.
    {
        std::string text;
        for (int page = 0; page < 8 && text.find("CHEST & ABDOMEN") == std::string::npos; ++page) {
            ASSERT_EQ(session.click(1258, 530, "1"), 0);
            wait_until_still(display);
            const std::string file = shot("database_keyboard_5_description_column.png");
            text = read_screen_text(file, 250, first_row_top + 2 * row_height, 1030, row_height);
        }
        EXPECT_NE(text.find("CHEST & ABDOMEN"), std::string::npos) << text;
    }

    // Tab from the rows to the filter row, a name typed, a click on a row:
    // the filter applies.
    // Back to the list's start: pages left on the track just right of the
    // left arrow (they stop once the thumb reaches the click), then the
    // arrow's one-pixel steps for what is left.
    // (The clicks reach the list in their order.)
    for (int page = 0; page < 8; ++page)
        ASSERT_EQ(session.click(270, 530, "1"), 0);
    for (int step = 0; step < 24; ++step)
        ASSERT_EQ(session.click(258, 530, "1"), 0);
    wait_until_still(display);
    ASSERT_EQ(session.click(450, first_row_top + 2 * row_height + 10, "1"), 0);
    EXPECT_TRUE(poll_until([&] { return selected_rows_on_screen(display, frame) == std::vector<int>{2}; }, 10s))
        << "the click did not select the third row";
    ASSERT_EQ(key("Tab"), 0);
    wait_until_still(display);
    ASSERT_EQ(run_shell(xdo + "type --delay 60 BRAVO"), 0);
    wait_until_still(display);
    shot("database_keyboard_6_typed.png");
    ASSERT_EQ(session.click(450, first_row_top + 10, "1"), 0);
    EXPECT_TRUE(poll_until([&] { return shown_rows(display, frame) == 1; }, 20s))
        << shown_rows(display, frame) << " rows";
    wait_until_still(display);
    shot("database_keyboard_7_filtered.png");

    session.quit();
    // No toolkit warning on standard error (the note on the test machine's
    // missing runtime folder is the environment's, not the program's).
    std::istringstream errors(read_file((out_dir / "database_view_keyboard_stderr.txt").string()));
    for (std::string line; std::getline(errors, line);)
        EXPECT_FALSE(line.rfind("Q", 0) == 0 && line.rfind("QStandardPaths: XDG_RUNTIME_DIR", 0) != 0) << line;
}

} // namespace
