// Start and shut-down of the application object: language, preference files,
// folders, settings, managers and the application's own listener records.

#include "app_test_support.h"

#include "app/data_folders.h"
#include "app/settings_readers.h"
#include "graphics/print_manager.h"

#include "core/managers/cursor_manager.h"
#include "core/managers/device_manager.h"
#include "core/runtime/file.h"
#include "core/runtime/logger.h"
#include "core/text/localisation_table.h"
#include "db/preferences/preference_file.h"
#include "db/preferences/preference_set_base.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vemi::test {
namespace {

namespace fs = std::filesystem;

// A preference file holding one window level of the given id.
void write_preference_file(const fs::path& folder, const char* name, const std::wstring& id)
{
    // A separate application, rooted in the maker subfolder, creates the window level item; the
    // set gets one group WL holding that item.
    auto app = make_app(folder / "maker");
    auto set = db::wide_preference_set::create();
    auto item = app->create_window_level(id, L"Level");
    ASSERT_TRUE(item);
    set->groups[L"WL"].push_back(item);
    fs::create_directories(folder / "out");
    ASSERT_TRUE(db::save_preference_set_file(*set, folder / "out"));
    // The set is saved under db::local_preferences_file in out, then renamed to the requested
    // name, which may be the site file name.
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
    // The locale gives the language unless a settings file names one. FR, EN and JP are taken as
    // they are, while DE gives EN and not the locale's FR. The texts follow the same language, as
    // the quit shortcut shows.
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
    // set_language changes the language reported but keeps the table loaded at start, so the texts
    // and the localisation language stay English.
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
        // Without a settings file in the application's folder there is no settings tree.
        EXPECT_EQ(app->get_system_settings(), nullptr);
        app->shutdown();
    }
    write_settings(folder.path(), "<key>Language</key><string>EN</string>");
    auto app = make_app(folder.path());
    ASSERT_NE(app->get_system_settings(), nullptr);
    app->shutdown();
}

TEST(application_start, writers_make_the_settings_file_only_where_none_was)
{
    // No file: a writer gets a new tree, and what it saves is read back by
    // the next run (here the print font size, which the print window keeps).
    temp_folder folder;
    {
        auto app = make_app(folder.path());
        EXPECT_EQ(app->get_system_settings(), nullptr);
        const auto tree = app->get_system_settings_for_writing();
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(app->get_system_settings(), tree) << "the new tree is the program's from then on";
        const auto prints = app->get_print_manager();
        ASSERT_TRUE(prints);
        prints->set_font_size(20);
        // 1 reports that the settings were written; the next run reads the font size 20 back.
        EXPECT_EQ(prints->save_settings(nullptr), 1);
        app->shutdown();
    }
    {
        auto app = make_app(folder.path());
        ASSERT_NE(app->get_system_settings(), nullptr);
        ASSERT_TRUE(app->get_print_manager());
        app->get_print_manager()->load_settings();
        EXPECT_EQ(app->get_print_manager()->get_font_size(), 20);
        app->shutdown();
    }

    // A file that does not read is never replaced.
    temp_folder broken;
    write_bytes(broken / "vemi_settings.xml", "not xml at all");
    auto app = make_app(broken.path());
    EXPECT_EQ(app->get_system_settings_for_writing(), nullptr);
    ASSERT_TRUE(app->get_print_manager());
    // Refused with 0, and the unreadable bytes below are left as they were.
    EXPECT_EQ(app->get_print_manager()->save_settings(nullptr), 0);
    EXPECT_EQ(file_bytes(broken / "vemi_settings.xml"), "not xml at all");
    app->shutdown();
}

TEST(application_start, preference_files_with_and_without_each)
{
    // Bit 0 of mask writes the local file and bit 1 the site file: 0 writes neither, 3 writes
    // both.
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
        // Without a local file the user set is the default set itself; with one, it is a separate
        // set.
        EXPECT_EQ(user_set == defaults, !local);
        // A site set is handed back only when the site file exists.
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
        // Each unreadable file leaves the user on the default set, and the file is moved to the
        // same name with .unreadable added, its bytes unchanged.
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

// The folder of one process: "proc-XXXXXX" inside `user`, mode 0700.
void expect_process_folder(const fs::path& used, const fs::path& user)
{
    // lstat does not follow links, so a symbolic link in place of either folder fails the
    // directory test. Both folders must be mode 0700 exactly and owned by the effective user.
    EXPECT_EQ(used.parent_path(), user);
    EXPECT_EQ(used.filename().string().rfind("proc-", 0), 0u) << used;
    for (const fs::path& folder : {used, user}) {
        struct stat st{};
        ASSERT_EQ(::lstat(folder.c_str(), &st), 0) << folder;
        EXPECT_TRUE(S_ISDIR(st.st_mode)) << folder;
        EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;
        EXPECT_EQ(st.st_uid, ::geteuid()) << folder;
    }
}

TEST(application_start, data_folders)
{
    temp_folder folder;
    write_settings(folder.path(), "<key>Folders</key><dict><key>Temporary</key><string>" +
                                      (folder / "tmp").string() + "</string></dict>");
    fs::create_directories(folder / "tmp");
    auto app = make_app(folder.path());
    // Folder 0 is the folder the application started from. Folder 1 is a proc- folder inside
    // vemi-<euid> under the configured Temporary folder, and it is also the temporary folder.
    // Folder 2 is empty.
    EXPECT_EQ(app->get_data_folder(0), folder.wide());
    const fs::path user = folder / "tmp" / ("vemi-" + std::to_string(::geteuid()));
    const fs::path expected(app->get_data_folder(1));
    expect_process_folder(expected, user);
    EXPECT_EQ(app->get_temporary_folder(), expected.wstring());
    EXPECT_EQ(app->get_data_folder(2), L"");

    // Temporary names and files live there.
    const std::wstring path = app->make_temporary_path();
    EXPECT_EQ(fs::path(path).parent_path(), expected);
    EXPECT_EQ(fs::path(path).filename().string().substr(0, 4), "VEMI");
    EXPECT_EQ(fs::path(path).extension(), ".tmp");
    const auto temporary = app->open_temporary_file();
    ASSERT_TRUE(temporary);
    int files = 0;
    for (const auto& entry : fs::directory_iterator(expected))
        if (entry.path().filename() != ".lock") {
            ++files;
            EXPECT_EQ(entry.path().extension(), ".tmp");
        }
    EXPECT_EQ(files, 1);

    // set_folder refuses index 2 with 0 and accepts index 1 with 1, after which folder 1 reads
    // back the new path.
    EXPECT_EQ(app->set_folder(2, L"/elsewhere", 0), 0);
    EXPECT_EQ(app->set_folder(1, (folder / "other").wstring(), 0), 1);
    EXPECT_EQ(app->get_data_folder(1), (folder / "other").wstring());
    app->shutdown();
    // The process's own folder goes with the application.
    app.reset();
    EXPECT_FALSE(fs::exists(expected));
    // The per-user folder above the process folder stays.
    EXPECT_TRUE(fs::is_directory(user));
}

TEST(application_start, temporary_folder_refusals)
{
    enum class plant
    {
        open_to_others,
        symbolic_link,
        plain_file
    };
    // Each run puts something other than a private folder at tmp/vemi-<euid>: a folder open to
    // everyone, a link to elsewhere, or a plain file.
    for (plant p : {plant::open_to_others, plant::symbolic_link, plant::plain_file}) {
        temp_folder folder;
        fs::create_directories(folder / "tmp");
        fs::create_directories(folder / "elsewhere");
        write_settings(folder.path(), "<key>Folders</key><dict><key>Temporary</key><string>" +
                                          (folder / "tmp").string() + "</string></dict>");
        const fs::path planted = folder / "tmp" / ("vemi-" + std::to_string(::geteuid()));
        switch (p) {
        case plant::open_to_others:
            // The folder is made first, then chmod sets 0777 outright, since the mode
            // create_directory gives is reduced by the process umask.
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
        const fs::path fresh = used.parent_path();
        EXPECT_NE(fresh, planted);
        EXPECT_EQ(fresh.parent_path(), folder / "tmp");
        // The replacement folder sits beside the planted one, and its name starts with
        // vemi-<euid>- ; the process folder inside it passes the usual checks.
        EXPECT_EQ(fresh.filename().string().rfind(planted.filename().string() + "-", 0), 0u);
        expect_process_folder(used, fresh);
        // Nothing was created through the link.
        EXPECT_TRUE(fs::is_empty(folder / "elsewhere"));
        app->shutdown();
        // The fresh folder was made once and goes with the application:
        // only what was planted is left.
        app.reset();
        std::vector<fs::path> left;
        for (const auto& entry : fs::directory_iterator(folder / "tmp"))
            left.push_back(entry.path());
        EXPECT_EQ(left, std::vector<fs::path>{planted});
    }
}

// A process folder whose owner ended without its clean-up (killed): a child
// process makes it, writes a file there and leaves at once.
fs::path folder_of_an_ended_process(const fs::path& base)
{
    int channel[2];
    // Returns an empty path when the pipe cannot be made or the child failed to create its folder.
    if (::pipe(channel) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        // In the child: creates a process folder under base, writes a file into it and sends its
        // path through the pipe, or sends nothing on failure.
        auto made = process_temporary_folder::create(base.wstring());
        std::string path = made ? fs::path(made->path()).string() : std::string();
        if (made)
            write_bytes(fs::path(path) / "VEMI1.tmp", "image");
        (void)!::write(channel[1], path.data(), path.size());
        ::_exit(0); // no destructor runs: the folder stays, its lock goes
    }
    ::close(channel[1]);
    std::string path;
    char buffer[512];
    // read returns 0 only once every write end is closed: the parent closed its copy above, and
    // the child's goes when it exits.
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        path.append(buffer, std::size_t(n));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return path;
}

TEST(application_start, instances_of_one_user_keep_each_others_temporary_files)
{
    temp_folder folder;
    fs::create_directories(folder / "tmp");
    fs::create_directories(folder / "elsewhere");
    write_bytes(folder / "elsewhere" / "VEMI9.tmp", "not ours");
    write_settings(folder.path(), "<key>Folders</key><dict><key>Temporary</key><string>" +
                                      (folder / "tmp").string() + "</string></dict>");
    // The per-user folder under the configured temporary folder, where both instances and the
    // ended process put their proc- folders.
    const fs::path user = folder / "tmp" / ("vemi-" + std::to_string(::geteuid()));

    // The first instance keeps running while the second starts and cleans up.
    auto first = make_app(folder.path());
    const fs::path first_folder(first->get_data_folder(1));
    // A downloaded image the first instance holds.
    write_bytes(first_folder / "VEMI1.tmp", "image");
    const fs::path ended = folder_of_an_ended_process(folder / "tmp");
    ASSERT_FALSE(ended.empty());
    ASSERT_TRUE(fs::exists(ended / "VEMI1.tmp"));
    // A process folder without its lock file (its maker died making it), a
    // link named like a process folder and a folder of someone else's.
    fs::create_directory(user / "proc-nolock");
    fs::create_directory_symlink(folder / "elsewhere", user / "proc-link");
    fs::create_directory(user / "keep");

    auto second = make_app(folder.path());
    const fs::path second_folder(second->get_data_folder(1));
    // Two running instances get different process folders in the same per-user folder.
    EXPECT_NE(first_folder, second_folder);
    expect_process_folder(second_folder, user);
    // The second instance's start-up clean-up.
    apply_system_settings(*second, second->get_system_settings());
    EXPECT_EQ(second->get_data_folder(1), second_folder.wstring()) << "one folder per process";
    clean_temporary_files(*second);

    EXPECT_TRUE(fs::exists(first_folder / "VEMI1.tmp")) << "the running instance's file";
    EXPECT_FALSE(fs::exists(ended)) << "the ended process's folder";
    // The lock-less proc- folder is removed. The proc- link stays a link, and keep, whose name
    // does not start with proc-, is left.
    EXPECT_FALSE(fs::exists(user / "proc-nolock"));
    EXPECT_TRUE(fs::is_symlink(user / "proc-link"));
    EXPECT_TRUE(fs::exists(folder / "elsewhere" / "VEMI9.tmp")) << "nothing removed through a link";
    EXPECT_TRUE(fs::is_directory(user / "keep"));

    // The second instance ends: the first one's file stays.
    second->shutdown();
    second.reset();
    EXPECT_FALSE(fs::exists(second_folder));
    EXPECT_TRUE(fs::exists(first_folder / "VEMI1.tmp"));
    first->shutdown();
    first.reset();
    EXPECT_FALSE(fs::exists(first_folder));
}

TEST(application_start, managers_exist_until_shutdown_and_records_go)
{
    temp_folder folder;
    auto app = make_app(folder.path());
    EXPECT_TRUE(app->get_logger());
    EXPECT_TRUE(app->get_device_manager());
    // The device manager hands out the machine's optical drive object.
    EXPECT_TRUE(app->get_device_manager()->get_optical_drive());
    EXPECT_TRUE(app->get_plugin_manager());
    EXPECT_TRUE(app->get_dicom_manager());
    EXPECT_TRUE(app->get_cursor_manager());
    EXPECT_TRUE(app->get_connection_manager());
    EXPECT_TRUE(app->get_node_manager());
    EXPECT_TRUE(app->get_page_type_manager());
    EXPECT_TRUE(app->get_database_view_type_manager());
    EXPECT_TRUE(app->get_graphic_manager());
    EXPECT_TRUE(app->get_report_manager());
    EXPECT_TRUE(app->get_print_manager());
    // Neither monitor configuration exists after start.
    EXPECT_FALSE(app->get_monitor_config());
    EXPECT_FALSE(app->get_monitor_config2());
    EXPECT_EQ(app->get_main_thread_id(), std::this_thread::get_id());
    EXPECT_EQ(app->is_closing(), 0);
    // The application's own records exist: the same data is refused.
    for (int id : {101, 102, 52, 51})
        EXPECT_EQ(app->add_listener(id, app.get(), &oapplication::on_application_event), 0) << id;

    app->shutdown();
    // After shutdown the logger and the managers checked below are released.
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
        // Now the add succeeds with 1, and the record is removed again so none stays behind.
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
