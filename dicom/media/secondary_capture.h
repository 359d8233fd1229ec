#pragma once

// New DICOM files for pictures the program made itself: Secondary Capture
// images (exported screen pictures) and Hardcopy Grayscale images (printed
// films).  The records are filled and owned by their callers and only read.

#include "core/values/date_time.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>

namespace vemi {

class dicom_dataset;
class dicom_file;
class dicom_manager;
struct dicom_pixel_data_info;

// An element to copy from the source data set.
struct dicom_tag_to_copy
{
    std::uint32_t tag = 0;
    std::wstring vr;
};

// Identification and description of a Secondary Capture image.  An empty
// text or an unset date gives no value.
class dicom_secondary_capture_info
{
public:
    virtual ~dicom_secondary_capture_info();

    // Appends one element to copy unchanged from the source.
    void add_copied_attribute(std::uint32_t tag, std::wstring vr);

    std::wstring charset_id; // for the PN, LO and SH texts
    std::wstring sop_instance_uid;
    std::wstring patient_name;
    std::wstring patient_id;
    core::date_time patient_birth;
    std::wstring patient_sex;
    std::wstring study_instance_uid;
    core::date_time study_date_time;
    std::wstring referring_physician;
    std::wstring study_id;
    std::wstring accession_number;
    std::wstring study_description;
    std::wstring modality;
    std::wstring series_instance_uid;
    std::wstring series_number;
    std::wstring laterality;
    core::date_time series_date_time;
    std::wstring performing_physician;
    std::wstring series_description;
    std::wstring body_part;
    std::wstring patient_position;
    std::wstring conversion_type;
    std::wstring device_id;
    std::wstring device_manufacturer;
    std::wstring device_model_name;
    std::wstring device_software_versions;
    std::wstring instance_number;
    std::wstring patient_orientation;
    core::date_time content_date_time;
    std::wstring image_type;
    core::date_time capture_date_time;
    std::list<dicom_tag_to_copy> tags_to_copy;
};

// Builds a Secondary Capture file with the manager's create_file: elements
// copied from `source` (may be empty), the record's values, empty Type 2
// elements for values nobody gave, new UIDs for a study, series or instance
// that neither the record nor the source names, then `pixels` (may be null).
// Empty when no file can be made or when the file refuses `pixels` (a
// picture whose bytes fall short of what it describes, an unknown syntax).
std::shared_ptr<dicom_file> build_secondary_capture(dicom_manager& manager, const dicom_secondary_capture_info& info,
                                                    const std::shared_ptr<dicom_dataset>& source,
                                                    const dicom_pixel_data_info* pixels);

} // namespace vemi
