// One platform application for the whole platform test program: GUI tests
// need it, and a process may hold only one.

#include "platform_test_main_env.h"

#include "platform/application.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace vemi::platform::testing {
namespace {

class platform_environment final : public ::testing::Environment
{
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "vemi_tests_platform";
        static char* argv[] = {name, nullptr};
        m_application = std::make_unique<application>(argc, argv);
    }
    void TearDown() override { m_application.reset(); }

private:
    std::unique_ptr<application> m_application;
};

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new platform_environment);

} // namespace

bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return done();
        application::instance()->process_pending_messages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void pump_for(std::chrono::milliseconds duration)
{
    pump_until([] { return false; }, duration);
}

} // namespace vemi::platform::testing
