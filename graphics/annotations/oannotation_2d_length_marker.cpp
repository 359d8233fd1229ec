#include "graphics/annotations/oannotation_2d_length_marker.h"

#include "graphics/annotations/annotation_creation_steps.h"

#include "core/values/blob.h"
#include "db/xml/xml_pdoc.h"
#include "dicom/data/image_region.h"
#include "graphics/annotation_intersection.h"
#include "graphics/annotation_segment.h"
#include "graphics/annotations/annotation_export.h"
#include "graphics/container_wnd.h"
#include "graphics/driver.h"
#include "graphics/driver_context.h"
#include "graphics/driver_text.h"
#include "graphics/indexed_item_list.h"
#include "graphics/item_clone_map.h"
#include "graphics/render_info.h"
#include "graphics/render_request.h"
#include "graphics/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace vemi::graphics {

namespace {

constexpr std::int32_t max_segments = 100000;

struct unit_row
{
    const char* format;
    const wchar_t* export_name;
};

// Physical unit codes 0 to 12 of the ultrasound regions.
constexpr unit_row unit_rows[] = {
    {"%0.3lf px", L"pt"},   {"%0.3lf%%", L"%"},         {"%0.3lf Db", L"db"},       {"%0.3lf mm", L"cm"},
    {"%0.3lf sec", L"sec"}, {"%0.3lf Hz", L"Hz"},       {"%0.3lf Db/s", L"Decibels/second"},
    {"%0.3lf cm/s", L"cm/s"}, {"%0.3lf cm2", L"cm2"},   {"%0.3lf cm2/s", L"cm2/s"}, {"%0.3lf cm3", L"cm3"},
    {"%0.3lf cm3/s", L"cm3/s"}, {"%0.3lf deg", L"degrees"},
};

std::wstring widen(const char* text)
{
    std::wstring out;
    for (const char* p = text; *p; ++p)
        out.push_back(wchar_t(static_cast<unsigned char>(*p)));
    return out;
}

std::wstring printf_text(const char* format, double value)
{
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, format, value);
    return widen(buffer);
}

void write_byte(core::blob& b, int v)
{
    const auto byte = std::uint8_t(v);
    b.write_bytes(&byte, 1);
}

std::uint8_t read_byte(core::blob& b, int& error)
{
    std::uint8_t v = 0;
    b.read_bytes(&v, 1, error);
    return v;
}

int key_of(indexed_item_list* items, const std::shared_ptr<annotation>& a)
{
    return items && a ? items->find_key(a) : -1;
}

// Only annotations are linked: a key naming another kind of item counts as
// naming nothing.
std::shared_ptr<annotation> annotation_of(indexed_item_list* items, int key)
{
    if (!items || key == -1)
        return nullptr;
    return std::dynamic_pointer_cast<annotation>(items->find(key));
}

void write_link(core::blob& b, const intersection_link& link, indexed_item_list* items)
{
    if (!link.set) {
        write_byte(b, 1);
        b.write_int32(0);
        b.write_int32(-1);
        b.write_double(0.0);
        return;
    }
    const std::shared_ptr<annotation> a = link.owner.lock();
    if (!a) {
        write_byte(b, 0);
        return;
    }
    write_byte(b, 1);
    b.write_int32(link.element_index);
    b.write_int32(key_of(items, a));
    b.write_double(link.parameter);
}

// 0 on a bad record.
int read_link(core::blob& b, intersection_link& link, indexed_item_list* items)
{
    int error = 0;
    const std::uint8_t present = read_byte(b, error);
    if (error || present > 1)
        return 0;
    link.set_link(0.0, nullptr, -1);
    if (!present)
        return 1;
    const std::int32_t index = b.read_int32(error);
    const std::int32_t key = b.read_int32(error);
    const double t = b.read_double(error);
    if (error)
        return 0;
    link.set_link(t, annotation_of(items, key), index);
    return 1;
}

void write_end(core::blob& b, const annotation_intersection* end, indexed_item_list* items)
{
    if (!end) {
        const annotation_intersection none;
        write_byte(b, 255);
        write_link(b, none.first_link, items);
        write_link(b, none.second_link, items);
        return;
    }
    write_byte(b, end->kind >= 0 && end->kind <= 2 ? end->kind : 255);
    write_link(b, end->first_link, items);
    write_link(b, end->second_link, items);
}

std::shared_ptr<annotation_intersection> read_end(core::blob& b, indexed_item_list* items)
{
    int error = 0;
    const std::uint8_t kind = read_byte(b, error);
    if (error || kind >= 3)
        return nullptr;
    auto end = annotation_intersection::create();
    end->kind = kind;
    if (!read_link(b, end->first_link, items) || !read_link(b, end->second_link, items))
        return nullptr;
    return end;
}

// A link that is set names a live annotation and lies on its element.
bool link_holds(const intersection_link& link)
{
    if (!link.set)
        return true;
    std::shared_ptr<annotation> a;
    double t = 0;
    if (!link.get_link(&a, nullptr, &t) || !a)
        return false;
    return t >= 0.0 && t <= 1.0;
}

bool same_position(const point3& a, const point3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

bool links_equal(const intersection_link& a, const intersection_link& b)
{
    std::shared_ptr<annotation> oa;
    std::shared_ptr<annotation> ob;
    int ia = 0;
    int ib = 0;
    double ta = 0;
    double tb = 0;
    if (!a.get_link(&oa, &ia, &ta) || !b.get_link(&ob, &ib, &tb))
        return false;
    if (ia != ib || ta != tb)
        return false;
    if (oa && ob)
        return oa->equals(ob) != 0;
    return true;
}

point2 sub(const point2& a, const point2& b) { return {a.x - b.x, a.y - b.y}; }
double dot(const point2& a, const point2& b) { return a.x * b.x + a.y * b.y; }
double sign_of(double v) { return v > 0 ? 1.0 : v < 0 ? -1.0 : 0.0; }

} // namespace

std::wstring format_unit_value(int unit, double value)
{
    if (unit < 0 || unit > 12)
        return {};
    return printf_text(unit_rows[unit].format, unit == 3 ? value * 10.0 : value);
}

std::wstring export_unit_name(int unit)
{
    if (unit < 0 || unit > 12)
        return {};
    return unit_rows[unit].export_name;
}

int place_marker_label(const point2& anchor, const point2& along, const point2& normal, double distance, int centred,
                       double width, double height, point2& centre)
{
    point2 g{0, 0};
    if (!centred) {
        if (normal.x == 0 && normal.y == 0)
            return 0;
        const double sigma = distance >= 0 ? 1.0 : -1.0;
        const double sx = normal.x > 0 ? 1.0 : -1.0;
        g = {-sigma * sx * width / 2, -sigma * sign_of(normal.y) * height / 2};
    }
    const double k = along.y * normal.x - along.x * normal.y;
    if (k == 0)
        return 0;
    const double lambda = ((distance * normal.x - g.x) * along.y - (distance * normal.y - g.y) * along.x) / k;
    centre = {anchor.x + lambda * normal.x, anchor.y + lambda * normal.y};
    return 1;
}

double distance_from_line(const point2& point, const point2& direction, const point2& normal, const point2& p,
                          int& negative_side)
{
    point2 foot{0, 0};
    if (!intersect_lines2d(point, direction, p, normal, foot))
        foot = {0, 0};
    const point2 d = sub(p, foot);
    negative_side = dot(d, normal) < 0 ? 1 : 0;
    return std::hypot(d.x, d.y);
}

int line_crosses_box(const point2& a, const point2& b, const point2& point, const point2& direction)
{
    const point2 corners[4] = {{a.x, a.y}, {b.x, a.y}, {b.x, b.y}, {a.x, b.y}};
    for (int i = 0; i < 4; ++i) {
        const point2& from = corners[i];
        const point2& to = corners[(i + 1) % 4];
        const point2 edge = sub(to, from);
        const double k = direction.x * edge.y - direction.y * edge.x;
        if (std::fabs(k) < 1e-4)
            continue;
        // from + s edge = point + t direction
        const point2 w = sub(point, from);
        const double s = (w.x * direction.y - w.y * direction.x) / -k;
        if (s >= 0.0 && s <= 1.0)
            return 1;
    }
    return 0;
}

// ---- the marker ----

oannotation_2d_length_marker::oannotation_2d_length_marker(const std::shared_ptr<annotation_type>& type,
                                                           const std::wstring& support_set_name,
                                                           const std::wstring& name)
    : annotation(type, support_set_name, name)
{
}

oannotation_2d_length_marker::~oannotation_2d_length_marker() { segments.clear(); }

std::shared_ptr<item> oannotation_2d_length_marker::clone() { return clone_through_type(*this); }

int oannotation_2d_length_marker::copy_from(const std::shared_ptr<item>& source)
{
    const auto other = std::dynamic_pointer_cast<oannotation_2d_length_marker>(source);
    if (!other)
        return 0;
    annotation::copy_from(source);
    label_position = other->label_position;
    label_distance = other->label_distance;
    label_centred = other->label_centred;
    parent_element = other->parent_element;
    label_along = other->label_along;
    label_after_end = other->label_after_end;
    reserved_value = other->reserved_value;
    return 1;
}

int oannotation_2d_length_marker::relink_clones(const item_clone_map& map)
{
    segments.clear();
    const auto source = std::dynamic_pointer_cast<oannotation_2d_length_marker>(map.current);
    if (!source)
        return 0;
    for (const segment_ptr& s : source->segments) {
        auto copy = s ? s->clone_for(map) : nullptr;
        if (!copy) {
            segments.clear();
            return 0;
        }
        segments.push_back(std::move(copy));
    }
    return 1;
}

int oannotation_2d_length_marker::equals(const std::shared_ptr<item>& other)
{
    if (!annotation::equals(other))
        return 0;
    const auto o = std::dynamic_pointer_cast<oannotation_2d_length_marker>(other);
    if (!o || label_position != o->label_position || label_distance != o->label_distance ||
        label_centred != o->label_centred || parent_element != o->parent_element ||
        segments.size() != o->segments.size())
        return 0;
    for (auto a = segments.begin(), b = o->segments.begin(); a != segments.end(); ++a, ++b) {
        if (!*a || !*b || (*a)->element_index != (*b)->element_index)
            return 0;
        for (int which = 0; which < 2; ++which) {
            const auto ea = (*a)->get_end(which);
            const auto eb = (*b)->get_end(which);
            if (!ea || !eb || !links_equal(ea->first_link, eb->first_link) ||
                !links_equal(ea->second_link, eb->second_link))
                return 0;
        }
    }
    const auto pa = get_parent_annotation();
    const auto pb = o->get_parent_annotation();
    if (!pa || !pb)
        return !pa && !pb ? 1 : 0;
    return pa->equals(pb) ? 1 : 0;
}

void oannotation_2d_length_marker::collect_links(std::list<std::shared_ptr<annotation>>& out)
{
    const auto add = [&](const intersection_link& link) {
        std::shared_ptr<annotation> a;
        if (!link.get_link(&a, nullptr, nullptr) || !a || a.get() == this)
            return;
        if (std::find(out.begin(), out.end(), a) == out.end())
            out.push_back(a);
    };
    for (const segment_ptr& s : segments)
        for (int which = 0; which < 2; ++which)
            if (const auto end = s ? s->get_end(which) : nullptr) {
                add(end->first_link);
                add(end->second_link);
            }
}

void oannotation_2d_length_marker::update_segments(const renderer_ptr&, const intersection_list&)
{
    valid = 1;
    for (const segment_ptr& s : segments)
        for (int which = 0; which < 2; ++which) {
            const auto end = s ? s->get_end(which) : nullptr;
            if (!end || !end->update_position())
                valid = 0;
        }
}

int oannotation_2d_length_marker::is_valid()
{
    if (!valid || !get_parent_annotation() || segments.empty())
        return 0;
    for (const segment_ptr& s : segments)
        for (int which = 0; which < 2; ++which) {
            const auto end = s ? s->get_end(which) : nullptr;
            if (!end || !link_holds(end->first_link))
                return 0;
            if ((end->kind == 2 || end->second_link.set) && !link_holds(end->second_link))
                return 0;
            if (end->kind == 2 && (!end->first_link.set || !end->second_link.set))
                return 0;
        }
    return 1;
}

// ---- values ----

int oannotation_2d_length_marker::collect_values(const renderer_ptr& r, double& total, double& horizontal,
                                                 double& vertical, std::shared_ptr<image_region>& region)
{
    total = horizontal = vertical = 0;
    region.reset();
    bool first = true;
    for (const segment_ptr& s : segments) {
        double length = 0;
        double h = 0;
        double v = 0;
        int kind = 0;
        std::shared_ptr<image_region> found;
        if (!s || !s->measure_in_region(r, &length, &h, &v, kind, &found) || !found)
            return 0;
        if (first)
            region = found;
        else if (found != region)
            return 0;
        first = false;
        if (kind == 0) {
            total += length;
        } else {
            horizontal = h;
            vertical = v;
            if (segments.size() != 1)
                return 0;
        }
    }
    return first ? 0 : 1;
}

std::wstring oannotation_2d_length_marker::get_text(const renderer_ptr& r)
{
    std::wstring text;
    double total = 0;
    double horizontal = 0;
    double vertical = 0;
    std::shared_ptr<image_region> region;
    if (!segments.empty() && collect_values(r, total, horizontal, vertical, region)) {
        const bool spatial = (region->spatial_format == 0 || region->spatial_format == 1) &&
                             region->units_x == region->units_y;
        if (spatial && region->units_x == 3)
            text = format_unit_value(3, total);
        else if (spatial && region->units_x == 0)
            text = format_unit_value(0, total);
        if (text.empty()) {
            const std::wstring x = format_unit_value(region->units_x, horizontal);
            if (!x.empty()) {
                const std::wstring y = format_unit_value(region->units_y, vertical);
                text = y.empty() ? std::wstring() : L"X=" + x + L", Y=" + y;
            }
        }
    }
    return text.empty() ? L"****" : text;
}

// ---- drawing ----

void oannotation_2d_length_marker::prepare(const render_request& request, int recursive)
{
    if (!request.context)
        return;
    prepare_marker_text(*this, request, get_text(request.renderer));
    annotation::prepare(request, recursive);
}

void oannotation_2d_length_marker::draw_arrow_heads(const std::shared_ptr<driver>& d, render_info& info,
                                                    const point3& start, const point3& end, int both_ends)
{
    const auto parent = get_parent_annotation();
    const renderer_ptr& r = info.get_renderer();
    if (!parent || !d || !r)
        return;
    const double scale = r->get_display_scale();
    std::uint32_t colour = 0;
    parent->get_line_colour(colour);
    double width = parent->get_line_width() * scale;
    double vx = 0;
    double vy = 0;
    double vw = 0;
    double vh = 0;
    d->get_viewport(vx, vy, vw, vh);
    const double viewport[4] = {0, 0, vw, vh};
    point3 o;
    point3 x;
    if (!unproject_point({0, 0, 0}, info.view, info.projection, viewport, o) ||
        !unproject_point({15 * scale, 0, 0}, info.view, info.projection, viewport, x))
        return;
    const double length = std::hypot(x.x - o.x, x.y - o.y, x.z - o.z);
    point3 s;
    point3 e;
    if (!image_to_world(r, start, s) || !image_to_world(r, end, e))
        return;
    const double fl = std::hypot(e.x - s.x, e.y - s.y);
    if (!(fl > 0))
        return;
    const point2 f{(e.x - s.x) / fl, (e.y - s.y) / fl};
    const point2 n{-f.y, f.x};
    if (is_selected_by(r)) {
        colour = annotation_selection_colour;
        width += 2 * scale;
    }
    d->set_color_bytes(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF), int(colour >> 24));
    d->set_line_width(width);
    const double a = std::cos(std::numbers::pi / 6) * length;
    const double b = std::sin(std::numbers::pi / 6) * length;
    if (both_ends) {
        d->draw_line(info, s.x, s.y, s.x + a * f.x + b * n.x, s.y + a * f.y + b * n.y);
        d->draw_line(info, s.x, s.y, s.x + a * f.x - b * n.x, s.y + a * f.y - b * n.y);
    }
    d->draw_line(info, e.x, e.y, e.x - a * f.x - b * n.x, e.y - a * f.y - b * n.y);
    d->draw_line(info, e.x, e.y, e.x - a * f.x + b * n.x, e.y - a * f.y + b * n.y);
}

void oannotation_2d_length_marker::render(const std::shared_ptr<driver>& d, render_info& info)
{
    if (!d || !d->get_context())
        return;
    m_label_drawn = 0;
    const renderer_ptr r = info.get_renderer();
    if (is_valid()) {
        m_last_projection = info.projection;
        m_last_view = info.view;
        segment_ptr first;
        segment_ptr last;
        for (const segment_ptr& s : segments) {
            double low = 0;
            double high = 0;
            if (s && s->get_parameter_range(low, high) && low != high) {
                if (!first)
                    first = s;
                last = s;
            }
        }
        bool drawn = false;
        if (first == last && first) {
            point3 p0;
            point3 p1;
            first->get_end_positions(p0, p1);
            draw_arrow_heads(d, info, p0, p1, 1);
            drawn = true;
        } else if (first) {
            // The outer end of m or l: the element runs from the joint with
            // its neighbour in the list to its other end point.
            const auto outer = [&](const segment_ptr& s, const segment_ptr& neighbour, point3& from, point3& to) {
                if (!neighbour)
                    return false;
                point3 a;
                point3 b;
                point3 c;
                point3 e;
                s->get_end_positions(a, b);
                neighbour->get_end_positions(c, e);
                if (same_position(a, c) || same_position(a, e)) {
                    from = a;
                    to = b;
                    return true;
                }
                if (same_position(b, c) || same_position(b, e)) {
                    from = b;
                    to = a;
                    return true;
                }
                return false;
            };
            const auto at = [&](const segment_ptr& s) { return std::find(segments.begin(), segments.end(), s); };
            const auto after = std::next(at(first));
            const auto before = at(last);
            const segment_ptr following = after != segments.end() ? *after : nullptr;
            const segment_ptr preceding = before != segments.begin() ? *std::prev(before) : nullptr;
            point3 m0;
            point3 m1;
            point3 l0;
            point3 l1;
            if (outer(first, following, m0, m1) && outer(last, preceding, l0, l1)) {
                draw_arrow_heads(d, info, m0, m1, 0);
                draw_arrow_heads(d, info, l0, l1, 0);
                drawn = true;
            }
        }
        if (drawn)
            render_label(d, r, marker_view_of(info, *d));
    }
    annotation::render(d, info);
}

void oannotation_2d_length_marker::render_label(const std::shared_ptr<driver>& d, const renderer_ptr& r,
                                                const marker_view& v)
{
    const std::wstring text = get_text(r);
    if (text.empty())
        return;
    const auto self = std::static_pointer_cast<annotation>(shared_from_this());
    const auto t = marker_text(d->get_context(), self, r, text, false);
    const auto parent = get_parent_annotation();
    if (!t || !parent || !parent->get_line_element(parent_element) || segments.empty())
        return;
    t->set_text(text);
    point3 p1;
    point3 p2;
    segments.front()->get_end_positions(p1, p2);
    const double length = std::hypot(p2.x - p1.x, p2.y - p1.y);
    const point3 u = length > 0 ? point3{(p2.x - p1.x) / length, (p2.y - p1.y) / length, 0} : point3{0, 0, 0};
    const point3 normal{-u.y, u.x, 0};
    point3 anchor{0, 0, 0};
    if (label_along)
        anchor = {p1.x + label_position * (p2.x - p1.x), p1.y + label_position * (p2.y - p1.y), 0};
    else if (label_after_end)
        anchor = {p2.x + label_position * u.x, p2.y + label_position * u.y, 0};
    else
        anchor = {p1.x - label_position * u.x, p1.y - label_position * u.y, 0};
    point2 a;
    point2 s;
    point2 n;
    if (!marker_point_to_window(*this, r, v, anchor, a) || !marker_direction_to_window(*this, r, v, u, s) ||
        !marker_direction_to_window(*this, r, v, normal, n))
        return;
    double w = 0;
    double h = 0;
    if (!t->get_size(d, w, h))
        return;
    point2 centre;
    if (!place_marker_label(a, s, n, label_distance, label_centred, w, h, centre))
        return;
    m_label_boxes.store(r, centre.x, centre.y, w, h);
    m_label_drawn = 1;
    draw_marker_label(d, r, *t, centre, w, h, marker_label_colour(*this, r));
}

// ---- editing ----

int oannotation_2d_length_marker::hit_test(const container_ptr& c, int cell, double x, double y, double w, double h,
                                           std::vector<int>*, std::shared_ptr<cursor>* cursor_out)
{
    return marker_hit_test(*this, m_label_boxes, m_label_drawn, c, cell, x, y, w, h, cursor_out);
}

int oannotation_2d_length_marker::on_left_button_down(const target_ptr& c, int cell, double x, double y, int, int)
{
    marker_drag_offset(m_label_boxes, m_label_drawn, c, cell, x, y, m_drag_offset);
    return 1;
}

int oannotation_2d_length_marker::on_left_button_up(const target_ptr& c, int cell, double, double, int, int)
{
    return marker_button_up(m_edit_mode, c, cell);
}

int oannotation_2d_length_marker::on_mouse_move(const target_ptr& c, int cell, double x, double y, int, int)
{
    const renderer_ptr r = cell_renderer_of(c, cell);
    const marker_label_box* box = m_label_boxes.find(r);
    if (!box || !m_label_drawn || m_edit_mode != 2 || segments.empty())
        return 0;
    point3 q;
    if (!window_to_image(c, cell, q, x - m_drag_offset[0], y - m_drag_offset[1]))
        return 0;
    point3 p1;
    point3 p2;
    segments.front()->get_end_positions(p1, p2);
    const double length = std::hypot(p2.x - p1.x, p2.y - p1.y);
    if (!(length > 0))
        return 0;
    const point2 u{(p2.x - p1.x) / length, (p2.y - p1.y) / length};
    const double e = (q.x - p1.x) * u.x + (q.y - p1.y) * u.y;
    const double span = u.x != 0 ? (p2.x - p1.x) / u.x : (p2.y - p1.y) / u.y;
    if (span == 0)
        return 0;
    const double t = e / span;
    label_position = t;
    if (t < 0 || t > 1) {
        label_along = 0;
        label_after_end = t > 1 ? 1 : 0;
        const point2 foot{p1.x + t * (p2.x - p1.x), p1.y + t * (p2.y - p1.y)};
        const point3& end = t > 1 ? p2 : p1;
        label_position = std::hypot(foot.x - end.x, foot.y - end.y);
    } else {
        label_along = 1;
    }
    // Window geometry of the cell, y up.
    double vx = 0;
    double vy = 0;
    double vw = 0;
    double vh = 0;
    c->get_view_viewport(cell, vx, vy, vw, vh);
    const auto to_window = [&](const point3& p, point2& out) {
        double wx = 0;
        double wy = 0;
        if (!image_to_window(c, cell, p, wx, wy))
            return false;
        out = {wx, vh - 1.0 - wy};
        return true;
    };
    point2 k;
    point2 k_along;
    point2 k_normal;
    if (!to_window(p1, k) || !to_window({p1.x + u.x, p1.y + u.y, 0}, k_along) ||
        !to_window({p1.x - u.y, p1.y + u.x, 0}, k_normal)) {
        c->redraw_cell(cell);
        return 1;
    }
    const auto unit = [](point2 v) {
        const double l = std::hypot(v.x, v.y);
        return l > 0 ? point2{v.x / l, v.y / l} : point2{0, 0};
    };
    const point2 s = unit(sub(k_along, k));
    const point2 n = unit(sub(k_normal, k));
    const point2 m{x - m_drag_offset[0], vh - (y - m_drag_offset[1]) - 1};
    const double hw = box->width / 2;
    const double hh = box->height / 2;
    const auto signed_distance = [&](const point2& p) {
        int negative = 0;
        const double d = distance_from_line(k, s, n, p, negative);
        return negative ? -d : d;
    };
    if (line_crosses_box({m.x - hw, m.y - hh}, {m.x + hw, m.y + hh}, k, s)) {
        label_centred = 1;
        label_distance = signed_distance(m);
    } else {
        label_centred = 0;
        const point2 corners[4] = {
            {m.x - hw, m.y + hh}, {m.x + hw, m.y + hh}, {m.x + hw, m.y - hh}, {m.x - hw, m.y - hh}};
        double best = signed_distance(corners[0]);
        for (int i = 1; i < 4; ++i) {
            const double d = signed_distance(corners[i]);
            if (std::fabs(d) < std::fabs(best))
                best = d;
        }
        label_distance = best;
    }
    c->redraw_cell(cell);
    return 1;
}

int oannotation_2d_length_marker::begin_edit(const container_ptr&, int, int, int mode)
{
    m_edit_mode = mode;
    m_saved = {label_position, label_distance, label_centred, parent_element, label_along, label_after_end,
               reserved_value};
    return 1;
}

int oannotation_2d_length_marker::end_edit(const container_ptr&, int, int cancel)
{
    m_edit_mode = 0;
    if (cancel) {
        label_position = m_saved.position;
        label_distance = m_saved.distance;
        label_centred = m_saved.centred;
        parent_element = m_saved.element;
        label_along = m_saved.along;
        label_after_end = m_saved.after_end;
        reserved_value = m_saved.reserved;
    }
    return 1;
}

// ---- record ----

int oannotation_2d_length_marker::write(core::blob& b, int value, indexed_item_list* items)
{
    annotation::write(b, value, items);
    b.write_double(label_position);
    b.write_double(label_distance);
    b.write_int32(parent_element);
    write_byte(b, label_centred ? 1 : 0);
    write_byte(b, label_along ? 1 : 0);
    b.write_int32(label_after_end);
    b.write_double(reserved_value);
    b.write_int32(std::int32_t(segments.size()));
    for (const segment_ptr& s : segments) {
        b.write_int32(s ? s->element_index : -1);
        b.write_int32(s ? key_of(items, s->get_annotation()) : -1);
        write_byte(b, s && s->selectable ? 1 : 0);
        write_end(b, s ? s->first_end.get() : nullptr, items);
        write_end(b, s ? s->second_end.get() : nullptr, items);
    }
    return 1;
}

int oannotation_2d_length_marker::read(core::blob& b, int value, indexed_item_list* items)
{
    if (!annotation::read(b, value, items))
        return 0;
    int error = 0;
    const double position = b.read_double(error);
    const double distance = b.read_double(error);
    const std::int32_t element = b.read_int32(error);
    const std::uint8_t centred = read_byte(b, error);
    const std::uint8_t along = read_byte(b, error);
    const std::int32_t after_end = b.read_int32(error);
    const double reserved = b.read_double(error);
    if (error || centred > 1 || along > 1)
        return 0;
    label_position = position;
    label_distance = distance;
    parent_element = element;
    label_centred = centred;
    label_along = along;
    label_after_end = after_end;
    reserved_value = reserved;
    segments.clear();
    const std::int32_t count = b.read_int32(error);
    if (error || count < 0 || count > max_segments)
        return 0;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t index = b.read_int32(error);
        const std::int32_t key = b.read_int32(error);
        const std::uint8_t selectable = read_byte(b, error);
        if (error || selectable > 1)
            return 0;
        auto first = read_end(b, items);
        auto second = first ? read_end(b, items) : nullptr;
        if (!first || !second)
            return 0;
        // A segment whose annotation is not listed is read whole and dropped.
        const std::shared_ptr<annotation> owner = annotation_of(items, key);
        if (!owner)
            continue;
        auto s = annotation_segment::create(owner, index, selectable);
        s->set_end(0, first);
        s->set_end(1, second);
        segments.push_back(std::move(s));
    }
    return 1;
}

// ---- export ----

int oannotation_2d_length_marker::export_entries(xml::pdoc& doc, xml::dictionary* parent, const renderer_ptr& r)
{
    if (!parent || !find_image_in(r))
        return 0;
    if (!is_valid())
        return 1;
    double total = 0;
    double horizontal = 0;
    double vertical = 0;
    std::shared_ptr<image_region> region;
    const auto measure = doc.new_dictionary();
    if (!measure)
        return 0;
    if (!collect_values(r, total, horizontal, vertical, region)) {
        measure->set_string(L"Length", L"****");
        parent->set_dictionary(L"Measure", measure);
        return 1;
    }
    const int ux = region->units_x;
    const int uy = region->units_y;
    const bool spatial = (region->spatial_format == 0 || region->spatial_format == 1) && ux == uy;
    if (spatial && (ux == 3 || ux == 0)) {
        measure->set_string(L"Unit", ux == 3 ? L"Centimeters" : L"Points");
        measure->set_string(L"Length", printf_text("%lf", total));
    } else {
        if (!export_unit_name(ux).empty()) {
            measure->set_string(L"Horizontal Unit", export_unit_name(ux));
            measure->set_string(L"Horizontal Value", printf_text("%lf", horizontal));
        }
        if (!export_unit_name(uy).empty()) {
            measure->set_string(L"Vertical Unit", export_unit_name(uy));
            measure->set_string(L"Vertical Value", printf_text("%lf", vertical));
        }
    }
    parent->set_dictionary(L"Measure", measure);
    double sx = 1;
    double sy = 1;
    const wchar_t* unit = L"Points";
    if (ux == uy && (ux == 3 || ux == 0)) {
        sx = std::fabs(region->delta_x);
        sy = std::fabs(region->delta_y);
        if (ux == 3)
            unit = L"Centimeters";
    }
    const auto entry = doc.new_dictionary();
    const auto coordinates = doc.new_array();
    if (!entry || !coordinates)
        return 0;
    for (const segment_ptr& s : segments) {
        point3 p0;
        point3 p1;
        s->get_end_positions(p0, p1);
        double x0 = 0;
        double y0 = 0;
        double x1 = 0;
        double y1 = 0;
        const auto owner = s->get_annotation();
        if (!owner || !owner->image_to_pixel(r, p0, x0, y0) || !owner->image_to_pixel(r, p1, x1, y1))
            x0 = y0 = x1 = y1 = 0;
        coordinates->append_string(format_export_point(x0 * sx, y0 * sy));
        coordinates->append_string(format_export_point(x1 * sx, y1 * sy));
    }
    entry->set_string(L"Unit", unit);
    entry->set_array(L"Coordinates", coordinates);
    parent->set_dictionary(L"Segments", entry);
    return 1;
}

std::shared_ptr<annotation_type> create_annotation_2d_length_marker_type(std::shared_ptr<application> app,
    const std::wstring& id, const std::wstring& title, int in_menu)
{
    return annotation_kind_type::create(std::move(app), id, title, in_menu, 0, annotation_kind_factory<oannotation_2d_length_marker>());
}

} // namespace vemi::graphics
