/*
 * Builds an angle marker from exactly two selected line elements. find_angle_sides walks the
 * selected annotations in order, takes the first element found as the first side and a second
 * element of the same annotation or of one later annotation as the second side. execute then
 * requires both owners in the frame's support set, creates the marker, attaches it under the first
 * owner and keeps it only if it can place its default anchor.
 */
#include "graphics/annotations/actions/oannotation_2d_action_angle.h"

#include "graphics/annotations/actions/derived_action_steps.h"
#include "graphics/annotations/oannotation_2d_angle_marker.h"
#include "graphics/image.h"
#include "graphics/renderer.h"

namespace vemi::graphics {

namespace {

// The two elements an angle is measured between.
struct angle_sides
{
    annotation_ptr first_owner;
    annotation_ptr second_owner;
    int first = -1;
    int second = -1;
};

// The two selected elements of `r` in selection order; 0 when the
// selection is not exactly two elements ending the selection, or the first
// owner's selected segments are not one chain.
int find_angle_sides(const std::shared_ptr<renderer>& r, angle_sides& out)
{
    const annotation_ptr_list selected = selected_annotations(r);
    annotation_ptr last_setter;
    for (const annotation_ptr& a : selected) {
        const std::vector<int> elements = selected_elements(a, r);
        // More than two selected elements in one annotation can never form one angle.
        if (elements.size() > 2)
            return 0;
        if (elements.empty())
            continue;
        if (!out.first_owner) {
            out.first_owner = a;
            out.first = elements[0];
            // Both sides come from the first annotation, so any later annotation with elements
            // fails below.
            if (elements.size() == 2) {
                out.second_owner = a;
                out.second = elements[1];
                last_setter = a;
            }
            continue;
        }
        // A third element, or a later annotation bringing two, fails.
        if (out.second_owner || elements.size() > 1)
            return 0;
        out.second_owner = a;
        out.second = elements[0];
        last_setter = a;
    }
    // Trailing selected annotations without selected elements spoil it.
    if (!out.second_owner || selected.back() != last_setter)
        return 0;
    // Only the first owner's selected segments must form a single chain.
    return selected_chains(out.first_owner, r).size() == 1 ? 1 : 0;
}

} // namespace

int oannotation_2d_action_angle::is_available(const container_ptr& c, int cell)
{
    const std::shared_ptr<renderer> r = derived_action_renderer(c, cell);
    if (!r)
        return 0;
    std::size_t count = 0;
    for (const annotation_ptr& a : selected_annotations(r)) {
        count += selected_elements(a, r).size();
        // Counting stops as soon as more than two elements are found.
        if (count > 2)
            return 0;
    }
    return count == 2 ? 1 : 0;
}

int oannotation_2d_action_angle::execute(const container_ptr& c, int cell)
{
    // The base execute runs first, before any frame is opened.
    annotation_action::execute(c, cell);
    derived_action_frame f;
    angle_sides sides;
    if (open_derived_action_frame(c, cell, L"2D_ANGLE_MARKER", f) && find_angle_sides(f.r, sides) &&
        sides.first_owner->get_support_set_name() == f.set_name &&
        sides.second_owner->get_support_set_name() == f.set_name) {
        const auto marker = std::dynamic_pointer_cast<oannotation_2d_angle_marker>(create_derived_annotation(f));
        if (marker) {
            marker->parent_element = sides.first;
            marker->set_second_annotation(sides.second_owner);
            marker->second_element = sides.second;
            if (attach_derived_annotation(f, marker, sides.first_owner)) {
                // A marker that cannot place its anchor is taken off the image again, and the
                // selection is left unchanged.
                if (marker->place_default_anchor(f.r))
                    select_derived_annotations(f.r, {marker}, 0);
                else if (const auto holder = sides.first_owner->find_image_in(f.r))
                    holder->remove_annotation(marker);
            }
        }
    }
    // Reached on success and on every failure alike, so the action always ends after one run.
    close_one_shot_action(*this, c, cell);
    return 1;
}

std::shared_ptr<annotation_action> create_annotation_2d_action_angle(std::shared_ptr<application> app,
                                                                    const std::wstring& id,
                                                                    const std::wstring& title)
{
    // Arguments in_menu 1 and 0 for the container hooks.
    return std::make_shared<oannotation_2d_action_angle>(std::move(app), 1, id, title, 0);
}

} // namespace vemi::graphics
