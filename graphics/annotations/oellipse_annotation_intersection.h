#pragma once

#include "graphics/annotation_intersection.h"

namespace vemi::graphics {

// A crossing of an ellipse's outline with a line element of another
// annotation (kind 2): the first link names the ellipse with element index
// 1 (the first crossing along the element) or 2 (the second) and parameter
// 0; the second link names the other annotation's element and the
// crossing's parameter along it.  Kinds 0 and 1 behave as the base's.
// Held by shared_ptr; GUI thread only.
class oellipse_annotation_intersection : public annotation_intersection
{
public:
    ~oellipse_annotation_intersection() override;

    static std::shared_ptr<oellipse_annotation_intersection> create();
    std::shared_ptr<annotation_intersection> clone() const override;
    // Kind 2: the crossing named by the first link's index computed again
    // (the second when the first is asked for but missing); 0 and the old
    // position kept when the ellipse or the element is gone, the categories
    // differ or the crossing no longer exists.
    int update_position() override;
};

} // namespace vemi::graphics
