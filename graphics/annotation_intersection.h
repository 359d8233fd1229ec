#pragma once

#include "graphics/geometry.h"

#include <cstdint>
#include <memory>

namespace vemi::graphics {

class annotation;

// One end of an intersection: which element of which annotation, and where
// along it (0 at its start, 1 at its end).  The annotation is held weakly.
struct intersection_link
{
    int set = 0;
    std::weak_ptr<annotation> owner;
    int element_index = -1;
    double parameter = 0;

    // Clears the link, then keeps `a` (when given) weakly and marks it set;
    // index and parameter are stored in every case.
    void set_link(double t, const std::shared_ptr<annotation>& a, int index);
    // Not set: outs empty/0/0, answers 1.  Set and alive: the values, 1.
    // Set but the annotation is gone: 0.
    int get_link(std::shared_ptr<annotation>* a, int* index, double* t) const;
};

// A point of an annotation's outline shared by segments and markers: kind 0
// the start and kind 1 the end of the first link's element, kind 2 the
// crossing of the two links' elements.  Held by shared_ptr.
class annotation_intersection
{
public:
    virtual ~annotation_intersection();

    static std::shared_ptr<annotation_intersection> create();
    // Same kind and position; the links copied while they resolve.
    virtual std::shared_ptr<annotation_intersection> clone() const;
    // Recomputes the position from the linked elements; 0 (unchanged) when a
    // link or element is gone, or for a crossing whose types differ in
    // category, are not of category 1, or whose lines do not cross within
    // both elements.
    virtual int update_position();

    // 1 when a link (the second only for kind 2) names `a`; its parameter
    // goes to `t`.
    int refers_to(const annotation* a, double* t) const;
    // The link naming exactly (a, index), or null.
    const intersection_link* find_link(const annotation* a, int index) const;

    intersection_link first_link;
    intersection_link second_link;
    int kind = 0;
    point3 position{0, 0, 0};
};

// The crossing of element ia of a and element ib of b (both enabled and
// selectable not checked here): parameters snapped and within [0, 1]; 0 when
// parallel or outside either element.
int cross_elements(const annotation& a, int ia, const annotation& b, int ib, point2& at, double& ta, double& tb);

} // namespace vemi::graphics
