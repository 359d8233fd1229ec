#pragma once

#include "graphics/annotations/annotation_point_chain.h"
#include "graphics/annotations/annotation_surface.h"

#include <vector>

namespace vemi {
class application;
}

namespace vemi::graphics {

class annotation_type;

// A closed region drawn vertex by vertex ("2D_POLYGON"): one line element
// an edge, edge i from vertex i to vertex i + 1, each shared vertex stored
// in both elements, the last edge ending on the first vertex, so the
// elements' starts are the vertices.
//
// Drawn and edited as a ring of point_chain_annotation: a double click or
// Enter bends the last edge back to the first vertex and finishes;
// end_creation needs three edges, then drops the edges of 3 window pixels
// or less.  Measures the pixels inside it (annotation_surface).  GUI thread
// only.
class oannotation_2d_polygon : public point_chain_annotation<annotation_surface, true>
{
public:
    oannotation_2d_polygon(const std::shared_ptr<annotation_type>& type, const std::wstring& support_set_name,
                           const std::wstring& name);

    // The fill (unless being created), the edges, the selected segments and
    // handles, then the label.
    void render(const std::shared_ptr<driver>& d, render_info& info) override;
    // "Points" (one per vertex, in pixels or centimetres), then "Surface".
    int export_entries(xml::pdoc& doc, xml::dictionary* parent, const renderer_ptr& r) override;

    // The box of the vertices; 0 with fewer than three edges.
    int get_bounds(double& x_min, double& x_max, double& y_min, double& y_max) override;
    // fill_polygon at the vertices' pixel positions cut to whole numbers.
    int draw_mask(const renderer_ptr& r, bitmap& mask, int x_offset, int y_offset) override;
    // Shoelace area of the vertices' pixel positions times the region's
    // deltas, in square centimetres (unit 8); 0 unless calibrated in
    // centimetres.
    int get_area(const renderer_ptr& r, double& area, int& unit) override;
    // The mean of the vertices (not the centroid of the area) in pixels or
    // centimetres.
    int get_center(const renderer_ptr& r, point2& centre, int& unit) override;

protected:
    // The vertices (the elements' starts) at their pixel positions; 0 when
    // one has none.
    int vertex_pixels(const renderer_ptr& r, std::vector<point2>& out);
    // 1 while the kind has a region: not being created and three edges.
    int has_region() const;
};

// The type of the polygon ("2D_POLYGON", icons 1561 ..) for the 2D support set.
std::shared_ptr<annotation_type> create_annotation_2d_polygon_type(std::shared_ptr<application> app,
                                                                   const std::wstring& id, const std::wstring& title,
                                                                   int in_menu);

} // namespace vemi::graphics
