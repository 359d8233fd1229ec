/*
 * Recomputes where an ellipse's outline crosses another annotation's line element, and leaves
 * kinds 0 and 1 to the base intersection. update_position resolves both links and checks that the
 * first is a 2D_ELLIPSE and that both types share a category. It then intersects the ellipse with
 * the named element and stores the chosen crossing's point, and its parameter along the element,
 * back into the second link. clone copies the base's resolved fields onto a fresh object of this
 * class.
 */
#include "graphics/annotations/oellipse_annotation_intersection.h"

#include "graphics/annotation.h"
#include "graphics/annotation_line_element.h"
#include "graphics/annotation_type.h"
#include "graphics/annotations/oannotation_2d_ellipse.h"

namespace vemi::graphics {

oellipse_annotation_intersection::~oellipse_annotation_intersection() = default;

std::shared_ptr<oellipse_annotation_intersection> oellipse_annotation_intersection::create()
{
    return std::make_shared<oellipse_annotation_intersection>();
}

std::shared_ptr<annotation_intersection> oellipse_annotation_intersection::clone() const
{
    // The base copies the links that still resolve.
    const std::shared_ptr<annotation_intersection> plain = annotation_intersection::clone();
    auto copy = create();
    copy->kind = plain->kind;
    copy->position = plain->position;
    copy->first_link = plain->first_link;
    copy->second_link = plain->second_link;
    return copy;
}

int oellipse_annotation_intersection::update_position()
{
    if (kind == 0 || kind == 1)
        return annotation_intersection::update_position();
    if (kind != 2)
        return 0;
    std::shared_ptr<annotation> first;
    std::shared_ptr<annotation> second;
    int which = 0;
    int index = 0;
    // The first link's element index lands in which (1 or 2 selects the crossing). The second
    // link's index names the other annotation's element.
    if (!first_link.get_link(&first, &which, nullptr) || !second_link.get_link(&second, &index, nullptr))
        return 0;
    const auto ellipse = std::dynamic_pointer_cast<oannotation_2d_ellipse>(first);
    if (!ellipse || !second)
        return 0;
    const auto ellipse_type = ellipse->get_type();
    const auto other_type = second->get_type();
    if (!ellipse_type || ellipse_type->get_id() != L"2D_ELLIPSE" || !other_type ||
        other_type->get_category() != ellipse_type->get_category())
        return 0;
    const annotation_line_element* e = second->get_line_element(index);
    if (!e)
        return 0;
    ellipse_crossing crossings[2];
    ellipse->intersect_segment(*e, crossings[0], crossings[1]);
    // Crossing 1 is taken only when it was asked for and found. In every other case the second
    // crossing is taken if it was found. Example: with which 1 and only the second crossing found,
    // the second is taken; with which 2 and only the first found, nothing is taken.
    const ellipse_crossing* taken = which == 1 && crossings[0].found ? &crossings[0]
                                    : crossings[1].found             ? &crossings[1]
                                                                     : nullptr;
    if (!taken)
        return 0;
    position = {taken->at.x, taken->at.y, 0};
    // The second link's parameter is refreshed to the crossing just found, keeping it in step with
    // the stored position.
    second_link.set_link(taken->t, second, index);
    return 1;
}

} // namespace vemi::graphics
