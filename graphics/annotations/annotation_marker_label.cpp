/*
 * Supports markers whose value sits in a label the user can drag. Drawing stores the label's
 * centre and size per renderer in marker_label_boxes, and the pointer functions read those boxes
 * back to hit-test the label and to keep the press offset from its centre. Image points reach
 * window pixels through the annotation's image_to_world and a projection with the view's matrices,
 * then are flipped so y counts up from the bottom of the viewport, the same convention the boxes
 * use. Label text objects are looked up in, or made and cached into, the drawing context, keyed by
 * owner, text, font family and size. marker_label_annotation forwards its preparation, hit test,
 * press and release to these functions; its state is the boxes, the drawn flag and the drag
 * offset.
 */
#include "graphics/annotations/annotation_marker_label.h"

#include "graphics/annotations/annotation_creation_steps.h"

#include "core/application.h"
#include "core/managers/cursor_manager.h"
#include "graphics/annotation.h"
#include "graphics/annotation_type.h"
#include "graphics/container_wnd.h"
#include "graphics/driver.h"
#include "graphics/driver_context.h"
#include "graphics/driver_text.h"
#include "graphics/render_info.h"
#include "graphics/render_request.h"
#include "graphics/renderer.h"

#include <algorithm>
#include <cmath>

namespace vemi::graphics {

// ---- label boxes ----

const marker_label_box* marker_label_boxes::find(const std::shared_ptr<renderer>& r) const
{
    if (!r)
        return nullptr;
    // Linear search. An owner whose renderer has expired locks to null, so it never matches a live
    // r.
    for (const marker_label_box& b : m_boxes)
        if (b.owner.lock() == r)
            return &b;
    return nullptr;
}

void marker_label_boxes::store(const std::shared_ptr<renderer>& r, double x, double y, double width, double height)
{
    if (!r)
        return;
    // There is at most one box per renderer: an existing box is overwritten, otherwise a default
    // box is appended and takes r as its owner.
    auto it = std::find_if(m_boxes.begin(), m_boxes.end(), [&](const marker_label_box& b) { return b.owner.lock() == r; });
    if (it == m_boxes.end()) {
        m_boxes.push_back({});
        it = std::prev(m_boxes.end());
        it->owner = r;
    }
    it->x = x;
    it->y = y;
    it->width = width;
    it->height = height;
}

void marker_label_boxes::prune(const std::shared_ptr<container_wnd>& c)
{
    if (!c)
        return;
    int rows = 0;
    int columns = 0;
    c->get_matrix(rows, columns);
    // Taking the max with 0 keeps a negative product from wrapping into a huge unsigned count.
    const std::size_t cells = std::size_t(std::max(0, rows * columns));
    // The loop stops as soon as the box count falls to the cell count, so boxes of hidden
    // renderers can remain. For example, 3 boxes in a 1x2 grid lose only the first box whose
    // renderer no cell shows.
    for (auto it = m_boxes.begin(); it != m_boxes.end() && m_boxes.size() > cells;) {
        const std::shared_ptr<renderer> owner = it->owner.lock();
        bool shown = false;
        // An expired owner skips the search and is erased.
        for (int i = 0; owner && i < int(cells) && !shown; ++i)
            shown = cell_renderer_of(c, i) == owner;
        it = shown ? std::next(it) : m_boxes.erase(it);
    }
}

// ---- mapping ----

marker_view marker_view_of(const render_info& info, driver& d)
{
    marker_view v;
    v.view = info.view;
    v.projection = info.projection;
    double x = 0;
    double y = 0;
    // Only the viewport's width and height are kept; its origin is discarded.
    d.get_viewport(x, y, v.width, v.height);
    return v;
}

int marker_point_to_window(annotation& a, const std::shared_ptr<renderer>& r, const marker_view& v, const point3& p,
                           point2& out)
{
    // A marker without a parent annotation has no image to map through, so the mapping fails.
    return a.get_parent_annotation() ? image_point_to_window(a, r, v, p, out) : 0;
}

int image_point_to_window(annotation& a, const std::shared_ptr<renderer>& r, const marker_view& v, const point3& p,
                          point2& out)
{
    // The default marker_view has a zero size, so it cannot map.
    if (v.width <= 0 || v.height <= 0)
        return 0;
    point3 world;
    if (!a.image_to_world(r, p, world))
        return 0;
    const double viewport[4] = {0, 0, v.width, v.height};
    point3 window;
    if (!project_point(world, v.view, v.projection, viewport, window))
        return 0;
    // project_point counts rows from the top of the viewport.
    out = {window.x, v.height - 1.0 - window.y};
    // A non-finite coordinate fails the mapping, although out has already been written by then.
    return std::isfinite(out.x) && std::isfinite(out.y) ? 1 : 0;
}

int marker_direction_to_window(annotation& a, const std::shared_ptr<renderer>& r, const marker_view& v,
                               const point3& d, point2& out)
{
    point2 origin;
    point2 tip;
    // The direction is the window difference between the mapped image origin and the mapped point
    // d, normalised; a difference of (3, 4) gives (0.6, 0.8).
    if (!marker_point_to_window(a, r, v, {0, 0, 0}, origin) || !marker_point_to_window(a, r, v, d, tip))
        return 0;
    const double dx = tip.x - origin.x;
    const double dy = tip.y - origin.y;
    const double length = std::hypot(dx, dy);
    // The negated form rejects a NaN length as well as zero.
    if (!(length > 0))
        return 0;
    out = {dx / length, dy / length};
    return 1;
}

// ---- text ----

std::shared_ptr<driver_text> marker_text(const std::shared_ptr<driver_context>& context,
                                         const std::shared_ptr<annotation>& owner, const std::shared_ptr<renderer>& r,
                                         const std::wstring& text, bool create)
{
    if (!context || !owner || !r)
        return nullptr;
    int size = 0;
    // The renderer's font, queried with index 1, supplies the family and size. The cache lookup
    // uses both, together with owner and text, so a changed font finds no cached object.
    const std::wstring family = r->get_font(1, &size, nullptr);
    std::shared_ptr<driver_text> t = context->find_cached_text(owner, text, family, size);
    // A found object is returned whatever create says; without create, a miss returns null.
    if (t || !create)
        return t;
    const std::shared_ptr<driver> d = context->get_driver();
    if (!d)
        return nullptr;
    // The object is created empty and given the text before it is cached. If caching fails, the
    // new object is dropped and null is returned.
    t = d->create_text(family, size, L"");
    if (!t)
        return nullptr;
    t->set_text(text);
    if (!context->cache_text(t, owner))
        return nullptr;
    return t;
}

void prepare_marker_text(annotation& marker, const render_request& request, const std::wstring& text)
{
    if (text.empty())
        return;
    // shared_from_this requires the marker to be owned by a shared_ptr already.
    const auto self = std::static_pointer_cast<annotation>(marker.shared_from_this());
    if (const auto t = marker_text(request.context, self, request.renderer, text, true)) {
        std::uint32_t c = 0;
        marker.get_line_colour(c);
        // Red sits in the lowest byte, then green and blue; the top byte is ignored here.
        t->set_color_bytes(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
        t->prepare(request);
    }
}

std::uint32_t marker_label_colour(annotation& marker, const std::shared_ptr<renderer>& r)
{
    if (marker.is_selected_by(r))
        return 0xFF00FFFFu;
    // Without a parent the default line colour stays; a parent overwrites c through
    // get_line_colour.
    std::uint32_t c = annotation_default_line_colour;
    if (const auto parent = marker.get_parent_annotation())
        parent->get_line_colour(c);
    return c;
}

void draw_marker_label(const std::shared_ptr<driver>& d, const std::shared_ptr<renderer>& r, driver_text& text,
                       const point2& centre, double width, double height, std::uint32_t colour)
{
    double vx = 0;
    double vy = 0;
    double vw = 0;
    double vh = 0;
    d->get_viewport(vx, vy, vw, vh);
    // A fresh render_info with an orthographic projection over the viewport, so the model
    // translation is in window pixels with y up.
    render_info info(r);
    info.reset();
    make_ortho_matrix(info.projection, 0, vw, 0, vh, -100, 100);
    // For example, a centre x of 10.8 becomes 10.375.
    info.model[12] = std::floor(centre.x) + 0.375;
    info.model[13] = std::floor(centre.y) + 0.375;
    // The background box is filled before the text, so the text is drawn over it.
    d->set_color_bytes(0, 0, 0, 180);
    d->fill_rect(info, width, height);
    text.set_color_bytes(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
    text.draw(d, info);
}

// ---- pointer ----

int marker_hit_test(annotation& marker, marker_label_boxes& boxes, int label_drawn,
                    const std::shared_ptr<container_wnd>& c, int cell, double x, double y, double w, double h,
                    std::shared_ptr<cursor>* cursor_out)
{
    // The cursor is cleared first, so every miss leaves it empty.
    if (cursor_out)
        cursor_out->reset();
    if (!label_drawn)
        return -1;
    // This is housekeeping only; the lookup below matches nothing but the renderer this cell
    // shows.
    boxes.prune(c);
    // No box in this cell: the label is not visible here, so nothing is hit.
    const marker_label_box* box = boxes.find(cell_renderer_of(c, cell));
    if (!box)
        return -1;
    double vx = 0;
    double vy = 0;
    double vw = 0;
    double vh = 0;
    c->get_view_viewport(cell, vx, vy, vw, vh);
    // The pointer's y is flipped into the boxes' y-up convention: with vh 400 and y 10, up is 389.
    const double up = vh - y - 1;
    // Two centred boxes touch when the gap between their centres is at most half their summed size
    // on both axes; a pointer box of width 4 against a label 60 wide touches while the x gap is at
    // most 32.
    const bool overlaps = std::fabs(x - box->x) <= (w + box->width) / 2 && std::fabs(up - box->y) <= (h + box->height) / 2;
    if (!overlaps)
        return -1;
    if (cursor_out) {
        const auto type = marker.get_type();
        const auto app = type ? type->get_application() : nullptr;
        // A missing type, application or cursor manager leaves the cursor empty but still reports
        // a hit.
        if (const auto cursors = app ? app->get_cursor_manager() : nullptr)
            *cursor_out = cursors->find_by_id(L"MOVE");
    }
    return 1;
}

void marker_drag_offset(const marker_label_boxes& boxes, int label_drawn, const std::shared_ptr<container_wnd>& c,
                        int cell, double x, double y, double offset[2])
{
    offset[0] = offset[1] = 0;
    const marker_label_box* box = boxes.find(cell_renderer_of(c, cell));
    if (!box || !label_drawn)
        return;
    double vx = 0;
    double vy = 0;
    double vw = 0;
    double vh = 0;
    c->get_view_viewport(cell, vx, vy, vw, vh);
    offset[0] = x - box->x;
    // The box's y-up centre is turned back into a y-down row before subtracting; vh 400 and box y
    // 100 give row 299.
    offset[1] = y - (vh - box->y - 1);
}

int marker_button_up(int edit_mode, const std::shared_ptr<container_wnd>& c, int cell)
{
    // Only edit mode 2 counts as a label drag here; other modes answer 0 and leave the release to
    // the caller.
    if (edit_mode != 2)
        return 0;
    finish_with_current_tool(c, cell, 0);
    return 1;
}

// ---- the marker base ----

void marker_label_annotation::prepare(const render_request& request, int recursive)
{
    if (!request.context)
        return;
    // label_text may clear refreshable, but preparation discards it.
    int refreshable = 1;
    prepare_marker_text(*this, request, label_text(request.renderer, refreshable));
    annotation::prepare(request, recursive);
}

int marker_label_annotation::hit_test(const container_ptr& c, int cell, double x, double y, double w, double h,
                                      std::vector<int>*, std::shared_ptr<cursor>* cursor_out)
{
    return marker_hit_test(*this, m_label_boxes, m_label_drawn, c, cell, x, y, w, h, cursor_out);
}

int marker_label_annotation::on_left_button_down(const target_ptr& c, int cell, double x, double y, int, int)
{
    // The press only records the offset from the label's centre and always answers 1.
    marker_drag_offset(m_label_boxes, m_label_drawn, c, cell, x, y, m_drag_offset);
    return 1;
}

int marker_label_annotation::on_left_button_up(const target_ptr& c, int cell, double, double, int, int)
{
    return marker_button_up(m_edit_mode, c, cell);
}

void marker_label_annotation::keep_view(const render_info& info)
{
    // Lets the label be mapped later, outside a pass, when no render_info is at hand.
    m_last_projection = info.projection;
    m_last_view = info.view;
}

} // namespace vemi::graphics
