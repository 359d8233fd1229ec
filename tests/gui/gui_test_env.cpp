// One platform application for the whole window-layer test program.

#include "gui_test_env.h"

#include "platform/application.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <thread>

namespace vemi::gui_testing {
namespace {

class gui_environment final : public ::testing::Environment
{
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "vemi_tests_gui";
        static char* argv[] = {name, nullptr};
        m_application = std::make_unique<platform::application>(argc, argv);
    }
    void TearDown() override { m_application.reset(); }

private:
    std::unique_ptr<platform::application> m_application;
};

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new gui_environment);

} // namespace

bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds limit)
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

void pump_for(std::chrono::milliseconds duration)
{
    pump_until([] { return false; }, duration);
}

void soon(std::function<void()> action)
{
    QTimer::singleShot(0, [a = std::move(action)] { a(); });
}

} // namespace vemi::gui_testing
