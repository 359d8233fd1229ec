/*
 * Defines the calibration record's out-of-line destructor and a factory that makes a record with
 * region 0 and both deltas 1.
 */
#include "viewer/view2d/view_type_2D_image_pixel_calibration_state.h"

namespace vemi {

view_type_2D_image_pixel_calibration_state::~view_type_2D_image_pixel_calibration_state() = default;

std::shared_ptr<view_type_2D_image_pixel_calibration_state> make_view_type_2D_image_pixel_calibration_state()
{
    return std::make_shared<view_type_2D_image_pixel_calibration_state>();
}

} // namespace vemi
