/*
 * Makes one length marker for each mergeable chain of selected segments in the measured
 * annotations, attaches it under its annotation and then selects only the markers the images took.
 */
#include "graphics/annotations/actions/oannotation_2d_action_length.h"

#include "graphics/annotations/actions/derived_action_steps.h"
#include "graphics/annotations/oannotation_2d_length_marker.h"
#include "graphics/renderer.h"

namespace vemi::graphics {

int oannotation_2d_action_length::is_available(const container_ptr& c, int cell)
{
    // Available as soon as any selected annotation has a selected element.
    return has_selected_element(c, cell);
}

int oannotation_2d_action_length::execute(const container_ptr& c, int cell)
{
    annotation_action::execute(c, cell);
    derived_action_frame f;
    if (open_derived_action_frame(c, cell, L"2D_LENGTH_MARKER", f)) {
        annotation_ptr_list made;
        for_each_measured_chain(f, [&](const annotation_ptr& measured, const annotation::segment_list& pieces) {
            const auto marker = create_chain_marker<oannotation_2d_length_marker>(f, pieces);
            // Only a marker the image took is the action's result.
            if (marker && attach_derived_annotation(f, marker, measured))
                made.push_back(marker);
        });
        // Runs even when nothing was made, which leaves the box with no selection.
        select_derived_annotations(f.r, made, 0);
    }
    // The action closes whether or not the frame opened.
    close_one_shot_action(*this, c, cell);
    return 1;
}

std::shared_ptr<annotation_action> create_annotation_2d_action_length(std::shared_ptr<application> app,
                                                                     const std::wstring& id,
                                                                     const std::wstring& title)
{
    return std::make_shared<oannotation_2d_action_length>(std::move(app), 1, id, title, 0);
}

} // namespace vemi::graphics
