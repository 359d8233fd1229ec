#pragma once

#include "viewer/container/tools/ocontainer_view_tool.h"

namespace vemi::graphics {
class slider;
}

namespace vemi::viewer {

// "IMGTOOL_SLIDER": drags the thumb of the container's vertical page slider;
// a press on the track first moves the thumb centre under the pointer.  The
// container starts it itself for a left press on the slider; it has no
// shortcut entry, no icon and no hover cursor, and never marks the click as
// used.
class ocontainer_tool_slider : public ocontainer_view_tool
{
public:
    ocontainer_tool_slider(std::shared_ptr<application> app, std::wstring id, std::wstring title);
    ~ocontainer_tool_slider() override;

    // 0 (nothing started) unless the press is on the thumb or on the track of
    // the container's visible page slider.
    int press(const container_ptr& container, int box, double x, double y, int shift, int ctrl, int click) override;
    void on_mouse_move(const container_ptr& container, int box, double x, double y, int shift, int ctrl) override;

    // The value that puts the thumb centre at `p` along a slider (0 at its
    // centre), clamped to its range; false when the slider leaves no room to
    // move the thumb.
    static bool value_at(const graphics::slider& s, double thumb_height, double p, double& value);

    double grab_offset = 0;
    std::weak_ptr<graphics::slider> slider;
};

} // namespace vemi::viewer
