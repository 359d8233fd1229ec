#pragma once

#include <memory>

namespace vemi::platform {
class bitmap;
}

namespace vemi::graphics {

class client_window;

// What a driver context is made for: a window's client area, or a bitmap
// when there is no window.
struct render_target
{
    std::shared_ptr<client_window> window; // the logic window drawn into
    client_window* handle = nullptr;       // its client area; not owned, must outlive the context
    std::shared_ptr<platform::bitmap> bitmap;
};

} // namespace vemi::graphics
