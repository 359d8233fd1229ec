#pragma once

#include "graphics/annotations/annotation_marker_chain.h"

#include <memory>
#include <string>

namespace vemi {
class application;
}

namespace vemi::graphics {

// Shows the calibrated length of a chain of segments of other annotations as
// a percentage of the chain of another ratio marker, its reference; a
// reference marker shows "100%".  Drawn, labelled and dragged as the length
// marker: arrowheads at the outer ends of the chain, a movable label beside
// its first segment.  While the ratio action waits for the user to pick the
// reference (`awaiting_reference`), the label shows the click-here text.
// References are followed with a visited set, so a cycle read from a record
// ends: a marker in a cycle is invalid and unequal to everything.  Only ratio
// markers are taken as references.  GUI thread only.
class oannotation_2d_ratio_marker : public marker_chain_annotation
{
public:
    oannotation_2d_ratio_marker(const std::shared_ptr<annotation_type>& type, const std::wstring& support_set_name,
                                const std::wstring& name);

    // is_reference and the label fields; the segments and the reference are
    // rebuilt by relink_clones.
    int copy_from(const std::shared_ptr<item>& source) override;
    int relink_clones(const item_clone_map& map) override;
    int equals(const std::shared_ptr<item>& other) override;
    int write(core::blob& b, int value, indexed_item_list* items) override;
    int read(core::blob& b, int value, indexed_item_list* items) override;
    // get_text, kept from the text object while awaiting the reference.
    std::wstring label_text(const renderer_ptr& r, int& refreshable) override;

    // "Ratio" and "Segments" under `parent`; 0 without a renderer or a parent
    // dictionary.  Nothing is written while the marker awaits its reference.
    int export_entries(xml::pdoc& doc, xml::dictionary* parent, const renderer_ptr& r) override;
    // Drawable and exportable: its own ends hold, and (unless it is a
    // reference) so do those of every marker along its references, which end
    // at a reference marker without coming back to one already seen.
    int is_valid() override;
    // The label text: the click-here text while awaiting the reference (then
    // `refreshable` is 0), "100%" for a reference, the ratio in percent, or
    // "****".
    std::wstring get_text(const renderer_ptr& r, int* refreshable = nullptr);
    // The calibrated length of the chain in `r` (every segment spatial and in
    // the calibration region of the first); `region` is that region.  1 on
    // success.
    int chain_length(const renderer_ptr& r, double& total, std::shared_ptr<image_region>& region);

    // The states the ratio action moves a marker through.
    // Waits for the reference to be picked (keeps is_reference).
    void await_reference() { awaiting_reference = 1; }
    // Becomes the reference of its group: shows "100%"; drops its own reference.
    void make_reference();
    // Measures against `reference` (null clears it): no longer a reference, no
    // longer waiting.  Only another ratio marker can be the reference.
    void set_reference(const std::shared_ptr<oannotation_2d_ratio_marker>& reference);
    std::shared_ptr<oannotation_2d_ratio_marker> get_reference() const { return m_reference.lock(); }

    int is_reference = 1;
    int awaiting_reference = 0;

private:
    // The comparison without the references.
    int equals_here(oannotation_2d_ratio_marker& other);

    std::weak_ptr<oannotation_2d_ratio_marker> m_reference;
};

// The type of the kind (category 1, version "1.0.0"), for the support set's kind rows.
std::shared_ptr<annotation_type> create_annotation_2d_ratio_marker_type(std::shared_ptr<application> app,
    const std::wstring& id, const std::wstring& title, int in_menu);

} // namespace vemi::graphics
