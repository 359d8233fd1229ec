#pragma once

#include "support/gui_loop.h"

namespace vemi::platform::testing {

// The one platform application of the test program exists for every test
// (platform_test_main_env.cpp); these drive its loop.
using vemi::testing::pump_for;
using vemi::testing::pump_until;
using vemi::testing::soon;

} // namespace vemi::platform::testing
