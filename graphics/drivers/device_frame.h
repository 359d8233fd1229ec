#pragma once

#include "graphics/geometry.h"
#include "platform/graphics_types.h"

#include <optional>

namespace vemi::graphics {

class render_info;

// The device transform of one primitive: viewport x projection x view x
// model (x extra, x y-flip for pictures and texts), as the 2D affine matrix
// the platform graphics takes, and the scale along x by which line widths
// are divided so that they stay device pixels.
struct device_frame
{
    platform::matrix transform;
    double scale = 0;
};

// viewport: left, top, right, bottom device pixels.  Empty when the composed
// transform is not finite or is singular (a zero-height cell, NaN from a bad
// record): such a primitive draws nothing.
std::optional<device_frame> compose_device_frame(const int viewport[4], const render_info& info,
                                                 const matrix4* extra, bool flip_y);

} // namespace vemi::graphics
