/*
 * Implements lines derived from a line element of the parent annotation. Helpers map directions
 * and lengths between image and world space through the annotation's own conversions, and shared
 * steps find the base element, project a point onto it and refresh after an edit step.
 * annotation_derived_line renders with a lazy rebuild and snapshots four edited values for cancel.
 * The orthogonal line stores a segment index, relative positions and one or two signed world
 * lengths; update_geometry rebuilds its elements from them, so an edit changes the numbers and
 * then rebuilds.
 */
#include "graphics/annotations/oannotation_2d_orthogonal.h"

#include "core/values/blob.h"
#include "graphics/annotation_line_element.h"
#include "graphics/annotations/annotation_creation_steps.h"
#include "graphics/annotations/annotation_drawing.h"
#include "graphics/annotations/annotation_export.h"
#include "graphics/annotations/annotation_kind_type.h"
#include "graphics/annotations/annotation_marker_label.h"
#include "graphics/container_wnd.h"
#include "graphics/render_info.h"
#include "graphics/renderer.h"

#include <cmath>
#include <vector>

namespace vemi::graphics {

namespace {

point3 minus(const point3& a, const point3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

double length3(const point3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// M(v) - M(0) (inverse 0) or M^-1(v) - M^-1(0) (inverse 1).
int map_direction(annotation& a, const std::shared_ptr<renderer>& r, const point3& v, int inverse, point3& out)
{
    point3 tip;
    point3 origin;
    // Mapping a vector as the difference of two mapped points removes any offset: if the mapping
    // adds (5,5), then v=(1,0) gives (6,5)-(5,5)=(1,0). It returns 0 if either conversion fails.
    const int mapped = inverse ? a.world_to_image(r, v, tip) && a.world_to_image(r, {0, 0, 0}, origin)
                               : a.image_to_world(r, v, tip) && a.image_to_world(r, {0, 0, 0}, origin);
    if (!mapped)
        return 0;
    out = minus(tip, origin);
    return 1;
}

// A zero length counts as positive.
double with_sign_of(double magnitude, double length) { return length >= 0 ? magnitude : -magnitude; }

} // namespace

// ---- geometry ----

int perpendicular_direction(annotation& a, const std::shared_ptr<renderer>& r, const point2& direction,
                            point2& out)
{
    point3 w;
    // Rotates in world space: the direction is mapped to world and normalized, turned by (y,-x)
    // with z dropped, then mapped back and normalized. With world x = 2*image x, image (1,1) gives
    // world (2,1)/√5, perpendicular (1,-2)/√5, back in image (0.5,-2) normalized to about
    // (0.243,-0.970), not (1,-1)/√2.
    if (!map_direction(a, r, {direction.x, direction.y, 0}, 0, w))
        return 0;
    normalize_vector3(w);
    point3 v;
    if (!map_direction(a, r, {w.y, -w.x, 0}, 1, v))
        return 0;
    normalize_vector3(v);
    out = {v.x, v.y};
    return 1;
}

int scene_length_to_image(annotation& a, const std::shared_ptr<renderer>& r, double length,
                          const point2& direction, double& out)
{
    // The direction's magnitude does not matter, because it is normalized in world space. If world
    // is twice the image scale along it, length 10 becomes 5, and -10 becomes -5.
    point3 e;
    if (!map_direction(a, r, {direction.x, direction.y, 0}, 0, e))
        return 0;
    normalize_vector3(e);
    point3 back;
    if (!map_direction(a, r, {length * e.x, length * e.y, length * e.z}, 1, back))
        return 0;
    out = with_sign_of(length3(back), length);
    return 1;
}

int image_length_to_scene(annotation& a, const std::shared_ptr<renderer>& r, double length,
                          const point2& direction, double& out)
{
    point3 w;
    // Here the direction is scaled without normalizing, so it must be a unit vector for the result
    // to be a length; the world magnitude takes the sign of `length`.
    if (!map_direction(a, r, {length * direction.x, length * direction.y, 0}, 0, w))
        return 0;
    out = with_sign_of(length3(w), length);
    return 1;
}

// ---- steps shared with the parallel line ----

const annotation_line_element* derived_line_base(const annotation& a, int index)
{
    const auto base = a.get_parent_annotation();
    // Null when there is no parent; otherwise whatever the parent returns for that index.
    return base ? base->get_line_element(index) : nullptr;
}

int project_on_base(const annotation_line_element& base, const point2& q, const point2& along, point2& foot,
                    double& t)
{
    const point2 u{base.direction.x, base.direction.y};
    // Returns 0 when the base direction has length 0.5 or less or the lines do not meet, 1 when
    // they meet but segment_parameter rejects the foot, and 2 when t is also set.
    if (!(vector_length2d(u) > 0.5))
        return 0;
    const point2 p1{base.start.x, base.start.y};
    if (!intersect_lines2d(p1, u, q, along, foot))
        return 0;
    return segment_parameter(p1, {base.end.x, base.end.y}, foot, t) ? 2 : 1;
}

void after_derived_line_step(annotation& a, const std::shared_ptr<container_wnd>& c, int cell, int mode)
{
    // Only edit modes 2 and 3 refresh; children are updated even without a renderer, and only mode
    // 2 redraws the cell.
    if (mode != 2 && mode != 3)
        return;
    const std::shared_ptr<renderer> r = cell_renderer_of(c, cell);
    a.propagate_to_children(r, 0);
    if (r) {
        r->update_annotation_intersections();
        a.select_segments(r);
    }
    if (mode == 2 && c)
        c->redraw_cell(cell);
}

// ---- the shared base ----

void annotation_derived_line::render(const std::shared_ptr<driver>& d, render_info& info)
{
    // A pending rebuild is done at draw time with the drawing renderer.
    if (m_needs_update) {
        update_geometry(info.get_renderer());
        m_needs_update = 0;
    }
    if (draw_line_elements(*this, d, info))
        draw_selection_and_handles(*this, d, info, 0);
    annotation::render(d, info);
}

// Any link update rebuilds from the parent's current base element.
void annotation_derived_line::update_links(const std::shared_ptr<renderer>& r, int) { update_geometry(r); }

int annotation_derived_line::on_left_button_up(const target_ptr& c, int cell, double, double, int, int)
{
    return marker_button_up(m_edit_mode, c, cell);
}

int annotation_derived_line::export_entries(xml::pdoc& doc, xml::dictionary* parent, const renderer_ptr& r)
{
    if (!r || !parent)
        return 0;
    // Each element adds its start then its end in element order; with no elements it returns 1 and
    // writes nothing.
    std::vector<point3> points;
    for (int i = 0; i < get_line_element_count(); ++i) {
        const annotation_line_element* e = get_line_element(i);
        points.push_back(e->start);
        points.push_back(e->end);
    }
    return points.empty() ? 1 : write_export_points(doc, parent, r, *this, points);
}

int annotation_derived_line::begin_edit(const container_ptr&, int, int hit_code, int mode)
{
    m_edit_mode = mode;
    // The hit code is kept for on_mouse_move, which chooses what the drag changes from it.
    m_edit_part = hit_code;
    // edited_values gives four pointers into the subclass's fields; their values are copied to
    // m_saved for a cancel.
    const std::array<double*, 4> values = edited_values();
    for (std::size_t i = 0; i < values.size(); ++i)
        m_saved[i] = *values[i];
    return 1;
}

int annotation_derived_line::end_edit(const container_ptr& c, int cell, int cancel)
{
    if (cancel) {
        const std::array<double*, 4> values = edited_values();
        for (std::size_t i = 0; i < values.size(); ++i)
            *values[i] = m_saved[i];
        update_geometry(cell_renderer_of(c, cell));
        after_derived_line_step(*this, c, cell, 3);
    }
    m_edit_mode = 0;
    return 1;
}

// ---- the orthogonal line ----

oannotation_2d_orthogonal::oannotation_2d_orthogonal(const std::shared_ptr<annotation_type>& type,
                                                     const std::wstring& support_set_name, const std::wstring& name)
    : annotation_derived_line(type, support_set_name, name)
{
}

oannotation_2d_orthogonal::~oannotation_2d_orthogonal() = default;

std::shared_ptr<item> oannotation_2d_orthogonal::clone() { return clone_through_type(*this); }

int oannotation_2d_orthogonal::copy_from(const std::shared_ptr<item>& source)
{
    const auto other = std::dynamic_pointer_cast<oannotation_2d_orthogonal>(source);
    // A source of another kind returns 0 before anything is copied.
    if (!other)
        return 0;
    annotation::copy_from(source);
    length1 = other->length1;
    length2 = other->length2;
    position1 = other->position1;
    position2 = other->position2;
    segment_index = other->segment_index;
    m_single = other->m_single;
    return 1;
}

int oannotation_2d_orthogonal::equals(const std::shared_ptr<item>& other)
{
    if (!annotation::equals(other))
        return 0;
    const auto o = std::dynamic_pointer_cast<oannotation_2d_orthogonal>(other);
    // The base comparison comes first; then the fields must match exactly, doubles included.
    return o && m_single == o->m_single && position1 == o->position1 && position2 == o->position2 &&
                   length1 == o->length1 && length2 == o->length2 && segment_index == o->segment_index
               ? 1
               : 0;
}

void oannotation_2d_orthogonal::set_single(int single)
{
    // Any nonzero value becomes 1. The elements are replaced by one or two placeholder unit pieces
    // whose real geometry comes from update_geometry.
    m_single = single ? 1 : 0;
    clear_line_elements();
    add_line_element({0, 0, 0}, {1, 0, 0});
    if (!m_single)
        add_line_element({0, 0, 0}, {1, 0, 0});
}

void oannotation_2d_orthogonal::update_geometry(const std::shared_ptr<renderer>& r)
{
    const annotation_line_element* base = derived_line_base(*this, segment_index);
    point2 n;
    if (!base || !perpendicular_direction(*this, r, {base->direction.x, base->direction.y}, n))
        return;
    // The foot lies at position1 along the base segment: start (0,0), end (10,0) and position1 0.3
    // give (3,0). position2 is not used here.
    const point2 foot{base->start.x + position1 * (base->end.x - base->start.x),
                      base->start.y + position1 * (base->end.y - base->start.y)};
    const double lengths[2] = {length1, length2};
    const int count = get_line_element_count();
    for (int i = 0; i < 2; ++i) {
        // The second piece only when there are exactly two.
        if (i >= count || (i == 1 && count != 2))
            break;
        // Each piece runs from the foot by the image length of its world length along n; a
        // negative length points to the other side of the base.
        double c = 0;
        if (!scene_length_to_image(*this, r, lengths[i], n, c))
            return;
        annotation_line_element* e = get_line_element(i);
        e->start.x = foot.x;
        e->start.y = foot.y;
        e->end.x = foot.x + c * n.x;
        e->end.y = foot.y + c * n.y;
        e->update_direction();
    }
}

// ---- editing ----

int oannotation_2d_orthogonal::on_mouse_move(const target_ptr& c, int cell, double x, double y, int, int)
{
    // Other modes return 0 without the refresh step.
    if (m_edit_mode != 2 && m_edit_mode != 3)
        return 0;
    const std::shared_ptr<renderer> r = cell_renderer_of(c, cell);
    point3 mouse;
    const annotation_line_element* base = derived_line_base(*this, segment_index);
    if (base && window_to_image(c, cell, mouse, x, y)) {
        const point2 q{mouse.x, mouse.y};
        const point2 u{base->direction.x, base->direction.y};
        point2 foot;
        double t = 0;
        if (m_edit_mode == 3) {
            // Moved with others: the foot goes to the pointer's projection in
            // image space; the lengths stay.
            if (project_on_base(*base, q, {u.y, -u.x}, foot, t) == 2) {
                // Both positions take the new parameter; nothing changes unless the projection
                // returns 2.
                position1 = position2 = t;
                update_geometry(r);
            }
        } else if (m_edit_part == 1 || m_edit_part == 2 || m_edit_part == 11 || m_edit_part == 12) {
            point2 n;
            if (perpendicular_direction(*this, r, u, n)) {
                const int found = project_on_base(*base, q, n, foot, t);
                if (found == 2) {
                    position1 = position2 = t;
                    update_geometry(r);
                }
                double distance = 0;
                if ((m_edit_part == 2 || m_edit_part == 12) && found &&
                    image_length_to_scene(*this, r, distance2d(q, foot), n, distance)) {
                    point2 v{q.x - foot.x, q.y - foot.y};
                    normalize_vector2(v);
                    // The side decides the sign: with n=(0,1), foot (5,0) and pointer (5,-4), v is
                    // (0,-1) and the dot product is -1, so the length is negative.
                    const double signed_length = n.x * v.x + n.y * v.y >= 0 ? distance : -distance;
                    (m_edit_part == 2 ? length1 : length2) = signed_length;
                    // The free end follows the pointer in this very step.
                    update_geometry(r);
                }
            }
        }
    }
    // Runs even when there is no base or no image position, so children and selection are still
    // refreshed.
    after_derived_line_step(*this, c, cell, m_edit_mode);
    return 1;
}

int oannotation_2d_orthogonal::accepts_renderer(const renderer_ptr&, const std::vector<int>*) { return 1; }

// Returns 1 only when j directly follows i, and -1 otherwise.
int oannotation_2d_orthogonal::element_order(int i, int j) { return j == i + 1 ? 1 : -1; }

// ---- record and export ----

int oannotation_2d_orthogonal::write(core::blob& b, int value, indexed_item_list* items)
{
    annotation::write(b, value, items);
    // After the base record: an int32 segment index, a one-byte single flag, then length1,
    // length2, position1 and position2 as doubles; read takes them in the same order.
    b.write_int32(segment_index);
    write_record_byte(b, m_single);
    b.write_double(length1);
    b.write_double(length2);
    b.write_double(position1);
    b.write_double(position2);
    return 1;
}

int oannotation_2d_orthogonal::read(core::blob& b, int value, indexed_item_list* items)
{
    if (!annotation::read(b, value, items))
        return 0;
    // Errors accumulate across the reads; this class's fields are assigned only when every read
    // succeeded and the flag is 0 or 1, though the base record has already been read by then.
    int error = 0;
    const std::int32_t index = b.read_int32(error);
    const int single = read_record_byte(b, error);
    const double l1 = b.read_double(error);
    const double l2 = b.read_double(error);
    const double p1 = b.read_double(error);
    const double p2 = b.read_double(error);
    if (error || (single != 0 && single != 1))
        return 0;
    segment_index = index;
    m_single = single;
    length1 = l1;
    length2 = l2;
    position1 = p1;
    position2 = p2;
    return 1;
}

std::shared_ptr<annotation_type> create_annotation_2d_orthogonal_type(std::shared_ptr<application> app,
                                                                      const std::wstring& id,
                                                                      const std::wstring& title, int in_menu)
{
    return annotation_kind_type::create(std::move(app), id, title, in_menu, 0,
                                        annotation_kind_factory<oannotation_2d_orthogonal>());
}

} // namespace vemi::graphics
