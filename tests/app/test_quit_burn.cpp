// Quitting while a disc is being burnt: the burn is stopped only once the
// whole quit goes through.  A question asked after the frame's own (a
// report's unsaved edits, asked by a listener of the shut-down) may still
// keep the program running, and the burn goes on then.  The drive is the
// application's own, over a stand-in for the burning program that never
// ends a burn.

#include "app_test_support.h"

#include "app/main_frame.h"
#include "core/managers/device_manager.h"
#include "platform/message_queue.h"
#include "platform/window.h"
#include "sources/optical_drive.h"
#include "support/stand_in_program.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace vemi::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The environment the application's drive reads while the test runs: the
// stand-in first on PATH, a disc image as the recorder, the data folder.
struct quit_burn_environment
{
    explicit quit_burn_environment(const fs::path& root) : path(std::getenv("PATH") ? std::getenv("PATH") : "")
    {
        ::setenv("PATH", ((root / "bin").string() + ":" + path).c_str(), 1);
        ::setenv("VEMI_OPTICAL_DRIVE", ("stdio:" + (root / "disc.iso").string()).c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    }
    ~quit_burn_environment()
    {
        ::setenv("PATH", path.c_str(), 1);
        ::unsetenv("VEMI_OPTICAL_DRIVE");
        ::unsetenv("XDG_DATA_HOME");
    }
    std::string path;
};

TEST(main_frame_quit, a_burn_is_stopped_only_when_the_quit_goes_through)
{
    temp_folder folder;
    const fs::path root = folder.path();
    fs::create_directories(root / "bin");
    fs::create_directories(root / "app");
    const fs::path pid_file = root / "burn_pid";
    write_stand_in(root / "bin" / "xorriso", "echo $$ > '" + pid_file.string() + "'\nexec sleep 600\n");
    const quit_burn_environment environment(root);

    const auto app = make_app(root / "app");
    const auto devices = app->get_device_manager();
    const auto drive = devices ? devices->get_optical_drive() : nullptr;
    ASSERT_TRUE(drive);
    const fs::path staging(drive->get_staging_folder());
    ASSERT_FALSE(staging.empty());
    std::ofstream(staging / "IMG0001") << "x";
    ASSERT_TRUE(drive->burn());
    ASSERT_TRUE(wait_until([&] { return written_pid(pid_file) > 0; })) << "no burn started";
    const pid_t burner = written_pid(pid_file);

    // The frame's question answered Quit each time; the shut-down's own
    // questions answer `goes_through`.
    int asked = 0, shutdowns = 0;
    bool goes_through = false;
    std::vector<int> quits;
    main_frame::hooks hooks;
    hooks.app = [&] { return app; };
    hooks.ask = [&](oapplication&) {
        ++asked;
        return 1;
    };
    hooks.shutdown = [&] {
        ++shutdowns;
        return goes_through ? 1 : 0;
    };
    hooks.quit = [&](int code) { quits.push_back(code); };
    main_frame frame(std::move(hooks));
    ASSERT_TRUE(frame.create_frame({0, 0, 300, 200}));

    // Quit, then Cancel at the report's question: the program and the burn
    // go on.
    platform::send(frame.handle(), platform::wm::close, 0, 0);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(shutdowns, 1);
    EXPECT_TRUE(frame.is_window());
    EXPECT_TRUE(drive->is_burning()) << "a quit that did not happen stopped the burn";
    EXPECT_EQ(::kill(burner, 0), 0) << "the burning program was ended";

    // Quit, and the shut-down goes through: the burn is stopped, its files
    // stay.
    goes_through = true;
    platform::send(frame.handle(), platform::wm::close, 0, 0);
    EXPECT_EQ(shutdowns, 2);
    EXPECT_EQ(quits, (std::vector<int>{0}));
    EXPECT_TRUE(wait_until([&] { return !drive->is_burning(); })) << "the burn was not stopped";
    EXPECT_TRUE(wait_until([&] { return ::kill(burner, 0) != 0; })) << "the burning program still runs";
    EXPECT_TRUE(fs::exists(staging / "IMG0001"));
    app->shutdown();
}

} // namespace
} // namespace vemi::test
