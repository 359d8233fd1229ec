/*
 * Shared steps of the 2D annotation create and edit tools: finding a cell's renderer, rebuilding
 * intersections, moving chain or ring points together with their joined copies, and saving or
 * restoring element points around an edit. restore_cancelled_edit and the after_* helpers follow
 * one order: children are propagated, then the cell's intersections are refreshed, then segments
 * are reselected where a renderer exists.
 */
#include "graphics/annotations/annotation_creation_steps.h"

#include "graphics/annotation.h"
#include "graphics/annotation_line_element.h"
#include "graphics/annotation_type.h"
#include "graphics/container_tool.h"
#include "graphics/container_wnd.h"
#include "graphics/renderer.h"

#include <cmath>

namespace vemi::graphics {

std::shared_ptr<renderer> cell_renderer_of(const std::shared_ptr<container_wnd>& c, int cell)
{
    std::shared_ptr<renderer> r;
    // get_view_renderer fills r through its out parameter; r stays empty for a null container.
    if (c)
        c->get_view_renderer(r, cell);
    return r;
}

std::shared_ptr<renderer> refresh_cell_annotations(const std::shared_ptr<container_wnd>& c, int cell)
{
    const std::shared_ptr<renderer> r = cell_renderer_of(c, cell);
    if (r)
        r->update_annotation_intersections();
    return r;
}

void finish_with_current_tool(const std::shared_ptr<container_wnd>& c, int cell, int cancel)
{
    if (!c)
        return;
    std::shared_ptr<container_tool> tool;
    c->get_current_tool(tool);
    if (tool)
        tool->end_drag(c, cell, cancel);
}

int is_short_in_window(annotation& a, const std::shared_ptr<container_wnd>& c, int cell,
                       const annotation_line_element& e, double limit)
{
    double x0 = 0;
    double y0 = 0;
    double x1 = 0;
    double y1 = 0;
    // If either end fails to map, the answer is 0, so unmappable elements never count as short.
    if (!a.image_to_window(c, cell, e.start, x0, y0) || !a.image_to_window(c, cell, e.end, x1, y1))
        return 0;
    // The test is inclusive: ends at (0,0) and (3,0) with limit 3.0 give 3 <= 3, so the element is
    // short.
    return std::hypot(x1 - x0, y1 - y0) <= limit ? 1 : 0;
}

int drop_short_elements(annotation& a, annotation_element_list& elements, const std::shared_ptr<container_wnd>& c,
                        int cell, double limit)
{
    // std::erase_if removes in place and keeps the order of the remaining elements.
    std::erase_if(elements, [&](const std::unique_ptr<annotation_line_element>& e) {
        return is_short_in_window(a, c, cell, *e, limit) != 0;
    });
    return int(elements.size());
}

std::shared_ptr<annotation> clone_through_type(annotation& a)
{
    const std::shared_ptr<annotation_type> type = a.get_type();
    // A missing type or a failed create yields an empty result and nothing is copied.
    const std::shared_ptr<annotation> copy =
        type ? type->create_annotation(a.get_support_set_name(), a.get_name(), nullptr) : nullptr;
    // shared_from_this requires `a` to be owned by a shared_ptr already.
    if (copy)
        copy->copy_from(a.shared_from_this());
    return copy;
}

void restore_cancelled_edit(annotation& a, const annotation_element_list& saved, annotation_element_list& elements,
                            const std::shared_ptr<container_wnd>& c, int cell)
{
    // Only as many points as both lists hold are restored, so elements added during the edit keep
    // their current points.
    copy_element_points(saved, elements);
    const std::shared_ptr<renderer> r = cell_renderer_of(c, cell);
    a.propagate_to_children(r, 0);
    if (r) {
        r->update_annotation_intersections();
        a.select_segments(r);
    }
}

void save_element_points(const annotation_element_list& from, annotation_element_list& to)
{
    to.clear();
    for (const auto& e : from) {
        // These are fresh elements, so only start, end and the recomputed direction carry over.
        auto copy = std::make_unique<annotation_line_element>();
        copy->start = e->start;
        copy->end = e->end;
        copy->update_direction();
        to.push_back(std::move(copy));
    }
}

void copy_element_points(const annotation_element_list& from, annotation_element_list& to)
{
    for (std::size_t i = 0; i < from.size() && i < to.size(); ++i) {
        to[i]->start = from[i]->start;
        to[i]->end = from[i]->end;
        to[i]->update_direction();
    }
}

void drag_chain_point(annotation_element_list& elements, int hit_code, const point3& p)
{
    // hit_code 23 is element 2 with part 3, which moves element 2's end and element 3's start; 21
    // moves element 2's start and element 1's end.
    const int index = hit_code / 10;
    // Negative codes need their own check because integer division truncates: -5 / 10 is 0, which
    // would pass the index test.
    if (hit_code < 0 || index >= int(elements.size()))
        return;
    annotation_line_element& e = *elements[std::size_t(index)];
    if (hit_code % 10 == 1) {
        e.start = p;
        if (index > 0) {
            elements[std::size_t(index - 1)]->end = p;
            elements[std::size_t(index - 1)]->update_direction();
        }
    } else {
        e.end = p;
        if (index + 1 < int(elements.size())) {
            elements[std::size_t(index + 1)]->start = p;
            elements[std::size_t(index + 1)]->update_direction();
        }
    }
    e.update_direction();
}

int drag_ring_point(annotation_element_list& elements, int hit_code, const point3& p)
{
    const int index = hit_code / 10;
    const int count = int(elements.size());
    if (hit_code < 0 || index >= count)
        return 0;
    annotation_line_element& e = *elements[std::size_t(index)];
    // Indices wrap: with 4 elements, index 0 has before 3 and index 3 has after 0. With a single
    // element, before and after are e itself, so moving its start moves its end too.
    annotation_line_element& before = *elements[std::size_t((index + count - 1) % count)];
    annotation_line_element& after = *elements[std::size_t((index + 1) % count)];
    if (hit_code % 10 == 1) {
        e.start = {p.x, p.y, e.start.z};
        before.end = {p.x, p.y, before.end.z};
    } else {
        e.end = {p.x, p.y, e.end.z};
        after.start = {p.x, p.y, after.start.z};
    }
    // All three directions are recomputed, since which two changed depends on the part.
    e.update_direction();
    before.update_direction();
    after.update_direction();
    return 1;
}

void translate_elements(annotation_element_list& elements, double dx, double dy)
{
    for (const auto& e : elements) {
        e->start.x += dx;
        e->start.y += dy;
        e->end.x += dx;
        e->end.y += dy;
        e->update_direction();
    }
}

void press_chain_point(annotation& a, annotation_element_list& elements, const std::shared_ptr<container_wnd>& c,
                       int cell, const point3& p)
{
    // With no elements yet, only the new element at p is added.
    if (!elements.empty()) {
        elements.back()->end = p;
        elements.back()->update_direction();
    }
    // The new element starts zero-length at p.
    a.add_line_element(p, p);
    refresh_cell_annotations(c, cell);
    if (c)
        c->redraw_cell(cell);
}

void follow_chain_pointer(annotation_element_list& elements, const std::shared_ptr<container_wnd>& c, int cell,
                          const point3& p)
{
    if (!elements.empty()) {
        elements.back()->end = p;
        elements.back()->update_direction();
    }
    refresh_cell_annotations(c, cell);
    if (c)
        c->redraw_cell(cell);
}

void release_chain(annotation& a, const annotation_element_list& elements, const std::shared_ptr<container_wnd>& c,
                   int cell)
{
    // Edit mode 1: only a chain of a single element whose ends lie within 3 window pixels ends the
    // creation; anything longer keeps it going.
    if (a.get_edit_mode() == 1) {
        if (elements.size() == 1 && is_short_in_window(a, c, cell, *elements.front(), 3.0))
            finish_with_current_tool(c, cell, 0);
    } else if (a.get_edit_mode() == 2) {
        // In edit mode 2 any release ends the edit; other modes do nothing.
        finish_with_current_tool(c, cell, 0);
    }
}

void after_point_drag(annotation& a, const std::shared_ptr<container_wnd>& c, int cell)
{
    a.invalidate_statistics();
    const std::shared_ptr<renderer> r = cell_renderer_of(c, cell);
    a.propagate_to_children(r, 0);
    refresh_cell_annotations(c, cell);
    if (r)
        a.select_segments(r);
    if (c)
        c->redraw_cell(cell);
}

void after_whole_move(annotation& a, const std::shared_ptr<container_wnd>& c, int cell)
{
    a.invalidate_statistics();
    // Unlike after_point_drag, segments are not reselected and the cell is not redrawn.
    a.propagate_to_children(cell_renderer_of(c, cell), 0);
    refresh_cell_annotations(c, cell);
}

} // namespace vemi::graphics
