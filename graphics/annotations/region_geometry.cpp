/*
 * Plane helpers the region kinds measure and hit-test with: the area of a polygon ring, the
 * calibration unit of an image region, the crossings of a segment with an axis-aligned ellipse,
 * and the fill matrix of an ellipse given by two half axes. None of them keeps state; each reads
 * its inputs and writes only its outs.
 */
#include "graphics/annotations/region_geometry.h"

#include "dicom/data/image_region.h"

#include <cmath>

namespace vemi::graphics {

double shoelace_area(std::span<const point2> vertices)
{
    const std::size_t n = vertices.size();
    if (n < 3)
        return 0;
    double twice = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const point2& p = vertices[i];
        const point2& q = vertices[(i + 1) % n];
        // Each term is a cross product of consecutive vertices, and the fabs below removes the
        // ring's orientation. Example: the unit square (0,0), (1,0), (1,1), (0,1) sums to -2,
        // which gives an area of 1.
        twice += p.y * q.x - q.y * p.x;
    }
    return std::fabs(twice) / 2;
}

int spatial_unit_of(const std::shared_ptr<image_region>& region, double& scale_x, double& scale_y)
{
    // The scales are set to 1 first, so every rejected region leaves them at 1.
    scale_x = 1.0;
    scale_y = 1.0;
    if (!region || (region->spatial_format != 0 && region->spatial_format != 1) ||
        region->units_x != region->units_y ||
        (region->units_x != 3 && region->units_x != 0))
        return 0;
    scale_x = std::fabs(region->delta_x);
    scale_y = std::fabs(region->delta_y);
    return region->units_x;
}

int is_centimetre_region(const std::shared_ptr<image_region>& region)
{
    double sx = 0;
    double sy = 0;
    // Unit 0 cannot give 3, so only a spatial centimetre region answers 1.
    return region && spatial_unit_of(region, sx, sy) == 3 ? 1 : 0;
}

int cross_ellipse(double rx, double ry, const point2& a, const point2& b, ellipse_crossing& first,
                  ellipse_crossing& second)
{
    first = {};
    second = {};
    point2 d{b.x - a.x, b.y - a.y};
    if (vector_length2d(d) == 0)
        return 0;
    // With a unit direction, the roots below are distances from a along the line, not parameters
    // of the segment.
    normalize_vector2(d);
    const double rx2 = rx * rx;
    const double ry2 = ry * ry;
    const double qa = ry2 * d.x * d.x + rx2 * d.y * d.y;
    const double qb = 2 * ry2 * a.x * d.x + 2 * rx2 * a.y * d.y;
    // These come from substituting (x, y) = a + s d into x²/rx² + y²/ry² = 1, with both sides
    // multiplied by rx² ry²; this gives qa s² + qb s + qc = 0.
    const double qc = ry2 * a.x * a.x + rx2 * a.y * a.y - rx2 * ry2;
    const double discriminant = qb * qb - 4 * qa * qc;
    if (qa == 0 || discriminant < 0 || !std::isfinite(discriminant))
        return 0;
    const double root = std::sqrt(discriminant);
    const auto place = [&](double along, ellipse_crossing& out) {
        const point2 on{a.x + along * d.x, a.y + along * d.y};
        double t = 0;
        // segment_parameter turns the distance into a parameter along a..b, and crossings beyond
        // either end are dropped. Example: a = (-2, 0) and b = (2, 0) on a unit circle give
        // distances 1 and 3, parameters 0.25 and 0.75, and points (-1, 0) and (1, 0).
        if (!segment_parameter(a, b, on, t) || t < 0 || t > 1)
            return 0;
        out.found = 1;
        out.t = t;
        out.at = {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
        return 1;
    };
    int count = place((-qb - root) / (2 * qa), first);
    // A tangent line has one double root and is reported once, as the first crossing. The count is
    // the number of crossings that fall on the segment, so it can be 1 with only the second out
    // set.
    if (discriminant != 0)
        count += place((root - qb) / (2 * qa), second);
    return count;
}

int ellipse_fill_matrix(const point2& e1, const point2& e2, double m[4])
{
    // Pixel offset d = (u, v) E with E = (e1; e2) as rows; the fill wants
    // d M = (u |e1|, v |e2|), so M = E^-1 diag(|e1|, |e2|).
    const double det = e1.x * e2.y - e1.y * e2.x;
    const double l1 = vector_length2d(e1);
    const double l2 = vector_length2d(e2);
    // The threshold is relative to the lengths, so near-parallel axes are rejected at any scale.
    if (l1 == 0 || l2 == 0 || std::fabs(det) <= 1e-12 * l1 * l2)
        return 0;
    // E^-1 = (e2.y -e1.y; -e2.x e1.x) / det.
    m[0] = e2.y / det * l1;
    m[1] = -e1.y / det * l2;
    m[2] = -e2.x / det * l1;
    m[3] = e1.x / det * l2;
    return 1;
}

} // namespace vemi::graphics
