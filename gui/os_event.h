#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace vemi {

// A manual-reset event with a ready flag, reset at construction.
// Thread-safe.
class OSEvent
{
public:
    OSEvent() = default;
    OSEvent(const OSEvent&) = delete;
    OSEvent& operator=(const OSEvent&) = delete;

    // Ready flag 1, event signalled.
    void set();
    // Ready flag 0, event reset.
    void reset();
    // The ready flag.
    bool is_set();
    // Waits until signalled or the time passed; answers the flag.
    bool wait_for(std::chrono::milliseconds limit);
    // Atomically: when ready, reset and answer true; otherwise false.
    bool take();

private:
    std::mutex m_lock;
    std::condition_variable m_signal; // with m_lock
    bool m_ready = false;             // guarded by m_lock
};

} // namespace vemi
