/*
 * Keeps a line element's cached unit direction in step with its two end points.
 */
#include "graphics/annotation_line_element.h"

#include <cmath>

namespace vemi::graphics {

annotation_line_element::~annotation_line_element() = default;

void annotation_line_element::update_direction()
{
    const point3 d{end.x - start.x, end.y - start.y, end.z - start.z};
    const double length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // A zero-length element keeps the zero difference as its direction rather than dividing by
    // zero; for example, end minus start of (3, 4, 0) gives length 5 and direction (0.6, 0.8, 0).
    direction = length > 0 ? point3{d.x / length, d.y / length, d.z / length} : d;
}

} // namespace vemi::graphics
