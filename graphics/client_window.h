#pragma once

#include <memory>

namespace vemi::platform {
class dc;
}

namespace vemi::graphics {

// What the scene graph and the drawing driver need of a window of the window
// layer: its client rectangle and a device context on its client area for
// drawing outside a paint message.  The window layer's logic windows answer
// it; tests answer it with fakes.  GUI thread only.
class client_window
{
public:
    virtual ~client_window();

    // The client rectangle in pixels (x and y 0, then width and height);
    // answers 0, leaving the outputs alone, when there is no OS window.
    virtual int get_client_rect(double& x, double& y, double& width, double& height) const = 0;
    // A device context on the client area, valid until it is destroyed; what
    // is drawn into it reaches the window.  Null when there is no OS window.
    virtual std::unique_ptr<platform::dc> get_dc() = 0;
};

} // namespace vemi::graphics
