/*
 * Builds, reads, clones and measures a segment of one line element that lies between two shared
 * intersections. The segment holds its annotation weakly, so every query first locks it and gives
 * up once it is gone. get_parameter_range and clone_for both work through the links that each end
 * stores for an (annotation, element) pair. measure_in_region turns the end positions into pixels
 * of a renderer, finds the calibration region that holds both, and scales the pixel extents by
 * that region's spacing.
 */
#include "graphics/annotation_segment.h"

#include "dicom/data/image_region.h"
#include "graphics/annotation.h"
#include "graphics/annotation_intersection.h"
#include "graphics/item_clone_map.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vemi::graphics {

std::shared_ptr<annotation_segment> annotation_segment::create(const std::shared_ptr<annotation>& a,
                                                               int element_index, int selectable)
{
    auto s = std::make_shared<annotation_segment>();
    s->owner = a;
    s->element_index = element_index;
    s->selectable = selectable;
    return s;
}

void annotation_segment::set_end(int which, const std::shared_ptr<annotation_intersection>& end)
{
    // A reference to the member, so the assignment below writes the segment itself; any `which`
    // other than 0 selects second_end.
    std::shared_ptr<annotation_intersection>& slot = which == 0 ? first_end : second_end;
    if (slot != end)
        slot = end;
}

int annotation_segment::get_parameter_range(double& low, double& high) const
{
    const std::shared_ptr<annotation> a = get_annotation();
    if (!a || !first_end || !second_end)
        return 0;
    const intersection_link* l0 = first_end->find_link(a.get(), element_index);
    const intersection_link* l1 = second_end->find_link(a.get(), element_index);
    // A link whose owner has expired belongs to a gone annotation, so its parameter is not used.
    if (!l0 || !l1 || l0->owner.expired() || l1->owner.expired())
        return 0;
    // The ends may come in either order: parameters 0.7 on the first end and 0.2 on the second
    // give low 0.2 and high 0.7.
    low = std::min(l0->parameter, l1->parameter);
    high = std::max(l0->parameter, l1->parameter);
    return 1;
}

void annotation_segment::get_end_positions(point3& first, point3& second) const
{
    // A missing end leaves the caller's point as it was.
    if (first_end)
        first = first_end->position;
    if (second_end)
        second = second_end->position;
}

namespace {

// The intersection for the clones: same kind, links renamed; null when an
// annotation behind a link has no clone.
std::shared_ptr<annotation_intersection> clone_end(const annotation_intersection& end, const item_clone_map& map)
{
    // Reads annotation, element index and parameter from the source link and writes the same index
    // and parameter against that annotation's clone.
    const auto relink = [&](const intersection_link& from, intersection_link& to) {
        std::shared_ptr<annotation> a;
        int index = 0;
        double t = 0;
        if (!from.get_link(&a, &index, &t) || !a)
            return false;
        const auto clone = std::dynamic_pointer_cast<annotation>(map.find_clone(a));
        if (!clone)
            return false;
        to.set_link(t, clone, index);
        return true;
    };
    auto copy = annotation_intersection::create();
    copy->kind = end.kind;
    if (!relink(end.first_link, copy->first_link))
        return nullptr;
    // Only kind 2 carries a second link to rebuild; for any other kind just the first link is
    // copied.
    if (end.kind == 2 && !relink(end.second_link, copy->second_link))
        return nullptr;
    return copy;
}

} // namespace

std::shared_ptr<annotation_segment> annotation_segment::clone_for(const item_clone_map& map) const
{
    const std::shared_ptr<annotation> a = get_annotation();
    if (!a || !first_end || !second_end)
        return nullptr;
    const auto clone = std::dynamic_pointer_cast<annotation>(map.find_clone(a));
    if (!clone)
        return nullptr;
    auto first = clone_end(*first_end, map);
    auto second = clone_end(*second_end, map);
    // One end that cannot be mapped discards the whole segment.
    if (!first || !second)
        return nullptr;
    auto s = create(clone, element_index, selectable);
    s->first_end = std::move(first);
    s->second_end = std::move(second);
    return s;
}

int annotation_segment::measure_in_region(const std::shared_ptr<renderer>& r, double* length, double* horizontal,
                                          double* vertical, int& value_kind,
                                          std::shared_ptr<image_region>* region) const
{
    // Reset first, so every early return below reports kind 0.
    value_kind = 0;
    const std::shared_ptr<annotation> a = get_annotation();
    if (!a || !first_end || !second_end)
        return 0;
    point3 p0;
    point3 p1;
    get_end_positions(p0, p1);
    double x0 = 0;
    double y0 = 0;
    double x1 = 0;
    double y1 = 0;
    // Both ends must map to pixels of this renderer, or nothing is measured.
    if (!a->image_to_pixel(r, p0, x0, y0) || !a->image_to_pixel(r, p1, x1, y1))
        return 0;
    const std::shared_ptr<image_region> found = a->find_region_for_pixels(r, {{x0, y0}, {x1, y1}});
    if (!found)
        return 0;
    // fabs on the spacing keeps extents positive for negative deltas; for example, 30 by 40 pixels
    // at spacing 0.1 give dx 3 and dy 4, so the length is 5.
    const double dx = std::fabs(x1 - x0) * std::fabs(found->delta_x);
    const double dy = std::fabs(y1 - y0) * std::fabs(found->delta_y);
    const bool spatial = (found->spatial_format == 0 || found->spatial_format == 1) &&
                         found->units_x == found->units_y &&
                         (found->units_x == 3 || found->units_x == 0);
    // The length goes out only for the spatial case and the two extents only for the other case;
    // outputs of the case not taken are left untouched.
    if (spatial) {
        if (length)
            *length = std::sqrt(dx * dx + dy * dy);
    } else {
        value_kind = 1;
        if (horizontal)
            *horizontal = dx;
        if (vertical)
            *vertical = dy;
    }
    // Each output pointer may be null and is written only when given.
    if (region)
        *region = found;
    return 1;
}

} // namespace vemi::graphics
