/*
 * Implements the two-point line. The constructor creates one live line element and one saved copy.
 * The mouse handlers drive creation in mode 1 and edits in modes 2 (drag one point) and 3 (move
 * the whole line); each edit step writes image-space points into element 0. begin_edit copies
 * element 0 into saved_elements, end_edit hands that copy to restore_cancelled_edit on cancel, and
 * end_creation keeps the line only when drop_short_elements reports a positive count.
 */
#include "graphics/annotations/oannotation_2d_line.h"

#include "graphics/annotation_line_element.h"
#include "graphics/annotations/annotation_drawing.h"
#include "graphics/annotations/annotation_export.h"
#include "graphics/annotations/annotation_kind_type.h"
#include "graphics/container_wnd.h"
#include "graphics/renderer.h"

namespace vemi::graphics {

oannotation_2d_line::oannotation_2d_line(const std::shared_ptr<annotation_type>& type,
                                         const std::wstring& support_set_name, const std::wstring& name)
    : annotation(type, support_set_name, name)
{
    // The element count starts at one; set_line_point and begin_edit only touch element 0, and
    // export_entries writes nothing unless the count is exactly one.
    m_line_elements.push_back(std::make_unique<annotation_line_element>());
    // The saved copy exists from construction, so begin_edit can write into saved_elements[0]
    // without allocating.
    saved_elements.push_back(std::make_unique<annotation_line_element>());
}

oannotation_2d_line::~oannotation_2d_line() { saved_elements.clear(); }

std::shared_ptr<item> oannotation_2d_line::clone() { return clone_through_type(*this); }

void oannotation_2d_line::render(const std::shared_ptr<driver>& d, render_info& info)
{
    // Selection and handles are drawn only when draw_line_elements reports success; the base
    // render runs either way.
    if (draw_line_elements(*this, d, info))
        draw_selection_and_handles(*this, d, info, 0);
    annotation::render(d, info);
}

int oannotation_2d_line::set_line_point(const container_ptr& c, int cell, int index, double x, double y)
{
    point3 p;
    annotation_line_element* e = get_line_element(0);
    // When the pointer has no image position the point is left unchanged and the call returns 0.
    if (!e || !window_to_image(c, cell, p, x, y))
        return 0;
    (index == 0 ? e->start : e->end) = p;
    // The direction is derived from start and end, so it is recomputed after either point changes.
    e->update_direction();
    return 1;
}

int oannotation_2d_line::translate_line(const container_ptr& c, int cell, double x, double y)
{
    point3 p;
    if (!window_to_image(c, cell, p, x, y))
        return 0;
    // Moves by the change since the last position, e.g. last (10,20) and pointer now at (13,18)
    // give a shift of (+3,-2); storing (13,18) afterwards makes the next move apply only the new
    // change. z is neither shifted nor stored.
    translate_elements(m_line_elements, p.x - last_pointer_position.x, p.y - last_pointer_position.y);
    last_pointer_position.x = p.x;
    last_pointer_position.y = p.y;
    return 1;
}

int oannotation_2d_line::on_left_button_down(const target_ptr& target, int cell, double x, double y, int, int)
{
    // Creation press: both points go to the pointer, so the line starts with zero length and the
    // end then follows the moves.
    if (m_edit_mode == 1) {
        point3 p;
        annotation_line_element* e = get_line_element(0);
        if (e && window_to_image(target, cell, p, x, y)) {
            e->start = p;
            e->end = p;
            e->update_direction();
        }
    } else if (m_edit_mode == 2 || m_edit_mode == 3) {
        // Modes 2 and 3 only record the press position as the base for translate_line; if the
        // conversion fails the previous value stays.
        window_to_image(target, cell, last_pointer_position, x, y);
    }
    return 1;
}

int oannotation_2d_line::on_left_button_up(const target_ptr& target, int cell, double x, double y, int, int)
{
    // Creation ends at release: the end is placed, the cell is refreshed when
    // m_refresh_before_finish is set, then the tool finishes. A mode 3 release finishes nothing
    // here.
    if (m_edit_mode == 1) {
        set_line_point(target, cell, 1, x, y);
        if (m_refresh_before_finish)
            refresh_cell_annotations(target, cell);
        finish_with_current_tool(target, cell, 0);
    } else if (m_edit_mode == 2) {
        finish_with_current_tool(target, cell, 0);
    }
    return 1;
}

int oannotation_2d_line::on_mouse_move(const target_ptr& target, int cell, double x, double y, int, int)
{
    if (m_edit_mode == 1) {
        set_line_point(target, cell, 1, x, y);
        refresh_cell_annotations(target, cell);
        if (target)
            target->redraw_cell(cell);
    } else if (m_edit_mode == 2) {
        // end_point_grabbed, set in begin_edit, chooses which point follows the pointer.
        set_line_point(target, cell, end_point_grabbed ? 1 : 0, x, y);
        after_point_drag(*this, target, cell);
    } else if (m_edit_mode == 3) {
        translate_line(target, cell, x, y);
        after_whole_move(*this, target, cell);
    }
    return 1;
}

int oannotation_2d_line::export_entries(xml::pdoc& doc, xml::dictionary* parent, const renderer_ptr& r)
{
    if (!r || !parent)
        return 0;
    // Any element count other than one returns 1 with nothing written, unlike a missing renderer
    // or parent, which returns 0.
    if (get_line_element_count() != 1)
        return 1;
    const annotation_line_element* e = get_line_element(0);
    return write_export_points(doc, parent, r, *this, {e->start, e->end});
}

int oannotation_2d_line::end_creation(const container_ptr& c, int cell)
{
    m_edit_mode = 0;
    return drop_short_elements(*this, m_line_elements, c, cell) > 0 ? 1 : 0;
}

int oannotation_2d_line::begin_edit(const container_ptr&, int, int hit_code, int mode)
{
    m_edit_mode = mode;
    // Snapshot for a cancelled edit; it is taken only when element 0 exists.
    if (const annotation_line_element* e = get_line_element(0); e && !saved_elements.empty()) {
        saved_elements[0]->start = e->start;
        saved_elements[0]->end = e->end;
        saved_elements[0]->update_direction();
    }
    // Hit code 2 grabs the end point; any other hit code drags the start.
    end_point_grabbed = hit_code == 2 ? 1 : 0;
    return 1;
}

int oannotation_2d_line::end_edit(const container_ptr& c, int cell, int cancel)
{
    // Cancel puts the snapshot back before the mode is cleared.
    if (cancel)
        restore_cancelled_edit(*this, saved_elements, m_line_elements, c, cell);
    m_edit_mode = 0;
    return 1;
}

std::shared_ptr<annotation_type> create_annotation_2d_line_type(std::shared_ptr<application> app,
                                                                const std::wstring& id, const std::wstring& title,
                                                                int in_menu)
{
    return annotation_kind_type::create(std::move(app), id, title, in_menu, 1543,
                                        annotation_kind_factory<oannotation_2d_line>());
}

} // namespace vemi::graphics
