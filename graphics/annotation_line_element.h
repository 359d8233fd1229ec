#pragma once

#include "graphics/geometry.h"

namespace vemi::graphics {

// A straight piece of an annotation's outline in image coordinates.  Every
// change of start or end is followed by update_direction.  Owned by its
// annotation.
class annotation_line_element
{
public:
    virtual ~annotation_line_element();

    // (end - start) / length; the plain difference when the length is 0.
    void update_direction();

    point3 start{0, 0, 0};
    point3 end{1, 0, 0};
    point3 direction{1, 0, 0};
    // Takes part in intersections.
    int enabled = 1;
    // Segments made on it can be selected; also needed for intersections.
    int selectable = 1;
};

} // namespace vemi::graphics
