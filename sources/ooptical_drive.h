#pragma once

#include "sources/optical_drive.h"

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
// shell.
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
    };

    // The machine's drives; the environment's VEMI_OPTICAL_DRIVE, when set,
    // names the recorder outright (a "stdio:" image file simulates one).
    static std::shared_ptr<optical_drive> create(std::shared_ptr<application> app);
    ooptical_drive(std::shared_ptr<application> app, places where);
    ~ooptical_drive() override;

    std::wstring get_staging_folder() override;
    bool clear_staging_folder() override;
    // A burn that fails is logged and shown ("DB_EXPORT_PROGRESS_ERROR_BURN").
    bool burn() override;
    bool has_recorder() override;
    bool is_blank_media(int& blank) override;

    // The recorders' device paths, in table order.
    std::vector<std::string> list_recorders() const;
    // Waits for a started burn; true when it ended well (false when none ran).
    bool wait_for_burn();

private:
    std::string program() const;

    places m_places;
    std::mutex m_lock;
    std::thread m_burn; // guarded by m_lock
    bool m_burn_ok = false;
};

} // namespace vemi
