/*
 * Implements an elliptic region annotation kept as an axis-aligned box of four local corners
 * inside its own frame `orientation`. Centre and radii are always recomputed from the corners by
 * update_shape, and set_corner keeps the four corners a rectangle. The pointer handlers switch on
 * m_edit_mode: 1 creates (the press places all corners, moves drag c3), 2 drags the handle named
 * by hit_code, and 3 moves the whole shape. Drawing, hit tests and crossings work in the local
 * frame relative to the centre. Masks, areas, labels and exports map the corners to pixel
 * positions through to_image.
 */
#include "graphics/annotations/oannotation_2d_ellipse.h"

#include "core/application.h"
#include "core/managers/cursor_manager.h"
#include "core/values/blob.h"
#include "db/xml/xml_pdoc.h"
#include "graphics/annotation_line_element.h"
#include "graphics/annotation_type.h"
#include "graphics/annotations/annotation_creation_steps.h"
#include "graphics/annotations/annotation_drawing.h"
#include "graphics/annotations/annotation_export.h"
#include "graphics/annotations/annotation_kind_type.h"
#include "graphics/annotations/oellipse_annotation_intersection.h"
#include "graphics/annotations/region_frame.h"
#include "graphics/container_wnd.h"
#include "graphics/driver.h"
#include "graphics/image.h"
#include "graphics/render_info.h"
#include "graphics/renderer.h"
#include "gui/bitmap.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vemi::graphics {

namespace {

// The window pixel of an image point of `r`'s cell `cell` through `c`.
int image_point_to_window(annotation& a, const annotation::container_ptr& c, int cell, const point3& p, point2& out)
{
    // Forwards to the annotation's own image_to_window, splitting the result into out.x and out.y.
    return a.image_to_window(c, cell, p, out.x, out.y);
}

} // namespace

oannotation_2d_ellipse::oannotation_2d_ellipse(const std::shared_ptr<annotation_type>& type,
                                               const std::wstring& support_set_name, const std::wstring& name)
    : annotation_surface(type, support_set_name, name)
{
}

oannotation_2d_ellipse::~oannotation_2d_ellipse() = default;

std::shared_ptr<item> oannotation_2d_ellipse::clone() { return clone_through_type(*this); }

int oannotation_2d_ellipse::copy_from(const std::shared_ptr<item>& source)
{
    // The surface part is copied even from a source of another kind; the ellipse fields follow
    // only when the cast succeeds, and 1 is returned either way. hit_code, the saved corners and
    // the pointer position are not copied.
    annotation_surface::copy_from(source);
    if (const auto other = std::dynamic_pointer_cast<oannotation_2d_ellipse>(source)) {
        orientation = other->orientation;
        centre = other->centre;
        radius_x = other->radius_x;
        radius_y = other->radius_y;
        corners = other->corners;
    }
    return 1;
}

int oannotation_2d_ellipse::equals(const std::shared_ptr<item>& other)
{
    const auto o = std::dynamic_pointer_cast<oannotation_2d_ellipse>(other);
    if (!o || !annotation_surface::equals(other))
        return 0;
    // Exact floating-point comparison, so values that differ only by rounding compare unequal.
    return centre.x == o->centre.x && centre.y == o->centre.y && centre.z == o->centre.z &&
                   radius_x == o->radius_x && radius_y == o->radius_y && orientation == o->orientation
               ? 1
               : 0;
}

// ---- frame and corners ----

point3 oannotation_2d_ellipse::to_local(const point3& p) const
{
    // Only x and y go through the frame; the result's z is always 0.
    const point2 local = frame_to_local(orientation, {p.x, p.y});
    return {local.x, local.y, 0};
}

point3 oannotation_2d_ellipse::to_image(const point3& local) const
{
    const point2 p = frame_to_image(orientation, {local.x, local.y});
    return {p.x, p.y, 0};
}

void oannotation_2d_ellipse::update_shape()
{
    // Relies on the rectangle kept by set_corner. Corners (2,1), (8,1), (8,5), (2,5) give centre
    // (5,3) and radii 3 and 2. centre.z is never touched here.
    centre.x = (corners[0].x + corners[1].x) / 2;
    centre.y = (corners[0].y + corners[3].y) / 2;
    radius_x = std::fabs(corners[1].x - corners[0].x) / 2;
    radius_y = std::fabs(corners[3].y - corners[0].y) / 2;
}

void oannotation_2d_ellipse::set_corner(int i, const point3& p)
{
    // Indices outside 0..3 are ignored and leave the shape unchanged.
    if (i < 0 || i > 3)
        return;
    // The opposite corner stays; the two others take one coordinate from
    // each so that c1/c2 and c3/c4 share y, c1/c4 and c2/c3 share x.
    const point3 fixed = corners[std::size_t((i + 2) % 4)];
    // Trace for i = 2 with p = (8,5) and fixed c1 = (2,1): p is even, so c4 becomes (2,5) and c2
    // becomes (8,1).
    corners[std::size_t(i)] = p;
    const bool odd = i % 2 == 1;
    corners[std::size_t((i + 1) % 4)] = odd ? point3{p.x, fixed.y, 0} : point3{fixed.x, p.y, 0};
    corners[std::size_t((i + 3) % 4)] = odd ? point3{fixed.x, p.y, 0} : point3{p.x, fixed.y, 0};
    update_shape();
}

int oannotation_2d_ellipse::intersect_segment(const annotation_line_element& e, ellipse_crossing& first,
                                              ellipse_crossing& second) const
{
    // The segment is moved into the local frame relative to the centre, which lets cross_ellipse
    // assume an axis-aligned ellipse at the origin. Each found crossing point is then shifted back
    // and mapped to image space; its t is left as computed.
    const point3 a = to_local(e.start);
    const point3 b = to_local(e.end);
    const int count = cross_ellipse(radius_x, radius_y, {a.x - centre.x, a.y - centre.y},
                                    {b.x - centre.x, b.y - centre.y}, first, second);
    for (ellipse_crossing* c : {&first, &second})
        if (c->found) {
            const point3 image = to_image({c->at.x + centre.x, c->at.y + centre.y, 0});
            c->at = {image.x, image.y};
        }
    return count;
}

// ---- drawing ----

void oannotation_2d_ellipse::render(const std::shared_ptr<driver>& d, render_info& info)
{
    const renderer_ptr& r = info.get_renderer();
    // While the shape is being created, statistics and the fill are skipped.
    if (m_edit_mode != 1) {
        compute_statistics(r);
        render_fill(d, info);
    }
    const std::shared_ptr<image> holder = find_image_in(r);
    if (d && holder) {
        // Model matrix = image world matrix × frame, so local corners can be drawn directly. The
        // inner push adds the centre translation only for draw_ellipse, leaving the handles at
        // their own local coordinates.
        info.push_matrices();
        matrix4 world = identity_matrix4();
        holder->get_world_matrix(world, nullptr);
        info.multiply_model_matrix(world);
        info.multiply_model_matrix(orientation);
        const int selected = is_selected_by(r);
        std::uint32_t colour = annotation_selection_colour;
        if (!selected)
            get_line_colour(colour);
        set_annotation_colour(*d, colour);
        d->set_line_width(get_pen_width(r));
        info.push_matrices();
        matrix4 at_centre = identity_matrix4();
        translate_matrix4(at_centre, centre);
        info.multiply_model_matrix(at_centre);
        d->draw_ellipse(info, radius_x, radius_y);
        info.pop_matrices();
        // Handles show while selected and also during creation.
        if (selected || m_edit_mode == 1) {
            std::uint32_t handle = 0;
            get_handle_colour(handle);
            set_annotation_colour(*d, handle);
            d->set_point_size(get_handle_size(r));
            for (const point3& c : corners)
                d->draw_point(info, c.x, c.y);
        }
        info.pop_matrices();
    }
    annotation_surface::render(d, info);
}

// ---- record ----

int oannotation_2d_ellipse::write(core::blob& b, int value, indexed_item_list* items)
{
    annotation_surface::write(b, value, items);
    // The field order here must match read.
    write_raw_doubles(b, orientation);
    const double middle[3] = {centre.x, centre.y, centre.z};
    write_raw_doubles(b, middle);
    b.write_double(radius_x);
    b.write_double(radius_y);
    for (const point3& c : corners) {
        const double values[3] = {c.x, c.y, c.z};
        write_raw_doubles(b, values);
    }
    return 1;
}

int oannotation_2d_ellipse::read(core::blob& b, int value, indexed_item_list* items)
{
    if (!annotation_surface::read(b, value, items))
        return 0;
    if (!read_raw_doubles(b, orientation))
        return 0;
    // Starts from the current values; if a later field fails, the fields already read stay
    // replaced.
    double middle[3] = {centre.x, centre.y, centre.z};
    if (!read_raw_doubles(b, middle))
        return 0;
    centre = {middle[0], middle[1], middle[2]};
    for (double* radius : {&radius_x, &radius_y}) {
        int error = 0;
        const double v = b.read_double(error);
        // A truncated or non-finite radius fails the whole read.
        if (error || !std::isfinite(v))
            return 0;
        *radius = v;
    }
    for (point3& c : corners) {
        double values[3] = {c.x, c.y, c.z};
        if (!read_raw_doubles(b, values))
            return 0;
        c = {values[0], values[1], values[2]};
    }
    return 1;
}

// ---- pointer ----

int oannotation_2d_ellipse::on_left_button_down(const target_ptr& target, int cell, double x, double y, int shift,
                                                int ctrl)
{
    // The base handles the press first, and the press is always reported as handled, even when it
    // falls outside the image.
    annotation_surface::on_left_button_down(target, cell, x, y, shift, ctrl);
    point3 p;
    if (!window_to_image(target, cell, p, x, y))
        return 1;
    if (m_edit_mode == 1) {
        // Creation takes the frame from the current screen and collapses all four corners onto the
        // press point, giving zero radii.
        frame_from_screen(*this, target, cell, orientation);
        radius_x = radius_y = 0;
        corners.fill(to_local(p));
        update_shape();
        refresh_cell_annotations(target, cell);
        if (target)
            target->redraw_cell(cell);
    } else if (m_edit_mode == 2 || m_edit_mode == 3) {
        // Records where the drag starts, so later moves can apply deltas.
        last_pointer_position = to_local(p);
    }
    return 1;
}

int oannotation_2d_ellipse::on_mouse_move(const target_ptr& target, int cell, double x, double y, int shift, int ctrl)
{
    annotation_surface::on_mouse_move(target, cell, x, y, shift, ctrl);
    point3 p;
    if (!window_to_image(target, cell, p, x, y))
        return 1;
    const point3 local = to_local(p);
    if (m_edit_mode == 1) {
        // While creating, c1 stays at the press point and c3 follows the pointer.
        set_corner(2, local);
        refresh_cell_annotations(target, cell);
        if (target)
            target->redraw_cell(cell);
    } else if (m_edit_mode == 2 && hit_code >= 1 && hit_code <= 4) {
        set_corner(hit_code - 1, local);
        after_point_drag(*this, target, cell);
    } else if (m_edit_mode == 3) {
        // The delta is measured in local coordinates, so the move stays consistent with the frame.
        // Updating the pointer position after each step keeps the deltas incremental.
        const double dx = local.x - last_pointer_position.x;
        const double dy = local.y - last_pointer_position.y;
        for (point3& c : corners) {
            c.x += dx;
            c.y += dy;
        }
        update_shape();
        last_pointer_position = local;
        after_whole_move(*this, target, cell);
    }
    return 1;
}

int oannotation_2d_ellipse::on_left_button_up(const target_ptr& target, int cell, double x, double y, int shift,
                                              int ctrl)
{
    return release_surface_drag(*this, target, cell, x, y, shift, ctrl);
}

int release_surface_drag(annotation_surface& a, const annotation::target_ptr& target, int cell, double x, double y,
                         int shift, int ctrl)
{
    // The surface finishes a label drag itself (the edit mode is then 0).
    a.annotation_surface::on_left_button_up(target, cell, x, y, shift, ctrl);
    // The edit mode is read after the surface's release. Creating (1) and dragging a point (2) end
    // the current tool; a whole move (3) does not.
    if (a.get_edit_mode() == 1 || a.get_edit_mode() == 2)
        finish_with_current_tool(target, cell, 0);
    return 1;
}

int oannotation_2d_ellipse::end_creation(const container_ptr& c, int cell)
{
    // A click without a drag leaves c1 and c3 within 5 window pixels and returns 0. If either
    // corner cannot be mapped to the window, the shape is kept.
    m_edit_mode = 0;
    point2 a;
    point2 b;
    if (image_point_to_window(*this, c, cell, to_image(corners[0]), a) &&
        image_point_to_window(*this, c, cell, to_image(corners[2]), b) && distance2d(a, b) <= 5.0)
        return 0;
    invalidate_statistics(nullptr);
    return 1;
}

int oannotation_2d_ellipse::begin_edit(const container_ptr& c, int cell, int code, int mode)
{
    annotation_surface::begin_edit(c, cell, code, mode);
    hit_code = code;
    // Snapshot that a cancelled end_edit restores.
    saved_corners = corners;
    return 1;
}

int oannotation_2d_ellipse::end_edit(const container_ptr& c, int cell, int cancel)
{
    // Cancelling restores the corners, then refreshes everything derived from them: the shape,
    // statistics, children, intersections and segment selection.
    if (cancel) {
        corners = saved_corners;
        update_shape();
        invalidate_statistics(nullptr);
        const renderer_ptr r = cell_renderer_of(c, cell);
        propagate_to_children(r, 0);
        if (r) {
            r->update_annotation_intersections();
            select_segments(r);
        }
    }
    annotation_surface::end_edit(c, cell, cancel);
    m_edit_mode = 0;
    return 1;
}

int oannotation_2d_ellipse::hit_test(const container_ptr& c, int cell, double x, double y, double w, double h,
                                     std::vector<int>* hits, std::shared_ptr<cursor>* cursor_out)
{
    // A label hit takes precedence over the shape.
    const int label = annotation_surface::hit_test(c, cell, x, y, w, h, hits, cursor_out);
    if (label != -1)
        return label;
    const renderer_ptr r = cell_renderer_of(c, cell);
    if (!r)
        return -1;
    // The pick box's corners in the ellipse's frame, relative to its centre.
    const double box[4][2] = {{x - w / 2, y + h / 2}, {x + w / 2, y + h / 2}, {x + w / 2, y - h / 2},
                              {x - w / 2, y - h / 2}};
    point2 local[4];
    int mapped = 1;
    for (int i = 0; i < 4 && mapped; ++i) {
        point3 p;
        // The loop stops after the first corner that cannot be mapped, and the outline test is
        // then skipped.
        mapped = window_to_image(c, cell, p, box[i][0], box[i][1]);
        const point3 l = to_local(p);
        local[i] = {l.x - centre.x, l.y - centre.y};
    }
    int outline = 0;
    if (mapped) {
        // The four sides of the pick box; any side crossing the outline counts as a hit on the
        // outline.
        const int edges[4][2] = {{0, 1}, {1, 2}, {2, 3}, {0, 3}};
        for (const auto& edge : edges) {
            ellipse_crossing first;
            ellipse_crossing second;
            if (cross_ellipse(radius_x, radius_y, local[edge[0]], local[edge[1]], first, second) > 0) {
                outline = 1;
                if (hits)
                    hits->push_back(0);
                break;
            }
        }
    }
    int answer = outline ? 0 : -1;
    // Handles are tested only while selected and override an outline hit. A handle hits when its
    // window position lies inside the pick box.
    if (is_selected_by(r)) {
        for (int i = 0; i < 4; ++i) {
            point2 at;
            if (image_point_to_window(*this, c, cell, to_image(corners[std::size_t(i)]), at) &&
                std::fabs(at.x - x) <= w / 2 && std::fabs(at.y - y) <= h / 2) {
                answer = i + 1;
                break;
            }
        }
    }
    // A handle gets the "POINT" cursor and the outline gets "MOVE".
    if (cursor_out && answer != -1) {
        const auto type = get_type();
        const auto app = type ? type->get_application() : nullptr;
        if (const auto cursors = app ? app->get_cursor_manager() : nullptr)
            *cursor_out = cursors->find_by_id(answer != 0 ? L"POINT" : L"MOVE");
    }
    return answer;
}

void oannotation_2d_ellipse::intersect_with(const renderer_ptr& r, const std::shared_ptr<annotation>& other,
                                            intersection_list& out)
{
    // Crossings need another annotation on the same image of `r` whose type has the same category.
    if (!other || other.get() == this)
        return;
    const std::shared_ptr<image> holder = find_image_in(r);
    if (!holder || holder != other->find_image_in(r))
        return;
    const auto type = get_type();
    const auto other_type = other->get_type();
    if (!type || !other_type || type->get_category() != other_type->get_category())
        return;
    const auto self = std::static_pointer_cast<annotation>(shared_from_this());
    // The second link names the element by its index in the other
    // annotation, so that the segments and update_position find it.
    for (int j = 0; j < other->get_line_element_count(); ++j) {
        const annotation_line_element* e = other->get_line_element(j);
        if (!e->enabled || !e->selectable)
            continue;
        ellipse_crossing crossings[2];
        intersect_segment(*e, crossings[0], crossings[1]);
        for (int k = 0; k < 2; ++k) {
            if (!crossings[k].found)
                continue;
            auto crossing = oellipse_annotation_intersection::create();
            crossing->kind = 2;
            // The first link points at this ellipse and uses k + 1 to tell the two crossings
            // apart. The second link carries the segment parameter t and the element index j.
            crossing->first_link.set_link(0, self, k + 1);
            crossing->second_link.set_link(crossings[k].t, other, j);
            crossing->position = {crossings[k].at.x, crossings[k].at.y, 0};
            out.push_back(crossing);
        }
    }
}

// ---- region ----

int oannotation_2d_ellipse::get_bounds(double& x_min, double& x_max, double& y_min, double& y_max)
{
    // The box of the corners, not the whole image: the mask then covers the
    // ellipse only.
    x_min = y_min = 1000000;
    x_max = y_max = -1000000;
    for (const point3& c : corners) {
        const point3 p = to_image(c);
        x_min = std::min(x_min, p.x);
        x_max = std::max(x_max, p.x);
        y_min = std::min(y_min, p.y);
        y_max = std::max(y_max, p.y);
    }
    return 1;
}

int oannotation_2d_ellipse::corner_pixels(const renderer_ptr& r, std::array<point2, 4>& out)
{
    for (std::size_t i = 0; i < 4; ++i)
        if (!image_to_pixel(r, to_image(corners[i]), out[i].x, out[i].y))
            return 0;
    return 1;
}

int oannotation_2d_ellipse::draw_mask(const renderer_ptr& r, bitmap& mask, int x_offset, int y_offset)
{
    std::array<point2, 4> p;
    if (!corner_pixels(r, p))
        return 0;
    // The pixel centre is the average of the four mapped corners, shifted into mask coordinates.
    const point2 middle{(p[0].x + p[1].x + p[2].x + p[3].x) / 4 - x_offset,
                        (p[0].y + p[1].y + p[2].y + p[3].y) / 4 - y_offset};
    // Half diameters along the sides c1-c2 and c1-c4 in pixels: the drawn
    // outline is the image of the local ellipse under the same map.
    const point2 e1{(p[1].x - p[0].x) / 2, (p[1].y - p[0].y) / 2};
    const point2 e2{(p[3].x - p[0].x) / 2, (p[3].y - p[0].y) / 2};
    double m[4] = {1, 0, 0, 1};
    // If no fill matrix can be made, the mask is left undrawn while success is still reported.
    if (!ellipse_fill_matrix(e1, e2, m))
        return 1;
    // The caller has begun drawing on the mask and ends it.
    mask.fill_ellipse({255, 255, 255}, false, middle.x, middle.y, 2 * vector_length2d(e1), 2 * vector_length2d(e2),
                      m[0], m[1], m[2], m[3]);
    return 1;
}

int oannotation_2d_ellipse::get_label_anchor(const std::shared_ptr<driver>& d, render_info& info, double& x,
                                             double& y)
{
    std::array<point3, 4> image_points;
    for (std::size_t i = 0; i < 4; ++i)
        image_points[i] = to_image(corners[i]);
    return lowest_rightmost_anchor(d, info, image_points, x, y);
}

std::shared_ptr<image_region> oannotation_2d_ellipse::get_calibration_region(const renderer_ptr& r)
{
    std::array<point2, 4> p;
    if (!corner_pixels(r, p))
        return nullptr;
    return find_region_for_pixels(r, {p.begin(), p.end()});
}

int oannotation_2d_ellipse::get_area(const renderer_ptr& r, double& area, int& unit)
{
    if (m_edit_mode == 1)
        return 0;
    const std::shared_ptr<image_region> region = get_calibration_region(r);
    double sx = 1;
    double sy = 1;
    // Only spatial unit 3, written "Centimeters" on export, is accepted, and a missing region
    // fails.
    if (spatial_unit_of(region, sx, sy) != 3 || !region)
        return 0;
    std::array<point2, 4> p;
    if (!corner_pixels(r, p))
        return 0;
    const point2 side_1{(p[1].x - p[0].x) * sx, (p[1].y - p[0].y) * sy};
    const point2 side_2{(p[3].x - p[0].x) * sx, (p[3].y - p[0].y) * sy};
    // Example: pixel sides (100,0) and (0,50) with deltas 0.01 give sides (1,0) and (0,0.5). The
    // cross product is 0.5, so the area is π/4 × 0.5 ≈ 0.393, which equals π × 0.5 × 0.25.
    area = std::numbers::pi / 4 * std::fabs(side_1.x * side_2.y - side_1.y * side_2.x);
    unit = surface_unit_square_centimetres;
    return 1;
}

int oannotation_2d_ellipse::get_center(const renderer_ptr& r, point2& out, int& unit)
{
    if (m_edit_mode == 1)
        return 0;
    point2 pixel;
    if (!image_to_pixel(r, to_image(centre), pixel.x, pixel.y))
        return 0;
    double sx = 1;
    double sy = 1;
    // The unit comes from spatial_unit_of even when no region is found; the scale stays 1 unless
    // that call changes it.
    unit = spatial_unit_of(get_calibration_region(r), sx, sy);
    out = {pixel.x * sx, pixel.y * sy};
    return 1;
}

int oannotation_2d_ellipse::export_entries(xml::pdoc& doc, xml::dictionary* parent, const renderer_ptr& r)
{
    if (!r || !parent || !find_image_in(r))
        return 0;
    double sx = 1;
    double sy = 1;
    const int unit = export_unit_of(get_calibration_region(r), sx, sy);
    const std::shared_ptr<xml::dictionary> entry = doc.new_dictionary();
    const std::shared_ptr<xml::array> coordinates = doc.new_array();
    if (!entry || !coordinates)
        return 0;
    // Any unit other than 3 is labelled "Points".
    entry->set_string(L"Unit", unit == 3 ? L"Centimeters" : L"Points");
    point2 pixel;
    if (image_to_pixel(r, to_image(centre), pixel.x, pixel.y))
        entry->set_string(L"Center", format_export_point(pixel.x * sx, pixel.y * sy));
    for (const point3& c : corners) {
        // A corner without a pixel position is exported as 0,0, which keeps four coordinates.
        if (!image_to_pixel(r, to_image(c), pixel.x, pixel.y))
            pixel = {0, 0};
        coordinates->append_string(format_export_point(pixel.x * sx, pixel.y * sy));
    }
    entry->set_array(L"Coordinates", coordinates);
    parent->set_dictionary(L"Points", entry);
    // The surface's own entries follow the "Points" entry.
    return annotation_surface::export_entries(doc, parent, r);
}

std::shared_ptr<annotation_type> create_annotation_2d_ellipse_type(std::shared_ptr<application> app,
                                                                   const std::wstring& id, const std::wstring& title,
                                                                   int in_menu)
{
    // 1534 is the icon number the header gives for this type.
    return annotation_kind_type::create(std::move(app), id, title, in_menu, 1534,
                                        annotation_kind_factory<oannotation_2d_ellipse>());
}

} // namespace vemi::graphics
