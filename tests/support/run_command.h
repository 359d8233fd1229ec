#pragma once

// Runs a shell command line of a test (an outside tool reading back what the
// code wrote) and returns its standard output without trailing line breaks.

#include <array>
#include <cstdio>
#include <string>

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

} // namespace vemi::test
