#pragma once

#include "graphics/annotations/annotation_surface.h"
#include "graphics/annotations/region_geometry.h"

#include <array>

namespace vemi {
class application;
}

namespace vemi::graphics {

class annotation_type;

// An elliptic region ("2D_ELLIPSE") stored as an axis-aligned box in a frame
// of its own: `orientation` (column-major; only m0, m1, the local x axis,
// and m4, m5, the local y axis, are used; no translation) turns a local
// point (u, v) into the image point (m0 u + m4 v, m1 u + m5 v).  The frame
// is taken from the screen at the press that creates the ellipse, so it
// stays aligned with the screen of that moment over a rotated or flipped
// view.  The corners c1 = (x1, y1), c2 = (x3, y1), c3 = (x3, y3), c4 = (x1,
// y3) are local points; the centre and the radii follow them.  Has no line
// elements: crossings with other annotations are made by intersect_with as
// oellipse_annotation_intersection records.  GUI thread only.
class oannotation_2d_ellipse : public annotation_surface
{
public:
    oannotation_2d_ellipse(const std::shared_ptr<annotation_type>& type, const std::wstring& support_set_name,
                           const std::wstring& name);
    ~oannotation_2d_ellipse() override;

    std::shared_ptr<item> clone() override;
    // The surface's copy, then the frame, centre, radii and corners.
    int copy_from(const std::shared_ptr<item>& source) override;
    // The surface's comparison, the centre, the radii and the 16 frame
    // values (the corners are not compared).
    int equals(const std::shared_ptr<item>& other) override;
    void render(const std::shared_ptr<driver>& d, render_info& info) override;
    // After the surface's record: the frame (16 raw little-endian doubles),
    // the centre (3 raw), radius x and y (blob doubles, in the blob's byte
    // order), the corners (4 x 3 raw).
    int write(core::blob& b, int value, indexed_item_list* items) override;
    // 0 when the surface's part fails or a field is cut short or not finite;
    // the fields read before stay.
    int read(core::blob& b, int value, indexed_item_list* items) override;
    int on_left_button_down(const target_ptr& target, int cell, double x, double y, int shift, int ctrl) override;
    int on_left_button_up(const target_ptr& target, int cell, double x, double y, int shift, int ctrl) override;
    int on_mouse_move(const target_ptr& target, int cell, double x, double y, int shift, int ctrl) override;
    // "Points" ("Unit", "Center", "Coordinates" of c1 .. c4), then "Surface".
    int export_entries(xml::pdoc& doc, xml::dictionary* parent, const renderer_ptr& r) override;
    // 0 when c1 and c3 lie 5 window pixels apart or closer.
    int end_creation(const container_ptr& c, int cell) override;
    int begin_edit(const container_ptr& c, int cell, int hit_code, int mode) override;
    int end_edit(const container_ptr& c, int cell, int cancel) override;
    // The label (-100000), a corner handle 1 .. 4 (while selected), the
    // outline 0 (an edge of the pick box crosses it), or -1.  A pick box
    // wholly inside or outside the ellipse misses the outline.
    int hit_test(const container_ptr& c, int cell, double x, double y, double w, double h, std::vector<int>* hits,
                 std::shared_ptr<cursor>* cursor) override;
    // The crossings of the outline with the enabled, selectable elements of
    // `other` when both lie on the same image of `r` and their types share
    // a category.
    void intersect_with(const renderer_ptr& r, const std::shared_ptr<annotation>& other,
                        intersection_list& out) override;

    // The box of the four corners in image space.
    int get_bounds(double& x_min, double& x_max, double& y_min, double& y_max) override;
    int draw_mask(const renderer_ptr& r, bitmap& mask, int x_offset, int y_offset) override;
    // The corner lowest on the screen, of those the rightmost.
    int get_label_anchor(const std::shared_ptr<driver>& d, render_info& info, double& x, double& y) override;
    // pi / 4 x |(c2 - c1) x (c4 - c1)| with the corners at their pixel
    // positions times the region's deltas: pi a b for perpendicular axes,
    // right also when the local axes are not perpendicular in pixels (a
    // turned view over pixels that are not square).  Square centimetres
    // only.
    int get_area(const renderer_ptr& r, double& area, int& unit) override;
    int get_center(const renderer_ptr& r, point2& centre, int& unit) override;
    // The region holding all four corners.
    std::shared_ptr<image_region> get_calibration_region(const renderer_ptr& r) override;

    // An image point in the local frame (z 0).
    point3 to_local(const point3& p) const;
    // A local point in image space (z 0).
    point3 to_image(const point3& local) const;
    // Moves corner i (0 .. 3 for c1 .. c4) to the local point p keeping the
    // opposite corner; centre and radii follow.
    void set_corner(int i, const point3& p);
    // Centre and radii from the corners.
    void update_shape();
    // The crossings of the outline with the line element `e` (image space).
    int intersect_segment(const annotation_line_element& e, ellipse_crossing& first, ellipse_crossing& second) const;

    // Given to begin_edit: 0 the outline, 1 .. 4 the handle of c1 .. c4.
    int hit_code = -1;
    // Local pointer position of the last press or move.
    point3 last_pointer_position{0, 0, 0};
    matrix4 orientation = identity_matrix4();
    point3 centre{0, 0, 0};
    double radius_x = 0;
    double radius_y = 0;
    std::array<point3, 4> corners{};
    std::array<point3, 4> saved_corners{};

private:
    // The corners at their pixel positions; 0 when one has none.
    int corner_pixels(const renderer_ptr& r, std::array<point2, 4>& out);
};

// The release of the ellipse and the rectangle: the surface's share (a
// label drag), then, while creating or dragging a point, the current tool
// finishes.
int release_surface_drag(annotation_surface& a, const annotation::target_ptr& target, int cell, double x, double y,
                         int shift, int ctrl);

// The type of the ellipse ("2D_ELLIPSE", icons 1534 ..) for the 2D support set.
std::shared_ptr<annotation_type> create_annotation_2d_ellipse_type(std::shared_ptr<application> app,
                                                                   const std::wstring& id, const std::wstring& title,
                                                                   int in_menu);

} // namespace vemi::graphics
