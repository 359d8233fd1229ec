#pragma once

#include "graphics/annotation.h"
#include "graphics/annotations/annotation_marker_label.h"

#include <cfloat>
#include <cstdint>
#include <list>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace vemi {
class bitmap;
class image_region;
} // namespace vemi

namespace vemi::graphics {

class driver_image;

// Area units of the surface statistics.
inline constexpr int surface_unit_pixels = 0;
inline constexpr int surface_unit_centimetres = 3;
inline constexpr int surface_unit_square_centimetres = 8;
inline constexpr int surface_unit_none = 0xFFFFFF;
// The hit code of a surface's label.
inline constexpr int surface_label_hit = -100000;
// The most frames an image may have for its pixels to be measured.
inline constexpr int surface_max_frames = 100000;

// The statistics of the pixels inside a region in one frame, rescaled with
// the frame's slope and intercept.  Every field starts at 0.
class annotation_surface_info
{
public:
    virtual ~annotation_surface_info();

    // 8 when `area` is in square centimetres, 0 in pixels, 0xFFFFFF when no
    // area could be given.
    int unit = 0;
    double area = 0;
    double min = 0;
    double max = 0;
    double mean = 0;
    double standard_deviation = 0;
    // count x intercept + sum of the stored values x slope.
    double total = 0;
    // Of the stored values, not rescaled.
    double sum_of_squares = 0;
    std::uint32_t count = 0;
    // 1 when the fields hold the statistics of the current settings and geometry.
    int valid = 0;
};

// The statistics records of one renderer, one per frame of its image.
struct statistics_cache_entry
{
    std::weak_ptr<renderer> owner;
    int frame_count = 0;
    std::vector<std::shared_ptr<annotation_surface_info>> records;
};

// The fill picture made for one renderer.
struct fill_overlay
{
    std::weak_ptr<renderer> owner;
    std::shared_ptr<driver_image> picture;
};

// Base of the region annotations (polygon, rectangle, ellipse): the pixel
// statistics inside the region (per renderer and frame, cached until
// invalidate_statistics), the translucent fill of the qualifying pixels, and
// the label under the region with its area, centre and statistics, which
// the user can drag.  A kind supplies the region through the seven virtual
// operations below get_bounds .. get_calibration_region and render_fill.
// GUI thread only.
class annotation_surface : public annotation
{
public:
    annotation_surface(const std::shared_ptr<annotation_type>& type, const std::wstring& support_set_name,
                       const std::wstring& name);
    ~annotation_surface() override;

    // ---- annotation operations the surface extends ----
    // The base copy, then the fill, thresholds, label items and label offset
    // of another surface (no caches, overlays or label boxes); answers 1.
    int copy_from(const std::shared_ptr<item>& source) override;
    int equals(const std::shared_ptr<item>& other) override;
    // Statistics and label texts for the request's renderer, then the fill
    // picture while `fill` is 1.
    void prepare(const render_request& request, int recursive) override;
    // The label (the kinds draw their outline first and then call this).
    void render(const std::shared_ptr<driver>& d, render_info& info) override;
    // what 0 or 2 drops the fill pictures.
    void release_resources(const std::shared_ptr<renderer>& r, int what, int recursive) override;
    int write(core::blob& b, int value, indexed_item_list* items) override;
    int read(core::blob& b, int value, indexed_item_list* items) override;
    int on_left_button_down(const target_ptr& target, int cell, double x, double y, int shift, int ctrl) override;
    int on_left_button_up(const target_ptr& target, int cell, double x, double y, int shift, int ctrl) override;
    int on_mouse_move(const target_ptr& target, int cell, double x, double y, int shift, int ctrl) override;
    int begin_edit(const container_ptr& c, int cell, int hit_code, int mode) override;
    int end_edit(const container_ptr& c, int cell, int cancel) override;
    // The label (-100000, cursor "MOVE") before the base hit test.
    int hit_test(const container_ptr& c, int cell, double x, double y, double w, double h, std::vector<int>* hits,
                 std::shared_ptr<cursor>* cursor) override;
    int classify_hit(const renderer_ptr& r, int code, int* on_point, int* on_body) override;
    // The "Surface" dictionary.
    int export_entries(xml::pdoc& doc, xml::dictionary* parent, const renderer_ptr& r) override;
    int is_surface() override { return 1; }
    // Every renderer's records.
    void invalidate_statistics() override { invalidate_statistics(nullptr); }

    // ---- the operations of the region kinds ----
    // Draws the fill picture of the renderer being drawn (the kinds call it
    // first in render unless being created).
    virtual void render_fill(const std::shared_ptr<driver>& d, render_info& info);
    // The region's bounding box in image space; 0 when there is no region.
    virtual int get_bounds(double& x_min, double& x_max, double& y_min, double& y_max);
    // Draws the region in opaque white into `mask`, whose pixel (0, 0) is
    // image pixel (x_offset, y_offset) of the frame (row 0 at the top); 0
    // when it cannot.
    virtual int draw_mask(const renderer_ptr& r, bitmap& mask, int x_offset, int y_offset);
    // The image point the label hangs from: the end point lowest on the
    // screen, of those the rightmost; 0 when none projects.
    virtual int get_label_anchor(const std::shared_ptr<driver>& d, render_info& info, double& x, double& y);
    // The geometric area (unit 8 square centimetres, 0 pixels); 0 when none
    // can be given.
    virtual int get_area(const renderer_ptr& r, double& area, int& unit);
    // The centre in pixels (unit 0) or centimetres (unit 3); 0 when none.
    virtual int get_center(const renderer_ptr& r, point2& centre, int& unit);
    // The calibration region of the surface's own elements (may be empty).
    virtual std::shared_ptr<image_region> get_calibration_region(const renderer_ptr& r);

    // ---- statistics and label ----
    // The statistics of the current frame of `r`'s holding image, from the
    // cache when valid; empty when there are none.  A frame without raw
    // samples (or with a palette) gives its invalid record.
    std::shared_ptr<annotation_surface_info> compute_statistics(const renderer_ptr& r);
    // Clears the records of `r`, or of every renderer when `r` is empty.
    void invalidate_statistics(const renderer_ptr& r);
    // The three label lines for `r`; 0 (lines left empty) without statistics.
    int build_label_texts(const renderer_ptr& r, std::wstring& line_1, std::wstring& line_2, std::wstring& line_3);
    // Where the label was last drawn in `r` (centre and size in window
    // pixels, y up from the bottom of the cell's viewport), or null.
    const marker_label_box* find_label_box(const renderer_ptr& r) const { return label_boxes.find(r); }

protected:
    // Of `points` (image space), the one lowest in the window of the
    // renderer being drawn, of those (window y within 0.5 pixel) the
    // rightmost (x more than 0.5 pixel further right); 0 when none projects.
    int lowest_rightmost_anchor(const std::shared_ptr<driver>& d, render_info& info, std::span<const point3> points,
                                double& x, double& y);
    // Brings the fill picture of `r` up to date; 0 when no overlay can be
    // built (no frame, bounds or mask, or the region lies off the frame).
    int build_fill_overlay(const renderer_ptr& r, fill_overlay& overlay);
    // The label's area in square centimetres: with a threshold on, the
    // counted pixels' area of `s`; otherwise the shape's get_area.  0 when
    // there is none in square centimetres.
    int label_area(const renderer_ptr& r, const annotation_surface_info& s, double& area);
    void render_label(const std::shared_ptr<driver>& d, render_info& info);

public:
    // ---- fields ----
    std::list<fill_overlay> fill_overlays;
    int fill = 0;
    int min_threshold_enabled = 0;
    int max_threshold_enabled = 0;
    double min_threshold = DBL_MAX;
    double max_threshold = DBL_MAX;
    // Label parts: 1 area, 2 minimum and maximum, 4 sum, 8 mean, 16
    // standard deviation, 32 centre.
    int label_items = 63;
    // The label's centre relative to its anchor in window pixels, y down; y
    // DBL_MAX until first drawn.
    point2 label_offset{0, DBL_MAX};
    std::list<statistics_cache_entry> statistics_cache;
    int fill_overlay_size[2] = {1, 1};
    // Image x of the overlay's left edge and y of its bottom edge.
    point2 fill_overlay_origin{0, 0};
    marker_label_boxes label_boxes;
    point2 saved_label_offset{0, 0};
    point2 press_point{0, 0};
    int dragging_label = 0;
};

} // namespace vemi::graphics
