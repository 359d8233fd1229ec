// One platform application for the whole platform test program: GUI tests
// need it, and a process may hold only one.

#include "platform_test_main_env.h"

#include "platform/application.h"

#include <gtest/gtest.h>

#include <memory>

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

} // namespace vemi::platform::testing
