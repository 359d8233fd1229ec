// The data grid: keys, rows, columns, formatting and comparisons as tables;
// its painting read back offscreen; its mouse, keys and editors driven
// through the window layer's messages.

#include "gui_test_env.h"

#include "../theme/gallery_support.h"
#include "gui/bitmap.h"
#include "gui/bitmap_makers.h"
#include "gui/controls/gui_datagrid.h"
#include "gui/controls/gui_datagrid_date_control.h"
#include "gui/controls/gui_datagrid_edit.h"
#include "gui/controls/gui_datagrid_list_box.h"
#include "gui/gui_dark_black_theme.h"
#include "gui/gui_dialog.h"
#include "platform/bitmap.h"
#include "platform/control_messages.h"
#include "platform/dc.h"
#include "platform/dialog_template.h"
#include "platform/host_widget.h"
#include "platform/window_registry.h"
#include "platform/input.h"
#include "platform/input_simulation.h"
#include "platform/memory_dc.h"
#include "platform/menu.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <clocale>
#include <vector>

namespace vemi::datagrid_testing {
namespace {

using gallery::colour_px;
using gallery::pixel_at;
using gallery::px;
using gui_testing::pump_for;
using namespace platform;
using picture = platform::bitmap;

// A dialog that records the commands it hears.
class recording_dialog final : public gui_dialog
{
public:
    // A command keeps the control id and the notification code read from a command message.
    struct command
    {
        int id, code;
    };
    std::vector<command> commands;
    // Records command messages and then passes every message on, so the dialog behaves as an
    // ordinary gui_dialog.
    lresult on_message(message& msg) override
    {
        if (msg.number == wm::command)
            commands.push_back({command_id(msg), command_code(msg)});
        return gui_dialog::on_message(msg);
    }
};

// The control id of the grid in the fixture's template; notifications to the dialog are checked
// against it.
constexpr int grid_id = 500;

// Owner data served to a virtual grid.
struct table
{
    // Row count answered by get_row_count once serve is used.
    int rows = 0;
    // Row indexes that is_special_row reports as special.
    std::vector<int> special;
    // Text looked up by row and by column position; rows or positions past its size leave a cell's
    // text as it was.
    std::vector<std::vector<std::wstring>> text; // [row][column position]
};

// Casts user_data back to the table; the fixture points user_data at its own data, so the pointer
// lives as long as the fixture.
table* data_of(gui_datagrid* g) { return static_cast<table*>(g->user_data); }

// Builds a 400 x 300 dialog with one list box of id grid_id, subclasses it as the grid and sizes
// the grid to w x h; with the default 302 x 222 the other tests read body and header sizes as the
// grid minus a one-pixel border.
struct grid_fixture
{
    table data;
    recording_dialog dialog;
    gui_datagrid grid;

    explicit grid_fixture(int w = 302, int h = 222)
    {
        dialog_template t;
        t.style = ws::popup | ws::visible;
        t.cx = 400;
        t.cy = 300;
        t.controls.push_back({L"", grid_id, L"ListBox", ws::child | ws::visible, 0, 0, 100, 100});
        EXPECT_TRUE(dialog.create_indirect(t, {}, 1.0));
        EXPECT_TRUE(grid.subclass(dialog.item(grid_id)));
        grid.set_position(0, 0, w, h, swp_no_zorder);
        grid.user_data = &data;
        // Pumping lets the grid finish creating and laying out its header and body before a test
        // reads them.
        pump_for(std::chrono::milliseconds(10));
    }

    // Adds a column of the given width, kind and title and returns it, so a test can read the key
    // add_column gave it or change its flags later.
    gui_datagrid_col_info* add(int width, std::uint8_t kind = cell_text, const wchar_t* title = L"T")
    {
        auto* c = new gui_datagrid_col_info;
        c->width = width;
        c->kind = kind;
        c->title = title;
        grid.add_column(c);
        return c;
    }

    // Virtual rows served from `data`.
    void serve(int rows)
    {
        // Virtual rows: the grid asks these callbacks for its row count and cell contents instead
        // of holding rows itself.
        data.rows = rows;
        grid.virtual_rows = 1;
        grid.get_row_count = [](gui_datagrid* g) { return data_of(g)->rows; };
        // The column position is found from the column's key, so a cell still reads its own
        // column's text after columns are moved.
        grid.fill_cell = [](gui_datagrid* g, int row, datagrid_item_info* cell) {
            const table& d = *data_of(g);
            const int position = g->get_column_index(cell->column->key);
            if (row < int(d.text.size()) && position >= 0 && position < int(d.text[std::size_t(row)].size()))
                cell->text = d.text[std::size_t(row)][std::size_t(position)];
        };
        // Answers 1 when the row is listed in special, else 0.
        grid.is_special_row = [](gui_datagrid* g, int row) {
            const auto& s = data_of(g)->special;
            return int(std::find(s.begin(), s.end(), row) != s.end());
        };
        // Creates the list rows for the current count; tests that change data.rows call
        // sync_row_count again.
        grid.sync_row_count();
    }

    // Reads back what the body or header has painted in its client area.
    picture body_picture() { return grid.body->grab_client(); }
    picture header_picture() { return grid.header->grab_client(); }
};

// Builds a mouse message whose lparam packs x and y and also fills position and key_flags, so
// handlers reading either form see the same point.
message mouse(window& w, std::uint32_t number, int x, int y, std::uint32_t flags = 0)
{
    message m = make_message(w.handle(), number, flags, make_lparam(x, y));
    m.position = {x, y};
    m.key_flags = flags;
    return m;
}

// Delivers the message by calling on_message directly, so it is handled synchronously without the
// message queue.
void send_mouse(window& w, std::uint32_t number, int x, int y, std::uint32_t flags = 0)
{
    message m = mouse(w, number, x, y, flags);
    w.on_message(m);
}

// Sends a key-down with the virtual key both in wparam and in virtual_key.
void key(window& w, int vk)
{
    message m = make_message(w.handle(), wm::key_down, wparam(vk), 0);
    m.virtual_key = vk;
    w.on_message(m);
}

// ---- tables without drawing

TEST(gui_datagrid, keys_count_up_and_start_again_after_remove_all_columns)
{
    // The first column gets key 1; adding the same pointer again returns 0 and adds nothing.
    grid_fixture f;
    auto* a = new gui_datagrid_col_info;
    EXPECT_EQ(f.grid.add_column(a), 1);
    EXPECT_EQ(f.grid.add_column(a), 0); // already there
    EXPECT_EQ(f.grid.columns.size(), 1u);
    EXPECT_EQ(f.add(10)->key, 2);
    EXPECT_EQ(f.add(10)->key, 3);
    // A taken candidate is raised: keys 1 and 3 remain after moving key 2's
    // column out of the way by hand.
    f.grid.columns[1]->key = 4;
    EXPECT_EQ(f.add(10)->key, 5); // candidate 4 is taken
    // Removing all columns restarts the key counter, so the next column gets key 1 again.
    f.grid.remove_all_columns();
    EXPECT_TRUE(f.grid.columns.empty());
    EXPECT_EQ(f.add(10)->key, 1);
}

TEST(gui_datagrid, sync_row_count_makes_and_removes_rows)
{
    struct case_t
    {
        int columns, before, after, expected;
    };
    // Cases are columns, rows before, rows after and rows expected: a grid without columns gets no
    // rows, and a negative count gives zero rows.
    for (const case_t c : {case_t{2, 10, 0, 0}, case_t{2, 10, 7, 7}, case_t{0, 0, 4, 0}, case_t{1, 0, 4, 4},
                           case_t{1, 5, -3, 0}}) {
        grid_fixture f;
        for (int i = 0; i < c.columns; ++i)
            f.add(50);
        f.serve(c.before);
        f.data.rows = c.after;
        f.grid.sync_row_count();
        EXPECT_EQ(f.grid.body->item_count(), c.expected) << c.before << " -> " << c.after;
        // Every row made has a record, with one cell per column.
        for (int r = 0; r < c.expected; ++r)
            ASSERT_NE(f.grid.body->row_record(r), nullptr);
        if (c.expected > 0) {
            EXPECT_EQ(f.grid.body->row_record(0)->cells.size(), std::size_t(c.columns));
        }
    }
    // Without virtual rows nothing changes.
    grid_fixture f;
    f.add(50);
    f.grid.get_row_count = [](gui_datagrid*) { return 9; };
    f.grid.sync_row_count();
    EXPECT_EQ(f.grid.body->item_count(), 0);
}

// Rows come and go in one step each way: every new row has the grid's row
// height (or, for a height the list refuses, the one it measured, as row
// by row), rows left keep their records and selection, and rows that go
// take their selection with them.
TEST(gui_datagrid, sync_row_count_rows_take_the_row_height_and_drop_their_selection)
{
    struct case_t
    {
        int row_height, before, after;
        std::vector<int> selected;
    };
    // Cases: 500 new rows of 20; 40 rows cut to 12 with a selection reaching past the cut; 40 rows
    // cut to none; a height of 300 that the list refuses; 12 rows grown to 40 keeping selection.
    const case_t cases[] = {{20, 0, 500, {}}, {17, 40, 12, {3, 11, 12, 30}}, {20, 40, 0, {0, 5}},
                            {300, 0, 6, {}}, {20, 12, 40, {2, 7}}};
    for (const case_t& c : cases) {
        grid_fixture f;
        f.add(50);
        // Selection mode 1 allows several selected rows, so select_rows can mark the listed rows.
        f.grid.set_selection_mode(1);
        f.grid.row_height = c.row_height;
        f.serve(c.before);
        f.grid.sync_row_count();
        f.grid.body->select_rows(c.selected);
        // The first row's record is kept to check that rows which stay keep the same record
        // object.
        gui_datagrid_row* first = c.before > 0 ? f.grid.body->row_record(0) : nullptr;
        f.data.rows = c.after;
        f.grid.sync_row_count();
        ASSERT_EQ(f.grid.body->item_count(), c.after) << c.before << " -> " << c.after;
        // A height the list refuses leaves the height the list measured for
        // every row, as the row-by-row path does.
        const lresult expected_height = c.row_height <= 255
                                            ? lresult(c.row_height)
                                            : f.grid.body->send_message(lb::get_item_height, 0);
        for (int r = 0; r < c.after; ++r)
            EXPECT_EQ(f.grid.body->send_message(lb::get_item_height, wparam(r)), expected_height) << "row " << r;
        if (first && c.after > 0) {
            EXPECT_EQ(f.grid.body->row_record(0), first);
        }
        // For 40 rows cut to 12 with {3, 11, 12, 30} selected, only 3 and 11 stay selected.
        std::vector<int> kept;
        for (int row : c.selected)
            if (row < c.after)
                kept.push_back(row);
        EXPECT_EQ(f.grid.body->selected_rows(), kept) << c.before << " -> " << c.after;
        EXPECT_EQ(f.grid.body->send_message(lb::get_sel_count), lresult(kept.size()));
    }
}

TEST(gui_datagrid, move_column_by_key_and_position)
{
    struct case_t
    {
        int key, position;
        std::vector<int> order;
    };
    // The position is taken in the list with the moved column removed: key 1 to 1 gives 2, 1, 3
    // and key 2 to 1 puts 2 back where it was; a position past the end or negative puts the column
    // last; an unknown key 9 changes nothing.
    for (const case_t& c : {case_t{3, 0, {3, 1, 2}}, case_t{1, 5, {2, 3, 1}}, case_t{2, 1, {1, 2, 3}},
                            case_t{1, -1, {2, 3, 1}}, case_t{9, 0, {1, 2, 3}}, case_t{1, 1, {2, 1, 3}}}) {
        grid_fixture f;
        f.add(50);
        f.add(50);
        f.add(50);
        f.grid.move_column(c.key, c.position, 1);
        std::vector<int> keys;
        for (auto* col : f.grid.columns)
            keys.push_back(col->key);
        EXPECT_EQ(keys, c.order) << c.key << " to " << c.position;
    }
}

TEST(gui_datagrid, format_by_kind_in_the_c_locale)
{
    // Saves the current numeric locale name so it can be restored after the number cases.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous ? previous : "C";
    // A decimal comma (scripts/setup.sh generates the locale).
    const bool decimal_comma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    gui_datagrid_col_info column;
    datagrid_item_info cell(&column);
    struct case_t
    {
        std::uint8_t kind;
        int empty;
        std::wstring format;
        std::wstring expected;
    };
    cell.text = L"text";
    cell.int_value = -7;
    cell.uint_value = 12;
    cell.float_value = 1.5f;
    cell.double_value = 2.25;
    // An empty text cell still shows its text while an empty int shows nothing; a column format is
    // used as printf format, but %s on a double falls back to the plain form; a picture cell
    // formats to nothing.
    for (const case_t& c :
         {case_t{cell_text, 1, L"", L"text"}, case_t{cell_int, 1, L"", L""}, case_t{cell_int, 0, L"", L"-7"},
          case_t{cell_uint, 0, L"", L"12"}, case_t{cell_float, 0, L"", L"1.500000"},
          case_t{cell_double, 0, L"", L"2.250000"}, case_t{cell_double, 0, L"%.1lf mm", L"2.2 mm"},
          case_t{cell_double, 0, L"%s", L"2.250000"}, case_t{cell_picture, 0, L"", L""}}) {
        column.kind = c.kind;
        column.format = c.format;
        cell.empty = c.empty;
        EXPECT_EQ(cell.format(), c.expected) << int(c.kind) << " " << std::string(c.format.begin(), c.format.end());
    }
    // The locale is restored before the date cases, which do not depend on it.
    std::setlocale(LC_NUMERIC, saved.c_str());
    // Dates: the date form of the date-time value; an invalid one shows nothing.
    column.kind = cell_date;
    cell.empty = 0;
    cell.date_time.set_date(2024, 3, 9);
    EXPECT_EQ(cell.format(), cell.date_time.format(0));
    EXPECT_FALSE(cell.format().empty());
    column.kind = cell_date_time;
    cell.has_time = 1;
    cell.date_time.set_date_and_time(2024, 3, 9, 14, 5, 6);
    // A date-time cell with has_time shows the date form, a space and the time of day.
    EXPECT_EQ(cell.format(), cell.date_time.format(0) + L" " +
                                 core::date_time::at_time_of_day(14, 5, 6).format_time());
    // A default date_time is invalid and formats to an empty string; a cell without a column also
    // formats to nothing.
    cell.date_time = core::date_time();
    EXPECT_EQ(cell.format(), L"");
    datagrid_item_info orphan(nullptr);
    EXPECT_EQ(orphan.format(), L"");
    // The skip comes after all checks ran, so they still count under the C locale and only the
    // report marks that no decimal-comma locale was tried.
    if (!decimal_comma)
        GTEST_SKIP() << "no de_DE.UTF-8 locale: the numbers were formatted under the C locale only";
}

TEST(gui_datagrid, comparisons_by_kind_put_missing_values_last_ascending)
{
    gui_datagrid_col_info column;
    datagrid_item_info a(&column), b(&column);
    a.empty = b.empty = 0;
    struct case_t
    {
        std::uint8_t kind;
        std::function<void()> set;
        int expected; // sign of compare(a, b) ascending
    };
    // Text compares without case, unsigned values compare as unsigned, an invalid or empty date
    // sorts after a valid one, and pictures compare equal whatever their index.
    const std::vector<case_t> cases{
        {cell_text, [&] { a.text = L"apple"; b.text = L"Banana"; }, -1},
        {cell_text, [&] { a.text = L"ABC"; b.text = L"abc"; }, 0},
        {cell_int, [&] { a.int_value = -5; b.int_value = 3; }, -1},
        {cell_uint, [&] { a.uint_value = 0xFFFFFFFFu; b.uint_value = 3; }, 1},
        {cell_float, [&] { a.float_value = 2.5f; b.float_value = 2.25f; }, 1},
        {cell_double, [&] { a.double_value = -1; b.double_value = -1; }, 0},
        {cell_date, [&] { a.date_time.set_date(2020, 1, 2); b.date_time.set_date(2020, 1, 3); }, -1},
        {cell_date, [&] { a.date_time = core::date_time(); b.date_time.set_date(2020, 1, 3); }, 1},
        {cell_date, [&] { a.date_time.set_date(2020, 1, 3); b.empty = 1; }, -1},
        {cell_time,
         [&] { a.date_time.set_date_and_time(2000, 1, 1, 10, 0, 0); b.date_time.set_date_and_time(1999, 1, 1, 9, 0, 0); },
         1},
        {cell_date_time,
         [&] {
             a.date_time.set_date_and_time(2020, 1, 2, 10, 0, 0);
             b.date_time.set_date_and_time(2020, 1, 2, 9, 0, 0);
             a.has_time = b.has_time = 1;
         },
         1},
        {cell_date_time,
         [&] {
             a.date_time.set_date_and_time(2020, 1, 2, 10, 0, 0);
             b.date_time.set_date_and_time(2020, 1, 2, 9, 0, 0);
             a.has_time = 0;
             b.has_time = 1;
         },
         1},
        {cell_picture, [&] { a.int_value = 1; b.int_value = 2; }, 0},
    };
    // Each case starts from fresh cells so a flag set by an earlier case, such as b.empty, does
    // not carry over.
    for (const case_t& c : cases) {
        datagrid_item_info fresh_a(&column), fresh_b(&column);
        fresh_a.empty = fresh_b.empty = 0;
        a = fresh_a;
        b = fresh_b;
        column.kind = c.kind;
        c.set();
        const int up = compare_cells_ascending(a, b);
        // Descending is expected to give exactly the opposite sign, so missing values come first
        // when sorting down.
        const int down = compare_cells_descending(a, b);
        EXPECT_EQ((up > 0) - (up < 0), c.expected) << int(c.kind);
        EXPECT_EQ((down > 0) - (down < 0), -c.expected) << int(c.kind);
    }
}

TEST(gui_datagrid, local_sort_puts_empty_dates_last_up_and_first_down_and_keeps_the_selection)
{
    grid_fixture f;
    auto* date = f.add(80, cell_date);
    // Rows are added to the list directly rather than served, so the grid sorts its own records;
    // init_row gives each row its record and cells.
    for (int i = 0; i < 4; ++i) {
        const int item = int(f.grid.body->send_message(lb::add_string, 0, 0));
        f.grid.body->send_message(lb::set_item_height, wparam(item), 20);
        f.grid.body->init_row(item);
    }
    ASSERT_EQ(f.grid.body->item_count(), 4);
    ASSERT_NE(f.grid.body->row_record(0), nullptr);
    ASSERT_NE(f.grid.body->find_cell(0, date), nullptr);
    // Day 0 leaves that row's date cell empty.
    const int days[] = {5, 0, 2, 9}; // 0: empty
    for (int i = 0; i < 4; ++i) {
        datagrid_item_info* c = f.grid.body->find_cell(i, date);
        if (days[i]) {
            c->empty = 0;
            c->date_time.set_date(2021, 1, days[i]);
        }
    }
    gui_datagrid_row* empty_row = f.grid.body->row_record(1);
    // The empty row is made current before sorting to check that the selection follows its record.
    f.grid.body->send_message(lb::set_cur_sel, 1);
    // Direction 1 sorts up: days 2, 5, 9 and the empty date last, and the current selection moves
    // with the empty row to the end.
    ASSERT_EQ(f.grid.set_sort_column(date->key, 1), 1);
    auto day_at = [&](int row) {
        datagrid_item_info* c = f.grid.body->find_cell(row, date);
        return c->empty ? 0 : c->date_time.day();
    };
    EXPECT_EQ((std::vector<int>{day_at(0), day_at(1), day_at(2), day_at(3)}), (std::vector<int>{2, 5, 9, 0}));
    EXPECT_EQ(f.grid.body->row_record(int(f.grid.body->send_message(lb::get_cur_sel))), empty_row);
    // Direction 0 sorts down with the empty date first.
    ASSERT_EQ(f.grid.set_sort_column(date->key, 0), 1);
    EXPECT_EQ((std::vector<int>{day_at(0), day_at(1), day_at(2), day_at(3)}), (std::vector<int>{0, 9, 5, 2}));
    // A column that is not sortable is refused; key 0 keeps the direction.
    date->sortable = 0;
    EXPECT_EQ(f.grid.set_sort_column(date->key, 1), 0);
    EXPECT_EQ(f.grid.sort_direction, 0);
    // Key 0 is accepted and clears the sort key, while the direction stays 0 even though 1 is
    // passed.
    EXPECT_EQ(f.grid.set_sort_column(0, 1), 1);
    EXPECT_EQ(f.grid.sort_key, 0);
    EXPECT_EQ(f.grid.sort_direction, 0);
}

TEST(gui_datagrid, offsets_fall_back_when_the_columns_no_longer_reach_past_the_edge)
{
    // Three 100-pixel columns give an extent of 300 in a 250-pixel body, so a horizontal offset of
    // 50 just reaches the right edge.
    grid_fixture f(252, 200); // body and header 250 wide inside the border
    f.add(100);
    f.add(100);
    auto* last = f.add(100);
    f.grid.relayout();
    ASSERT_EQ(f.grid.body->width, 250);
    f.grid.body->scroll_x = f.grid.header->scroll_x = 50;
    f.grid.body->update_scroll_offsets();
    EXPECT_EQ(f.grid.body->scroll_x, 50); // 300 - 50 still reaches past 250
    // Hiding the last column leaves 200 pixels, less than the body, so both body and header
    // offsets drop back to 0.
    f.grid.show_column(last->key, 0, 1);
    EXPECT_EQ(f.grid.body->scroll_x, 0);
    EXPECT_EQ(f.grid.header->scroll_x, 0);
    // ensure_column_visible scrolls a column into view and the header follows.
    f.grid.show_column(last->key, 1, 1);
    // Showing the column again and asking for it scrolls 50 pixels so its right edge at 300 meets
    // the body edge at 250, and the header is moved by the same amount.
    f.grid.body->ensure_column_visible(last);
    EXPECT_EQ(f.grid.body->scroll_x, 50);
    EXPECT_EQ(f.grid.header->scroll_x, 50);
}

TEST(gui_datagrid, filter_zone_toggles_and_other_clicks_sort)
{
    struct case_t
    {
        int width, click_x, reorder;
        bool toggled, sorted;
    };
    // Cases are column width, click x, reorder flag, and whether the filter toggles or the column
    // sorts: a click at 10 in a 100-wide column with reordering toggles the filter; at 30, in a
    // 10-wide column or with reordering off, the click sorts instead.
    for (const case_t c : {case_t{100, 10, 1, true, false}, case_t{100, 30, 1, false, true},
                           case_t{10, 2, 1, false, true}, case_t{100, 10, 0, false, true}}) {
        grid_fixture f;
        auto* col = f.add(c.width);
        col->filter_toggle = 1;
        f.grid.column_reorder_enabled = c.reorder;
        // The callback lambda captures nothing, so it counts through a static that each case
        // resets.
        static int toggles;
        toggles = 0;
        f.grid.filter_mark_toggled = [](gui_datagrid*, int) { ++toggles; };
        gui_datagrid_list_box& h = *f.grid.header;
        send_mouse(h, wm::left_button_down, c.click_x, 5);
        send_mouse(h, wm::left_button_up, c.click_x, 5);
        EXPECT_EQ(col->filtered != 0, c.toggled) << c.width << " " << c.click_x;
        EXPECT_EQ(toggles, c.toggled ? 1 : 0);
        EXPECT_EQ(f.grid.sort_key == col->key, c.sorted) << c.width << " " << c.click_x;
    }
}

TEST(gui_datagrid, column_drop_index_by_half_widths)
{
    // Case fields: the x where the dragged column is dropped, the drop index shown during the drag
    // and the column order after the drop.
    struct case_t
    {
        int drop_x, expected_index;
        std::vector<int> order;
    };
    // Columns 1, 2, 3 of 100 pixels; column 1 dragged from x 50.
    for (const case_t& c : {case_t{120, 1, {1, 2, 3}}, case_t{170, 2, {2, 1, 3}}, case_t{260, 3, {2, 3, 1}},
                            case_t{310, 3, {2, 3, 1}}, case_t{20, 0, {1, 2, 3}}}) {
        grid_fixture f(402, 200);
        f.add(100);
        f.add(100);
        f.add(100);
        f.grid.column_reorder_enabled = 1;
        static int moved;
        moved = 0;
        f.grid.column_moved = [](gui_datagrid*, int key) { moved = key; };
        gui_datagrid_list_box& h = *f.grid.header;
        send_mouse(h, wm::left_button_down, 50, 5);
        // A vertical move of 7 pixels while pressed is enough to start a column drag.
        send_mouse(h, wm::mouse_move, 50, 12); // 7 pixels: the drag begins
        ASSERT_EQ(h.dragging, 1);
        send_mouse(h, wm::mouse_move, c.drop_x, 5);
        EXPECT_EQ(h.column_drop_index, c.expected_index) << c.drop_x;
        send_mouse(h, wm::left_button_up, c.drop_x, 5);
        std::vector<int> keys;
        for (auto* col : f.grid.columns)
            keys.push_back(col->key);
        EXPECT_EQ(keys, c.order) << c.drop_x;
        // column_moved reports key 1 only when the order changed; otherwise moved stays 0.
        EXPECT_EQ(moved, (c.order == std::vector<int>{1, 2, 3}) ? 0 : 1);
        EXPECT_EQ(h.dragging, 0);
    }
}

TEST(gui_datagrid, set_selection_mode_rebuilds_the_body_keeping_every_row)
{
    grid_fixture f;
    f.add(60);
    f.serve(5);
    // The third row's record is flagged and made current to see what survives a change of mode.
    gui_datagrid_row* third = f.grid.body->row_record(2);
    third->flagged = 1;
    f.grid.body->send_message(lb::set_cur_sel, 2);
    // Asking for the mode already in use changes nothing, so the current row stays 2.
    f.grid.set_selection_mode(0); // the same mode: nothing
    EXPECT_EQ(f.grid.body->send_message(lb::get_cur_sel), 2);
    // Switching to mode 2 rebuilds the body: the same five rows and records, no selection, the
    // multiple-selection style, and the body keeps its control id.
    f.grid.set_selection_mode(2);
    EXPECT_EQ(f.grid.body->item_count(), 5);
    EXPECT_EQ(f.grid.body->row_record(2), third);
    EXPECT_EQ(f.grid.body->send_message(lb::get_sel_count), 0);
    EXPECT_TRUE(f.grid.body->style() & lbs::multiple_sel);
    EXPECT_EQ(f.grid.body->control_id(), gui_datagrid::body_id);
}

TEST(gui_datagrid, select_rows_sets_exactly_the_given_rows_in_one_call)
{
    struct case_
    {
        int mode;
        std::vector<int> before, rows, expected;
    };
    const case_ cases[] = {
        {1, {0, 4}, {3, 1}, {1, 3}},           // others cleared, answered in ascending order
        {2, {2}, {6, -1, 2, 2, 9}, {2}},        // out of range skipped, repeats once
        {1, {1, 2, 3}, {}, {}},                 // none
        {0, {4}, {3, 1}, {3}},                  // single selection: the first
        {0, {4}, {}, {}},
    };
    for (const case_& c : cases) {
        grid_fixture f;
        f.add(60);
        f.serve(6);
        f.grid.set_selection_mode(c.mode);
        gui_datagrid_list_box& body = *f.grid.body;
        // The starting selection is set with set_cur_sel for single selection and set_sel for the
        // multiple modes.
        for (int r : c.before)
            if (c.mode == 0)
                body.send_message(lb::set_cur_sel, wparam(r));
            else
                body.send_message(lb::set_sel, 1, lparam(r));
        body.select_rows(c.rows);
        EXPECT_EQ(body.selected_rows(), c.expected) << "mode " << c.mode;
        // Every row's is_selected must match the expected list, so rows selected before and not
        // named are cleared.
        for (int r = 0; r < 6; ++r)
            EXPECT_EQ(body.is_selected(r), std::count(c.expected.begin(), c.expected.end(), r) ? 1 : 0)
                << "mode " << c.mode << " row " << r;
        // The selection count message is checked only in the multiple modes.
        if (c.mode != 0) {
            EXPECT_EQ(body.send_message(lb::get_sel_count), lresult(c.expected.size()));
        }
    }
}

// ---- painting

TEST(gui_datagrid_painting, stripes_keep_their_parity_below_the_rows)
{
    // With 202 x 142 the body is 200 x 120: six 20-pixel stripes, filled by rows where there are
    // rows and by painted stripes below them.
    for (int rows : {0, 3}) {
        grid_fixture f(202, 142);
        f.add(60);
        f.serve(rows);
        f.grid.refresh();
        picture b = f.body_picture();
        // Body 200 x 120: rows 0..rows-1, then stripes of 20 pixels.
        for (int stripe = 0; stripe < 6; ++stripe) {
            // Stripe parity continues below the last row: stripe 3 under three rows is still odd,
            // the same colour a row 3 would have.
            const colorref expected = stripe % 2 ? f.grid.odd_row_color : f.grid.even_row_color;
            EXPECT_EQ(pixel_at(b, 100, stripe * 20 + 10), colour_px(expected)) << rows << " rows, stripe " << stripe;
        }
        gallery::save(b, "datagrid_stripes_" + std::to_string(rows) + ".png");
    }
}

TEST(gui_datagrid_painting, selection_flags_and_special_rows_by_precedence)
{
    struct case_t
    {
        bool enabled, selected, flagged, special, bitmap;
        colorref back;
    };
    // A grid that is never created supplies the default colours the cases expect.
    const gui_datagrid defaults;
    // Cases are enabled, selected, flagged, special, selection bitmap and the back colour of row
    // 0: a disabled selected row uses the disabled selection colour even with a bitmap, selection
    // beats flagged, and special beats flagged on an unselected row.
    for (const case_t c : {
             case_t{true, true, false, false, false, defaults.selected_back_color},
             case_t{false, true, false, false, false, defaults.selected_disabled_back_color},
             case_t{false, true, false, false, true, defaults.selected_disabled_back_color},
             case_t{false, false, true, false, false, defaults.flagged_row_back_color},
             case_t{true, true, true, false, false, defaults.selected_back_color},
             case_t{true, false, true, true, false, defaults.special_row_back_color},
             case_t{true, false, false, false, false, defaults.even_row_color},
         }) {
        grid_fixture f;
        f.add(60);
        f.add(60);
        f.serve(3);
        if (c.bitmap) {
            auto strip = std::make_unique<picture>(4, 4, pixel_format::bgra32_premultiplied);
            memory_dc(*strip).fill_solid_rect({0, 0, 4, 4}, 0x00FF00);
            f.grid.set_selection_bitmap(std::move(strip), 4, 4);
        }
        f.grid.body->row_record(0)->flagged = c.flagged;
        if (c.special)
            f.data.special = {0};
        if (c.selected)
            f.grid.body->send_message(lb::set_cur_sel, 0);
        f.grid.enable(c.enabled);
        f.grid.refresh();
        picture b = f.body_picture();
        // x 30, y 3 lies inside row 0's first cell, away from text and lines.
        EXPECT_EQ(pixel_at(b, 30, 3), colour_px(c.back))
            << c.enabled << c.selected << c.flagged << c.special << c.bitmap;
        // A special row draws no column lines.
        EXPECT_EQ(pixel_at(b, 60, 3) == colour_px(f.grid.grid_line_color), !c.special);
    }
}

// Selected rows show the selection bitmap stretched to the row, every one
// of them; a bitmap replaced by another of the same size shows at once.
TEST(gui_datagrid_painting, every_selected_row_shows_the_current_selection_bitmap_stretched)
{
    struct strip_case
    {
        colorref top, bottom; // the two halves of a 4 x 4 strip
    };
    // Each case fills a 4 x 4 strip with one colour in its top half and another in its bottom
    // half.
    constexpr strip_case cases[] = {{0x0000FF, 0xFF0000}, {0x00FF00, 0x00FF00}, {0xFF0000, 0x0000FF}};
    grid_fixture f;
    f.add(60);
    f.add(60);
    f.serve(4);
    f.grid.set_selection_mode(1);
    f.grid.body->select_rows({0, 1, 3});
    for (const strip_case& c : cases) {
        auto strip = std::make_unique<picture>(4, 4, pixel_format::bgra32_premultiplied);
        {
            memory_dc d(*strip);
            d.fill_solid_rect({0, 0, 4, 2}, c.top);
            d.fill_solid_rect({0, 2, 4, 4}, c.bottom);
        }
        // Replacing the bitmap with one of the same size must show the new strip at the next
        // refresh.
        f.grid.set_selection_bitmap(std::move(strip), 4, 4);
        f.grid.refresh();
        picture b = f.body_picture();
        const int h = f.grid.row_height;
        // Two pixels below a row's top shows the strip's top half and three above its bottom shows
        // the bottom half, so the 4-pixel strip is stretched over the whole row.
        for (int row : {0, 1, 3}) {
            EXPECT_EQ(pixel_at(b, 30, row * h + 2), colour_px(c.top)) << "row " << row;
            EXPECT_EQ(pixel_at(b, 30, row * h + h - 3), colour_px(c.bottom)) << "row " << row;
        }
        // Row 2 is not selected and keeps the even-row colour.
        EXPECT_EQ(pixel_at(b, 30, 2 * h + 2), colour_px(f.grid.even_row_color));
    }
}

TEST(gui_datagrid_painting, text_colours_of_disabled_and_flagged_rows)
{
    grid_fixture f;
    f.grid.disabled_text_color = 0x00FF00;
    f.grid.flagged_row_text_color = 0xFF00FF;
    f.add(200);
    f.serve(2);
    // Full block characters fill their glyph boxes, so the text colour is sure to appear among the
    // sampled pixels.
    f.data.text = {{L"\x2588\x2588\x2588\x2588"}, {L"\x2588\x2588\x2588\x2588"}}; // full blocks
    f.grid.body->row_record(1)->flagged = 1;
    f.grid.enable(0);
    f.grid.refresh();
    picture b = f.body_picture();
    // Looks for the colour in the first 55 pixels of a row's text, inside its 20-pixel height less
    // two pixels at each side.
    auto has = [&](int row, colorref c) {
        for (int x = 5; x < 60; ++x)
            for (int y = row * 20 + 2; y < row * 20 + 18; ++y)
                if (pixel_at(b, x, y) == colour_px(c))
                    return true;
        return false;
    };
    EXPECT_TRUE(has(0, 0x00FF00));
    EXPECT_TRUE(has(1, 0xFF00FF)); // flagged keeps its colours while disabled
}

TEST(gui_datagrid_painting, sort_triangle_points_by_direction)
{
    for (int direction : {0, 1}) {
        grid_fixture f;
        f.grid.sort_mark_color = 0x0000FF;
        auto* col = f.add(100);
        f.serve(1);
        f.grid.set_sort_column(col->key, direction);
        picture b = f.header_picture();
        const px mark = colour_px(0x0000FF);
        // Widest line: 8 pixels from x + cw - 12 to x + cw - 5 (cw 100).
        const int wide_y = direction == 0 ? 20 / 2 - 2 : 20 / 2 + 1;
        // With a column width of 100 the widest line covers 88 to 95, and neither neighbour is
        // drawn.
        for (int x = 88; x <= 95; ++x)
            EXPECT_EQ(pixel_at(b, x, wide_y), mark) << direction << " x " << x;
        EXPECT_NE(pixel_at(b, 87, wide_y), mark);
        EXPECT_NE(pixel_at(b, 96, wide_y), mark);
        // The shortest drawn line (k = 3) is 2 pixels, 91 and 92; k = 4 is empty.
        const int tip_y = direction == 0 ? 20 / 2 - 2 + 3 : 20 / 2 + 1 - 3;
        EXPECT_EQ(pixel_at(b, 91, tip_y), mark) << direction;
        EXPECT_EQ(pixel_at(b, 92, tip_y), mark) << direction;
        EXPECT_NE(pixel_at(b, 93, tip_y), mark) << direction;
        EXPECT_NE(pixel_at(b, 92, tip_y + (direction == 0 ? 1 : -1)), mark) << direction;
        gallery::save(b, "datagrid_sort_" + std::to_string(direction) + ".png");
    }
}

TEST(gui_datagrid_painting, filter_mark_and_row_insertion_mark)
{
    grid_fixture f;
    f.grid.header_text_color = 0x0000FF;
    // A single full block title makes the first text pixel easy to find.
    auto* col = f.add(150, cell_text, L"\x2588");
    col->band_enabled = 1;
    col->band_editor = band_editor_text;
    // A filtered column with a text band editor gets the filter mark before its title; with a
    // choice editor the same filter draws no mark.
    col->filtered = 1;
    picture with_mark = f.header_picture();
    col->band_editor = band_editor_choice;
    f.grid.header->redraw_visible_rows();
    picture without = f.header_picture();
    auto first_text_x = [](picture& b) {
        for (int x = 0; x < 150; ++x)
            if (pixel_at(b, x, 10) == colour_px(0x0000FF))
                return x;
        return -1;
    };
    // The title starts more than 3 pixels further right when the mark is drawn before it.
    EXPECT_GT(first_text_x(with_mark), first_text_x(without) + 3); // "* " comes first
    // The row insertion mark while rows are dragged.
    f.serve(3);
    f.grid.body->dragging = 1;
    // With a drag running and a drop index of 1, a black line is drawn across the boundary between
    // rows 0 and 1, at y 19 and 20, but not at row 2's top.
    f.grid.body->row_drop_index = 1;
    f.grid.refresh();
    picture b = f.body_picture();
    EXPECT_EQ(pixel_at(b, 100, 20), colour_px(0));  // top of row 1
    EXPECT_EQ(pixel_at(b, 100, 19), colour_px(0));  // bottom of row 0
    EXPECT_NE(pixel_at(b, 100, 40), colour_px(0));
    f.grid.body->dragging = 0;
}

TEST(gui_datagrid_painting, a_theme_skin_colours_the_filter_band)
{
    grid_fixture f;
    auto* filtered = f.add(100, cell_text, L"A");
    filtered->band_enabled = 1;
    // The second column has no filter band, so its band cell is filled with the skin's other
    // colour.
    f.add(100, cell_text, L"B"); // no filter: the band cell is filled
    f.grid.show_band_row();
    gui_dark_black_theme_datagrid skin;
    apply_datagrid_skin(f.grid, skin);
    f.grid.header->redraw_visible_rows();
    picture b = f.header_picture();
    // y is the middle of the filter band at the bottom of the header picture.
    const int y = b.height() - f.grid.band_height / 2;
    // The band cells take the skin's colours at index 13 for a filter and 14 for a plain cell
    // instead of the grid's own band colour.
    EXPECT_EQ(pixel_at(b, 50, y), colour_px(skin.colors[13]));
    EXPECT_EQ(pixel_at(b, 150, y), colour_px(skin.colors[14]));
    EXPECT_NE(pixel_at(b, 150, y), colour_px(0x0000FF)) << "not the grid's own red";
}

TEST(gui_datagrid_painting, pictures_only_for_indexes_0_to_29)
{
    grid_fixture f;
    auto* col = f.add(60, cell_picture);
    // An 8 x 8 bitmap filled with one opaque colour, written through its locked bits four bytes
    // per pixel.
    auto red = create_empty_bitmap(8, 8, 1);
    ASSERT_TRUE(red);
    ASSERT_TRUE(red->lock());
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            std::uint8_t* p = red->get_bits() + y * red->get_stride() + x * 4;
            p[0] = 0;
            p[1] = 0;
            p[2] = 255;
            p[3] = 255;
        }
    red->unlock();
    // Only images 0 and 29 are set; the served picture indexes are 0, 30, -1 and 29 for rows 0 to
    // 3.
    col->images[0] = red;
    col->images[29] = red;
    f.serve(4);
    f.grid.fill_cell = [](gui_datagrid*, int row, datagrid_item_info* cell) {
        const int index[] = {0, 30, -1, 29};
        cell->int_value = index[row];
    };
    f.grid.refresh();
    picture b = f.body_picture();
    const px r = colour_px(0x0000FF);
    // y 10, 30, 50 and 70 are the middles of rows 0 to 3: only rows 0 and 3 show the picture,
    // since 30 and -1 fall outside 0..29.
    EXPECT_EQ(pixel_at(b, 30, 10), r);
    EXPECT_NE(pixel_at(b, 30, 30), r);
    EXPECT_NE(pixel_at(b, 30, 50), r);
    EXPECT_EQ(pixel_at(b, 30, 70), r);
}

TEST(gui_datagrid_painting, updating_paints_no_row_but_the_area_below)
{
    grid_fixture f(202, 142);
    f.grid.even_row_color = 0x00FF00;
    f.grid.odd_row_color = 0x00FF00;
    f.add(60);
    f.serve(2);
    f.grid.refresh();
    f.grid.even_row_color = 0xFF0000;
    f.grid.odd_row_color = 0xFF0000;
    // With updating set, a refresh paints the area below the rows in the new colour but leaves the
    // two rows as they were.
    f.grid.updating = 1;
    f.grid.refresh();
    std::unique_ptr<dc> client = f.grid.body->get_dc();
    client.reset();
    picture b = f.body_picture();
    EXPECT_EQ(pixel_at(b, 100, 10), colour_px(0x00FF00)); // rows untouched
    EXPECT_EQ(pixel_at(b, 100, 90), colour_px(0xFF0000)); // below the rows painted
}

// The columns of [x0, x1) that hold ink in the rows [y0, y1): some pixel
// differs from white.
std::vector<int> ink_columns(picture& b, int x0, int x1, int y0, int y1)
{
    // For each column of pixels, one pixel other than white marks the column as inked, and the
    // scan moves on to the next column.
    std::vector<int> out;
    for (int x = x0; x < x1; ++x)
        for (int y = y0; y < y1; ++y)
            if (pixel_at(b, x, y) != colour_px(0xFFFFFF)) {
                out.push_back(x);
                break;
            }
    return out;
}

// The ink of `text` drawn black on white into a w x h box with the grid's
// text margins and font, '&' read as an ordinary character or as a prefix.
std::vector<int> reference_ink(const std::wstring& text, const font& f, int w, int h, bool prefix)
{
    memory_dc d(w, h);
    d.fill_solid_rect({0, 0, w, h}, 0xFFFFFF);
    d.select_font(f);
    d.set_text_color(0x000000);
    d.set_bk_mode(background_mode::transparent);
    // Text starts 5 pixels in and ends 5 before the right edge, vertically centred on one line;
    // dt_noprefix is added unless prefix is asked for.
    rect box{5, 0, w - 5, h};
    d.draw_text(text, box, dt_left | dt_vcenter | dt_singleline | (prefix ? 0u : dt_noprefix));
    // The outer one-pixel frame is left out of the scan.
    return ink_columns(d.target(), 1, w - 5, 1, h - 1);
}

// Cells, column titles and the filter band hold data (a series described
// "PS LAX MR & AI", a filter typed by the user): an '&' in them is drawn, not
// taken for a mnemonic that underlines the next character.
TEST(gui_datagrid_painting, an_ampersand_is_drawn_as_it_stands_in_cells_titles_and_the_filter_band)
{
    const std::wstring text = L"PS & AI";
    grid_fixture f;
    // White backgrounds and black text in body, header and band make the grid's ink comparable
    // with the reference drawing.
    f.grid.even_row_color = f.grid.header_back_color = f.grid.band_back_color = 0xFFFFFF;
    f.grid.text_color = f.grid.header_text_color = f.grid.band_text_color = 0x000000;
    // Turning the header line off keeps it from counting as ink in the title and band scans.
    f.grid.header_line = 0;
    auto* col = f.add(200, cell_text, text.c_str());
    col->band_enabled = 1;
    col->band_text = text;
    f.grid.show_band_row();
    f.serve(1);
    f.data.text = {{text}};
    f.grid.refresh();
    f.grid.header->redraw_visible_rows();
    const font body_font = f.grid.body->window_font().value_or(default_gui_font());
    const font header_font = f.grid.header->window_font().value_or(default_gui_font());
    // The test tells the two readings apart.
    ASSERT_NE(reference_ink(text, body_font, 200, 20, false), reference_ink(text, body_font, 200, 20, true));
    picture body = f.body_picture();
    picture header = f.header_picture();
    gallery::save(header, "datagrid_ampersand_header.png");
    gallery::save(body, "datagrid_ampersand_body.png");
    struct place
    {
        const char* name;
        picture* b;
        int top;
        const font* f;
    };
    // Each place is scanned in a 20-pixel band starting at its top: the cell and the title at the
    // top of body and header, the filter band below the header's title row.
    for (const place& p : {place{"cell", &body, 0, &body_font}, place{"title", &header, 0, &header_font},
                           place{"filter band", &header, f.grid.header_height, &header_font}}) {
        SCOPED_TRACE(p.name);
        const std::vector<int> drawn = ink_columns(*p.b, 1, 195, p.top + 1, p.top + 19);
        ASSERT_FALSE(drawn.empty());
        // Every place must match the ink of the text drawn without prefix processing.
        EXPECT_EQ(drawn, reference_ink(text, *p.f, 200, 20, false));
    }
}

// ---- input

TEST(gui_datagrid_input, title_clicks_sort_then_flip)
{
    grid_fixture f;
    auto* col = f.add(100);
    static std::vector<int> sorts;
    sorts.clear();
    f.serve(3);
    // Each sort is recorded as key * 10 + direction, so the list shows both the column and the
    // direction.
    f.grid.sort_rows = [](gui_datagrid*, int key, int direction) { sorts.push_back(key * 10 + direction); };
    gui_datagrid_list_box& h = *f.grid.header;
    for (int i = 0; i < 2; ++i) {
        send_mouse(h, wm::left_button_down, 40, 5);
        send_mouse(h, wm::left_button_up, 40, 5);
    }
    // The first click on a title sorts with direction 0 and the second click on the same title
    // flips it to 1.
    EXPECT_EQ(sorts, (std::vector<int>{col->key * 10 + 0, col->key * 10 + 1}));
}

TEST(gui_datagrid_input, three_pixels_from_an_edge_resizes_six_pixels_arms_a_sort)
{
    grid_fixture f;
    auto* col = f.add(100);
    f.add(100);
    gui_datagrid_list_box& h = *f.grid.header;
    // x 97 is 3 pixels from the first column's right edge at 100, so the press starts a resize.
    send_mouse(h, wm::left_button_down, 97, 5);
    EXPECT_EQ(h.resizing, 1);
    send_mouse(h, wm::left_button_up, 97, 5);
    // The resize ends on a lost capture rather than on the button release.
    h.on_message(*std::make_unique<message>(make_message(h.handle(), wm::capture_changed, 0, 0)));
    EXPECT_EQ(h.resizing, 0);
    // x 94 is 6 pixels from the edge: no resize, the press arms a sort that the release carries
    // out.
    send_mouse(h, wm::left_button_down, 94, 5);
    EXPECT_EQ(h.resizing, 0);
    EXPECT_EQ(h.sort_click_armed, 1);
    send_mouse(h, wm::left_button_up, 94, 5);
    EXPECT_EQ(f.grid.sort_key, col->key);
}

TEST(gui_datagrid_input, resizing_stops_at_the_minimum_and_reports_once)
{
    grid_fixture f;
    auto* col = f.add(30);
    static int reports;
    reports = 0;
    f.grid.column_resized = [](gui_datagrid*, int) { ++reports; };
    gui_datagrid_list_box& h = *f.grid.header;
    send_mouse(h, wm::left_button_down, 29, 5);
    ASSERT_EQ(h.resizing, 1);
    // Moving 50 pixels left of the press would give -20, but the width stops at 40; moving 50
    // right gives 30 + 50 = 80.
    send_mouse(h, wm::mouse_move, -21, 5);
    EXPECT_EQ(col->width, 40);
    send_mouse(h, wm::mouse_move, 79, 5);
    EXPECT_EQ(col->width, 80);
    send_mouse(h, wm::left_button_up, 79, 5);
    message lost = make_message(h.handle(), wm::capture_changed, 0, 0);
    h.on_message(lost);
    // The second lost capture reports nothing, since the resize already ended.
    h.on_message(lost);
    EXPECT_EQ(reports, 1);
}

struct editing_fixture : grid_fixture
{
    // The two editable text columns; the int column between them is not editable.
    gui_datagrid_col_info* name;
    gui_datagrid_col_info* note;
    // Counts text_edited calls; static because the callback lambda captures nothing.
    static inline int asked = 0;
    // Columns Name, Number and Note are 100 wide each, at x 0, 100 and 200, over three served
    // rows.
    editing_fixture() : grid_fixture(402, 200)
    {
        name = add(100, cell_text, L"Name");
        add(100, cell_int, L"Number");
        note = add(100, cell_text, L"Note");
        name->editable = 1;
        note->editable = 1;
        data.text = {{L"ann", L"", L"a"}, {L"bob", L"", L"b"}, {L"cy", L"", L"c"}};
        serve(3);
        asked = 0;
        grid.text_edited = [](gui_datagrid*, int, int, const std::wstring&) {
            ++asked;
            return 1;
        };
    }
    // Makes the row current and double-clicks its middle, with rows 20 pixels high.
    void double_click(int row, int x)
    {
        grid.body->send_message(lb::set_cur_sel, wparam(row));
        send_mouse(*grid.body, wm::left_button_double_click, x, row * 20 + 10);
    }
};

TEST(gui_datagrid_input, double_click_opens_the_edit_with_all_text_selected)
{
    editing_fixture f;
    f.double_click(1, 20);
    gui_datagrid_list_box& body = *f.grid.body;
    ASSERT_TRUE(body.cell_edit);
    EXPECT_TRUE(body.cell_edit->is_visible());
    EXPECT_EQ(body.edit_row, 1);
    EXPECT_EQ(body.edit_column, f.name);
    EXPECT_EQ(body.cell_edit->get_text(), L"bob");
    // start is set to 9 so the check shows the selection message really wrote it.
    std::uint32_t start = 9, end = 0;
    body.cell_edit->send_message(em::get_sel, wparam(&start), lparam(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 3u);
    // A column exactly 20 pixels wide is not edited in place; 21 is.
    f.name->width = 20;
    f.double_click(0, 10);
    EXPECT_FALSE(body.cell_edit->is_visible());
    f.name->width = 21;
    f.double_click(0, 10);
    EXPECT_TRUE(body.cell_edit->is_visible());
}

TEST(gui_datagrid_input, enter_with_an_unchanged_text_asks_nothing_and_a_refusal_restores)
{
    editing_fixture f;
    f.double_click(0, 20);
    gui_datagrid_edit& edit = *f.grid.body->cell_edit;
    // Enter with the text as loaded does not call text_edited.
    key(edit, input::vk::return_);
    EXPECT_EQ(editing_fixture::asked, 0);
    edit.set_text(L"anna");
    key(edit, input::vk::return_);
    EXPECT_EQ(editing_fixture::asked, 1);
    EXPECT_EQ(f.grid.body->find_cell(0, f.name)->text, L"anna");
    EXPECT_TRUE(edit.is_visible()); // Enter keeps the editor open
    // Refused: the cell's text comes back, all selected; active is clear while asked.
    static int active_while_asked;
    active_while_asked = -1;
    // This callback refuses, and records the editor's active flag while it is being asked.
    f.grid.text_edited = [](gui_datagrid* g, int, int, const std::wstring&) {
        active_while_asked = g->body->cell_edit->active;
        return 0;
    };
    // Without fill_cell the cell keeps the stored text, so a refusal can restore the accepted
    // value.
    f.grid.fill_cell = nullptr; // keep the stored text
    edit.set_text(L"zed");
    key(edit, input::vk::return_);
    EXPECT_EQ(active_while_asked, 0);
    EXPECT_EQ(edit.active, 1);
    EXPECT_EQ(edit.get_text(), L"anna");
    // Escape restores without asking and closes.
    edit.set_text(L"other");
    key(edit, input::vk::escape);
    EXPECT_EQ(edit.get_text(), L"anna");
    EXPECT_FALSE(edit.is_visible());
    EXPECT_EQ(f.grid.body->edit_row, -1);
}

TEST(gui_datagrid_input, tab_walks_editable_cells_and_wraps_to_row_0)
{
    editing_fixture f;
    // x 220 is the Note column, the last editable cell of row 2.
    f.double_click(2, 220); // the last editable cell of the last row
    gui_datagrid_list_box& body = *f.grid.body;
    ASSERT_EQ(body.edit_column, f.note);
    // Tab from the last editable cell moves to row 0's first editable cell and makes row 0
    // current.
    key(*body.cell_edit, input::vk::tab);
    EXPECT_EQ(body.edit_row, 0);
    EXPECT_EQ(body.edit_column, f.name);
    EXPECT_EQ(body.send_message(lb::get_cur_sel), 0);
    key(*body.cell_edit, input::vk::tab);
    EXPECT_EQ(body.edit_row, 0);
    EXPECT_EQ(body.edit_column, f.note); // the int column is not editable
    EXPECT_EQ(body.cell_edit->get_text(), L"a");
}

TEST(gui_datagrid_input, choices_are_listed_in_order_or_sorted_without_case)
{
    gui_datagrid_col_info column;
    // Choices are given unsorted and mixed in case to tell insertion order from a case-less sort.
    column.choices = {L"b", L"A", L"c"};
    for (int sorted : {0, 1}) {
        column.sort_choices = sorted;
        std::vector<std::wstring> listed;
        auto m = gui_datagrid_list_box::build_choice_menu(column, listed);
        ASSERT_EQ(m->item_count(), 3);
        std::vector<std::wstring> shown;
        for (int i = 0; i < 3; ++i) {
            shown.push_back(m->item_at(i).text);
            // Menu commands are numbered from first_choice_id in menu order.
            EXPECT_EQ(m->item_at(i).command_id, gui_datagrid_list_box::first_choice_id + i);
        }
        EXPECT_EQ(shown, sorted ? (std::vector<std::wstring>{L"A", L"b", L"c"})
                                : (std::vector<std::wstring>{L"b", L"A", L"c"}));
        // listed holds the texts in menu order, so the entry at index 1 is b when sorted and A
        // when not.
        EXPECT_EQ(listed[1], sorted ? L"b" : L"A"); // the second entry passes this text
    }
}

TEST(gui_datagrid_input, body_double_click_and_selection_reach_the_dialog_under_the_grid_id)
{
    grid_fixture f;
    f.add(60); // not editable
    f.serve(3);
    f.dialog.commands.clear();
    // y 30 is row 1: the click reports a selection change and the double click on a non-editable
    // column reports a double click, both under the grid's id.
    send_mouse(*f.grid.body, wm::left_button_down, 10, 30);
    send_mouse(*f.grid.body, wm::left_button_up, 10, 30);
    send_mouse(*f.grid.body, wm::left_button_double_click, 10, 30);
    bool selchange = false, dblclk = false;
    for (const auto& c : f.dialog.commands) {
        if (c.id == grid_id && c.code == lbn::sel_change)
            selchange = true;
        if (c.id == grid_id && c.code == lbn::double_click)
            dblclk = true;
    }
    EXPECT_TRUE(selchange);
    EXPECT_TRUE(dblclk);
}

TEST(gui_datagrid_input, a_click_inside_a_multi_selection_keeps_one_row_and_tells_the_dialog)
{
    grid_fixture f;
    f.add(60);
    f.serve(5);
    // Mode 2 with row dragging enabled.
    f.grid.set_selection_mode(2);
    f.grid.row_drag_enabled = 1;
    gui_datagrid_list_box& body = *f.grid.body;
    // Pressing an unselected row selects it alone.
    send_mouse(body, wm::left_button_down, 10, 10);
    send_mouse(body, wm::left_button_up, 10, 10);
    EXPECT_EQ(body.send_message(lb::get_sel_count), 1);
    // Rows 1 to 3 are added to the selection and row 0 removed.
    for (int r : {1, 2, 3})
        body.send_message(lb::set_sel, 1, r);
    body.send_message(lb::set_sel, 0, 0);
    f.dialog.commands.clear();
    // Pressing and releasing row 2 inside the selection leaves only row 2 selected, and a
    // selection change is the last command the dialog heard.
    send_mouse(body, wm::left_button_down, 10, 50); // row 2, selected
    send_mouse(body, wm::left_button_up, 10, 50);
    EXPECT_EQ(body.send_message(lb::get_sel_count), 1);
    EXPECT_EQ(body.is_selected(2), 1);
    ASSERT_FALSE(f.dialog.commands.empty());
    EXPECT_EQ(f.dialog.commands.back().id, grid_id);
    EXPECT_EQ(f.dialog.commands.back().code, lbn::sel_change);
}

TEST(gui_datagrid_input, wheel_is_swallowed_while_all_rows_fit)
{
    // Six 20-pixel rows fit in 120: with 5 rows the wheel leaves the top index at 0, with 7 it
    // scrolls one row.
    for (int rows : {5, 7}) {
        grid_fixture f(202, 142); // body 120 high: six rows fit
        f.add(60);
        f.serve(rows);
        message m = mouse(*f.grid.body, wm::mouse_wheel, 0, 0);
        // The wheel delta is set both in the message field and packed in wparam.
        m.wheel = -wheel_delta;
        m.w = make_wparam(0, -wheel_delta);
        f.grid.body->on_message(m);
        EXPECT_EQ(f.grid.body->send_message(lb::get_top_index), rows > 6 ? 1 : 0) << rows;
    }
}

TEST(gui_datagrid_input, row_drag_reports_drag_ended_before_the_drop)
{
    grid_fixture f;
    f.add(60);
    f.serve(5);
    f.grid.row_drag_enabled = 1;
    // The callback lambdas capture nothing, so the order of events goes through a static list.
    static std::vector<std::string> events;
    events.clear();
    f.grid.drag_ended = [](gui_datagrid*) { events.push_back("ended"); };
    // drag_over accepts and logs only the call made for the drop.
    f.grid.drag_over = [](gui_datagrid*, int, int, int dropped, int, int) {
        if (dropped)
            events.push_back("dropped");
        return 1;
    };
    gui_datagrid_list_box& body = *f.grid.body;
    send_mouse(body, wm::left_button_down, 10, 10);
    // Moving 30 pixels down while pressed starts a row drag.
    send_mouse(body, wm::mouse_move, 10, 40);
    EXPECT_EQ(body.dragging, 1);
    send_mouse(body, wm::left_button_up, 10, 40);
    EXPECT_EQ(body.dragging, 0);
    // On release drag_ended is reported before drag_over is called for the drop.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], "ended");
    EXPECT_EQ(events[1], "dropped");
}


TEST(gui_datagrid_input, context_menu_on_no_row_and_delete_key)
{
    grid_fixture f;
    f.add(60);
    f.serve(3);
    static std::vector<int> menus;
    static int deletes;
    menus.clear();
    deletes = 0;
    f.grid.body_context_menu = [](gui_datagrid*, int, int, int no_row) { menus.push_back(no_row); };
    f.grid.delete_pressed = [](gui_datagrid*) { ++deletes; };
    gui_datagrid_list_box& body = *f.grid.body;
    body.send_message(lb::set_cur_sel, 1);
    // y 150 is below the three 20-pixel rows: the menu is called with no_row 1 and the current row
    // stays 1.
    send_mouse(body, wm::right_button_up, 10, 150); // below the rows
    EXPECT_EQ(body.send_message(lb::get_cur_sel), 1);
    // A right click on row 0 makes it current before the menu is called with no_row 0.
    send_mouse(body, wm::right_button_up, 10, 5); // row 0 becomes the selection
    EXPECT_EQ(body.send_message(lb::get_cur_sel), 0);
    EXPECT_EQ(menus, (std::vector<int>{1, 0}));
    key(body, input::vk::delete_);
    // Delete on the header does not call delete_pressed, so only the body's Delete counts.
    key(*f.grid.header, input::vk::delete_);
    EXPECT_EQ(deletes, 1);
}

TEST(gui_datagrid, negative_widths_count_as_zero_in_hit_tests)
{
    grid_fixture f;
    f.add(100);
    // A width of -50 is counted as 0, so the third column starts at 100 and ends at 200.
    auto* odd = f.add(-50);
    auto* third = f.add(100);
    struct case_t
    {
        int x;
        gui_datagrid_col_info* expected;
    };
    // x -5 maps to the first column and x 200 to none.
    for (const case_t c : {case_t{-5, f.grid.columns[0]}, case_t{99, f.grid.columns[0]}, case_t{100, third},
                           case_t{199, third}, case_t{200, nullptr}}) {
        EXPECT_EQ(f.grid.body->column_at(c.x, 0, 0), c.expected) << c.x;
    }
    EXPECT_EQ(f.grid.body->column_left(third), 100);
    EXPECT_EQ(f.grid.body->column_left(odd), 100);
    f.grid.relayout();
    // After a relayout the extent is 200, the negative width adding nothing.
    EXPECT_EQ(f.grid.body->extent, 200);
}

TEST(gui_datagrid_input, dates_are_committed_at_every_change_and_a_refusal_shows_the_old_date)
{
    grid_fixture f;
    // An editable date column using the date editor, allowed to be empty.
    auto* date = f.add(120, cell_date);
    date->editable = 1;
    date->editor = editor_date;
    date->allow_none = 1;
    f.serve(2);
    // Without fill_cell the cell keeps what is written into it.
    f.grid.fill_cell = nullptr;
    datagrid_item_info* cell = f.grid.body->find_cell(0, date);
    cell->empty = 0;
    cell->date_time.set_date(2020, 5, 6);
    static int answer;
    static int asked;
    answer = 0;
    asked = 0;
    // asked counts calls and answer decides acceptance; both are static because the lambda
    // captures nothing.
    f.grid.date_edited = [](gui_datagrid*, int, int, int, core::date_time) {
        ++asked;
        return answer;
    };
    f.grid.body->send_message(lb::set_cur_sel, 0);
    f.grid.body->begin_edit(0, date, 0);
    ASSERT_TRUE(f.grid.body->date_control);
    // Sets the picker's day and then sends the grid's body the change notification directly, as
    // the picker would.
    auto change = [&](int day) {
        system_time t;
        f.grid.body->date_control->send_message(dtm::get_system_time, 0, lparam(&t));
        t.day = day;
        f.grid.body->date_control->send_message(dtm::set_system_time, 0, lparam(&t));
        date_change_notification n;
        n.header.from = f.grid.body->date_control->handle();
        n.header.id_from = gui_datagrid_list_box::date_control_id;
        n.header.code = dtn_date_time_change;
        message m = make_message(f.grid.body->handle(), wm::notify, wparam(n.header.id_from), lparam(&n));
        f.grid.body->on_message(m);
    };
    // Every change asks at once: a refusal puts the old day 6 back in the picker and the cell.
    change(9);
    EXPECT_EQ(asked, 1);
    int none = 0;
    EXPECT_EQ(f.grid.body->date_control->get_value(none).day(), 6); // refused: the old date again
    EXPECT_EQ(cell->date_time.day(), 6);
    answer = 1;
    change(11);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(cell->date_time.day(), 11);
}


TEST(gui_datagrid_input, tab_in_the_date_control_walks_to_the_next_editable_cell)
{
    editing_fixture f;
    f.grid.columns[1]->kind = cell_date;
    f.grid.columns[1]->editable = 1;
    f.grid.columns[1]->editor = editor_date;
    f.grid.body->send_message(lb::set_cur_sel, 0);
    f.grid.body->begin_edit(0, f.grid.columns[1], 0);
    ASSERT_TRUE(f.grid.body->date_control);
    // The Tab key is sent to the picker's host widget's focus proxy, the widget that takes the
    // keyboard.
    QWidget* field = platform::find_host(f.grid.body->date_control->handle())->focusProxy();
    ASSERT_NE(field, nullptr);
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QCoreApplication::sendEvent(field, &tab);
    // Tab from the date in column 1 moves the edit to the Note column of the same row.
    EXPECT_EQ(f.grid.body->edit_row, 0);
    EXPECT_EQ(f.grid.body->edit_column, f.note);
}

// Whatever ends an edit offers the typed text first: a click on another row
// or on a title, the wheel, a scroll either way and a resize of the grid,
// for the body's cell edit and for the filter row's edit alike.
TEST(gui_datagrid_input, every_way_an_edit_ends_commits_the_typed_text)
{
    struct way
    {
        const char* name;
        void (*end)(gui_datagrid& grid);
    };
    // Each way to end an edit is a plain function taking the grid.
    static const way ways[] = {
        {"click on another row", [](gui_datagrid& g) { send_mouse(*g.body, wm::left_button_down, 150, 50); }},
        {"click on a title", [](gui_datagrid& g) { send_mouse(*g.header, wm::left_button_down, 150, 10); }},
        {"wheel",
         [](gui_datagrid& g) {
             message m = mouse(*g.body, wm::mouse_wheel, 10, 10);
             m.wheel = -wheel_delta;
             m.w = make_wparam(0, -wheel_delta);
             g.body->on_message(m);
         }},
        {"vertical scroll",
         [](gui_datagrid& g) {
             message m = make_message(g.body->handle(), wm::vscroll, make_wparam(sb::line_down, 0), 0);
             g.body->on_message(m);
         }},
        {"horizontal scroll",
         [](gui_datagrid& g) {
             message m = make_message(g.body->handle(), wm::hscroll, make_wparam(sb::line_down, 0), 0);
             g.body->on_message(m);
         }},
        {"resize", [](gui_datagrid& g) { g.set_position(0, 0, 380, 190, swp_no_zorder); }},
    };
    // The callbacks capture nothing, so offered texts go to a static list cleared for each run.
    static std::vector<std::wstring> offered;
    for (const way& w : ways) {
        for (const bool band : {false, true}) {
            editing_fixture f;
            offered.clear();
            f.grid.fill_cell = nullptr; // the cells keep what was accepted
            f.grid.text_edited = [](gui_datagrid*, int, int, const std::wstring& text) {
                offered.push_back(text);
                return 1;
            };
            f.grid.band_text_edited = [](gui_datagrid*, int, std::wstring& text) {
                offered.push_back(text);
                return 1;
            };
            f.name->band_enabled = 1;
            f.grid.show_band_row();
            f.grid.body->send_message(lb::set_cur_sel, 0);
            gui_datagrid_edit* edit = nullptr;
            // The filter row's edit is opened through the column popup, the cell edit through
            // begin_edit on row 0.
            if (band) {
                f.grid.show_column_popup(f.name->key);
                edit = f.grid.header->band_edit.get();
            } else {
                f.grid.body->begin_edit(0, f.name, 0);
                edit = f.grid.body->cell_edit.get();
            }
            ASSERT_NE(edit, nullptr) << w.name;
            ASSERT_TRUE(edit->is_visible()) << w.name;
            edit->set_text(L"typed");
            w.end(f.grid);
            // Each way offers the typed text exactly once, hides the editor and stores the text in
            // the band or the cell.
            EXPECT_EQ(offered, std::vector<std::wstring>{L"typed"}) << w.name << (band ? " (filter row)" : " (cell)");
            EXPECT_FALSE(edit->is_visible()) << w.name;
            if (band) {
                EXPECT_EQ(f.name->band_text, L"typed") << w.name;
            } else {
                EXPECT_EQ(f.grid.body->find_cell(0, f.name)->text, L"typed") << w.name;
            }
        }
    }
}

// The picker has no empty state: an empty date cell opens showing some
// date, and a refused change puts exactly that date back.
TEST(gui_datagrid_input, a_refused_date_on_an_empty_cell_leaves_the_picker_as_it_was)
{
    grid_fixture f;
    auto* date = f.add(120, cell_date);
    date->editable = 1;
    date->editor = editor_date;
    f.serve(1);
    f.grid.fill_cell = nullptr;
    datagrid_item_info* cell = f.grid.body->find_cell(0, date);
    // The served row starts with an empty date cell.
    ASSERT_TRUE(cell->empty);
    static int answer;
    answer = 0;
    f.grid.date_edited = [](gui_datagrid*, int, int, int, core::date_time) { return answer; };
    f.grid.body->send_message(lb::set_cur_sel, 0);
    f.grid.body->begin_edit(0, date, 0);
    gui_datagrid_date_control& picker = *f.grid.body->date_control;
    const auto shown = [&] {
        system_time t;
        picker.send_message(dtm::get_system_time, 0, lparam(&t));
        return std::vector<int>{t.year, t.month, t.day};
    };
    const std::vector<int> opened = shown();
    const auto change_to_day = [&](int day) {
        system_time t;
        picker.send_message(dtm::get_system_time, 0, lparam(&t));
        t.day = day;
        picker.send_message(dtm::set_system_time, 0, lparam(&t));
        date_change_notification n;
        n.header.from = picker.handle();
        n.header.id_from = gui_datagrid_list_box::date_control_id;
        n.header.code = dtn_date_time_change;
        message m = make_message(f.grid.body->handle(), wm::notify, wparam(n.header.id_from), lparam(&n));
        f.grid.body->on_message(m);
    };
    // The new day differs from the one shown: 3, or 4 when 3 is already shown.
    change_to_day(opened[2] == 3 ? 4 : 3);
    // The refusal puts back exactly the date the picker opened with, and the cell stays empty.
    EXPECT_EQ(shown(), opened);
    EXPECT_TRUE(cell->empty);
    // Accepted, the new date stays; a later refusal comes back to it.
    answer = 1;
    change_to_day(opened[2] == 3 ? 4 : 3);
    const std::vector<int> accepted = shown();
    EXPECT_NE(accepted, opened);
    EXPECT_FALSE(cell->empty);
    answer = 0;
    // Day 5 or 6 differs both from the opened day and from the accepted day 3 or 4.
    change_to_day(opened[2] == 5 ? 6 : 5);
    EXPECT_EQ(shown(), accepted);
}

// Focus given to the grid reaches its rows; the rows' keys move the
// selection one row, a page, or to the ends, telling the dialog as a click
// does; in multiple selection a step leaves one row selected.
TEST(gui_datagrid_input, the_keyboard_reaches_the_rows_and_moves_the_selection)
{
    namespace vk = input::vk;
    for (const int mode : {0, 1, 2}) {
        // 202 x 142 gives a body 120 high, six rows to a page, over 20 rows.
        grid_fixture f(202, 142); // body 120 high: a page of six rows
        f.add(60);
        f.serve(20);
        f.grid.set_selection_mode(mode);
        gui_datagrid_list_box& body = *f.grid.body;
        f.grid.set_focus();
        pump_for(std::chrono::milliseconds(10));
        // Focus given to the grid ends up on its body.
        ASSERT_EQ(get_focus(), body.handle()) << mode;
        struct step
        {
            int key;
            int row;
        };
        // Down from no selection selects row 0; page down goes 6 rows, from 1 to 7; down on the
        // last row and up on row 0 stay put.
        constexpr step steps[] = {{vk::down, 0}, {vk::down, 1}, {vk::next, 7}, {vk::up, 6}, {vk::end, 19},
                                  {vk::down, 19}, {vk::prior, 13}, {vk::home, 0}, {vk::up, 0}};
        for (const step& s : steps) {
            f.dialog.commands.clear();
            const std::vector<int> before = body.selected_rows();
            simulate::key_press(s.key);
            EXPECT_EQ(body.selected_rows(), std::vector<int>{s.row}) << "mode " << mode << " key " << s.key;
            const bool told = std::any_of(f.dialog.commands.begin(), f.dialog.commands.end(), [](const auto& c) {
                return c.id == grid_id && c.code == lbn::sel_change;
            });
            // The dialog hears a selection change exactly when the selected rows changed, so the
            // steps that stay put report nothing.
            EXPECT_EQ(told, before != body.selected_rows()) << "mode " << mode << " key " << s.key;
        }
        // The last row reached is shown.
        simulate::key_press(vk::end);
        // Row 19's rectangle must lie within the body's client area after End, so the last row was
        // scrolled into view.
        const rect last = [&] {
            rect r;
            body.send_message(lb::get_item_rect, 19, lparam(&r));
            return r;
        }();
        EXPECT_LE(last.bottom, body.client_rect().bottom) << mode;
        EXPECT_GE(last.top, 0) << mode;
    }
}

// Tab on the rows goes to the filter row; Tab there commits the typed text
// and walks the filter cells (Shift+Tab back), past the last one to the
// dialog's next control: here the grid again, so its rows.
TEST(gui_datagrid_input, tab_walks_from_the_rows_through_the_filter_row_and_on)
{
    namespace vk = input::vk;
    editing_fixture f;
    // Filter texts are recorded with their column key; static because the callback lambda captures
    // nothing.
    static std::vector<std::pair<int, std::wstring>> offered;
    offered.clear();
    f.grid.band_text_edited = [](gui_datagrid*, int key, std::wstring& text) {
        offered.emplace_back(key, text);
        return 1;
    };
    f.name->band_enabled = 1;
    f.note->band_enabled = 1;
    f.grid.show_band_row();
    gui_datagrid_list_box& header = *f.grid.header;
    f.grid.set_focus();
    pump_for(std::chrono::milliseconds(10));
    ASSERT_EQ(get_focus(), f.grid.body->handle());
    // Tab on the rows opens the first filter cell, Name, with focus in its edit.
    simulate::key_press(vk::tab);
    ASSERT_EQ(header.open_band_column, f.name);
    ASSERT_TRUE(header.band_edit);
    EXPECT_EQ(get_focus(), header.band_edit->handle());
    header.band_edit->set_text(L"ann");
    // Tab commits the typed text for the Name key and opens the Note filter.
    simulate::key_press(vk::tab);
    EXPECT_EQ(header.open_band_column, f.note);
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0], std::make_pair(f.name->key, std::wstring(L"ann")));
    EXPECT_EQ(get_focus(), header.band_edit->handle());
    // Shift+Tab goes back to Name, which shows the accepted text.
    simulate::hold(vk::shift, true);
    simulate::key_press(vk::tab);
    simulate::hold(vk::shift, false);
    EXPECT_EQ(header.open_band_column, f.name);
    EXPECT_EQ(header.band_edit->get_text(), L"ann");
    // Tab to Note, then Tab past the last filter closes the filter row and focus goes to the
    // dialog's next control, here the grid's body.
    simulate::key_press(vk::tab);
    simulate::key_press(vk::tab); // past the last filter
    EXPECT_EQ(header.open_band_column, nullptr);
    EXPECT_EQ(get_focus(), f.grid.body->handle());
    EXPECT_EQ(offered.size(), 1u); // unchanged texts are not offered again
    // Without a filter row, Tab on the rows is the dialog's.
    editing_fixture plain;
    plain.grid.set_focus();
    pump_for(std::chrono::milliseconds(10));
    // Without a filter row the body does not ask for Tab keys, so Tab stays the dialog's.
    EXPECT_EQ(plain.grid.body->send_message(wm::get_dialog_code) & dlgc::want_tab, 0);
}

} // namespace
} // namespace vemi::datagrid_testing
