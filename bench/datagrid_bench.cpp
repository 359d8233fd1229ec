// The data grid's scrolling and painting, offscreen: a 1,280 x 720 body of
// 20-pixel rows, eight columns of mixed kinds (a picture column included),
// virtual rows served from memory.  One step is a page down (back to the
// top after the last page) and a repaint of every visible row through the
// grid's own path; 1,000 steps each for 1,000 and 100,000 rows in the same
// run give the median and the 99th percentile, and the ratio of the two
// medians shows any walk over all rows.  Also timed: sync_row_count from 0
// to 100,000 rows.  Budgets: median <= 8 ms,
// 99th percentile <= 16 ms, ratio <= 1.25, sync <= 300 ms.

#include "gui/bitmap.h"
#include "gui/bitmap_makers.h"
#include "gui/controls/gui_datagrid.h"
#include "gui/controls/gui_datagrid_list_box.h"
#include "platform/application.h"
#include "platform/control_messages.h"
#include "platform/dialog.h"
#include "platform/dialog_template.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vemi;
using clock_type = std::chrono::steady_clock;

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

struct figures
{
    double median_ms, p99_ms;
};

figures page_and_paint(grid_window& w)
{
    gui_datagrid_list_box& body = *w.grid.body;
    const int count = body.item_count();
    std::vector<double> times;
    times.reserve(steps);
    for (int i = 0; i < steps; ++i) {
        const auto start = clock_type::now();
        const int top = int(body.send_message(platform::lb::get_top_index));
        const int code = top + 2 * body_height / row_height >= count ? platform::sb::top : platform::sb::page_down;
        platform::message m = platform::make_message(body.handle(), platform::wm::vscroll, platform::wparam(code), 0);
        body.on_message(m);
        w.grid.refresh();
        times.push_back(std::chrono::duration<double, std::milli>(clock_type::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times[std::size_t(double(times.size()) * 0.99)]};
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

    const auto sync_start = clock_type::now();
    large.grid.sync_row_count();
    const double sync_ms = std::chrono::duration<double, std::milli>(clock_type::now() - sync_start).count();

    // Warm up both (fonts, glyph caches), then measure.
    page_and_paint(small);
    const figures f1k = page_and_paint(small);
    const figures f100k = page_and_paint(large);

    std::printf("datagrid 1,000 rows:   page down + repaint median %.3f ms, p99 %.3f ms\n", f1k.median_ms,
                f1k.p99_ms);
    std::printf("datagrid 100,000 rows: page down + repaint median %.3f ms, p99 %.3f ms\n", f100k.median_ms,
                f100k.p99_ms);
    std::printf("ratio of medians 100,000 / 1,000: %.3f\n", f100k.median_ms / f1k.median_ms);
    std::printf("sync_row_count 0 -> 100,000: %.1f ms\n", sync_ms);
    const bool within = f100k.median_ms <= 8 && f100k.p99_ms <= 16 && f1k.median_ms <= 8 && f1k.p99_ms <= 16 &&
                        f100k.median_ms / f1k.median_ms <= 1.25 && sync_ms <= 300;
    std::printf("%s\n", within ? "within budget" : "OVER BUDGET");
    return 0;
}
