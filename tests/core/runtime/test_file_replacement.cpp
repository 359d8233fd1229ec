// The comparison of two files never opens what is no regular file (a FIFO's
// open would wait for a writer forever), and the safe replacement of a file
// keeps the old file's mode, owner and group, or keeps the old file where
// its owner could no longer read the new one.

#include "core/runtime/file_utils.h"
#include "core/text/native_path.h"
#include "support/temp_folder.h"
#include "support/unprivileged_half.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vemi::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string names_in(const fs::path& folder)
{
    std::string names;
    for (const auto& entry : fs::directory_iterator(folder))
        names += entry.path().filename().string() + "\n";
    return names;
}

// Runs the comparison on a thread of its own; a comparison still waiting
// after a minute (opened a FIFO) is released by opening every FIFO of
// `folder` for writing, and reported.
bool compare_without_hanging(const temp_folder& folder, const std::string& first, const std::string& second,
                             bool& waited)
{
    auto done = std::async(std::launch::async,
                           [&] { return same_file_content(folder.wide(first), folder.wide(second)); });
    waited = done.wait_for(60s) != std::future_status::ready;
    if (waited)
        for (const auto& entry : fs::directory_iterator(folder.path()))
            if (entry.is_fifo()) {
                const int fd = ::open(entry.path().c_str(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0)
                    ::close(fd);
            }
    return done.get();
}

TEST(file_replacement, only_regular_files_are_compared_and_nothing_else_is_opened)
{
    temp_folder folder;
    folder.make_file("a", "the same bytes");
    folder.make_file("b", "the same bytes");
    folder.make_file("c", "other bytes!!!");
    ASSERT_EQ(::mkfifo(folder.narrow("fifo").c_str(), 0600), 0);
    folder.make_folder("folder");
    fs::create_symlink(folder / "b", folder / "link_to_b");
    fs::create_symlink(folder / "fifo", folder / "link_to_fifo");
    fs::create_symlink("/dev/zero", folder / "link_to_device");

    struct compare_case
    {
        const char* first;
        const char* second;
        bool same;
    };
    constexpr compare_case cases[] = {
        {"a", "b", true},
        {"a", "c", false},
        {"a", "link_to_b", true},      // a link counts by what it points to
        {"a", "fifo", false},          // the export's target was a FIFO
        {"fifo", "a", false},          // either side
        {"a", "link_to_fifo", false},  // through a link too
        {"a", "link_to_device", false},
        {"a", "folder", false},
        {"a", "missing", false},
    };
    for (const compare_case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " against " + c.second);
        bool waited = false;
        EXPECT_EQ(compare_without_hanging(folder, c.first, c.second, waited), c.same);
        EXPECT_FALSE(waited) << "the comparison waited on what lies at the path";
    }
}

file_replacement_steps writing(const std::string& bytes)
{
    return {[bytes](const std::wstring& temporary) {
                const int fd = ::open(native_path(temporary).c_str(), O_WRONLY | O_TRUNC);
                if (fd < 0)
                    return false;
                const bool ok = ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
                return ::close(fd) == 0 && ok;
            },
            {}};
}

struct stat status_of(const fs::path& path)
{
    struct stat info{};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info;
}

TEST(file_replacement, a_save_keeps_the_mode_writes_nothing_unchanged_and_leaves_no_temporary_file)
{
    for (const ::mode_t mode : {0600, 0640, 0604, 0664}) {
        SCOPED_TRACE(mode);
        temp_folder folder;
        folder.make_file("kept.cfg", "old");
        ASSERT_EQ(::chmod(folder.narrow("kept.cfg").c_str(), mode), 0);
        EXPECT_EQ(replace_file(folder.wide("kept.cfg"), writing("new"), "test file"), file_replacement::written);
        EXPECT_EQ(folder.read("kept.cfg"), "new");
        EXPECT_EQ(status_of(folder / "kept.cfg").st_mode & 07777, mode);
        EXPECT_EQ(names_in(folder.path()), "kept.cfg\n");

        const auto before = status_of(folder / "kept.cfg");
        EXPECT_EQ(replace_file(folder.wide("kept.cfg"), writing("new"), "test file"), file_replacement::unchanged);
        const auto after = status_of(folder / "kept.cfg");
        EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced";
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        EXPECT_EQ(names_in(folder.path()), "kept.cfg\n");
    }
    // A failed writing leaves the old file and no temporary file.
    temp_folder folder;
    folder.make_file("kept.cfg", "old");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(replace_file(folder.wide("kept.cfg"), {[](const std::wstring&) { return false; }, {}}, "test file"),
              file_replacement::failed);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("the test file"), std::string::npos) << said;
    EXPECT_NE(said.find("it stays as it was"), std::string::npos) << said;
    EXPECT_EQ(folder.read("kept.cfg"), "old");
    EXPECT_EQ(names_in(folder.path()), "kept.cfg\n");
}

// The superuser saving a user's file (or a group's) gives the new file the
// old one's owner and group.
TEST(file_replacement, root_keeps_the_owner_and_the_group)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the superuser gives a file away";
    struct owner_case
    {
        uid_t owner;
        gid_t group;
        ::mode_t mode;
    };
    constexpr owner_case cases[] = {
        {65534, 65534, 0600}, // a user's own file, kept from everyone else
        {0, 65534, 0640},     // shared with a group
        {65534, 0, 0660},
    };
    for (const owner_case& c : cases) {
        SCOPED_TRACE(std::to_string(c.owner) + ":" + std::to_string(c.group));
        temp_folder folder;
        folder.make_file("kept.cfg", "old");
        const std::string path = folder.narrow("kept.cfg");
        ASSERT_EQ(::chown(path.c_str(), c.owner, c.group), 0);
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        EXPECT_EQ(replace_file(folder.wide("kept.cfg"), writing("new"), "test file"), file_replacement::written);
        const auto info = status_of(path);
        EXPECT_EQ(info.st_uid, c.owner);
        EXPECT_EQ(info.st_gid, c.group);
        EXPECT_EQ(info.st_mode & 07777, c.mode);
        EXPECT_EQ(folder.read("kept.cfg"), "new");
    }
}

// An ordinary user saving another user's file in a folder both may write:
// the new file would be this user's.  Where the old file's owner could not
// read it, the old file stays and this is said; where it could, the file is
// saved.  The files are prepared by the superuser, the saves run as nobody.
TEST(file_replacement, a_file_its_owner_could_no_longer_read_is_kept)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "preparing another user's file takes the superuser";
    temp_folder folder;
    ASSERT_EQ(::chmod(folder.path().c_str(), 0777), 0);
    struct kept_case
    {
        const char* name;
        ::mode_t mode;
        file_replacement result;
    };
    constexpr kept_case cases[] = {
        {"private.cfg", 0600, file_replacement::owner_kept_out},
        {"group.cfg", 0660, file_replacement::owner_kept_out},
        {"public.cfg", 0644, file_replacement::written},
    };
    constexpr uid_t other_user = 4242; // no account: its groups are unknown
    for (const kept_case& c : cases) {
        folder.make_file(c.name, "the owner's");
        ASSERT_EQ(::chown(folder.narrow(c.name).c_str(), other_user, other_user), 0);
        ASSERT_EQ(::chmod(folder.narrow(c.name).c_str(), c.mode), 0);
    }
    run_unprivileged_half([&] {
        for (const kept_case& c : cases) {
            SCOPED_TRACE(c.name);
            ::testing::internal::CaptureStderr();
            EXPECT_EQ(replace_file(folder.wide(c.name), writing("nobody's"), "test file"), c.result);
            const std::string said = ::testing::internal::GetCapturedStderr();
            if (c.result == file_replacement::owner_kept_out) {
                EXPECT_NE(said.find("without shutting out its owner"), std::string::npos) << said;
            }
        }
        EXPECT_EQ(names_in(folder.path()).find(".tmp"), std::string::npos) << names_in(folder.path());
    });
    // Read back as the superuser: a kept file is the owner's as it was.
    for (const kept_case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto info = status_of(folder / c.name);
        EXPECT_EQ(info.st_mode & 07777, c.mode);
        if (c.result == file_replacement::owner_kept_out) {
            EXPECT_EQ(folder.read(c.name), "the owner's");
            EXPECT_EQ(info.st_uid, other_user);
        } else {
            EXPECT_EQ(folder.read(c.name), "nobody's");
        }
    }
}

} // namespace
} // namespace vemi::test
