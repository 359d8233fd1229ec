// The data grid's scrolling and painting, offscreen: a 1,280 x 720 body of
// 20-pixel rows, eight columns of mixed kinds (a picture column included),
// virtual rows served from memory.  One step is a page down (back to the
// top after the last page) through the body's WM_VSCROLL, which repaints
// every visible row and the area below through the grid's own path.  1,000
// steps each for 1,000 and 100,000 rows in the same run give the median and
// the 99th percentile; the ratio of the two medians (both on a second pass
// over rows already shown once) shows any walk over all rows.  Also timed:
// sync_row_count from 0 to 100,000 rows.  Budgets: median <= 8 ms, 99th
// percentile <= 16 ms, ratio <= 1.25, sync <= 300 ms.  The 1,000-row grid
// is the 100,000-row one's anchor: the two page in alternating steps, the
// side going first changing every step, in the thread's CPU time (the
// machine is shared).  Checked: every step's top row where a page down (or
// the return to the top) puts it, on both grids.  Answers as
// bench/verdict.h says.

#include "gui/bitmap.h"
#include "gui/bitmap_makers.h"
#include "gui/controls/gui_datagrid.h"
#include "gui/controls/gui_datagrid_list_box.h"
#include "platform/application.h"
#include "platform/control_messages.h"
#include "platform/dialog.h"
#include "platform/dialog_template.h"
#include "bench/thread_cpu_clock.h"
#include "bench/verdict.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vemi;
using clock_type = bench::thread_cpu_clock;

constexpr int body_width = 1280;
constexpr int body_height = 720;
constexpr int row_height = 20;
constexpr int steps = 1000;

struct record
{
    std::wstring name;
    int number;
    unsigned count;
    float ratio;
    double dose;
    core::date_time date;
    int picture;
};

struct served
{
    std::vector<record> rows;
};

served* data_of(gui_datagrid* g) { return static_cast<served*>(g->user_data); }

served make_rows(int n)
{
    served s;
    s.rows.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        record r;
        r.name = L"Patient " + std::to_wstring(i);
        r.number = i * 7 - 500;
        r.count = unsigned(i % 977);
        r.ratio = float(i % 100) / 7.0f;
        r.dose = i * 0.125;
        r.date.set_date_and_time(1990 + i % 30, 1 + i % 12, 1 + i % 28, i % 24, i % 60, 0);
        r.picture = i % 32 - 1; // -1 and 30 draw nothing
        s.rows.push_back(std::move(r));
    }
    return s;
}

void fill(gui_datagrid* g, int row, datagrid_item_info* cell)
{
    const record& r = data_of(g)->rows[std::size_t(row)];
    cell->empty = 0;
    switch (cell->column->kind) {
    case cell_text: cell->text = r.name; break;
    case cell_int: cell->int_value = r.number; break;
    case cell_uint: cell->uint_value = r.count; break;
    case cell_float: cell->float_value = r.ratio; break;
    case cell_double: cell->double_value = r.dose; break;
    case cell_date:
    case cell_date_time:
        cell->date_time = r.date;
        cell->has_time = 1;
        break;
    case cell_picture: cell->int_value = r.picture; break;
    default: break;
    }
}

struct grid_window
{
    platform::dialog dialog;
    gui_datagrid grid;
    served data;

    explicit grid_window(int rows) : data(make_rows(rows))
    {
        platform::dialog_template t;
        t.style = platform::ws::popup | platform::ws::visible;
        t.cx = 10;
        t.cy = 10;
        t.controls.push_back({L"", 500, L"ListBox", platform::ws::child | platform::ws::visible, 0, 0, 5, 5});
        dialog.create_indirect(t, {}, 1.0);
        dialog.set_position(0, 0, body_width + 40, body_height + 80, platform::swp_no_zorder);
        grid.subclass(dialog.item(500));
        grid.set_position(0, 0, body_width + 2, body_height + grid.header_height + 2, platform::swp_no_zorder);
        grid.user_data = &data;
        grid.virtual_rows = 1;
        grid.get_row_count = [](gui_datagrid* g) { return int(data_of(g)->rows.size()); };
        grid.fill_cell = &fill;
        const std::uint8_t kinds[] = {cell_text, cell_int, cell_uint, cell_float, cell_double, cell_date,
                                      cell_date_time, cell_picture};
        const int widths[] = {220, 120, 120, 140, 160, 160, 260, 100};
        std::shared_ptr<bitmap> pictures[gui_datagrid_col_info::picture_count];
        for (auto& p : pictures)
            p = create_empty_bitmap(16, 16, 1);
        for (int i = 0; i < 8; ++i) {
            auto* c = new gui_datagrid_col_info;
            c->kind = kinds[i];
            c->width = widths[i];
            c->title = L"Column " + std::to_wstring(i + 1);
            if (kinds[i] == cell_picture)
                for (int k = 0; k < gui_datagrid_col_info::picture_count; ++k)
                    c->images[std::size_t(k)] = pictures[k];
            grid.add_column(c);
        }
    }
};

// One page down (or back to the top after the last page) and its repaint;
// its time in milliseconds.  `right` is cleared when the top row is not
// where the step puts it.
double page_and_paint(grid_window& w, bool& right)
{
    gui_datagrid_list_box& body = *w.grid.body;
    const int count = body.item_count();
    const int per_page = body_height / row_height;
    const auto start = clock_type::now();
    const int top = int(body.send_message(platform::lb::get_top_index));
    const bool to_top = top + 2 * per_page >= count;
    const int code = to_top ? platform::sb::top : platform::sb::page_down;
    platform::message m = platform::make_message(body.handle(), platform::wm::vscroll, platform::wparam(code), 0);
    body.on_message(m); // scrolls, then repaints the visible rows and the area below
    const double ms = std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
    const int now = int(body.send_message(platform::lb::get_top_index));
    right = right && (to_top ? now == 0 : now > top && now <= top + per_page);
    return ms;
}

struct figures
{
    std::vector<double> small, large;
};

// `steps` steps of each grid, alternating.
figures page_both(grid_window& small, grid_window& large, bool& right)
{
    figures f;
    for (int i = 0; i < steps; ++i) {
        if (i % 2 == 0) {
            f.small.push_back(page_and_paint(small, right));
            f.large.push_back(page_and_paint(large, right));
        } else {
            f.large.push_back(page_and_paint(large, right));
            f.small.push_back(page_and_paint(small, right));
        }
    }
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    platform::application app(argc, argv);

    grid_window small(1000);
    small.grid.sync_row_count();
    grid_window large(100000);

    const auto sync_start = std::chrono::steady_clock::now();
    const std::clock_t sync_cpu_start = std::clock();
    large.grid.sync_row_count();
    const double sync_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sync_start).count();
    const double sync_cpu_ms = 1000.0 * double(std::clock() - sync_cpu_start) / CLOCKS_PER_SEC;

    // A first pass over each grid makes the row records of the rows it
    // shows and warms the fonts; the figures compared are those of a second
    // pass over the same rows.  The first pass of the large grid is printed
    // too (every row it shows is new then).
    bench::verdict v;
    bool right = true;
    const figures first = page_both(small, large, right);
    for (grid_window* w : {&small, &large}) {
        platform::message top = platform::make_message(w->grid.body->handle(), platform::wm::vscroll,
                                                       platform::wparam(platform::sb::top), 0);
        w->grid.body->on_message(top);
    }
    const figures f = page_both(small, large, right);
    std::printf("100,000 rows, first pass (records made): median %.3f ms, p99 %.3f ms\n",
                bench::percentile(first.large, 0.5), bench::percentile(first.large, 0.99));
    const double small_median = bench::percentile(f.small, 0.5), large_median = bench::percentile(f.large, 0.5);
    const std::string anchor = bench::format("1,000 rows: median %.3f ms, p99 %.3f ms", small_median,
                                             bench::percentile(f.small, 0.99));
    v.at_most("page down + repaint, 100,000 rows: median ms", large_median, 8, anchor);
    v.at_most("page down + repaint, 100,000 rows: p99 ms", bench::percentile(f.large, 0.99), 16, anchor);
    v.at_most("page down + repaint, 1,000 rows: median ms", small_median, 8);
    v.at_most("page down + repaint, 1,000 rows: p99 ms", bench::percentile(f.small, 0.99), 16);
    v.at_most("medians 100,000 rows / 1,000 rows", small_median > 0 ? large_median / small_median : 0, 1.25, anchor);
    v.at_most("sync_row_count 0 -> 100,000: processor ms", sync_cpu_ms, 300,
              bench::format("(wall time %.1f ms)", sync_ms));
    v.check("every step's top row where the step puts it", right,
            bench::format("%d steps on each grid", 2 * steps));
    v.check("the grids' row counts", small.grid.body->item_count() == 1000 && large.grid.body->item_count() == 100000,
            bench::format("%d and %d", small.grid.body->item_count(), large.grid.body->item_count()));
    return v.finish(6);
}
