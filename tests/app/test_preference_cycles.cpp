// The local preferences across starts: what a start saves reads back, and the
// file settles after the second start.

#include "app_test_support.h"

#include "app/default_property_sets.h"
#include "db/preferences/preference_file.h"
#include "db/preferences/preference_set_base.h"
#include "db/preferences/property_set_base.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace vemi::test {
namespace {

namespace fs = std::filesystem;

// One run of the program as far as the preferences go: start, built-in sets
// (with the local file read over them), save, shut down.
std::string start_and_save(const fs::path& folder, const std::function<void(oapplication&)>& while_running = {})
{
    auto app = make_app(folder);
    create_default_property_sets(*app);
    if (while_running)
        while_running(*app);
    EXPECT_EQ(app->save_local_user_preferences(), 1);
    remove_shortcut_listeners(*app);
    app->shutdown();
    app->release_default_preference_set();
    return file_bytes(folder / db::local_preferences_file);
}

TEST(preference_cycles, saved_defaults_read_back)
{
    temp_folder folder;
    const std::string first = start_and_save(folder.path());
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first[0], 1); // complete
    auto app = make_app(folder.path());
    auto local = app->get_preference_set(nullptr);
    ASSERT_NE(local, app->get_default_preference_set());
    std::vector<std::wstring> ids;
    for (const auto& item : local->groups[L"PS"])
        ids.push_back(item->header().id);
    EXPECT_EQ(ids, (std::vector<std::wstring>{L"PS_SHORTCUTS", L"PS_GENERAL", L"PS_DB_VIEWTYPES", L"PS_FONTS_COLORS"}));
    auto fonts = local->find_property_set(L"PS_FONTS_COLORS");
    ASSERT_TRUE(fonts);
    int error = 0;
    EXPECT_EQ(fonts->find_group(L"VIEWER_FONTS_COLORS")->get_string(L"AFNW", error), L"Arial");
    app->shutdown();
}

TEST(preference_cycles, a_user_binding_survives_and_the_third_file_equals_the_second)
{
    temp_folder folder;
    start_and_save(folder.path(), [](oapplication& app) {
        auto general =
            app.get_default_preference_set()->find_property_set(L"PS_SHORTCUTS")->find_group(L"GENERAL");
        shortcut_base<wchar_t> s;
        s.key = 0x48;
        s.modifiers = 2;
        put_shortcut(*general, L"HISTORY", s);
    });
    const std::string second = start_and_save(folder.path(), [](oapplication& app) {
        // The binding came back from the file, with its title completed.
        EXPECT_EQ(app.translate_accelerator(0x48, 2), 48507);
    });
    const std::string third = start_and_save(folder.path());
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(third, second);
}

TEST(preference_cycles, nothing_is_saved_without_a_folder_or_a_set)
{
    temp_folder folder;
    auto app = make_app(folder.path());
    app->release_default_preference_set();
    EXPECT_EQ(app->save_local_user_preferences(), 0);
    EXPECT_FALSE(fs::exists(folder / db::local_preferences_file));
    app->shutdown();
}

} // namespace
} // namespace vemi::test
