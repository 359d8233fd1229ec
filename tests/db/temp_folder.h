#pragma once

// A fresh folder under /tmp for one test, removed with everything in it when
// the test ends, and whole-file reads and writes for checking what was saved.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace vemi::test {

class temp_folder
{
public:
    temp_folder()
    {
        char pattern[] = "/tmp/vemi_db_XXXXXX";
        m_path = mkdtemp(pattern);
    }
    ~temp_folder() { std::filesystem::remove_all(m_path); }
    temp_folder(const temp_folder&) = delete;
    temp_folder& operator=(const temp_folder&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const char* name) const { return m_path / name; }
    // The path of `name` in the folder, as the wide text the documents take.
    std::wstring file(const char* name) const { return (m_path / name).wstring(); }

private:
    std::filesystem::path m_path;
};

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
