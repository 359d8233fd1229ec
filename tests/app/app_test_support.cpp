#include "app_test_support.h"

#include "platform/application.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace vemi::test {
namespace {

// One platform application for the whole test program (a process may hold
// only one); the application object itself does not need it.
class platform_environment final : public ::testing::Environment
{
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "vemi_tests_app";
        static char* argv[] = {name, nullptr};
        m_application = std::make_unique<platform::application>(argc, argv);
    }
    void TearDown() override { m_application.reset(); }

private:
    std::unique_ptr<platform::application> m_application;
};

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new platform_environment);

} // namespace

bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return done();
        platform::application::instance()->process_pending_messages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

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
    std::ofstream out(folder / "vemi_settings.xml", std::ios::binary);
    out << "<?xml version='1.0' encoding='UTF-8'?>\n<root><key>System</key><dict>" << system_entries
        << "</dict></root>\n";
}

std::string file_bytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_bytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

} // namespace vemi::test
