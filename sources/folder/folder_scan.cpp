#include "sources/folder/folder_scan.h"

#include "core/text/text_utils.h"
#include "core/values/date_time.h"
#include "db/items/records.h"
#include "dicom/data/dicom_file.h"
#include "dicom/dicom_manager.h"
#include "dicom/text/person_name.h"

#include <algorithm>
#include <chrono>
#include <climits>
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

struct file_key
{
    dev_t device;
    ino_t inode;
    bool operator<(const file_key& o) const { return device != o.device ? device < o.device : inode < o.inode; }
};

} // namespace

struct folder_scan::state
{
    const folder_scan& owner;
    const std::atomic<bool>& cancel;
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
    std::set<file_key> folders_seen;
    std::chrono::steady_clock::time_point last_progress{};

    void skip(folder_skip reason) { ++result.skipped[static_cast<int>(reason)]; }

    void progress(const std::wstring& folder, bool force)
    {
        if (!owner.m_progress)
            return;
        auto now = std::chrono::steady_clock::now();
        if (!force && now - last_progress < std::chrono::milliseconds(100))
            return;
        last_progress = now;
        owner.m_progress(folder, result.found);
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

    bool add_file(const std::string& path)
    {
        // Regular files only, never opened blocking (a FIFO would hang).
        int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            skip(folder_skip::unreadable);
            return false;
        }
        struct stat st{};
        const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
        ::close(fd);
        if (!regular) {
            skip(folder_skip::not_regular);
            return false;
        }
        auto f = owner.m_manager->create_file();
        const std::wstring wide_path = from_utf8(path);
        if (!f || !f->load(wide_path, 0, 0)) {
            skip(folder_skip::not_dicom);
            return false;
        }
        if (!f->has_pixel_data()) {
            skip(folder_skip::no_pixel_data);
            return false;
        }
        const std::wstring charset = text_of(*f, tag_specific_charset, L"CS", L"");
        std::wstring patient_id = text_of(*f, tag_patient_id, L"LO", charset);
        const std::wstring study_uid = text_of(*f, tag_study_uid, L"UI", charset);
        const std::wstring series_uid = text_of(*f, tag_series_uid, L"UI", charset);
        const std::wstring sop_uid = text_of(*f, tag_sop_instance_uid, L"UI", charset);
        const std::wstring modality = text_of(*f, tag_modality, L"CS", charset);
        if (study_uid.empty() || series_uid.empty() || sop_uid.empty()) {
            skip(folder_skip::missing_uid);
            return false;
        }

        auto found_study = studies.find(study_uid);
        if (found_study == studies.end()) {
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
            study.header().id = study_uid;
            core::date_time study_date = date_with_time(*f, tag_study_date, tag_study_time);
            if (study_date.is_valid())
                study.study_date = study_date;
            study.accession_number = text_of(*f, tag_accession_number, L"SH", charset);
            study.study_id = text_of(*f, tag_study_id, L"SH", charset);
            study.description = text_of(*f, tag_study_description, L"LO", charset);
            study.patient_age = text_of(*f, tag_patient_age, L"AS", charset);
            study.series_count = 0;
            study.image_count = 0;
            study.report_count = 0;
            study.modalities = modality;
            study.institution = text_of(*f, tag_institution, L"LO", charset);

            auto& patient = *entry.patient;
            patient.header().id = patient_id;
            person_name_group alphabetic, ideographic, phonetic;
            parse_person_name(text_of(*f, tag_patient_name, L"PN", charset), alphabetic, ideographic, phonetic);
            patient.name_alphabetic = join_names(alphabetic);
            patient.name_ideographic = join_names(ideographic);
            patient.name_phonetic = join_names(phonetic);
            patient.birth_date = date_with_time(*f, tag_birth_date, tag_birth_time);
            patient.sex = text_of(*f, tag_sex, L"CS", charset);
            patient.study_count = 1;
            patient.series_count = 0;
            patient.image_count = 0;
            patient.report_count = 0;
            patient_ids.insert(patient_id);
            found_study = studies.emplace(study_uid, std::move(entry)).first;
        }
        study_entry& entry = found_study->second;

        auto found_series = entry.series.find(series_uid);
        if (found_series == entry.series.end()) {
            ++entry.study->series_count;
            auto series = db::series_base::create();
            series->set_parent(entry.study);
            series->header().value = next_series++;
            series->header().id = series_uid;
            series->modality = modality;
            series->series_number = text_of(*f, tag_series_number, L"IS", L"");
            series->description = text_of(*f, tag_series_description, L"LO", charset);
            series->body_part = text_of(*f, tag_body_part, L"CS", L"");
            series->station_name = text_of(*f, tag_station_name, L"SH", charset);
            series->series_date = date_with_time(*f, tag_series_date, tag_series_time);
            series->image_count = 0;
            series->report_count = 0;
            const std::size_t slash = path.rfind('/');
            const std::string spr = path.substr(0, slash == std::string::npos ? 0 : slash) + "/" +
                                    to_utf8(series_uid) + ".spr";
            struct stat spr_stat{};
            if (::stat(spr.c_str(), &spr_stat) == 0) {
                series->has_properties = 1;
                series->properties_file = from_utf8(spr);
            }
            found_series = entry.series.emplace(series_uid, series).first;
        }
        auto& series = found_series->second;

        ++entry.study->image_count;
        ++series->image_count;
        ++result.found;
        auto image = db::image_base::create();
        image->set_parent(series);
        image->header().value = next_image++;
        image->header().id = sop_uid;
        const std::wstring instance = text_of(*f, tag_instance_number, L"IS", L"");
        if (!instance.empty())
            image->instance_number = wstring_to_int(instance);
        image->sop_class_uid = text_of(*f, tag_sop_class_uid, L"UI", L"");
        const std::wstring acquisition = text_of(*f, tag_acquisition_number, L"IS", L"");
        if (!acquisition.empty())
            image->acquisition_number = wstring_to_int(acquisition);
        std::uint16_t value = 0;
        if (f->get_uint16(tag_columns, value))
            image->columns = value;
        value = 0;
        if (f->get_uint16(tag_rows, value))
            image->rows = value;
        const std::wstring slice = text_of(*f, tag_slice_location, L"DS", L"");
        if (!slice.empty())
            image->slice_location = static_cast<float>(wstring_to_double(slice));
        image->file_path = f->get_path();
        series->has_reference_image = 1;
        series->reference_file = image->file_path;
        return true;
    }

    void walk(const std::string& folder)
    {
        if (cancel.load())
            return;
        if (folder.size() >= PATH_MAX) {
            skip(folder_skip::path_too_long);
            return;
        }
        struct stat st{};
        if (::stat(folder.c_str(), &st) != 0) {
            skip(folder_skip::folder_unreadable);
            return;
        }
        if (!folders_seen.insert({st.st_dev, st.st_ino}).second) {
            skip(folder_skip::folder_seen);
            return;
        }
        const std::wstring wide_folder = from_utf8(folder);
        progress(wide_folder, false);
        DIR* dir = ::opendir(folder.c_str());
        if (!dir) {
            skip(folder_skip::folder_unreadable);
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
            if (cancel.load()) {
                result.cancelled = true;
                return;
            }
            const std::string path = prefix + name;
            if (path.size() >= PATH_MAX) {
                skip(folder_skip::path_too_long);
                continue;
            }
            struct stat entry{};
            if (::stat(path.c_str(), &entry) != 0) {
                // A dangling link or a file that vanished.
                skip(folder_skip::unreadable);
                continue;
            }
            if (S_ISDIR(entry.st_mode)) {
                walk(path);
                continue;
            }
            if (add_file(path))
                progress(wide_folder, false);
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

folder_scan_result folder_scan::run(const std::wstring& folder, const std::atomic<bool>& cancel)
{
    state s{*this, cancel, {}};
    s.walk(to_utf8(folder));
    if (cancel.load())
        s.result.cancelled = true;
    s.finish();
    s.progress(folder, true);
    return std::move(s.result);
}

} // namespace vemi
