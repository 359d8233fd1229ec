#pragma once

#include "viewer/container/tools/ocontainer_view_tool.h"

namespace vemi::graphics {
class camera;
}

namespace vemi::viewer {

// "IMGTOOL_PAN": moves the orthographic camera of the box's renderer with
// the pointer, extent / box width world units a pixel along the camera's own
// axes (default right button, cursor "MOVE").  A changed camera goes to the
// propagation group as "POS|ROT".
class ocontainer_tool_pan : public ocontainer_view_tool
{
public:
    ocontainer_tool_pan(std::shared_ptr<application> app, std::wstring id, std::wstring title);
    ~ocontainer_tool_pan() override;

    std::shared_ptr<platform::bitmap> get_icon(int kind, double display_scale) override;
    int press(const container_ptr& container, int box, double x, double y, int shift, int ctrl, int click) override;
    void on_mouse_move(const container_ptr& container, int box, double x, double y, int shift, int ctrl) override;
    void end_drag(const container_ptr& container, int box, int cancelled) override;

    // The orthographic camera of the box's renderer; empty without renderer
    // or for another projection.
    static std::shared_ptr<graphics::camera> box_camera(const container_ptr& container, int box);

    double last_x = 0;
    double last_y = 0;
};

} // namespace vemi::viewer
