// Start and shut-down of the application object: language, preference files,
// folders, settings, managers and the application's own listener records.

#include "app_test_support.h"

#include "core/managers/cursor_manager.h"
#include "core/runtime/file.h"
#include "core/runtime/logger.h"
#include "core/text/localisation_table.h"
#include "db/preferences/preference_file.h"
#include "db/preferences/preference_set_base.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace vemi::test {
namespace {

namespace fs = std::filesystem;

// A preference file holding one window level of the given id.
void write_preference_file(const fs::path& folder, const char* name, const std::wstring& id)
{
    auto app = make_app(folder / "maker");
    auto set = db::wide_preference_set::create();
    auto item = app->create_window_level(id, L"Level");
    ASSERT_TRUE(item);
    set->groups[L"WL"].push_back(item);
    fs::create_directories(folder / "out");
    ASSERT_TRUE(db::save_preference_set_file(*set, folder / "out"));
    fs::rename(folder / "out" / db::local_preferences_file, folder / name);
    app->shutdown();
}

TEST(application_start, language_from_locale_and_setting)
{
    struct language_case
    {
        const char* locale;
        const char* system_entries; // null: no settings file
        const wchar_t* language;
        const wchar_t* quit_text;
    };
    const language_case cases[] = {
        {"fr_FR.UTF-8", nullptr, L"FR", L"Quitter VEMI"},
        {"en_US.UTF-8", nullptr, L"EN", L"Quit VEMI"},
        {"ja_JP.UTF-8", nullptr, L"JP", L"VEMIを終了"},
        {"fr_FR.UTF-8", "<key>Language</key><string>EN</string>", L"EN", L"Quit VEMI"},
        {"en_US.UTF-8", "<key>Language</key><string>FR</string>", L"FR", L"Quitter VEMI"},
        {"fr_FR.UTF-8", "<key>Language</key><string>JP</string>", L"JP", L"VEMIを終了"},
        {"fr_FR.UTF-8", "<key>Language</key><string>DE</string>", L"EN", L"Quit VEMI"},
        // A settings file that does not parse counts as absent.
        {"fr_FR.UTF-8", "<key>Language</key><string>EN</string", L"FR", L"Quitter VEMI"},
    };
    for (const auto& c : cases) {
        temp_folder folder;
        if (c.system_entries)
            write_settings(folder.path(), c.system_entries);
        auto app = make_app(folder.path(), c.locale);
        SCOPED_TRACE(std::string(c.locale) + " / " + (c.system_entries ? c.system_entries : "no settings"));
        EXPECT_EQ(app->get_language(), c.language);
        EXPECT_EQ(app->get_localisation_language(), c.language);
        EXPECT_EQ(app->get_localisation_table()["GEN_SHORTCUT_QUIT"], c.quit_text);
        app->shutdown();
    }
}

TEST(application_start, set_language_does_not_reload_the_texts)
{
    temp_folder folder;
    auto app = make_app(folder.path(), "en_US.UTF-8");
    app->set_language(L"FR");
    EXPECT_EQ(app->get_language(), L"FR");
    EXPECT_EQ(app->get_localisation_language(), L"EN");
    EXPECT_EQ(app->get_localisation_table()["GEN_SHORTCUT_QUIT"], L"Quit VEMI");
    app->shutdown();
}

TEST(application_start, system_settings_beside_the_executable)
{
    temp_folder folder;
    {
        auto app = make_app(folder.path());
        EXPECT_EQ(app->get_system_settings(), nullptr);
        app->shutdown();
    }
    write_settings(folder.path(), "<key>Language</key><string>EN</string>");
    auto app = make_app(folder.path());
    ASSERT_NE(app->get_system_settings(), nullptr);
    app->shutdown();
}

TEST(application_start, preference_files_with_and_without_each)
{
    for (int mask = 0; mask < 4; ++mask) {
        temp_folder folder;
        const bool local = mask & 1;
        const bool site = mask & 2;
        if (local)
            write_preference_file(folder.path(), db::local_preferences_file, L"LOCAL_WL");
        if (site)
            write_preference_file(folder.path(), db::site_preferences_file, L"SITE_WL");
        auto app = make_app(folder.path());
        SCOPED_TRACE("local " + std::to_string(local) + ", site " + std::to_string(site));
        std::shared_ptr<db::wide_preference_set> site_set;
        const auto user_set = app->get_preference_set(&site_set);
        const auto defaults = app->get_default_preference_set();
        ASSERT_TRUE(defaults);
        EXPECT_EQ(user_set == defaults, !local);
        EXPECT_EQ(site_set != nullptr, site);
        // What both files hold was merged into the default set, local first.
        std::vector<std::wstring> ids;
        for (const auto& item : defaults->groups[L"WL"])
            ids.push_back(item->header().id);
        std::vector<std::wstring> expected;
        if (local)
            expected.push_back(L"LOCAL_WL");
        if (site)
            expected.push_back(L"SITE_WL");
        EXPECT_EQ(ids, expected);
        app->shutdown();
    }
}

TEST(application_start, unreadable_local_file_is_moved_aside_once)
{
    const std::string bad_files[] = {
        std::string("\x01\x05\x00", 3),              // truncated after the completion byte
        std::string("\x00", 1) + std::string(40, 'x'), // writing never finished
        "this is no preference file at all",
    };
    for (const auto& bytes : bad_files) {
        temp_folder folder;
        const fs::path local = folder / db::local_preferences_file;
        const fs::path aside = folder / (std::string(db::local_preferences_file) + ".unreadable");
        write_bytes(local, bytes);
        auto app = make_app(folder.path());
        EXPECT_EQ(app->get_preference_set(nullptr), app->get_default_preference_set());
        EXPECT_FALSE(fs::exists(local));
        EXPECT_EQ(file_bytes(aside), bytes);
        // The save then writes a fresh file and leaves the unreadable one.
        EXPECT_EQ(app->save_local_user_preferences(), 1);
        EXPECT_TRUE(fs::exists(local));
        EXPECT_EQ(file_bytes(aside), bytes);
        app->shutdown();
    }
}

TEST(application_start, data_folders)
{
    temp_folder folder;
    write_settings(folder.path(), "<key>Folders</key><dict><key>Temporary</key><string>" +
                                      (folder / "tmp").string() + "</string></dict>");
    fs::create_directories(folder / "tmp");
    auto app = make_app(folder.path());
    EXPECT_EQ(app->get_data_folder(0), folder.wide());
    const fs::path expected = folder / "tmp" / ("vemi-" + std::to_string(::geteuid()));
    EXPECT_EQ(app->get_data_folder(1), expected.wstring());
    EXPECT_EQ(app->get_temporary_folder(), expected.wstring());
    EXPECT_EQ(app->get_data_folder(2), L"");
    struct stat st{};
    ASSERT_EQ(::lstat(expected.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // Temporary names and files live there.
    const std::wstring path = app->make_temporary_path();
    EXPECT_EQ(fs::path(path).parent_path(), expected);
    EXPECT_EQ(fs::path(path).filename().string().substr(0, 4), "VEMI");
    EXPECT_EQ(fs::path(path).extension(), ".tmp");
    const auto temporary = app->open_temporary_file();
    ASSERT_TRUE(temporary);
    int files = 0;
    for (const auto& entry : fs::directory_iterator(expected)) {
        ++files;
        EXPECT_EQ(entry.path().extension(), ".tmp");
    }
    EXPECT_EQ(files, 1);

    EXPECT_EQ(app->set_folder(2, L"/elsewhere", 0), 0);
    EXPECT_EQ(app->set_folder(1, (folder / "other").wstring(), 0), 1);
    EXPECT_EQ(app->get_data_folder(1), (folder / "other").wstring());
    app->shutdown();
}

TEST(application_start, temporary_folder_refusals)
{
    enum class plant
    {
        open_to_others,
        symbolic_link,
        plain_file
    };
    for (plant p : {plant::open_to_others, plant::symbolic_link, plant::plain_file}) {
        temp_folder folder;
        fs::create_directories(folder / "tmp");
        fs::create_directories(folder / "elsewhere");
        write_settings(folder.path(), "<key>Folders</key><dict><key>Temporary</key><string>" +
                                          (folder / "tmp").string() + "</string></dict>");
        const fs::path planted = folder / "tmp" / ("vemi-" + std::to_string(::geteuid()));
        switch (p) {
        case plant::open_to_others:
            fs::create_directory(planted);
            ::chmod(planted.c_str(), 0777);
            break;
        case plant::symbolic_link:
            fs::create_directory_symlink(folder / "elsewhere", planted);
            break;
        case plant::plain_file:
            write_bytes(planted, "x");
            break;
        }
        auto app = make_app(folder.path());
        const fs::path used(app->get_data_folder(1));
        SCOPED_TRACE(static_cast<int>(p));
        EXPECT_NE(used, planted);
        EXPECT_EQ(used.parent_path(), folder / "tmp");
        EXPECT_EQ(used.filename().string().rfind(planted.filename().string() + "-", 0), 0u);
        struct stat st{};
        ASSERT_EQ(::lstat(used.c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_EQ(st.st_uid, ::geteuid());
        // Nothing was created through the link.
        EXPECT_TRUE(fs::is_empty(folder / "elsewhere"));
        app->shutdown();
    }
}

TEST(application_start, managers_exist_until_shutdown_and_records_go)
{
    temp_folder folder;
    auto app = make_app(folder.path());
    EXPECT_TRUE(app->get_logger());
    EXPECT_TRUE(app->get_device_manager());
    EXPECT_TRUE(app->get_plugin_manager());
    EXPECT_TRUE(app->get_dicom_manager());
    EXPECT_TRUE(app->get_cursor_manager());
    EXPECT_TRUE(app->get_connection_manager());
    EXPECT_TRUE(app->get_node_manager());
    EXPECT_TRUE(app->get_page_type_manager());
    EXPECT_TRUE(app->get_database_view_type_manager());
    EXPECT_TRUE(app->get_graphic_manager());
    // Their subsystems have not landed yet.
    EXPECT_FALSE(app->get_report_manager());
    EXPECT_FALSE(app->get_print_manager());
    EXPECT_FALSE(app->get_monitor_config());
    EXPECT_FALSE(app->get_monitor_config2());
    EXPECT_EQ(app->get_main_thread_id(), std::this_thread::get_id());
    EXPECT_EQ(app->is_closing(), 0);
    // The application's own records exist: the same data is refused.
    for (int id : {101, 102, 52, 51})
        EXPECT_EQ(app->add_listener(id, app.get(), &oapplication::on_application_event), 0) << id;

    app->shutdown();
    EXPECT_FALSE(app->get_logger());
    EXPECT_FALSE(app->get_device_manager());
    EXPECT_FALSE(app->get_plugin_manager());
    EXPECT_FALSE(app->get_dicom_manager());
    EXPECT_FALSE(app->get_cursor_manager());
    EXPECT_FALSE(app->get_connection_manager());
    EXPECT_FALSE(app->get_node_manager());
    EXPECT_FALSE(app->get_page_type_manager());
    // No record of the application is left for its four events.
    for (int id : {101, 102, 52, 51}) {
        EXPECT_EQ(app->add_listener(id, app.get(), &oapplication::on_application_event), 1) << id;
        app->remove_listener(id, app.get());
    }
    // The preference sets stay until the shut-down body releases them.
    EXPECT_TRUE(app->get_default_preference_set());
    app->release_default_preference_set();
    EXPECT_FALSE(app->get_default_preference_set());
    // Nothing else holds the application.
    std::weak_ptr<oapplication> weak = app;
    app.reset();
    EXPECT_TRUE(weak.expired());
}

} // namespace
} // namespace vemi::test
