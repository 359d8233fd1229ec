// Preference and settings files that do not read: ignored, defaults, no crash.

#include "app_test_support.h"

#include "app/default_property_sets.h"
#include "db/preferences/preference_file.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <random>

namespace vemi::test {
namespace {

namespace fs = std::filesystem;

// A complete local file as a start writes it.
std::string saved_defaults()
{
    temp_folder folder;
    auto app = make_app(folder.path());
    create_default_property_sets(*app);
    EXPECT_EQ(app->save_local_user_preferences(), 1);
    remove_shortcut_listeners(*app);
    app->shutdown();
    return file_bytes(folder / db::local_preferences_file);
}

TEST(bad_input, truncated_random_and_unfinished_site_files_are_ignored)
{
    const std::string good = saved_defaults();
    ASSERT_GT(good.size(), 100u);
    // The bytes, and whether the file certainly does not read.
    std::vector<std::pair<std::string, bool>> files;
    for (std::size_t length = 0; length < good.size(); length += 1 + good.size() / 40)
        files.emplace_back(good.substr(0, length), true);
    std::string unfinished = good;
    unfinished[0] = 0;
    files.emplace_back(unfinished, true);
    std::mt19937 random(1234);
    for (int i = 0; i < 20; ++i) {
        std::string noise = good;
        // Flip a few bytes after the completion byte.
        for (int k = 0; k < 4; ++k)
            noise[1 + random() % (noise.size() - 1)] = static_cast<char>(random());
        files.emplace_back(noise, false);
        std::string bytes(1 + random() % 300, '\0');
        for (auto& b : bytes)
            b = static_cast<char>(random());
        bytes[0] = 1;
        files.emplace_back(bytes, false);
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        const auto& [bytes, must_fail] = files[i];
        temp_folder folder;
        write_bytes(folder / db::site_preferences_file, bytes);
        auto app = make_app(folder.path());
        std::shared_ptr<db::wide_preference_set> site;
        app->get_preference_set(&site);
        // Damaged bytes may still read as some set; a set that does not read
        // is ignored.  Either way the start goes on and the file stays.
        if (must_fail) {
            EXPECT_EQ(site, nullptr) << "case " << i;
        }
        EXPECT_EQ(file_bytes(folder / db::site_preferences_file), bytes) << "case " << i;
        create_default_property_sets(*app);
        remove_shortcut_listeners(*app);
        app->shutdown();
    }
}

TEST(bad_input, settings_that_do_not_parse_count_as_absent)
{
    const std::string files[] = {"", "<root>", "not xml at all", std::string("\x00\x01\x02", 3),
                                 "<root><key>System</key><dict><key>Language</key></dict>"};
    for (const auto& bytes : files) {
        temp_folder folder;
        write_bytes(folder / "vemi_settings.xml", bytes);
        auto app = make_app(folder.path(), "fr_FR.UTF-8");
        if (bytes.find("<root><key>") == std::string::npos) {
            EXPECT_EQ(app->get_system_settings(), nullptr) << bytes;
        }
        EXPECT_EQ(app->get_language(), L"FR") << bytes;
        app->shutdown();
    }
}

} // namespace
} // namespace vemi::test
