#pragma once

#include "graphics/annotation.h"
#include "graphics/annotation_action.h"

#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace vemi::graphics {

class annotation_type;
class image;
class renderer;

// The shared steps of the actions that derive markers and lines from the
// segments selected in one image box.  GUI thread only.
using annotation_ptr = std::shared_ptr<annotation>;
using annotation_ptr_list = std::list<annotation_ptr>;

// What a derived action works with: the box's renderer, the support set's
// name and the type of the kind it makes.
struct derived_action_frame
{
    std::shared_ptr<renderer> r;
    std::shared_ptr<annotation_type> type;
    std::wstring set_name;
};

// The renderer of box `cell` of `c`; empty without one.
std::shared_ptr<renderer> derived_action_renderer(const annotation_action::container_ptr& c, int cell);
// 1 with the frame filled when `c` has a support set that registers
// `type_id` and box `cell` has a renderer.
int open_derived_action_frame(const annotation_action::container_ptr& c, int cell, const wchar_t* type_id,
                              derived_action_frame& out);
// The annotations selected in `r`, each followed by its children.
annotation_ptr_list selected_annotations(const std::shared_ptr<renderer>& r);
// The selected annotations of `f` that belong to its support set.
annotation_ptr_list measured_annotations(const derived_action_frame& f);
// Indices of the line elements of `a` with a selected segment in `r`.
std::vector<int> selected_elements(const annotation_ptr& a, const std::shared_ptr<renderer>& r);
// The selected segments of `a` in `r` joined into chains (bridging on).
std::vector<annotation::segment_list> selected_chains(const annotation_ptr& a, const std::shared_ptr<renderer>& r);
// Calls `each` with every measured annotation of `f` and the pieces of
// each of its chains (chains whose merge fails are skipped).
void for_each_measured_chain(
    const derived_action_frame& f,
    const std::function<void(const annotation_ptr& measured, const annotation::segment_list& pieces)>& each);
// A new marker of the frame's kind (K) measuring `pieces`: the segments,
// the first element with a stretch as its element, the label halfway;
// empty when the kind is not K.
template <class K> std::shared_ptr<K> create_chain_marker(const derived_action_frame& f,
                                                          const annotation::segment_list& pieces);
// 1 when `c` shows a renderer in box `cell` and one of its selected
// annotations has a selected segment.
int has_selected_element(const annotation_action::container_ptr& c, int cell);
// A new annotation of the frame's kind named for its renderer; empty when
// the type makes none.
annotation_ptr create_derived_annotation(const derived_action_frame& f);
// Hangs `made` under `measured` on the image holding `measured` in the
// frame's renderer; 1 only when it was added there.
int attach_derived_annotation(const derived_action_frame& f, const annotation_ptr& made, const annotation_ptr& measured);
// Refreshes the segments of `r`'s annotations, deselects all of them and
// selects each of `made` (with all its segments when `with_segments`).
void select_derived_annotations(const std::shared_ptr<renderer>& r, const annotation_ptr_list& made,
                                int with_segments);
// Element index of the first piece whose two parameters differ, 0 when none.
int first_varying_element(const annotation::segment_list& pieces);
// The scene length of v along the x axis of `holder`'s image space.
double scene_length_of(const std::shared_ptr<image>& holder, double v);
// Redraws box `cell` and finishes `action` (cancel 0).
void close_one_shot_action(annotation_action& action, const annotation_action::container_ptr& c, int cell);

template <class K>
std::shared_ptr<K> create_chain_marker(const derived_action_frame& f, const annotation::segment_list& pieces)
{
    const auto marker = std::dynamic_pointer_cast<K>(create_derived_annotation(f));
    if (marker) {
        marker->segments = pieces;
        marker->parent_element = first_varying_element(pieces);
        marker->label_position = 0.5;
    }
    return marker;
}

} // namespace vemi::graphics
