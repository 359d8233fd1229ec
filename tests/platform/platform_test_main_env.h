#pragma once

#include <chrono>
#include <functional>

namespace vemi::platform::testing {

// Delivers the GUI thread's messages until `done` answers true or `limit`
// passes; answers `done`'s last answer.  The one platform application of the
// test program exists for every test (platform_test_main_env.cpp).
bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds limit);

// Delivers the GUI thread's messages for a while.
void pump_for(std::chrono::milliseconds duration);

} // namespace vemi::platform::testing
