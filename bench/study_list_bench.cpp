// The studies list of the database view with 10,000 patient/study rows,
// offscreen, on a 1,280 x 720 view: accented and Japanese names, ids "P1"
// to "P10000", 5 % unset study dates, 200 rows selected.
//
// (1) Re-sorts by Name, ID, Date, Seq and Images, both ways, through the
//     grid's sort callback: the selection is kept, the rows re-read and the
//     visible rows repainted.
// (2) The filter path: a new study search (the studies level emptied), then
//     one final "get study" reply after 10,000 partial replies of a patient
//     and a study each, decoded, appended, sorted by Date and shown with the
//     status line.  Between the two the window waits for the source, and
//     releases the emptied rows meanwhile (shown apart); the replies are
//     made and handed to the window's callback on a worker thread, as a
//     source's connection does.
// Anchor in the same run, in rounds alternating with ours: the same work
// done plainly: each row's key taken from its records (the study found
// through the patient's first child, the name formatted for display, the
// date as one number, the ID split for natural order, as ours takes them),
// then std::stable_sort of the row indexes by those keys.  Both sides are
// timed from the rows to the order.  Both orders are checked to be the same.
// Budgets: median <= 16.7 ms and 99th percentile <= 33 ms per update (each
// re-sort column, all re-sorts together and the filter path, from 100
// samples or more, so that the 99th percentile is not simply the largest);
// the sort <= 2x the anchor (4x for natural order).  Every figure is printed
// with its limit and whether it is met, and the program ends with 1 when
// any is missed.
//
// Arguments (for profiling one part): "resort", "sort" or "filter" runs that
// part alone; a number after it multiplies its rounds.

#include "database/view/dial_studies_series_icons.h"
#include "database/view/dial_studies_series_icons_studies.h"
#include "database/view/studies_series_icons_sort.h"
#include "tests/database/view/view_screen_support.h"
#include "tests/database/view/view_source_node.h"

#include "core/managers/connection.h"
#include "core/runtime/status_messages.h"
#include "core/text/natural_sort_key.h"
#include "core/text/person_name_display.h"
#include "db/preferences/property_map_base.h"
#include "entities/entity_sorting.h"
#include "gui/controls/gui_datagrid.h"
#include "gui/controls/gui_datagrid_list_box.h"
#include "platform/application.h"
#include "platform/control_messages.h"
#include "sources/connection_request_base.h"
#include "sources/connection_response_base.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace vemi;
using clock_type = std::chrono::steady_clock;
constexpr int row_count = 10000;

double ms_since(clock_type::time_point start)
{
    return std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
}

struct figures
{
    double median = 0, p99 = 0;
};

// The median and the 99th percentile (nearest rank: of 100 samples the 99th
// smallest).
figures summarise(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    figures f;
    f.median = times[times.size() / 2];
    const auto rank = static_cast<std::size_t>(std::ceil(0.99 * double(times.size())));
    f.p99 = times[std::min(times.size(), std::max<std::size_t>(rank, 1)) - 1];
    return f;
}

constexpr double median_budget_ms = 16.7;
constexpr double p99_budget_ms = 33.0;

// Prints an update's figures against their budgets; how many were missed.
int judge_update(const char* what, const std::vector<double>& times)
{
    const figures f = summarise(times);
    const bool median_met = f.median <= median_budget_ms;
    const bool p99_met = f.p99 <= p99_budget_ms;
    std::printf("%-14s median %7.2f ms (limit %.1f) %-6s  p99 %7.2f ms (limit %.1f) %-6s  of %zu samples\n", what,
                f.median, median_budget_ms, median_met ? "met" : "MISSED", f.p99, p99_budget_ms,
                p99_met ? "met" : "MISSED", times.size());
    return (median_met ? 0 : 1) + (p99_met ? 0 : 1);
}

// Keeps an order from being optimised away.
void benchmark_keep(const std::vector<int>& order)
{
    static volatile int sink = 0;
    sink = sink + (order.empty() ? 0 : order.front());
}

std::shared_ptr<db::patient_base> make_row(int i)
{
    static const wchar_t* const families[] = {L"Müller", L"Éloïse", L"山田", L"Smith", L"Łukasz", L"佐藤", L"Zoë"};
    auto p = db::patient_base::create();
    p->header().id = L"P" + std::to_wstring(i + 1);
    p->header().value = i;
    p->name_alphabetic = std::wstring(families[i % 7]) + L"^" + std::to_wstring((i * 7919) % row_count);
    if (i % 3 == 0)
        p->name_ideographic = L"山田^太郎";
    auto s = db::study_base::create();
    s->header().id = L"1.2.3." + std::to_wstring(i);
    s->header().value = (i * 104729) % 100003;
    if (i % 20 != 0)
        s->study_date.set_date(2000 + i % 24, 1 + i % 12, 1 + i % 28);
    s->image_count = (i * 31) % 500;
    s->series_count = 1 + i % 5;
    s->set_parent(p);
    return p;
}

// A connection that only hands out request ids; the bench delivers the
// replies itself.
class quiet_connection final : public connection
{
public:
    using connection::connection;
    std::wstring get_name() const override { return L"quiet"; }
    std::shared_ptr<connection_type> get_type() const override { return nullptr; }
    void set_in_tree(int) override {}
    void send_request(int* request_id, const connection_request_base& request, operation_result&) override
    {
        *request_id = ++last_id;
        last.reset(request.clone());
    }
    bool cancel_request(int, int) override { return true; }
    int last_id = 0;
    std::unique_ptr<connection_request_base> last;
};


// Delivers what the update left pending, repaints first among them.
void pump_paint()
{
    platform::application::instance()->process_pending_messages();
}

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::string only = argc > 1 ? argv[1] : "";
    const int repeat = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
    const auto runs = [&](const char* part) { return only.empty() || only == part; };
    platform::application app(argc, argv);
    test::view_screen screen(1.0, 1280, 720);
    auto node_ = std::make_shared<test::view_source_node>(screen.app, L"bench", L"Bench", L"BENCH");
    auto conn = std::make_shared<quiet_connection>(screen.app);
    node_->conn = conn;
    screen.area->source = node_;
    auto& view = *screen.view;
    gui_datagrid& grid = screen.frame().studies_pane()->grid();

    std::vector<std::shared_ptr<db::patient_base>> rows;
    for (int i = 0; i < row_count; ++i)
        rows.push_back(make_row(i));
    view.show_patients(rows);
    std::vector<int> selected;
    for (int i = 0; i < 200; ++i)
        selected.push_back(i * 50);
    view.select_study_rows(selected);
    pump_paint();

    // (1) Re-sorts through the grid's callback.
    const int columns[] = {STUDY_COL_NAME, STUDY_COL_PID, STUDY_COL_DATE, STUDY_COL_SEQ, STUDY_COL_IMCNT};
    const char* names[] = {"Name", "ID", "Date", "Seq", "Images"};
    int misses = 0;
    std::vector<double> all;
    for (int c = 0; c < 5 && runs("resort"); ++c) {
        std::vector<double> times;
        for (int round = 0; round < 50 * repeat; ++round)
            for (int direction : {1, 0}) {
                const auto start = clock_type::now();
                grid.sort_rows(&grid, view.get_study_column_key(columns[c]), direction);
                pump_paint();
                times.push_back(ms_since(start));
            }
        std::vector<int> still;
        view.get_selected_study_rows(still);
        misses += judge_update(("re-sort " + std::string(names[c])).c_str(), times);
        std::printf("  selection kept: %zu rows\n", still.size());
        all.insert(all.end(), times.begin(), times.end());
    }
    if (!all.empty())
        misses += judge_update("re-sort all", all);

    // Sort alone against the anchor: the same keys, taken and sorted plainly.
    const auto study_of = [](const std::shared_ptr<db::patient_base>& p) {
        return std::static_pointer_cast<db::study_base>(p->children().front());
    };
    // The date as one number that orders as compare_date_times does, unset
    // dates after every set one.
    const auto date_key = [](const core::date_time& d) -> long long {
        int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
        if (d.get_date(year, month, day) == 0)
            return std::numeric_limits<long long>::max();
        d.get_time(hour, minute, second);
        return ((((static_cast<long long>(year) * 12 + (month - 1)) * 31 + (day - 1)) * 24 + hour) * 60 + minute) *
                   60 +
               second;
    };
    const auto anchor_order = [&](int c) {
        std::vector<int> index(rows.size());
        for (std::size_t i = 0; i < index.size(); ++i)
            index[i] = int(i);
        const auto sorted = [&](const auto& keys, auto less) {
            std::stable_sort(index.begin(), index.end(),
                             [&](int a, int b) { return less(keys[std::size_t(a)], keys[std::size_t(b)]); });
        };
        if (c == STUDY_COL_NAME) {
            std::vector<std::wstring> keys;
            keys.reserve(rows.size());
            for (const auto& r : rows)
                keys.push_back(format_person_name_groups_for_display(r->name_alphabetic, r->name_ideographic,
                                                                     r->name_phonetic));
            sorted(keys, [](const std::wstring& a, const std::wstring& b) { return a < b; });
        } else if (c == STUDY_COL_PID) {
            std::vector<natural_sort_key> keys;
            keys.reserve(rows.size());
            for (const auto& r : rows)
                keys.push_back(natural_sort_key(r->header().id));
            sorted(keys, [](const natural_sort_key& a, const natural_sort_key& b) {
                return natural_sort_key::compare(a, b, false) < 0;
            });
        } else {
            std::vector<long long> keys;
            keys.reserve(rows.size());
            for (const auto& r : rows) {
                const auto study = study_of(r);
                keys.push_back(c == STUDY_COL_DATE  ? date_key(study->study_date)
                               : c == STUDY_COL_SEQ ? -static_cast<long long>(study->header().value)
                                                    : static_cast<long long>(study->image_count));
            }
            sorted(keys, [](long long a, long long b) { return a < b; });
        }
        return index;
    };
    int sort_misses = 0;
    for (int c : {STUDY_COL_DATE, STUDY_COL_NAME, STUDY_COL_PID, STUDY_COL_SEQ, STUDY_COL_IMCNT}) {
        if (!runs("sort"))
            break;
        const char* name = c == STUDY_COL_DATE   ? "Date"
                           : c == STUDY_COL_NAME ? "Name"
                           : c == STUDY_COL_PID  ? "ID"
                           : c == STUDY_COL_SEQ  ? "Seq"
                                                 : "Images";
        if (study_row_order(rows, c, 1, nullptr, {}) != anchor_order(c)) {
            std::printf("sort %-6s ours and the anchor give different orders\n", name);
            return 1;
        }
        std::vector<double> ours, anchor, ratios;
        for (int round = 0; round < 20 * repeat; ++round) {
            double o = 0, a = 0;
            for (int side = 0; side < 2; ++side) {
                const auto start = clock_type::now();
                if ((side == 0) == (round % 2 == 0))
                    benchmark_keep(study_row_order(rows, c, 1, nullptr, {}));
                else
                    benchmark_keep(anchor_order(c));
                ((side == 0) == (round % 2 == 0) ? o : a) = ms_since(start);
            }
            ours.push_back(o);
            anchor.push_back(a);
            ratios.push_back(o / a);
        }
        const double limit = c == STUDY_COL_PID ? 4.0 : 2.0;
        const double ratio = summarise(ratios).median;
        const bool met = ratio <= limit;
        sort_misses += met ? 0 : 1;
        std::printf("sort %-6s ours %7.2f ms  anchor %7.2f ms  median ratio %.2f (limit %.1f) %s\n", name,
                    summarise(ours).median, summarise(anchor).median, ratio, limit, met ? "met" : "MISSED");
    }
    if (sort_misses > 0)
        std::printf("sort: %d of the limits missed\n", sort_misses);
    misses += sort_misses;

    // (2) The filter path.
    grid.set_sort_column(view.get_study_column_key(STUDY_COL_DATE), 1);
    std::vector<double> releases, filters, clears, replies_shown, paints;
    for (int round = 0; round < 100 * repeat && runs("filter"); ++round) {
        auto start = clock_type::now();
        view.search_studies(1);
        double elapsed = ms_since(start);
        clears.push_back(elapsed);
        // The source takes a while to answer; the window spends the wait
        // releasing the emptied rows, which is no part of the update.
        const auto waited = clock_type::now();
        while (view.get_rows_to_release() > 0 && ms_since(waited) < 1000)
            pump_paint();
        releases.push_back(ms_since(waited));
        // The source's worker thread makes the replies and hands them to the
        // window's callback, as a connection does.
        const int id = conn->last_id;
        std::vector<std::shared_ptr<connection_response_base>> replies;
        std::thread worker([&] {
            for (int i = 0; i < row_count; ++i) {
                auto r = std::make_shared<connection_response_base>(-1);
                r->status = 5;
                const auto p = make_row(i);
                r->parameters().set_custom_value(L"patient", p);
                r->parameters().set_custom_value(L"study", p->children().front());
                replies.push_back(r);
            }
            auto last = std::make_shared<connection_response_base>(-1);
            last->parameters().set_string(L"source", L"BENCH");
            replies.push_back(last);
            for (const auto& r : replies)
                ostudies_series_icons_view_type_wnd::on_request_reply(screen.app, id, L"", conn->last->owner, r);
        });
        worker.join();
        start = clock_type::now();
        view.on_post(1234, id);
        replies_shown.push_back(ms_since(start));
        const auto painted = clock_type::now();
        pump_paint();
        paints.push_back(ms_since(painted));
        elapsed += ms_since(start);
        filters.push_back(elapsed);
    }
    if (!filters.empty()) {
        std::printf("filter path (10,000 rows decoded, sorted by Date, shown): rows %d\n", view.get_study_row_count());
        misses += judge_update("filter path", filters);
        std::printf("  of which: emptying median %7.2f ms, reply shown %7.2f ms, paint %7.2f ms\n",
                    summarise(clears).median, summarise(replies_shown).median, summarise(paints).median);
        std::printf("  the wait for the source until the emptied rows were released: median %7.2f ms\n",
                    summarise(releases).median);
    }
    if (misses > 0)
        std::printf("%d of the limits missed\n", misses);
    return misses > 0 ? 1 : 0;
}
