// A fill and a read back of a report page of 500 bound text fields through
// the page binding, against one script that makes the same DOM writes and
// reads, in one run.  The figure is the ratio of the two times (aim: at most
// 2).  The engine works on threads of its own, so the rounds are timed on the
// wall clock.

#include "bench/alternating_rounds.h"
#include "db/items/report_base.h"
#include "db/xml/xml_pdoc.h"
#include "platform/web/web_view.h"
#include "reports/ohtlm_helper.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

using namespace vemi;

constexpr int field_count = 500;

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

// The binding: fill from a data document, then read back.
struct binding_round
{
    explicit binding_round(platform::web_view& view) : view(view)
    {
        helper.attach(&view);
        data = xml::load_pdoc(nullptr, L"");
        auto values = data->new_dictionary();
        for (int i = 0; i < field_count; ++i)
            values->set_string(L"OSELT_F" + std::to_wstring(i), L"value " + std::to_wstring(i));
        data->set_dictionary(L"Data", values);
    }
    void draw()
    {
        helper.fill(data, L"/tmp", nullptr, nullptr, nullptr, report);
        benchmark::DoNotOptimize(helper.read_back(nullptr, L"/tmp"));
    }
    platform::web_view& view;
    ohtlm_helper helper;
    std::shared_ptr<xml::pdoc> data;
    std::shared_ptr<db::report_base> report = db::report_base::create();
};

// The same writes and reads in one plain script.
struct script_round
{
    explicit script_round(platform::web_view& view) : view(view) {}
    void draw()
    {
        std::wstring json;
        view.run_script(L"(function () { const out = [];"
                        L" for (let i = 0; i < " +
                            std::to_wstring(field_count) +
                            L"; ++i) { const e = document.getElementById('OSELT_F' + i); e.value = 'value ' + i; }"
                            L" for (let i = 0; i < " +
                            std::to_wstring(field_count) +
                            L"; ++i) out.push(document.getElementById('OSELT_F' + i).value);"
                            L" return JSON.stringify(out); })()",
                        platform::web_view::world::page, json);
        benchmark::DoNotOptimize(json);
    }
    platform::web_view& view;
};

void fill_and_read_back(benchmark::State& state)
{
    platform::web_view view;
    view.set_geometry(0, 0, 800, 600);
    view.show(true);
    if (!view.load_file(write_page().wstring())) {
        state.SkipWithError("the page did not load");
        return;
    }
    binding_round binding(view);
    script_round script(view);
    const auto times = bench::alternate_rounds(state, binding, script);
    state.counters["binding_ms"] = 1000.0 * times.first_seconds / times.frames;
    state.counters["script_ms"] = 1000.0 * times.second_seconds / times.frames;
    state.counters["ratio"] = times.second_seconds > 0 ? times.first_seconds / times.second_seconds : 0;
}
BENCHMARK(fill_and_read_back)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    if (::getuid() == 0)
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    return vemi::bench::run_offscreen_benchmarks(argc, argv);
}
