#pragma once

#include "graphics/annotations/annotation_marker_chain.h"

#include <memory>
#include <string>

namespace vemi {
class application;
}

namespace vemi::graphics {

// The text of a value in the format of a physical unit code (0 none ... 12
// degrees; centimetres shown as millimetres); empty for an unknown code.
std::wstring format_unit_value(int unit, double value);
// The export name of a unit code ("pt", "cm", ...); empty for an unknown code.
std::wstring export_unit_name(int unit);

// Measures one segment, or a chain of segments, of other annotations and
// shows the length beside the first segment with arrowheads at the outer
// ends.  A child of the annotation it measures; the segments link to line
// elements of their annotations (weakly) and follow them through
// update_segments.  Label geometry: see place_marker_label; the label is
// dragged along and around the first segment.  GUI thread only.
class oannotation_2d_length_marker : public marker_chain_annotation
{
public:
    oannotation_2d_length_marker(const std::shared_ptr<annotation_type>& type, const std::wstring& support_set_name,
                                 const std::wstring& name);

    // The label fields; the segments are rebuilt by relink_clones.
    int copy_from(const std::shared_ptr<item>& source) override;
    int relink_clones(const item_clone_map& map) override;
    int equals(const std::shared_ptr<item>& other) override;
    void collect_links(std::list<std::shared_ptr<annotation>>& out) override;
    int write(core::blob& b, int value, indexed_item_list* items) override;
    int read(core::blob& b, int value, indexed_item_list* items) override;
    // get_text, always taken.
    std::wstring label_text(const renderer_ptr& r, int& refreshable) override;

    // "Measure" and "Segments" under `parent`; 0 without an image in `r` or
    // without a parent dictionary.
    int export_entries(xml::pdoc& doc, xml::dictionary* parent, const renderer_ptr& r) override;
    int is_valid() override;
    // The total length (spatial), or the horizontal and vertical extents (one
    // non-spatial segment), and the region; 1 on success.
    int collect_values(const renderer_ptr& r, double& total, double& horizontal, double& vertical,
                       std::shared_ptr<image_region>& region);
    std::wstring get_text(const renderer_ptr& r);
    // Outward arrowheads of the element (image points) at its end, and at its
    // start too when `both_ends`.
    void draw_arrow_heads(const std::shared_ptr<driver>& d, render_info& info, const point3& start, const point3& end,
                          int both_ends);
};

// The type of the kind (category 1, version "1.0.0"), for the support set's kind rows.
std::shared_ptr<annotation_type> create_annotation_2d_length_marker_type(std::shared_ptr<application> app,
    const std::wstring& id, const std::wstring& title, int in_menu);

} // namespace vemi::graphics
