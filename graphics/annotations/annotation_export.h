#pragma once

#include "graphics/geometry.h"

#include <memory>
#include <string>
#include <vector>

namespace vemi {
class image_region;
}

namespace vemi::xml {
class dictionary;
class pdoc;
} // namespace vemi::xml

namespace vemi::graphics {

class annotation;
class renderer;

// One point of an export: "{x, y}" with six decimals ("%lf" in the C
// locale).
std::wstring format_export_point(double x, double y);

// The unit of exported coordinates for a calibration region: its unit code
// when the region is spatial in centimetres (3) or pixels (0), with its
// |physical deltas| in `scale_x` and `scale_y`; else 0 with scales of 1.
int export_unit_of(const std::shared_ptr<image_region>& region, double& scale_x, double& scale_y);

// Writes the "Points" entry of an annotation's export into `parent`: a
// dictionary with "Unit" ("Centimeters" when the calibration region of the
// annotation's elements in `r` is spatial in centimetres, else "Points") and
// "Coordinates", one text a point of `points` (image coordinates) at its
// pixel position scaled by the region's deltas (1 when the region is missing
// or not spatial).  When a point has no pixel position the entry is left out
// (no made-up coordinates) and the answer is still 1.  0 without a renderer,
// document or parent, or when the document cannot make the dictionary or the
// array.
int write_export_points(xml::pdoc& doc, xml::dictionary* parent, const std::shared_ptr<renderer>& r,
                        annotation& a, const std::vector<point3>& points);
// The "Points" of a chain of line elements: each element's start, then the
// last one's end (n + 1 points); nothing written for an annotation without
// elements (answer 1).  0 without a renderer or parent.
int write_export_chain_points(xml::pdoc& doc, xml::dictionary* parent, const std::shared_ptr<renderer>& r,
                              annotation& a);

} // namespace vemi::graphics
