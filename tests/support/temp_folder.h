#pragma once

// A fresh folder under the system's temporary folder for one test, removed
// with everything in it when the test ends.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace vemi::test {

class temp_folder
{
public:
    temp_folder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vemi_test_XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        m_path = pattern;
    }
    ~temp_folder()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    temp_folder(const temp_folder&) = delete;
    temp_folder& operator=(const temp_folder&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    const std::filesystem::path& root() const { return m_path; }
    std::filesystem::path path(const std::string& name) const { return m_path / name; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }
    std::string narrow(const std::string& name) const { return (m_path / name).string(); }
    std::wstring wide() const { return m_path.wstring(); }
    std::wstring wide(const std::string& name) const { return (m_path / name).wstring(); }
    // The path of `name` in the folder, as the wide text file functions take.
    std::wstring file(const std::string& name) const { return wide(name); }

    // Makes a file with the given content.
    void make_file(const std::string& name, const std::string& content = "x") const
    {
        std::ofstream(m_path / name, std::ios::binary) << content;
    }
    void make_folder(const std::string& name) const
    {
        std::filesystem::create_directories(m_path / name);
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(m_path / name); }
    std::string read(const std::string& name) const
    {
        std::ifstream in(m_path / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::filesystem::path m_path;
};

} // namespace vemi::test
