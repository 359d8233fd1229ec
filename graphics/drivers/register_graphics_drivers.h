#pragma once

#include <memory>

namespace vemi {
class application;
}

namespace vemi::graphics {

// Registers the drawing driver "GDIPLUS" in the application's graphic
// manager; answers the registration's answer (0 without a manager or when
// the name is taken).
int register_graphics_drivers(const std::shared_ptr<application>& app);

} // namespace vemi::graphics
