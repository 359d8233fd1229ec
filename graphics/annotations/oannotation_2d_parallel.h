#pragma once

#include "graphics/annotations/oannotation_2d_orthogonal.h"

#include <memory>
#include <string>

namespace vemi {
class application;
}

namespace vemi::graphics {

// A line parallel to line element `segment_index` of the parent annotation
// (the base segment) at a signed scene distance (`distance`, the sign picks
// the side), with a connector perpendicular to the base in scene space
// that joins the base to it ("2D_PARALLEL").  Element 0 is the parallel
// line, from parameter `start_position` to `end_position` along the base
// segment; element 1 the connector, from its foot at `connector_position`
// on the base to the parallel line.  Nothing is clamped or reordered.
// Made by the parallel action; the geometry follows the base segment
// whenever the parent propagates a change.  Hit codes: 1 and 2 the line's
// ends (moved along it), 11 and 12 the connector's (slide it); a move with
// a multi-selection puts the line through the pointer.  GUI thread only.
class oannotation_2d_parallel : public annotation_derived_line
{
public:
    oannotation_2d_parallel(const std::shared_ptr<annotation_type>& type, const std::wstring& support_set_name,
                            const std::wstring& name);
    ~oannotation_2d_parallel() override;

    std::shared_ptr<item> clone() override;
    int copy_from(const std::shared_ptr<item>& source) override;
    int equals(const std::shared_ptr<item>& other) override;
    int write(core::blob& b, int value, indexed_item_list* items) override;
    // 0 when the base record fails or the record ends early.
    int read(core::blob& b, int value, indexed_item_list* items) override;
    int on_mouse_move(const target_ptr& c, int cell, double x, double y, int shift, int ctrl) override;
    // 1 only while selected (any renderer) and the hits name segments of
    // the parallel line alone; a hit on the connector answers 0.
    int accepts_renderer(const renderer_ptr& r, const std::vector<int>* hits) override;

    // Both elements; nothing unless there are exactly two.
    void update_geometry(const std::shared_ptr<renderer>& r) override;

    double distance = -0.2;
    double start_position = 0;
    double end_position = 1.0;
    double connector_position = 0.5;

protected:
    std::array<double*, 4> edited_values() override
    {
        return {&distance, &start_position, &end_position, &connector_position};
    }
};

// The type of the kind (made by the parallel action: not in the drawing menu).
std::shared_ptr<annotation_type> create_annotation_2d_parallel_type(std::shared_ptr<application> app,
                                                                    const std::wstring& id, const std::wstring& title,
                                                                    int in_menu);

} // namespace vemi::graphics
