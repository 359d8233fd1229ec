#pragma once

// Counts the host callbacks of toolbar widget windows: a world resets it,
// a widget window is given count_host_call as its host callback.

#include "graphics/toolbar_widget_wnd.h"

namespace vemi::widget_testing {

inline int host_calls = 0;
inline void count_host_call(toolbar_widget_wnd&) { ++host_calls; }

} // namespace vemi::widget_testing
