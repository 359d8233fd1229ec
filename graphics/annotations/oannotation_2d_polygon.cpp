#include "graphics/annotations/oannotation_2d_polygon.h"

#include "graphics/annotation_line_element.h"
#include "graphics/annotations/annotation_drawing.h"
#include "graphics/annotations/annotation_export.h"
#include "graphics/annotations/annotation_kind_type.h"
#include "graphics/annotations/region_geometry.h"
#include "graphics/container_wnd.h"
#include "graphics/renderer.h"
#include "gui/bitmap.h"

#include <algorithm>

namespace vemi::graphics {

oannotation_2d_polygon::oannotation_2d_polygon(const std::shared_ptr<annotation_type>& type,
                                               const std::wstring& support_set_name, const std::wstring& name)
    : annotation_surface(type, support_set_name, name)
{
}

oannotation_2d_polygon::~oannotation_2d_polygon() { saved_elements.clear(); }

std::shared_ptr<item> oannotation_2d_polygon::clone() { return clone_through_type(*this); }

void oannotation_2d_polygon::render(const std::shared_ptr<driver>& d, render_info& info)
{
    if (m_edit_mode != 1)
        render_fill(d, info);
    draw_line_elements(*this, d, info);
    draw_selection_and_handles(*this, d, info, 1);
    annotation_surface::render(d, info);
}

int oannotation_2d_polygon::on_left_button_down(const target_ptr& target, int cell, double x, double y, int shift,
                                                int ctrl)
{
    annotation_surface::on_left_button_down(target, cell, x, y, shift, ctrl);
    if (m_edit_mode == 2 || m_edit_mode == 3) {
        window_to_image(target, cell, last_pointer_position, x, y);
        return 1;
    }
    if (m_edit_mode != 1)
        return 1;
    point3 p;
    if (!window_to_image(target, cell, p, x, y))
        return 1;
    press_chain_point(*this, m_line_elements, target, cell, p);
    last_pointer_window_x = x;
    last_pointer_window_y = y;
    return 1;
}

int oannotation_2d_polygon::on_mouse_move(const target_ptr& target, int cell, double x, double y, int shift, int ctrl)
{
    annotation_surface::on_mouse_move(target, cell, x, y, shift, ctrl);
    point3 p;
    if (!window_to_image(target, cell, p, x, y))
        return 1;
    if (m_edit_mode == 1) {
        last_pointer_window_x = x;
        last_pointer_window_y = y;
        follow_chain_pointer(m_line_elements, target, cell, p);
    } else if (m_edit_mode == 2) {
        const int index = hit_code / 10;
        const int count = int(m_line_elements.size());
        if (hit_code < 0 || index >= count)
            return 1;
        // The ring's first vertex is also the end of the last edge.
        point3 moved{p.x, p.y, 0};
        annotation_line_element& e = *m_line_elements[std::size_t(index)];
        annotation_line_element& before = *m_line_elements[std::size_t((index + count - 1) % count)];
        annotation_line_element& after = *m_line_elements[std::size_t((index + 1) % count)];
        if (hit_code % 10 == 1) {
            moved.z = e.start.z;
            e.start = moved;
            before.end = {p.x, p.y, before.end.z};
        } else {
            moved.z = e.end.z;
            e.end = moved;
            after.start = {p.x, p.y, after.start.z};
        }
        e.update_direction();
        before.update_direction();
        after.update_direction();
        after_point_drag(*this, target, cell);
    } else if (m_edit_mode == 3) {
        translate_elements(m_line_elements, p.x - last_pointer_position.x, p.y - last_pointer_position.y);
        last_pointer_position.x = p.x;
        last_pointer_position.y = p.y;
        after_whole_move(*this, target, cell);
    }
    return 1;
}

int oannotation_2d_polygon::on_left_button_up(const target_ptr& target, int cell, double x, double y, int shift,
                                              int ctrl)
{
    // The surface finishes a label drag itself (the edit mode is then 0).
    annotation_surface::on_left_button_up(target, cell, x, y, shift, ctrl);
    release_chain(*this, m_line_elements, target, cell);
    return 1;
}

void oannotation_2d_polygon::close_and_finish(const target_ptr& target, int cell)
{
    if (m_line_elements.size() > 1) {
        m_line_elements.back()->end = m_line_elements.front()->start;
        m_line_elements.back()->update_direction();
    }
    refresh_cell_annotations(target, cell);
    finish_with_current_tool(target, cell, m_line_elements.empty() ? 1 : 0);
}

int oannotation_2d_polygon::on_left_double_click(const target_ptr& target, int cell, double, double, int, int)
{
    if (m_edit_mode == 1)
        close_and_finish(target, cell);
    return 1;
}

int oannotation_2d_polygon::on_key_down(const target_ptr& target, int cell, int key, int, int)
{
    if (m_edit_mode != 1)
        return 0;
    if (key == key_enter) {
        close_and_finish(target, cell);
        return 1;
    }
    if (key != key_backspace)
        return 0;
    if (!m_line_elements.empty()) {
        m_line_elements.pop_back();
        refresh_cell_annotations(target, cell);
    }
    if (m_line_elements.empty())
        finish_with_current_tool(target, cell, 1);
    else
        on_mouse_move(target, cell, last_pointer_window_x, last_pointer_window_y, 0, 0);
    return 1;
}

int oannotation_2d_polygon::export_entries(xml::pdoc& doc, xml::dictionary* parent, const renderer_ptr& r)
{
    if (!r || !parent)
        return 0;
    if (!m_line_elements.empty()) {
        std::vector<point3> vertices;
        for (const auto& e : m_line_elements)
            vertices.push_back(e->start);
        if (!write_export_points(doc, parent, r, *this, vertices))
            return 0;
    }
    return annotation_surface::export_entries(doc, parent, r);
}

int oannotation_2d_polygon::end_creation(const container_ptr& c, int cell)
{
    m_edit_mode = 0;
    if (m_line_elements.size() < 3)
        return 0;
    if (drop_short_elements(*this, m_line_elements, c, cell) == 0)
        return 0;
    invalidate_statistics(nullptr);
    return 1;
}

int oannotation_2d_polygon::begin_edit(const container_ptr& c, int cell, int code, int mode)
{
    annotation_surface::begin_edit(c, cell, code, mode);
    save_elements();
    hit_code = code;
    return 1;
}

int oannotation_2d_polygon::end_edit(const container_ptr& c, int cell, int cancel)
{
    if (cancel) {
        restore_cancelled_edit(*this, saved_elements, m_line_elements, c, cell);
        clear_saved_elements();
        invalidate_statistics(nullptr);
    }
    annotation_surface::end_edit(c, cell, cancel);
    m_edit_mode = 0;
    return 1;
}

int oannotation_2d_polygon::element_order(int i, int j)
{
    const int n = int(m_line_elements.size());
    if (i == 0 && j == n - 1)
        return -1;
    if (i == n - 1 && j == 0)
        return 1;
    if (i == j + 1)
        return -1;
    if (j == i + 1)
        return 1;
    return 0;
}

void oannotation_2d_polygon::save_elements() { save_element_points(m_line_elements, saved_elements); }

void oannotation_2d_polygon::clear_saved_elements() { saved_elements.clear(); }

int oannotation_2d_polygon::has_region() const { return m_edit_mode != 1 && m_line_elements.size() >= 3 ? 1 : 0; }

int oannotation_2d_polygon::get_bounds(double& x_min, double& x_max, double& y_min, double& y_max)
{
    if (m_line_elements.size() < 3)
        return 0;
    x_min = y_min = 1000000;
    x_max = y_max = -1000000;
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
    if (spatial_unit_of(region, sx, sy) != 3 || !region)
        return 0;
    std::vector<point2> pixels;
    if (!vertex_pixels(r, pixels)) {
        area = 0;
        unit = surface_unit_square_centimetres;
        return 0;
    }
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
