/*
 * Shows a magnifier on the box's renderer while the button is held. The press sets the zoom factor
 * and the scope point and hides the pointer. Moves follow the pointer, and the Up and Down keys
 * step the factor along a fixed ladder. end_drag hides the magnifier. Every change is made visible
 * by redisplaying the current page. The factor is a member, so it lasts from one drag to the next.
 */
#include "viewer/container/tools/ocontainer_tool_scope.h"

#include "graphics/renderer.h"

namespace vemi::viewer {

namespace {

constexpr int scope_icon_ids[9] = {1359, 1463, 1464, 1465, 1466, 1467, 1468, 1469, 1470};
// on_key_down compares key codes against these two values; any other key is ignored.
constexpr int key_up = 38;
constexpr int key_down = 40;

} // namespace

ocontainer_tool_scope::ocontainer_tool_scope(std::shared_ptr<application> app, std::wstring id_,
                                             std::wstring title_)
    : ocontainer_view_tool(std::move(app), std::move(id_), std::move(title_), L"DEFAULT")
{
    default_mouse_buttons = 2;
    // The scale 1.0 icon is loaded here, ahead of get_icon calls.
    cache_resource_icon(1.0, scope_icon_ids[0]);
}

ocontainer_tool_scope::~ocontainer_tool_scope() = default;

std::shared_ptr<platform::bitmap> ocontainer_tool_scope::get_icon(int kind, double display_scale)
{
    return get_resource_icon(scope_icon_ids, kind, display_scale);
}

// Matches exact values only, so 2 goes to 3, then 4, then 8, and 8 stays 8. A value off the ladder
// is returned unchanged.
double ocontainer_tool_scope::step_up(double f)
{
    if (f == 1.0)
        return 1.5;
    if (f == 1.5)
        return 2.0;
    if (f == 2.0)
        return 3.0;
    if (f == 3.0)
        return 4.0;
    if (f == 4.0)
        return 8.0;
    return f;
}

// 1.5 is the bottom: it and any value off the ladder come back unchanged. No key leads back to
// 1.0.
double ocontainer_tool_scope::step_down(double f)
{
    if (f == 8.0)
        return 4.0;
    if (f == 4.0)
        return 3.0;
    if (f == 3.0)
        return 2.0;
    if (f == 2.0)
        return 1.5;
    return f;
}

int ocontainer_tool_scope::press(const container_ptr& container, int box, double x, double y, int shift, int ctrl,
                                 int click)
{
    if (const auto renderer = box_renderer(container, box)) {
        // Zoom and point are both set before the redisplay, so the first frame already shows the
        // magnifier.
        renderer->set_scope_zoom(factor);
        renderer->set_scope_point(x, y);
        show_current_page(container, 1);
    }
    apply_cursor(L"NONE");
    begin_drag(container, box, x, y, shift, ctrl, click);
    // Returns 1 whatever begin_drag returned.
    return 1;
}

void ocontainer_tool_scope::on_mouse_move(const container_ptr& container, int box, double x, double y, int, int)
{
    if (const auto renderer = box_renderer(container, box)) {
        renderer->set_scope_point(x, y);
        show_current_page(container, 1);
    }
}

void ocontainer_tool_scope::on_key_down(const container_ptr& container, int box, int key, int, int)
{
    const auto renderer = box_renderer(container, box);
    if (!renderer || (key != key_up && key != key_down))
        return;
    // The new factor is stored even though it only reaches the renderer here, so the next press
    // reuses it.
    factor = key == key_up ? step_up(factor) : step_down(factor);
    renderer->set_scope_zoom(factor);
    show_current_page(container, 1);
}

void ocontainer_tool_scope::end_drag(const container_ptr& container, int box, int cancelled)
{
    // The magnifier is hidden before the redisplay, so the page comes back without it. The drag is
    // then finished even when there is no renderer.
    if (const auto renderer = box_renderer(container, box))
        renderer->hide_scope();
    show_current_page(container, 1);
    finish_drag(container, box, cancelled);
}

} // namespace vemi::viewer
