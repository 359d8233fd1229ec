#pragma once

// A stand-in for an outside program (such as the burning program): a shell
// script the test writes, the process id it writes when it starts, and a
// polled wait for what it does.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace vemi::test {

// Writes the executable shell script `path` running `body`; its path.
inline std::filesystem::path write_stand_in(const std::filesystem::path& path, const std::string& body)
{
    std::ofstream(path) << "#!/bin/sh\n" << body;
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
}

// Waits for `done` (polled), up to `limit`.
template <typename Done>
bool wait_until(Done done, std::chrono::milliseconds limit = std::chrono::seconds(60))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// The process id a stand-in wrote into `file` as one line (0 while it has
// not).
inline pid_t written_pid(const std::filesystem::path& file)
{
    std::ifstream in(file);
    long pid = 0;
    return (in >> pid) && in.peek() == '\n' ? pid_t(pid) : 0;
}

} // namespace vemi::test
