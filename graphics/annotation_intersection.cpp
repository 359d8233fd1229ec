/*
 * Keeps points shared by annotation outlines up to date. Each link names an element of an
 * annotation held weakly. update_position derives the point from the linked elements: either one
 * element's start or end, or the 2D crossing that cross_elements finds. clone, refers_to and
 * find_link read the links and treat the second link as meaningful only for kind 2.
 */
#include "graphics/annotation_intersection.h"

#include "graphics/annotation.h"
#include "graphics/annotation_line_element.h"
#include "graphics/annotation_type.h"

namespace vemi::graphics {

void intersection_link::set_link(double t, const std::shared_ptr<annotation>& a, int index)
{
    // Clearing first means a null annotation leaves the link unset rather than keeping a previous
    // owner.
    set = 0;
    owner.reset();
    if (a) {
        owner = a;
        set = 1;
    }
    element_index = index;
    parameter = t;
}

int intersection_link::get_link(std::shared_ptr<annotation>* a, int* index, double* t) const
{
    // An unset link counts as success, so callers must test the annotation out for null, as
    // update_position does.
    if (!set) {
        if (a)
            a->reset();
        if (index)
            *index = 0;
        if (t)
            *t = 0;
        return 1;
    }
    std::shared_ptr<annotation> alive = owner.lock();
    if (!alive)
        return 0;
    if (a)
        *a = std::move(alive);
    if (index)
        *index = element_index;
    if (t)
        *t = parameter;
    return 1;
}

int cross_elements(const annotation& a, int ia, const annotation& b, int ib, point2& at, double& ta, double& tb)
{
    const annotation_line_element* ea = a.get_line_element(ia);
    const annotation_line_element* eb = b.get_line_element(ib);
    if (!ea || !eb)
        return 0;
    point2 p;
    // Only x and y take part; the z of the elements is ignored.
    if (!intersect_lines2d({ea->start.x, ea->start.y}, {ea->direction.x, ea->direction.y}, {eb->start.x, eb->start.y},
                           {eb->direction.x, eb->direction.y}, p))
        return 0;
    double u = 0;
    double v = 0;
    segment_parameter({ea->start.x, ea->start.y}, {ea->end.x, ea->end.y}, p, u);
    snap_unit_value(u);
    // Tests the snapped value, and the negated form also rejects NaN. For example, u = 1.5 puts
    // the crossing half an element length past the end, so it is refused.
    if (!(u >= 0.0 && u <= 1.0))
        return 0;
    segment_parameter({eb->start.x, eb->start.y}, {eb->end.x, eb->end.y}, p, v);
    snap_unit_value(v);
    if (!(v >= 0.0 && v <= 1.0))
        return 0;
    at = p;
    ta = u;
    tb = v;
    return 1;
}

annotation_intersection::~annotation_intersection() = default;

std::shared_ptr<annotation_intersection> annotation_intersection::create()
{
    return std::make_shared<annotation_intersection>();
}

std::shared_ptr<annotation_intersection> annotation_intersection::clone() const
{
    auto copy = create();
    copy->kind = kind;
    copy->position = position;
    std::shared_ptr<annotation> a;
    int index = 0;
    double t = 0;
    // The second link is copied only for kind 2 and only when the first resolved. A dead first
    // link leaves the copy with unset links but with the old kind and position.
    if (first_link.get_link(&a, &index, &t)) {
        copy->first_link.set_link(t, a, index);
        if (kind == 2 && second_link.get_link(&a, &index, &t))
            copy->second_link.set_link(t, a, index);
    }
    return copy;
}

int annotation_intersection::update_position()
{
    std::shared_ptr<annotation> a;
    int ia = 0;
    if (!first_link.get_link(&a, &ia, nullptr) || !a)
        return 0;
    if (kind == 0 || kind == 1) {
        const annotation_line_element* e = a->get_line_element(ia);
        if (!e)
            return 0;
        position = kind == 0 ? e->start : e->end;
        return 1;
    }
    if (kind != 2)
        return 0;
    std::shared_ptr<annotation> b;
    int ib = 0;
    if (!second_link.get_link(&b, &ib, nullptr) || !b)
        return 0;
    const auto type_a = a->get_type();
    const auto type_b = b->get_type();
    if (!type_a || !type_b || type_a->get_category() != type_b->get_category() || type_a->get_category() != 1)
        return 0;
    point2 p;
    double ta = 0;
    double tb = 0;
    if (!cross_elements(*a, ia, *b, ib, p, ta, tb))
        return 0;
    // The links keep their annotations and indices but take the new parameters. The position gets
    // z 0 because the crossing is computed in 2D.
    first_link.set_link(ta, a, ia);
    second_link.set_link(tb, b, ib);
    position = {p.x, p.y, 0};
    return 1;
}

int annotation_intersection::refers_to(const annotation* a, double* t) const
{
    const auto names = [&](const intersection_link& link) {
        // The expiry test stops a dead owner, whose lock is null, from matching a null `a`.
        return link.set && !link.owner.expired() && link.owner.lock().get() == a;
    };
    if (names(first_link)) {
        if (t)
            *t = first_link.parameter;
        return 1;
    }
    if (kind == 2 && names(second_link)) {
        if (t)
            *t = second_link.parameter;
        return 1;
    }
    return 0;
}

const intersection_link* annotation_intersection::find_link(const annotation* a, int index) const
{
    const auto names = [&](const intersection_link& link) {
        return link.set && link.element_index == index && link.owner.lock().get() == a;
    };
    if (names(first_link))
        return &first_link;
    if (kind == 2 && names(second_link))
        return &second_link;
    return nullptr;
}

} // namespace vemi::graphics
