#pragma once

// Whole-file reads and writes for checking what was saved, beside the
// per-test temporary folder.

#include "support/temp_folder.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace vemi::test {

inline std::string read_all(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream out;
    out << file.rdbuf();
    return out.str();
}

inline void write_all(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << bytes;
}

} // namespace vemi::test
