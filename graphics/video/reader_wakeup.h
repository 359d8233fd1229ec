#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace vemi::graphics::video {

// The condition the player's reader sleeps on when it has nothing to do: the
// decoders signal it when their packet queue runs empty, a seek request and
// the close signal it too.  Thread-safe.
struct reader_wakeup
{
    std::mutex mutex;
    std::condition_variable condition;

    void signal()
    {
        std::lock_guard guard(mutex);
        condition.notify_all();
    }
    // Waits at most `milliseconds` or until signalled.
    void wait(int milliseconds)
    {
        std::unique_lock guard(mutex);
        condition.wait_for(guard, std::chrono::milliseconds(milliseconds));
    }
};

} // namespace vemi::graphics::video
