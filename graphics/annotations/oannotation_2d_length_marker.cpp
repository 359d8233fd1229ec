/*
 * Implements a length marker built from a chain of segments, each measured inside an ultrasound
 * region. unit_rows maps the region's physical unit codes 0..12 to a display format and an export
 * name. collect_values sums the lengths of spatial segments, or takes the horizontal and vertical
 * values of a single non-length segment, and requires every segment to share one region. get_text
 * and export_entries use those values to choose a spatial length or an X/Y pair. Cloning rebuilds
 * the segments through relink_clones, and collect_links gathers the annotations that the segment
 * ends are attached to.
 */
#include "graphics/annotations/oannotation_2d_length_marker.h"

#include "graphics/annotations/annotation_creation_steps.h"
#include "graphics/annotations/annotation_kind_type.h"
#include "graphics/annotations/annotation_marker_chain.h"

#include "core/values/blob.h"
#include "db/xml/xml_pdoc.h"
#include "dicom/data/image_region.h"
#include "graphics/annotation_intersection.h"
#include "graphics/annotation_segment.h"
#include "graphics/driver.h"
#include "graphics/indexed_item_list.h"
#include "graphics/item_clone_map.h"
#include "graphics/render_info.h"
#include "graphics/render_request.h"
#include "graphics/renderer.h"

#include <algorithm>

namespace vemi::graphics {

namespace {

// One row per unit code: a printf-style display format and the name used on export.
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

} // namespace

std::wstring format_unit_value(int unit, double value)
{
    if (unit < 0 || unit > 12)
        return {};
    // Code 3 is shown in millimetres, so the value is scaled by 10: 1.234 becomes "12.340 mm".
    // Codes outside 0..12 give an empty string.
    return format_marker_number(unit_rows[unit].format, unit == 3 ? value * 10.0 : value);
}

std::wstring export_unit_name(int unit)
{
    if (unit < 0 || unit > 12)
        return {};
    // An empty string for codes outside 0..12 makes the export skip that axis.
    return unit_rows[unit].export_name;
}

// ---- the marker ----

oannotation_2d_length_marker::oannotation_2d_length_marker(const std::shared_ptr<annotation_type>& type,
                                                           const std::wstring& support_set_name,
                                                           const std::wstring& name)
    : marker_chain_annotation(type, support_set_name, name)
{
}

int oannotation_2d_length_marker::copy_from(const std::shared_ptr<item>& source)
{
    const auto other = std::dynamic_pointer_cast<oannotation_2d_length_marker>(source);
    // A source of another kind copies nothing and returns 0. The segments are not copied here;
    // relink_clones rebuilds them.
    if (!other)
        return 0;
    annotation::copy_from(source);
    set_label_fields(other->get_label_fields());
    return 1;
}

int oannotation_2d_length_marker::relink_clones(const item_clone_map& map)
{
    // Cleared first, so a source that is not a length marker leaves no segments.
    segments.clear();
    const auto source = std::dynamic_pointer_cast<oannotation_2d_length_marker>(map.current);
    return source ? clone_marker_segments(source->segments, map, segments) : 0;
}

int oannotation_2d_length_marker::equals(const std::shared_ptr<item>& other)
{
    if (!annotation::equals(other))
        return 0;
    const auto o = std::dynamic_pointer_cast<oannotation_2d_length_marker>(other);
    return o && same_label_and_chain(*o) ? 1 : 0;
}

void oannotation_2d_length_marker::collect_links(std::list<std::shared_ptr<annotation>>& out)
{
    // Skips links that do not resolve or that point back at this marker, and adds each annotation
    // once.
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

int oannotation_2d_length_marker::is_valid() { return chain_holds(); }

// ---- values ----

int oannotation_2d_length_marker::collect_values(const renderer_ptr& r, double& total, double& horizontal,
                                                 double& vertical, std::shared_ptr<image_region>& region)
{
    // Outputs are reset so that a failure returns zeros and no region.
    total = horizontal = vertical = 0;
    region.reset();
    bool first = true;
    for (const segment_ptr& s : segments) {
        double length = 0;
        double h = 0;
        double v = 0;
        int kind = 0;
        std::shared_ptr<image_region> found;
        // A single segment that cannot be measured, or has no region, fails the whole chain.
        if (!s || !s->measure_in_region(r, &length, &h, &v, kind, &found) || !found)
            return 0;
        // The first segment fixes the region, and any later segment in another region fails.
        if (first)
            region = found;
        else if (found != region)
            return 0;
        first = false;
        // Length segments add up. Any other kind supplies horizontal and vertical values, and is
        // allowed only when it is the sole segment.
        if (kind == 0) {
            total += length;
        } else {
            horizontal = h;
            vertical = v;
            if (segments.size() != 1)
                return 0;
        }
    }
    // An empty chain gives 0.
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
        // The region is spatial when its format is 0 or 1 and both axes use the same unit.
        const bool spatial = (region->spatial_format == 0 || region->spatial_format == 1) &&
                             region->units_x == region->units_y;
        // Centimetres are shown as millimetres through code 3; pixel lengths are shown as "px".
        if (spatial && region->units_x == 3)
            text = format_unit_value(3, total);
        else if (spatial && region->units_x == 0)
            text = format_unit_value(0, total);
        // Otherwise both axes need a known unit. For example, units 4 and 7 give "X=0.500 sec,
        // Y=12.000 cm/s".
        if (text.empty()) {
            const std::wstring x = format_unit_value(region->units_x, horizontal);
            if (!x.empty()) {
                const std::wstring y = format_unit_value(region->units_y, vertical);
                text = y.empty() ? std::wstring() : L"X=" + x + L", Y=" + y;
            }
        }
    }
    // "****" marks a marker that cannot be measured.
    return text.empty() ? L"****" : text;
}

// ---- drawing ----

std::wstring oannotation_2d_length_marker::label_text(const renderer_ptr& r, int&) { return get_text(r); }

void oannotation_2d_length_marker::draw_arrow_heads(const std::shared_ptr<driver>& d, render_info& info,
                                                    const point3& start, const point3& end, int both_ends)
{
    draw_marker_arrow_heads(*this, d, info, start, end, both_ends);
}

// ---- record ----

int oannotation_2d_length_marker::write(core::blob& b, int value, indexed_item_list* items)
{
    // The field order here must match read.
    annotation::write(b, value, items);
    write_marker_label_fields(b, get_label_fields());
    write_marker_segments(b, segments, items);
    return 1;
}

int oannotation_2d_length_marker::read(core::blob& b, int value, indexed_item_list* items)
{
    if (!annotation::read(b, value, items))
        return 0;
    marker_label_fields f;
    if (!read_marker_label_fields(b, f))
        return 0;
    set_label_fields(f);
    // The label fields are applied before the segments are read, and a segment failure still
    // leaves them set.
    return read_marker_segments(b, segments, items);
}

// ---- export ----

int oannotation_2d_length_marker::export_entries(xml::pdoc& doc, xml::dictionary* parent, const renderer_ptr& r)
{
    if (!parent || !find_image_in(r))
        return 0;
    // An invalid chain exports nothing but still counts as success.
    if (!is_valid())
        return 1;
    double total = 0;
    double horizontal = 0;
    double vertical = 0;
    std::shared_ptr<image_region> region;
    const auto measure = doc.new_dictionary();
    if (!measure)
        return 0;
    // A measurement that fails exports only Length "****".
    if (!collect_values(r, total, horizontal, vertical, region)) {
        measure->set_string(L"Length", L"****");
        parent->set_dictionary(L"Measure", measure);
        return 1;
    }
    const int ux = region->units_x;
    const int uy = region->units_y;
    const bool spatial = (region->spatial_format == 0 || region->spatial_format == 1) && ux == uy;
    // The spatial length is exported unscaled, in centimetres or points, unlike the millimetre
    // display.
    if (spatial && (ux == 3 || ux == 0)) {
        measure->set_string(L"Unit", ux == 3 ? L"Centimeters" : L"Points");
        measure->set_string(L"Length", format_marker_number("%lf", total));
    } else {
        // An axis whose unit code has no export name is left out.
        if (!export_unit_name(ux).empty()) {
            measure->set_string(L"Horizontal Unit", export_unit_name(ux));
            measure->set_string(L"Horizontal Value", format_marker_number("%lf", horizontal));
        }
        if (!export_unit_name(uy).empty()) {
            measure->set_string(L"Vertical Unit", export_unit_name(uy));
            measure->set_string(L"Vertical Value", format_marker_number("%lf", vertical));
        }
    }
    parent->set_dictionary(L"Measure", measure);
    // The segment entries follow and decide the result.
    return export_marker_segments(doc, parent, r, segments, *region);
}

std::shared_ptr<annotation_type> create_annotation_2d_length_marker_type(std::shared_ptr<application> app,
    const std::wstring& id, const std::wstring& title, int in_menu)
{
    // Icon number 0, unlike the arrow and the ellipse.
    return annotation_kind_type::create(std::move(app), id, title, in_menu, 0, annotation_kind_factory<oannotation_2d_length_marker>());
}

} // namespace vemi::graphics
