/*
 * Turns the box's orthographic camera about z by the horizontal pointer movement, one degree per
 * pixel. The press resets moved and sets the "ROTATE" cursor. Each move wraps the angle into
 * 0..360, rebuilds the matrix and redraws. At the end a drag that moved is propagated as "POS|ROT"
 * when a current image exists.
 */
#include "viewer/container/tools/ocontainer_tool_rotate.h"

#include "graphics/camera.h"
#include "viewer/container/tools/ocontainer_tool_pan.h"

#include <cmath>

namespace vemi::viewer {

namespace {

constexpr int rotate_icon_ids[9] = {1444, 1445, 1446, 1447, 1448, 1449, 1450, 1451, 1452};

} // namespace

ocontainer_tool_rotate::ocontainer_tool_rotate(std::shared_ptr<application> app, std::wstring id_,
                                               std::wstring title_)
    : ocontainer_view_tool(std::move(app), std::move(id_), std::move(title_), L"ROTATE")
{
}

ocontainer_tool_rotate::~ocontainer_tool_rotate() = default;

std::shared_ptr<platform::bitmap> ocontainer_tool_rotate::get_icon(int kind, double display_scale)
{
    return get_resource_icon(rotate_icon_ids, kind, display_scale);
}

int ocontainer_tool_rotate::press(const container_ptr& container, int box, double x, double y, int shift, int ctrl,
                                  int click)
{
    last_x = x;
    last_y = y;
    moved = 0;
    apply_cursor(L"ROTATE");
    return begin_drag(container, box, x, y, shift, ctrl, click);
}

void ocontainer_tool_rotate::on_mouse_move(const container_ptr& container, int box, double x, double y, int, int)
{
    // Uses the pan tool's lookup, so only orthographic cameras turn.
    const auto camera = ocontainer_tool_pan::box_camera(container, box);
    if (!camera)
        return;
    double angle = camera->rotation.z + (x - last_x);
    // Exactly 0 and exactly 360 stay as they are.
    if (angle > 360 || angle < 0)
        angle -= std::floor(angle / 360) * 360;
    camera->rotation.z = angle;
    // The rotation changed, so the camera matrix is rebuilt before the redraw.
    camera_changed(container, *camera, 1);
    if (x != last_x)
        moved = 1;
    last_x = x;
    // last_y is stored but not used in the angle.
    last_y = y;
}

void ocontainer_tool_rotate::end_drag(const container_ptr& container, int box, int cancelled)
{
    // needs_image 1: no propagation without a current image.
    finish_camera_drag(container, box, cancelled, L"POS|ROT", 1);
}

} // namespace vemi::viewer
