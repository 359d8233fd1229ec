/*
 * A marker annotation that follows a chain of segments on a parent annotation's line elements and
 * carries a text label that can be moved. Segments and their end intersections are saved to and
 * read from blobs, with linked annotations stored as keys of an indexed item list; free functions
 * check, compare, clone and refresh the same segment lists for the class. render first draws arrow
 * heads at the chain's outer ends, then places the label before, along or after the first segment
 * through place_marker_label and stores its window box for each renderer. In edit mode 2,
 * on_mouse_move uses that box to turn a drag back into label fields. end_edit with cancel restores
 * the fields that begin_edit saved.
 */
#include "graphics/annotations/annotation_marker_chain.h"

#include "graphics/annotations/annotation_creation_steps.h"

#include "core/values/blob.h"
#include "db/xml/xml_pdoc.h"
#include "dicom/data/image_region.h"
#include "graphics/annotation_intersection.h"
#include "graphics/annotation_segment.h"
#include "graphics/annotations/annotation_export.h"
#include "graphics/container_wnd.h"
#include "graphics/driver.h"
#include "graphics/driver_context.h"
#include "graphics/driver_text.h"
#include "graphics/indexed_item_list.h"
#include "graphics/item_clone_map.h"
#include "graphics/render_info.h"
#include "graphics/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace vemi::graphics {

namespace {

using segment_ptr = annotation::segment_ptr;
using segment_list = annotation::segment_list;

// Upper limit on a segment count read from a record; larger counts reject the record before any
// segment is read.
constexpr std::int32_t max_marker_segments = 100000;

void write_byte(core::blob& b, int v)
{
    // Only the low 8 bits are kept, so 255 stays 255 and 256 becomes 0.
    const auto byte = std::uint8_t(v);
    b.write_bytes(&byte, 1);
}

std::uint8_t read_byte(core::blob& b, int& error)
{
    std::uint8_t v = 0;
    b.read_bytes(&v, 1, error);
    return v;
}

int key_of(indexed_item_list* items, const std::shared_ptr<annotation>& a)
{
    // -1 means no key, and annotation_of reads -1 back as no annotation.
    return items && a ? items->find_key(a) : -1;
}

// Only annotations are linked: a key naming another kind of item counts as
// naming nothing.
std::shared_ptr<annotation> annotation_of(indexed_item_list* items, int key)
{
    if (!items || key == -1)
        return nullptr;
    return std::dynamic_pointer_cast<annotation>(items->find(key));
}

void write_link(core::blob& b, const intersection_link& link, indexed_item_list* items)
{
    // An unset link is stored as present with element 0, key -1 and parameter 0; reading it back
    // calls set_link with no annotation.
    if (!link.set) {
        write_byte(b, 1);
        b.write_int32(0);
        b.write_int32(-1);
        b.write_double(0.0);
        return;
    }
    const std::shared_ptr<annotation> a = link.owner.lock();
    // A set link whose annotation has gone is stored as absent: a single 0 byte with no fields
    // after it.
    if (!a) {
        write_byte(b, 0);
        return;
    }
    write_byte(b, 1);
    b.write_int32(link.element_index);
    b.write_int32(key_of(items, a));
    b.write_double(link.parameter);
}

// 0 on a bad record.
int read_link(core::blob& b, intersection_link& link, indexed_item_list* items)
{
    int error = 0;
    const std::uint8_t present = read_byte(b, error);
    if (error || present > 1)
        return 0;
    // The link is cleared before the present byte is acted on, so an absent record leaves it
    // empty.
    link.set_link(0.0, nullptr, -1);
    if (!present)
        return 1;
    // Errors build up in `error` across the three reads and are checked once after them.
    const std::int32_t index = b.read_int32(error);
    const std::int32_t key = b.read_int32(error);
    const double t = b.read_double(error);
    if (error)
        return 0;
    link.set_link(t, annotation_of(items, key), index);
    return 1;
}

void write_end(core::blob& b, const annotation_intersection* end, indexed_item_list* items)
{
    // A missing end, or a kind outside 0..2, is stored as kind 255, which read_end rejects;
    // read_marker_segments then fails the whole record.
    if (!end) {
        const annotation_intersection none;
        write_byte(b, 255);
        write_link(b, none.first_link, items);
        write_link(b, none.second_link, items);
        return;
    }
    write_byte(b, end->kind >= 0 && end->kind <= 2 ? end->kind : 255);
    write_link(b, end->first_link, items);
    write_link(b, end->second_link, items);
}

std::shared_ptr<annotation_intersection> read_end(core::blob& b, indexed_item_list* items)
{
    int error = 0;
    const std::uint8_t kind = read_byte(b, error);
    // Only kinds 0, 1 and 2 are accepted.
    if (error || kind >= 3)
        return nullptr;
    auto end = annotation_intersection::create();
    end->kind = kind;
    if (!read_link(b, end->first_link, items) || !read_link(b, end->second_link, items))
        return nullptr;
    return end;
}

// A link that is set names a live annotation and lies on its element.
bool link_holds(const intersection_link& link)
{
    // An unset link does not count against the chain.
    if (!link.set)
        return true;
    std::shared_ptr<annotation> a;
    double t = 0;
    if (!link.get_link(&a, nullptr, &t) || !a)
        return false;
    // The link's parameter must lie within [0, 1] on its element.
    return t >= 0.0 && t <= 1.0;
}

// Positions must match exactly; joints are found only when end positions are numerically equal.
bool same_position(const point3& a, const point3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

bool links_equal(const intersection_link& a, const intersection_link& b)
{
    std::shared_ptr<annotation> oa;
    std::shared_ptr<annotation> ob;
    int ia = 0;
    int ib = 0;
    double ta = 0;
    double tb = 0;
    // If either link cannot be read, the two count as different.
    if (!a.get_link(&oa, &ia, &ta) || !b.get_link(&ob, &ib, &tb))
        return false;
    if (ia != ib || ta != tb)
        return false;
    // Owners are compared with equals only when both exist; otherwise element index and parameter
    // alone decide.
    if (oa && ob)
        return oa->equals(ob) != 0;
    return true;
}

point2 sub(const point2& a, const point2& b) { return {a.x - b.x, a.y - b.y}; }
double dot(const point2& a, const point2& b) { return a.x * b.x + a.y * b.y; }
double sign_of(double v) { return v > 0 ? 1.0 : v < 0 ? -1.0 : 0.0; }

} // namespace

// `format` is a printf pattern that takes one double. Each byte is widened as unsigned, so bytes
// above 127 become U+0080 to U+00FF.
std::wstring format_marker_number(const char* format, double value)
{
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, format, value);
    std::wstring out;
    for (const char* p = buffer; *p; ++p)
        out.push_back(wchar_t(static_cast<unsigned char>(*p)));
    return out;
}

// ---- label geometry ----

int place_marker_label(const point2& anchor, const point2& along, const point2& normal, double distance, int centred,
                       double width, double height, point2& centre)
{
    // g is the offset from the label's centre to the corner that must touch the offset line; it
    // stays zero when centred, so the centre itself sits on that line.
    point2 g{0, 0};
    if (!centred) {
        if (normal.x == 0 && normal.y == 0)
            return 0;
        const double sigma = distance >= 0 ? 1.0 : -1.0;
        const double sx = normal.x > 0 ? 1.0 : -1.0;
        g = {-sigma * sx * width / 2, -sigma * sign_of(normal.y) * height / 2};
    }
    // The centre moves along `normal` from the anchor until centre + g lies on the line parallel
    // to `along` at distance times normal. Example: anchor (0,0), along (1,0), normal (0,1),
    // distance 10, not centred, 40x20 box: g (20,-10), k -1, lambda 20, centre (0,20), so the
    // bottom edge lies at y 10.
    const double k = along.y * normal.x - along.x * normal.y;
    if (k == 0)
        return 0;
    const double lambda = ((distance * normal.x - g.x) * along.y - (distance * normal.y - g.y) * along.x) / k;
    centre = {anchor.x + lambda * normal.x, anchor.y + lambda * normal.y};
    return 1;
}

double distance_from_line(const point2& point, const point2& direction, const point2& normal, const point2& p,
                          int& negative_side)
{
    point2 foot{0, 0};
    // The foot is where the line through `point` meets the perpendicular through `p`; if no
    // crossing is found the origin is used.
    if (!intersect_lines2d(point, direction, p, normal, foot))
        foot = {0, 0};
    const point2 d = sub(p, foot);
    // negative_side is set when `p` lies on the side opposite `normal`.
    negative_side = dot(d, normal) < 0 ? 1 : 0;
    return std::hypot(d.x, d.y);
}

int line_crosses_box(const point2& a, const point2& b, const point2& point, const point2& direction)
{
    const point2 corners[4] = {{a.x, a.y}, {b.x, a.y}, {b.x, b.y}, {a.x, b.y}};
    for (int i = 0; i < 4; ++i) {
        const point2& from = corners[i];
        const point2& to = corners[(i + 1) % 4];
        const point2 edge = sub(to, from);
        // Edges nearly parallel to the line (cross product under 1e-4) are skipped.
        const double k = direction.x * edge.y - direction.y * edge.x;
        if (std::fabs(k) < 1e-4)
            continue;
        // from + s edge = point + t direction
        const point2 w = sub(point, from);
        // s comes from crossing both sides with `direction`; an s within [0, 1] means the line
        // meets that edge between its corners.
        const double s = (w.x * direction.y - w.y * direction.x) / -k;
        if (s >= 0.0 && s <= 1.0)
            return 1;
    }
    return 0;
}

// ---- the label of a chain marker ----

marker_label_fields marker_chain_annotation::get_label_fields() const
{
    return {label_position, label_distance, label_centred, parent_element, label_along, label_after_end,
            reserved_value};
}

void marker_chain_annotation::set_label_fields(const marker_label_fields& f)
{
    label_position = f.position;
    label_distance = f.distance;
    label_centred = f.centred;
    parent_element = f.element;
    label_along = f.along;
    label_after_end = f.after_end;
    reserved_value = f.reserved;
}

int marker_chain_annotation::on_mouse_move(const target_ptr& c, int cell, double x, double y, int, int)
{
    // A drag needs a box stored for this cell's renderer by the last render, a label actually
    // drawn, and edit mode 2. The fields are copied out, changed by the drag and written back.
    const marker_label_box* box = m_label_boxes.find(cell_renderer_of(c, cell));
    if (!box || !m_label_drawn || m_edit_mode != 2)
        return 0;
    marker_label_fields f = get_label_fields();
    const int moved = drag_marker_chain_label(*this, c, cell, x, y, m_drag_offset, *box, segments, f);
    set_label_fields(f);
    return moved;
}

int marker_chain_annotation::begin_edit(const container_ptr&, int, int, int mode)
{
    m_edit_mode = mode;
    // These fields are what end_edit restores on cancel.
    m_saved = get_label_fields();
    return 1;
}

int marker_chain_annotation::end_edit(const container_ptr&, int, int cancel)
{
    m_edit_mode = 0;
    if (cancel)
        set_label_fields(m_saved);
    return 1;
}

void marker_chain_annotation::update_segments(const renderer_ptr&, const intersection_list&)
{
    // `valid` records whether every end position updated; chain_holds also needs it.
    valid = update_marker_segment_ends(segments);
}

int marker_chain_annotation::chain_holds()
{
    return valid && get_parent_annotation() && marker_segments_hold(segments) ? 1 : 0;
}

int marker_chain_annotation::same_label_and_chain(marker_chain_annotation& o)
{
    // label_along, label_after_end and reserved_value are not compared.
    if (label_position != o.label_position || label_distance != o.label_distance ||
        label_centred != o.label_centred || parent_element != o.parent_element ||
        !marker_segments_equal(segments, o.segments))
        return 0;
    const auto pa = get_parent_annotation();
    const auto pb = o.get_parent_annotation();
    if (!pa || !pb)
        return !pa && !pb ? 1 : 0;
    return pa->equals(pb) ? 1 : 0;
}

std::shared_ptr<item> marker_chain_annotation::clone() { return clone_through_type(*this); }

void marker_chain_annotation::render(const std::shared_ptr<driver>& d, render_info& info)
{
    if (!d || !d->get_context())
        return;
    // Reset on every render, so dragging stays off until the label is drawn again.
    m_label_drawn = 0;
    const renderer_ptr r = info.get_renderer();
    if (is_valid()) {
        keep_view(info);
        // The label is drawn only when the arrows were, which needs at least one segment with a
        // non-empty parameter range.
        if (draw_marker_chain_arrows(*this, d, info, segments)) {
            int refreshable = 1;
            // label_text sets `refreshable`, which then decides whether the text object is
            // refreshed.
            const std::wstring text = label_text(r, refreshable);
            if (draw_marker_chain_label(*this, d, r, marker_view_of(info, *d), segments, get_label_fields(), text,
                                        refreshable != 0, m_label_boxes))
                m_label_drawn = 1;
        }
    }
    annotation::render(d, info);
}

// ---- record ----

void write_marker_label_fields(core::blob& b, const marker_label_fields& f)
{
    // Record layout: position and distance as doubles, element as int32, centred and along as one
    // byte each, after_end as int32, reserved as double. read_marker_label_fields reads the same
    // order.
    b.write_double(f.position);
    b.write_double(f.distance);
    b.write_int32(f.element);
    write_byte(b, f.centred ? 1 : 0);
    write_byte(b, f.along ? 1 : 0);
    b.write_int32(f.after_end);
    b.write_double(f.reserved);
}

int read_marker_label_fields(core::blob& b, marker_label_fields& f)
{
    int error = 0;
    marker_label_fields read;
    read.position = b.read_double(error);
    read.distance = b.read_double(error);
    read.element = b.read_int32(error);
    read.centred = read_byte(b, error);
    read.along = read_byte(b, error);
    read.after_end = b.read_int32(error);
    read.reserved = b.read_double(error);
    // Flag bytes above 1 reject the record, and `f` is written only after every check passes.
    if (error || read.centred > 1 || read.along > 1)
        return 0;
    f = read;
    return 1;
}

void write_marker_segments(core::blob& b, const segment_list& segments, indexed_item_list* items)
{
    // Layout: count, then per segment its element index, annotation key, selectable byte and two
    // ends.
    b.write_int32(std::int32_t(segments.size()));
    for (const segment_ptr& s : segments) {
        b.write_int32(s ? s->element_index : -1);
        b.write_int32(s ? key_of(items, s->get_annotation()) : -1);
        write_byte(b, s && s->selectable ? 1 : 0);
        write_end(b, s ? s->first_end.get() : nullptr, items);
        write_end(b, s ? s->second_end.get() : nullptr, items);
    }
}

int read_marker_segments(core::blob& b, segment_list& segments, indexed_item_list* items)
{
    // Cleared first; a failure part way leaves the segments read before the bad one.
    segments.clear();
    int error = 0;
    const std::int32_t count = b.read_int32(error);
    // Negative counts and counts above max_marker_segments reject the record.
    if (error || count < 0 || count > max_marker_segments)
        return 0;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t index = b.read_int32(error);
        const std::int32_t key = b.read_int32(error);
        const std::uint8_t selectable = read_byte(b, error);
        if (error || selectable > 1)
            return 0;
        auto first = read_end(b, items);
        // The second end is read only after the first one succeeds.
        auto second = first ? read_end(b, items) : nullptr;
        if (!first || !second)
            return 0;
        // A segment whose annotation is not listed is read whole and dropped.
        const std::shared_ptr<annotation> owner = annotation_of(items, key);
        if (!owner)
            continue;
        auto s = annotation_segment::create(owner, index, selectable);
        s->set_end(0, first);
        s->set_end(1, second);
        segments.push_back(std::move(s));
    }
    return 1;
}

// ---- segments ----

int marker_segments_hold(const segment_list& segments)
{
    // An empty chain never holds.
    if (segments.empty())
        return 0;
    for (const segment_ptr& s : segments)
        for (int which = 0; which < 2; ++which) {
            const auto end = s ? s->get_end(which) : nullptr;
            if (!end || !link_holds(end->first_link))
                return 0;
            // The second link is checked when it is set or when the end is of kind 2.
            if ((end->kind == 2 || end->second_link.set) && !link_holds(end->second_link))
                return 0;
            // A kind 2 end needs both of its links set.
            if (end->kind == 2 && (!end->first_link.set || !end->second_link.set))
                return 0;
        }
    return 1;
}

int marker_segments_equal(const segment_list& a, const segment_list& b)
{
    // Segments are compared pairwise in list order by element index and end links; selectable and
    // owners are not compared.
    if (a.size() != b.size())
        return 0;
    for (auto x = a.begin(), y = b.begin(); x != a.end(); ++x, ++y) {
        if (!*x || !*y || (*x)->element_index != (*y)->element_index)
            return 0;
        for (int which = 0; which < 2; ++which) {
            const auto ex = (*x)->get_end(which);
            const auto ey = (*y)->get_end(which);
            if (!ex || !ey || !links_equal(ex->first_link, ey->first_link) ||
                !links_equal(ex->second_link, ey->second_link))
                return 0;
        }
    }
    return 1;
}

int clone_marker_segments(const segment_list& source, const item_clone_map& map, segment_list& out)
{
    // All or nothing: a null segment or a failed clone empties `out` and answers 0.
    out.clear();
    for (const segment_ptr& s : source) {
        auto copy = s ? s->clone_for(map) : nullptr;
        if (!copy) {
            out.clear();
            return 0;
        }
        out.push_back(std::move(copy));
    }
    return 1;
}

int update_marker_segment_ends(const segment_list& segments)
{
    // Every end is updated even after a failure; the answer is 0 if any one failed.
    int valid = 1;
    for (const segment_ptr& s : segments)
        for (int which = 0; which < 2; ++which) {
            const auto end = s ? s->get_end(which) : nullptr;
            if (!end || !end->update_position())
                valid = 0;
        }
    return valid;
}

// ---- drawing ----

void draw_marker_arrow_heads(annotation& marker, const std::shared_ptr<driver>& d, render_info& info,
                             const point3& start, const point3& end, int both_ends)
{
    const auto parent = marker.get_parent_annotation();
    const std::shared_ptr<renderer>& r = info.get_renderer();
    if (!parent || !d || !r)
        return;
    // Colour and width come from the parent's line. The head length is 15 screen pixels times the
    // display scale, unprojected into world units, so heads keep the same size on screen at any
    // zoom.
    const double scale = r->get_display_scale();
    std::uint32_t colour = 0;
    parent->get_line_colour(colour);
    double width = parent->get_line_width() * scale;
    double vx = 0;
    double vy = 0;
    double vw = 0;
    double vh = 0;
    d->get_viewport(vx, vy, vw, vh);
    const double viewport[4] = {0, 0, vw, vh};
    point3 o;
    point3 x;
    if (!unproject_point({0, 0, 0}, info.view, info.projection, viewport, o) ||
        !unproject_point({15 * scale, 0, 0}, info.view, info.projection, viewport, x))
        return;
    const double length = std::hypot(x.x - o.x, x.y - o.y, x.z - o.z);
    point3 s;
    point3 e;
    if (!marker.image_to_world(r, start, s) || !marker.image_to_world(r, end, e))
        return;
    // Only x and y are used; a segment of zero length in the plane draws nothing.
    const double fl = std::hypot(e.x - s.x, e.y - s.y);
    if (!(fl > 0))
        return;
    const point2 f{(e.x - s.x) / fl, (e.y - s.y) / fl};
    const point2 n{-f.y, f.x};
    if (marker.is_selected_by(r)) {
        colour = annotation_selection_colour;
        width += 2 * scale;
    }
    // The colour word is split with red in the lowest byte and alpha in the highest.
    d->set_color_bytes(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF), int(colour >> 24));
    d->set_line_width(width);
    // Each head is two strokes at 30 degrees either side of the segment. Example: length 10 gives
    // a about 8.66 along and b = 5 across.
    const double a = std::cos(std::numbers::pi / 6) * length;
    const double b = std::sin(std::numbers::pi / 6) * length;
    // The strokes at the start open toward the segment, so the head points outward there as well.
    if (both_ends) {
        d->draw_line(info, s.x, s.y, s.x + a * f.x + b * n.x, s.y + a * f.y + b * n.y);
        d->draw_line(info, s.x, s.y, s.x + a * f.x - b * n.x, s.y + a * f.y - b * n.y);
    }
    d->draw_line(info, e.x, e.y, e.x - a * f.x - b * n.x, e.y - a * f.y - b * n.y);
    d->draw_line(info, e.x, e.y, e.x - a * f.x + b * n.x, e.y - a * f.y + b * n.y);
}

int draw_marker_chain_arrows(annotation& marker, const std::shared_ptr<driver>& d, render_info& info,
                             const segment_list& segments)
{
    // first and last are the first and last segments with a non-empty parameter range; empty ones
    // in between are skipped.
    segment_ptr first;
    segment_ptr last;
    for (const segment_ptr& s : segments) {
        double low = 0;
        double high = 0;
        if (s && s->get_parameter_range(low, high) && low != high) {
            if (!first)
                first = s;
            last = s;
        }
    }
    if (!first)
        return 0;
    // A single usable segment gets heads at both of its ends.
    if (first == last) {
        point3 p0;
        point3 p1;
        first->get_end_positions(p0, p1);
        draw_marker_arrow_heads(marker, d, info, p0, p1, 1);
        return 1;
    }
    // The outer end of m or l: the element runs from the joint with its
    // neighbour in the list to its other end point.
    const auto outer = [&](const segment_ptr& s, const segment_ptr& neighbour, point3& from, point3& to) {
        if (!neighbour)
            return false;
        point3 a;
        point3 b;
        point3 c;
        point3 e;
        s->get_end_positions(a, b);
        neighbour->get_end_positions(c, e);
        if (same_position(a, c) || same_position(a, e)) {
            from = a;
            to = b;
            return true;
        }
        if (same_position(b, c) || same_position(b, e)) {
            from = b;
            to = a;
            return true;
        }
        return false;
    };
    const auto at = [&](const segment_ptr& s) { return std::find(segments.begin(), segments.end(), s); };
    // The neighbours are the list entries directly after first and directly before last, whether
    // or not they are empty.
    const auto after = std::next(at(first));
    const auto before = at(last);
    const segment_ptr following = after != segments.end() ? *after : nullptr;
    const segment_ptr preceding = before != segments.begin() ? *std::prev(before) : nullptr;
    point3 m0;
    point3 m1;
    point3 l0;
    point3 l1;
    // outer returns the joint as `from` and the free end as `to`, and the head is drawn at `to`.
    // If no end matches its neighbour exactly, nothing is drawn and the label is skipped too.
    if (!outer(first, following, m0, m1) || !outer(last, preceding, l0, l1))
        return 0;
    draw_marker_arrow_heads(marker, d, info, m0, m1, 0);
    draw_marker_arrow_heads(marker, d, info, l0, l1, 0);
    return 1;
}

int draw_marker_chain_label(annotation& marker, const std::shared_ptr<driver>& d, const std::shared_ptr<renderer>& r,
                            const marker_view& v, const segment_list& segments, const marker_label_fields& f,
                            const std::wstring& text, bool refresh, marker_label_boxes& boxes)
{
    if (text.empty())
        return 0;
    const auto self = std::static_pointer_cast<annotation>(marker.shared_from_this());
    const auto t = marker_text(d->get_context(), self, r, text, false);
    const auto parent = marker.get_parent_annotation();
    // A missing text object, a parent without element f.element, or no segments means no label and
    // no stored box.
    if (!t || !parent || !parent->get_line_element(f.element) || segments.empty())
        return 0;
    if (refresh)
        t->set_text(text);
    point3 p1;
    point3 p2;
    // The label is placed from the first segment only. Example: p1 (0,0) and p2 (10,0); along with
    // position 0.25 gives anchor (2.5,0); after_end with position 3 gives (13,0); otherwise
    // position 3 gives (-3,0).
    segments.front()->get_end_positions(p1, p2);
    const double length = std::hypot(p2.x - p1.x, p2.y - p1.y);
    const point3 u = length > 0 ? point3{(p2.x - p1.x) / length, (p2.y - p1.y) / length, 0} : point3{0, 0, 0};
    const point3 normal{-u.y, u.x, 0};
    point3 anchor{0, 0, 0};
    if (f.along)
        anchor = {p1.x + f.position * (p2.x - p1.x), p1.y + f.position * (p2.y - p1.y), 0};
    else if (f.after_end)
        anchor = {p2.x + f.position * u.x, p2.y + f.position * u.y, 0};
    else
        anchor = {p1.x - f.position * u.x, p1.y - f.position * u.y, 0};
    point2 a;
    point2 s;
    point2 n;
    // Anchor, direction and normal are moved to window space, so placement works in the same units
    // as the text size.
    if (!marker_point_to_window(marker, r, v, anchor, a) || !marker_direction_to_window(marker, r, v, u, s) ||
        !marker_direction_to_window(marker, r, v, normal, n))
        return 0;
    double w = 0;
    double h = 0;
    if (!t->get_size(d, w, h))
        return 0;
    point2 centre;
    if (!place_marker_label(a, s, n, f.distance, f.centred, w, h, centre))
        return 0;
    // Stored per renderer so that on_mouse_move can find the box for the cell being dragged.
    boxes.store(r, centre.x, centre.y, w, h);
    draw_marker_label(d, r, *t, centre, w, h, marker_label_colour(marker, r));
    return 1;
}

// ---- editing ----

int drag_marker_chain_label(annotation& marker, const std::shared_ptr<container_wnd>& c, int cell, double x, double y,
                            const double offset[2], const marker_label_box& box, const segment_list& segments,
                            marker_label_fields& f)
{
    if (segments.empty())
        return 0;
    point3 q;
    // The grab offset is taken off the pointer first, so the label does not jump to put its centre
    // under the cursor.
    if (!marker.window_to_image(c, cell, q, x - offset[0], y - offset[1]))
        return 0;
    point3 p1;
    point3 p2;
    segments.front()->get_end_positions(p1, p2);
    const double length = std::hypot(p2.x - p1.x, p2.y - p1.y);
    if (!(length > 0))
        return 0;
    const point2 u{(p2.x - p1.x) / length, (p2.y - p1.y) / length};
    // e is the pointer's projection onto the first segment's direction, and span equals the
    // segment's length.
    const double e = (q.x - p1.x) * u.x + (q.y - p1.y) * u.y;
    const double span = u.x != 0 ? (p2.x - p1.x) / u.x : (p2.y - p1.y) / u.y;
    if (span == 0)
        return 0;
    // Example: p1 (0,0), p2 (10,0), q (13,4): e 13, span 10, t 1.3, so the label goes past the end
    // with position 3, the distance from p2 to the foot (13,0).
    const double t = e / span;
    f.position = t;
    if (t < 0 || t > 1) {
        f.along = 0;
        f.after_end = t > 1 ? 1 : 0;
        const point2 foot{p1.x + t * (p2.x - p1.x), p1.y + t * (p2.y - p1.y)};
        const point3& end = t > 1 ? p2 : p1;
        f.position = std::hypot(foot.x - end.x, foot.y - end.y);
    } else {
        f.along = 1;
    }
    // Window geometry of the cell, y up.
    double vx = 0;
    double vy = 0;
    double vw = 0;
    double vh = 0;
    // Only the height is used, to flip y.
    c->get_view_viewport(cell, vx, vy, vw, vh);
    const auto to_window = [&](const point3& p, point2& out) {
        double wx = 0;
        double wy = 0;
        if (!marker.image_to_window(c, cell, p, wx, wy))
            return false;
        out = {wx, vh - 1.0 - wy};
        return true;
    };
    point2 k;
    point2 k_along;
    point2 k_normal;
    if (!to_window(p1, k) || !to_window({p1.x + u.x, p1.y + u.y, 0}, k_along) ||
        !to_window({p1.x - u.y, p1.y + u.x, 0}, k_normal)) {
        // If the segment frame cannot be mapped, position and along are already changed but
        // centred and distance keep their old values; the cell is still redrawn.
        c->redraw_cell(cell);
        return 1;
    }
    const auto unit = [](point2 v) {
        const double l = std::hypot(v.x, v.y);
        return l > 0 ? point2{v.x / l, v.y / l} : point2{0, 0};
    };
    // s and n are the segment's direction and normal as seen in the window.
    const point2 s = unit(sub(k_along, k));
    const point2 n = unit(sub(k_normal, k));
    const point2 m{x - offset[0], vh - (y - offset[1]) - 1};
    const double hw = box.width / 2;
    const double hh = box.height / 2;
    const auto signed_distance = [&](const point2& p) {
        int negative = 0;
        const double d = distance_from_line(k, s, n, p, negative);
        return negative ? -d : d;
    };
    // If the segment's line runs through the box at the pointer, the label becomes centred and its
    // centre's signed distance is kept. Otherwise the corner nearest the line (smallest absolute
    // distance, sign kept) is used, matching the corner that place_marker_label puts on the offset
    // line.
    if (line_crosses_box({m.x - hw, m.y - hh}, {m.x + hw, m.y + hh}, k, s)) {
        f.centred = 1;
        f.distance = signed_distance(m);
    } else {
        f.centred = 0;
        const point2 corners[4] = {
            {m.x - hw, m.y + hh}, {m.x + hw, m.y + hh}, {m.x + hw, m.y - hh}, {m.x - hw, m.y - hh}};
        double best = signed_distance(corners[0]);
        for (int i = 1; i < 4; ++i) {
            const double d = signed_distance(corners[i]);
            if (std::fabs(d) < std::fabs(best))
                best = d;
        }
        f.distance = best;
    }
    c->redraw_cell(cell);
    return 1;
}

// ---- export ----

int export_marker_segments(xml::pdoc& doc, xml::dictionary* parent, const std::shared_ptr<renderer>& r,
                           const segment_list& segments, const image_region& region)
{
    double sx = 1;
    double sy = 1;
    const wchar_t* unit = L"Points";
    // Same unit rule as export_unit_of, but the region must be given.
    if (region.units_x == region.units_y && (region.units_x == 3 || region.units_x == 0)) {
        sx = std::fabs(region.delta_x);
        sy = std::fabs(region.delta_y);
        if (region.units_x == 3)
            unit = L"Centimeters";
    }
    const auto entry = doc.new_dictionary();
    const auto coordinates = doc.new_array();
    if (!entry || !coordinates)
        return 0;
    for (const segment_ptr& s : segments) {
        point3 p0;
        point3 p1;
        s->get_end_positions(p0, p1);
        double x0 = 0;
        double y0 = 0;
        double x1 = 0;
        double y1 = 0;
        const auto owner = s->get_annotation();
        // If either end cannot be mapped, both points of that segment are written as zeros rather
        // than left out.
        if (!owner || !owner->image_to_pixel(r, p0, x0, y0) || !owner->image_to_pixel(r, p1, x1, y1))
            x0 = y0 = x1 = y1 = 0;
        // Two points per segment, so n segments give 2n coordinate texts.
        coordinates->append_string(format_export_point(x0 * sx, y0 * sy));
        coordinates->append_string(format_export_point(x1 * sx, y1 * sy));
    }
    entry->set_string(L"Unit", unit);
    entry->set_array(L"Coordinates", coordinates);
    // Written under "Segments", beside any "Points" entry of the same parent.
    parent->set_dictionary(L"Segments", entry);
    return 1;
}

} // namespace vemi::graphics
