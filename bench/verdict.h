#pragma once

// How every benchmark judges its run: each figure is printed beside its
// limit and the anchor's own time, each check of the two sides' outputs is
// printed, and the program's answer says what happened:
//   0  every figure measured and within its limit, every check held;
//   1  a figure missed its limit or a check failed;
//   2  a figure expected was never measured (a side failed, the run was
//      filtered away, a tool was missing), whatever else happened.
// The machine's load (one, five and fifteen minutes) is printed at the
// start and at the end beside the figures: the machine is shared.
//
// VEMI_BENCH_TIGHTEN=<factor> tightens every limit by the factor (a limit
// the figure must stay under is multiplied by it, one the figure must reach
// divided by it): a factor of 0.01 shows that the program answers a miss.
//
// Not thread-safe: figures are given from the benchmark's main thread.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace vemi::bench {

// The machine's load averages as /proc/loadavg has them ("7.85 3.50 1.34").
inline std::string load_average()
{
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

class verdict
{
public:
    verdict() : m_start_load(load_average())
    {
        if (const char* tighten = std::getenv("VEMI_BENCH_TIGHTEN"))
            m_tighten = std::atof(tighten) > 0 ? std::atof(tighten) : 1.0;
    }

    // A figure that must stay at or under `limit`.  `anchor` says what it
    // was measured against ("anchor 2.31 ms, ours 2.77 ms"); a figure that
    // is not a positive finite number was not measured.
    void at_most(const std::string& name, double value, double limit, const std::string& anchor = {})
    {
        record({name, value, limit * m_tighten, true, anchor});
    }
    // A figure that must reach `limit` (a rate).
    void at_least(const std::string& name, double value, double limit, const std::string& anchor = {})
    {
        record({name, value, limit / m_tighten, false, anchor});
    }
    // A check of what the sides made; `detail` says what was compared.
    void check(const std::string& what, bool held, const std::string& detail = {})
    {
        m_checks.push_back({what, held, detail});
    }
    // Something that should have been measured and was not, and why.
    void not_measured(const std::string& what) { m_unmeasured.push_back(what); }

    // Prints the figures and checks; the program's answer (see the head of
    // the file).  `expected` is the number of figures a whole run gives.
    int finish(std::size_t expected)
    {
        std::printf("\n== judged (load %s at the start, %s at the end; %u cores)%s\n", m_start_load.c_str(),
                    load_average().c_str(), std::thread::hardware_concurrency(),
                    m_tighten != 1.0 ? " limits tightened by VEMI_BENCH_TIGHTEN" : "");
        int answer = 0;
        for (const figure& f : m_figures) {
            const bool measured = std::isfinite(f.value) && f.value > 0;
            const bool met = measured && (f.at_most ? f.value <= f.limit : f.value >= f.limit);
            std::printf("  %-44s %10.3f  (limit %s %.3f)  %-12s %s\n", f.name.c_str(), f.value,
                        f.at_most ? "<=" : ">=", f.limit, !measured ? "NOT MEASURED" : met ? "met" : "MISSED",
                        f.anchor.c_str());
            if (!measured)
                answer = 2;
            else if (!met && answer == 0)
                answer = 1;
        }
        for (const check_result& c : m_checks) {
            std::printf("  check: %-37s %s  %s\n", c.what.c_str(), c.held ? "held" : "FAILED", c.detail.c_str());
            if (!c.held && answer == 0)
                answer = 1;
        }
        for (const std::string& what : m_unmeasured)
            std::printf("  NOT MEASURED: %s\n", what.c_str());
        if (m_figures.empty())
            std::printf("  NOT MEASURED: no figure at all\n");
        if (!m_unmeasured.empty() || m_figures.size() < expected || m_figures.empty()) {
            if (m_figures.size() < expected)
                std::printf("  NOT MEASURED: %zu of the %zu figures a whole run gives\n", expected - m_figures.size(),
                            expected);
            answer = 2;
        }
        std::printf("== %s\n", answer == 0 ? "every figure met" : answer == 1 ? "MISSED" : "NOT MEASURED");
        std::fflush(stdout);
        return answer;
    }

private:
    struct figure
    {
        std::string name;
        double value;
        double limit;
        bool at_most;
        std::string anchor;
    };
    struct check_result
    {
        std::string what;
        bool held;
        std::string detail;
    };
    // A figure given again (the benchmark library runs a case more than
    // once while it settles its iterations) replaces the earlier one.
    void record(figure f)
    {
        for (figure& old : m_figures)
            if (old.name == f.name) {
                old = std::move(f);
                return;
            }
        m_figures.push_back(std::move(f));
    }

    std::string m_start_load;
    double m_tighten = 1.0;
    std::vector<figure> m_figures;
    std::vector<check_result> m_checks;
    std::vector<std::string> m_unmeasured;
};

// The program's one verdict, for the benchmark library's functions.
inline verdict& judged()
{
    static verdict v;
    return v;
}

// "%.3f ms" and the like, for the anchor's part of a figure's line.
template <class... Args>
std::string format(const char* pattern, Args... args)
{
    char line[256];
    std::snprintf(line, sizeof line, pattern, args...);
    return line;
}

// The median of `v` (0 when empty).
inline double median_of(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The `p` quantile of `v` by nearest rank (0.99 of 100 samples: the 99th
// smallest; 0 when empty).
inline double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const auto rank = static_cast<std::size_t>(std::ceil(p * double(v.size())));
    return v[std::min(v.size(), std::max<std::size_t>(rank, 1)) - 1];
}

// Runs the registered benchmarks, then judges what they gave to judged().
inline int run_and_judge_benchmarks(int argc, char** argv, std::size_t expected)
{
    judged(); // the load at the start
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return judged().finish(expected);
}

} // namespace vemi::bench
