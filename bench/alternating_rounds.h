#pragma once

// What the drawing benchmarks share: two drawers timed in alternating short
// rounds, so both see the same machine load, and a main that runs the
// registered benchmarks under an offscreen platform application and judges
// their figures (bench/verdict.h).

#include "bench/thread_cpu_clock.h"
#include "bench/verdict.h"
#include "platform/application.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <vector>

namespace vemi::bench {

struct round_times
{
    double first_seconds = 0;
    double second_seconds = 0;
    double frames = 0; // frames each drawer drew
    std::vector<double> ratios; // each round's first time over its second

    // The median of the rounds' ratios: a round that another program's
    // work on the core stretched moves it less than it moves the sums.
    double median_ratio() const { return median_of(ratios); }
};

// Each iteration draws `draws` frames with one drawer, then as many with
// the other, the drawer going first changing every iteration.
template <class First, class Second, class clock = std::chrono::steady_clock>
round_times alternate_rounds(benchmark::State& state, First& first, Second& second, int draws = 5)
{
    round_times times;
    bool first_leads = true;
    for (auto _ : state) {
        const auto t0 = clock::now();
        for (int i = 0; i < draws; ++i)
            first_leads ? first.draw() : second.draw();
        const auto t1 = clock::now();
        for (int i = 0; i < draws; ++i)
            first_leads ? second.draw() : first.draw();
        const auto t2 = clock::now();
        const double leading = std::chrono::duration<double>(t1 - t0).count();
        const double following = std::chrono::duration<double>(t2 - t1).count();
        times.first_seconds += first_leads ? leading : following;
        times.second_seconds += first_leads ? following : leading;
        times.ratios.push_back(first_leads ? leading / following : following / leading);
        first_leads = !first_leads;
    }
    times.frames = double(draws) * double(state.iterations());
    return times;
}

// Runs the registered benchmarks under an offscreen application; the
// verdict's answer on the `expected` figures they give.
inline int run_offscreen_benchmarks(int argc, char** argv, std::size_t expected)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int app_argc = 1;
    char* app_argv[] = {argv[0], nullptr};
    platform::application app(app_argc, app_argv);
    return run_and_judge_benchmarks(argc, argv, expected);
}

} // namespace vemi::bench
