#pragma once

#include "graphics/geometry.h"

#include <memory>
#include <span>

namespace vemi::core {
class blob;
}

namespace vemi::graphics {

class annotation;
class container_wnd;

// The local frames of the rectangle and the ellipse: taken from the screen
// when they are created, kept in their records as raw doubles.  GUI thread
// only (the screen axes read the container).

// The axes of the screen seen in image space from the window of `cell`: the
// unit vectors from the image point of window (0, 0) to those of window
// (100, 0) (x, to the right) and of window (0, -100) (y, up).  0 when a
// point does not map.
int screen_axes_in_image(annotation& a, const std::shared_ptr<container_wnd>& c, int cell, point2& x_axis,
                         point2& y_axis);
// An identity matrix whose first two columns carry the two axes (m0, m1)
// and (m4, m5).
matrix4 frame_of_axes(const point2& x_axis, const point2& y_axis);
// `frame` := the frame of the screen axes of `cell`; unchanged (answer 0)
// when they do not map.
int frame_from_screen(annotation& a, const std::shared_ptr<container_wnd>& c, int cell, matrix4& frame);
// A local point of the frame in image space: (u m0 + v m4, u m1 + v m5).
point2 frame_to_image(const matrix4& frame, const point2& local);
// An image point in the frame (its inverse; a singular frame inverts to the
// identity).
point2 frame_to_local(const matrix4& frame, const point2& p);

// Doubles as raw little-endian bytes, whatever the blob's byte order.
void write_raw_doubles(core::blob& b, std::span<const double> values);
// 0 when the blob is cut short or a value is not finite; `values` is then
// left as it was.
int read_raw_doubles(core::blob& b, std::span<double> values);

} // namespace vemi::graphics
