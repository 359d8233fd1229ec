// The optical drive over a faked drive table; the burning program writes to a
// disc image ("stdio:" drives), read back with the same program.

#include "core/application.h"
#include "core/text/localisation_table.h"
#include "core/text/text_utils.h"
#include "sources/ooptical_drive.h"

#include "support/run_command.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace vemi::test {
namespace {

namespace fs = std::filesystem;

class drive_application : public application
{
public:
    const localisation_table& get_localisation_table() const override { return table; }
    std::wstring get_status_text(int) const override { return {}; }
    localisation_table table{localisation_table::map_type{}};
};

bool have_xorriso()
{
    return ::access("/usr/bin/xorriso", X_OK) == 0;
}

class optical_drive_test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = fs::temp_directory_path() / ("vemi_drive_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
        app = std::make_shared<drive_application>();
        where.drive_table = (root / "info").string();
        where.drive_prefix = "stdio:" + root.string() + "/";
        where.staging_folder = (root / "burn").wstring();
        // Three drives: one reads only, one writes DVD-R, one writes CD-R.
        std::ofstream(root / "info") << "CD-ROM information, Id: cdrom.c 3.20 2003/12/17\n\n"
                                        "drive name:\t\tsr2\tdvd.iso\tdisc.iso\n"
                                        "drive speed:\t\t1\t1\t1\n"
                                        "Can write CD-R:\t\t0\t0\t1\n"
                                        "Can write DVD-R:\t0\t1\t0\n";
    }
    void TearDown() override { fs::remove_all(root); }

    fs::path root;
    std::shared_ptr<drive_application> app;
    ooptical_drive::places where;
};

TEST_F(optical_drive_test, recorders_are_the_writing_drives_of_the_table)
{
    if (!have_xorriso())
        GTEST_SKIP() << "xorriso is not installed";
    ooptical_drive drive(app, where);
    EXPECT_EQ(drive.list_recorders(),
              (std::vector<std::string>{where.drive_prefix + "dvd.iso", where.drive_prefix + "disc.iso"}));
    EXPECT_TRUE(drive.has_recorder());
}

TEST_F(optical_drive_test, without_the_burning_program_or_table_there_is_no_recorder)
{
    struct case_
    {
        std::string table, program;
    };
    for (const case_& c : {case_{where.drive_table, (root / "none").string()}, case_{(root / "nothing").string(), ""}}) {
        auto w = where;
        w.drive_table = c.table;
        w.program = c.program;
        ooptical_drive drive(app, w);
        int blank = 7;
        EXPECT_FALSE(drive.has_recorder());
        EXPECT_FALSE(drive.is_blank_media(blank));
        EXPECT_EQ(blank, 0);
        EXPECT_FALSE(drive.burn());
    }
}

TEST_F(optical_drive_test, the_staging_folder_is_private_and_cleared_without_following_links)
{
    ooptical_drive drive(app, where);
    const std::wstring staging = drive.get_staging_folder();
    ASSERT_EQ(staging, (root / "burn").wstring());
    EXPECT_EQ(fs::status(staging).permissions() & fs::perms::all, fs::perms::owner_all);
    std::ofstream(root / "keep.txt") << "keep";
    fs::create_directories(fs::path(staging) / "sub");
    std::ofstream(fs::path(staging) / "sub" / "a.txt") << "a";
    fs::create_symlink(root / "keep.txt", fs::path(staging) / "link");
    EXPECT_TRUE(drive.clear_staging_folder());
    EXPECT_TRUE(fs::is_empty(staging));
    EXPECT_TRUE(fs::exists(root / "keep.txt"));

    auto linked = where;
    fs::create_directory_symlink(root / "burn", root / "linked");
    linked.staging_folder = (root / "linked").wstring();
    EXPECT_EQ(ooptical_drive(app, linked).get_staging_folder(), L"");
}

// A recorder named outright (the environment's VEMI_OPTICAL_DRIVE for the
// machine's drive object) stands in for the table: here an image file the
// burning program treats as a blank disc.
TEST_F(optical_drive_test, a_named_recorder_stands_in_for_the_table)
{
    if (!have_xorriso())
        GTEST_SKIP() << "xorriso is not installed";
    const std::string named = "stdio:" + (root / "named.iso").string();
    auto w = where;
    w.drive_table = (root / "nothing").string();
    w.recorder = named;
    ooptical_drive drive(app, w);
    EXPECT_EQ(drive.list_recorders(), std::vector<std::string>{named});
    int blank = 0;
    ASSERT_TRUE(drive.is_blank_media(blank));
    EXPECT_EQ(blank, 1);

    ::setenv("VEMI_OPTICAL_DRIVE", named.c_str(), 1);
    const auto made = std::dynamic_pointer_cast<ooptical_drive>(ooptical_drive::create(app));
    ::unsetenv("VEMI_OPTICAL_DRIVE");
    ASSERT_TRUE(made);
    EXPECT_EQ(made->list_recorders(), std::vector<std::string>{named});
}

TEST_F(optical_drive_test, a_burn_writes_the_staging_folder_to_the_disc)
{
    if (!have_xorriso())
        GTEST_SKIP() << "xorriso is not installed";
    auto w = where;
    std::ofstream(root / "info") << "drive name:\t\tdisc.iso\nCan write CD-R:\t\t1\nCan write DVD-R:\t1\n";
    ooptical_drive drive(app, w);
    int blank = 0;
    ASSERT_TRUE(drive.is_blank_media(blank));
    EXPECT_EQ(blank, 1);
    const fs::path staging(drive.get_staging_folder());
    fs::create_directories(staging / "DICOM");
    std::ofstream(staging / "DICOMDIR") << "dir";
    std::ofstream(staging / "DICOM" / "IM1") << "image";
    ASSERT_TRUE(drive.burn());
    EXPECT_TRUE(drive.wait_for_burn());
    const std::string listing =
        run_command("xorriso -indev 'stdio:" + (root / "disc.iso").string() + "' -find / -type f 2>/dev/null");
    EXPECT_NE(listing.find("'/DICOMDIR'"), std::string::npos) << listing;
    EXPECT_NE(listing.find("'/DICOM/IM1'"), std::string::npos) << listing;
    ASSERT_TRUE(drive.is_blank_media(blank));
    EXPECT_EQ(blank, 0);
}

} // namespace
} // namespace vemi::test
