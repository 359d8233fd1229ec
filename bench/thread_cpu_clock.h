#pragma once

// CPU time as a std::chrono clock: rounds timed with it are not stretched
// by other programs taking the core.  The calling thread's, or the whole
// process's for drawing that the toolkit may hand to its own pool of
// threads, whose work the calling thread's clock would not see.

#include <chrono>
#include <cstdint>
#include <ctime>

namespace vemi::bench {

template <clockid_t id>
struct cpu_clock
{
    using duration = std::chrono::nanoseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<cpu_clock>;
    static constexpr bool is_steady = true;
    static time_point now()
    {
        timespec t{};
        clock_gettime(id, &t);
        return time_point(duration(std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec));
    }
};

using thread_cpu_clock = cpu_clock<CLOCK_THREAD_CPUTIME_ID>;
using process_cpu_clock = cpu_clock<CLOCK_PROCESS_CPUTIME_ID>;

} // namespace vemi::bench
