#pragma once

// The folder the scan tests walk: written once per test suite by
// make_scan_folder.py (system Python with pydicom), which also dumps each
// image file's keys, one tab-separated line per file.

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace vemi::test {

// A fresh folder under the temporary folder named `prefix` and the process
// id; `dump` receives the keys.  False when the generator failed.
inline bool make_scan_folder(const std::string& prefix, std::filesystem::path& folder, const std::string& dump)
{
    folder = std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    const std::string command = std::string("/usr/bin/python3 ") + VEMI_SOURCE_DIR +
                                "/tests/sources/folder/make_scan_folder.py '" + folder.string() + "' '" + dump + "'";
    return std::system(command.c_str()) == 0;
}

} // namespace vemi::test
