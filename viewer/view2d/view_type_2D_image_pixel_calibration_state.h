#pragma once

#include <memory>

namespace vemi {

// The pixel size the user set for one calibration region of an image: the
// region's index in the opened image's region list and the physical deltas
// (size of a pixel in the region's units).  Held by shared pointer.
class view_type_2D_image_pixel_calibration_state
{
public:
    virtual ~view_type_2D_image_pixel_calibration_state();

    int region_index = 0;
    double delta_x = 1.0;
    double delta_y = 1.0;
};

// A calibration record with the defaults above.
std::shared_ptr<view_type_2D_image_pixel_calibration_state> make_view_type_2D_image_pixel_calibration_state();

} // namespace vemi
