#pragma once

#include "core/values/date_time.h"
#include "dicom/image/modality_output.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

namespace vemi {

class image_region_info;

// The facts about an opened image that the viewer needs without parsing its
// file again, read from the file by opened_image::set_file.  Guarded by the
// image's info lock.
class image_dicom_info
{
public:
    static constexpr double not_set = std::numeric_limits<double>::max();
    static constexpr std::int32_t no_instance_number = 2147483647;

    image_dicom_info();
    virtual ~image_dicom_info();

    std::int32_t valid = 0;
    std::int32_t instance_number = no_instance_number;
    core::date_time content_date_time;
    core::date_time acquisition_date_time;
    std::shared_ptr<image_region_info> regions;
    double slice_location = not_set;
    double override_position = not_set;
    std::int32_t geometry_valid = 0;
    // Column-major 4x4: column 0 the row direction, 1 the column direction,
    // 2 the normal, 3 the position (elements 12 to 14); identity until built.
    double geometry_matrix[16];
    std::int32_t override_valid = 0;
    double override_matrix[16];
    std::wstring modality;
    std::wstring sop_instance_uid;
    std::int32_t columns = 0;
    std::int32_t rows = 0;
    // (0020,0052): images that share it share their patient coordinates.
    std::wstring frame_of_reference_uid;
    // What the modality transform gives: which images can share a window.
    modality_output output = modality_output::none;
};

} // namespace vemi
