/*
 * Builds, draws and edits a two-leg angle annotation from pointer and key events. A press starts
 * the first leg as a zero-length element and pointer moves drag the newest element's end. The
 * release adds the second leg at that point and creates a linked angle marker, and the next press
 * ends the creation. Editing first snapshots the points in begin_edit, then moves one end (mode 2)
 * or the whole figure (mode 3). end_edit restores the snapshot when cancelled. m_edit_mode is the
 * shared state: 1 while creating, 2 or 3 while editing, 0 otherwise.
 */
#include "graphics/annotations/oannotation_2d_angle.h"

#include "graphics/annotations/annotation_creation_steps.h"

#include "graphics/annotation_line_element.h"
#include "graphics/annotations/annotation_drawing.h"
#include "graphics/annotations/annotation_export.h"
#include "graphics/annotations/annotation_kind_type.h"
#include "graphics/annotations/oannotation_2d_angle_marker.h"
#include "graphics/container_support_set.h"
#include "graphics/container_wnd.h"
#include "graphics/driver.h"
#include "graphics/image.h"
#include "graphics/render_info.h"
#include "graphics/renderer.h"

#include <cmath>

namespace vemi::graphics {

namespace {

// Key code of Enter, the only key on_key_down handles; any other key returns 0.
constexpr int key_enter = 13;
// A first leg this short (window pixels) cancels the angle.
constexpr double shortest_first_leg = 10.0;
// Legs this short are dropped when the creation ends.
constexpr double shortest_leg = 5.0;

} // namespace

oannotation_2d_angle::oannotation_2d_angle(const std::shared_ptr<annotation_type>& type,
                                           const std::wstring& support_set_name, const std::wstring& name)
    : annotation(type, support_set_name, name)
{
}

oannotation_2d_angle::~oannotation_2d_angle()
{
    // Releases the edit snapshot and the strong reference to the marker; the marker holds this
    // angle only through a weak pointer.
    m_saved_elements.clear();
    m_angle_marker.reset();
}

std::shared_ptr<item> oannotation_2d_angle::clone() { return clone_through_type(*this); }

void oannotation_2d_angle::refresh(const renderer_ptr& r)
{
    if (r)
        r->refresh_annotations();
}

// ---- drawing ----

void oannotation_2d_angle::render(const std::shared_ptr<driver>& d, render_info& info)
{
    const renderer_ptr r = info.get_renderer();
    if (d && r) {
        std::uint32_t colour = 0;
        get_line_colour(colour);
        const double pen = get_pen_width(r);
        // A leg whose ends cannot be mapped to world coordinates is skipped, and the other legs
        // are still drawn.
        for (const auto& e : m_line_elements) {
            point3 a;
            point3 b;
            if (!image_to_world(r, e->start, a) || !image_to_world(r, e->end, b))
                continue;
            set_annotation_colour(*d, colour);
            d->set_line_width(pen);
            d->draw_line(info, a.x, a.y, b.x, b.y);
        }
        // A selection takes over the highlighting. Otherwise, during creation, a handle point
        // marks both ends of every leg, so the shared vertex is drawn twice.
        if (is_selected_by(r)) {
            render_selection(d, info, r);
        } else if (m_edit_mode == 1) {
            std::uint32_t handle = 0;
            get_handle_colour(handle);
            set_annotation_colour(*d, handle);
            d->set_point_size(get_handle_size(r));
            for (const auto& e : m_line_elements)
                for (const point3* p : {&e->start, &e->end}) {
                    point3 w;
                    if (image_to_world(r, *p, w))
                        d->draw_point(info, w.x, w.y);
                }
        }
    }
    // The base render runs even without a driver or renderer.
    annotation::render(d, info);
}

// ---- pointer ----

int oannotation_2d_angle::on_left_button_down(const target_ptr& c, int cell, double x, double y, int, int)
{
    point3 p;
    // A press outside the image is not consumed (0).
    if (!window_to_image(c, cell, p, x, y))
        return 0;
    if (m_edit_mode == 1) {
        // The first press makes a zero-length first leg whose end then follows the pointer. A
        // press once legs exist ends the creation without the cancel flag.
        if (m_line_elements.empty())
            add_line_element(p, p);
        else
            finish_with_current_tool(c, cell, 0);
    } else if (m_edit_mode == 2 || m_edit_mode == 3) {
        // Dragging (2) and moving (3) measure pointer steps from this position.
        m_last_pointer_position = p;
    }
    return 1;
}

int oannotation_2d_angle::on_mouse_move(const target_ptr& c, int cell, double x, double y, int, int)
{
    point3 p;
    if (!window_to_image(c, cell, p, x, y))
        return 0;
    const renderer_ptr r = cell_renderer_of(c, cell);
    const int count = int(m_line_elements.size());
    if (m_edit_mode == 1) {
        if (count == 0)
            return 0;
        // Only the newest leg follows the pointer. The marker's anchor is placed again so the
        // label stays among the changing legs.
        annotation_line_element& last = *m_line_elements.back();
        last.end = p;
        last.update_direction();
        if (const auto marker = std::dynamic_pointer_cast<oannotation_2d_angle_marker>(m_angle_marker))
            marker->place_default_anchor(r);
        refresh(r);
        c->redraw_cell(cell);
        return 1;
    }
    if (m_edit_mode == 2) {
        // hit_code is the element index times ten plus the part, with 1 meaning the start and
        // anything else the end. For example 11 moves element 1's start together with element 0's
        // end, keeping the vertex shared. A code of 2 moves element 0's end together with element
        // 1's start.
        const int i = m_hit_code / 10;
        const int part = m_hit_code % 10;
        if (i < 0 || i >= count)
            return 0;
        if (part == 1) {
            m_line_elements[std::size_t(i)]->start = p;
            if (i > 0)
                m_line_elements[std::size_t(i - 1)]->end = p;
        } else {
            m_line_elements[std::size_t(i)]->end = p;
            if (i + 1 < count)
                m_line_elements[std::size_t(i + 1)]->start = p;
        }
        // Every direction is refreshed, since moving a vertex changes two legs.
        for (const auto& e : m_line_elements)
            e->update_direction();
        propagate_to_children(r, 0);
        refresh(r);
        select_segments(r);
        c->redraw_cell(cell);
        return 1;
    }
    if (m_edit_mode == 3) {
        // Each element moves by the pointer's step since the last event, so the figure keeps its
        // shape.
        translate_elements(m_line_elements, p.x - m_last_pointer_position.x, p.y - m_last_pointer_position.y);
        m_last_pointer_position.x = p.x;
        m_last_pointer_position.y = p.y;
        propagate_to_children(r, 0);
        refresh(r);
        return 1;
    }
    return 0;
}

int oannotation_2d_angle::on_left_button_up(const target_ptr& c, int cell, double x, double y, int, int)
{
    // Releasing after an end drag commits the edit.
    if (m_edit_mode == 2) {
        finish_with_current_tool(c, cell, 0);
        return 1;
    }
    // During creation, only the release that ends the first leg does more.
    if (m_edit_mode != 1 || m_line_elements.size() != 1)
        return 0;
    // A first leg too short against 10 window pixels ends the creation with the cancel flag set.
    if (is_short_in_window(*this, c, cell, *m_line_elements.front(), shortest_first_leg)) {
        finish_with_current_tool(c, cell, 1);
        return 1;
    }
    point3 p;
    if (!window_to_image(c, cell, p, x, y))
        return 0;
    // The second leg starts at the release point, which becomes the vertex. The marker is made
    // only now because it needs both elements.
    add_line_element(p, p);
    make_marker(c, cell);
    return 1;
}

void oannotation_2d_angle::make_marker(const target_ptr& c, int cell)
{
    // No marker is made without a renderer, without a 2D_ANGLE_MARKER type in the container's
    // support set, or when that set is not the one the angle came from.
    const renderer_ptr r = cell_renderer_of(c, cell);
    std::shared_ptr<container_support_set> set;
    if (c)
        c->get_support_set(set);
    const auto type = set ? set->find_annotation_type(L"2D_ANGLE_MARKER") : nullptr;
    if (!r || !type || set->get_name() != m_support_set_name)
        return;
    const auto marker =
        std::dynamic_pointer_cast<oannotation_2d_angle_marker>(type->create_annotation(m_support_set_name, L"", nullptr));
    if (!marker)
        return;
    const auto self = std::static_pointer_cast<annotation>(shared_from_this());
    // Both measured lines belong to this angle: element 0 (first leg) as the parent's line and
    // element 1 as the second annotation's line.
    marker->parent_element = 0;
    marker->set_second_annotation(self);
    marker->second_element = 1;
    const std::shared_ptr<image> picture = find_image_in(r);
    // The marker is added as this angle's child and removed again if no default anchor can be
    // placed, so m_angle_marker is only set for a placed marker.
    if (!picture || !picture->add_annotation(marker, self))
        return;
    if (!marker->place_default_anchor(r)) {
        picture->remove_annotation(marker);
        return;
    }
    m_angle_marker = marker;
}

int oannotation_2d_angle::on_key_down(const target_ptr& c, int cell, int key, int, int)
{
    if (key != key_enter)
        return 0;
    const renderer_ptr r = cell_renderer_of(c, cell);
    propagate_to_children(r, 0);
    refresh(r);
    // Enter with no legs ends with the cancel flag; otherwise the angle ends without it.
    finish_with_current_tool(c, cell, m_line_elements.empty() ? 1 : 0);
    return 1;
}

// ---- creation and editing ----

int oannotation_2d_angle::end_creation(const container_ptr& c, int cell)
{
    m_edit_mode = 0;
    // Only a result of 2 from drop_short_elements keeps the angle (1).
    return drop_short_elements(*this, m_line_elements, c, cell, shortest_leg) == 2 ? 1 : 0;
}

void oannotation_2d_angle::save_elements() { save_element_points(m_line_elements, m_saved_elements); }

int oannotation_2d_angle::begin_edit(const container_ptr&, int, int hit_code, int mode)
{
    // The snapshot is taken before any move so that a cancelled end_edit can put the points back.
    m_edit_mode = mode;
    save_elements();
    m_hit_code = hit_code;
    return 1;
}

int oannotation_2d_angle::end_edit(const container_ptr& c, int cell, int cancel)
{
    if (cancel) {
        // On cancel the saved points return and children, annotations and segment selection are
        // brought back in line; a commit keeps the moved points.
        copy_element_points(m_saved_elements, m_line_elements);
        clear_saved_elements();
        const renderer_ptr r = cell_renderer_of(c, cell);
        propagate_to_children(r, 0);
        refresh(r);
        select_segments(r);
    }
    m_edit_mode = 0;
    return 1;
}

// ---- export ----

int oannotation_2d_angle::export_entries(xml::pdoc& doc, xml::dictionary* parent, const renderer_ptr& r)
{
    return write_export_chain_points(doc, parent, r, *this);
}

// ---- type ----

std::shared_ptr<annotation_type> create_annotation_2d_angle_type(std::shared_ptr<application> app,
    const std::wstring& id, const std::wstring& title, int in_menu)
{
    return annotation_kind_type::create(std::move(app), id, title, in_menu, 1516, annotation_kind_factory<oannotation_2d_angle>());
}

} // namespace vemi::graphics
