// The main() of every test program: GoogleTest's, with the toolkit's drawing
// warnings (a painter that cannot begin, a widget misused) failing the test
// that caused them.  They went unseen on standard error before.
//
// In continuous integration (CI=true), where scripts/setup.sh installed
// every tool a test reads with, a skipped test fails the program: a test
// that skips for a missing tool, file or locale there would pass green
// without having run.

#include "platform/toolkit_warnings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

namespace {

bool in_continuous_integration()
{
    const char* ci = std::getenv("CI");
    return ci && (std::strcmp(ci, "true") == 0 || std::strcmp(ci, "1") == 0);
}

// The reason a skipped test gave (its GTEST_SKIP message).
std::string skip_reason(const ::testing::TestResult& result)
{
    for (int i = 0; i < result.total_part_count(); ++i)
        if (const ::testing::TestPartResult& part = result.GetTestPartResult(i); part.skipped())
            return part.message();
    return {};
}

// Names every skipped test with its reason; how many there were.
int report_skipped_tests(std::ostream& out)
{
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    int skipped = 0;
    for (int s = 0; s < unit.total_test_suite_count(); ++s) {
        const ::testing::TestSuite& suite = *unit.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const ::testing::TestInfo& info = *suite.GetTestInfo(t);
            if (!info.should_run() || !info.result()->Skipped())
                continue;
            ++skipped;
            out << "error: " << suite.name() << '.' << info.name() << " was skipped: " << skip_reason(*info.result())
                << '\n';
        }
    }
    return skipped;
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    vemi::platform::watch_drawing_warnings(
        [](const std::string& warning) { ADD_FAILURE() << "toolkit warning: " << warning; });
    const int status = RUN_ALL_TESTS();
    if (in_continuous_integration() && report_skipped_tests(std::cerr) > 0) {
        std::cerr << "error: a skipped test fails the run when CI=true (scripts/setup.sh installs every tool the "
                     "tests need)\n";
        return 1;
    }
    return status;
}
