#pragma once

#include "platform/window_handle.h"

namespace vemi::platform {

// Tab from the control `from` (or the window holding it): the focus moves
// to the next (or previous) tab stop in the order of the outermost dialog
// that `from` belongs to through DS_CONTROL child dialogs, whose controls
// take their place in their parent's order.  GUI thread.
void tab_from(window_handle from, bool backward);

} // namespace vemi::platform
