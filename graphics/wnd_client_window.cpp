/*
 * Adapts a weakly held logic window to client_window. Each call locks the window and answers 0 or
 * null once it is gone; otherwise it forwards to the window.
 */
#include "graphics/wnd_client_window.h"

#include "gui/mfc_dialog.h"
#include "gui/wnd.h"
#include "platform/dc.h"

namespace vemi::graphics {

wnd_client_window::wnd_client_window(const std::shared_ptr<wnd>& window) : m_window(window) {}

wnd_client_window::~wnd_client_window() = default;

int wnd_client_window::get_client_rect(double& x, double& y, double& width, double& height) const
{
    auto window = m_window.lock();
    wnd_rect r;
    if (!window || !window->get_client_rect(r))
        return 0;
    x = r.x;
    y = r.y;
    width = r.width;
    height = r.height;
    return 1;
}

std::unique_ptr<platform::dc> wnd_client_window::get_dc()
{
    auto window = m_window.lock();
    if (!window || !window->is_window())
        return nullptr;
    // The dc comes from the dialog's platform window, not from the logic window itself.
    return window->get_dialog()->platform::window::get_dc();
}

} // namespace vemi::graphics
