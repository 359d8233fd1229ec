#pragma once

#include "viewer/container/tools/ocontainer_view_tool.h"

namespace vemi::viewer {

// "IMGTOOL_FRAME": a horizontal drag seeks through the frames of the
// multi-frame image or the video shown in the box, 60 % of the box width
// spanning the whole sequence from where the press found it.  A playing box
// is paused at the press and resumes at a left release only.  No default
// shortcut, no hover cursor; never marks the click as used.
class ocontainer_tool_frame : public ocontainer_view_tool
{
public:
    ocontainer_tool_frame(std::shared_ptr<application> app, std::wstring id, std::wstring title);
    ~ocontainer_tool_frame() override;

    std::shared_ptr<platform::bitmap> get_icon(int kind, double display_scale) override;
    // Not a double click; the box shows frames that are all loaded.
    int accepts_press(const container_ptr& container, int box, int reserved, double x, double y, int click) override;
    int press(const container_ptr& container, int box, double x, double y, int shift, int ctrl, int click) override;
    void on_mouse_move(const container_ptr& container, int box, double x, double y, int shift, int ctrl) override;
    void on_left_button_up(const container_ptr& container, int box, double x, double y, int shift, int ctrl) override;

    double press_x = 0;
    int was_playing = 0;
    // Position / duration at the press; -1.0 when unusable.
    double start_fraction = -1.0;
};

} // namespace vemi::viewer
