/*
 * Supplies the region container's destructor and a field-by-field equality test for calibration
 * regions.
 */
#include "entities/image_region_info.h"

#include "dicom/data/image_region.h"

namespace vemi {

image_region_info::~image_region_info() = default;

bool regions_equal(const image_region& a, const image_region& b)
{
    // The same object always matches; otherwise each of the fourteen listed fields must compare
    // equal with ==.
    if (&a == &b)
        return true;
    return a.spatial_format == b.spatial_format && a.data_type == b.data_type && a.delta_x == b.delta_x &&
           a.delta_y == b.delta_y && a.units_x == b.units_x && a.units_y == b.units_y &&
           a.current_delta_x == b.current_delta_x && a.current_delta_y == b.current_delta_y &&
           a.current_units_x == b.current_units_x && a.current_units_y == b.current_units_y &&
           a.min_x == b.min_x && a.max_x == b.max_x && a.min_y == b.min_y && a.max_y == b.max_y;
}

} // namespace vemi
