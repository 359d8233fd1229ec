/*
 * Implements the load context's lifetime: construction keeps the member defaults, while reset
 * clears the per-load display settings.
 */
#include "graphics/containers/controller_load_context.h"

namespace vemi::graphics {

controller_load_context::controller_load_context() = default;

// Destruction resets too, emptying the presets and conditions first.
controller_load_context::~controller_load_context() { reset(); }

void controller_load_context::reset()
{
    flip_horizontal = 0;
    flip_vertical = 0;
    rotation_angle = 0.0;
    pixel_to_pixel = 0;
    window_level_preset.reset();
    color_lut_preset.reset();
    opacity_table_preset.reset();
    convolution_filter_preset.reset();
    image_conditions.clear();
}

} // namespace vemi::graphics
