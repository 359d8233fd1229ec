#pragma once

#include "core/values/date_time.h"
#include "db/items/grouped_record.h"
#include "db/items/item_base.h"

#include <cstdint>
#include <limits>
#include <list>
#include <memory>
#include <string>

namespace vemi::db {

// The records a source describes its content with, linked patient > study >
// series > image through the item tree.  The header's id is the record's
// identifier (patient ID, study, series or SOP instance UID), its value the
// sequence number in the source, and a patient's pair 1 text the source's
// identifier.  Fields are grouped by the bits of the field mask and written
// in each class's fixed order, which is not bit order (see the .cpp tables).
//
// Not thread-safe, as every item.

// The import date and texts and the online state every entity record
// carries, each record in groups of its own bits.
struct entity_import_fields
{
    core::date_time import_date;
    std::wstring import_text_1;
    std::wstring import_text_2;
    std::wstring import_text_3;
    std::int64_t online_state = 0; // 0 online, > 0 deleted, -1 conflict
};

// Kind 0.  Groups in writing order: 0x01 charset; 0x02 the three name
// component groups; 0x04 birth date; 0x08 sex; 0x10 study, series, image
// and report counts; 0x40 import date and texts; 0x20 online state.
class patient_base : public grouped_record<patient_base, item_kind::patient>, public entity_import_fields
{
public:
    std::wstring charset;
    std::wstring name_alphabetic;
    std::wstring name_ideographic;
    std::wstring name_phonetic;
    core::date_time birth_date;
    std::wstring sex;
    std::int32_t study_count = 0;
    std::int32_t series_count = 0;
    std::int32_t image_count = 0;
    std::int32_t report_count = 0;
};

// Kind 1.  No group 0x01.  Groups in writing order: 0x02 spare text;
// 0x04 modalities; 0x08 accession number; 0x10 study ID; 0x20 description;
// 0x40 body parts; 0x80 patient age; 0x100 study date; 0x200 spare number
// and text; 0x2000 report status; 0x4000 comment; 0x8000 institution;
// 0x10000 station names; 0x400 series, image and report counts; 0x800
// import date and texts; 0x1000 online and spare state.
class study_base : public grouped_record<study_base, item_kind::study>, public entity_import_fields
{
public:
    std::wstring spare_text;
    std::wstring modalities;
    std::wstring accession_number;
    std::wstring study_id;
    std::wstring description;
    std::wstring body_parts;
    std::wstring patient_age;
    core::date_time study_date;
    std::int32_t spare_number = -1;
    std::wstring spare_number_text;
    std::int32_t report_status = -1;
    std::wstring comment;
    std::wstring institution;
    std::wstring station_names;
    std::int32_t series_count = 0;
    std::int32_t image_count = 0;
    std::int32_t report_count = 0;
    std::int64_t spare_state = -1;

    // Each sorts the texts, drops duplicates and stores them joined by ", ".
    void set_modalities(const std::list<std::wstring>& texts);
    void set_body_parts(const std::list<std::wstring>& texts);
    void set_station_names(const std::list<std::wstring>& texts);
};

// Kind 2.  No group 0x01.  Groups in writing order: 0x02 spare text; 0x4000
// modality; 0x04 series number; 0x08 description; 0x10 body part; 0x8000
// station name; 0x20 series date; 0x40 has reference image; 0x80 reference
// index and file; 0x100 has properties; 0x200 properties index and file;
// 0x400 spare text 2; 0x800 image and report counts; 0x1000 import date and
// texts; 0x2000 online state.
class series_base : public grouped_record<series_base, item_kind::series>, public entity_import_fields
{
public:
    std::wstring spare_text;
    std::wstring modality;
    std::wstring series_number;
    std::wstring description;
    std::wstring body_part;
    std::wstring station_name;
    core::date_time series_date;
    std::int32_t has_reference_image = 0;
    std::int32_t reference_index = -1;
    std::wstring reference_file;
    std::int32_t has_properties = 0;
    std::int32_t properties_index = -1;
    std::wstring properties_file;
    std::wstring spare_text_2;
    std::int32_t image_count = 0;
    std::int32_t report_count = 0;
};

// Kind 3.  Groups in writing order: 0x01 spare text; 0x02 instance number;
// 0x04 acquisition number; 0x08 SOP class UID; 0x10 columns and rows; 0x20
// slice location; 0x40 spare number; 0x80 spare index and text; 0x100 file
// index and path; 0x2000 spare number 2; 0x4000 spare number 3 and text;
// 0x200 spare number 4; 0x400 spare text 2; 0x800 import date and texts;
// 0x1000 online state.
class image_base : public grouped_record<image_base, item_kind::image>, public entity_import_fields
{
public:
    // The slice location of an image that has none.
    static constexpr float no_slice_location = std::numeric_limits<float>::max();

    std::wstring spare_text;
    std::int32_t instance_number = -1;
    std::int32_t acquisition_number = -1;
    std::wstring sop_class_uid;
    std::int32_t columns = 0;
    std::int32_t rows = 0;
    float slice_location = no_slice_location;
    std::int32_t spare_number = 0;
    std::int32_t spare_index = -1;
    std::wstring spare_index_text;
    std::int32_t file_index = -1;
    std::wstring file_path;
    std::int32_t spare_number_2 = 0;
    std::int32_t spare_number_3 = 0;
    std::wstring spare_number_3_text;
    std::int32_t spare_number_4 = -1;
    std::wstring spare_text_2;
};

extern template class grouped_record<patient_base, item_kind::patient>;
extern template class grouped_record<study_base, item_kind::study>;
extern template class grouped_record<series_base, item_kind::series>;
extern template class grouped_record<image_base, item_kind::image>;

// The record at the blob's read position, recognised by its first int32
// (kinds 0 to 3, 8 report template, 9 report) without consuming it; null for another kind or when the read
// fails.
std::shared_ptr<item_base<wchar_t>> read_entity_record(core::blob& blob);
// The same for a record held as a custom value: null when it is none.
std::shared_ptr<item_base<wchar_t>> read_entity_record(const std::shared_ptr<custom_property_value>& value);

} // namespace vemi::db
