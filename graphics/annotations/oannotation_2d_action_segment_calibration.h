#pragma once

#include "graphics/annotation_action.h"

#include <memory>
#include <string>

namespace vemi {
class image_region;
}

namespace vemi::graphics {

class annotation_segment;
class renderer;

// "SEGMENT_CALIBRATION": the user states the true length of the one
// selected segment of the one selected annotation of a box, and the
// calibration region that measured it takes the pixel size that follows
// (centimetres per pixel, in force for every later measurement).  With a
// single region on that image, the other images of its series that the
// container's controller shows, each with one suitable region, take the same
// size.  One-shot; the file's own deltas and units never change.  GUI thread
// only.
class oannotation_2d_action_segment_calibration : public annotation_action
{
public:
    using annotation_action::annotation_action;

    // A single selected segment, measured in a suitable region, longer than
    // smallest_pixels.
    int is_available(const container_ptr& c, int cell) override;
    // Shows the calibration dialog and applies the length entered; the box
    // is redrawn and the action finished in every case.
    int execute(const container_ptr& c, int cell) override;

    // Shorter segments (in pixels) give no pixel size.
    static constexpr double smallest_pixels = 1e-9;
};

// What a calibration measures of a segment: the region, the length in its
// units and the length in pixels of the opened image.
struct segment_calibration_measure
{
    std::shared_ptr<image_region> region;
    double length = 0;
    double pixels = 0;
};

// The one selected segment of the one selected annotation of box `cell`
// (the box's renderer in `r_out`); empty when the container has no
// annotation target, or the selection is not exactly one of each.
std::shared_ptr<annotation_segment> find_single_selected_segment(const annotation_action::container_ptr& c, int cell,
                                                                 std::shared_ptr<renderer>* r_out);
// 1 with the measure when `s` measures in `r` in a suitable region: spatial
// format 1, equal current units of 3 (centimetre) or 0 (pixels), and a
// length of at least smallest_pixels pixels.
int measure_segment_for_calibration(const std::shared_ptr<renderer>& r, const annotation_segment& s,
                                    segment_calibration_measure& out);
// Gives the region that measures the selected segment of box `cell` the
// pixel size new_length_mm / 10 / its length in pixels, units 3, and, when
// that image has a single region, the other images of its series that the
// controller shows.  The number of images calibrated (0 for a length that is
// not positive and finite, or when the segment no longer measures).
int apply_segment_calibration(const annotation_action::container_ptr& c, int cell, double new_length_mm);

// The action with in_menu 1 and no container hooks.
std::shared_ptr<annotation_action> create_annotation_2d_action_segment_calibration(std::shared_ptr<application> app,
                                                                                   const std::wstring& id,
                                                                                   const std::wstring& title);

} // namespace vemi::graphics
