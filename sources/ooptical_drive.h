#pragma once

#include "sources/optical_drive.h"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vemi {

// The optical drive on this platform: the recorders are the drives that the
// kernel's CD-ROM table lists as writing CD-R or DVD-R, and the external
// burning program (xorriso) reads and writes the discs; without it there is
// no recorder.  The staging folder is $XDG_DATA_HOME/vemi/burn (owner-only,
// refused when it is a link).  Programs are started directly, never through a
// shell, each in a process group of its own; every wait on one has a limit,
// and the drive's end stops the programs still running (ended with SIGTERM,
// then SIGKILL after `stop_grace`) instead of waiting for them.  Thread-safe.
class ooptical_drive final : public optical_drive
{
public:
    // Where the drive looks; the defaults are the machine's own.
    struct places
    {
        std::string drive_table = "/proc/sys/dev/cdrom/info";
        std::string drive_prefix = "/dev/"; // joined to a table's drive name
        std::string program;                // the burning program; empty: "xorriso" on PATH
        std::wstring staging_folder;        // empty: $XDG_DATA_HOME/vemi/burn
        // A recorder named outright, in place of the table (a device path,
        // or the burning program's "stdio:" image file that stands for a
        // drive); empty: the table's.
        std::string recorder;
        // How long the burning program may take to read the disc's state,
        // and to burn a disc; it is stopped after that.
        std::chrono::milliseconds check_limit{30000};
        std::chrono::milliseconds burn_limit{3 * 60 * 60 * 1000};
        // How long a stopped program may take to end before it is killed,
        // and how long a killed one is waited for (a process stuck in the
        // drive's kernel call cannot be killed; it is left to end alone).
        std::chrono::milliseconds stop_grace{3000};
        std::chrono::milliseconds kill_wait{3000};
    };

    // The machine's drives; the environment's VEMI_OPTICAL_DRIVE, when set,
    // names the recorder outright (a "stdio:" image file simulates one).
    static std::shared_ptr<optical_drive> create(std::shared_ptr<application> app);
    ooptical_drive(std::shared_ptr<application> app, places where);
    // Stops the burn and the disc check still running and waits for their
    // threads, within seconds.
    ~ooptical_drive() override;

    std::wstring get_staging_folder() override;
    std::wstring get_staging_folder_place() override;
    // False while a burn runs (its files are being read).
    bool clear_staging_folder() override;
    // Starts the burn on a thread of its own; false when a burn already runs.
    // A burn that ends well empties the staging folder; one that fails is
    // logged and shown ("DB_EXPORT_PROGRESS_ERROR_BURN", followed by the
    // burning program's last error line) on the GUI thread, where the user
    // burns the staged files again or discards them.  When burning again
    // cannot start, the files stay and the user is told why (the obstacle's
    // text, or "DB_AREA_BURN_RUNNING") and where they stay
    // ("DB_AREA_BURN_FILES_KEPT").  A stopped burn keeps its files and shows
    // nothing.
    bool burn() override;
    bool has_recorder() override;
    burn_obstacle find_burn_obstacle() override;
    // The last error line the burning program wrote in the last burn that
    // failed (empty when it wrote none, or the burn did not fail).
    std::string last_burn_error();
    bool is_blank_media(int& blank) override;
    // The disc is asked on a thread of its own (within the check's time
    // limit); the answer is posted to the GUI thread.  A check asked while
    // one runs answers "not readable" at once.
    void check_media(std::function<void(bool readable, int blank)> done) override;
    // Waits for a started check's thread (its answer may still wait on the
    // GUI thread's queue); tests and shut-down.
    void wait_for_check();
    // The GUI thread's end of a check: hands the answer to its caller.
    void deliver_check();

    // The recorders' device paths, in table order.
    std::vector<std::string> list_recorders() const;
    // Waits for a started burn; true when it ended well (false when none ran).
    // Not on the GUI thread while a burn may run (tests and shut-down).
    bool wait_for_burn();
    bool is_burning() override;
    void stop_burn() override;

    // One run of the burning program, which another thread may stop.
    struct program_run;

private:
    std::string program() const;
    bool empty_staging_folder();
    // A run registered with the drive (stopped at once when the drive is
    // ending), and its end.
    std::shared_ptr<program_run> begin_run(bool burning);
    void end_run(const std::shared_ptr<program_run>& run);

    places m_places;
    std::mutex m_lock;
    std::thread m_burn;      // guarded by m_lock
    bool m_burn_ok = false;  // guarded by m_lock
    bool m_burning = false;  // guarded by m_lock
    std::string m_burn_error; // guarded by m_lock
    std::thread m_check;     // guarded by m_lock
    bool m_checking = false; // guarded by m_lock
    // The running check's caller and its answers; guarded by m_lock.
    std::function<void(bool, int)> m_check_done;
    bool m_check_readable = false;
    int m_check_blank = 0;
    // The programs running for this drive; guarded by m_lock.
    std::vector<std::shared_ptr<program_run>> m_runs;
    bool m_ending = false; // guarded by m_lock
    // Lives as long as the drive: a failure shown later uses the drive only
    // while it lives.
    std::shared_ptr<void> m_alive = std::make_shared<int>(0);
};

} // namespace vemi
