// The real program in a Japanese session (LC_ALL=ja_JP.UTF-8) on a 1920 x
// 1080 screen: the database page's studies and series lists show every
// column title whole inside its column, in the Japanese font.  The series
// list is wider than its pane: the pane's right edge cuts its last shown
// column ("ステーション" at the default widths); its scroll bar dragged to
// the end shows that title whole in its column too, also with the column
// dragged as narrow as it goes.  Screenshots go to e2e_output.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

// Last: it brings Xlib, whose macros clash with other headers.
#include "database_view_session.h"

namespace {

using namespace std::chrono_literals;

// The environment variable `name` set to `value` while the object lives.
struct environment_value
{
    const char* name;
    std::optional<std::string> kept;
    environment_value(const char* n, const char* value) : name(n)
    {
        if (const char* old = std::getenv(name))
            kept = old;
        ::setenv(name, value, 1);
    }
    ~environment_value()
    {
        if (kept)
            ::setenv(name, kept->c_str(), 1);
        else
            ::unsetenv(name);
    }
};

// A list's title row on the 1920 x 1080 screen (display scale 1): its
// first pixel row, its height, and the list's left and right edges.  Each
// title has a line of `title_line` at its column's right edge.
struct title_row
{
    const char* name;
    int top, height, left, right;
};
constexpr title_row studies_titles{"studies", 115, 19, 249, 1915};
constexpr title_row series_titles{"series", 573, 19, 249, 1081};
constexpr unsigned long title_line = 0x2B2B2B;
// The title row's background; the sorted column has its own, and its sort
// mark in the last 12 pixels, left of which its title ends.
constexpr unsigned long title_background = 0x1D1D1D;
// The series list's horizontal scroll bar: its thumb at the left and the
// end of its track.
constexpr int series_bar_y = 1017, series_thumb_x = 274, series_track_end_x = 1070;

// A whole column's title: the lines at its left and right, the rightmost
// column of light (text) pixels between them (-1: none; the sort mark left
// out) and whether the list is sorted by it.
struct title_cell
{
    int left_line, right_line, ink_right;
    bool sorted;
};

// Whether a pixel is of the sorted column's blue title.
bool is_sorted_blue(unsigned long p)
{
    return int(p & 0xFF) - int(p >> 16) > 40;
}

// The titles of `row` whose columns show whole: those between two column
// edges (a line, or where the sorted column's blue starts), the first
// column when the list is not scrolled (`from_left`) and the last when the
// list ends at the row's right edge (`to_right`).
std::vector<title_cell> whole_titles(Display* display, const title_row& row, bool from_left, bool to_right)
{
    std::vector<title_cell> out;
    XImage* image = XGetImage(display, DefaultRootWindow(display), row.left, row.top, unsigned(row.right - row.left + 1),
                              unsigned(row.height), AllPlanes, ZPixmap);
    if (!image)
        return out;
    const auto at = [&](int x, int y) { return XGetPixel(image, x - row.left, y - row.top) & 0xFFFFFF; };
    std::vector<int> lines;
    if (from_left)
        lines.push_back(row.left - 1);
    const int top = row.top + 1, bottom = row.top + row.height - 2;
    for (int x = row.left; x < row.right + (to_right ? 1 : 0); ++x) {
        const bool line = at(x, top) == title_line && at(x, bottom) == title_line;
        const bool blue_starts = x > row.left && is_sorted_blue(at(x, top)) && !is_sorted_blue(at(x - 1, top));
        if (line || blue_starts)
            lines.push_back(blue_starts ? x - 1 : x);
    }
    for (std::size_t i = 1; i < lines.size(); ++i) {
        title_cell cell{lines[i - 1], lines[i], -1, false};
        cell.sorted = is_sorted_blue(at(cell.left_line + 2, top));
        const int end = cell.sorted ? cell.right_line - 13 : cell.right_line;
        for (int x = cell.left_line + 1; x < end; ++x)
            for (int y = row.top; y < row.top + row.height; ++y)
                if (is_text(at(x, y)))
                    cell.ink_right = x;
        out.push_back(cell);
    }
    XDestroyImage(image);
    return out;
}

// Every whole title of `row` has its text and ends at least 8 pixels
// before its column's line, 18 beside the sort mark (a title cut by its
// column runs up to 5 pixels, or 15, before it); at least `least` titles
// are whole.
void expect_whole_titles(Display* display, const title_row& row, bool from_left, bool to_right, std::size_t least)
{
    SCOPED_TRACE(row.name);
    const std::vector<title_cell> cells = whole_titles(display, row, from_left, to_right);
    EXPECT_GE(cells.size(), least);
    for (const title_cell& c : cells) {
        EXPECT_GT(c.ink_right, c.left_line) << "no title in the column from " << c.left_line << " to " << c.right_line;
        EXPECT_LE(c.ink_right, c.right_line - (c.sorted ? 18 : 8))
            << "the title of the column from " << c.left_line << " to " << c.right_line << " is cut";
    }
}

TEST(japanese_screen, the_lists_show_every_column_title_whole)
{
    if (std::system("/usr/bin/python3 -c 'import pydicom' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "pydicom is missing";
    view_session session;
    session.screen = "1920x1080x24";
    {
        const environment_value language("LC_ALL", "ja_JP.UTF-8");
        ASSERT_TRUE(session.start("japanese_stderr.txt"));
    }
    const fs::path out_dir = output_folder();
    Display* display = session.display;
    const Window frame = session.frame;
    EXPECT_TRUE(poll_until([&] { return shown_rows(display, frame) == 3; }, 30s))
        << shown_rows(display, frame) << " rows";
    // The first study selected: its series list fills.
    const auto series_listed = [&] {
        const unsigned long p = pixel_at(display, DefaultRootWindow(display), 256, series_titles.top + 33);
        return is_text(p) || !whole_titles(display, series_titles, true, false).empty();
    };
    ASSERT_EQ(session.click(450, first_row_top + 10, "1"), 0);
    EXPECT_TRUE(poll_until(series_listed, 20s)) << "no series list";
    wait_until_still(display);
    EXPECT_EQ(screenshot(session.x.name, (out_dir / "japanese_1_lists.png").string()), 0);
    expect_whole_titles(display, studies_titles, true, false, 10);
    expect_whole_titles(display, series_titles, true, false, 5);

    // The series list's bar dragged to its end: the columns past the
    // pane's edge, "ステーション" among them, show their titles whole.
    const std::vector<title_cell> before = whole_titles(display, series_titles, true, false);
    run_shell(session.xdo + "mousemove " + std::to_string(series_thumb_x) + " " + std::to_string(series_bar_y) +
              " mousedown 1 sleep 0.3 mousemove 600 " + std::to_string(series_bar_y) + " sleep 0.3 mousemove " +
              std::to_string(series_track_end_x) + " " + std::to_string(series_bar_y) + " sleep 0.3 mouseup 1");
    EXPECT_TRUE(poll_until(
        [&] {
            const std::vector<title_cell> now = whole_titles(display, series_titles, false, true);
            return !now.empty() && !before.empty() && now.front().left_line != before.front().right_line;
        },
        10s))
        << "the series list did not scroll";
    wait_until_still(display);
    EXPECT_EQ(screenshot(session.x.name, (out_dir / "japanese_2_series_scrolled.png").string()), 0);
    // Date, station, images and online, whole, the last line at the list's end.
    expect_whole_titles(display, series_titles, false, true, 4);
    const std::vector<title_cell> after = whole_titles(display, series_titles, false, true);
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after.back().right_line, series_titles.right) << "the last column does not end at the list's edge";

    // The station column (third from the end: station, images, online)
    // dragged as narrow as it goes: it stops where its title still shows
    // whole.
    ASSERT_GE(after.size(), 3u);
    const title_cell station = after[after.size() - 3];
    const int drag_y = series_titles.top + series_titles.height / 2;
    run_shell(session.xdo + "mousemove " + std::to_string(station.right_line) + " " + std::to_string(drag_y) +
              " mousedown 1 sleep 0.3 mousemove " + std::to_string(station.right_line - 40) + " " +
              std::to_string(drag_y) + " sleep 0.3 mousemove " + std::to_string(station.left_line + 5) + " " +
              std::to_string(drag_y) + " sleep 0.3 mouseup 1");
    // The list stays scrolled to its end, so the narrowed column may stand
    // further right than it did: compare widths, and take the column once two
    // readings in a row agree (the drag's last moves may still be drawn).
    const auto width = [](const title_cell& c) { return c.right_line - c.left_line; };
    int last_width = -1;
    EXPECT_TRUE(poll_until(
        [&] {
            const std::vector<title_cell> now = whole_titles(display, series_titles, false, true);
            if (now.size() < 3)
                return false;
            const int narrowed = width(now[now.size() - 3]);
            const bool settled = narrowed == last_width;
            last_width = narrowed;
            return settled && narrowed < width(station);
        },
        10s))
        << "the station column did not narrow (" << width(station) << " px wide, now " << last_width << ")";
    wait_until_still(display);
    EXPECT_EQ(screenshot(session.x.name, (out_dir / "japanese_3_station_narrowest.png").string()), 0);
    expect_whole_titles(display, series_titles, false, false, 3);
    session.quit();
}

} // namespace
