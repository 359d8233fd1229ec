#pragma once

#include "viewer/container/tools/ocontainer_view_tool.h"

namespace vemi::viewer {

// "IMGTOOL_WINDOW_LEVEL": a horizontal drag changes the window width of the
// image shown in the box, a vertical drag its centre (default Alt + left
// button, cursor "LUT").  Monochrome frames: each pixel changes the width by
// |2 W / box width| and the centre by |2 C / box height|, at least 0.001;
// colour frames: 127.5 / box width and 128 / box height a pixel.  The values
// are written as computed (no clamping) as the image's explicit window.
class ocontainer_tool_window_level : public ocontainer_view_tool
{
public:
    static constexpr int event_view_state_changed = 2822;

    ocontainer_tool_window_level(std::shared_ptr<application> app, std::wstring id, std::wstring title);
    ~ocontainer_tool_window_level() override;

    std::shared_ptr<platform::bitmap> get_icon(int kind, double display_scale) override;
    int press(const container_ptr& container, int box, double x, double y, int shift, int ctrl, int click) override;
    void on_mouse_move(const container_ptr& container, int box, double x, double y, int shift, int ctrl) override;
    // A changed window goes to the propagation group ("WL"); 2822, then the
    // common end steps.  A cancelled drag keeps the window reached.
    void end_drag(const container_ptr& container, int box, int cancelled) override;

    double last_x = 0;
    double last_y = 0;
};

} // namespace vemi::viewer
