/*
 * Keeps the rectangle as four image-space edges plus a local frame. set_corner maps points into
 * that frame, rebuilds all four corners from the moved corner and its opposite one, and writes
 * them back as edges. In edit mode 1 (creation), the press takes the frame from the screen and
 * seeds four edges at the press point, and each move drags corner 2. In edit mode 2, a move drags
 * the corner picked by hit_code. Any other mode passes moves to the polygon. Records hold the
 * surface's part followed by the frame.
 */
#include "graphics/annotations/oannotation_2d_rectangle.h"

#include "graphics/annotation_line_element.h"
#include "graphics/annotations/annotation_kind_type.h"
#include "graphics/annotations/oannotation_2d_ellipse.h"
#include "graphics/annotations/region_frame.h"
#include "graphics/container_wnd.h"
#include "graphics/renderer.h"

#include <array>

namespace vemi::graphics {

oannotation_2d_rectangle::oannotation_2d_rectangle(const std::shared_ptr<annotation_type>& type,
                                                   const std::wstring& support_set_name, const std::wstring& name)
    : oannotation_2d_polygon(type, support_set_name, name)
{
}

oannotation_2d_rectangle::~oannotation_2d_rectangle() = default;

// Goes straight to the surface's copy, then takes the frame only from another rectangle. A source
// of any other kind still returns 1 and leaves the frame as it was.
int oannotation_2d_rectangle::copy_from(const std::shared_ptr<item>& source)
{
    annotation_surface::copy_from(source);
    if (const auto other = std::dynamic_pointer_cast<oannotation_2d_rectangle>(source))
        local_frame = other->local_frame;
    return 1;
}

int oannotation_2d_rectangle::equals(const std::shared_ptr<item>& other)
{
    const auto o = std::dynamic_pointer_cast<oannotation_2d_rectangle>(other);
    // A source that is not a rectangle gives 0 before any base comparison is made.
    return o && annotation_surface::equals(other) && local_frame == o->local_frame ? 1 : 0;
}

int oannotation_2d_rectangle::write(core::blob& b, int value, indexed_item_list* items)
{
    annotation_surface::write(b, value, items);
    write_raw_doubles(b, local_frame);
    return 1;
}

int oannotation_2d_rectangle::read(core::blob& b, int value, indexed_item_list* items)
{
    // Both parts are read before the results are combined, so a failed surface read still has the
    // frame read after it.
    const int surface = annotation_surface::read(b, value, items);
    const int frame = read_raw_doubles(b, local_frame);
    return surface && frame ? 1 : 0;
}

point2 oannotation_2d_rectangle::to_local(const point3& p) const { return frame_to_local(local_frame, {p.x, p.y}); }

point3 oannotation_2d_rectangle::to_image(const point2& local) const
{
    const point2 p = frame_to_image(local_frame, local);
    return {p.x, p.y, 0};
}

void oannotation_2d_rectangle::set_corner(int k, const point3& p)
{
    if (m_line_elements.size() != 4 || k < 0 || k > 3)
        return;
    // The corners as the edges hold them: c0 the first start, c1, c2 and c3
    // the ends of the first three edges.
    const point3 held[4] = {m_line_elements[0]->start, m_line_elements[0]->end, m_line_elements[1]->end,
                            m_line_elements[2]->end};
    const point2 l = to_local(p);
    // The opposite corner stays fixed: k 1 keeps c3, and k 2 keeps c0.
    const point2 o = to_local(held[(k + 2) % 4]);
    std::array<point2, 4> c;
    c[std::size_t(k)] = l;
    c[std::size_t((k + 2) % 4)] = o;
    // Each of the two other corners takes one coordinate from each, so that
    // c0/c1 and c2/c3 share y, c1/c2 and c3/c0 share x.
    if (k == 0 || k == 2) {
        // Example for k 0 with l (0,0) and o (4,3): c1 is (4,0) and c3 is (0,3). So c0/c1 share y
        // 0, c1/c2 share x 4 and c2/c3 share y 3.
        c[1] = k == 0 ? point2{o.x, l.y} : point2{l.x, o.y};
        c[3] = k == 0 ? point2{l.x, o.y} : point2{o.x, l.y};
    } else {
        c[0] = k == 1 ? point2{o.x, l.y} : point2{l.x, o.y};
        c[2] = k == 1 ? point2{l.x, o.y} : point2{o.x, l.y};
    }
    // Edge i runs from c[i] to c[i+1], and edge 3 closes back to c0.
    for (std::size_t i = 0; i < 4; ++i) {
        annotation_line_element& e = *m_line_elements[i];
        e.start = to_image(c[i]);
        e.end = to_image(c[(i + 1) % 4]);
        // The direction is skipped for zero-length edges, as at the press, where all four edges
        // start and end at the same point.
        if (distance3d(e.start, e.end) > 0)
            e.update_direction();
    }
}

int oannotation_2d_rectangle::on_left_button_down(const target_ptr& target, int cell, double x, double y, int shift,
                                                  int ctrl)
{
    annotation_surface::on_left_button_down(target, cell, x, y, shift, ctrl);
    point3 p;
    // A press that misses the image still answers 1 after the surface has handled it.
    if (!window_to_image(target, cell, p, x, y))
        return 1;
    if (m_edit_mode == 1) {
        frame_from_screen(*this, target, cell, local_frame);
        clear_line_elements();
        // Four zero-length edges at the press point give set_corner the four edges it requires.
        for (int i = 0; i < 4; ++i)
            add_line_element(p, p);
        refresh_cell_annotations(target, cell);
        if (target)
            target->redraw_cell(cell);
    } else if (m_edit_mode == 2 || m_edit_mode == 3) {
        // Modes 2 and 3 only record the press. Moves in mode 3 go to the polygon's handler.
        last_pointer_position = p;
    }
    return 1;
}

int oannotation_2d_rectangle::on_mouse_move(const target_ptr& target, int cell, double x, double y, int shift,
                                            int ctrl)
{
    if (m_edit_mode != 1 && m_edit_mode != 2)
        return oannotation_2d_polygon::on_mouse_move(target, cell, x, y, shift, ctrl);
    annotation_surface::on_mouse_move(target, cell, x, y, shift, ctrl);
    point3 p;
    if (!window_to_image(target, cell, p, x, y))
        return 1;
    if (m_edit_mode == 1) {
        // Dragging corner 2 keeps corner 0, the press point, fixed, so the shape spans from the
        // press to the pointer.
        set_corner(2, p);
        refresh_cell_annotations(target, cell);
        if (target)
            target->redraw_cell(cell);
        return 1;
    }
    // hit_code is side * 10 + part. For example, 21 moves corner 2, 22 moves corner 3, and 32
    // wraps to corner 0.
    const int side = hit_code / 10;
    if (hit_code < 0 || side > 3)
        return 1;
    // The side's start (hit part 1) is corner `side`, its other parts the next corner.
    set_corner((side + (hit_code % 10 == 1 ? 0 : 1)) % 4, p);
    after_point_drag(*this, target, cell);
    return 1;
}

int oannotation_2d_rectangle::on_left_button_up(const target_ptr& target, int cell, double x, double y, int shift,
                                                int ctrl)
{
    return release_surface_drag(*this, target, cell, x, y, shift, ctrl);
}

int oannotation_2d_rectangle::on_left_double_click(const target_ptr&, int, double, double, int, int) { return 0; }

int oannotation_2d_rectangle::on_key_down(const target_ptr&, int, int, int, int) { return 0; }

int oannotation_2d_rectangle::end_creation(const container_ptr& c, int cell)
{
    // The edit mode is cleared before the check, so a rejected shape also leaves creation.
    m_edit_mode = 0;
    // drop_short_elements leaves the edges that remain; anything but four rejects the rectangle.
    if (drop_short_elements(*this, m_line_elements, c, cell) != 4)
        return 0;
    invalidate_statistics(nullptr);
    return 1;
}

std::shared_ptr<annotation_type> create_annotation_2d_rectangle_type(std::shared_ptr<application> app,
                                                                     const std::wstring& id,
                                                                     const std::wstring& title, int in_menu)
{
    return annotation_kind_type::create(std::move(app), id, title, in_menu, 1570,
                                        annotation_kind_factory<oannotation_2d_rectangle>());
}

} // namespace vemi::graphics
