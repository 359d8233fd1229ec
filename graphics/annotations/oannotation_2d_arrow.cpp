/*
 * Draws a line annotation with a filled arrowhead at its first point. render draws the line
 * elements first; only when element 0 exists and that drawing reports success does it add the head
 * and the selection handles, and the base annotation's render runs in every case. draw_head keeps
 * the head the same size on screen at any zoom. It unprojects two window points to find how many
 * world units a fixed pixel length covers, then builds the head from two triangles on either side
 * of the shaft.
 */
#include "graphics/annotations/oannotation_2d_arrow.h"

#include "graphics/annotation_line_element.h"
#include "graphics/annotations/annotation_drawing.h"
#include "graphics/annotations/annotation_kind_type.h"
#include "graphics/driver.h"
#include "graphics/render_info.h"
#include "graphics/renderer.h"

#include <cmath>
#include <numbers>

namespace vemi::graphics {

namespace {

// Head length in window pixels before the renderer's display scale is applied.
constexpr double head_length = 25.0;
// Angle between each side of the head and the shaft, in radians.
constexpr double head_half_angle = 12.0 * std::numbers::pi / 180.0;

} // namespace

oannotation_2d_arrow::oannotation_2d_arrow(const std::shared_ptr<annotation_type>& type,
                                           const std::wstring& support_set_name, const std::wstring& name)
    : oannotation_2d_line(type, support_set_name, name)
{
    m_refresh_before_finish = 1;
}

oannotation_2d_arrow::~oannotation_2d_arrow() = default;

void oannotation_2d_arrow::render(const std::shared_ptr<driver>& d, render_info& info)
{
    const annotation_line_element* e = get_line_element(0);
    // The head and the handles need element 0 and a successful line draw; the base render below
    // still runs when either is missing.
    if (e && draw_line_elements(*this, d, info)) {
        draw_head(d, info, *e);
        draw_selection_and_handles(*this, d, info, 0);
    }
    annotation::render(d, info);
}

// Adds no entries and still reports success.
int oannotation_2d_arrow::export_entries(xml::pdoc&, xml::dictionary*, const renderer_ptr&) { return 1; }

void oannotation_2d_arrow::draw_head(const std::shared_ptr<driver>& d, render_info& info,
                                     const annotation_line_element& e)
{
    const std::shared_ptr<renderer>& r = info.get_renderer();
    if (!d)
        return;
    // Starts from the selection colour and swaps in the line colour only when the renderer being
    // drawn has not selected this annotation.
    std::uint32_t colour = annotation_selection_colour;
    if (!is_selected_by(r))
        get_line_colour(colour);
    // The head's length in the scene: L window pixels measured at the origin.
    const double length = head_length * (r ? r->get_display_scale() : 1.0);
    // The viewport turns window pixels into world units. The window origin and the point `length`
    // pixels to its right are unprojected, and their world distance n is the head length in the
    // scene. With display scale 2, for example, the head spans 50 window pixels.
    double viewport[4] = {0, 0, 0, 0};
    d->get_viewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    point3 w0;
    point3 w1;
    if (!unproject_point({0, 0, 0}, info.model_view, info.projection, viewport, w0) ||
        !unproject_point({length, 0, 0}, info.model_view, info.projection, viewport, w1))
        return;
    // Only x and y count, so depth differences between the two unprojected points are ignored.
    const double n = std::hypot(w1.x - w0.x, w1.y - w0.y);
    point3 s;
    point3 t;
    if (!image_to_world(r, e.start, s) || !image_to_world(r, e.end, t))
        return;
    double ux = 0;
    double uy = 0;
    // A zero-length shaft leaves the unit vector at (0, 0), which places base, left and right on
    // the tip.
    if (const double shaft = std::hypot(t.x - s.x, t.y - s.y); shaft > 0) {
        ux = (t.x - s.x) / shaft;
        uy = (t.y - s.y) / shaft;
    }
    // The shaft direction turned a quarter turn counter-clockwise, used to spread the head
    // sideways.
    const double px = -uy;
    const double py = ux;
    // Half width a and length b along the shaft make each side of the head exactly n long. For n =
    // 10, b ≈ 9.78 and a ≈ 2.08.
    const double a = n * std::sin(head_half_angle);
    const double b = n * std::cos(head_half_angle);
    // The tip is the element's start, and the head opens back toward its end.
    const double tip[2] = {s.x, s.y};
    const double base[2] = {s.x + b * ux, s.y + b * uy};
    const double left[2] = {base[0] + a * px, base[1] + a * py};
    const double right[2] = {base[0] - a * px, base[1] - a * py};
    set_annotation_colour(*d, colour);
    // The two triangles share the tip and the base point, together filling the whole head.
    d->fill_triangle(info, tip, left, base);
    d->fill_triangle(info, tip, base, right);
}

std::shared_ptr<annotation_type> create_annotation_2d_arrow_type(std::shared_ptr<application> app,
                                                                 const std::wstring& id, const std::wstring& title,
                                                                 int in_menu)
{
    // 1525 is the icon number the header gives for this type.
    return annotation_kind_type::create(std::move(app), id, title, in_menu, 1525,
                                        annotation_kind_factory<oannotation_2d_arrow>());
}

} // namespace vemi::graphics
