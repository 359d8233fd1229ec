#pragma once

// Runs a shell command line of a test (an outside tool reading back what the
// code wrote) and returns its standard output without trailing line breaks.

#include <array>
#include <cstdio>
#include <string>

#include <sys/wait.h>

namespace vemi::test {

inline std::string run_command(const std::string& command)
{
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        std::array<char, 512> buffer{};
        while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), pipe))
            out += buffer.data();
        ::pclose(pipe);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

// The whole output of a command line, as written, and its exit status (-1
// when it did not exit normally).
struct command_result
{
    int status = -1;
    std::string output;
};

inline command_result run_command_with_status(const std::string& command)
{
    command_result r;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return r;
    std::array<char, 512> buffer{};
    while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), pipe))
        r.output += buffer.data();
    const int raw = ::pclose(pipe);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}

} // namespace vemi::test
