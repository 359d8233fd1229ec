#pragma once

#include <memory>

namespace vemi {
class application;
class base_wnd;
} // namespace vemi

namespace vemi::graphics {
class container_wnd;
}

// How the graphic manager comes to make image containers in windows
// (ocontainer_wnd_mfc.cpp).  GUI thread only.
namespace vemi::viewer {

// The graphic manager's container factory: a container inside `parent`
// (without controller until one is given), initialised.
std::shared_ptr<graphics::container_wnd> create_ocontainer_wnd_mfc(const std::shared_ptr<application>& app,
                                                                  const std::shared_ptr<base_wnd>& parent,
                                                                  int options);
// Makes create_ocontainer_wnd_mfc the graphic manager's container factory
// (before the application makes its graphic manager).
void install_container_window_factory();

} // namespace vemi::viewer
