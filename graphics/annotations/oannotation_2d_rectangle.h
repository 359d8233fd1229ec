#pragma once

#include "graphics/annotations/oannotation_2d_polygon.h"

namespace vemi::graphics {

// A four-cornered region dragged out from one corner to the opposite one
// ("2D_RECTANGLE").  Its four edges run c0 -> c1 -> c2 -> c3 -> c0 and stay
// parallel to the axes of a local frame taken from the screen at the press
// that created it, so it is upright on the screen of that moment even over
// a rotated image: in the local frame c0 and c1 share y, c1 and c2 share x,
// c2 and c3 share y, c3 and c0 share x.  Outline, mask, area, centre and
// export are the polygon's.  Made by one press, drag and release; kept only
// when no side is 3 window pixels or shorter.  GUI thread only.
class oannotation_2d_rectangle : public oannotation_2d_polygon
{
public:
    oannotation_2d_rectangle(const std::shared_ptr<annotation_type>& type, const std::wstring& support_set_name,
                             const std::wstring& name);
    ~oannotation_2d_rectangle() override;

    // The surface's copy, then the local frame of another rectangle.
    int copy_from(const std::shared_ptr<item>& source) override;
    // The surface's comparison and all 16 values of the local frame.
    int equals(const std::shared_ptr<item>& other) override;
    // The surface's record, then the local frame as 128 raw bytes (16
    // little-endian doubles, column-major, whatever the blob's byte order).
    int write(core::blob& b, int value, indexed_item_list* items) override;
    // 0 when the surface's part fails, the frame is cut short or holds a
    // value that is not finite (the frame is then left as it was).
    int read(core::blob& b, int value, indexed_item_list* items) override;
    int on_left_button_down(const target_ptr& target, int cell, double x, double y, int shift, int ctrl) override;
    int on_left_button_up(const target_ptr& target, int cell, double x, double y, int shift, int ctrl) override;
    int on_mouse_move(const target_ptr& target, int cell, double x, double y, int shift, int ctrl) override;
    // No double click or key handling.
    int on_left_double_click(const target_ptr& target, int cell, double x, double y, int shift, int ctrl) override;
    int on_key_down(const target_ptr& target, int cell, int key, int value_1, int value_2) override;
    // Drops the sides of 3 window pixels or less; kept only with all four.
    int end_creation(const container_ptr& c, int cell) override;

    // Moves corner k (0 .. 3) to the image point p, keeping the opposite
    // corner and the sides parallel to the local axes.  Nothing without four
    // edges.
    void set_corner(int k, const point3& p);
    // The local coordinates of an image point (inverse of local_frame).
    point2 to_local(const point3& p) const;
    // The image point of a local point (z 0).
    point3 to_image(const point2& local) const;

    // Identity at construction; (m0, m1) is the local x axis and (m4, m5)
    // the local y axis in image space, the other values those of the
    // identity.
    matrix4 local_frame = identity_matrix4();
};

// The type of the rectangle ("2D_RECTANGLE", icons 1570 ..) for the 2D support set.
std::shared_ptr<annotation_type> create_annotation_2d_rectangle_type(std::shared_ptr<application> app,
                                                                     const std::wstring& id,
                                                                     const std::wstring& title, int in_menu);

} // namespace vemi::graphics
