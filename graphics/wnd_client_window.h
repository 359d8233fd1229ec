#pragma once

#include "graphics/client_window.h"

#include <memory>

namespace vemi {
class wnd;
}

namespace vemi::graphics {

// A logic window of the window layer seen as a client_window: its client
// rectangle and a device context on the client area of its dialog's OS
// window.  The window layer cannot name graphics (it lies below it), so the
// scene graph reaches its windows through this adapter.
//
// Holds the window weakly: the adapter never keeps a window alive, and once
// the window (or its OS window) is gone it answers 0 and a null dc.  GUI
// thread only.
class wnd_client_window final : public client_window
{
public:
    explicit wnd_client_window(const std::shared_ptr<wnd>& window);
    ~wnd_client_window() override;

    int get_client_rect(double& x, double& y, double& width, double& height) const override;
    // A dc on the dialog's client area outside painting; what is drawn into
    // it reaches the window when the dc is destroyed.
    std::unique_ptr<platform::dc> get_dc() override;

    std::shared_ptr<wnd> get_window() const { return m_window.lock(); }

private:
    std::weak_ptr<wnd> m_window;
};

} // namespace vemi::graphics
