#pragma once

#include "viewer/container/tools/ocontainer_view_tool.h"

namespace vemi::viewer {

// "IMGTOOL_ROTATE": turns the orthographic camera of the box's renderer
// about the viewing axis, one degree a pixel of horizontal movement, the
// angle kept within 0 to 360 (cursor "ROTATE", no default shortcut).  A
// changed camera goes to the propagation group as "POS|ROT".
class ocontainer_tool_rotate : public ocontainer_view_tool
{
public:
    ocontainer_tool_rotate(std::shared_ptr<application> app, std::wstring id, std::wstring title);
    ~ocontainer_tool_rotate() override;

    std::shared_ptr<platform::bitmap> get_icon(int kind, double display_scale) override;
    int press(const container_ptr& container, int box, double x, double y, int shift, int ctrl, int click) override;
    void on_mouse_move(const container_ptr& container, int box, double x, double y, int shift, int ctrl) override;
    void end_drag(const container_ptr& container, int box, int cancelled) override;

    double last_x = 0;
    double last_y = 0;
};

} // namespace vemi::viewer
