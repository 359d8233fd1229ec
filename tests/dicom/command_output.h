#pragma once

// Standard output of a shell command: the DCMTK command-line tools used as
// oracles by the DICOM tests.

#include <array>
#include <cstdio>
#include <string>

namespace vemi::test {

inline std::string run(const std::string& command)
{
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        std::array<char, 4096> buffer;
        std::size_t n = 0;
        while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
            out.append(buffer.data(), n);
        ::pclose(pipe);
    }
    return out;
}

} // namespace vemi::test
