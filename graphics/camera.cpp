/*
 * Holds a camera's lens and clipping settings and turns them on demand into a projection matrix
 * stored in projection_matrix. project_point and unproject_point first recompute that matrix and
 * the view (the inverse world matrix) for the viewport's aspect, then use the library's point
 * projection with them. clone builds a camera of the same name and copies every field into it
 * through copy_from.
 */
#include "graphics/camera.h"

#include <cmath>

namespace vemi::graphics {

namespace {

constexpr double pi = 3.141592653589793;

double default_field_of_view(double aperture, double focal)
{
    // Default apertures give 1.4173 * 12.7 / 35 = 0.514, atan 0.475, so about 54.4 degrees; a
    // focal of 0 gives 180.
    return focal != 0.0 ? 2.0 * std::atan(aperture * 12.7 / focal) * 180.0 / pi : 180.0;
}

} // namespace

std::shared_ptr<camera> camera::create(const std::wstring& name) { return std::make_shared<camera>(name); }

camera::camera(const std::wstring& name)
    : item(item_type_camera, name), field_of_view(default_field_of_view(1.4173, 35.0))
{
}

camera::~camera() = default;

std::shared_ptr<item> camera::clone()
{
    auto copy = create(name);
    copy->copy_from(shared_from_this());
    return copy;
}

int camera::copy_from(const std::shared_ptr<item>& source)
{
    // The item part is copied even when source is not a camera or is this camera; both cases still
    // answer 1.
    item::copy_from(source);
    const auto s = std::dynamic_pointer_cast<camera>(source);
    if (!s || s.get() == this)
        return 1;
    field_of_view = s->field_of_view;
    focal_length = s->focal_length;
    far_distance = s->far_distance;
    near_distance = s->near_distance;
    horizontal_aperture = s->horizontal_aperture;
    vertical_aperture = s->vertical_aperture;
    camera_value = s->camera_value;
    orthographic = s->orthographic;
    ortho_width = s->ortho_width;
    camera_int_1 = s->camera_int_1;
    camera_int_2 = s->camera_int_2;
    use_focal_length = s->use_focal_length;
    camera_int_3 = s->camera_int_3;
    projection_matrix = s->projection_matrix;
    return 1;
}

int camera::equals(const std::shared_ptr<item>& other)
{
    const auto o = std::dynamic_pointer_cast<camera>(other);
    // A non-camera never equals a camera.
    if (!o || !item::equals(other))
        return 0;
    return field_of_view == o->field_of_view && focal_length == o->focal_length &&
                   far_distance == o->far_distance && near_distance == o->near_distance &&
                   horizontal_aperture == o->horizontal_aperture && vertical_aperture == o->vertical_aperture &&
                   camera_value == o->camera_value && orthographic == o->orthographic &&
                   ortho_width == o->ortho_width && camera_int_1 == o->camera_int_1 &&
                   camera_int_2 == o->camera_int_2 && use_focal_length == o->use_focal_length &&
                   camera_int_3 == o->camera_int_3
               ? 1
               : 0;
}

const matrix4& camera::get_projection_matrix(double aspect)
{
    matrix4& m = projection_matrix;
    if (orthographic) {
        const double e = ortho_width * 0.5;
        const double f = e * aspect;
        // With ortho_width 100 and aspect 0.75 the matrix spans -50 to 50 across and -37.5 to 37.5
        // up.
        make_ortho_matrix(m, -e, e, -f, f, near_distance, far_distance);
        return m;
    }
    double t = use_focal_length ? vertical_aperture * 12.7 / focal_length
                                : std::tan(field_of_view * 0.5 * pi / 180.0) * aspect;
    const double degrees = std::atan(t) * 2.0 * 180.0 / pi;
    t = std::tan(degrees * 0.5 * pi / 180.0);
    const double h = t * near_distance;
    const double g = aspect != 0.0 ? 1.0 / aspect : 1.0;
    const double w = h * g;
    // Unset entries must be 0; entries 11 and 14 hold the -1 that copies -z into w and the depth
    // offset of a column-major frustum.
    m.fill(0.0);
    m[0] = near_distance / w;
    m[5] = near_distance / h;
    m[10] = -(far_distance + near_distance) / (far_distance - near_distance);
    m[11] = -1.0;
    m[14] = -2.0 * far_distance * near_distance / (far_distance - near_distance);
    return m;
}

// The view (inverse world matrix) and the projection of a width x height
// viewport; false when width is 0.
bool camera::view_and_projection(double width, double height, matrix4& view)
{
    view = identity_matrix4();
    get_inverse_world_matrix(view, nullptr);
    // The view is filled before the width check, so it is set even when this answers false.
    if (width == 0.0)
        return false;
    // Aspect is height over width: an 800 x 600 viewport gives 0.75.
    get_projection_matrix(height / width);
    return true;
}

int camera::project_point(double width, double height, const point3& p, double& out_x, double& out_y)
{
    matrix4 view;
    if (!view_and_projection(width, height, view))
        return 0;
    const double viewport[4] = {0, 0, width, height};
    point3 out;
    // Uses the projection_matrix just recomputed for this viewport.
    if (!graphics::project_point(p, view, projection_matrix, viewport, out))
        return 0;
    out_x = out.x;
    out_y = out.y;
    return 1;
}

int camera::unproject_point(double window_x, double window_y, double width, double height, point3& out)
{
    matrix4 view;
    if (!orthographic || !view_and_projection(width, height, view))
        return 0;
    const double viewport[4] = {0, 0, width, height};
    // The window point is taken at depth 0.
    return graphics::unproject_point({window_x, window_y, 0.0}, view, projection_matrix, viewport, out);
}

} // namespace vemi::graphics
