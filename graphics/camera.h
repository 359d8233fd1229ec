#pragma once

#include "graphics/item.h"

namespace vemi::graphics {

// The item that gives a render pass its projection (orthographic or
// perspective) and its view (the inverse of its world matrix).  Type id 1;
// draws nothing but its children.
class camera : public item
{
public:
    static std::shared_ptr<camera> create(const std::wstring& name);
    explicit camera(const std::wstring& name);
    ~camera() override;

    std::shared_ptr<item> clone() override;
    int copy_from(const std::shared_ptr<item>& source) override;
    // The item comparison and every camera field but the projection matrix.
    int equals(const std::shared_ptr<item>& other) override;

    // Recomputes projection_matrix for aspect = viewport height / width.
    const matrix4& get_projection_matrix(double aspect);
    // Model point to window pixels (y down) in a width x height viewport;
    // 0 when width is 0 or the point cannot be projected.
    int project_point(double width, double height, const point3& p, double& out_x, double& out_y);
    // Window pixels back to world space; orthographic cameras only.
    int unproject_point(double window_x, double window_y, double width, double height, point3& out);

    double field_of_view; // degrees, horizontal; from the apertures at construction
    double focal_length = 35.0;
    double far_distance = 1000.0;
    double near_distance = 0.1;
    double horizontal_aperture = 1.4173; // inches
    double vertical_aperture = 0.9449;   // inches
    double camera_value = 5.0;
    int orthographic = 0;
    double ortho_width = 100.0; // world units across the viewport
    int camera_int_1 = 0;
    int camera_int_2 = 0;
    int use_focal_length = 0;
    int camera_int_3 = 0;
    matrix4 projection_matrix = identity_matrix4();

private:
    bool view_and_projection(double width, double height, matrix4& view);
};

} // namespace vemi::graphics
