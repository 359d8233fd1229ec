/*
 * Small helpers shared by the application tests: an application over a given folder and locale, a
 * settings file, and whole-file reads and writes.
 */
#include "app_test_support.h"

#include "support/platform_environment.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

VEMI_TEST_PLATFORM_APPLICATION("vemi_tests_app")

namespace vemi::test {

core::locale_environment locale_of(const std::string& lang)
{
    core::locale_environment env;
    env.lang = lang;
    return env;
}

std::shared_ptr<oapplication> make_app(const std::filesystem::path& folder, const std::string& locale)
{
    oapplication_options options;
    options.executable_folder = folder.wstring();
    options.locale = locale_of(locale);
    return create_application(std::move(options));
}

void write_settings(const std::filesystem::path& folder, const std::string& system_entries)
{
    // Binary mode keeps the "\n" bytes as written. The entries are placed inside the System dict
    // unchanged, so they must be well-formed key and value XML.
    std::ofstream out(folder / "vemi_settings.xml", std::ios::binary);
    out << "<?xml version='1.0' encoding='UTF-8'?>\n<root><key>System</key><dict>" << system_entries
        << "</dict></root>\n";
}

std::string file_bytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // An unreadable file leaves the stream failed, so the range is empty and so is the result.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_bytes(const std::filesystem::path& path, const std::string& bytes)
{
    // trunc replaces any earlier content, so the file holds exactly bytes.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

} // namespace vemi::test
