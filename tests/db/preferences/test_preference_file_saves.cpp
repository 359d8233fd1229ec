// Saves of the local preference file as two running copies of the program
// make them when they quit together: each save goes through a temporary
// file of its own, so the file is always one whole save, the last; and a
// save keeps the file's mode, owner and group.

#include "db/preferences/preference_file.h"
#include "db/preferences/preference_item_factory.h"
#include "db/preferences/window_level_base.h"
#include "support/preference_file_entries.h"
#include "support/unprivileged_half.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace vemi;
using namespace vemi::db;
using test::read_all;
using test::temp_folder;
using test::write_all;
namespace fs = std::filesystem;

// A set of `count` window levels named after `who`: large enough that two
// saves overlap in time.
std::shared_ptr<wide_preference_set> levels_of(const std::wstring& who, int count)
{
    auto set = wide_preference_set::create();
    set->name = who;
    for (int i = 0; i < count; ++i) {
        set->groups[L"WL"].push_back(owindow_level_base_1_0_0_0<wchar_t>::create(
            L"WL", L"1.0.0.0", who + L"_" + std::to_wstring(i), who + L" level " + std::to_wstring(i)));
    }
    return set;
}

// The bytes a save of `set` writes.
std::string saved_bytes(wide_preference_set& set)
{
    temp_folder alone;
    EXPECT_TRUE(save_preference_set_file(set, alone.path()));
    return read_all(alone / local_preferences_file);
}

std::string names_in(const fs::path& folder)
{
    std::string names;
    for (const auto& entry : fs::directory_iterator(folder))
        names += entry.path().filename().string() + "\n";
    return names;
}

TEST(preference_file_saves, two_processes_saving_at_once_leave_one_whole_save)
{
    auto first = levels_of(L"first", 2000);
    auto second = levels_of(L"second", 1500);
    const std::string first_bytes = saved_bytes(*first);
    const std::string second_bytes = saved_bytes(*second);
    ASSERT_NE(first_bytes, second_bytes);
    const std::string old_bytes = saved_bytes(*levels_of(L"old", 1));

    temp_folder folder;
    const fs::path file = folder / local_preferences_file;
    constexpr int rounds = 60;
    int first_won = 0, second_won = 0;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        write_all(file, old_bytes);
        ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
        // Both children wait on one pipe; one write releases them together.
        int start[2];
        ASSERT_EQ(::pipe(start), 0);
        pid_t children[2];
        for (int c = 0; c < 2; ++c) {
            children[c] = ::fork();
            ASSERT_GE(children[c], 0);
            if (children[c] == 0) {
                ::close(start[1]);
                char go = 0;
                const bool released = ::read(start[0], &go, 1) == 1;
                ::_exit(released && save_preference_set_file(c == 0 ? *first : *second, folder.path()) ? 0 : 1);
            }
        }
        ::close(start[0]);
        ASSERT_EQ(::write(start[1], "gg", 2), 2);
        ::close(start[1]);
        for (const pid_t child : children) {
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save failed";
        }
        const std::string now = read_all(file);
        if (now == first_bytes)
            ++first_won;
        else if (now == second_bytes)
            ++second_won;
        else
            ADD_FAILURE() << "the file is no whole save (" << now.size() << " bytes)";
        const auto read_back = load_preference_set_file(file, &create_preference_item<wchar_t>);
        ASSERT_NE(read_back, nullptr) << "the file does not read";
        EXPECT_EQ(read_back->groups[L"WL"].size(), now == first_bytes ? 2000u : 1500u);
        struct stat info{};
        ASSERT_EQ(::stat(file.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0600u) << "the mode was lost";
        EXPECT_EQ(names_in(folder.path()), std::string(local_preferences_file) + "\n");
        if (HasFailure())
            break;
    }
    EXPECT_EQ(first_won + second_won, rounds);
}

// A save of what the file holds already writes nothing: the same file, the
// same time of change.
TEST(preference_file_saves, an_unchanged_set_leaves_the_file_untouched)
{
    temp_folder folder;
    const fs::path file = folder / local_preferences_file;
    auto set = levels_of(L"same", 20);
    ASSERT_TRUE(save_preference_set_file(*set, folder.path()));
    struct stat before{};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    for (int save = 0; save < 3; ++save)
        EXPECT_TRUE(save_preference_set_file(*set, folder.path()));
    struct stat after{};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced";
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(names_in(folder.path()), std::string(local_preferences_file) + "\n");
}

// Another user's file, 0600, in a folder both may write: a save run as
// nobody would make the new file nobody's, which its owner could not read.
// The old file stays, and this is said.
TEST(preference_file_saves, a_file_its_owner_could_no_longer_read_stays)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "preparing another user's file takes the superuser";
    temp_folder folder;
    ASSERT_EQ(::chmod(folder.path().c_str(), 0777), 0);
    const fs::path file = folder / local_preferences_file;
    const std::string owners = saved_bytes(*levels_of(L"owner", 2));
    write_all(file, owners);
    constexpr uid_t other_user = 4242;
    ASSERT_EQ(::chown(file.c_str(), other_user, other_user), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
    auto set = levels_of(L"nobody", 2);
    test::run_unprivileged_half([&] {
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(save_preference_set_file(*set, folder.path()));
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("the preference file " + file.string()), std::string::npos) << said;
        EXPECT_NE(said.find("it stays as it was"), std::string::npos) << said;
    });
    EXPECT_EQ(read_all(file), owners);
    struct stat info{};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, other_user);
    EXPECT_EQ(names_in(folder.path()), std::string(local_preferences_file) + "\n");
}

// The superuser saving a user's preference file (or a group's) leaves it
// with its owner, group and mode.
TEST(preference_file_saves, a_save_keeps_the_files_mode_owner_and_group)
{
    struct kept_case
    {
        uid_t owner;
        gid_t group;
        ::mode_t mode;
    };
    const bool root = ::geteuid() == 0;
    const kept_case cases[] = {
        {::geteuid(), ::getegid(), 0600},
        {::geteuid(), ::getegid(), 0640},
        {root ? 65534u : ::geteuid(), root ? 65534u : ::getegid(), 0600},
        {::geteuid(), root ? 65534u : ::getegid(), 0640},
    };
    auto set = levels_of(L"kept", 2);
    for (const kept_case& c : cases) {
        SCOPED_TRACE(std::to_string(c.owner) + ":" + std::to_string(c.group) + " " + std::to_string(c.mode));
        temp_folder folder;
        const fs::path file = folder / local_preferences_file;
        write_all(file, "\x01 not yet a save");
        ASSERT_EQ(::chown(file.c_str(), c.owner, c.group), 0);
        ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
        ASSERT_TRUE(save_preference_set_file(*set, folder.path()));
        struct stat info{};
        ASSERT_EQ(::stat(file.c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, c.owner);
        EXPECT_EQ(info.st_gid, c.group);
        EXPECT_EQ(info.st_mode & 07777, c.mode);
        EXPECT_NE(load_preference_set_file(file, &create_preference_item<wchar_t>), nullptr);
        EXPECT_EQ(names_in(folder.path()), std::string(local_preferences_file) + "\n");
    }
}

} // namespace
