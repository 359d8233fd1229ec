// Quits the real program twice over one program folder: the first quit
// writes local_user_preferences.cfg; the user then keeps it from everyone
// else (mode 0600; run as root, the file is also given to the user nobody,
// as a user's own file that the superuser's run saves).  After the second
// quit the file still has that mode, owner and group, reads as a whole
// preference file, and no temporary file is left beside it.  The listing
// the user would look at ("ls -l") goes to e2e_output.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

// Last: they bring Xlib, whose macros clash with other headers.
#include "program_quit.h"
#include "viewer_study_folder.h"

namespace {

using namespace vemi::testing::e2e;
namespace fs = std::filesystem;

TEST(quit_keeps_preference_file_screen, the_users_mode_owner_and_group_survive_a_quit)
{
    if (!has_pydicom())
        GTEST_SKIP() << "pydicom is missing";
    const fs::path out = output_folder();
    program_folder folder;
    ASSERT_TRUE(folder.make("vemi_e2e_quit_mode", plain_settings, false,
                            ct_study_script("PQUIT", "QUIT^MODE", "20240108", "((1, '100000', [250] * 2),)")));
    const fs::path file = folder.bin / "local_user_preferences.cfg";

    x_display x;
    ASSERT_TRUE(x.open("1280x1024x24")) << "Xvfb did not start";
    Display* display = x.display.get();
    const auto run_and_quit = [&](int run) {
        child_process program;
        const std::string errors = (out / ("quit_mode_stderr_" + std::to_string(run) + ".txt")).string();
        program.adopt(start_with_errors((folder.bin / "vemi").string(), x.name, errors));
        ASSERT_GT(program.pid(), 0);
        Window frame = 0;
        ASSERT_TRUE(poll_until([&] { return (frame = find_window(display, "VEMI")) != 0; }, 30s));
        EXPECT_EQ(screenshot(x.name, (out / ("quit_mode_" + std::to_string(run) + ".png")).string()), 0);
        quit_without_warnings(x, frame, program, errors);
    };

    run_and_quit(1);
    ASSERT_TRUE(fs::exists(file)) << "the first quit wrote no preference file";
    const bool root = ::geteuid() == 0;
    const uid_t owner = root ? 65534 : ::geteuid();
    const gid_t group = root ? 65534 : ::getegid();
    ASSERT_EQ(::chown(file.c_str(), owner, group), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0600), 0);

    run_and_quit(2);
    run_shell("ls -ln '" + folder.bin.string() + "' > '" + (out / "quit_mode_listing.txt").string() + "'");
    struct stat info{};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u) << "the user's mode was lost";
    EXPECT_EQ(info.st_uid, owner);
    EXPECT_EQ(info.st_gid, group);
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(bytes.size(), 1u);
    EXPECT_EQ(bytes[0], 1) << "the file is not a complete save";
    for (const auto& entry : fs::directory_iterator(folder.bin))
        EXPECT_NE(entry.path().extension(), ".tmp") << "a temporary file was left: " << entry.path();
}

} // namespace
