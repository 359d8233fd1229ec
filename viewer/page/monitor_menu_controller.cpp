/*
 * Defines the controller's virtual destructor out of line.
 */
#include "viewer/page/monitor_menu_controller.h"

namespace vemi {

monitor_menu_controller::~monitor_menu_controller() = default;

} // namespace vemi
