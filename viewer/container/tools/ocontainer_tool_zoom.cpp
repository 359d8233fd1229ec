/*
 * Scales the extent of the box's orthographic camera during a vertical drag. The press stores the
 * extent it finds, so every move scales that saved value rather than the previous result. Dragging
 * down multiplies the extent and dragging up divides it. The camera is redrawn without rebuilding
 * its matrix, and a drag that moved is propagated as "FOV" at the end.
 */
#include "viewer/container/tools/ocontainer_tool_zoom.h"

#include "graphics/camera.h"
#include "viewer/container/tools/ocontainer_tool_pan.h"

#include <cmath>

namespace vemi::viewer {

namespace {

constexpr int zoom_icon_ids[9] = {1453, 1454, 1455, 1456, 1457, 1458, 1459, 1460, 1461};

} // namespace

ocontainer_tool_zoom::ocontainer_tool_zoom(std::shared_ptr<application> app, std::wstring id_, std::wstring title_)
    : ocontainer_view_tool(std::move(app), std::move(id_), std::move(title_), L"ZOOM")
{
    default_modifiers = 4;
    default_mouse_buttons = 2;
}

ocontainer_tool_zoom::~ocontainer_tool_zoom() = default;

std::shared_ptr<platform::bitmap> ocontainer_tool_zoom::get_icon(int kind, double display_scale)
{
    return get_resource_icon(zoom_icon_ids, kind, display_scale);
}

int ocontainer_tool_zoom::press(const container_ptr& container, int box, double x, double y, int shift, int ctrl,
                                int click)
{
    press_x = x;
    press_y = y;
    // Cleared first, so a press without an orthographic camera leaves every move inert.
    has_saved = 0;
    if (const auto camera = ocontainer_tool_pan::box_camera(container, box)) {
        saved_extent = camera->ortho_width;
        has_saved = 1;
    }
    apply_cursor(L"ZOOM");
    return begin_drag(container, box, x, y, shift, ctrl, click);
}

void ocontainer_tool_zoom::on_mouse_move(const container_ptr& container, int box, double, double y, int, int)
{
    if (!has_saved)
        return;
    const auto camera = ocontainer_tool_pan::box_camera(container, box);
    if (!camera)
        return;
    double w = 0, h = 0;
    box_size(container, box, w, h);
    if (!(h > 0))
        return;
    // Example: box height 400, pointer 50 px below the press gives t 200 and f 1.5, so extent 100
    // becomes 150. At 50 px above, f is 1/1.5 and the extent becomes about 66.7.
    const double t = (y - press_y) * 4;
    if (y != press_y)
        moved = 1;
    // Truncation makes moves under a quarter pixel leave the factor at exactly 1.
    const double n = std::trunc(std::fabs(t));
    double f = n / h + 1;
    if (t < 0)
        f = 1 / f;
    camera->ortho_width = saved_extent * f;
    // update_matrix 0: only the extent changed, so the matrix is not rebuilt.
    camera_changed(container, *camera, 0);
}

void ocontainer_tool_zoom::end_drag(const container_ptr& container, int box, int cancelled)
{
    // The extent goes on also without a current image.
    finish_camera_drag(container, box, cancelled, L"FOV", 0);
}

} // namespace vemi::viewer
