#pragma once

#include "platform/window_handle.h"

namespace vemi::platform {

// Limits the client width the user can size a top-level window to; 0
// removes a limit.  Nothing for a dead handle.  GUI thread.
void set_client_width_limits(window_handle w, int min_width, int max_width);

} // namespace vemi::platform
