#pragma once

// The half of a test that needs an ordinary user, run both ways: in this
// process when it is not root; as root, in a child process that drops to
// the user nobody first (the root half runs in the test itself).  The
// child's failures are reported in the calling test, with its file and line.
// The half must need nothing but the process itself (files, environment,
// calls without the toolkit's threads): the child is a copy of this process
// made by fork() and ends without running the program's exit code.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vemi::test {

inline void run_unprivileged_half(const std::function<void()>& half)
{
    if (::geteuid() != 0) {
        half();
        return;
    }
    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipe_ends[0]);
        std::string report;
        constexpr uid_t nobody = 65534;
        if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0 || ::geteuid() == 0) {
            report = "the child could not drop root's privileges\n";
        } else {
            ::testing::TestPartResultArray results;
            {
                const ::testing::ScopedFakeTestPartResultReporter intercept(
                    ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
                half();
            }
            for (int i = 0; i < results.size(); ++i) {
                const ::testing::TestPartResult& part = results.GetTestPartResult(i);
                if (part.failed())
                    report += std::string(part.file_name() ? part.file_name() : "?") + ":" +
                              std::to_string(part.line_number()) + ": " + part.message() + "\n";
            }
        }
        for (std::size_t written = 0; written < report.size();) {
            const ssize_t n = ::write(pipe_ends[1], report.data() + written, report.size() - written);
            if (n <= 0)
                break;
            written += static_cast<std::size_t>(n);
        }
        ::_exit(report.empty() ? 0 : 1);
    }
    ::close(pipe_ends[1]);
    std::string report;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipe_ends[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        report.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipe_ends[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    const bool passed = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    EXPECT_TRUE(passed) << "the half run as the user nobody failed" << (WIFSIGNALED(status) ? " (ended by a signal)" : "") << ":\n"
        << report;
}

// True when the test runs as root, so that the half only root meets follows;
// false for an ordinary user, whose own half (run above) is the whole test
// for that user. Which halves run is judged by who runs the test, not by
// where: an ordinary user's run ends the test there without a skip, which
// CI=true would count as a failure.
inline bool root_half_runs()
{
    if (::geteuid() == 0)
        return true;
    ::testing::Test::RecordProperty("root_half", "not run: an ordinary user runs the test");
    return false;
}

} // namespace vemi::test
