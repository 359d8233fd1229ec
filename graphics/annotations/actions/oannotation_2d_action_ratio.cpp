/*
 * Runs the ratio-marker action in two steps. execute makes and attaches one marker per measured
 * chain. It then flags every earlier reference ratio marker in the cell's images as a candidate,
 * selecting the unselected ones for the wait. The next left press picks a marker and calls finish.
 * finish either removes the new markers or makes the chosen one their reference, and in both cases
 * clears the waiting flags and temporary selections. Three lists carry this state between the two
 * calls.
 */
#include "graphics/annotations/actions/oannotation_2d_action_ratio.h"

#include "graphics/annotation_type.h"
#include "graphics/annotations/actions/derived_action_steps.h"
#include "graphics/annotations/oannotation_2d_ratio_marker.h"
#include "graphics/container_wnd.h"
#include "graphics/image.h"
#include "graphics/renderer.h"

#include <algorithm>

namespace vemi::graphics {

namespace {

using marker_ptr = std::shared_ptr<oannotation_2d_ratio_marker>;

// The first marker of `markers` under window point (x, y) of box `cell`.
marker_ptr first_hit(const oannotation_2d_action_ratio::marker_list& markers,
                     const annotation_action::container_ptr& c, int cell, double x, double y)
{
    // hit_test returning -1 means a miss; when markers overlap, the first in list order wins.
    for (const marker_ptr& m : markers)
        if (m && m->hit_test(c, cell, x, y, 1.0, 1.0, nullptr, nullptr) != -1)
            return m;
    return nullptr;
}

bool listed(const oannotation_2d_action_ratio::marker_list& markers, const annotation_ptr& a)
{
    // Compares pointers, so only the same object counts.
    return std::any_of(markers.begin(), markers.end(), [&](const marker_ptr& m) { return m == a; });
}

} // namespace

int oannotation_2d_action_ratio::is_available(const container_ptr& c, int cell)
{
    return has_selected_element(c, cell);
}

int oannotation_2d_action_ratio::execute(const container_ptr& c, int cell)
{
    // finish leaves m_chosen set, so it is cleared here.
    m_chosen.reset();
    derived_action_frame f;
    if (open_derived_action_frame(c, cell, L"2D_RATIO_MARKER", f)) {
        annotation_ptr_list made;
        for_each_measured_chain(f, [&](const annotation_ptr& measured, const annotation::segment_list& pieces) {
            const auto marker = create_chain_marker<oannotation_2d_ratio_marker>(f, pieces);
            if (!marker)
                return;
            marker->await_reference();
            if (!attach_derived_annotation(f, marker, measured))
                return;
            m_new_markers.push_back(marker);
            made.push_back(marker);
        });
        select_derived_annotations(f.r, made, 0);
        // Earlier references are gathered only when at least one new marker exists.
        if (!m_new_markers.empty())
            for (const auto& held : f.r->get_images()) {
                image::annotation_list all;
                if (held)
                    held->collect_annotations(all, 2, f.r);
                for (const annotation_ptr& a : all) {
                    const auto earlier = std::dynamic_pointer_cast<oannotation_2d_ratio_marker>(a);
                    const auto kind = a ? a->get_type() : nullptr;
                    // Skips non-markers, other type ids, this run's own markers and markers that
                    // are not references.
                    if (!earlier || !kind || kind->get_id() != L"2D_RATIO_MARKER" || listed(m_new_markers, a) ||
                        !earlier->is_reference)
                        continue;
                    earlier->awaiting_reference = 1;
                    // Only markers not yet selected are remembered, so finish deselects just those
                    // selected here.
                    if (!earlier->is_selected_by(f.r)) {
                        m_temporarily_selected.push_back(earlier);
                        earlier->select(1, f.r);
                    }
                    m_reference_candidates.push_back(earlier);
                }
            }
    }
    if (c)
        c->redraw_cell(cell);
    return annotation_action::execute(c, cell);
}

void oannotation_2d_action_ratio::on_left_button_down(const container_ptr& c, int cell, double x, double y, int,
                                                      int)
{
    // New markers are searched first, so a new marker lying over an earlier reference wins.
    m_chosen = first_hit(m_new_markers, c, cell, x, y);
    if (!m_chosen)
        m_chosen = first_hit(m_reference_candidates, c, cell, x, y);
    // Passes cancel 0 even on a miss; a null m_chosen then removes the new markers.
    finish(c, cell, 0);
}

void oannotation_2d_action_ratio::finish(const container_ptr& c, int cell, int cancel)
{
    const std::shared_ptr<renderer> r = derived_action_renderer(c, cell);
    // Without a renderer no marker is removed, but the lists are still cleared below.
    if (cancel || !m_chosen) {
        for (const marker_ptr& m : m_new_markers)
            if (const auto holder = r ? m->find_image_in(r) : nullptr)
                holder->remove_annotation(m);
    } else {
        // The chosen marker may be an earlier reference; every other new marker is pointed at it.
        m_chosen->make_reference();
        for (const marker_ptr& m : m_new_markers)
            if (m != m_chosen)
                m->set_reference(m_chosen);
    }
    m_new_markers.clear();
    for (const marker_ptr& m : m_reference_candidates)
        m->awaiting_reference = 0;
    m_reference_candidates.clear();
    for (const marker_ptr& m : m_temporarily_selected)
        m->select(0, r);
    m_temporarily_selected.clear();
    if (c)
        c->redraw_cell(cell);
    annotation_action::finish(c, cell, cancel);
}

std::shared_ptr<annotation_action> create_annotation_2d_action_ratio(std::shared_ptr<application> app,
                                                                    const std::wstring& id,
                                                                    const std::wstring& title)
{
    return std::make_shared<oannotation_2d_action_ratio>(std::move(app), 1, id, title, 0);
}

} // namespace vemi::graphics
