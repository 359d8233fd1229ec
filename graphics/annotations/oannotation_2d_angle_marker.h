#pragma once

#include "graphics/annotations/annotation_marker_label.h"

#include <memory>
#include <string>

namespace vemi {
class application;
}

namespace vemi::graphics {

// Shows the angle between line element `parent_element` of its parent
// annotation and element `second_element` of a second annotation, measured
// in calibrated space (the pixel deltas of the calibration region), as a
// label centred on `anchor` (image coordinates): first the angle of the
// sector holding the anchor, then its supplement.  The label is dragged to
// pick the sector.  GUI thread only.
class oannotation_2d_angle_marker : public marker_label_annotation
{
public:
    oannotation_2d_angle_marker(const std::shared_ptr<annotation_type>& type, const std::wstring& support_set_name,
                                const std::wstring& name);
    ~oannotation_2d_angle_marker() override;

    std::shared_ptr<item> clone() override;
    // The elements and the anchor; the second annotation is set by
    // relink_clones.
    int copy_from(const std::shared_ptr<item>& source) override;
    int relink_clones(const item_clone_map& map) override;
    int equals(const std::shared_ptr<item>& other) override;
    void render(const std::shared_ptr<driver>& d, render_info& info) override;
    // Moves the label with a translation of the parent's element.
    void update_links(const std::shared_ptr<renderer>& r, int value) override;
    void collect_links(std::list<std::shared_ptr<annotation>>& out) override;
    int write(core::blob& b, int value, indexed_item_list* items) override;
    int read(core::blob& b, int value, indexed_item_list* items) override;
    // Dragging the label moves the anchor.
    int on_mouse_move(const target_ptr& c, int cell, double x, double y, int shift, int ctrl) override;
    int begin_edit(const container_ptr& c, int cell, int hit_code, int mode) override;
    int end_edit(const container_ptr& c, int cell, int cancel) override;
    // get_text, always taken.
    std::wstring label_text(const renderer_ptr& r, int& refreshable) override;

    // "Measure" and "Segments" under `parent`; 0 without an image in `r` or
    // without a parent dictionary.
    int export_entries(xml::pdoc& doc, xml::dictionary* parent, const renderer_ptr& r) override;
    int is_valid();
    // The angle of the sector holding the anchor and its supplement, in
    // degrees; 1 on success.
    int compute_angles(const renderer_ptr& r, double& first, double& second);
    std::wstring get_text(const renderer_ptr& r);
    // Puts the anchor at the mean of the two measured stretches; 1 on success.
    int place_default_anchor(const renderer_ptr& r);
    void set_second_annotation(const std::shared_ptr<annotation>& a) { m_second_annotation = a; }
    std::shared_ptr<annotation> get_second_annotation() const { return m_second_annotation.lock(); }
    // Remembers the parent's element as the position the label follows from
    // (drawing does this too).
    void remember_parent_element();

    point3 anchor{0, 0, 0};
    int second_element = -1;
    int parent_element = -1;

private:
    // The two elements (null when missing).
    const annotation_line_element* first_line() const;
    const annotation_line_element* second_line() const;

    std::weak_ptr<annotation> m_second_annotation;
    point3 m_parent_element_points[2] = {{0, 0, 0}, {0, 0, 0}};
    point3 m_saved_anchor{0, 0, 0};
};

// The type of the kind (category 1, version "1.0.0"), for the support set's kind rows.
std::shared_ptr<annotation_type> create_annotation_2d_angle_marker_type(std::shared_ptr<application> app,
    const std::wstring& id, const std::wstring& title, int in_menu);

} // namespace vemi::graphics
