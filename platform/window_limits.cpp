/*
 * Sets a host widget's width limits from a handle; a negative minimum becomes 0 and a non-positive
 * maximum becomes Qt's unlimited width.
 */
#include "platform/window_limits.h"

#include "platform/host_widget.h"
#include "platform/window_registry.h"

#include <algorithm>

namespace vemi::platform {

void set_client_width_limits(window_handle w, int min_width, int max_width)
{
    host_widget* host = find_host(w);
    if (!host)
        return;
    host->setMinimumWidth(std::max(min_width, 0));
    host->setMaximumWidth(max_width > 0 ? max_width : QWIDGETSIZE_MAX);
}

} // namespace vemi::platform
