#pragma once

#include "graphics/geometry.h"

#include <memory>
#include <span>

namespace vemi {
class image_region;
}

namespace vemi::graphics {

// Plane geometry the region kinds (polygon, rectangle, ellipse) measure and
// hit-test with.  Pure computations.

// Area of the closed ring of `vertices` (the last joins the first) by the
// shoelace formula, in the square of the vertices' unit; the same whatever
// the order or orientation of the ring.  0 with fewer than three vertices.
double shoelace_area(std::span<const point2> vertices);

// The unit a region kind reports its centre and points in for a calibration
// region: 3 (centimetres) or 0 (pixels) when the region is spatial (format 0
// or 1) with equal x and y units of 3 or 0, and then its |physical deltas|
// in the scales; else 0 with scales of 1.
int spatial_unit_of(const std::shared_ptr<image_region>& region, double& scale_x, double& scale_y);
// 1 when the region is spatial in centimetres on both axes.
int is_centimetre_region(const std::shared_ptr<image_region>& region);

// The crossings of the line a + t (b - a) with the ellipse of half extents
// (rx, ry) centred on the origin, both given in the ellipse's own axes: the
// roots of a t^2 + b t + c = 0 along the unit direction of a -> b.  Each
// crossing found is checked against the segment a..b by its parameter along
// the segment's dominant axis (within [0, 1], ends included); `t` receives
// that parameter and `at` the point a + t (b - a).  The first crossing comes
// from the smaller root, the second from the larger one and is only looked
// for when the two roots differ.  `count` of the outs are set; answers the
// number of crossings (0 when a and b coincide or the line misses).
struct ellipse_crossing
{
    int found = 0;
    double t = 0;
    point2 at;
};
int cross_ellipse(double rx, double ry, const point2& a, const point2& b, ellipse_crossing& first,
                  ellipse_crossing& second);

// The matrix (m11 m12; m21 m22) that bitmap::fill_ellipse takes for an
// ellipse whose half axes in pixels are the vectors e1 and e2 (conjugate
// half diameters: the points centre + cos(s) e1 + sin(s) e2): a pixel offset
// d from the centre, as a row vector times the matrix, lands on the
// axis-aligned ellipse of half extents |e1| and |e2|.  0 when e1 and e2 are
// parallel or one is zero.
int ellipse_fill_matrix(const point2& e1, const point2& e2, double m[4]);

} // namespace vemi::graphics
