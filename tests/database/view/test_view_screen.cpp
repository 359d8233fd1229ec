// The studies/series/icons window offscreen: the frame's layout and bars,
// the cells of both lists, the status line, the icons pane and the whole
// window with 50 rows at two display scales (the pictures are saved beside
// the test output).

#include "view_screen_support.h"

#include "core/text/builtin_localisation.h"
#include "database/view/dial_studies_series_icons_info.h"
#include "database/view/dial_studies_series_icons_info_icons.h"
#include "database/view/dial_studies_series_icons_info_toolbar.h"
#include "database/view/dial_studies_series_icons_series.h"
#include "database/view/dial_studies_series_icons_status.h"
#include "database/view/dial_studies_series_icons_studies.h"
#include "database/view/icon_list_view.h"
#include "database/view/studies_series_icons_thumbnail.h"
#include "platform/image_list.h"
#include "gui/controls/gui_datagrid_list_box.h"
#include "platform/bitmap.h"
#include "platform/dc.h"
#include "platform/dialog_template.h"
#include "platform/message.h"
#include "support/message_pump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace vemi::test {
namespace {

using namespace std::chrono_literals;
using vemi::testing::pump_for;

// One pixel's red, green and blue as read back from a grabbed bitmap; the defaulted equality lets
// EXPECT_EQ compare whole colours and print a mismatch.
struct rgb_px
{
    int r, g, b;
    bool operator==(const rgb_px&) const = default;
};

// Reads one pixel by locking the bitmap, stepping down y rows of stride bytes and across x pixels
// of 3 or 4 bytes, then unlocking. The bytes of a pixel are stored blue, green, red, so p[2] is
// red. Example: in a bgr24 image, x = 10 starts at byte 30 of its row.
rgb_px pixel(platform::bitmap& image, int x, int y)
{
    // All three channels at -1 mark a failed read; no real pixel can equal it, because a byte
    // gives 0 to 255.
    rgb_px out{-1, -1, -1};
    // The bounds are checked before the lock, so an out-of-range point never reads memory. A
    // failed lock also returns the marker, and in that case unlock is not called.
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height() || !image.lock())
        return out;
    // The row offset is computed in size_t rather than int, so the product of y and the stride is
    // not formed in int.
    const std::uint8_t* row = image.bits() + std::size_t(y) * std::size_t(image.stride());
    // Any format other than bgr24 is read as four bytes per pixel, with the first three in the
    // same blue, green, red order.
    const int step = image.format() == platform::pixel_format::bgr24 ? 3 : 4;
    const std::uint8_t* p = row + std::size_t(x) * std::size_t(step);
    out = {p[2], p[1], p[0]};
    image.unlock();
    return out;
}

TEST(view_frame, layout_of_a_1000_by_800_client)
{
    // With a 1000 x 800 client, a 7 pixel bar and a 20 pixel status line, 800 - 20 - 7 = 773 rows
    // are left, and 773 x 0.5 = 386.5 truncates to 386. 1000 - 7 = 993 columns are left, and 993 x
    // 0.5 = 496.5 gives 496. Rectangles end exclusive, so the bar covers 386 to 393 and the panes
    // below run from 393 to the status line at 780.
    const auto l = compute_studies_series_icons_layout(1000, 800, 7, 20, 0.5f, 0.5f);
    EXPECT_EQ(l.top, 386);
    EXPECT_EQ(l.left, 496);
    EXPECT_EQ(l.studies, (platform::rect{0, 0, 1000, 386}));
    EXPECT_EQ(l.series, (platform::rect{0, 393, 496, 780}));
    EXPECT_EQ(l.icons, (platform::rect{503, 393, 1000, 780}));
    EXPECT_EQ(l.status, (platform::rect{0, 780, 1000, 800}));
    EXPECT_EQ(l.horizontal_bar, (platform::rect{0, 386, 1000, 393}));
    EXPECT_EQ(l.vertical_bar, (platform::rect{496, 393, 503, 780}));

    // The frame of the default screen must place its panes exactly as the pure computation does
    // for the same client and settings.
    view_screen s;
    const auto& placed = s.frame().get_layout();
    EXPECT_EQ(placed.studies, l.studies);
    EXPECT_EQ(placed.status, l.status);
    const auto r = s.frame().studies_pane()->window_rect();
    EXPECT_EQ(r.width(), 1000);
    EXPECT_EQ(r.height(), 386);
    // The horizontal bar wins where the two would meet; elsewhere nothing.
    EXPECT_EQ(s.frame().hit_test(10, 386), 1);
    // x = 497 lies inside the vertical bar (496 to 503), which hit_test reports as 0; the
    // horizontal bar is reported as 1.
    EXPECT_EQ(s.frame().hit_test(497, 400), 0);
    // y = 393 is the first row below the horizontal bar, since its rectangle ends exclusive, so
    // nothing is hit there.
    EXPECT_EQ(s.frame().hit_test(10, 393), -1);
    EXPECT_EQ(s.frame().hit_test(10, 10), -1);
}

// Sizes scale and truncate: the status line becomes 20 x 1.5 = 30, and the bar becomes 7 x 1.5 =
// 10.5, which comes out as 10.
TEST(view_frame, scale_one_and_a_half_thickens_the_bars_and_the_status_line)
{
    view_screen s(1.5);
    EXPECT_EQ(s.frame().status_height, 30);
    EXPECT_EQ(s.frame().splitter_size, 10);
}

TEST(view_frame, drag_ratios_are_clamped)
{
    struct row
    {
        int avail, start, delta;
        float expected;
    };
    // Each row gives the area available, the bar's start and the pointer delta. Traced: 386 - 380
    // = 6 is lifted to the 50 pixel minimum; 386 + 1000 is held to 773 - 50 = 723; 386 + 14 = 400
    // passes unchanged. With only 80 pixels the two limits cross: 70 ends at 80 - 50 = 30, while
    // 10 ends at 50.
    const row rows[] = {
        {773, 386, -380, 50.0f / 773}, {773, 386, 1000, 723.0f / 773}, {773, 386, 14, 400.0f / 773},
        {80, 40, 30, 30.0f / 80},      {80, 40, -30, 50.0f / 80},
    };
    for (const row& r : rows)
        EXPECT_FLOAT_EQ(studies_series_icons_drag_ratio(r.avail, r.start, r.delta), r.expected) << r.delta;
}

TEST(view_frame, bars_are_painted_in_the_theme_colours)
{
    view_screen s;
    // The pump gives the window time to paint before the client area is grabbed; without it the
    // grab could show an unpainted frame.
    pump_for(50ms);
    platform::bitmap image = s.frame().grab_client();
    // These are the layout numbers at scale 1: the bar top from the layout test above and the 7
    // pixel bar thickness.
    const int top = 386, left = 496, bar = 7;
    // Dark theme: edges 43, gradient 127 to 127.
    EXPECT_EQ(pixel(image, 200, top), (rgb_px{43, 43, 43}));
    // Only the five inner rows, 1 to bar - 2, carry the fill; rows 0 and bar - 1 are the edges
    // checked on either side.
    for (int i = 1; i <= bar - 2; ++i)
        EXPECT_EQ(pixel(image, 200, top + i), (rgb_px{127, 127, 127})) << i;
    EXPECT_EQ(pixel(image, 200, top + bar - 1), (rgb_px{43, 43, 43}));
    // The vertical bar is sampled at y = 500, which lies inside its span of 393 to 780: at its
    // left edge, its middle column and its right edge.
    EXPECT_EQ(pixel(image, left, 500), (rgb_px{43, 43, 43}));
    EXPECT_EQ(pixel(image, left + 3, 500), (rgb_px{127, 127, 127}));
    EXPECT_EQ(pixel(image, left + bar - 1, 500), (rgb_px{43, 43, 43}));
}

// Sends a button press and then a release straight to the frame's handler. No move is sent in
// between, so the frame must settle the drag from the release position alone. Positions are in
// client coordinates.
void drag(dial_studies_series_icons& f, int x0, int y0, int x1, int y1)
{
    platform::message down = platform::make_message(f.handle(), platform::wm::left_button_down, 0, 0);
    down.position = {x0, y0};
    f.on_message(down);
    platform::message up = platform::make_message(f.handle(), platform::wm::left_button_up, 0, 0);
    up.position = {x1, y1};
    f.on_message(up);
}

TEST(view_frame, the_outline_follows_the_pointer_across_the_bar_only)
{
    view_screen s;
    auto& f = s.frame();
    platform::message down = platform::make_message(f.handle(), platform::wm::left_button_down, 0, 0);
    // y = 388 lies inside the horizontal bar (386 to 393), two pixels below its top, so the press
    // starts a drag of that bar.
    down.position = {300, 388};
    f.on_message(down);
    platform::message move = platform::make_message(f.handle(), platform::wm::mouse_move, 0, 0);
    // The pointer moves 32 pixels down. Its x also changes, but the horizontal bar follows y only,
    // so the outline should appear at 386 + 32 = 418.
    move.position = {700, 420};
    f.on_message(move);
    // The pump lets the outline be drawn before the grab.
    pump_for(30ms);
    platform::bitmap image = f.grab_client();
    // The grey 128 of the outline shows at both ends of rows 418 and 419, so it spans the whole
    // width and is more than one row thick.
    EXPECT_EQ(pixel(image, 10, 418), (rgb_px{128, 128, 128})) << "moved down by 32, across the whole width";
    EXPECT_EQ(pixel(image, 990, 419), (rgb_px{128, 128, 128}));
    platform::message up = platform::make_message(f.handle(), platform::wm::left_button_up, 0, 0);
    up.position = {700, 420};
    f.on_message(up);
    pump_for(30ms);
    platform::bitmap after = f.grab_client();
    EXPECT_NE(pixel(after, 10, 418), (rgb_px{128, 128, 128})) << "the outline is gone";
    // Releasing the button commits the outline's position: the top becomes 418, as a share of the
    // 773 available rows.
    EXPECT_FLOAT_EQ(f.vertical_ratio, 418.0f / 773.0f);
}

TEST(view_frame, dragging_a_bar_in_one_area_moves_it_in_both)
{
    view_screen s;
    // A second area and view on the same application; the bar ratios are shared between views, so
    // dragging in either must move both.
    auto other_area = s.make_area(1.0, 1000, 800);
    auto other = s.make_view(other_area, 1.0, 1000, 800);
    // The recorder counts event 102, which the drags below raise once for each drag that moves a
    // bar.
    event_recorder log(s.app, {102});
    drag(s.frame(), 300, 388, 300, 488); // the horizontal bar down by 100
    EXPECT_EQ(count_events(log, 102), 1);
    // The press at 388 and release at 488 move the top from 386 to 486, as a share of 773.
    const float expected = 486.0f / 773.0f;
    EXPECT_FLOAT_EQ(s.frame().vertical_ratio, expected);
    EXPECT_FLOAT_EQ(other->frame()->vertical_ratio, expected);
    // The other frame recomputes its layout from the shared ratio, so its top is 773 times that
    // ratio, truncated.
    EXPECT_EQ(other->frame()->get_layout().top, static_cast<int>(773 * expected));
    // To the very top: the studies list keeps 50 pixels.
    drag(*other->frame(), 300, other->frame()->get_layout().top + 1, 300, 2);
    EXPECT_FLOAT_EQ(s.frame().vertical_ratio, 50.0f / 773.0f);
    // The vertical bar to the far right.
    drag(s.frame(), 498, 600, 2000, 600);
    EXPECT_FLOAT_EQ(other->frame()->horizontal_ratio, 943.0f / 993.0f);
    // A click without a move changes nothing.
    drag(s.frame(), 498, 600, 498, 600);
    // Three events for the three moving drags; the last click, with no move, adds none.
    EXPECT_EQ(count_events(log, 102), 3);
    // The extra view is destroyed before the area that holds it.
    other->destroy_window();
    other_area->destroy_window();
}

TEST(view_lists, study_cells)
{
    view_screen s;
    // The assertions below rely on the fixture rows: row 2 is deleted, row 3 is in conflict, and
    // row 0 is online, for patient PID1000.
    s.view->show_patients(fifty_rows());
    auto& pane = *s.frame().studies_pane();
    const int online = s.view->get_study_column_key(STUDY_COL_DISPO);
    EXPECT_EQ(cell_text(pane, 0, online), L"Online");
    EXPECT_EQ(cell_text(pane, 2, online), L"Deleted");
    EXPECT_EQ(cell_text(pane, 3, online), L"In conflict");
    // Only the deleted row is struck through, and the flag is read from the row record kept by the
    // grid body.
    EXPECT_EQ(pane.grid().body->row_record(2)->struck_out, 1);
    EXPECT_EQ(pane.grid().body->row_record(3)->struck_out, 0) << "a conflict is not struck through";
    EXPECT_EQ(pane.grid().body->row_record(0)->struck_out, 0);
    EXPECT_EQ(cell_text(pane, 2, s.view->get_study_column_key(STUDY_COL_NAME)), L"Yamada Taro = 山田 太郎");
    EXPECT_EQ(cell_text(pane, 0, s.view->get_study_column_key(STUDY_COL_PID)), L"PID1000");
    EXPECT_EQ(cell_text(pane, 0, s.view->get_study_column_key(STUDY_COL_SEX)), L"Male");
    EXPECT_EQ(cell_text(pane, 0, s.view->get_study_column_key(STUDY_COL_AGE)), L"30");
    EXPECT_EQ(cell_text(pane, 1, s.view->get_study_column_key(STUDY_COL_SEQ)), L"101");
    // A sequence number of -1 shows no value.
    s.view->get_study_row(1)->children().front()->header().value = -1;
    EXPECT_EQ(cell_text(pane, 1, s.view->get_study_column_key(STUDY_COL_SEQ)), L"");
}

TEST(view_lists, report_status_images_3_and_minus_1_draw_nothing)
{
    view_screen s;
    s.view->show_patients(fifty_rows());
    // The report status column first, wide, so that it is in view.
    s.view->move_column(0, STUDY_COL_RSTATUS, 0, 0);
    s.view->set_column_width(0, STUDY_COL_RSTATUS, 70, 1);
    // The pump lets the moved, widened column be painted before the body is grabbed.
    pump_for(50ms);
    auto& grid = s.frame().studies_pane()->grid();
    platform::bitmap body = grid.body->grab_client();
    const int h = grid.row_height;
    // Counts the pixels in columns 6 to 63 of a row that differ from the row's own background,
    // sampled at x = 2 in the middle of the row. Two rows are skipped at the top and at the bottom
    // so that grid lines are not counted.
    auto ink = [&](int row) {
        int count = 0;
        const rgb_px back = pixel(body, 2, row * h + h / 2);
        for (int y = row * h + 2; y < row * h + h - 2; ++y)
            for (int x = 6; x < 64; ++x)
                count += !(pixel(body, x, y) == back);
        return count;
    };
    // Rows 5, 6 and 8 hold 1, 2 and 0; row 7 holds 3 and row 9 holds -1.
    EXPECT_GT(ink(5), 10);
    EXPECT_GT(ink(6), 10);
    EXPECT_GT(ink(8), 10);
    EXPECT_EQ(ink(7), 0);
    EXPECT_EQ(ink(9), 0);
}

TEST(view_lists, series_cells_and_no_band)
{
    view_screen s;
    s.view->show_patients(fifty_rows());
    auto& pane = *s.frame().series_pane();
    // The series grid is set up without the band that the studies grid shows.
    EXPECT_EQ(pane.grid().band_visible, 0);
    // The series of study row 2 are gathered and cast to series records, so that one of them can
    // be edited and the list shown again from them.
    const auto study = ostudies_series_icons_view_type_wnd::study_of_row(s.view->get_study_row(2));
    std::vector<ostudies_series_icons_view_type_wnd::series_pointer> series;
    for (const auto& c : study->children())
        series.push_back(std::dynamic_pointer_cast<db::series_base>(c));
    // Setting online_state to 1 on the second series makes its disposition read "Deleted" and
    // strikes its row through.
    series[1]->online_state = 1;
    s.view->show_series(series);
    datagrid_item_info cell(pane.grid().find_column(s.view->get_series_column_key(SERIES_COL_DISPO)));
    // A cell description is filled for row 1 in the column found by its key; format() then gives
    // the text the grid would draw.
    pane.fill(1, cell);
    EXPECT_EQ(cell.format(), L"Deleted");
    EXPECT_EQ(pane.grid().body->row_record(1)->struck_out, 1);
    // A row without a series record: empty cells, the mark left as it was.
    datagrid_item_info none(pane.grid().find_column(s.view->get_series_column_key(SERIES_COL_MOD)));
    // Row 7 is beyond the series of this study, so there is no record behind it.
    pane.fill(7, none);
    EXPECT_EQ(none.format(), L"");
}

TEST(view_lists, host_operations)
{
    view_screen s;
    s.view->show_patients(fifty_rows());
    const int online = s.view->get_study_column_key(STUDY_COL_DISPO);
    // "Online" is the disposition's default filter, so setting it does not count as a filter;
    // "Any" differs from the default and does.
    s.view->set_filter_text(online, L"Online");
    EXPECT_EQ(s.view->is_filter_set(online), 0) << "the default online filter does not count";
    s.view->set_filter_text(online, L"Any");
    EXPECT_EQ(s.view->is_filter_set(online), 1);
    const int name = s.view->get_study_column_key(STUDY_COL_NAME);
    EXPECT_EQ(s.view->is_filter_set(name), 0);
    s.view->set_filter_text(name, L"DOE");
    EXPECT_EQ(s.view->is_filter_set(name), 1);
    // The sequence column has no filter text set here, so it reports none.
    EXPECT_EQ(s.view->is_filter_set(s.view->get_study_column_key(STUDY_COL_SEQ)), 0);

    // Selecting a study whose patient is not in the list selects nothing.
    auto stranger = make_row(99, L"Nobody", L"");
    s.view->select_studies({stranger->children().front()});
    EXPECT_EQ(s.view->count_selected_studies(), 0);
    s.view->select_studies({s.view->get_study_row(4)->children().front()});
    database_view_type_wnd::record_list selected;
    s.view->get_selected_studies(selected);
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected.front(), s.view->get_study_row(4)->children().front());

    // Initial sorting: dates go descending.
    int key = 0, direction = -1;
    s.view->get_sort_column(0, key, direction);
    EXPECT_EQ(key, s.view->get_study_column_key(STUDY_COL_DATE));
    // Direction 0 is descending and 1 ascending, as also used by the re-sort test.
    EXPECT_EQ(direction, 0);
    s.view->set_sort_column(STUDY_COL_NAME);
    s.view->get_sort_column(0, key, direction);
    EXPECT_EQ(direction, 1);

    // Positions, visibility and the minimum width.
    EXPECT_EQ(s.view->get_column_position(0, 99), -1);
    EXPECT_EQ(s.view->is_column_visible(0, STUDY_COL_SEQ), 0);
    // The minimum is the width the title takes ("Patient ID" and room for
    // the sort mark), wider than the bare 20 pixels.
    s.view->set_column_width(0, STUDY_COL_PID, 0, 0);
    const auto* pid = s.frame().studies_pane()->grid().find_column(s.view->get_study_column_key(STUDY_COL_PID));
    EXPECT_EQ(pid->width, pid->min_width);
    EXPECT_GT(pid->min_width, 40);
    // The sex column is as wide as the widest of its texts.
    const auto* sex = s.frame().studies_pane()->grid().find_column(s.view->get_study_column_key(STUDY_COL_SEX));
    // The sex column starts at least as wide as its minimum.
    EXPECT_GE(sex->width, sex->min_width);
    EXPECT_GT(sex->min_width, 40);

    // Layout: the same ratios change nothing.
    const auto before = s.frame().get_layout();
    // Setting the ratios already in use must leave the layout as it is.
    s.view->set_layout(0.5f, 0.5f);
    EXPECT_EQ(s.frame().get_layout().top, before.top);
    // The second ratio sets the top: 773 x 0.25 = 193.25 gives 193.
    s.view->set_layout(0.5f, 0.25f);
    EXPECT_EQ(s.frame().get_layout().top, static_cast<int>(773 * 0.25f));
}

// Every shown column title fits whole inside its column (its 5 pixel margins
// and, when sorted, the sort mark beside it), in each language, at the
// default widths and at the narrowest, at display scales 1 and 1.5.
TEST(view_lists, every_column_title_fits_whole_in_each_language)
{
    const struct
    {
        const wchar_t* language;
        const wchar_t* station; // the series grid's station title
        bool narrowest;         // every column at its minimum width
        double scale;
    } cases[] = {
        {L"EN", L"Station", false, 1.0}, {L"FR", L"Station", false, 1.0}, {L"JP", L"ステーション", false, 1.0},
        {L"EN", L"Station", true, 1.0},  {L"FR", L"Station", true, 1.0},  {L"JP", L"ステーション", true, 1.0},
        {L"EN", L"Station", false, 1.5}, {L"FR", L"Station", false, 1.5}, {L"JP", L"ステーション", false, 1.5},
        {L"EN", L"Station", true, 1.5},  {L"FR", L"Station", true, 1.5},  {L"JP", L"ステーション", true, 1.5},
    };
    // Twelve cases: three languages, default or narrowest widths, and scales 1 and 1.5.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language, c.language + 2) + (c.narrowest ? " narrowest" : " default") +
                     " at " + std::to_string(c.scale));
        // The fixture's view is destroyed so that a view can be rebuilt with a type made after the
        // texts are switched.
        view_screen s(c.scale);
        s.view->destroy_window();
        // The type takes its column titles from the texts when it is made.
        s.app->texts = core::load_builtin_localisation_table(c.language);
        // The new type reads the scale through the callback, which returns this case's scale; it
        // is then registered and a view is made from it.
        s.type = std::make_shared<ostudies_series_icons_view_type>(s.app, L"OSDBTYPE_STUDIES_SERIES_ICONS",
                                                                   L"Studies/Series/Icons", [&c] { return c.scale; });
        s.app->registry->set(s.type, 1);
        s.view = s.make_view(s.area, c.scale, 1000, 800);
        if (c.narrowest) {
            // Every column at its minimum (a width of 0 asks for it).
            for (int id = 0; id < 24; ++id)
                s.view->set_column_width(0, id, 0, 0);
            for (int id = 0; id < 11; ++id)
                s.view->set_column_width(1, id, 0, 0);
        }
        const struct
        {
            const char* grid_name;
            gui_datagrid& grid;
        } grids[] = {
            {"studies", s.frame().studies_pane()->grid()},
            {"series", s.frame().series_pane()->grid()},
        };
        for (const auto& g : grids) {
            SCOPED_TRACE(g.grid_name);
            ASSERT_TRUE(g.grid.body);
            // Text is measured with the font of the grid body, or the default GUI font when the
            // body has none, so the widths match what the grid draws.
            std::unique_ptr<platform::dc> d = g.grid.body->get_dc();
            ASSERT_TRUE(d);
            d->select_font(g.grid.body->window_font().value_or(platform::default_gui_font()));
            bool station_seen = false;
            for (const gui_datagrid_col_info* col : g.grid.columns) {
                // Null, hidden and untitled columns have nothing to fit.
                if (!col || !col->visible || col->title.empty())
                    continue;
                // Records whether the localised station title appeared, so the series check cannot
                // pass with that column missing.
                station_seen = station_seen || col->title == c.station;
                // The text box: 5 pixels in on either side, 10 more for the sort mark.
                const int room = col->width - 10 - 10;
                EXPECT_LE(d->text_extent(col->title).cx, room) << "column key " << col->key;
            }
            // Only the series grid has a station column, so the check is made for that grid alone.
            if (std::string_view(g.grid_name) == "series") {
                EXPECT_TRUE(station_seen);
            }
        }
    }
}

// A re-sort by a column header shows the rows in their new order with the
// selection at the selected study's new row, as the list is painted once.
TEST(view_lists, a_re_sort_shows_the_selection_at_the_rows_new_place)
{
    struct sort_case
    {
        const char* what;
        int direction;
        int selected;           // before the sort
        const wchar_t* first;   // the selected study's patient, first after it
    };
    // The names of the fixture's patients are compared by code points, so accented first letters
    // sort to the ends of the list.
    const sort_case cases[] = {
        {"ascending", 1, 8, L"PID1008"},  // Brontë, the first name by code points
        {"descending", 0, 5, L"PID1005"}, // Øster, the last
    };
    for (const sort_case& c : cases) {
        view_screen s;
        s.view->show_patients(fifty_rows());
        // Selects a study row by its index before the sort; after the sort, that study should be
        // the first row.
        s.view->select_study_rows({c.selected});
        pump_for(50ms);
        auto& grid = s.frame().studies_pane()->grid();
        const int h = grid.row_height;
        // Samples the colour at x = 2 in the middle of a row, where the selection's background
        // shows.
        const auto row_colour = [&](platform::bitmap& body, int row) { return pixel(body, 2, row * h + h / 2); };
        platform::bitmap before = grid.body->grab_client();
        const rgb_px chosen = row_colour(before, c.selected);
        // If the selected row looked like its neighbour, the moved selection could not be seen
        // after the sort, so the case stops here.
        ASSERT_NE(chosen, row_colour(before, c.selected - 1)) << c.what << ": the selection shows";

        // The sort is called on the grid directly, as a header click would, by the name column key
        // and the case's direction.
        grid.sort_rows(&grid, s.view->get_study_column_key(STUDY_COL_NAME), c.direction);
        pump_for(50ms);
        EXPECT_EQ(cell_text(*s.frame().studies_pane(), 0, s.view->get_study_column_key(STUDY_COL_PID)), c.first)
            << c.what;
        platform::bitmap after = grid.body->grab_client();
        EXPECT_EQ(row_colour(after, 0), chosen) << c.what << ": the selection moved with its study";
        // Counts the whole rows in view; more than five are needed so that the check below looks
        // at several rows.
        const int shown = after.height() / h;
        ASSERT_GT(shown, 5) << c.what;
        for (int row = 1; row < shown; ++row)
            EXPECT_NE(row_colour(after, row), chosen) << c.what << ": row " << row << " is not selected";
    }
}

// The registry's global filter flag only takes effect on the band colours when
// update_filter_colours is called, so the test calls it after each change.
TEST(view_lists, global_filter_colours_of_the_band)
{
    view_screen s;
    auto& grid = s.frame().studies_pane()->grid();
    // The starting colour is kept so that clearing the flag can be checked against it.
    const auto normal = grid.band_back_color;
    s.app->registry->set_global_filters(1);
    s.view->update_filter_colours();
    EXPECT_EQ(grid.band_back_color, platform::rgb(191, 96, 0));
    EXPECT_EQ(grid.band_cell_color, platform::rgb(138, 69, 0));
    s.app->registry->set_global_filters(0);
    s.view->update_filter_colours();
    EXPECT_EQ(grid.band_back_color, normal);
}

TEST(view_status, looks)
{
    view_screen s;
    auto& status = *s.frame().status_pane();
    // The normal background is the theme's 43 grey, and the alert colour is a light red.
    EXPECT_EQ(status.normal_background, platform::rgb(43, 43, 43));
    EXPECT_EQ(status.alert_background, platform::rgb(255, 100, 100));
    s.view->set_status_text(L"50 studies", 0);
    EXPECT_EQ(status.get_status(), L"50 studies");
    // look_changes counts changes to the pane's look.
    const int changes = status.look_changes;
    status.set_alert(0);
    EXPECT_EQ(status.look_changes, changes) << "an unchanged look does nothing";
    // The second argument raises the alert, which changes the look once.
    s.view->set_status_text(L"The source failed", 1);
    EXPECT_EQ(status.look_changes, changes + 1);
    pump_for(50ms);
    platform::bitmap image = status.grab_client();
    const int w = image.width(), h = image.height();
    EXPECT_EQ(pixel(image, w - 2, h - 2), (rgb_px{255, 100, 100})) << "the whole pane takes the alert colour";
    EXPECT_EQ(pixel(image, 2, h / 2), (rgb_px{255, 100, 100}));
    // At the top row, x = 2 is 64 grey instead of the alert colour.
    EXPECT_EQ(pixel(image, 2, 0), (rgb_px{64, 64, 64})) << "the top line beside the label";
}

TEST(view_icons, series_icons_placeholders_and_program_selection)
{
    view_screen s;
    s.view->show_patients(fifty_rows());
    auto* icons = s.frame().icons_pane()->icons();
    ASSERT_TRUE(icons);
    // The icon image list starts with four placeholder images; thumbnails added later follow them,
    // from index 4.
    EXPECT_EQ(icons->get_image_count(), 4);
    EXPECT_EQ(s.view->get_icon_mode(), 0);
    const auto study = ostudies_series_icons_view_type_wnd::study_of_row(s.view->get_study_row(0));
    s.view->select_studies({study});
    // The change handler is called by hand after the program selection; it fills the series list
    // and the icons pane, here with two series of study 0.
    s.view->on_study_selection_changed();
    EXPECT_EQ(s.view->get_series_row_count(), 2);
    ASSERT_EQ(s.view->count_icons(), 2);
    // Program selections raise nothing: the series list keeps its selection.
    s.view->select_icons({study->children()[1]});
    EXPECT_EQ(s.view->count_selected_icons(), 1);
    EXPECT_EQ(s.view->count_selected_series(), 0);

    // A blank 200 x 100 source; its content does not matter here, only that a thumbnail image
    // exists.
    platform::bitmap source(200, 100, platform::pixel_format::bgr24);
    const platform::bitmap thumb = make_thumbnail(source, true, false, 77, 77, 77);
    s.view->set_icon_thumbnail(0, &thumb, 1);
    // The thumbnail is added after the four placeholders, at index 4.
    EXPECT_EQ(icons->get_item(0)->image_index, 4);
    EXPECT_EQ(s.view->is_icon_thumbnail_set(0), 1);
    // A null thumbnail leaves the icon without an image (index -1), but the icon still counts as
    // having its thumbnail set.
    s.view->set_icon_thumbnail(1, nullptr, 1);
    EXPECT_EQ(icons->get_item(1)->image_index, -1);
    EXPECT_EQ(s.view->is_icon_thumbnail_set(1), 1);
    // The same mode keeps the icons; clearing keeps the four placeholders.
    s.view->set_icon_mode(0);
    EXPECT_EQ(s.view->count_icons(), 2);
    s.view->clear_icons();
    // Clearing removes the added thumbnail but keeps the placeholders, so the next thumbnail again
    // takes index 4.
    EXPECT_EQ(icons->get_image_count(), 4);
    s.view->show_series_icons(study);
    s.view->set_icon_thumbnail(1, &thumb, 0);
    EXPECT_EQ(icons->get_item(1)->image_index, 4);
    // Another mode clears them.
    s.view->set_icon_mode(1);
    EXPECT_EQ(s.view->count_icons(), 0);
    EXPECT_EQ(s.view->get_icon_mode(), 1);
}

TEST(view_icons, thumbnails_keep_their_proportions)
{
    // With the true flag, 200 x 100 is fitted as 90 x 45 at (5, 30). With false, it fills 100 x 50
    // at (0, 25), centred as (100 - 50) / 2 = 25. Both keep the 2:1 ratio.
    EXPECT_EQ(place_thumbnail(200, 100, true).x, 5);
    EXPECT_EQ(place_thumbnail(200, 100, true).y, 30);
    EXPECT_EQ(place_thumbnail(200, 100, true).width, 90);
    EXPECT_EQ(place_thumbnail(200, 100, true).height, 45);
    EXPECT_EQ(place_thumbnail(200, 100, false).x, 0);
    EXPECT_EQ(place_thumbnail(200, 100, false).y, 25);
    EXPECT_EQ(place_thumbnail(200, 100, false).width, 100);
    EXPECT_EQ(place_thumbnail(200, 100, false).height, 50);
    // A square source kept square comes out 85 wide, below the 90 allowed across, so with the flag
    // the height is held to 85.
    EXPECT_EQ(place_thumbnail(100, 100, true).width, 85);
    EXPECT_EQ(place_thumbnail(0, 100, true).width, 0);

    // A white source drawn over the background RGB 77, 77, 77.
    platform::bitmap white(200, 100, platform::pixel_format::bgr24);
    ASSERT_TRUE(white.lock());
    // stride x 100 bytes covers each row including any padding, so the source is white throughout.
    std::fill(white.bits(), white.bits() + std::size_t(white.stride()) * 100, std::uint8_t(255));
    white.unlock();
    platform::bitmap image = make_thumbnail(white, false, false, 77, 77, 77);
    // The picture covers rows 25 to 74 and all 100 columns; rows 24 and 75 show the 77 grey
    // background.
    EXPECT_EQ(pixel(image, 0, 25), (rgb_px{255, 255, 255}));
    EXPECT_EQ(pixel(image, 99, 74), (rgb_px{255, 255, 255}));
    EXPECT_EQ(pixel(image, 50, 24), (rgb_px{77, 77, 77}));
    EXPECT_EQ(pixel(image, 50, 75), (rgb_px{77, 77, 77}));
    platform::bitmap series = make_thumbnail(white, true, false, 77, 77, 77);
    // With the flag, the picture covers columns 5 to 94 and rows 30 to 74, matching the placement
    // above.
    EXPECT_EQ(pixel(series, 5, 30), (rgb_px{255, 255, 255}));
    EXPECT_EQ(pixel(series, 94, 74), (rgb_px{255, 255, 255}));
    EXPECT_NE(pixel(series, 50, 80), (rgb_px{255, 255, 255})) << "below the picture: the folder";
    platform::bitmap crossed = make_thumbnail(white, false, true, 77, 77, 77);
    // The third flag draws a mark whose centre is strongly red over the white picture.
    const rgb_px centre = pixel(crossed, 50, 50);
    EXPECT_GT(centre.r, 200);
    EXPECT_LT(centre.g, 60);
    // A 100 x 100 image icon is its own thumbnail.
    platform::bitmap square(100, 100, platform::pixel_format::bgr24);
    EXPECT_EQ(make_thumbnail(square, false, false, 77, 77, 77).width(), 100);
}

TEST(view_icons, captions_in_the_c_locale)
{
    // The default application texts give the English captions checked here.
    view_application app;
    auto series = db::series_base::create();
    series->image_count = 1;
    series->modality = L"CT";
    // The count word is singular for 0 and 1 and plural for 120. A missing description reads
    // "Unnamed", and the modality is appended in parentheses only when it is set.
    EXPECT_EQ(series_icon_caption(app.texts, *series), L"1 image\nUnnamed (CT)");
    series->image_count = 0;
    series->modality.clear();
    EXPECT_EQ(series_icon_caption(app.texts, *series), L"0 image\nUnnamed");
    series->image_count = 120;
    series->description = L"Thorax";
    EXPECT_EQ(series_icon_caption(app.texts, *series), L"120 images\nThorax");
    auto image = db::image_base::create();
    image->columns = 512;
    image->rows = 512;
    image->slice_location = 12.5f;
    image->instance_number = 7;
    // The slice location is printed with three decimals. Without a location, the " / ... mm" part
    // is dropped, and an instance number of -1 leaves the second line empty.
    EXPECT_EQ(image_icon_caption(*image), L"512x512 / 12.500 mm\n7");
    image->slice_location = db::image_base::no_slice_location;
    image->instance_number = -1;
    EXPECT_EQ(image_icon_caption(*image), L"512x512\n");
}

// Captions keep their start: a word wider than the cell, and text left over
// on the last line, are cut at their end with "...".
TEST(view_icons, captions_are_cut_at_their_end)
{
    // A fixed 7 pixels per character makes the cuts predictable: a 96 pixel cell holds 13
    // characters and a 70 pixel cell holds 10.
    const auto seven_each = [](std::wstring_view s) { return int(s.size()) * 7; };
    struct case_row
    {
        std::wstring text;
        int width;
        std::size_t lines;
        std::vector<std::wstring> expected;
    };
    // Traced: "AAHead_Scout_32ch" keeps 10 characters plus "..." for 13. "anat scout" fills line
    // one exactly, and the rest is cut to "localiz..." on the last line. A trailing newline adds
    // no line. A third line beyond the limit of two is dropped without "...". Empty text gives no
    // lines.
    const case_row cases[] = {
        {L"AAHead_Scout_32ch", 96, 2, {L"AAHead_Sco..."}},
        {L"T1 axial", 96, 2, {L"T1 axial"}},
        {L"anat scout localizer series long", 70, 2, {L"anat scout", L"localiz..."}},
        {L"Series 12\n40 images", 96, 2, {L"Series 12", L"40 images"}},
        {L"512x512\n", 96, 2, {L"512x512"}},
        {L"a b c\nd e f\ng", 96, 2, {L"a b c", L"d e f"}},
        {L"", 96, 2, {}},
    };
    for (const auto& c : cases) {
        const auto lines = icon_list_view::caption_lines(c.text, c.width, c.lines, seven_each);
        EXPECT_EQ(lines, c.expected);
        // Each returned line must fit the width under the same measure.
        for (const auto& line : lines)
            EXPECT_LE(seven_each(line), c.width);
    }
}

TEST(view_icons, two_thousand_icons_scrolled)
{
    platform::dialog host;
    platform::dialog_template t;
    // A visible popup host is needed so the list can paint and be grabbed.
    t.style = platform::ws::popup | platform::ws::visible;
    t.cx = 400;
    t.cy = 300;
    ASSERT_TRUE(host.create_indirect(t, {}, 1.0));
    icon_list_view list;
    // The list is created wider and taller than its 400 x 300 host.
    ASSERT_TRUE(list.create_list(host.handle(), {0, 0, 550, 400}, 2051));
    platform::image_list images(100, 100);
    images.add(platform::bitmap(100, 100, platform::pixel_format::bgra32_premultiplied));
    // One 100 x 100 image serves every item, since get_image always returns index 0.
    list.images = &images;
    int texts_asked = 0;
    // Counts text requests, which shows that captions are asked for only cells being painted.
    list.get_text = [&](int i) {
        ++texts_asked;
        return std::to_wstring(i) + L"\nline";
    };
    list.get_image = [](int) { return 0; };
    int user_changes = 0;
    list.selection_changed = [&](int) { ++user_changes; };
    int scroll_ends = 0;
    list.end_scroll = [&] { ++scroll_ends; };
    for (int i = 0; i < 2000; ++i)
        list.insert_item(i, std::make_shared<int>(i));
    // The list gets time to paint before the grab; the counters below then show that only the
    // cells in view were painted and asked for text.
    pump_for(30ms);
    list.grab_client();
    EXPECT_LE(list.painted_items, 20) << "only the cells in view are painted";
    EXPECT_GT(list.painted_items, 0);
    EXPECT_LE(texts_asked, 40);
    // Five cells a row; the last item sits in row 399.
    list.ensure_visible(1999);
    EXPECT_EQ(list.hit_test({list.get_cell_rect(1999).left + 10, list.get_cell_rect(1999).top + 10}), 1999);
    const auto visible = list.visible_items();
    EXPECT_NE(std::find(visible.begin(), visible.end(), 1999), visible.end());
    EXPECT_EQ(std::find(visible.begin(), visible.end(), 0), visible.end());
    platform::message wheel = platform::make_message(list.handle(), platform::wm::mouse_wheel, 0, 0);
    // 120 is one wheel notch; the scroll must report its end once.
    wheel.wheel = 120;
    list.on_message(wheel);
    EXPECT_EQ(scroll_ends, 1);
    // Selection: program changes raise nothing, clicks do.
    list.set_selected(1999, true);
    EXPECT_EQ(user_changes, 0);
    platform::message click = platform::make_message(list.handle(), platform::wm::left_button_down, 0, 0);
    const auto cell = list.get_cell_rect(1998);
    click.position = {cell.left + 10, cell.top + 10};
    // The click on 1998 leaves it as the only selected item and brings the callback count to 2.
    list.on_message(click);
    EXPECT_EQ(list.get_selected_items(), std::vector<int>{1998});
    EXPECT_EQ(user_changes, 2);
    // Deleting an item reports success and lowers the count by one.
    EXPECT_TRUE(list.delete_item(5));
    EXPECT_EQ(list.get_item_count(), 1999);
    // The list is destroyed before its host window.
    list.destroy();
    host.destroy();
}

void save_picture(view_screen& s, const std::string& name)
{
    // 100 ms of pumping lets all panes paint before the grab.
    pump_for(100ms);
    platform::bitmap image = s.frame().grab_client();
    // The picture is written as PNG under VEMI_BINARY_DIR. A failed save is reported with its path
    // but does not stop the test.
    const auto path = std::filesystem::path(VEMI_BINARY_DIR) / name;
    EXPECT_TRUE(image.save(path, platform::image_file_type::png)) << path;
}

TEST(view_window_screen, a_window_released_without_destroying_it_first)
{
    view_screen s;
    s.view->show_patients(fifty_rows());
    s.view->select_studies({ostudies_series_icons_view_type_wnd::study_of_row(s.view->get_study_row(0))});
    s.view->on_study_selection_changed();
    // The area lets go of its window while the window and its panes exist.
    const std::weak_ptr<scaled_view> gone = s.view;
    s.view.reset();
    EXPECT_TRUE(gone.expired());
    // Pending messages and timers of the released window are pumped after it is gone; the test
    // passes if this completes.
    pump_for(20ms);
}

// Emptying the list for a new search shows no row at once; the records of
// the emptied rows go while the window waits, a slice per timer tick, all of
// them however often the list was emptied, and with the window at the latest.
TEST(view_window_screen, emptied_rows_are_released_while_the_window_waits)
{
    struct scenario
    {
        const char* what;
        int lists;
        int rows_per_list;
        bool window_goes;
    };
    // Seven rows more than one tick releases, so that case needs at least two ticks.
    const int past_one_tick = int(ostudies_series_icons_view_type_wnd::rows_released_per_tick) + 7;
    const scenario cases[] = {
        {"one list", 1, 50, false},
        {"more rows than one tick releases", 1, past_one_tick, false},
        {"emptied twice before a tick", 2, 50, false},
        {"the window destroyed first", 1, 50, true},
    };
    for (const auto& c : cases) {
        view_screen s;
        // Weak pointers to each patient and its first child, two per row, so that their release
        // can be observed.
        std::vector<std::weak_ptr<db::item_base<wchar_t>>> records;
        for (int list = 0; list < c.lists; ++list) {
            // The rows vector ends with each pass of the loop, so afterwards only the view keeps
            // the records alive.
            std::vector<std::shared_ptr<db::patient_base>> rows;
            for (int i = 0; i < c.rows_per_list; ++i) {
                rows.push_back(make_row(i, L"Müller^Zoë", L""));
                records.push_back(rows.back());
                records.push_back(rows.back()->children().front());
            }
            s.view->show_patients(rows);
            // Empties the studies list the way a new search does. In the two-list case, the first
            // list's rows wait alongside the second's.
            s.view->clear_level(1);
        }
        EXPECT_EQ(s.view->get_study_row_count(), 0) << c.what;
        EXPECT_EQ(s.frame().studies_pane()->grid().body->item_count(), 0) << c.what;
        // Every emptied row, across all lists, is queued for release.
        EXPECT_EQ(s.view->get_rows_to_release(), std::size_t(c.lists * c.rows_per_list)) << c.what;
        const auto alive = [&] {
            return std::count_if(records.begin(), records.end(), [](const auto& r) { return !r.expired(); });
        };
        // Nothing is released yet: the queue still holds every record.
        EXPECT_EQ(alive(), std::ptrdiff_t(records.size())) << c.what;
        if (c.window_goes) {
            // Destroying the window must release whatever is still queued.
            s.view->destroy_window();
        } else {
            // Up to 200 pumps of 10 ms, stopping early once the queue is empty.
            for (int ticks = 0; ticks < 200 && s.view->get_rows_to_release() > 0; ++ticks)
                pump_for(10ms);
        }
        EXPECT_EQ(s.view->get_rows_to_release(), 0u) << c.what;
        EXPECT_EQ(alive(), 0) << c.what;
        // The view is released inside the loop, before the next case builds a new screen.
        s.view.reset();
    }
}

TEST(view_window_screen, fifty_rows_at_two_scales)
{
    for (double scale : {1.0, 1.5}) {
        // The client size scales with the display, so both pictures show the same layout.
        view_screen s(scale, int(1000 * scale), int(800 * scale));
        s.view->show_patients(fifty_rows());
        // Selecting study row 2 and raising the change handler fills the series and icons panes,
        // so the picture shows all panes.
        const auto study = ostudies_series_icons_view_type_wnd::study_of_row(s.view->get_study_row(2));
        s.view->select_studies({study});
        s.view->on_study_selection_changed();
        s.view->set_status_text(L"50 studies", 0);
        EXPECT_EQ(s.frame().studies_pane()->grid().body->item_count(), 50);
        // The row height and the name column width are scaled and truncated: 20 and 300 at scale
        // 1, 30 and 450 at scale 1.5.
        EXPECT_EQ(s.frame().studies_pane()->grid().row_height, int(20 * scale));
        EXPECT_EQ(s.frame().studies_pane()->grid().find_column(s.view->get_study_column_key(STUDY_COL_NAME))->width,
                  int(300 * scale));
        save_picture(s, scale == 1.0 ? "database_view_50_rows_scale_1.0.png" : "database_view_50_rows_scale_1.5.png");
    }
}

} // namespace
} // namespace vemi::test
