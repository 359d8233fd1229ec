/*
 * Builds the "Points" entry of an annotation's XML export. Each image point is mapped to a pixel
 * position through the annotation and renderer, multiplied by the spacing of the calibration
 * region found for the annotation's line elements, and written as "{x, y}" text. export_unit_of
 * chooses the unit and scales, write_export_points builds the entry, and write_export_chain_points
 * feeds it the joints of a chain of line elements.
 */
#include "graphics/annotations/annotation_export.h"

#include "db/xml/xml_pdoc.h"
#include "dicom/data/image_region.h"
#include "graphics/annotation.h"
#include "graphics/annotation_line_element.h"

#include <cmath>
#include <cstdio>

namespace vemi::graphics {

std::wstring format_export_point(double x, double y)
{
    // snprintf's "%lf" follows the C locale's decimal point, which the
    // program never changes ("C" unless set otherwise).
    char text[128];
    // Example: (1.5, 2) gives "{1.500000, 2.000000}".
    std::snprintf(text, sizeof text, "{%lf, %lf}", x, y);
    // The text is plain ASCII, so widening each char one by one gives the same characters as wide
    // text.
    return std::wstring(text, text + std::char_traits<char>::length(text));
}

int export_unit_of(const std::shared_ptr<image_region>& region, double& scale_x, double& scale_y)
{
    // Scales are reset first, so the rejected case below still leaves both at 1.
    scale_x = 1.0;
    scale_y = 1.0;
    // Both axes must share one unit, and it must be 3 or 0. Example: units (3, 3) with delta_x
    // -0.02 gives scale_x 0.02 and answer 3.
    if (!region || region->units_x != region->units_y ||
        (region->units_x != 3 && region->units_x != 0))
        return 0;
    // Only the size of each delta is used, so a negative spacing still gives positive coordinates.
    scale_x = std::fabs(region->delta_x);
    scale_y = std::fabs(region->delta_y);
    return region->units_x;
}

int write_export_points(xml::pdoc& doc, xml::dictionary* parent, const std::shared_ptr<renderer>& r, annotation& a,
                        const std::vector<point3>& points)
{
    if (!r || !parent)
        return 0;
    std::vector<const annotation_line_element*> elements;
    for (int i = 0; i < a.get_line_element_count(); ++i)
        elements.push_back(a.get_line_element(i));
    double scale_x = 1.0;
    double scale_y = 1.0;
    // The calibration region is looked up from all of the annotation's line elements together.
    const int unit = export_unit_of(a.find_calibration_region(r, elements), scale_x, scale_y);
    std::vector<std::wstring> texts;
    // All points are converted before any XML is made, so a failure part way leaves `parent`
    // untouched.
    for (const point3& p : points) {
        double px = 0;
        double py = 0;
        if (!a.image_to_pixel(r, p, px, py))
            return 1;
        texts.push_back(format_export_point(px * scale_x, py * scale_y));
    }
    const std::shared_ptr<xml::dictionary> entry = doc.new_dictionary();
    const std::shared_ptr<xml::array> coordinates = doc.new_array();
    if (!entry || !coordinates)
        return 0;
    // Both a pixel region (0) and no usable region (0) give "Points".
    entry->set_string(L"Unit", unit == 3 ? L"Centimeters" : L"Points");
    for (const std::wstring& t : texts)
        coordinates->append_string(t);
    entry->set_array(L"Coordinates", coordinates);
    parent->set_dictionary(L"Points", entry);
    return 1;
}

int write_export_chain_points(xml::pdoc& doc, xml::dictionary* parent, const std::shared_ptr<renderer>& r,
                              annotation& a)
{
    if (!r || !parent)
        return 0;
    const int count = a.get_line_element_count();
    if (count == 0)
        return 1;
    std::vector<point3> points;
    for (int i = 0; i < count; ++i)
        points.push_back(a.get_line_element(i)->start);
    // Only the starts are read for the first n elements; each element's end is taken to be the
    // next element's start.
    points.push_back(a.get_line_element(count - 1)->end);
    return write_export_points(doc, parent, r, a, points);
}

} // namespace vemi::graphics
