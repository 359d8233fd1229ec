#pragma once

#include "core/object.h"
#include "graphics/client_window.h"

#include <memory>

namespace vemi::graphics {

// The image container window: shows the image boxes of one container and
// dispatches mouse and keyboard events to responders, passing itself as the
// target.  Declared here with only the operations the responders call; the
// image container fills it in.  GUI thread only.
class container_wnd : public base, public client_window
{
public:
    explicit container_wnd(std::shared_ptr<application> app);
    ~container_wnd() override;

    // A responder took a press (view_index -1 for none; x, y pixels in the
    // image box, y down; click 0 press, 3 double click).
    virtual void on_tool_press(int view_index, double x, double y, int shift, int ctrl, int click) = 0;
    // Forgets the captured responder and the active tool.
    virtual int release_tool(int view_index) = 0;
};

} // namespace vemi::graphics
