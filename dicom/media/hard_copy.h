#pragma once

// New Hardcopy Grayscale image files for printed films (see
// secondary_capture.h for the shared records).

#include "core/values/date_time.h"
#include "dicom/media/secondary_capture.h"

#include <list>
#include <memory>
#include <string>

namespace vemi {

// Identification of a printed film image.  An empty text or an unset date
// gives no value.  A new record holds the image type "DERIVED\SECONDARY",
// the eight patient attributes to copy from the source, and the three
// date-times set to one same "now".
class dicom_hard_copy_info
{
public:
    dicom_hard_copy_info();
    virtual ~dicom_hard_copy_info();

    std::wstring charset_id; // for the LO texts
    std::wstring study_instance_uid;
    std::wstring series_instance_uid;
    std::wstring series_number;
    std::wstring sop_instance_uid;
    core::date_time acquisition_date_time;
    core::date_time series_date_time;
    core::date_time content_date_time;
    std::wstring creation_device_id;
    std::wstring device_manufacturer;
    std::wstring device_model_name;
    std::wstring device_software_version;
    std::wstring manufacturer_model_name;
    std::wstring image_type;
    std::list<dicom_tag_to_copy> tags_to_copy;
};

// Builds a Hardcopy Grayscale file with the manager's create_file: Modality
// "HC", the record's values, `pixels` (may be null), the elements copied from
// `source` (may be empty), then empty Type 2 elements and new UIDs for what is
// still missing.  Empty only when no file can be made.
std::shared_ptr<dicom_file> build_hard_copy_image(dicom_manager& manager, const dicom_hard_copy_info& info,
                                                  const std::shared_ptr<dicom_dataset>& source,
                                                  const dicom_pixel_data_info* pixels);

} // namespace vemi
