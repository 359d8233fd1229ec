/*
 * Pans the box's orthographic camera. The press stores the pointer and sets the "MOVE" cursor.
 * Each move turns the pixel step into world units, extent divided by box width, and shifts the
 * camera translation along two axes read from its local matrix. The camera then gets its matrix
 * rebuilt and is redrawn. At the end a drag that moved is propagated as "POS|ROT", but only while
 * the renderer has a current image.
 */
#include "viewer/container/tools/ocontainer_tool_pan.h"

#include "graphics/camera.h"
#include "graphics/renderer.h"

namespace vemi::viewer {

namespace {

constexpr int pan_icon_ids[9] = {1435, 1436, 1437, 1438, 1439, 1440, 1441, 1442, 1443};

} // namespace

ocontainer_tool_pan::ocontainer_tool_pan(std::shared_ptr<application> app, std::wstring id_, std::wstring title_)
    : ocontainer_view_tool(std::move(app), std::move(id_), std::move(title_), L"MOVE")
{
    default_mouse_buttons = 2;
}

ocontainer_tool_pan::~ocontainer_tool_pan() = default;

std::shared_ptr<platform::bitmap> ocontainer_tool_pan::get_icon(int kind, double display_scale)
{
    return get_resource_icon(pan_icon_ids, kind, display_scale);
}

std::shared_ptr<graphics::camera> ocontainer_tool_pan::box_camera(const container_ptr& container, int box)
{
    const auto renderer = box_renderer(container, box);
    auto camera = renderer ? renderer->get_camera() : nullptr;
    // Any camera whose orthographic flag is 0 counts as absent, and every move is skipped.
    return camera && camera->orthographic != 0 ? camera : nullptr;
}

int ocontainer_tool_pan::press(const container_ptr& container, int box, double x, double y, int shift, int ctrl,
                               int click)
{
    last_x = x;
    last_y = y;
    apply_cursor(L"MOVE");
    return begin_drag(container, box, x, y, shift, ctrl, click);
}

void ocontainer_tool_pan::on_mouse_move(const container_ptr& container, int box, double x, double y, int, int)
{
    const auto camera = box_camera(container, box);
    if (!camera)
        return;
    double w = 0, h = 0;
    box_size(container, box, w, h);
    // Widths at or below 0.00001, including the 0 left by a missing container, would blow up the
    // division below.
    if (!(w > 0.00001))
        return;
    // Example: extent 200 in a 400 px box gives k 0.5, so a 10 px step moves the camera 5 world
    // units.
    const double k = camera->ortho_width / w;
    const double a = k * (x - last_x);
    const double b = k * (y - last_y);
    const auto& m = camera->get_local_matrix();
    // The x step goes along the axis in m[0], m[1] with its sign reversed. The y step goes along
    // the axis in m[4], m[5].
    camera->translation.x += m[4] * b - m[0] * a;
    camera->translation.y += m[5] * b - m[1] * a;
    camera_changed(container, *camera, 1);
    // moved records that the pointer really changed, which is what end_drag needs before it
    // propagates.
    if (x != last_x || y != last_y)
        moved = 1;
    last_x = x;
    last_y = y;
}

void ocontainer_tool_pan::end_drag(const container_ptr& container, int box, int cancelled)
{
    // needs_image 1: no propagation when the renderer shows no current image.
    finish_camera_drag(container, box, cancelled, L"POS|ROT", 1);
}

} // namespace vemi::viewer
