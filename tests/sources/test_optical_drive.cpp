// The optical drive over a faked drive table; the burning program writes to a
// disc image ("stdio:" drives), read back with the same program.

#include "core/application.h"
#include "core/text/localisation_table.h"
#include "core/text/text_utils.h"
#include "sources/ooptical_drive.h"

#include "support/run_command.h"
#include "support/stand_in_program.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <tuple>
#include <utility>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <mutex>
#include <string>
#include <vector>

#include <csignal>
#include <thread>

#include <unistd.h>

namespace vemi::test {
namespace {

namespace fs = std::filesystem;

class drive_application : public application
{
public:
    const localisation_table& get_localisation_table() const override { return table; }
    std::wstring get_status_text(int) const override { return {}; }
    // Tasks posted from the burn's thread, run by the test.
    void post_task(application_task_function function, const std::shared_ptr<void>& target, void* user_data,
                   int argument, int) override
    {
        std::lock_guard guard(lock);
        tasks.push_back({function, target, user_data, argument});
    }
    int show_message_box(const std::shared_ptr<wnd>&, const std::wstring& text, const std::wstring& button1,
                         const std::wstring& button2, const std::wstring&, int) override
    {
        boxes.push_back(text + L" [" + button1 + L"|" + button2 + L"]");
        // Once: the hook goes before it runs.
        if (const auto hook = std::exchange(on_box, nullptr))
            hook();
        return answer;
    }
    std::size_t task_count()
    {
        std::lock_guard guard(lock);
        return tasks.size();
    }
    void run_tasks()
    {
        std::vector<task> taken;
        {
            std::lock_guard guard(lock);
            taken.swap(tasks);
        }
        auto self = std::static_pointer_cast<application>(shared_from_this());
        for (auto& t : taken) {
            std::weak_ptr<void> target = t.target;
            t.function(self, target, t.user_data, t.argument);
        }
    }
    struct task
    {
        application_task_function function;
        std::weak_ptr<void> target;
        void* user_data;
        int argument;
    };
    localisation_table table{localisation_table::map_type{
        {"DB_EXPORT_PROGRESS_ERROR_BURN", L"Failed to burn the media."},
        {"GEN_TRY_AGAIN", L"Try Again"},
        {"GEN_DELETE", L"Delete"},
        {"DB_AREA_BURN_NO_DEVICE", L"No recordable device detected."},
        {"DB_AREA_BURN_RUNNING", L"A disc is already being burned."},
        {"DB_AREA_BURN_NO_PROGRAM", L"The disc burning program xorriso is not installed."},
        {"DB_AREA_BURN_NO_STAGING", L"The folder that holds a disc's files cannot be used:"},
        {"DB_AREA_BURN_FILES_KEPT",
         L"The files are kept in the folder below; the next Create CD will ask whether to delete them:"}}};
    std::mutex lock;
    std::vector<task> tasks; // guarded by lock
    std::vector<std::wstring> boxes;
    int answer = 0;
    // Runs before the next message box answers (another burn may start there).
    std::function<void()> on_box;
};

using namespace std::chrono_literals;

// Whether any process of the group `group` still lives.
bool group_lives(pid_t group)
{
    return ::kill(-group, 0) == 0;
}

double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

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

const char* const sample_image = "/usr/lib/python3/dist-packages/pydicom/data/test_files/CT_small.dcm";

// Two discs in a row, as two "Create CD" would make them: each burn empties
// the staging folder once the disc holds the files, so the second disc holds
// only its own file; both discs read back, their images with dcmdump.
TEST_F(optical_drive_test, two_burns_in_a_row_each_empty_the_staging_folder)
{
    if (!have_xorriso() || ::access(sample_image, R_OK) != 0 || ::access("/usr/bin/dcmdump", X_OK) != 0)
        GTEST_SKIP() << "xorriso, dcmdump or the pydicom sample is not installed";
    std::ofstream(root / "info") << "drive name:\t\tdisc.iso\nCan write CD-R:\t\t1\nCan write DVD-R:\t1\n";
    ooptical_drive drive(app, where);
    const fs::path staging(drive.get_staging_folder());
    for (const char* disc : {"first", "second"}) {
        int blank = 0;
        ASSERT_TRUE(drive.is_blank_media(blank)) << disc;
        EXPECT_EQ(blank, 1) << disc;
        ASSERT_TRUE(fs::is_empty(staging)) << disc << ": the staging folder still holds the last disc's files";
        fs::create_directories(staging / "DICOMIMG");
        fs::copy_file(sample_image, staging / "DICOMIMG" / (std::string(disc) == "first" ? "IMG0001" : "IMG0002"));
        ASSERT_TRUE(drive.burn()) << disc;
        EXPECT_TRUE(drive.wait_for_burn()) << disc;
        EXPECT_TRUE(fs::is_empty(staging)) << disc;
        // The disc leaves the recorder; a blank one takes its place.
        fs::rename(root / "disc.iso", root / (std::string(disc) + ".iso"));
    }
    EXPECT_EQ(app->task_count(), 0u) << "no failure was shown";
    for (const auto& [disc, file, other] : {std::tuple{"first", "IMG0001", "IMG0002"},
                                            std::tuple{"second", "IMG0002", "IMG0001"}}) {
        const fs::path out = root / (std::string(disc) + "_read");
        run_command("xorriso -osirrox on -indev 'stdio:" + (root / (std::string(disc) + ".iso")).string() +
                    "' -extract / '" + out.string() + "' >/dev/null 2>&1");
        EXPECT_FALSE(fs::exists(out / "DICOMIMG" / other)) << disc;
        const std::string dump = run_command("dcmdump --search 0008,0060 '" + (out / "DICOMIMG" / file).string() + "' 2>&1");
        EXPECT_NE(dump.find("CS [CT]"), std::string::npos) << disc << ": " << dump;
    }
}

// A burning program that fails, or a drive that never answers (stopped at
// the time limit): the state check answers false in time; the burn's failure
// reaches the GUI thread as a message whose "Delete" empties the staging
// folder and whose "Try Again" burns the files again.
TEST_F(optical_drive_test, a_failed_or_silent_burn_ends_with_the_choice_of_the_user)
{
    const fs::path fake = root / "fake-burner";
    // It reads no disc state; a burn fails once the file "go" exists.
    const fs::path go = root / "go";
    std::ofstream(fake) << "#!/bin/sh\ncase \"$*\" in *-toc*) exec sleep 600;; esac\n"
                        << "while [ ! -e '" << go.string() << "' ]; do sleep 0.05; done\nexit 3\n";
    fs::permissions(fake, fs::perms::owner_all);
    auto w = where;
    w.program = fake.string();
    w.recorder = "stdio:" + (root / "disc.iso").string();
    w.check_limit = std::chrono::milliseconds(200);
    ooptical_drive drive(app, w);
    int blank = 5;
    EXPECT_FALSE(drive.is_blank_media(blank)) << "a drive that never answers is stopped";
    EXPECT_EQ(blank, 0);

    // The check for the GUI thread asks on a thread of its own; its answer
    // comes through the GUI thread's queue.
    int answers = 0;
    bool readable = true;
    drive.check_media([&](bool r, int b) {
        ++answers;
        readable = r;
        blank = b;
    });
    drive.wait_for_check();
    EXPECT_EQ(answers, 0) << "nothing answers before the GUI thread runs its tasks";
    ASSERT_EQ(app->task_count(), 1u);
    app->run_tasks();
    EXPECT_EQ(answers, 1);
    EXPECT_FALSE(readable);
    EXPECT_EQ(blank, 0);

    struct row
    {
        const char* name;
        int answer;
        bool files_after;
        bool burns_after;
    };
    for (const row& r : {row{"delete", 2, false, false}, row{"try again", 1, true, true}}) {
        const fs::path staging(drive.get_staging_folder());
        std::ofstream(staging / "IMG0001") << "x";
        ASSERT_TRUE(drive.burn()) << r.name;
        if (!fs::exists(go)) {
            EXPECT_FALSE(drive.burn()) << r.name << ": one burn at a time";
            EXPECT_FALSE(drive.clear_staging_folder()) << r.name << ": a running burn's files stay";
            std::ofstream(go) << "go";
        }
        EXPECT_FALSE(drive.wait_for_burn()) << r.name;
        ASSERT_EQ(app->task_count(), 1u) << r.name;
        app->answer = r.answer;
        app->boxes.clear();
        app->run_tasks();
        ASSERT_EQ(app->boxes.size(), 1u) << r.name;
        EXPECT_EQ(app->boxes[0], L"Failed to burn the media. [Try Again|Delete]") << r.name;
        EXPECT_EQ(fs::exists(staging / "IMG0001"), r.files_after) << r.name;
        // Try Again started the burn once more; it failed too, its message
        // waits, and Delete ends it.
        EXPECT_FALSE(drive.wait_for_burn()) << r.name;
        if (r.burns_after) {
            ASSERT_EQ(app->task_count(), 1u) << r.name;
            app->answer = 2;
            app->run_tasks();
            EXPECT_FALSE(fs::exists(staging / "IMG0001")) << r.name;
        }
    }
}

// "Try Again" after a failed burn when the new burn cannot start: the
// burning program or the recorder is gone, or another burn runs.  The staged
// files stay, and the user is told why the burn did not start and, unless
// the running burn burns them, where they stay.
TEST_F(optical_drive_test, try_again_that_cannot_start_keeps_the_files_and_says_why)
{
    struct row
    {
        const char* name;
        const wchar_t* reason;
        bool kept; // the message says where the files stay
    };
    for (const row& r : {row{"the burning program is gone", L"The disc burning program xorriso is not installed.", true},
                         row{"the recorder is gone", L"No recordable device detected.", true},
                         row{"another burn runs", L"A disc is already being burned.", false}}) {
        SCOPED_TRACE(r.name);
        const fs::path place = root / "try";
        fs::remove_all(place);
        fs::create_directories(place);
        // It fails a burn at once, and never ends one once "hold" exists.
        const fs::path fake = write_stand_in(
            place / "burner", "[ -e '" + (place / "hold").string() + "' ] && exec sleep 600\nexit 3\n");
        std::ofstream(place / "info") << "drive name:\t\tdisc.iso\nCan write CD-R:\t\t1\nCan write DVD-R:\t1\n";
        auto w = where;
        w.program = fake.string();
        w.drive_table = (place / "info").string();
        w.drive_prefix = "stdio:" + place.string() + "/";
        ooptical_drive drive(app, w);
        const fs::path staging(drive.get_staging_folder());
        std::ofstream(staging / "IMG0001") << "x";
        ASSERT_TRUE(drive.burn());
        EXPECT_FALSE(drive.wait_for_burn());
        ASSERT_EQ(app->task_count(), 1u);
        app->boxes.clear();
        app->answer = 1; // Try Again
        app->on_box = [&] {
            if (std::string(r.name) == "the burning program is gone")
                fs::remove(fake);
            else if (std::string(r.name) == "the recorder is gone")
                std::ofstream(place / "info") << "drive name:\t\tdisc.iso\nCan write CD-R:\t\t0\nCan write DVD-R:\t0\n";
            else {
                std::ofstream(place / "hold") << "hold";
                ASSERT_TRUE(drive.burn());
            }
        };
        app->run_tasks();
        ASSERT_EQ(app->boxes.size(), 2u);
        // Where the files stay, and what the next Create CD does with them
        // (it offers to delete them; nothing burns them later).
        const std::wstring kept = L"\nThe files are kept in the folder below; the next Create CD will ask "
                                  L"whether to delete them:\n" +
                                  staging.wstring();
        EXPECT_EQ(app->boxes[1], std::wstring(r.reason) + (r.kept ? kept : L"") + L" [OK|]");
        EXPECT_TRUE(fs::exists(staging / "IMG0001")) << "the staged files were deleted";
        drive.stop_burn();
        drive.wait_for_burn();
        EXPECT_TRUE(fs::exists(staging / "IMG0001"));
        EXPECT_EQ(app->task_count(), 0u) << "a stopped burn shows nothing";
        drive.clear_staging_folder();
    }
}

// A burn that fails shows the burning program's own reason, its last error
// line, after the failure; a program that wrote no error line leaves the
// failure alone.  The first case is the real program failing to reach its
// recorder (when it is installed).
TEST_F(optical_drive_test, a_failed_burn_says_the_burning_programs_last_error_line)
{
    struct row
    {
        const char* name;
        std::string program; // empty: the real program
        std::string recorder;
        const wchar_t* shown;
    };
    const fs::path place = root / "reason";
    fs::create_directories(place);
    const row rows[] = {
        {"the real program, a recorder it cannot reach", "", "stdio:" + (place / "gone" / "disc.iso").string(),
         L"Failed to burn the media.\nxorriso : FAILURE : Cannot acquire drive 'stdio:"},
        {"errors then a note", write_stand_in(place / "notes", "echo 'libburn : SORRY : Drive is busy'\n"
                                                               "echo 'xorriso : MISHAP : Media is not blank'\n"
                                                               "echo 'xorriso : NOTE : Giving up'\nexit 5\n")
                                   .string(),
         "stdio:" + (place / "disc.iso").string(), L"Failed to burn the media.\nxorriso : MISHAP : Media is not blank [Try"},
        {"no error line", write_stand_in(place / "quiet", "echo 'Writing.'\nexit 5\n").string(),
         "stdio:" + (place / "disc.iso").string(), L"Failed to burn the media. [Try Again|Delete]"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        if (r.program.empty() && !have_xorriso()) {
            std::cout << "skipped: xorriso is not installed\n";
            continue;
        }
        auto w = where;
        w.program = r.program.empty() ? "/usr/bin/xorriso" : r.program;
        w.recorder = r.recorder;
        ooptical_drive drive(app, w);
        std::ofstream(fs::path(drive.get_staging_folder()) / "IMG0001") << "x";
        ASSERT_TRUE(drive.burn());
        EXPECT_FALSE(drive.wait_for_burn());
        ASSERT_EQ(app->task_count(), 1u);
        app->boxes.clear();
        app->answer = 2; // Delete
        app->run_tasks();
        ASSERT_EQ(app->boxes.size(), 1u);
        EXPECT_EQ(app->boxes[0].rfind(r.shown, 0), 0u) << to_utf8(app->boxes[0]);
    }
}

// What keeps a burn from starting, in the order the user meets it: a
// staging folder that is refused (a link), the burning program missing, no
// drive that writes discs.
TEST_F(optical_drive_test, the_obstacle_to_a_burn_names_its_cause)
{
    const fs::path place = root / "obstacles";
    fs::create_directories(place / "elsewhere");
    fs::create_directory_symlink(place / "elsewhere", place / "link");
    const fs::path fake = write_stand_in(place / "burner", "exit 0\n");
    struct row
    {
        const char* name;
        fs::path staging;
        fs::path program;
        bool writes;
        optical_drive::burn_obstacle obstacle;
    };
    using obstacle = optical_drive::burn_obstacle;
    const row rows[] = {
        {"a linked staging folder", place / "link", fake, true, obstacle::no_staging_folder},
        {"no burning program", place / "burn", place / "missing", true, obstacle::no_program},
        {"no writing drive", place / "burn", fake, false, obstacle::no_recorder},
        {"all there", place / "burn", fake, true, obstacle::none},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        std::ofstream(place / "info") << "drive name:\t\tdisc.iso\nCan write CD-R:\t\t" << (r.writes ? 1 : 0)
                                      << "\nCan write DVD-R:\t0\n";
        auto w = where;
        w.program = r.program.string();
        w.drive_table = (place / "info").string();
        w.staging_folder = r.staging.wstring();
        ooptical_drive drive(app, w);
        EXPECT_EQ(drive.find_burn_obstacle(), r.obstacle);
        EXPECT_EQ(drive.get_staging_folder_place(), r.staging.wstring());
        EXPECT_EQ(drive.burn(), r.obstacle == obstacle::none);
        drive.wait_for_burn();
    }
}

// A burning program that closes its output but never ends is stopped at its
// limit, the disc check's as the burn's: the check answers "not readable",
// the burn fails with its message, and the staged files stay.  (The stand-in
// sleeps a minute: a wait without a limit would last that long.)
TEST_F(optical_drive_test, a_program_that_closes_its_output_but_never_ends_is_stopped_at_its_limit)
{
    const fs::path pid_file = root / "pid";
    const fs::path fake =
        write_stand_in(root / "silent", "echo $$ > '" + pid_file.string() + "'\nexec >/dev/null 2>&1\nexec sleep 60\n");
    auto w = where;
    w.program = fake.string();
    w.recorder = "stdio:" + (root / "disc.iso").string();
    w.check_limit = 500ms;
    w.burn_limit = 500ms;
    ooptical_drive drive(app, w);
    const fs::path staging(drive.get_staging_folder());
    std::ofstream(staging / "IMG0001") << "x";
    const auto started = std::chrono::steady_clock::now();
    int blank = 5;
    EXPECT_FALSE(drive.is_blank_media(blank));
    EXPECT_EQ(blank, 0);
    EXPECT_LT(seconds_since(started), 30) << "the check waited for the program's end";
    const auto burn_started = std::chrono::steady_clock::now();
    ASSERT_TRUE(drive.burn());
    EXPECT_FALSE(drive.wait_for_burn());
    EXPECT_LT(seconds_since(burn_started), 30) << "the burn waited for the program's end";
    const pid_t pid = written_pid(pid_file);
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(wait_until([&] { return !group_lives(pid); })) << "the program still runs";
    EXPECT_TRUE(fs::exists(staging / "IMG0001"));
    ASSERT_EQ(app->task_count(), 1u) << "the failure is shown";
}

// Stopping a running burn (the program quits): the burning program ends,
// asked politely and killed after the grace when it does not listen, with
// what it started; the staged files stay for the next disc, and no failure
// is shown.  The drive's end does the same with a burn and a disc check that
// run, and does not wait for their limits.
TEST_F(optical_drive_test, a_stopped_burn_ends_its_program_and_keeps_the_files)
{
    struct row
    {
        const char* name;
        const char* trap;
        bool by_the_drives_end;
    };
    for (const row& r : {row{"ends when asked", "", false}, row{"ignores the request", "trap '' TERM\n", false},
                         row{"the drive ends", "trap '' TERM\n", true}}) {
        SCOPED_TRACE(r.name);
        const fs::path place = root / "stop";
        fs::remove_all(place);
        fs::create_directories(place);
        // Never answers: neither the disc check nor the burn ends (a child
        // of its own sleeps).
        const std::string body = std::string(r.trap) + "case \"$*\" in *-toc*) echo $$ > '" +
                                 (place / "check_pid").string() + "';; *) echo $$ > '" +
                                 (place / "burn_pid").string() + "';; esac\nwhile :; do sleep 1; done\n";
        const fs::path fake = write_stand_in(place / "burner", body);
        auto w = where;
        w.program = fake.string();
        w.recorder = "stdio:" + (place / "disc.iso").string();
        w.check_limit = 120s;
        w.burn_limit = 120s;
        w.stop_grace = 500ms;
        auto drive = std::make_unique<ooptical_drive>(app, w);
        const fs::path staging(drive->get_staging_folder());
        std::ofstream(staging / "IMG0001") << "x";
        ASSERT_TRUE(drive->burn());
        ASSERT_TRUE(wait_until([&] { return written_pid(place / "burn_pid") > 0; }));
        EXPECT_TRUE(drive->is_burning());
        const auto stopped = std::chrono::steady_clock::now();
        if (r.by_the_drives_end) {
            int answers = 0;
            drive->check_media([&](bool, int) { ++answers; });
            ASSERT_TRUE(wait_until([&] { return written_pid(place / "check_pid") > 0; }));
            drive.reset();
            EXPECT_TRUE(wait_until([&] { return !group_lives(written_pid(place / "check_pid")); }))
                << "the disc check's program still runs";
            app->run_tasks();
            EXPECT_EQ(answers, 0) << "a gone drive answers nothing";
        } else {
            drive->stop_burn();
            EXPECT_FALSE(drive->wait_for_burn());
            EXPECT_FALSE(drive->is_burning());
        }
        EXPECT_LT(seconds_since(stopped), 30) << "the burn was waited for";
        EXPECT_TRUE(wait_until([&] { return !group_lives(written_pid(place / "burn_pid")); }))
            << "the burning program still runs";
        EXPECT_TRUE(fs::exists(staging / "IMG0001")) << "the staged files were deleted";
        EXPECT_EQ(app->task_count(), 0u) << "a stopped burn shows no failure";
        fs::remove(staging / "IMG0001");
    }
}

} // namespace
} // namespace vemi::test
