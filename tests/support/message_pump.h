#pragma once

// Driving the GUI thread's loop from a test: deliver messages until a
// condition holds.  The test program's one platform application must exist
// (support/platform_environment.h).

#include "platform/application.h"

#include <chrono>
#include <functional>
#include <thread>

namespace vemi::testing {

// Delivers the GUI thread's messages until `done` answers true or `limit`
// passes; answers `done`'s last answer.
inline bool pump_until(const std::function<bool()>& done,
                       std::chrono::milliseconds limit = std::chrono::milliseconds(10000))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return done();
        platform::application::instance()->process_pending_messages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Delivers the GUI thread's messages for a while.
inline void pump_for(std::chrono::milliseconds duration)
{
    pump_until([] { return false; }, duration);
}

} // namespace vemi::testing
