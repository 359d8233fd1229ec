#pragma once

// What the drawing benchmarks share: two drawers timed in alternating short
// rounds, so both see the same machine load, and a main that runs the
// registered benchmarks under an offscreen platform application.

#include "bench/thread_cpu_clock.h"
#include "platform/application.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

namespace vemi::bench {

struct round_times
{
    double first_seconds = 0;
    double second_seconds = 0;
    double frames = 0; // frames each drawer drew
};

// Each iteration draws five frames with `first`, then five with `second`.
template <class First, class Second, class clock = std::chrono::steady_clock>
round_times alternate_rounds(benchmark::State& state, First& first, Second& second)
{
    round_times times;
    for (auto _ : state) {
        const auto t0 = clock::now();
        for (int i = 0; i < 5; ++i)
            first.draw();
        const auto t1 = clock::now();
        for (int i = 0; i < 5; ++i)
            second.draw();
        const auto t2 = clock::now();
        times.first_seconds += std::chrono::duration<double>(t1 - t0).count();
        times.second_seconds += std::chrono::duration<double>(t2 - t1).count();
    }
    times.frames = 5.0 * double(state.iterations());
    return times;
}

inline int run_offscreen_benchmarks(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int app_argc = 1;
    char* app_argv[] = {argv[0], nullptr};
    platform::application app(app_argc, app_argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace vemi::bench
