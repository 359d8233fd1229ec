#include "graphics/annotations/oannotation_2d_polyline.h"

#include "graphics/annotation_line_element.h"
#include "graphics/annotations/annotation_drawing.h"
#include "graphics/annotations/annotation_export.h"
#include "graphics/annotations/annotation_kind_type.h"
#include "graphics/container_wnd.h"
#include "graphics/renderer.h"

namespace vemi::graphics {

oannotation_2d_polyline::oannotation_2d_polyline(const std::shared_ptr<annotation_type>& type,
                                                 const std::wstring& support_set_name, const std::wstring& name)
    : annotation(type, support_set_name, name)
{
}

oannotation_2d_polyline::~oannotation_2d_polyline() { saved_elements.clear(); }

std::shared_ptr<item> oannotation_2d_polyline::clone() { return clone_through_type(*this); }

void oannotation_2d_polyline::render(const std::shared_ptr<driver>& d, render_info& info)
{
    draw_line_elements(*this, d, info);
    draw_selection_and_handles(*this, d, info, 1);
    annotation::render(d, info);
}

int oannotation_2d_polyline::on_left_button_down(const target_ptr& target, int cell, double x, double y, int, int)
{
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

int oannotation_2d_polyline::on_mouse_move(const target_ptr& target, int cell, double x, double y, int, int)
{
    point3 p;
    if (!window_to_image(target, cell, p, x, y))
        return 1;
    if (m_edit_mode == 1) {
        last_pointer_window_x = x;
        last_pointer_window_y = y;
        follow_chain_pointer(m_line_elements, target, cell, p);
    } else if (m_edit_mode == 2) {
        drag_chain_point(m_line_elements, hit_code, p);
        after_point_drag(*this, target, cell);
    } else if (m_edit_mode == 3) {
        translate_elements(m_line_elements, p.x - last_pointer_position.x, p.y - last_pointer_position.y);
        last_pointer_position.x = p.x;
        last_pointer_position.y = p.y;
        after_whole_move(*this, target, cell);
    }
    return 1;
}

int oannotation_2d_polyline::on_left_button_up(const target_ptr& target, int cell, double, double, int, int)
{
    release_chain(*this, m_line_elements, target, cell);
    return 1;
}

int oannotation_2d_polyline::on_left_double_click(const target_ptr& target, int cell, double, double, int, int)
{
    if (m_edit_mode == 1)
        finish_with_current_tool(target, cell, m_line_elements.empty() ? 1 : 0);
    return 1;
}

int oannotation_2d_polyline::on_key_down(const target_ptr& target, int cell, int key, int, int)
{
    if (m_edit_mode != 1 || (key != key_enter && key != key_backspace))
        return 0;
    if (!m_line_elements.empty())
        m_line_elements.pop_back();
    refresh_cell_annotations(target, cell);
    if (m_line_elements.empty() || key == key_enter)
        finish_with_current_tool(target, cell, m_line_elements.empty() ? 1 : 0);
    else
        on_mouse_move(target, cell, last_pointer_window_x, last_pointer_window_y, 0, 0);
    return 1;
}

int oannotation_2d_polyline::export_entries(xml::pdoc& doc, xml::dictionary* parent, const renderer_ptr& r)
{
    return write_export_chain_points(doc, parent, r, *this);
}

int oannotation_2d_polyline::end_creation(const container_ptr& c, int cell)
{
    m_edit_mode = 0;
    return drop_short_elements(*this, m_line_elements, c, cell) > 0 ? 1 : 0;
}

int oannotation_2d_polyline::begin_edit(const container_ptr&, int, int code, int mode)
{
    m_edit_mode = mode;
    save_elements();
    hit_code = code;
    return 1;
}

int oannotation_2d_polyline::end_edit(const container_ptr& c, int cell, int cancel)
{
    if (cancel) {
        restore_cancelled_edit(*this, saved_elements, m_line_elements, c, cell);
        clear_saved_elements();
    }
    m_edit_mode = 0;
    return 1;
}

int oannotation_2d_polyline::element_order(int i, int j) { return j == i + 1 ? 1 : j == i - 1 ? -1 : 0; }

void oannotation_2d_polyline::save_elements() { save_element_points(m_line_elements, saved_elements); }

void oannotation_2d_polyline::clear_saved_elements() { saved_elements.clear(); }

std::shared_ptr<annotation_type> create_annotation_2d_polyline_type(std::shared_ptr<application> app,
                                                                    const std::wstring& id, const std::wstring& title,
                                                                    int in_menu)
{
    return annotation_kind_type::create(std::move(app), id, title, in_menu, 1552,
                                        annotation_kind_factory<oannotation_2d_polyline>());
}

} // namespace vemi::graphics
