#pragma once

#include "graphics/containers/ocontainer_tool.h"

#include <list>
#include <memory>
#include <string>

namespace vemi::graphics {
class camera;
class renderer;
} // namespace vemi::graphics

namespace vemi::viewer {

class ocontainer_wnd;

// The common part of the container tools: what every tool of the "2D"
// support set does at a release, the hover cursor, the end of a drag and the
// container operations they share.  The drag itself (press, move, keys) is
// each tool's own.  One object serves every container; GUI thread only.
class ocontainer_view_tool : public graphics::ocontainer_tool
{
public:
    // `hover_cursor`: the cursor shown over a box while the tool is the
    // container's current tool (empty: none).
    ocontainer_view_tool(std::shared_ptr<application> app, std::wstring id, std::wstring title,
                         std::wstring hover_cursor);
    ~ocontainer_view_tool() override;

    // Every press but a double click.
    int accepts_press(const container_ptr& container, int box, int reserved, double x, double y, int click) override;
    // The first release of any button ends the drag.
    void on_left_button_up(const container_ptr& container, int box, double x, double y, int shift, int ctrl) override;
    void on_right_button_up(const container_ptr& container, int box, double x, double y, int shift, int ctrl) override;
    void on_middle_button_up(const container_ptr& container, int box, double x, double y, int shift,
                             int ctrl) override;
    // The hover cursor; 1 when it exists.
    int on_set_cursor(const container_ptr& container, int box, double x, double y, int shift, int ctrl) override;
    // The common end steps (finish_drag).
    void end_drag(const container_ptr& container, int box, int cancelled) override;
    // The older name of the end of a drag.
    void release(const container_ptr& container, int box, int cancelled) override { end_drag(container, box, cancelled); }

    // The image container behind `container` (null for another kind).
    static ocontainer_wnd* as_image_container(const container_ptr& container);
    // The renderer of `box` (empty when none).
    static std::shared_ptr<graphics::renderer> box_renderer(const container_ptr& container, int box);
    // Width and height of `box` (0 outside the grid).
    static void box_size(const container_ptr& container, int box, double& width, double& height);
    // Shows the container's current page again (mode 0: changed boxes, 1:
    // all).
    static void show_current_page(const container_ptr& container, int mode);
    // When the container has a propagation group: the group takes `keys`
    // ("WL", "POS|ROT", "FOV") from `source` to the containers that follow
    // this one.
    static void propagate(const container_ptr& container, const std::shared_ptr<graphics::renderer>& source,
                          const std::wstring& keys);
    // The end of a camera drag: when it changed something and the box's
    // renderer shows an image (any renderer with `needs_image` 0), `keys`
    // go to the propagation group; then the common end steps.
    void finish_camera_drag(const container_ptr& container, int box, int cancelled, const std::wstring& keys,
                            int needs_image);
    // After a camera change: its matrix recomputed (`update_matrix`), the
    // renderer told to rebuild its projection, the whole page shown again.
    static void camera_changed(const container_ptr& container, graphics::camera& camera, int update_matrix);

    std::wstring hover_cursor;
};

} // namespace vemi::viewer
