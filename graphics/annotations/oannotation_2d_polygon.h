#pragma once

#include "graphics/annotations/annotation_creation_steps.h"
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
// Creation: the first press starts the first edge, whose end follows the
// pointer; the release only ends the creation (and the polygon) when that
// edge is 3 window pixels or shorter; every further press fixes a vertex
// and starts a new edge; a double click or Enter bends the last edge back
// to the first vertex and finishes; Backspace takes back the last vertex.
// end_creation needs three edges, then drops the edges of 3 window pixels
// or less.  Measures the pixels inside it (annotation_surface).  GUI thread
// only.
class oannotation_2d_polygon : public annotation_surface
{
public:
    static constexpr int key_enter = 13;
    static constexpr int key_backspace = 8;

    oannotation_2d_polygon(const std::shared_ptr<annotation_type>& type, const std::wstring& support_set_name,
                           const std::wstring& name);
    ~oannotation_2d_polygon() override;

    std::shared_ptr<item> clone() override;
    // The fill (unless being created), the edges, the selected segments and
    // handles, then the label.
    void render(const std::shared_ptr<driver>& d, render_info& info) override;
    int on_left_button_down(const target_ptr& target, int cell, double x, double y, int shift, int ctrl) override;
    int on_left_button_up(const target_ptr& target, int cell, double x, double y, int shift, int ctrl) override;
    int on_mouse_move(const target_ptr& target, int cell, double x, double y, int shift, int ctrl) override;
    int on_left_double_click(const target_ptr& target, int cell, double x, double y, int shift, int ctrl) override;
    int on_key_down(const target_ptr& target, int cell, int key, int value_1, int value_2) override;
    // "Points" (one per vertex, in pixels or centimetres), then "Surface".
    int export_entries(xml::pdoc& doc, xml::dictionary* parent, const renderer_ptr& r) override;
    int end_creation(const container_ptr& c, int cell) override;
    int begin_edit(const container_ptr& c, int cell, int hit_code, int mode) override;
    int end_edit(const container_ptr& c, int cell, int cancel) override;
    // The edges form a ring: the last one joins the first.
    int element_order(int i, int j) override;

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

    // A copy of every edge's points in saved_elements.
    void save_elements();
    void clear_saved_elements();

    // The hit code given to begin_edit.
    int hit_code = -1;
    // Pointer position (image space) at the last press in edit modes 2 and 3
    // and after each step of a whole move.
    point3 last_pointer_position{0, 0, 0};
    // Window position of the last press or move while creating.
    double last_pointer_window_x = 0;
    double last_pointer_window_y = 0;
    annotation_element_list saved_elements;

protected:
    // The vertices (the elements' starts) at their pixel positions; 0 when
    // one has none.
    int vertex_pixels(const renderer_ptr& r, std::vector<point2>& out);
    // 1 while the kind has a region: not being created and three edges.
    int has_region() const;
    // Closes the ring (more than one edge), refreshes the cell and
    // finishes the creation (cancelled when no edge is left).
    void close_and_finish(const target_ptr& target, int cell);
};

// The type of the polygon ("2D_POLYGON", icons 1561 ..) for the 2D support set.
std::shared_ptr<annotation_type> create_annotation_2d_polygon_type(std::shared_ptr<application> app,
                                                                   const std::wstring& id, const std::wstring& title,
                                                                   int in_menu);

} // namespace vemi::graphics
