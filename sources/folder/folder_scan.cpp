#include "sources/folder/folder_scan.h"

#include "core/runtime/thread.h"
#include "core/text/native_path.h"
#include "core/text/text_utils.h"
#include "core/values/date_time.h"
#include "db/items/records.h"
#include "dicom/data/dicom_file.h"
#include "dicom/dicom_manager.h"
#include "dicom/text/person_name.h"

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

constexpr std::uint32_t tag_specific_charset = 0x00080005;
constexpr std::uint32_t tag_study_date = 0x00080020;
constexpr std::uint32_t tag_series_date = 0x00080021;
constexpr std::uint32_t tag_study_time = 0x00080030;
constexpr std::uint32_t tag_series_time = 0x00080031;
constexpr std::uint32_t tag_accession_number = 0x00080050;
constexpr std::uint32_t tag_modality = 0x00080060;
constexpr std::uint32_t tag_institution = 0x00080080;
constexpr std::uint32_t tag_station_name = 0x00081010;
constexpr std::uint32_t tag_study_description = 0x00081030;
constexpr std::uint32_t tag_series_description = 0x0008103E;
constexpr std::uint32_t tag_sop_class_uid = 0x00080016;
constexpr std::uint32_t tag_sop_instance_uid = 0x00080018;
constexpr std::uint32_t tag_patient_name = 0x00100010;
constexpr std::uint32_t tag_patient_id = 0x00100020;
constexpr std::uint32_t tag_birth_date = 0x00100030;
constexpr std::uint32_t tag_birth_time = 0x00100032;
constexpr std::uint32_t tag_sex = 0x00100040;
constexpr std::uint32_t tag_patient_age = 0x00101010;
constexpr std::uint32_t tag_body_part = 0x00180015;
constexpr std::uint32_t tag_study_uid = 0x0020000D;
constexpr std::uint32_t tag_series_uid = 0x0020000E;
constexpr std::uint32_t tag_study_id = 0x00200010;
constexpr std::uint32_t tag_series_number = 0x00200011;
constexpr std::uint32_t tag_acquisition_number = 0x00200012;
constexpr std::uint32_t tag_instance_number = 0x00200013;
constexpr std::uint32_t tag_slice_location = 0x00201041;
constexpr std::uint32_t tag_rows = 0x00280010;
constexpr std::uint32_t tag_columns = 0x00280011;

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
using folder_scan_parts::walk_entry;

namespace {

// Reads one file into `fields`; false with `skip` set when the file is left
// out.  The file is opened once, never blocking (a FIFO put in its place
// since the walk would hang a blocking open or read) and not through a link
// the walk did not see; the open descriptor is checked and read, the path
// never opened again.
bool read_file(dicom_file& f, const std::string& path, bool through_link, const std::atomic<bool>& abandon,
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
    const bool loaded = f.load_header_from(fd, out.path, &abandon);
    ::close(fd);
    if (!loaded) {
        skip = static_cast<int>(folder_skip::not_dicom);
        return false;
    }
    if (!f.has_pixel_data()) {
        skip = static_cast<int>(folder_skip::no_pixel_data);
        return false;
    }
    const std::wstring charset = text_of(f, tag_specific_charset, L"CS", L"");
    out.study_uid = text_of(f, tag_study_uid, L"UI", charset);
    out.series_uid = text_of(f, tag_series_uid, L"UI", charset);
    out.sop_uid = text_of(f, tag_sop_instance_uid, L"UI", charset);
    if (out.study_uid.empty() || out.series_uid.empty() || out.sop_uid.empty()) {
        skip = static_cast<int>(folder_skip::missing_uid);
        return false;
    }
    out.patient_id = text_of(f, tag_patient_id, L"LO", charset);
    out.modality = text_of(f, tag_modality, L"CS", charset);
    out.study_date = date_with_time(f, tag_study_date, tag_study_time);
    out.accession_number = text_of(f, tag_accession_number, L"SH", charset);
    out.study_id = text_of(f, tag_study_id, L"SH", charset);
    out.study_description = text_of(f, tag_study_description, L"LO", charset);
    out.patient_age = text_of(f, tag_patient_age, L"AS", charset);
    out.institution = text_of(f, tag_institution, L"LO", charset);
    out.patient_name = text_of(f, tag_patient_name, L"PN", charset);
    out.birth_date = date_with_time(f, tag_birth_date, tag_birth_time);
    out.sex = text_of(f, tag_sex, L"CS", charset);
    out.series_number = text_of(f, tag_series_number, L"IS", L"");
    out.series_description = text_of(f, tag_series_description, L"LO", charset);
    out.body_part = text_of(f, tag_body_part, L"CS", L"");
    out.station_name = text_of(f, tag_station_name, L"SH", charset);
    out.series_date = date_with_time(f, tag_series_date, tag_series_time);
    out.instance = text_of(f, tag_instance_number, L"IS", L"");
    out.sop_class_uid = text_of(f, tag_sop_class_uid, L"UI", L"");
    out.acquisition = text_of(f, tag_acquisition_number, L"IS", L"");
    out.has_columns = f.get_uint16(tag_columns, out.columns);
    out.has_rows = f.get_uint16(tag_rows, out.rows);
    out.slice = text_of(f, tag_slice_location, L"DS", L"");
    return true;
}

// A walked folder's name, only ever shown (the progress), from its bytes.
std::shared_ptr<const std::wstring> shown_folder(const std::string& folder)
{
    return std::make_shared<const std::wstring>(path_display_text(path_from_native(folder)));
}

// How far the readers may run ahead of the applied entries (bounds memory).
constexpr std::size_t read_ahead = 4096;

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
    std::mutex lock;
    std::condition_variable changed;
    std::deque<walk_entry> entries;
    bool walk_done = false;
    std::size_t next_to_read = 0;
    std::size_t applied = 0;
    std::atomic<bool> stop{false};
    std::set<file_key> folders_seen; // the walk's own

    int running = 0; // walk and reader threads not yet ended, guarded by `lock`

    explicit state(const folder_scan& o, const std::atomic<bool>& c) : owner(o), cancel(c), manager(o.m_manager) {}

    bool stopping() const { return stop.load(); }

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

    void push(walk_entry entry)
    {
        {
            std::lock_guard guard(lock);
            entries.push_back(std::move(entry));
        }
        changed.notify_all();
    }

    void push_skip(const std::shared_ptr<const std::wstring>& folder, folder_skip reason)
    {
        walk_entry e;
        e.folder = folder;
        e.skip = static_cast<int>(reason);
        e.ready = true;
        push(std::move(e));
    }

    void walk(const std::string& folder, const std::shared_ptr<const std::wstring>& parent)
    {
        if (stopping())
            return;
        if (folder.size() >= PATH_MAX) {
            push_skip(parent, folder_skip::path_too_long);
            return;
        }
        struct stat st{};
        if (::stat(folder.c_str(), &st) != 0) {
            push_skip(parent, folder_skip::folder_unreadable);
            return;
        }
        if (!folders_seen.insert({st.st_dev, st.st_ino}).second) {
            push_skip(parent, folder_skip::folder_seen);
            return;
        }
        auto wide_folder = shown_folder(folder);
        {
            walk_entry entered;
            entered.folder = wide_folder;
            entered.ready = true;
            push(std::move(entered));
        }
        DIR* dir = ::opendir(folder.c_str());
        if (!dir) {
            push_skip(wide_folder, folder_skip::folder_unreadable);
            return;
        }
        std::vector<std::string> names;
        while (dirent* e = ::readdir(dir)) {
            std::string name = e->d_name;
            if (name.empty() || name.back() == '.')
                continue;
            names.push_back(std::move(name));
        }
        ::closedir(dir);
        std::sort(names.begin(), names.end());
        const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
        for (const auto& name : names) {
            if (stopping())
                return;
            std::string path = prefix + name;
            if (path.size() >= PATH_MAX) {
                push_skip(wide_folder, folder_skip::path_too_long);
                continue;
            }
            struct stat entry{};
            if (::stat(path.c_str(), &entry) != 0) {
                // A dangling link or a file that vanished.
                push_skip(wide_folder, folder_skip::unreadable);
                continue;
            }
            if (S_ISDIR(entry.st_mode)) {
                walk(path, wide_folder);
                continue;
            }
            if (!S_ISREG(entry.st_mode)) {
                // FIFO, device, socket: never opened.
                push_skip(wide_folder, folder_skip::not_regular);
                continue;
            }
            struct stat own{};
            walk_entry file;
            file.folder = wide_folder;
            file.through_link = ::lstat(path.c_str(), &own) == 0 && S_ISLNK(own.st_mode);
            file.path = std::move(path);
            file.is_file = true;
            push(std::move(file));
        }
    }

    void run_walk(const std::string& root)
    {
        walk(root, shown_folder(root));
        {
            std::lock_guard guard(lock);
            walk_done = true;
        }
        changed.notify_all();
    }

    // ---- the readers ----

    // Takes the next file to read; null when there is none left (or the scan stops).
    walk_entry* take(std::unique_lock<std::mutex>& guard, bool wait)
    {
        for (;;) {
            while (next_to_read < entries.size() && !entries[next_to_read].is_file)
                ++next_to_read;
            if (stopping())
                return nullptr;
            if (next_to_read < entries.size() && next_to_read < applied + read_ahead)
                return &entries[next_to_read++];
            if (!wait || (walk_done && next_to_read >= entries.size()))
                return nullptr;
            changed.wait(guard);
        }
    }

    void read_entry(dicom_file* f, walk_entry& entry)
    {
        auto fields = std::make_unique<file_fields>();
        int reason = -1;
        bool ok = f && read_file(*f, entry.path, entry.through_link, stop, *fields, reason);
        if (!f)
            reason = static_cast<int>(folder_skip::not_dicom);
        {
            std::lock_guard guard(lock);
            if (ok)
                entry.fields = std::move(fields);
            else
                entry.skip = reason;
            entry.ready = true;
        }
        changed.notify_all();
    }

    void run_reader()
    {
        auto f = manager->create_file();
        std::unique_lock guard(lock);
        while (walk_entry* entry = take(guard, true)) {
            guard.unlock();
            read_entry(f.get(), *entry);
            guard.lock();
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
        std::shared_ptr<dicom_file> own_file = read_here ? manager->create_file() : nullptr;
        for (std::size_t index = 0;; ++index) {
            if (cancelled())
                return;
            walk_entry entry;
            {
                std::unique_lock guard(lock);
                for (;;) {
                    if (index < entries.size() && entries[index].ready)
                        break;
                    if (walk_done && index >= entries.size())
                        return;
                    if (cancelled())
                        return;
                    if (read_here && index < entries.size() && next_to_read <= index) {
                        walk_entry* own = take(guard, false);
                        if (own) {
                            guard.unlock();
                            read_entry(own_file.get(), *own);
                            guard.lock();
                        }
                        continue;
                    }
                    // Woken by every read and every walk step; the time-out
                    // only lets a cancel and the progress through.
                    changed.wait_for(guard, std::chrono::milliseconds(50));
                    guard.unlock();
                    progress(false);
                    guard.lock();
                }
                entry = std::move(entries[index]);
                applied = index + 1;
            }
            changed.notify_all();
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

folder_scan_result folder_scan::run(const std::wstring& folder, const std::atomic<bool>& cancel)
{
    // Shared with the walk and the readers, which may outlive this call.
    auto shared = std::make_shared<state>(*this, cancel);
    state& s = *shared;
    s.current_folder = path_display_text(folder);
    const std::string root = native_path(folder);
    const int wanted = m_readers > 0 ? m_readers : core::usable_cores();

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
