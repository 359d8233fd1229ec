/*
 * Returns a pixel-data description to its empty state, so that a producer can fill it again for
 * another set_pixel_data call.
 */
#include "dicom/data/dicom_pixel_data_info.h"

namespace vemi {

// Only the texts, buffers and byte counts are reset; flags, dimensions, bit depths and frame count
// keep their values.
void dicom_pixel_data_info::clear()
{
    transfer_syntax.clear();
    photometric_interpretation.clear();
    planar_configuration.clear();
    rescale_intercept.clear();
    rescale_slope.clear();
    rescale_type.clear();
    pixel_padding_value.clear();
    red_palette_descriptor.clear();
    green_palette_descriptor.clear();
    blue_palette_descriptor.clear();
    pixel_data.reset();
    pixel_data_length = 0;
    red_palette_data.reset();
    green_palette_data.reset();
    blue_palette_data.reset();
    red_palette_length = green_palette_length = blue_palette_length = 0;
}

} // namespace vemi
