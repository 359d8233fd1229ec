/*
 * Builds a 2D frame from the screen's axes as seen in image space, and moves points between that
 * frame and the image. It also stores doubles as raw little-endian bytes for the records that keep
 * such frames. frame_from_screen samples three window points, turns their differences into unit
 * axes and packs them into a matrix4. frame_to_image multiplies out the first two columns of that
 * matrix, while frame_to_local uses the full inverse.
 */
#include "graphics/annotations/region_frame.h"

#include "core/values/blob.h"
#include "graphics/annotation.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace vemi::graphics {

int screen_axes_in_image(annotation& a, const std::shared_ptr<container_wnd>& c, int cell, point2& x_axis,
                         point2& y_axis)
{
    point3 origin;
    point3 right;
    point3 up;
    // Window y grows downward, so (0, -100) lies above the origin and y_axis points up on screen.
    if (!a.window_to_image(c, cell, origin, 0, 0) || !a.window_to_image(c, cell, right, 100, 0) ||
        !a.window_to_image(c, cell, up, 0, -100))
        return 0;
    x_axis = {right.x - origin.x, right.y - origin.y};
    y_axis = {up.x - origin.x, up.y - origin.y};
    // Only the directions are kept, so the frame carries unit axes at any zoom.
    normalize_vector2(x_axis);
    normalize_vector2(y_axis);
    return 1;
}

matrix4 frame_of_axes(const point2& x_axis, const point2& y_axis)
{
    matrix4 m = identity_matrix4();
    m[0] = x_axis.x;
    m[1] = x_axis.y;
    m[4] = y_axis.x;
    m[5] = y_axis.y;
    return m;
}

int frame_from_screen(annotation& a, const std::shared_ptr<container_wnd>& c, int cell, matrix4& frame)
{
    point2 x_axis;
    point2 y_axis;
    if (!screen_axes_in_image(a, c, cell, x_axis, y_axis))
        return 0;
    frame = frame_of_axes(x_axis, y_axis);
    return 1;
}

point2 frame_to_image(const matrix4& frame, const point2& local)
{
    // Only the 2x2 part is used, and the translation column is ignored. Example: axes (0, 1) and
    // (-1, 0), a quarter turn, send local (2, 0) to (0, 2).
    return {local.x * frame[0] + local.y * frame[4], local.x * frame[1] + local.y * frame[5]};
}

point2 frame_to_local(const matrix4& frame, const point2& p)
{
    matrix4 inverse = frame;
    // The inverse is taken on a copy, so the caller's frame is untouched.
    invert_matrix4_in_place(inverse);
    const point3 local = transform_affine(inverse, {p.x, p.y, 0});
    return {local.x, local.y};
}

void write_raw_doubles(core::blob& b, std::span<const double> values)
{
    // Eight bytes per value, handed to the blob in one write.
    std::vector<std::uint8_t> bytes(values.size() * 8);
    for (std::size_t i = 0; i < values.size(); ++i)
        put_le_double(bytes.data() + 8 * i, values[i]);
    b.write_bytes(bytes.data(), std::uint32_t(bytes.size()));
}

int read_raw_doubles(core::blob& b, std::span<double> values)
{
    std::vector<std::uint8_t> bytes(values.size() * 8);
    int error = 0;
    b.read_bytes(bytes.data(), std::uint32_t(bytes.size()), error);
    if (error)
        return 0;
    // The values are decoded into a scratch vector first, so a short read or a non-finite value
    // leaves the caller's span unchanged.
    std::vector<double> read(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        read[i] = get_le_double(bytes.data() + 8 * i);
        if (!std::isfinite(read[i]))
            return 0;
    }
    std::copy(read.begin(), read.end(), values.begin());
    return 1;
}

} // namespace vemi::graphics
