#pragma once

#include "viewer/container/tools/ocontainer_view_tool.h"

namespace vemi::viewer {

// "IMGTOOL_ZOOM": scales the extent of the box's orthographic camera from
// the press point: f = trunc(4 |dy|) / box height + 1, inverted when the
// pointer is above the press row (the picture grows); the camera position
// stays (default Alt + right button, cursor "ZOOM").  A changed extent goes
// to the propagation group as "FOV".
class ocontainer_tool_zoom : public ocontainer_view_tool
{
public:
    ocontainer_tool_zoom(std::shared_ptr<application> app, std::wstring id, std::wstring title);
    ~ocontainer_tool_zoom() override;

    std::shared_ptr<platform::bitmap> get_icon(int kind, double display_scale) override;
    int press(const container_ptr& container, int box, double x, double y, int shift, int ctrl, int click) override;
    void on_mouse_move(const container_ptr& container, int box, double x, double y, int shift, int ctrl) override;
    void end_drag(const container_ptr& container, int box, int cancelled) override;

    double press_x = 0;
    double press_y = 0;
    double saved_extent = 0;
    // 1 when the press found an orthographic camera.
    int has_saved = 0;
};

} // namespace vemi::viewer
