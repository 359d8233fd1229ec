/*
 * Defines the client window interface's virtual destructor out of line.
 */
#include "graphics/client_window.h"

namespace vemi::graphics {

// Virtual, so a concrete window is destroyed fully through a client_window pointer.
client_window::~client_window() = default;

} // namespace vemi::graphics
