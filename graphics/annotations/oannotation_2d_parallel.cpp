/*
 * Keeps a line parallel to the parent's base segment, plus a connector that joins the base to it.
 * The constructor makes both elements with placeholder geometry. update_geometry rebuilds them
 * from the base segment: it finds the scene perpendicular of the base in image coordinates, turns
 * `distance` into an image length along it, and places each end by its parameter along the base
 * plus that offset. on_mouse_move turns the pointer into a new parameter or distance, rebuilds,
 * then hands over to after_derived_line_step. write and read keep `segment_index` and the four
 * doubles in one fixed order after the base record.
 */
#include "graphics/annotations/oannotation_2d_parallel.h"

#include "core/values/blob.h"
#include "graphics/annotation_line_element.h"
#include "graphics/annotation_segment.h"
#include "graphics/annotations/annotation_creation_steps.h"
#include "graphics/annotations/annotation_kind_type.h"
#include "graphics/annotations/oannotation_2d_orthogonal.h"
#include "graphics/renderer.h"

namespace vemi::graphics {

namespace {

// The point at parameter t along the base segment, moved by `offset`.
void place_at(const annotation_line_element& base, double t, const point2& offset, point3& out)
{
    // Linear interpolation plus offset; t is not clamped, so values outside 0..1 land beyond the
    // segment's ends. For example, start (0,0), end (10,0), t 0.5 and offset (0,3) give (5,3). z
    // is left as it was.
    out.x = base.start.x + t * (base.end.x - base.start.x) + offset.x;
    out.y = base.start.y + t * (base.end.y - base.start.y) + offset.y;
}

} // namespace

oannotation_2d_parallel::oannotation_2d_parallel(const std::shared_ptr<annotation_type>& type,
                                                 const std::wstring& support_set_name, const std::wstring& name)
    : annotation_derived_line(type, support_set_name, name)
{
    // Element 0 becomes the parallel line and element 1 the connector; update_geometry does
    // nothing unless exactly these two exist.
    add_line_element({0, 0, 0}, {1, 0, 0});
    add_line_element({0, 0, 0}, {1, 0, 0});
}

oannotation_2d_parallel::~oannotation_2d_parallel() = default;

std::shared_ptr<item> oannotation_2d_parallel::clone() { return clone_through_type(*this); }

int oannotation_2d_parallel::copy_from(const std::shared_ptr<item>& source)
{
    const auto other = std::dynamic_pointer_cast<oannotation_2d_parallel>(source);
    // A source of another kind copies nothing at all, not even the base fields.
    if (!other)
        return 0;
    annotation::copy_from(source);
    start_position = other->start_position;
    end_position = other->end_position;
    connector_position = other->connector_position;
    distance = other->distance;
    segment_index = other->segment_index;
    return 1;
}

int oannotation_2d_parallel::equals(const std::shared_ptr<item>& other)
{
    if (!annotation::equals(other))
        return 0;
    const auto o = std::dynamic_pointer_cast<oannotation_2d_parallel>(other);
    // The doubles are compared exactly, so values that differ only by rounding are not equal.
    return o && segment_index == o->segment_index && distance == o->distance &&
                   start_position == o->start_position && end_position == o->end_position &&
                   connector_position == o->connector_position
               ? 1
               : 0;
}

void oannotation_2d_parallel::update_geometry(const std::shared_ptr<renderer>& r)
{
    if (get_line_element_count() != 2)
        return;
    const annotation_line_element* base = derived_line_base(*this, segment_index);
    point2 n;
    double c = 0;
    // If the base segment, the perpendicular or the length conversion is missing, both elements
    // keep their last geometry.
    if (!base || !perpendicular_direction(*this, r, {base->direction.x, base->direction.y}, n) ||
        !scene_length_to_image(*this, r, distance, n, c))
        return;
    // For example, n = (0,1) and c = -3 give an offset of (0,-3); both ends of the line are moved
    // by it.
    const point2 offset{c * n.x, c * n.y};
    annotation_line_element* line = get_line_element(0);
    place_at(*base, start_position, offset, line->start);
    place_at(*base, end_position, offset, line->end);
    line->update_direction();
    annotation_line_element* connector = get_line_element(1);
    // The connector runs from the base at `connector_position` to the parallel line at the same
    // parameter, so it is perpendicular in scene space.
    place_at(*base, connector_position, {0, 0}, connector->start);
    place_at(*base, connector_position, offset, connector->end);
    connector->update_direction();
}

// ---- editing ----

int oannotation_2d_parallel::on_mouse_move(const target_ptr& c, int cell, double x, double y, int, int)
{
    // Only a drag (2) or a multi-selection move (3) is handled; other modes answer 0 without the
    // follow-up step.
    if (m_edit_mode != 2 && m_edit_mode != 3)
        return 0;
    const std::shared_ptr<renderer> r = cell_renderer_of(c, cell);
    const annotation_line_element* base = derived_line_base(*this, segment_index);
    point3 mouse;
    point2 n;
    const bool dragged_part = m_edit_part == 1 || m_edit_part == 2 || m_edit_part == 11 || m_edit_part == 12;
    if (base && (m_edit_mode == 3 || dragged_part) && window_to_image(c, cell, mouse, x, y) &&
        perpendicular_direction(*this, r, {base->direction.x, base->direction.y}, n)) {
        const point2 q{mouse.x, mouse.y};
        point2 foot;
        double t = 0;
        // The pointer is projected onto the base's line along the scene perpendicular, so t is the
        // parameter of the point beside the pointer.
        const int found = project_on_base(*base, q, n, foot, t);
        // A drag needs t, so a projection that only found the foot changes nothing. Hit 1 sets
        // start_position, hit 2 sets end_position, and hits 11 and 12 set connector_position.
        if (m_edit_mode == 2 && found == 2) {
            (m_edit_part == 1 ? start_position : m_edit_part == 2 ? end_position : connector_position) = t;
            update_geometry(r);
        } else if (m_edit_mode == 3 && found) {
            // The line moves sideways to pass through the pointer.
            double d = 0;
            // The image distance from the pointer to its foot is converted to scene units; a move
            // needs only the foot, not t.
            if (image_length_to_scene(*this, r, distance2d(q, foot), n, d)) {
                point2 v{q.x - foot.x, q.y - foot.y};
                normalize_vector2(v);
                // The sign says which side the pointer is on. For example, with n = (0,1) and the
                // pointer below the foot, the dot product is -1, so distance = -d.
                distance = n.x * v.x + n.y * v.y >= 0 ? d : -d;
                update_geometry(r);
            }
        }
    }
    // This runs in modes 2 and 3 even when nothing above changed, and the method then answers 1.
    after_derived_line_step(*this, c, cell, m_edit_mode);
    return 1;
}

int oannotation_2d_parallel::accepts_renderer(const renderer_ptr& r, const std::vector<int>* hits)
{
    if (!is_selected() || !r || !hits)
        return 0;
    segment_list named;
    get_hit_segments(r, *hits, named);
    if (named.empty())
        return 0;
    // Any named hit on element 1, the connector, refuses the renderer even when hits on the line
    // are present too.
    for (const segment_ptr& s : named)
        if (s->element_index == 1)
            return 0;
    return 1;
}

// ---- record and export ----

int oannotation_2d_parallel::write(core::blob& b, int value, indexed_item_list* items)
{
    // The order here must match read: int32 index, then distance, start, end and connector. The
    // answer is 1 whatever the base write returns.
    annotation::write(b, value, items);
    b.write_int32(segment_index);
    b.write_double(distance);
    b.write_double(start_position);
    b.write_double(end_position);
    b.write_double(connector_position);
    return 1;
}

int oannotation_2d_parallel::read(core::blob& b, int value, indexed_item_list* items)
{
    if (!annotation::read(b, value, items))
        return 0;
    // Everything is read into locals first, so a record that ends early leaves this object's own
    // fields unchanged.
    int error = 0;
    const std::int32_t index = b.read_int32(error);
    const double d = b.read_double(error);
    const double start = b.read_double(error);
    const double end = b.read_double(error);
    const double connector = b.read_double(error);
    if (error)
        return 0;
    segment_index = index;
    distance = d;
    start_position = start;
    end_position = end;
    connector_position = connector;
    return 1;
}

std::shared_ptr<annotation_type> create_annotation_2d_parallel_type(std::shared_ptr<application> app,
                                                                    const std::wstring& id, const std::wstring& title,
                                                                    int in_menu)
{
    // Built on the kind factory, so the type creates parallels.
    return annotation_kind_type::create(std::move(app), id, title, in_menu, 0,
                                        annotation_kind_factory<oannotation_2d_parallel>());
}

} // namespace vemi::graphics
