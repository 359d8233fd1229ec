#pragma once

#include <cstdint>

namespace vemi {

// Calibration of an image's pixels: physical size of one pixel step and the
// pixel bounds (inclusive columns and rows) the record applies to.  Unit
// codes are the DICOM physical-units codes (0 none, 3 centimetre, 1 to 12 as
// in (0018,6024)).  Made by std::make_shared, held by std::shared_ptr.
class image_region
{
public:
    virtual ~image_region();

    std::int32_t spatial_format = 1;
    std::int32_t data_type = 0;
    double delta_x = 1.0; // between columns
    double delta_y = 1.0; // between rows
    std::int32_t units_x = 0;
    std::int32_t units_y = 0;
    double current_delta_x = 1.0;
    double current_delta_y = 1.0;
    std::int32_t current_units_x = 0;
    std::int32_t current_units_y = 0;
    std::int32_t min_x = 0;
    std::int32_t max_x = 0;
    std::int32_t min_y = 0;
    std::int32_t max_y = 0;
};

} // namespace vemi
