#pragma once

// The one platform application of a GUI test program: windows, dialogs, text
// measuring and the message loop need it, and a process may hold only one.
// A test program registers it once, in one source file:
//
//     VEMI_TEST_PLATFORM_APPLICATION("vemi_tests_gui");

#include "platform/application.h"

#include <gtest/gtest.h>

#include <memory>

namespace vemi::testing {

class platform_environment final : public ::testing::Environment
{
public:
    // `program_name` must outlive the environment (a string literal).
    explicit platform_environment(const char* program_name) : m_program_name(program_name) {}

    void SetUp() override
    {
        m_argv[0] = const_cast<char*>(m_program_name);
        m_application = std::make_unique<platform::application>(m_argc, m_argv);
    }
    void TearDown() override { m_application.reset(); }

private:
    const char* m_program_name;
    int m_argc = 1;
    char* m_argv[2] = {nullptr, nullptr};
    std::unique_ptr<platform::application> m_application;
};

} // namespace vemi::testing

#define VEMI_TEST_PLATFORM_APPLICATION(program_name)                                                   \
    namespace {                                                                                        \
    [[maybe_unused]] ::testing::Environment* const vemi_platform_environment =                        \
        ::testing::AddGlobalTestEnvironment(new ::vemi::testing::platform_environment(program_name)); \
    }
