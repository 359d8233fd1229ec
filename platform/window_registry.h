#pragma once

// Private to the platform layer: the table of live windows by handle, and the
// count of running message handlers.

#include "platform/window_handle.h"

namespace vemi::platform {

class host_widget;

// Gives a new host its handle (never one given before).  GUI thread.
window_handle register_host(host_widget* host);
// The handle dies: lookups answer "none" from now on.  GUI thread.
void unregister_host(window_handle h);

// The live host of a handle; null for a stale or empty handle.  The lookup
// may run on any thread, but only the GUI thread may use the host.
host_widget* find_host(window_handle h);
// Whether a handle names a live window.  Any thread.
bool host_alive(window_handle h);

// Number of messages (and hooks) being handled on the GUI thread right now;
// widgets are deleted later rather than under a running handler.
int dispatch_depth();

// Counts a running handler for dispatch_depth while it lives.  GUI thread.
struct dispatch_scope
{
    dispatch_scope();
    ~dispatch_scope();
    dispatch_scope(const dispatch_scope&) = delete;
    dispatch_scope& operator=(const dispatch_scope&) = delete;
};

} // namespace vemi::platform
