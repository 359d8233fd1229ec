// One platform application for the whole graphics test program: the driver
// measures and draws text, which needs the toolkit's GUI application.

#include "platform/application.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class graphics_environment final : public ::testing::Environment
{
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "vemi_tests_graphics";
        static char* argv[] = {name, nullptr};
        m_application = std::make_unique<vemi::platform::application>(argc, argv);
    }
    void TearDown() override { m_application.reset(); }

private:
    std::unique_ptr<vemi::platform::application> m_application;
};

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new graphics_environment);

} // namespace
