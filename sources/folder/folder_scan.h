#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vemi {

class dicom_manager;

namespace db {
class patient_base;
}

// Why the scan left an entry out; each reason is counted on the result.
enum class folder_skip : int
{
    not_regular = 0,     // FIFO, device, socket: never opened for reading
    unreadable,          // vanished or not readable
    not_dicom,           // the DICOM reader refused it (junk, truncated)
    no_pixel_data,       // DICOMDIR, reports, presentation states
    missing_uid,         // study, series or SOP instance UID empty
    path_too_long,       // beyond PATH_MAX
    folder_unreadable,   // a folder that could not be listed
    folder_seen,         // a folder (device, inode) entered before: a link loop
    count
};

// What a scan found: one patient record per study (in the order the studies
// were first met), each with its study, series (in the order first met) and
// images (by instance number), and the skip counts.
struct folder_scan_result
{
    std::vector<std::shared_ptr<db::patient_base>> patients;
    std::int32_t found = 0;
    std::int64_t skipped[static_cast<int>(folder_skip::count)] = {};
    bool cancelled = false;

    std::int64_t skip_count(folder_skip reason) const { return skipped[static_cast<int>(reason)]; }
};

// Walks a folder tree (each folder's entries in name order, links followed,
// no folder entered twice) and files every DICOM file that holds pixel data
// and its three UIDs by study, then series.  Sequence numbers of each kind
// start at 1 and follow the walk order.  The records' file paths keep every
// byte of the names (path_from_native), whatever their code page.
//
// The folders are walked on a thread of their own, the files read by a pool
// of readers (readers_run: see chosen_readers, unless set_readers says otherwise), each file only
// up to its top-level Pixel Data, opened once without blocking and read
// through the descriptor checked to be a regular file; the caller's thread applies the readers'
// results in walk order, so any number of readers gives the records, numbers
// and counts of one.  `cancel` may be set from any thread and is looked at
// before each entry is applied: what was found so far stays, and a file
// still being read is abandoned at its next element.  The callbacks all run
// on run's thread.
//
// Every thread working for a scan (the walk, the readers, and a thread that
// runs a scan: see folder_scan_thread_pass) is counted process-wide, so that
// the program lets none of them outlive what they use: it waits for them
// (wait_for_scan_threads) before it takes the DICOM toolkit down.
class folder_scan
{
public:
    // Called at most every 100 ms with the folder being walked (its name as
    // shown, bytes of other code pages read in Windows-1252) and the
    // number of files added so far, and once at the end.
    using progress_function = std::function<void(const std::wstring& folder, std::int32_t found)>;
    // Called after each file is added, with the number added so far.
    using added_function = std::function<void(std::int32_t found)>;
    // Called once with the complete result (also a cancelled one), before
    // run waits for the walk's and the readers' threads.  run waits half a
    // second at most: a thread stuck in a system call (a read on a hung file
    // system) is left to end on its own; it shares what it uses with the scan
    // and stays counted until it ends.
    using result_function = std::function<void(const folder_scan_result& result)>;

    // `source_uid` goes into every patient record; `manager` reads the files.
    folder_scan(std::shared_ptr<dicom_manager> manager, std::wstring source_uid);
    ~folder_scan();
    folder_scan(const folder_scan&) = delete;
    folder_scan& operator=(const folder_scan&) = delete;

    void set_progress(progress_function progress);
    void set_added(added_function added);
    void set_result(result_function result);
    // The number of reader threads asked for; 0 (the default) is
    // chosen_readers().  A scan starts readers_run(readers) of them.
    void set_readers(int readers);
    // The number of readers a scan starts unless set_readers says otherwise:
    // one per core the process may use, four at most.
    static int chosen_readers();
    // The number of readers a scan starts when `asked` are asked for (0:
    // chosen_readers()): four at most, however many are asked, since the
    // one thread applying the results in walk order bounds the scan there
    // and more readers only slow it (see the .cpp).
    static int readers_run(int asked);
    folder_scan_result run(const std::wstring& folder, const std::atomic<bool>& cancel);

private:
    struct state;
    std::shared_ptr<dicom_manager> m_manager;
    std::wstring m_source_uid;
    progress_function m_progress;
    added_function m_added;
    result_function m_result;
    int m_readers = 0;
};

// Counts the calling thread as working for a scan from the pass's making
// (on the thread that starts it, before it starts) to its end (the last
// step of the thread).  Thread-safe.
class folder_scan_thread_pass
{
public:
    folder_scan_thread_pass();
    ~folder_scan_thread_pass();
    folder_scan_thread_pass(folder_scan_thread_pass&& other) noexcept;
    folder_scan_thread_pass& operator=(folder_scan_thread_pass&&) = delete;
    folder_scan_thread_pass(const folder_scan_thread_pass&) = delete;
    folder_scan_thread_pass& operator=(const folder_scan_thread_pass&) = delete;

private:
    bool m_counted = true;
};

// Waits up to `milliseconds` for every thread working for a scan to end;
// true once none is left.
bool wait_for_scan_threads(int milliseconds);

} // namespace vemi
