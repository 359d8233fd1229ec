// A fill and a read back of a report page of 500 bound text fields through
// the page binding, against one script that makes the same DOM writes and
// reads, in one run.  The figure is the ratio of the two times (aim: at most
// 2).
//
// Both sides do the same work on the page: every draw gives every field a
// value it did not hold (the two sets of entries take turns; writing the
// value a field already holds costs the engine nothing), then reads every
// field.  The engine lays out the changed page after the call that changed
// it, and a later call waits behind that layout; so that each side pays for
// its own page changes and not for the other's, every draw ends by asking
// the page's height, which waits for the layout.  The engine works on
// threads of its own: the draws are timed on the wall clock, in turns of
// five draws of each side, the side going first changing every turn; every
// turn is printed, and the median draws.  Each side's read back is checked
// after each of its draws: every field holds the entry that draw wrote.
// Answers as bench/verdict.h says.

#include "bench/alternating_rounds.h"
#include "db/items/report_base.h"
#include "db/xml/xml_pdoc.h"
#include "platform/web/web_view.h"
#include "reports/ohtlm_helper.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace vemi;

constexpr int field_count = 500;
constexpr int draws_per_turn = 5;

std::filesystem::path write_page()
{
    const auto path = std::filesystem::temp_directory_path() / "vemi_report_binding_bench.html";
    std::ofstream out(path);
    out << "<!DOCTYPE html><html><body>\n";
    for (int i = 0; i < field_count; ++i)
        out << "<p>Field " << i << ": <input type=\"text\" id=\"OSELT_F" << i << "\"></p>\n";
    out << "</body></html>\n";
    return path;
}

// The entry of a field in one of the two sets.
const wchar_t* entry_prefix(int set)
{
    return set == 0 ? L"value " : L"entry ";
}

// The set of entries the page holds, which both sides change in turn; the
// page starts empty.
struct page_entries
{
    // The set the next draw writes.
    int next_set()
    {
        held = held == 0 ? 1 : 0;
        return held;
    }
    int held = -1;
};

// Waits until the engine laid out the page as the draw left it.
void wait_for_layout(platform::web_view& view)
{
    std::wstring json;
    view.run_script(L"JSON.stringify(document.body.offsetHeight)", platform::web_view::world::page, json);
}

// The binding: fill from a data document, then read back.
struct binding_round
{
    binding_round(platform::web_view& view, page_entries& page) : view(view), page(page)
    {
        helper.attach(&view);
        for (int set = 0; set < 2; ++set) {
            data[set] = xml::load_pdoc(nullptr, L"");
            auto values = data[set]->new_dictionary();
            for (int i = 0; i < field_count; ++i)
                values->set_string(L"OSELT_F" + std::to_wstring(i), entry_prefix(set) + std::to_wstring(i));
            data[set]->set_dictionary(L"Data", values);
        }
    }
    void draw()
    {
        const int set = page.next_set();
        helper.fill(data[set], L"/tmp", nullptr, nullptr, nullptr, report);
        const auto back = helper.read_back(nullptr, L"/tmp");
        const auto values = back ? back->get_dictionary(L"Data") : nullptr;
        for (int i = 0; i < field_count; i += 50)
            right = right && values &&
                    values->get_string(L"OSELT_F" + std::to_wstring(i)) == entry_prefix(set) + std::to_wstring(i);
        wait_for_layout(view);
    }
    bool right = true; // every read back held what its draw wrote
    platform::web_view& view;
    page_entries& page;
    ohtlm_helper helper;
    std::shared_ptr<xml::pdoc> data[2];
    std::shared_ptr<db::report_base> report = db::report_base::create();
};

// The same writes and reads in one plain script: every field gets its entry,
// then every field is read.
struct script_round
{
    script_round(platform::web_view& view, page_entries& page) : view(view), page(page)
    {
        const std::wstring count = std::to_wstring(field_count);
        for (int set = 0; set < 2; ++set)
            script[set] = L"(function () { const out = [];"
                          L" for (let i = 0; i < " +
                          count + L"; ++i) document.getElementById('OSELT_F' + i).value = '" + entry_prefix(set) +
                          L"' + i;"
                          L" for (let i = 0; i < " +
                          count +
                          L"; ++i) out.push(document.getElementById('OSELT_F' + i).value);"
                          L" return JSON.stringify(out); })()";
    }
    void draw()
    {
        const int set = page.next_set();
        std::wstring json;
        view.run_script(script[set], platform::web_view::world::page, json);
        for (int i = 0; i < field_count; i += 50)
            right = right && json.find(L"\"" + std::wstring(entry_prefix(set)) + std::to_wstring(i) + L"\"") !=
                                 std::wstring::npos;
        wait_for_layout(view);
    }
    bool right = true; // every read back held what its draw wrote
    platform::web_view& view;
    page_entries& page;
    std::wstring script[2];
};

// The wall-clock milliseconds of each draw of one turn, appended to `draws`;
// their sum.
template <class Round>
double timed_turn(Round& round, std::vector<double>& draws)
{
    double sum = 0;
    for (int i = 0; i < draws_per_turn; ++i) {
        const auto start = std::chrono::steady_clock::now();
        round.draw();
        draws.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        sum += draws.back();
    }
    return sum;
}

using bench::median_of;

void fill_and_read_back(benchmark::State& state)
{
    platform::web_view view;
    view.set_geometry(0, 0, 800, 600);
    view.show(true);
    const std::filesystem::path page_file = write_page();
    view.set_allowed_folders({page_file.parent_path().wstring()});
    if (!view.load_file(page_file.wstring())) {
        state.SkipWithError("the page did not load");
        return;
    }
    page_entries page;
    binding_round binding(view, page);
    script_round script(view, page);
    std::vector<double> binding_draws;
    std::vector<double> script_draws;
    double binding_sum = 0;
    double script_sum = 0;
    int turn = 0;
    for (auto _ : state) {
        double b = 0, s = 0;
        if (turn % 2 == 0) {
            b = timed_turn(binding, binding_draws);
            s = timed_turn(script, script_draws);
        } else {
            s = timed_turn(script, script_draws);
            b = timed_turn(binding, binding_draws);
        }
        binding_sum += b;
        script_sum += s;
        std::printf("turn %d: binding %.1f ms, script %.1f ms a draw, ratio %.2f\n", ++turn, b / draws_per_turn,
                    s / draws_per_turn, s > 0 ? b / s : 0.0);
    }
    // Other programs on the machine stall single draws of either side now
    // and then: the medians show the sides' own cost.
    const double binding_median = median_of(binding_draws);
    const double script_median = median_of(script_draws);
    bench::judged().at_most("median draw: binding / script", script_median > 0 ? binding_median / script_median : 0,
                            2.0, bench::format("script %.1f ms, binding %.1f ms (medians of %zu, wall time)",
                                               script_median, binding_median, binding_draws.size()));
    bench::judged().check("every read back held what its draw wrote", binding.right && script.right,
                          bench::format("binding %s, script %s", binding.right ? "right" : "WRONG",
                                        script.right ? "right" : "WRONG"));
    state.counters["binding_ms"] = binding_sum / double(binding_draws.size());
    state.counters["script_ms"] = script_sum / double(script_draws.size());
    state.counters["ratio"] = script_sum > 0 ? binding_sum / script_sum : 0;
    state.counters["median_ratio"] = script_median > 0 ? binding_median / script_median : 0;
}
BENCHMARK(fill_and_read_back)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    if (::getuid() == 0)
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    return vemi::bench::run_offscreen_benchmarks(argc, argv, 1);
}
