#pragma once

#include "graphics/geometry.h"

#include <memory>

namespace vemi {
class image_region;
}

namespace vemi::graphics {

class annotation;
class annotation_intersection;
class item_clone_map;
class renderer;

// A piece of one line element between two intersections.  Held by
// shared_ptr; the ends are shared with other segments and markers.
class annotation_segment
{
public:
    static std::shared_ptr<annotation_segment> create(const std::shared_ptr<annotation>& a, int element_index,
                                                      int selectable);

    std::shared_ptr<annotation> get_annotation() const { return owner.lock(); }
    std::shared_ptr<annotation_intersection> get_end(int which) const { return which == 0 ? first_end : second_end; }
    void set_end(int which, const std::shared_ptr<annotation_intersection>& end);
    // The two parameters along the element, ordered; 0 when the annotation
    // or an end's link to (annotation, element) is gone.
    int get_parameter_range(double& low, double& high) const;
    void get_end_positions(point3& first, point3& second) const;
    // The segment for a set of cloned annotations; empty when a clone is
    // missing.
    std::shared_ptr<annotation_segment> clone_for(const item_clone_map& map) const;
    // Measures the segment in the calibration region holding both ends:
    // kind 0 a length (spatial region in cm or pixels), kind 1 horizontal
    // and vertical extents; 0 without such a region.
    int measure_in_region(const std::shared_ptr<renderer>& r, double* length, double* horizontal, double* vertical,
                          int& value_kind, std::shared_ptr<image_region>* region) const;

    std::shared_ptr<annotation_intersection> first_end;
    std::shared_ptr<annotation_intersection> second_end;
    std::weak_ptr<annotation> owner;
    int element_index = -1;
    int selected = 0;
    int selectable = 1;
};

} // namespace vemi::graphics
