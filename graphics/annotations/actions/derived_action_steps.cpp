/*
 * Supplies the steps that derived-annotation actions share. An action opens a frame (renderer,
 * kind type and support set name) from the container, walks the selected annotations and their
 * chains of selected segments, creates and names a new annotation, attaches it under the measured
 * one and finally reselects. The helpers pass shared state only through the frame, and attaching
 * needs a frame whose renderer shows the measured annotation.
 */
#include "graphics/annotations/actions/derived_action_steps.h"

#include "graphics/annotation_segment.h"
#include "graphics/annotation_type.h"
#include "graphics/container_support_set.h"
#include "graphics/container_wnd.h"
#include "graphics/geometry.h"
#include "graphics/image.h"
#include "graphics/renderer.h"

#include <cmath>

namespace vemi::graphics {

std::shared_ptr<renderer> derived_action_renderer(const annotation_action::container_ptr& c, int cell)
{
    std::shared_ptr<renderer> r;
    if (c)
        c->get_view_renderer(r, cell);
    return r;
}

int open_derived_action_frame(const annotation_action::container_ptr& c, int cell, const wchar_t* type_id,
                              derived_action_frame& out)
{
    // Cleared first, so a failed open never leaves data from an earlier frame.
    out = {};
    if (!c)
        return 0;
    std::shared_ptr<container_support_set> set;
    c->get_support_set(set);
    if (!set)
        return 0;
    out.set_name = set->get_name();
    out.type = set->find_annotation_type(type_id);
    out.r = derived_action_renderer(c, cell);
    // The name and type may be filled even when 0 is returned; callers must check the result.
    return out.type && out.r ? 1 : 0;
}

annotation_ptr_list selected_annotations(const std::shared_ptr<renderer>& r)
{
    annotation_ptr_list out;
    if (r)
        r->collect_annotations(out, 1);
    return out;
}

annotation_ptr_list measured_annotations(const derived_action_frame& f)
{
    annotation_ptr_list out = selected_annotations(f.r);
    // Drops null entries and annotations whose support set name differs from the frame's.
    out.remove_if([&](const annotation_ptr& a) { return !a || a->get_support_set_name() != f.set_name; });
    return out;
}

std::vector<int> selected_elements(const annotation_ptr& a, const std::shared_ptr<renderer>& r)
{
    std::vector<int> out;
    if (a)
        a->get_selected_elements(r, out);
    return out;
}

std::vector<annotation::segment_list> selected_chains(const annotation_ptr& a, const std::shared_ptr<renderer>& r)
{
    annotation::segment_list chosen;
    // `a` must not be null; only segments marked selected take part.
    for (const auto& s : a->get_segments(r))
        if (s && s->selected)
            chosen.push_back(s);
    return a->find_chains(r, chosen, 1);
}

void for_each_measured_chain(
    const derived_action_frame& f,
    const std::function<void(const annotation_ptr& measured, const annotation::segment_list& pieces)>& each)
{
    for (const annotation_ptr& measured : measured_annotations(f))
        for (const auto& chain : selected_chains(measured, f.r)) {
            annotation::segment_list pieces;
            // A chain whose merge fails is skipped without calling `each`.
            if (measured->merge_chain(chain, pieces))
                each(measured, pieces);
        }
}

int has_selected_element(const annotation_action::container_ptr& c, int cell)
{
    const std::shared_ptr<renderer> r = derived_action_renderer(c, cell);
    if (!r)
        return 0;
    // Stops at the first selected annotation with any selected element.
    for (const annotation_ptr& a : selected_annotations(r))
        if (!selected_elements(a, r).empty())
            return 1;
    return 0;
}

annotation_ptr create_derived_annotation(const derived_action_frame& f)
{
    // Created with an empty name and then renamed through make_unique_annotation_name for the
    // frame's renderer.
    annotation_ptr made = f.type ? f.type->create_annotation(f.set_name, L"", nullptr) : nullptr;
    if (made)
        made->set_name(make_unique_annotation_name(f.r));
    return made;
}

int attach_derived_annotation(const derived_action_frame& f, const annotation_ptr& made, const annotation_ptr& measured)
{
    const std::shared_ptr<image> holder = measured->find_image_in(f.r);
    // Fails when no image in the renderer holds the measured annotation.
    return holder && holder->add_annotation(made, measured) ? 1 : 0;
}

void select_derived_annotations(const std::shared_ptr<renderer>& r, const annotation_ptr_list& made, int with_segments)
{
    // Intersections are updated before selection, so that select_segments works on the current
    // segments.
    r->update_annotation_intersections();
    r->deselect_annotations();
    for (const annotation_ptr& a : made) {
        a->select(1, r);
        if (with_segments)
            a->select_segments(r);
    }
}

int first_varying_element(const annotation::segment_list& pieces)
{
    for (const auto& piece : pieces) {
        double low = 0;
        double high = 0;
        // Zero-length pieces, and pieces whose range cannot be read, are passed over.
        if (piece && piece->get_parameter_range(low, high) && low != high)
            return piece->element_index;
    }
    return 0;
}

double scene_length_of(const std::shared_ptr<image>& holder, double v)
{
    // Without a holder the identity matrix leaves v unchanged.
    matrix4 m = identity_matrix4();
    if (holder)
        holder->get_world_matrix(m, nullptr);
    const point3 a = transform_affine(m, {0, 0, 0});
    const point3 b = transform_affine(m, {v, 0, 0});
    // Mapping both the origin and (v, 0, 0) cancels any translation; for example, v 10 under a
    // scale of 2 gives 20.
    return distance2d({a.x, a.y}, {b.x, b.y});
}

void close_one_shot_action(annotation_action& action, const annotation_action::container_ptr& c, int cell)
{
    if (c)
        c->redraw_cell(cell);
    action.finish(c, cell, 0);
}

} // namespace vemi::graphics
