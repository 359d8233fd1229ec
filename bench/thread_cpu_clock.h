#pragma once

// The calling thread's CPU time as a std::chrono clock: rounds timed with it
// are not stretched by other programs taking the core.

#include <chrono>
#include <cstdint>
#include <ctime>

namespace vemi::bench {

struct thread_cpu_clock
{
    using duration = std::chrono::nanoseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<thread_cpu_clock>;
    static constexpr bool is_steady = true;
    static time_point now()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return time_point(duration(std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec));
    }
};

// The process's CPU time, all its threads together: for drawing that the
// toolkit may hand to its own pool of threads, whose work the calling
// thread's clock would not see.
struct process_cpu_clock
{
    using duration = std::chrono::nanoseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<process_cpu_clock>;
    static constexpr bool is_steady = true;
    static time_point now()
    {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return time_point(duration(std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec));
    }
};

} // namespace vemi::bench
