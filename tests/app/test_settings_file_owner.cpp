// A save of the settings file keeps its owner and group as well as its mode:
// the superuser's run saving a user's 0600 file leaves it that user's, a
// group-shared 0640 file keeps its group.  A user who may not give the new
// file away does not replace a file its owner could then no longer read:
// the old file stays and this is said on standard error.

#include "app/settings_values.h"
#include "db/xml/xml_pdoc.h"
#include "support/temp_folder.h"
#include "support/unprivileged_half.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace vemi::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* owned_settings =
    "<?xml version='1.0' encoding='UTF-8'?>\n<root><key>Control</key><dict><key>XML</key><dict>"
    "<key>Password</key><string>secret</string></dict></dict></root>\n";

// The settings of `file` with a tolerance set: a change to save.
std::shared_ptr<xml::pdoc> changed_settings(const fs::path& file)
{
    auto doc = xml::create_pdoc(nullptr);
    EXPECT_TRUE(doc->load(file.wstring()));
    EXPECT_TRUE(doc->set_string(L"Sync orientation tolerance", L"0.75"));
    return doc;
}

struct stat status_of(const fs::path& path)
{
    struct stat info{};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info;
}

TEST(settings_file_owner, the_superusers_save_keeps_the_owner_and_the_group)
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
        {65534, 65534, 0600}, // a user's own file
        {0, 65534, 0640},     // shared with a group
    };
    for (const owner_case& c : cases) {
        SCOPED_TRACE(std::to_string(c.owner) + ":" + std::to_string(c.group));
        temp_folder folder;
        const fs::path file = folder / "vemi_settings.xml";
        std::ofstream(file) << owned_settings;
        ASSERT_EQ(::chown(file.c_str(), c.owner, c.group), 0);
        ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
        ASSERT_TRUE(write_settings_file(*changed_settings(file), file.wstring()));
        const auto info = status_of(file);
        EXPECT_EQ(info.st_uid, c.owner);
        EXPECT_EQ(info.st_gid, c.group);
        EXPECT_EQ(info.st_mode & 07777, c.mode);
        auto back = xml::create_pdoc(nullptr);
        ASSERT_TRUE(back->load(file.wstring()));
        EXPECT_EQ(back->get_string(L"Sync orientation tolerance"), L"0.75");
    }
}

// The file is another user's, 0600, in a folder both may write; the save
// runs as nobody.
TEST(settings_file_owner, a_file_its_owner_could_no_longer_read_stays)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "preparing another user's file takes the superuser";
    temp_folder folder;
    ASSERT_EQ(::chmod(folder.path().c_str(), 0777), 0);
    const fs::path file = folder / "vemi_settings.xml";
    std::ofstream(file) << owned_settings;
    auto doc = changed_settings(file);
    constexpr uid_t other_user = 4242;
    ASSERT_EQ(::chown(file.c_str(), other_user, other_user), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
    run_unprivileged_half([&] {
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(write_settings_file(*doc, file.wstring()));
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("the settings file " + file.string()), std::string::npos) << said;
        EXPECT_NE(said.find("it stays as it was"), std::string::npos) << said;
    });
    const auto info = status_of(file);
    EXPECT_EQ(info.st_uid, other_user);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    std::ifstream in(file);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), owned_settings);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

} // namespace
} // namespace vemi::test
