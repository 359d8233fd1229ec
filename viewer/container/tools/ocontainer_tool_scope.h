#pragma once

#include "viewer/container/tools/ocontainer_view_tool.h"

namespace vemi::viewer {

// "IMGTOOL_SCOPE": while the button is held, the box's renderer shows a
// magnifier centred on the pointer (default right button; hover cursor
// "DEFAULT", no pointer while dragging).  Up and Down during a drag step the
// factor through 1.5, 2, 3, 4 and 8; the factor is kept across drags and
// shared by every container.  Changes no stored value.
class ocontainer_tool_scope : public ocontainer_view_tool
{
public:
    ocontainer_tool_scope(std::shared_ptr<application> app, std::wstring id, std::wstring title);
    ~ocontainer_tool_scope() override;

    std::shared_ptr<platform::bitmap> get_icon(int kind, double display_scale) override;
    int press(const container_ptr& container, int box, double x, double y, int shift, int ctrl, int click) override;
    void on_mouse_move(const container_ptr& container, int box, double x, double y, int shift, int ctrl) override;
    void on_key_down(const container_ptr& container, int box, int key, int shift, int ctrl) override;
    // Hides the magnifier and shows the page again, then the common end.
    void end_drag(const container_ptr& container, int box, int cancelled) override;

    // The next step up (Up arrow) or down (Down arrow) of `factor`; other
    // values stay.
    static double step_up(double factor);
    static double step_down(double factor);

    double factor = 2.0;
};

} // namespace vemi::viewer
