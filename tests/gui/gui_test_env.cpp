// One platform application for the whole window-layer test program.

#include "gui_test_env.h"

#include "platform/application.h"

#include <gtest/gtest.h>


namespace vemi::gui_testing {
namespace {

class gui_environment final : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // Static, so argc and argv stay valid after SetUp returns and for as long as the
        // application lives.
        static int argc = 1;
        static char name[] = "vemi_tests_gui";
        static char* argv[] = {name, nullptr};
        m_application = std::make_unique<platform::application>(argc, argv);
    }
    // Resetting here destroys the application when gtest tears its environments down, after the
    // last test.
    void TearDown() override { m_application.reset(); }

private:
    std::unique_ptr<platform::application> m_application;
};

// Registered during static initialisation; gtest takes ownership and calls SetUp before the first
// test runs.
[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new gui_environment);

} // namespace

} // namespace vemi::gui_testing
