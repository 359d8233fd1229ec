#pragma once

#include "graphics/annotation.h"
#include "graphics/annotations/annotation_marker_label.h"

#include <memory>
#include <string>
#include <vector>

namespace vemi {
class image_region;
}

namespace vemi::core {
class blob;
}

namespace vemi::xml {
class dictionary;
class pdoc;
} // namespace vemi::xml

namespace vemi::graphics {

class indexed_item_list;
class item_clone_map;

// The markers that measure a chain of segments of other annotations (the
// length and the ratio marker) share their record of the segments, their
// validity and comparison of the segments, their arrowheads and their label
// beside the first segment.  These are those shared parts.

// Where the label of a chain marker sits: see the length marker's fields of
// the same names.  Kept apart from those fields, which the markers show under
// their own names: this is their bundle for records and cancelled edits.
struct marker_label_fields
{
    double position = 0.5;
    double distance = 15.0;
    int centred = 0;
    int element = -1;
    int along = 1;
    int after_end = 0;
    double reserved = 0;
};

// The base of the markers that measure a chain of segments: the segments,
// whether their ends could last be recomputed, the label's fields and the
// drawing and dragging of the label beside the first segment (only the
// label is hit and dragged).
class marker_chain_annotation : public marker_label_annotation
{
public:
    using marker_label_annotation::marker_label_annotation;

    std::shared_ptr<item> clone() override;
    // When is_valid: the arrowheads at the outer ends of the chain and, when
    // they could be drawn, the label; then the base's drawing.
    void render(const std::shared_ptr<driver>& d, render_info& info) override;
    int on_mouse_move(const target_ptr& c, int cell, double x, double y, int shift, int ctrl) override;
    int begin_edit(const container_ptr& c, int cell, int hit_code, int mode) override;
    int end_edit(const container_ptr& c, int cell, int cancel) override;
    // Recomputes the end points of every segment; `valid` tells whether all
    // of them could be.
    void update_segments(const renderer_ptr& r, const intersection_list& points) override;

    // Drawable and exportable.
    virtual int is_valid() = 0;

    int valid = 0;
    segment_list segments;
    double label_position = 0.5;
    double label_distance = 15.0;
    int label_centred = 0;
    int parent_element = -1;
    int label_along = 1;
    int label_after_end = 0;
    double reserved_value = 0;

protected:
    marker_label_fields get_label_fields() const;
    void set_label_fields(const marker_label_fields& f);
    // The marker's own checks: updated, under a parent, ends that hold.
    int chain_holds();
    // The label's place, the segments and the parents (compared by value;
    // both missing counts as equal) are the same as `other`'s.
    int same_label_and_chain(marker_chain_annotation& other);

    marker_label_fields m_saved;
};

// The label fields in record order: position, distance, element, centred
// (1 byte), along (1 byte), after_end, reserved.
void write_marker_label_fields(core::blob& b, const marker_label_fields& f);
// 0 when the record ends early or a flag byte is neither 0 nor 1.
int read_marker_label_fields(core::blob& b, marker_label_fields& f);

// The segment count and one entry per segment (element index, annotation key,
// selectable flag, both ends with both links).
void write_marker_segments(core::blob& b, const annotation::segment_list& segments, indexed_item_list* items);
// Reads what write_marker_segments wrote into `segments` (emptied first).
// Segments whose annotation is not listed are read whole and dropped.  0 on a
// bad record: early end, more than 100000 segments, a flag byte that is not 0
// or 1, an end kind of 3 or more.
int read_marker_segments(core::blob& b, annotation::segment_list& segments, indexed_item_list* items);

// Every end of every segment holds: its links that are set name live
// annotations within [0, 1] (a crossing needs both links).  0 for an empty list.
int marker_segments_hold(const annotation::segment_list& segments);
// Same element indices, and links readable with equal indices, parameters
// and (when both name one) equal annotations, segment by segment.
int marker_segments_equal(const annotation::segment_list& a, const annotation::segment_list& b);
// The segments of `source` relinked to the clones of `map` into `out`
// (emptied first); 0, and `out` empty, when one has no counterpart.
int clone_marker_segments(const annotation::segment_list& source, const item_clone_map& map,
                          annotation::segment_list& out);
// Recomputes both ends of every segment; 1 when all of them could be.
int update_marker_segment_ends(const annotation::segment_list& segments);

// Outward arrowheads of a marker's element (image points start to end) at
// its end, and at its start too when `both_ends`, in the parent's line colour
// and width.
void draw_marker_arrow_heads(annotation& marker, const std::shared_ptr<driver>& d, render_info& info,
                             const point3& start, const point3& end, int both_ends);
// The arrowheads at the two outer ends of the chain; 1 when they were drawn
// (then the label may be), 0 when the chain has no stretch or its outer
// ends cannot be told.
int draw_marker_chain_arrows(annotation& marker, const std::shared_ptr<driver>& d, render_info& info,
                             const annotation::segment_list& segments);
// Places the label showing `text` beside the first segment and draws it;
// stores its box for `r`.  The text object takes `text` only when `refresh`
// is set.  1 when the label was drawn.
int draw_marker_chain_label(annotation& marker, const std::shared_ptr<driver>& d, const std::shared_ptr<renderer>& r,
                            const marker_view& v, const annotation::segment_list& segments,
                            const marker_label_fields& f, const std::wstring& text, bool refresh,
                            marker_label_boxes& boxes);
// Drags the label to the pointer (window pixels of the cell, y down, minus
// `offset`): along the first segment or beyond its ends, beside it at the
// distance the label's box keeps; redraws the cell.  0 when nothing moved.
int drag_marker_chain_label(annotation& marker, const std::shared_ptr<container_wnd>& c, int cell, double x, double y,
                            const double offset[2], const marker_label_box& box,
                            const annotation::segment_list& segments, marker_label_fields& f);

// The "Segments" dictionary under `parent`: "Unit" and "Coordinates", two
// "{x, y}" pixel points per segment, scaled by the deltas of a region in cm
// or pixels.  0 when the document cannot make the entries.
int export_marker_segments(xml::pdoc& doc, xml::dictionary* parent, const std::shared_ptr<renderer>& r,
                           const annotation::segment_list& segments, const image_region& region);

// The centre of a marker label (window pixels, y up) whose reference point
// lies on the line parallel to the measured segment at `distance`: `anchor`
// the window point of the label's anchor, `along` and `normal` the unit
// window directions of the segment and of its normal, `centred` 1 to keep
// the label's centre at the distance, else the corner (or edge midpoint)
// facing the segment.  0 when the directions give no placement.
int place_marker_label(const point2& anchor, const point2& along, const point2& normal, double distance, int centred,
                       double width, double height, point2& centre);
// Distance of `p` from the line (point, direction) measured along `normal`;
// `negative_side` is set when p lies on the negative side of the normal.
double distance_from_line(const point2& point, const point2& direction, const point2& normal, const point2& p,
                          int& negative_side);
// 1 when the line crosses one of the four edges of the box (corners a and b)
// within the edge; edges parallel to the line do not count.
int line_crosses_box(const point2& a, const point2& b, const point2& point, const point2& direction);

// printf of one double into a wide text.
std::wstring format_marker_number(const char* format, double value);

} // namespace vemi::graphics
