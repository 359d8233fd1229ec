/*
 * Measures and labels the angle between two line elements: one from the parent annotation and one
 * from a second annotation held only weakly. compute_angles scales both lines and the anchor by
 * the calibration region's pixel deltas and drops perpendiculars from the anchor onto each line.
 * The angle between those perpendiculars gives the angle of the sector holding the anchor and its
 * supplement, which get_text formats for the label. render snapshots the parent's element and
 * records whether the label was drawn, and update_links and on_mouse_move both require that before
 * moving the anchor. The anchor, the element indices and a key for the second annotation are
 * written and read in one fixed order.
 */
#include "graphics/annotations/oannotation_2d_angle_marker.h"

#include "graphics/annotations/annotation_creation_steps.h"

#include "core/application.h"
#include "core/text/localisation_table.h"
#include "core/values/blob.h"
#include "db/xml/xml_pdoc.h"
#include "dicom/data/image_region.h"
#include "dicom/image/dicom_image.h"
#include "entities/opened_image.h"
#include "graphics/annotation_line_element.h"
#include "graphics/annotation_segment.h"
#include "graphics/annotations/annotation_export.h"
#include "graphics/annotations/annotation_kind_type.h"
#include "graphics/container_wnd.h"
#include "graphics/driver.h"
#include "graphics/driver_text.h"
#include "graphics/image.h"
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

// The calibration region of the two lines when it is spatial in
// centimetres or pixels, else empty.
std::shared_ptr<image_region> spatial_region(annotation& a, const std::shared_ptr<renderer>& r,
                                             const annotation_line_element* e1, const annotation_line_element* e2)
{
    // Both elements are needed because the region is looked up over the pair. A region in other
    // units, or with different x and y units, gives no angle.
    if (!e1 || !e2)
        return nullptr;
    auto region = a.find_calibration_region(r, {e1, e2});
    if (!region || (region->spatial_format != 0 && region->spatial_format != 1) ||
        region->units_x != region->units_y ||
        (region->units_x != 3 && region->units_x != 0))
        return nullptr;
    return region;
}

bool unit(point2& v)
{
    // Zero, NaN and infinite lengths fail, so callers stop before dividing.
    const double l = std::hypot(v.x, v.y);
    if (!(l > 0) || !std::isfinite(l))
        return false;
    v = {v.x / l, v.y / l};
    return true;
}

// Exact comparison, used by equals for the anchor.
bool same(const point3& a, const point3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

} // namespace

oannotation_2d_angle_marker::oannotation_2d_angle_marker(const std::shared_ptr<annotation_type>& type,
                                                         const std::wstring& support_set_name,
                                                         const std::wstring& name)
    : marker_label_annotation(type, support_set_name, name)
{
}

oannotation_2d_angle_marker::~oannotation_2d_angle_marker() { m_second_annotation.reset(); }

std::shared_ptr<item> oannotation_2d_angle_marker::clone() { return clone_through_type(*this); }

int oannotation_2d_angle_marker::copy_from(const std::shared_ptr<item>& source)
{
    // Only another marker can be copied (0 otherwise). The second annotation is left to
    // relink_clones, so a clone points at the copy of that annotation, not the source's.
    const auto other = std::dynamic_pointer_cast<oannotation_2d_angle_marker>(source);
    if (!other)
        return 0;
    annotation::copy_from(source);
    parent_element = other->parent_element;
    second_element = other->second_element;
    anchor = other->anchor;
    return 1;
}

int oannotation_2d_angle_marker::relink_clones(const item_clone_map& map)
{
    // The old link is dropped first, so a failed lookup leaves no second annotation rather than
    // the source's.
    m_second_annotation.reset();
    const auto source = std::dynamic_pointer_cast<oannotation_2d_angle_marker>(map.current);
    const auto second = source ? source->get_second_annotation() : nullptr;
    if (!second)
        return 0;
    const auto clone = std::dynamic_pointer_cast<annotation>(map.find_clone(second));
    if (!clone)
        return 0;
    m_second_annotation = clone;
    return 1;
}

int oannotation_2d_angle_marker::equals(const std::shared_ptr<item>& other)
{
    if (!annotation::equals(other))
        return 0;
    const auto o = std::dynamic_pointer_cast<oannotation_2d_angle_marker>(other);
    // The anchor is compared exactly. The parent and second annotations are then compared with
    // their own equals: two missing links count as equal, and one missing as different.
    if (!o || !same(anchor, o->anchor) || second_element != o->second_element || parent_element != o->parent_element)
        return 0;
    const auto both_equal = [](const std::shared_ptr<annotation>& a, const std::shared_ptr<annotation>& b) {
        if (!a || !b)
            return !a && !b;
        return a->equals(b) != 0;
    };
    return both_equal(get_parent_annotation(), o->get_parent_annotation()) &&
                   both_equal(get_second_annotation(), o->get_second_annotation())
               ? 1
               : 0;
}

void oannotation_2d_angle_marker::collect_links(std::list<std::shared_ptr<annotation>>& out)
{
    const auto second = get_second_annotation();
    // Added at most once and never the marker itself.
    if (second && second.get() != this && std::find(out.begin(), out.end(), second) == out.end())
        out.push_back(second);
}

const annotation_line_element* oannotation_2d_angle_marker::first_line() const
{
    const auto parent = get_parent_annotation();
    return parent ? parent->get_line_element(parent_element) : nullptr;
}

const annotation_line_element* oannotation_2d_angle_marker::second_line() const
{
    const auto second = get_second_annotation();
    return second ? second->get_line_element(second_element) : nullptr;
}

int oannotation_2d_angle_marker::is_valid()
{
    return first_line() && get_second_annotation() && second_element != -1 ? 1 : 0;
}

// ---- the angle ----

int oannotation_2d_angle_marker::compute_angles(const renderer_ptr& r, double& first, double& second)
{
    const std::shared_ptr<image> picture = find_image_in(r);
    // The current frame's pixel size scales image coordinates; with no opened image or a zero
    // size, nothing is measured.
    if (!picture || !picture->get_opened_image())
        return 0;
    std::shared_ptr<dicom_image> data;
    picture->get_frame_data(picture->get_current_frame(), data, nullptr);
    std::int32_t w = 0;
    std::int32_t h = 0;
    if (!data || !data->get_size(&w, &h) || w <= 0 || h <= 0)
        return 0;
    const annotation_line_element* e1 = first_line();
    const annotation_line_element* e2 = second_line();
    const auto region = spatial_region(*this, r, e1, e2);
    if (!region)
        return 0;
    // Image coordinates times frame width or height times the absolute pixel delta give calibrated
    // lengths, so unequal deltas change the angle from the one seen on screen.
    const double sx = std::fabs(region->delta_x) * w;
    const double sy = std::fabs(region->delta_y) * h;
    const point2 g{anchor.x * sx, anchor.y * sy};
    point2 feet[2];
    const annotation_line_element* lines[2] = {e1, e2};
    // For each line, the foot of the perpendicular from the anchor: the line through the anchor
    // with the direction turned 90 degrees meets it there. A zero direction or a failed
    // intersection gives no angle.
    for (int i = 0; i < 2; ++i) {
        const point2 p{lines[i]->start.x * sx, lines[i]->start.y * sy};
        point2 d{lines[i]->direction.x * sx, lines[i]->direction.y * sy};
        if (!unit(d) || !intersect_lines2d(p, d, g, {d.y, -d.x}, feet[i]))
            return 0;
    }
    // Take one line along the x axis and one at 60 degrees, with the anchor at 30 degrees between
    // them. Then a=(0,-1) and b=(-0.866,0.5), their dot product is -0.5 and k=120, so first=60
    // (the sector) and second=120.
    point2 a{feet[0].x - g.x, feet[0].y - g.y};
    point2 b{feet[1].x - g.x, feet[1].y - g.y};
    // An anchor on one of the lines picks no sector.
    if (!unit(a) || !unit(b))
        return 0;
    // Clamped because rounding can push the dot product of unit vectors just past ±1, where acos
    // gives NaN.
    const double c = std::clamp(a.x * b.x + a.y * b.y, -1.0, 1.0);
    const double k = std::fabs(std::acos(c) * 180.0 / std::numbers::pi);
    first = 180.0 - k;
    second = k;
    return 1;
}

std::wstring oannotation_2d_angle_marker::get_text(const renderer_ptr& r)
{
    double first = 0;
    double second = 0;
    // Four asterisks when nothing can be measured.
    if (!compute_angles(r, first, second))
        return L"****";
    const auto type = get_type();
    const auto app = type ? type->get_application() : nullptr;
    // The localised title when the type has an application, else "Angle".
    const std::wstring title = app ? app->get_localisation_table()["ANNOT2D_ANGLE_TEXT"] : std::wstring(L"Angle");
    char numbers[96];
    std::snprintf(numbers, sizeof numbers, ": %0.3lf/%0.3lf", first, second);
    std::wstring text = title;
    // snprintf writes ASCII here, so each byte widens to one wide character.
    for (const char* p = numbers; *p; ++p)
        text.push_back(wchar_t(static_cast<unsigned char>(*p)));
    return text;
}

int oannotation_2d_angle_marker::place_default_anchor(const renderer_ptr& r)
{
    const auto parent = get_parent_annotation();
    const auto second = get_second_annotation();
    const annotation_line_element* e1 = first_line();
    const annotation_line_element* e2 = second_line();
    if (!parent || !second || !e1 || !e2)
        return 0;
    // Starts from the elements' own ends. For each owner whose selected segments on that element
    // merge into one chain of one segment, that segment's ends replace the element's.
    point3 points[4] = {e1->start, e1->end, e2->start, e2->end};
    const std::shared_ptr<annotation> owners[2] = {parent, second};
    const int elements[2] = {parent_element, second_element};
    for (int i = 0; i < 2 && r; ++i) {
        segment_list picked;
        for (const segment_ptr& s : owners[i]->get_segments(r))
            if (s && s->selected && s->element_index == elements[i])
                picked.push_back(s);
        if (picked.empty())
            continue;
        const std::vector<segment_list> chains = owners[i]->find_chains(r, picked, 0);
        segment_list merged;
        if (chains.size() == 1 && owners[i]->merge_chain(chains.front(), merged) && merged.size() == 1)
            merged.front()->get_end_positions(points[2 * i], points[2 * i + 1]);
    }
    // The mean of the four points, with z set to 0. For legs (0,0)-(4,0) and (4,0)-(4,4) the
    // anchor is (3,1), inside the 90 degree sector at the vertex (4,0).
    anchor = {(points[0].x + points[1].x + points[2].x + points[3].x) / 4,
              (points[0].y + points[1].y + points[2].y + points[3].y) / 4, 0};
    return 1;
}

// ---- drawing ----

std::wstring oannotation_2d_angle_marker::label_text(const renderer_ptr& r, int&) { return get_text(r); }

void oannotation_2d_angle_marker::remember_parent_element()
{
    // Taken at every render, so update_links compares the element with where it was when last
    // drawn.
    if (const annotation_line_element* e = first_line()) {
        m_parent_element_points[0] = e->start;
        m_parent_element_points[1] = e->end;
    }
}

void oannotation_2d_angle_marker::render(const std::shared_ptr<driver>& d, render_info& info)
{
    if (!d || !d->get_context())
        return;
    // Cleared on every pass and set only for a label that was sized and mapped to the window;
    // dragging and link updates both check it.
    m_label_drawn = 0;
    const renderer_ptr r = info.get_renderer();
    if (is_valid()) {
        remember_parent_element();
        keep_view(info);
        const std::wstring text = get_text(r);
        const auto self = std::static_pointer_cast<annotation>(shared_from_this());
        const auto t = text.empty() ? nullptr : marker_text(d->get_context(), self, r, text, false);
        double w = 0;
        double h = 0;
        point2 centre;
        if (t) {
            t->set_text(text);
            if (t->get_size(d, w, h) && marker_point_to_window(*this, r, marker_view_of(info, *d), anchor, centre)) {
                // The label's window box is kept per renderer.
                m_label_boxes.store(r, centre.x, centre.y, w, h);
                m_label_drawn = 1;
                draw_marker_label(d, r, *t, centre, w, h, marker_label_colour(*this, r));
            }
        }
    }
    // The base render runs even when the marker is invalid.
    annotation::render(d, info);
}

void oannotation_2d_angle_marker::update_links(const std::shared_ptr<renderer>&, int)
{
    const annotation_line_element* e = first_line();
    if (!m_label_drawn || !e)
        return;
    // How far each end moved since the last render. Both ends moved by (2,1) move the anchor by
    // (2,1). Ends moved by (2,1) and (3,1), or by less than 0.001, leave it in place.
    const point3 d1{e->start.x - m_parent_element_points[0].x, e->start.y - m_parent_element_points[0].y, 0};
    const point3 d2{e->end.x - m_parent_element_points[1].x, e->end.y - m_parent_element_points[1].y, 0};
    // Only a translation of the element moves the label; a turn or a stretch
    // leaves it where the user put it.
    if (std::fabs(d1.x - d2.x) < 0.001 && std::fabs(d1.y - d2.y) < 0.001 && std::hypot(d1.x, d1.y) >= 0.001) {
        anchor.x += d1.x;
        anchor.y += d1.y;
    }
}

// ---- editing ----

int oannotation_2d_angle_marker::on_mouse_move(const target_ptr& c, int cell, double x, double y, int, int)
{
    // Only a drag (mode 2) of a label drawn in the last pass moves the anchor.
    if (!m_label_drawn || m_edit_mode != 2 || !c)
        return 0;
    point3 q;
    // The drag offset keeps the grabbed point under the pointer. A point off the image leaves the
    // anchor unchanged, but the cell is still redrawn.
    if (window_to_image(c, cell, q, x - m_drag_offset[0], y - m_drag_offset[1]))
        anchor = q;
    c->redraw_cell(cell);
    return 1;
}

int oannotation_2d_angle_marker::begin_edit(const container_ptr&, int, int, int mode)
{
    m_edit_mode = mode;
    // Snapshot restored by a cancelled end_edit.
    m_saved_anchor = anchor;
    return 1;
}

int oannotation_2d_angle_marker::end_edit(const container_ptr&, int, int cancel)
{
    m_edit_mode = 0;
    if (cancel)
        anchor = m_saved_anchor;
    return 1;
}

// ---- record ----

int oannotation_2d_angle_marker::write(core::blob& b, int value, indexed_item_list* items)
{
    // After the base record come anchor x, y and z, the two element indices, then the second
    // annotation's key in `items`. The key is -1 without `items` or without a second annotation;
    // read expects exactly this order.
    annotation::write(b, value, items);
    b.write_double(anchor.x);
    b.write_double(anchor.y);
    b.write_double(anchor.z);
    b.write_int32(parent_element);
    b.write_int32(second_element);
    const auto second = get_second_annotation();
    b.write_int32(items && second ? items->find_key(second) : -1);
    return 1;
}

int oannotation_2d_angle_marker::read(core::blob& b, int value, indexed_item_list* items)
{
    if (!annotation::read(b, value, items))
        return 0;
    // error accumulates across the six reads, so one check covers them all, and a failure leaves
    // every field unchanged.
    int error = 0;
    const double x = b.read_double(error);
    const double y = b.read_double(error);
    const double z = b.read_double(error);
    const std::int32_t element = b.read_int32(error);
    const std::int32_t other_element = b.read_int32(error);
    const std::int32_t key = b.read_int32(error);
    if (error)
        return 0;
    anchor = {x, y, z};
    parent_element = element;
    second_element = other_element;
    // Only an annotation can own the second line.
    m_second_annotation.reset();
    // A key of -1, or no item list, leaves the link empty.
    if (items && key != -1)
        m_second_annotation = std::dynamic_pointer_cast<annotation>(items->find(key));
    return 1;
}

// ---- export ----

int oannotation_2d_angle_marker::export_entries(xml::pdoc& doc, xml::dictionary* parent, const renderer_ptr& r)
{
    // A missing parent or image is a failure (0); an invalid marker writes nothing but succeeds
    // (1).
    if (!parent || !find_image_in(r))
        return 0;
    if (!is_valid())
        return 1;
    double first = 0;
    double second = 0;
    if (compute_angles(r, first, second)) {
        const auto measure = doc.new_dictionary();
        if (!measure)
            return 0;
        char text[64];
        measure->set_string(L"Unit", L"Degrees");
        // Six decimals each, the sector holding the anchor first.
        std::snprintf(text, sizeof text, "%lf", first);
        measure->set_string(L"Angle1", std::wstring(text, text + std::char_traits<char>::length(text)));
        std::snprintf(text, sizeof text, "%lf", second);
        measure->set_string(L"Angle2", std::wstring(text, text + std::char_traits<char>::length(text)));
        parent->set_dictionary(L"Measure", measure);
    }
    // Segments need the region again; without it only Measure, if measured, is written.
    const annotation_line_element* e1 = first_line();
    const annotation_line_element* e2 = second_line();
    const auto region = spatial_region(*this, r, e1, e2);
    if (!region)
        return 1;
    const auto entry = doc.new_dictionary();
    const auto coordinates = doc.new_array();
    if (!entry || !coordinates)
        return 0;
    // Coordinates are pixel positions times the absolute deltas, so they are in region units. If
    // either end cannot be mapped, that line writes zeros for both ends.
    const double sx = std::fabs(region->delta_x);
    const double sy = std::fabs(region->delta_y);
    for (const annotation_line_element* e : {e1, e2}) {
        double x0 = 0;
        double y0 = 0;
        double x1 = 0;
        double y1 = 0;
        if (!image_to_pixel(r, e->start, x0, y0) || !image_to_pixel(r, e->end, x1, y1))
            x0 = y0 = x1 = y1 = 0;
        coordinates->append_string(format_export_point(x0 * sx, y0 * sy));
        coordinates->append_string(format_export_point(x1 * sx, y1 * sy));
    }
    // Units 3 are labelled centimetres, units 0 points.
    entry->set_string(L"Unit", region->units_x == 3 ? L"Centimeters" : L"Points");
    entry->set_array(L"Coordinates", coordinates);
    parent->set_dictionary(L"Segments", entry);
    return 1;
}

std::shared_ptr<annotation_type> create_annotation_2d_angle_marker_type(std::shared_ptr<application> app,
    const std::wstring& id, const std::wstring& title, int in_menu)
{
    return annotation_kind_type::create(std::move(app), id, title, in_menu, 0, annotation_kind_factory<oannotation_2d_angle_marker>());
}

} // namespace vemi::graphics
