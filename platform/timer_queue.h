#pragma once

#include "platform/window_handle.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace vemi::platform {

// Short-period timers (100 ms and less) run by a small timer thread of their
// own rather than by the GUI thread's loop.  Each tick is posted to a window
// as WM_TIMER with wparam = the timer's id, and goes through the application's
// pre-translation like any posted message.  A tick is posted only when the
// previous tick of the same timer has been handled; ticks that fall due
// meanwhile are dropped, so a slow handler never finds a backlog.
//
// Threads: `start` and `stop` may be called from any thread; after `stop`
// returns on the GUI thread, no tick of that timer reaches its window.  The
// queue must be destroyed before the application object.
class timer_queue
{
public:
    using timer_key = std::uint64_t;

    timer_queue();
    ~timer_queue();

    timer_queue(const timer_queue&) = delete;
    timer_queue& operator=(const timer_queue&) = delete;

    // First tick after `due`, then every `period` (at least 1 ms).  Answers
    // the key for `stop`.
    timer_key start(window_handle target, std::uint32_t id, std::chrono::milliseconds due,
                    std::chrono::milliseconds period);
    // Answers false for an unknown (or already stopped) key.
    bool stop(timer_key key);

private:
    struct timer;
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;                    // guarded by m_mutex
    std::map<timer_key, std::shared_ptr<timer>> m_timers; // guarded by m_mutex
    timer_key m_next_key = 1;                          // guarded by m_mutex
    bool m_stopping = false;                           // guarded by m_mutex
    std::thread m_thread;
};

} // namespace vemi::platform
