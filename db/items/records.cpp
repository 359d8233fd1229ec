/*
 * Defines the field tables of the patient, study, series and image records, hands them to
 * grouped_record through record_groups, and instantiates grouped_record for all four. Each table
 * lists its groups in the order they are written to a blob, which is not bit order, so moving an
 * entry changes the byte layout, and a blob written in one order cannot be read back in another.
 * The file also joins the study's multi-valued texts and recognises an entity record, either at a
 * blob's read position by its leading kind or when held as a custom property value.
 */
#include "db/items/records.h"

#include "db/items/record_fields.h"
#include "db/items/report_base.h"

#include <algorithm>
#include <vector>

namespace vemi::db {

namespace {

// The import date and texts, in the same order in every entity record.
template <typename Record>
constexpr detail::field<Record> import_fields[] = {&Record::import_date, &Record::import_text_1,
                                                   &Record::import_text_2, &Record::import_text_3};

// ---- patient: groups in writing order ----
using patient_field = detail::field<patient_base>;
const patient_field patient_1[] = {&patient_base::charset};
const patient_field patient_2[] = {&patient_base::name_alphabetic, &patient_base::name_ideographic, &patient_base::name_phonetic};
const patient_field patient_4[] = {&patient_base::birth_date};
const patient_field patient_8[] = {&patient_base::sex};
// All four counts share bit 0x10, so they are always written, read and copied together.
const patient_field patient_10[] = {&patient_base::study_count, &patient_base::series_count, &patient_base::image_count, &patient_base::report_count};
const patient_field patient_20[] = {&patient_base::online_state};
// The import group 0x40 is written before the online state 0x20; the online state comes from
// entity_import_fields but has a group of its own, outside import_fields.
const detail::field_group<patient_base> patient_groups[] = {
    {0x1, patient_1},
    {0x2, patient_2},
    {0x4, patient_4},
    {0x8, patient_8},
    {0x10, patient_10},
    {0x40, import_fields<patient_base>},
    {0x20, patient_20},
};

// ---- study: groups in writing order ----
using study_field = detail::field<study_base>;
const study_field study_2[] = {&study_base::spare_text};
const study_field study_4[] = {&study_base::modalities};
const study_field study_8[] = {&study_base::accession_number};
const study_field study_10[] = {&study_base::study_id};
const study_field study_20[] = {&study_base::description};
const study_field study_40[] = {&study_base::body_parts};
const study_field study_80[] = {&study_base::patient_age};
const study_field study_100[] = {&study_base::study_date};
const study_field study_200[] = {&study_base::spare_number, &study_base::spare_number_text};
const study_field study_2000[] = {&study_base::report_status};
const study_field study_4000[] = {&study_base::comment};
const study_field study_8000[] = {&study_base::institution};
const study_field study_10000[] = {&study_base::station_names};
const study_field study_400[] = {&study_base::series_count, &study_base::image_count, &study_base::report_count};
// The online and spare states share bit 0x1000 and are written last.
const study_field study_1000[] = {&study_base::online_state, &study_base::spare_state};
// No entry carries 0x1, so that bit in a study's mask selects nothing; groups 0x2000 to 0x10000
// are written before 0x400.
const detail::field_group<study_base> study_groups[] = {
    {0x2, study_2},
    {0x4, study_4},
    {0x8, study_8},
    {0x10, study_10},
    {0x20, study_20},
    {0x40, study_40},
    {0x80, study_80},
    {0x100, study_100},
    {0x200, study_200},
    {0x2000, study_2000},
    {0x4000, study_4000},
    {0x8000, study_8000},
    {0x10000, study_10000},
    {0x400, study_400},
    {0x800, import_fields<study_base>},
    {0x1000, study_1000},
};

// ---- series: groups in writing order ----
using series_field = detail::field<series_base>;
const series_field series_2[] = {&series_base::spare_text};
const series_field series_4000[] = {&series_base::modality};
const series_field series_4[] = {&series_base::series_number};
const series_field series_8[] = {&series_base::description};
const series_field series_10[] = {&series_base::body_part};
const series_field series_8000[] = {&series_base::station_name};
const series_field series_20[] = {&series_base::series_date};
const series_field series_40[] = {&series_base::has_reference_image};
// The reference index and its file share one bit, so they always travel together.
const series_field series_80[] = {&series_base::reference_index, &series_base::reference_file};
const series_field series_100[] = {&series_base::has_properties};
const series_field series_200[] = {&series_base::properties_index, &series_base::properties_file};
const series_field series_400[] = {&series_base::spare_text_2};
const series_field series_800[] = {&series_base::image_count, &series_base::report_count};
const series_field series_2000[] = {&series_base::online_state};
// Modality (0x4000) is written right after the spare text and station name (0x8000) right after
// body part, so these bits sit out of numeric order.
const detail::field_group<series_base> series_groups[] = {
    {0x2, series_2},
    {0x4000, series_4000},
    {0x4, series_4},
    {0x8, series_8},
    {0x10, series_10},
    {0x8000, series_8000},
    {0x20, series_20},
    {0x40, series_40},
    {0x80, series_80},
    {0x100, series_100},
    {0x200, series_200},
    {0x400, series_400},
    {0x800, series_800},
    {0x1000, import_fields<series_base>},
    {0x2000, series_2000},
};

// ---- image: groups in writing order ----
using image_field = detail::field<image_base>;
const image_field image_1[] = {&image_base::spare_text};
const image_field image_2[] = {&image_base::instance_number};
const image_field image_4[] = {&image_base::acquisition_number};
const image_field image_8[] = {&image_base::sop_class_uid};
// Columns and rows share 0x10 and are written columns first.
const image_field image_10[] = {&image_base::columns, &image_base::rows};
const image_field image_20[] = {&image_base::slice_location};
const image_field image_40[] = {&image_base::spare_number};
const image_field image_80[] = {&image_base::spare_index, &image_base::spare_index_text};
const image_field image_100[] = {&image_base::file_index, &image_base::file_path};
const image_field image_2000[] = {&image_base::spare_number_2};
const image_field image_4000[] = {&image_base::spare_number_3, &image_base::spare_number_3_text};
const image_field image_200[] = {&image_base::spare_number_4};
const image_field image_400[] = {&image_base::spare_text_2};
const image_field image_1000[] = {&image_base::online_state};
// Groups 0x2000 and 0x4000 are written after the file group 0x100 and before 0x200 and 0x400.
const detail::field_group<image_base> image_groups[] = {
    {0x1, image_1},
    {0x2, image_2},
    {0x4, image_4},
    {0x8, image_8},
    {0x10, image_10},
    {0x20, image_20},
    {0x40, image_40},
    {0x80, image_80},
    {0x100, image_100},
    {0x2000, image_2000},
    {0x4000, image_4000},
    {0x200, image_200},
    {0x400, image_400},
    {0x800, import_fields<image_base>},
    {0x1000, image_1000},
};

// Joins the sorted texts without duplicates by ", ".
std::wstring join_unique(const std::list<std::wstring>& texts)
{
    // std::unique drops only adjacent duplicates, so the texts are sorted first to bring every
    // duplicate together.
    std::vector<std::wstring> sorted(texts.begin(), texts.end());
    std::sort(sorted.begin(), sorted.end());
    // Example: MR, CT, MR sorts to CT, MR, MR and becomes CT, MR; sorting is by wstring's
    // operator<, so case counts and mr and MR both survive.
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    std::wstring joined;
    for (const std::wstring& text : sorted) {
        // The separator goes before every text but the first, so there is none at the end; an
        // empty list gives an empty text.
        if (!joined.empty())
            joined += L", ";
        joined += text;
    }
    return joined;
}

} // namespace

template <>
std::span<const detail::field_group<patient_base>> detail::record_groups<patient_base>()
{
    // The table has static storage, so the returned span stays valid for the life of the program.
    return patient_groups;
}

template <>
std::span<const detail::field_group<study_base>> detail::record_groups<study_base>()
{
    return study_groups;
}

template <>
std::span<const detail::field_group<series_base>> detail::record_groups<series_base>()
{
    return series_groups;
}

template <>
std::span<const detail::field_group<image_base>> detail::record_groups<image_base>()
{
    return image_groups;
}

// These come after the record_groups specialisations because the instantiated members call
// record_groups<Record>(), and a specialisation must be declared before its first use.
template class grouped_record<patient_base, item_kind::patient>;
template class grouped_record<study_base, item_kind::study>;
template class grouped_record<series_base, item_kind::series>;
template class grouped_record<image_base, item_kind::image>;

void study_base::set_modalities(const std::list<std::wstring>& texts)
{
    // Only the text is replaced; the field mask is left as it is, so setting bit 0x4 is up to the
    // caller.
    modalities = join_unique(texts);
}

void study_base::set_body_parts(const std::list<std::wstring>& texts)
{
    body_parts = join_unique(texts);
}

void study_base::set_station_names(const std::list<std::wstring>& texts)
{
    station_names = join_unique(texts);
}

std::shared_ptr<item_base<wchar_t>> read_entity_record(core::blob& blob)
{
    // Remembered so the peek at the kind can be undone.
    const std::uint32_t start = blob.read_position();
    int error = 0;
    const std::int32_t kind = blob.read_int32(error);
    // Seeking back before the error check restores the position even when the kind could not be
    // read, and lets the record's own read start at the kind it peeked.
    blob.seek_read(start);
    if (error)
        return nullptr;
    std::shared_ptr<item_base<wchar_t>> record;
    switch (kind) {
    case item_kind::patient: record = patient_base::create(); break;
    case item_kind::study: record = study_base::create(); break;
    case item_kind::series: record = series_base::create(); break;
    case item_kind::image: record = image_base::create(); break;
    case item_kind::report_template: record = report_template_base::create(); break;
    case item_kind::report: record = report_base::create(); break;
    // Any other kind gives null with the read position back at the kind.
    default: return nullptr;
    }
    // Read with version -1; a record whose read fails is dropped and null returned, and the read
    // position stays wherever the failed read left it.
    return record->read(blob, -1) ? record : nullptr;
}

std::shared_ptr<item_base<wchar_t>> read_entity_record(const std::shared_ptr<custom_property_value>& value)
{
    // dynamic_pointer_cast shares ownership with value, so the record returned is the same object,
    // not a copy.
    auto record = std::dynamic_pointer_cast<item_base<wchar_t>>(value);
    if (!record)
        return nullptr;
    // Only these six kinds pass; any other item_base gives null.
    switch (record->kind()) {
    case item_kind::patient:
    case item_kind::study:
    case item_kind::series:
    case item_kind::image:
    case item_kind::report_template:
    case item_kind::report: return record;
    default: return nullptr;
    }
}

} // namespace vemi::db
