#include "sources/folder/folder_scan.h"

#include "core/runtime/thread.h"
#include "core/text/native_path.h"
#include "core/text/text_utils.h"
#include "core/values/date_time.h"
#include "db/items/records.h"
#include "dicom/data/dicom_file.h"
#include "dicom/dicom_manager.h"
#include "dicom/text/dicom_charset_conversion.h"
#include "dicom/text/dicom_date_time_parse.h"
#include "dicom/text/person_name.h"
#include "sources/folder/scan_header.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cerrno>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <list>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vemi {

namespace {

std::wstring text_of(dicom_file& f, std::uint32_t tag, const wchar_t* vr, const std::wstring& charset)
{
    std::wstring out;
    if (!f.get_string_w(out, tag, vr, charset))
        out.clear();
    return out;
}

// Date and, when it can be read, time of day (fraction dropped); unset when
// the date is missing or invalid.
core::date_time date_with_time(dicom_file& f, std::uint32_t date_tag, std::uint32_t time_tag)
{
    core::date_time value;
    if (!f.get_date(date_tag, value) || !value.is_valid())
        return {};
    std::int32_t h = 0, m = 0, s = 0;
    if (f.get_time(time_tag, &h, &m, &s, nullptr))
        value.set_date_and_time(value.year(), value.month(), value.day(), h, m, s);
    return value;
}

// The family, given and middle names of a group joined by one space.
std::wstring join_names(const person_name_group& group)
{
    std::wstring out;
    for (int i = 0; i < 3; ++i) {
        if (group[i].empty())
            continue;
        if (!out.empty())
            out += L' ';
        out += group[i];
    }
    return out;
}

} // namespace

// Named, not anonymous: the scan's own state holds them.
namespace folder_scan_parts {

struct file_key
{
    dev_t device;
    ino_t inode;
    bool operator<(const file_key& o) const { return device != o.device ? device < o.device : inode < o.inode; }
};

// Everything a record may need of one file, taken by a reader.
struct file_fields
{
    std::wstring path, patient_id, study_uid, series_uid, sop_uid, modality, accession_number, study_id,
        study_description, patient_age, institution, patient_name, sex, series_number, series_description,
        body_part, station_name, instance, sop_class_uid, acquisition, slice;
    core::date_time study_date, birth_date, series_date;
    bool has_columns = false, has_rows = false;
    std::uint16_t columns = 0, rows = 0;
};

// One step of the walk, in walk order: a folder entered (no path) or a file
// to read.  `skip` is set when the entry is left out (by the walk, or by its
// reader); `fields` when a reader took the file.
struct walk_entry
{
    std::shared_ptr<const std::wstring> folder;
    std::string path;
    int skip = -1;
    bool is_file = false;
    bool through_link = false; // the walk reached the file through a symbolic link
    bool ready = false;
    std::unique_ptr<file_fields> fields;
};

} // namespace folder_scan_parts

using folder_scan_parts::file_fields;
using folder_scan_parts::file_key;
using folder_scan_parts::read_scan_header;
using folder_scan_parts::scan_element;
using folder_scan_parts::scan_element_of;
using folder_scan_parts::scan_header;
using folder_scan_parts::scan_tag;
using folder_scan_parts::walk_entry;

namespace {

// A record's values as the DICOM reader gives them, from the file it loaded.
struct loaded_values
{
    dicom_file& f;

    std::wstring text(scan_tag which, const std::wstring& charset)
    {
        const scan_element& e = scan_element_of(which);
        const wchar_t vr[3] = {wchar_t(e.vr[0]), wchar_t(e.vr[1]), 0};
        return text_of(f, e.tag, vr, charset);
    }
    core::date_time date_with_time(scan_tag date, scan_tag time)
    {
        return vemi::date_with_time(f, scan_element_of(date).tag, scan_element_of(time).tag);
    }
    bool number(scan_tag which, std::uint16_t& out) { return f.get_uint16(scan_element_of(which).tag, out); }
};

// The same values, as the quick reader took them.
struct quick_values
{
    const scan_header& header;
    dicom_manager& manager;

    std::wstring text(scan_tag which, const std::wstring& charset)
    {
        return header.has(which) ? decode_dicom_string(manager, header.text_of(which), to_utf8(charset))
                                 : std::wstring();
    }
    core::date_time date_with_time(scan_tag date, scan_tag time)
    {
        core::date_time value;
        if (!header.has(date) || !read_dicom_date_text(header.text_of(date), value) || !value.is_valid())
            return {};
        std::int32_t h = 0, m = 0, s = 0;
        if (header.has(time) && parse_dicom_time(header.text_of(time), 0, &h, &m, &s, nullptr))
            value.set_date_and_time(value.year(), value.month(), value.day(), h, m, s);
        return value;
    }
    bool number(scan_tag which, std::uint16_t& out)
    {
        if (!header.has(which))
            return false;
        out = header.number[static_cast<int>(which)];
        return true;
    }
};

// A record's fields from either kind of values; false with `skip` set when
// a UID is missing.
template <typename Values>
bool take_fields(Values& v, file_fields& out, int& skip)
{
    const std::wstring charset = v.text(scan_tag::specific_charset, L"");
    out.study_uid = v.text(scan_tag::study_uid, charset);
    out.series_uid = v.text(scan_tag::series_uid, charset);
    out.sop_uid = v.text(scan_tag::sop_instance_uid, charset);
    if (out.study_uid.empty() || out.series_uid.empty() || out.sop_uid.empty()) {
        skip = static_cast<int>(folder_skip::missing_uid);
        return false;
    }
    out.patient_id = v.text(scan_tag::patient_id, charset);
    out.modality = v.text(scan_tag::modality, charset);
    out.study_date = v.date_with_time(scan_tag::study_date, scan_tag::study_time);
    out.accession_number = v.text(scan_tag::accession_number, charset);
    out.study_id = v.text(scan_tag::study_id, charset);
    out.study_description = v.text(scan_tag::study_description, charset);
    out.patient_age = v.text(scan_tag::patient_age, charset);
    out.institution = v.text(scan_tag::institution, charset);
    out.patient_name = v.text(scan_tag::patient_name, charset);
    out.birth_date = v.date_with_time(scan_tag::birth_date, scan_tag::birth_time);
    out.sex = v.text(scan_tag::sex, charset);
    out.series_number = v.text(scan_tag::series_number, L"");
    out.series_description = v.text(scan_tag::series_description, charset);
    out.body_part = v.text(scan_tag::body_part, L"");
    out.station_name = v.text(scan_tag::station_name, charset);
    out.series_date = v.date_with_time(scan_tag::series_date, scan_tag::series_time);
    out.instance = v.text(scan_tag::instance_number, L"");
    out.sop_class_uid = v.text(scan_tag::sop_class_uid, L"");
    out.acquisition = v.text(scan_tag::acquisition_number, L"");
    out.has_columns = v.number(scan_tag::columns, out.columns);
    out.has_rows = v.number(scan_tag::rows, out.rows);
    out.slice = v.text(scan_tag::slice_location, L"");
    return true;
}

// What a reader keeps from file to file.
struct reader_tools
{
    std::shared_ptr<dicom_file> file; // null when it could not be made
    dicom_manager* manager = nullptr; // the scan's, which outlives the reader
    std::vector<char> buffer;         // the quick reader's bytes
    scan_header header;
};

// Reads one file into `fields`; false with `skip` set when the file is left
// out.  The file is opened once, never blocking (a FIFO put in its place
// since the walk would hang a blocking open or read) and not through a link
// the walk did not see; the open descriptor is checked and read, the path
// never opened again.  A plain file is read by the quick reader, any other
// by the DICOM reader (which reads the same values from a plain one).
bool read_file(reader_tools& tools, const std::string& path, bool through_link, const std::atomic<bool>& abandon,
               file_fields& out, int& skip)
{
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (through_link ? 0 : O_NOFOLLOW);
    const int fd = ::open(path.c_str(), flags);
    if (fd < 0) {
        // ELOOP: the entry became a link since the walk saw it.
        skip = static_cast<int>(errno == ELOOP ? folder_skip::not_regular : folder_skip::unreadable);
        return false;
    }
    struct stat st{};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (!regular) {
        ::close(fd);
        skip = static_cast<int>(folder_skip::not_regular);
        return false;
    }
    // The name's bytes are kept whatever its code page, so the file is found again.
    out.path = path_from_native(path);
    if (tools.file &&
        read_scan_header(fd, static_cast<std::uint64_t>(st.st_size), tools.buffer, abandon, tools.header)) {
        ::close(fd);
        quick_values values{tools.header, *tools.manager};
        return take_fields(values, out, skip);
    }
    dicom_file* f = tools.file.get();
    const bool loaded = f && f->load_header_from(fd, out.path, &abandon);
    ::close(fd);
    if (!loaded) {
        skip = static_cast<int>(folder_skip::not_dicom);
        return false;
    }
    if (!f->has_pixel_data()) {
        skip = static_cast<int>(folder_skip::no_pixel_data);
        return false;
    }
    loaded_values values{*f};
    return take_fields(values, out, skip);
}

// A walked folder's name, only ever shown (the progress), from its bytes.
std::shared_ptr<const std::wstring> shown_folder(const std::string& folder)
{
    return std::make_shared<const std::wstring>(path_display_text(path_from_native(folder)));
}

// How far the readers may run ahead of the applied entries (bounds memory).
constexpr std::size_t read_ahead = 4096;
// Files the walk hands on at a time at most (see walk), and a reader takes
// at a time at most (see run_reader).
constexpr std::size_t hand_on_count = 64;
constexpr std::size_t files_taken_at_once = 8;
// The readers a scan starts at most, whatever it is told (see readers_run).
constexpr int most_readers = 4;
// Entries the applying thread takes out at a time at most (see apply_all).
constexpr std::size_t applied_at_once = 256;

// The threads working for scans, process-wide.  Made once and never
// destroyed: a thread may still leave it while the program's statics go.
struct scan_thread_count
{
    std::mutex lock;
    std::condition_variable none_left;
    int live = 0; // guarded by `lock`
};

scan_thread_count& scan_threads()
{
    static auto* const count = new scan_thread_count;
    return *count;
}

} // namespace

struct folder_scan::state
{
    // The owner and the caller's cancel flag are used on run's thread only:
    // the walk and the readers may outlive run (see `running`).
    const folder_scan& owner;
    const std::atomic<bool>& cancel;
    std::shared_ptr<dicom_manager> manager;
    folder_scan_result result;
    std::int64_t next_patient = 1, next_study = 1, next_series = 1, next_image = 1;
    struct study_entry
    {
        std::shared_ptr<db::patient_base> patient;
        std::shared_ptr<db::study_base> study;
        std::unordered_map<std::wstring, std::shared_ptr<db::series_base>> series;
    };
    std::unordered_map<std::wstring, study_entry> studies;
    std::unordered_set<std::wstring> patient_ids;
    std::chrono::steady_clock::time_point last_progress{};
    std::wstring current_folder;

    // The pipeline between the walk, the readers and the applying thread.
    // `entries` only grows (a deque keeps references to its elements valid);
    // everything in it and the counters below are guarded by `lock`.
    // Two conditions, so that a step wakes only who can act on it: `work`
    // (the readers: files to read, room to read ahead, the walk's or the
    // scan's end) and `changed` (the applying thread: the entry it waits for
    // ready, the walk's end; run's end: a thread ended).  A step wakes no
    // more readers than are waiting and no more than the files there are
    // keep busy (one for every files_taken_at_once), and the applying thread
    // only when the entry it waits for is ready: woken for every step, or
    // all at once for a folder of three files, readers beyond a few spent the
    // scan in futex wake-ups and taking the lock in turn to find nothing to do
    // (on small folders eight readers took four times as long as four).
    std::mutex lock;
    std::condition_variable work;
    std::condition_variable changed;
    std::deque<walk_entry> entries;
    bool walk_done = false;
    std::size_t next_to_read = 0;
    std::size_t applied = 0;
    std::size_t unread_files = 0; // files in `entries` no reader has taken
    int readers_waiting = 0;      // readers waiting on `work`
    int readers_woken = 0;        // of them, woken and not yet up
    // The entry the applying thread waits for; none (npos) while it applies.
    std::size_t apply_waits_for = std::size_t(-1);
    // Whether some reader waits for files, read by the walk without the lock
    // (a hint: the walk then hands on what it holds at each folder's end).
    std::atomic<bool> a_reader_waits{false};
    std::atomic<bool> stop{false};
    std::set<file_key> folders_seen;    // the walk's own
    std::vector<walk_entry> walk_held;  // the walk's own: entries not yet handed on
    std::size_t walk_held_files = 0;    // the walk's own: files among them

    int running = 0; // walk and reader threads not yet ended, guarded by `lock`

    explicit state(const folder_scan& o, const std::atomic<bool>& c) : owner(o), cancel(c), manager(o.m_manager) {}

    bool stopping() const { return stop.load(); }

    // How many more waiting readers the files they may take now keep busy;
    // counted as woken.  Under `lock`; the caller then notifies `work` as
    // many times, after letting the lock go.
    int claim_readers_to_wake()
    {
        const std::size_t room = applied + read_ahead > next_to_read ? applied + read_ahead - next_to_read : 0;
        const std::size_t files = std::min(unread_files, room);
        const std::size_t busy_readers = (files + files_taken_at_once - 1) / files_taken_at_once;
        const int idle = std::max(readers_waiting - readers_woken, 0);
        const int wake = static_cast<int>(std::min<std::size_t>(busy_readers, static_cast<std::size_t>(idle)));
        readers_woken += wake;
        return wake;
    }

    void wake_readers(int count)
    {
        for (int i = 0; i < count; ++i)
            work.notify_one();
    }

    // Whether the entry the applying thread waits for is ready; it is then
    // counted as woken.  Under `lock`.
    bool claim_applying_wake()
    {
        if (apply_waits_for >= entries.size() || !entries[apply_waits_for].ready)
            return false;
        apply_waits_for = std::size_t(-1);
        return true;
    }

    // Called by each walk or reader thread as its last step.
    void thread_ended()
    {
        {
            std::lock_guard guard(lock);
            --running;
        }
        changed.notify_all();
    }

    // The caller's cancel, seen on run's thread: the other threads stop too.
    bool cancelled()
    {
        if (!cancel.load())
            return false;
        result.cancelled = true;
        stop = true;
        work.notify_all();
        changed.notify_all();
        return true;
    }

    void skip(int reason) { ++result.skipped[reason]; }

    void progress(bool force)
    {
        if (!owner.m_progress)
            return;
        auto now = std::chrono::steady_clock::now();
        if (!force && now - last_progress < std::chrono::milliseconds(100))
            return;
        last_progress = now;
        owner.m_progress(current_folder, result.found);
    }

    std::wstring generated_patient_id()
    {
        std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        // The numbers unpadded, as the identifier has always been written.
        wchar_t text[96];
        std::swprintf(text, 96, L"NoPatientID - %d-%d-%d-%dh%dm%ds", local.tm_year + 1900, local.tm_mon + 1,
                      local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
        std::wstring candidate = text;
        for (int counter = 2; patient_ids.count(candidate); ++counter)
            candidate = std::wstring(text) + L"-" + std::to_wstring(counter);
        return candidate;
    }

    // ---- the walk (its own thread) ----

    // Hands on what the walk holds, in its order: its files wake as many
    // waiting readers as they keep busy, and the applying thread is woken
    // when the entry it waits for is among them.
    void hand_on()
    {
        if (walk_held.empty())
            return;
        int readers = 0;
        bool applying = false;
        {
            std::lock_guard guard(lock);
            for (walk_entry& e : walk_held) {
                unread_files += e.is_file ? 1 : 0;
                entries.push_back(std::move(e));
            }
            readers = claim_readers_to_wake();
            applying = claim_applying_wake();
        }
        walk_held.clear();
        walk_held_files = 0;
        wake_readers(readers);
        if (applying)
            changed.notify_one();
    }

    // Holds `entry` to hand on with others: at hand_on_count entries, and at a
    // folder's end while a reader waits for files and a reader's share of
    // files is held (see walk).
    void hold(walk_entry entry)
    {
        walk_held_files += entry.is_file ? 1 : 0;
        walk_held.push_back(std::move(entry));
        if (walk_held.size() >= hand_on_count)
            hand_on();
    }

    static walk_entry skip_entry(const std::shared_ptr<const std::wstring>& folder, folder_skip reason)
    {
        walk_entry e;
        e.folder = folder;
        e.skip = static_cast<int>(reason);
        e.ready = true;
        return e;
    }

    void hold_skip(const std::shared_ptr<const std::wstring>& folder, folder_skip reason)
    {
        hold(skip_entry(folder, reason));
    }

    void walk(const std::string& folder, const std::shared_ptr<const std::wstring>& parent)
    {
        if (stopping())
            return;
        if (folder.size() >= PATH_MAX) {
            hold_skip(parent, folder_skip::path_too_long);
            return;
        }
        struct stat st{};
        if (::stat(folder.c_str(), &st) != 0) {
            hold_skip(parent, folder_skip::folder_unreadable);
            return;
        }
        if (!folders_seen.insert({st.st_dev, st.st_ino}).second) {
            hold_skip(parent, folder_skip::folder_seen);
            return;
        }
        auto wide_folder = shown_folder(folder);
        {
            walk_entry entered;
            entered.folder = wide_folder;
            entered.ready = true;
            hold(std::move(entered));
        }
        DIR* dir = ::opendir(folder.c_str());
        if (!dir) {
            hold_skip(wide_folder, folder_skip::folder_unreadable);
            return;
        }
        struct listed
        {
            std::string name;
            unsigned char type; // as the folder's listing says (DT_UNKNOWN when it does not)
        };
        std::vector<listed> names;
        while (dirent* e = ::readdir(dir)) {
            std::string name = e->d_name;
            if (name.empty() || name.back() == '.')
                continue;
            names.push_back({std::move(name), e->d_type});
        }
        ::closedir(dir);
        std::sort(names.begin(), names.end(), [](const listed& a, const listed& b) { return a.name < b.name; });
        const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
        // Entries are handed on many at a time, across folders (the lock
        // taken once for them all, and readers woken once): when the walk
        // holds hand_on_count of them, and at the end of a folder while a
        // reader waits for files and the walk holds a reader's share (a
        // reader woken for each folder of three files made as many wake-ups
        // as folders).
        for (const auto& [name, type] : names) {
            if (stopping())
                return;
            std::string path = prefix + name;
            if (path.size() >= PATH_MAX) {
                hold(skip_entry(wide_folder, folder_skip::path_too_long));
                continue;
            }
            if (type == DT_REG) {
                // A plain file and no link, as the listing says: the
                // reader checks what it opens again, so no stat here.
                walk_entry file;
                file.folder = wide_folder;
                file.path = std::move(path);
                file.is_file = true;
                hold(std::move(file));
                continue;
            }
            struct stat entry{};
            if (::stat(path.c_str(), &entry) != 0) {
                // A dangling link or a file that vanished.
                hold(skip_entry(wide_folder, folder_skip::unreadable));
                continue;
            }
            if (S_ISDIR(entry.st_mode)) {
                walk(path, wide_folder);
                continue;
            }
            if (!S_ISREG(entry.st_mode)) {
                // FIFO, device, socket: never opened.
                hold(skip_entry(wide_folder, folder_skip::not_regular));
                continue;
            }
            struct stat own{};
            walk_entry file;
            file.folder = wide_folder;
            file.through_link = ::lstat(path.c_str(), &own) == 0 && S_ISLNK(own.st_mode);
            file.path = std::move(path);
            file.is_file = true;
            hold(std::move(file));
        }
        if (walk_held_files >= files_taken_at_once && a_reader_waits.load(std::memory_order_relaxed))
            hand_on();
    }

    void run_walk(const std::string& root)
    {
        walk(root, shown_folder(root));
        hand_on();
        {
            std::lock_guard guard(lock);
            walk_done = true;
        }
        work.notify_all();
        changed.notify_all();
    }

    // ---- the readers ----

    // Takes the next file to read; null when there is none left (or the
    // scan stops).  Under `lock`, which a wait lets go.
    walk_entry* take(std::unique_lock<std::mutex>& guard, bool wait)
    {
        for (;;) {
            while (next_to_read < entries.size() && !entries[next_to_read].is_file)
                ++next_to_read;
            if (stopping())
                return nullptr;
            if (next_to_read < entries.size() && next_to_read < applied + read_ahead) {
                --unread_files;
                return &entries[next_to_read++];
            }
            if (!wait || (walk_done && next_to_read >= entries.size()))
                return nullptr;
            ++readers_waiting;
            a_reader_waits.store(true, std::memory_order_relaxed);
            work.wait(guard);
            --readers_waiting;
            readers_woken = std::max(readers_woken - 1, 0);
            a_reader_waits.store(readers_waiting > 0, std::memory_order_relaxed);
        }
    }

    // What a reader found in one file, kept until it is settled.
    struct file_read
    {
        walk_entry* entry = nullptr;
        std::unique_ptr<file_fields> fields; // null when the file is left out
        int skip = -1;
    };

    // Reads `entry`'s file, without the lock.
    file_read read_one(reader_tools& tools, walk_entry& entry)
    {
        file_read out;
        out.entry = &entry;
        auto fields = std::make_unique<file_fields>();
        if (!tools.file)
            out.skip = static_cast<int>(folder_skip::not_dicom);
        else if (read_file(tools, entry.path, entry.through_link, stop, *fields, out.skip))
            out.fields = std::move(fields);
        return out;
    }

    // Makes a read file's entry ready to apply.  Under `lock`.
    static void settle(file_read& read)
    {
        if (read.fields)
            read.entry->fields = std::move(read.fields);
        else
            read.entry->skip = read.skip;
        read.entry->ready = true;
    }

    void run_reader()
    {
        reader_tools tools{manager->create_file(), manager.get(), {}, {}};
        // A few files taken at a time, and made ready together: the lock
        // once for them all, and the applying thread woken once at most.
        std::vector<walk_entry*> batch;
        std::vector<file_read> read;
        std::unique_lock guard(lock);
        while (walk_entry* first = take(guard, true)) {
            batch.assign(1, first);
            while (batch.size() < files_taken_at_once)
                if (walk_entry* next = take(guard, false))
                    batch.push_back(next);
                else
                    break;
            guard.unlock();
            read.clear();
            for (walk_entry* entry : batch)
                read.push_back(read_one(tools, *entry));
            guard.lock();
            for (file_read& r : read)
                settle(r);
            if (claim_applying_wake()) {
                guard.unlock();
                changed.notify_one();
                guard.lock();
            }
        }
    }

    // ---- applying, in walk order (the caller's thread) ----

    void apply(file_fields& fields)
    {
        auto found_study = studies.find(fields.study_uid);
        if (found_study == studies.end()) {
            std::wstring patient_id = fields.patient_id;
            if (patient_id.empty())
                patient_id = generated_patient_id();
            study_entry entry;
            entry.patient = db::patient_base::create();
            entry.patient->header().pair1_text = owner.m_source_uid;
            entry.patient->header().value = next_patient++;
            entry.study = db::study_base::create();
            entry.study->set_parent(entry.patient);
            entry.study->header().value = next_study++;
            result.patients.push_back(entry.patient);

            auto& study = *entry.study;
            study.header().id = fields.study_uid;
            if (fields.study_date.is_valid())
                study.study_date = fields.study_date;
            study.accession_number = fields.accession_number;
            study.study_id = fields.study_id;
            study.description = fields.study_description;
            study.patient_age = fields.patient_age;
            study.series_count = 0;
            study.image_count = 0;
            study.report_count = 0;
            study.modalities = fields.modality;
            study.institution = fields.institution;

            auto& patient = *entry.patient;
            patient.header().id = patient_id;
            person_name_group alphabetic, ideographic, phonetic;
            parse_person_name(fields.patient_name, alphabetic, ideographic, phonetic);
            patient.name_alphabetic = join_names(alphabetic);
            patient.name_ideographic = join_names(ideographic);
            patient.name_phonetic = join_names(phonetic);
            patient.birth_date = fields.birth_date;
            patient.sex = fields.sex;
            patient.study_count = 1;
            patient.series_count = 0;
            patient.image_count = 0;
            patient.report_count = 0;
            patient_ids.insert(patient_id);
            found_study = studies.emplace(fields.study_uid, std::move(entry)).first;
        }
        study_entry& entry = found_study->second;

        auto found_series = entry.series.find(fields.series_uid);
        if (found_series == entry.series.end()) {
            ++entry.study->series_count;
            auto series = db::series_base::create();
            series->set_parent(entry.study);
            series->header().value = next_series++;
            series->header().id = fields.series_uid;
            series->modality = fields.modality;
            series->series_number = fields.series_number;
            series->description = fields.series_description;
            series->body_part = fields.body_part;
            series->station_name = fields.station_name;
            series->series_date = fields.series_date;
            series->image_count = 0;
            series->report_count = 0;
            const std::string path = native_path(fields.path);
            const std::size_t slash = path.rfind('/');
            const std::string spr = path.substr(0, slash == std::string::npos ? 0 : slash) + "/" +
                                    to_utf8(fields.series_uid) + ".spr";
            struct stat spr_stat{};
            if (::stat(spr.c_str(), &spr_stat) == 0) {
                series->has_properties = 1;
                series->properties_file = path_from_native(spr);
            }
            found_series = entry.series.emplace(fields.series_uid, series).first;
        }
        auto& series = found_series->second;

        ++entry.study->image_count;
        ++series->image_count;
        ++result.found;
        auto image = db::image_base::create();
        image->set_parent(series);
        image->header().value = next_image++;
        image->header().id = fields.sop_uid;
        if (!fields.instance.empty())
            image->instance_number = wstring_to_int(fields.instance);
        image->sop_class_uid = fields.sop_class_uid;
        if (!fields.acquisition.empty())
            image->acquisition_number = wstring_to_int(fields.acquisition);
        if (fields.has_columns)
            image->columns = fields.columns;
        if (fields.has_rows)
            image->rows = fields.rows;
        if (!fields.slice.empty())
            image->slice_location = static_cast<float>(wstring_to_double(fields.slice));
        image->file_path = fields.path;
        series->has_reference_image = 1;
        series->reference_file = image->file_path;
    }

    // Applies every entry in walk order; with no reader thread it reads the
    // files itself.
    void apply_all(bool read_here)
    {
        reader_tools own_tools{read_here ? manager->create_file() : nullptr, manager.get(), {}, {}};
        // The entries ready in order are taken out together (the lock once
        // for them all) and applied one by one.
        std::vector<walk_entry> batch;
        std::size_t in_batch = 0;
        for (std::size_t index = 0;; ++index) {
            if (cancelled())
                return;
            if (in_batch == batch.size()) {
                batch.clear();
                in_batch = 0;
                std::unique_lock guard(lock);
                for (;;) {
                    if (index < entries.size() && entries[index].ready)
                        break;
                    if (walk_done && index >= entries.size())
                        return;
                    if (cancelled())
                        return;
                    if (read_here && index < entries.size() && next_to_read <= index) {
                        if (walk_entry* own = take(guard, false)) {
                            guard.unlock();
                            file_read read = read_one(own_tools, *own);
                            guard.lock();
                            settle(read);
                        }
                        continue;
                    }
                    // Woken when the entry waited for is ready, or the walk
                    // ends; the time-out only lets a cancel and the progress
                    // through.
                    apply_waits_for = index;
                    changed.wait_for(guard, std::chrono::milliseconds(50));
                    apply_waits_for = std::size_t(-1);
                    guard.unlock();
                    progress(false);
                    guard.lock();
                }
                for (std::size_t i = index; i < entries.size() && entries[i].ready && batch.size() < applied_at_once;
                     ++i)
                    batch.push_back(std::move(entries[i]));
                applied = index + batch.size();
                // Readers held back by the read-ahead may go on, as many as
                // the room made keeps busy.
                const int readers = claim_readers_to_wake();
                guard.unlock();
                wake_readers(readers);
            }
            walk_entry& entry = batch[in_batch++];
            if (!entry.is_file) {
                if (entry.folder)
                    current_folder = *entry.folder;
                if (entry.skip >= 0)
                    skip(entry.skip);
                else
                    progress(false);
                continue;
            }
            current_folder = *entry.folder;
            if (entry.skip >= 0) {
                skip(entry.skip);
                continue;
            }
            apply(*entry.fields);
            if (owner.m_added)
                owner.m_added(result.found);
            progress(false);
        }
    }

    // Images by instance number (walk order among equals), and the studies'
    // summary texts from their series.
    void finish()
    {
        for (auto& [uid, entry] : studies) {
            std::list<std::wstring> modalities, body_parts, stations;
            auto add_once = [](std::list<std::wstring>& list, const std::wstring& text) {
                if (std::find(list.begin(), list.end(), text) == list.end())
                    list.push_back(text);
            };
            for (const auto& child : entry.study->children()) {
                auto series = std::dynamic_pointer_cast<db::series_base>(child);
                if (!series)
                    continue;
                add_once(modalities, series->modality);
                add_once(body_parts, series->body_part);
                add_once(stations, series->station_name);
                std::vector<std::shared_ptr<db::image_base>> images;
                for (const auto& image : series->children())
                    if (auto i = std::dynamic_pointer_cast<db::image_base>(image))
                        images.push_back(i);
                if (images.size() < 2)
                    continue;
                std::stable_sort(images.begin(), images.end(), [](const auto& a, const auto& b) {
                    return a->instance_number < b->instance_number;
                });
                series->remove_children();
                for (auto& i : images)
                    i->set_parent(series);
            }
            entry.study->set_modalities(modalities);
            entry.study->set_body_parts(body_parts);
            entry.study->set_station_names(stations);
        }
    }
};

folder_scan::folder_scan(std::shared_ptr<dicom_manager> manager, std::wstring source_uid)
    : m_manager(std::move(manager)), m_source_uid(std::move(source_uid))
{
}

folder_scan::~folder_scan() = default;

void folder_scan::set_progress(progress_function progress)
{
    m_progress = std::move(progress);
}

void folder_scan::set_added(added_function added)
{
    m_added = std::move(added);
}

void folder_scan::set_result(result_function result)
{
    m_result = std::move(result);
}

void folder_scan::set_readers(int readers)
{
    m_readers = readers < 0 ? 0 : readers;
}

int folder_scan::chosen_readers()
{
    // One reader per core the process may use, four at most: the walk and
    // the applying thread are one each, and beyond four readers they feed
    // no more files (about a fifth of a file's time is theirs), while more
    // readers only take turns with each other.  Counting the other
    // programs' load as well left a busy desktop with one reader, two to
    // three times slower than four beside the same neighbours.
    return std::clamp(core::usable_cores(), 1, most_readers);
}

int folder_scan::readers_run(int asked)
{
    // The applying thread takes about a fifth of a file's time, in walk
    // order, on one thread: four readers keep it busy, and a fifth reader or
    // more can only wait for it.  Worse, every thread beyond the free cores
    // takes its turn from the applying thread (on three cores with eight
    // readers it waited for a core a third of the scan, for a reader's file
    // a tenth) and from the reader holding the file it waits for: on small
    // folders six readers took 1.2 and eight 1.3 to 1.5 times as long as
    // four or five, on a quiet machine and beside busy ones alike.
    return std::min(asked > 0 ? asked : chosen_readers(), most_readers);
}

folder_scan_result folder_scan::run(const std::wstring& folder, const std::atomic<bool>& cancel)
{
    // Shared with the walk and the readers, which may outlive this call.
    auto shared = std::make_shared<state>(*this, cancel);
    state& s = *shared;
    s.current_folder = path_display_text(folder);
    const std::string root = native_path(folder);
    const int wanted = readers_run(m_readers);

    std::vector<std::thread> threads;
    auto start = [&](auto body) {
        {
            std::lock_guard guard(s.lock);
            ++s.running;
        }
        try {
            // The pass ends last, after the thread's share of the state.
            threads.emplace_back([pass = folder_scan_thread_pass(), shared, body]() mutable {
                body(*shared);
                shared->thread_ended();
                shared.reset();
            });
            return true;
        }
        catch (const std::system_error&) {
            std::lock_guard guard(s.lock);
            --s.running;
            return false;
        }
    };
    if (!start([root](state& own) { own.run_walk(root); }))
        s.run_walk(root); // no thread to spare: walk first, then read
    int readers = 0;
    while (readers < wanted && start([](state& own) { own.run_reader(); }))
        ++readers;
    s.apply_all(readers == 0);
    // A walk cut short by the cancel ends like one the cancel stopped.
    s.cancelled();

    // Whatever is still walking or reading stops at its next entry (a file
    // being read, at its next element); the records are complete already
    // (the threads never touch them).
    s.stop = true;
    s.work.notify_all();
    s.changed.notify_all();
    s.finish();
    s.current_folder = path_display_text(folder);
    s.progress(true);
    if (m_result)
        m_result(s.result);
    // A thread stuck in a system call (a read on a hung file system) is
    // left to end on its own; what it uses is shared with it, and it stays
    // counted (wait_for_scan_threads).
    bool ended = false;
    {
        std::unique_lock guard(s.lock);
        ended = s.changed.wait_for(guard, std::chrono::milliseconds(500), [&s] { return s.running == 0; });
    }
    for (auto& thread : threads) {
        if (ended)
            thread.join(); // past its last use of the state already
        else
            thread.detach();
    }
    return std::move(s.result);
}

folder_scan_thread_pass::folder_scan_thread_pass()
{
    auto& count = scan_threads();
    std::lock_guard guard(count.lock);
    ++count.live;
}

folder_scan_thread_pass::folder_scan_thread_pass(folder_scan_thread_pass&& other) noexcept
    : m_counted(other.m_counted)
{
    other.m_counted = false;
}

folder_scan_thread_pass::~folder_scan_thread_pass()
{
    if (!m_counted)
        return;
    auto& count = scan_threads();
    {
        std::lock_guard guard(count.lock);
        --count.live;
    }
    count.none_left.notify_all();
}

bool wait_for_scan_threads(int milliseconds)
{
    auto& count = scan_threads();
    std::unique_lock guard(count.lock);
    return count.none_left.wait_for(guard, std::chrono::milliseconds(std::max(milliseconds, 0)),
                                    [&count] { return count.live == 0; });
}

} // namespace vemi
