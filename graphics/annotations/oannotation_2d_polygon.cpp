/*
 * A closed polygon whose vertices are the starts of its line elements. Rendering puts the fill
 * under the point-chain drawing, except during creation. The region queries (bounds, mask, area,
 * centre) all need at least three edges. The mask, area and centre map vertices from image
 * positions to pixels through image_to_pixel, and area and centre then scale those pixels by the
 * calibration region's deltas.
 */
#include "graphics/annotations/oannotation_2d_polygon.h"

#include "graphics/annotation_line_element.h"
#include "graphics/annotations/annotation_export.h"
#include "graphics/annotations/annotation_kind_type.h"
#include "graphics/annotations/region_geometry.h"
#include "graphics/renderer.h"
#include "gui/bitmap.h"

#include <algorithm>

namespace vemi::graphics {

oannotation_2d_polygon::oannotation_2d_polygon(const std::shared_ptr<annotation_type>& type,
                                               const std::wstring& support_set_name, const std::wstring& name)
    : point_chain_annotation(type, support_set_name, name)
{
}

void oannotation_2d_polygon::render(const std::shared_ptr<driver>& d, render_info& info)
{
    // The fill is drawn first so the edges land on top of it; edit mode 1 is creation, and there
    // is no fill then.
    if (m_edit_mode != 1)
        render_fill(d, info);
    point_chain_annotation::render(d, info);
}

int oannotation_2d_polygon::export_entries(xml::pdoc& doc, xml::dictionary* parent, const renderer_ptr& r)
{
    if (!r || !parent)
        return 0;
    // With no elements only the Surface entries are written; a failed Points write returns 0
    // before them.
    if (!m_line_elements.empty()) {
        std::vector<point3> vertices;
        for (const auto& e : m_line_elements)
            vertices.push_back(e->start);
        if (!write_export_points(doc, parent, r, *this, vertices))
            return 0;
    }
    return annotation_surface::export_entries(doc, parent, r);
}

int oannotation_2d_polygon::has_region() const { return m_edit_mode != 1 && m_line_elements.size() >= 3 ? 1 : 0; }

int oannotation_2d_polygon::get_bounds(double& x_min, double& x_max, double& y_min, double& y_max)
{
    if (m_line_elements.size() < 3)
        return 0;
    x_min = y_min = 1000000;
    x_max = y_max = -1000000;
    // Only the starts are read, because each edge's end is the next edge's start.
    for (const auto& e : m_line_elements) {
        x_min = std::min(x_min, e->start.x);
        x_max = std::max(x_max, e->start.x);
        y_min = std::min(y_min, e->start.y);
        y_max = std::max(y_max, e->start.y);
    }
    return 1;
}

int oannotation_2d_polygon::vertex_pixels(const renderer_ptr& r, std::vector<point2>& out)
{
    out.clear();
    for (const auto& e : m_line_elements) {
        point2 p;
        // One vertex without a pixel position fails the whole list; `out` may still hold the
        // earlier points.
        if (!image_to_pixel(r, e->start, p.x, p.y))
            return 0;
        out.push_back(p);
    }
    return 1;
}

int oannotation_2d_polygon::draw_mask(const renderer_ptr& r, bitmap& mask, int x_offset, int y_offset)
{
    std::vector<point2> pixels;
    if (m_line_elements.size() < 3 || !vertex_pixels(r, pixels))
        return 0;
    std::vector<bitmap_point> points;
    for (const point2& p : pixels)
        points.push_back({p.x - x_offset, p.y - y_offset});
    // The caller has begun drawing on the mask and ends it.
    mask.fill_polygon({255, 255, 255}, false, int(points.size()), points.data());
    return 1;
}

int oannotation_2d_polygon::get_area(const renderer_ptr& r, double& area, int& unit)
{
    if (!has_region())
        return 0;
    const std::shared_ptr<image_region> region = get_calibration_region(r);
    double sx = 1;
    double sy = 1;
    // The area is computed only when spatial_unit_of reports 3 and a region exists.
    if (spatial_unit_of(region, sx, sy) != 3 || !region)
        return 0;
    std::vector<point2> pixels;
    if (!vertex_pixels(r, pixels)) {
        // Even on failure the outputs are set: area 0 and the square-centimetre unit.
        area = 0;
        unit = surface_unit_square_centimetres;
        return 0;
    }
    // Scaling before the shoelace gives the area in calibrated units. For example, a 10-pixel
    // square with deltas of 0.01 has sides of 0.1 and an area of 0.01.
    for (point2& p : pixels) {
        p.x *= sx;
        p.y *= sy;
    }
    area = shoelace_area(pixels);
    unit = surface_unit_square_centimetres;
    return 1;
}

int oannotation_2d_polygon::get_center(const renderer_ptr& r, point2& centre, int& unit)
{
    if (!has_region())
        return 0;
    // For example, a triangle at (0,0), (6,0) and (0,3) has its mean at (2,1).
    point3 mean{0, 0, 0};
    for (const auto& e : m_line_elements) {
        mean.x += e->start.x;
        mean.y += e->start.y;
    }
    mean.x /= double(m_line_elements.size());
    mean.y /= double(m_line_elements.size());
    point2 pixel;
    if (!image_to_pixel(r, mean, pixel.x, pixel.y))
        return 0;
    double sx = 1;
    double sy = 1;
    // Unlike get_area, no particular unit is required: unit is whatever spatial_unit_of reports.
    unit = spatial_unit_of(get_calibration_region(r), sx, sy);
    centre = {pixel.x * sx, pixel.y * sy};
    return 1;
}

std::shared_ptr<annotation_type> create_annotation_2d_polygon_type(std::shared_ptr<application> app,
                                                                   const std::wstring& id, const std::wstring& title,
                                                                   int in_menu)
{
    return annotation_kind_type::create(std::move(app), id, title, in_menu, 1561,
                                        annotation_kind_factory<oannotation_2d_polygon>());
}

} // namespace vemi::graphics
