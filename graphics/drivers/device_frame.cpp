/*
 * Turns a cell's viewport and its render matrices into the one 2D affine transform the platform
 * graphics draws with, or into nothing when that transform would be degenerate. A viewport matrix
 * maps normalized coordinates to device pixels. Projection, view, model, the optional extra matrix
 * and the optional y-flip follow in that order. Only the x/y part of the result is kept, narrowed
 * to floats and then checked.
 */
#include "graphics/drivers/device_frame.h"

#include "graphics/render_info.h"

#include <cmath>

namespace vemi::graphics {

std::optional<device_frame> compose_device_frame(const int viewport[4], const render_info& info,
                                                 const matrix4* extra, bool flip_y)
{
    const double x = viewport[0], y = viewport[1];
    const double width = viewport[2] - viewport[0], height = viewport[3] - viewport[1];
    matrix4 t = identity_matrix4();
    // Maps -1..1 onto the viewport with y pointing down: for viewport {10, 20, 110, 70}, t[0] =
    // 50, t[5] = -25, t[12] = 60 and t[13] = 45, so (-1, 1) lands on (10, 20).
    t[0] = width * 0.5;
    t[5] = height * -0.5;
    t[12] = x + width * 0.5;
    t[13] = y + height * 0.5;
    multiply_matrix4(t, info.projection);
    multiply_matrix4(t, info.view);
    multiply_matrix4(t, info.model);
    if (extra)
        multiply_matrix4(t, *extra);
    if (flip_y) {
        matrix4 flip = identity_matrix4();
        flip[5] = -1.0;
        multiply_matrix4(t, flip);
    }
    device_frame frame;
    // Column-major indices: the x and y columns and the translation are kept, and the z and w
    // terms are dropped.
    frame.transform = {float(t[0]), float(t[1]), float(t[4]), float(t[5]), float(t[12]), float(t[13])};
    const platform::matrix& m = frame.transform;
    for (float v : {m.m11, m.m12, m.m21, m.m22, m.dx, m.dy})
        if (!std::isfinite(v))
            return std::nullopt;
    const double determinant = double(m.m11) * m.m22 - double(m.m12) * m.m21;
    if (!std::isfinite(determinant) || determinant == 0.0)
        return std::nullopt;
    frame.scale = std::sqrt(t[0] * t[0] + t[1] * t[1]);
    return frame;
}

} // namespace vemi::graphics
