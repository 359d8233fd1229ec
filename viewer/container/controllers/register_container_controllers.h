#pragma once

#include <memory>

namespace vemi {
class application;
}

namespace vemi::viewer {

// Registers the container controller types with the application's graphic
// manager (start-up, after the renderer types): "2D CONTROLLER", then
// "MAMMO CONTROLLER".  Nothing happens without a graphic manager.
void register_container_controller_types(const std::shared_ptr<application>& app);

} // namespace vemi::viewer
