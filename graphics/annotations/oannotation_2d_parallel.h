#pragma once

#include "graphics/annotation.h"
#include "graphics/annotation_type.h"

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
class oannotation_2d_parallel : public annotation
{
public:
    oannotation_2d_parallel(const std::shared_ptr<annotation_type>& type, const std::wstring& support_set_name,
                            const std::wstring& name);
    ~oannotation_2d_parallel() override;

    std::shared_ptr<item> clone() override;
    int copy_from(const std::shared_ptr<item>& source) override;
    int equals(const std::shared_ptr<item>& other) override;
    // Rebuilds the line first when marked for it.
    void render(const std::shared_ptr<driver>& d, render_info& info) override;
    // The line follows the base segment.
    void update_links(const std::shared_ptr<renderer>& r, int value) override;
    int write(core::blob& b, int value, indexed_item_list* items) override;
    // 0 when the base record fails or the record ends early.
    int read(core::blob& b, int value, indexed_item_list* items) override;
    int on_left_button_up(const target_ptr& c, int cell, double x, double y, int shift, int ctrl) override;
    int on_mouse_move(const target_ptr& c, int cell, double x, double y, int shift, int ctrl) override;
    // "Points": the line's two ends, then the connector's.
    int export_entries(xml::pdoc& doc, xml::dictionary* parent, const renderer_ptr& r) override;
    int begin_edit(const container_ptr& c, int cell, int hit_code, int mode) override;
    int end_edit(const container_ptr& c, int cell, int cancel) override;
    // 1 only while selected (any renderer) and the hits name segments of
    // the parallel line alone; a hit on the connector answers 0.
    int accepts_renderer(const renderer_ptr& r, const std::vector<int>* hits) override;

    // Rebuilds both elements from the base segment as `r` shows the image;
    // they keep their last geometry without a base segment or image, or
    // unless there are exactly two.
    void update_geometry(const std::shared_ptr<renderer>& r);
    // The next render rebuilds the elements first.
    void mark_for_update() { m_needs_update = 1; }
    int get_edit_part() const { return m_edit_part; }

    int segment_index = -1;
    double distance = -0.2;
    double start_position = 0;
    double end_position = 1.0;
    double connector_position = 0.5;

private:
    int m_edit_part = -1;
    // distance, start, end, connector at begin_edit.
    double m_saved[4] = {-0.2, 0, 1.0, 0.5};
    int m_needs_update = 1;
};

// The type of the kind (made by the parallel action: not in the drawing menu).
std::shared_ptr<annotation_type> create_annotation_2d_parallel_type(std::shared_ptr<application> app,
                                                                    const std::wstring& id, const std::wstring& title,
                                                                    int in_menu);

} // namespace vemi::graphics
