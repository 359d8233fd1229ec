#pragma once

#include "platform/message.h"
#include "platform/window_handle.h"

#include <cstdint>

// Messages between threads and windows.
//
// Threads: both functions may be called from any thread while the
// application object exists.  Messages reach their window on the GUI thread.
namespace vemi::platform {

// Queues a message for the window.  Messages posted to one window arrive in
// the order they were posted, each after the application's pre-translate
// hook.  Answers false when the handle names no live window or there is no
// application.  A window destroyed before its messages arrive never sees
// them: they are dropped.
bool post(window_handle target, std::uint32_t number, wparam w, lparam l);

// Delivers a message and answers the handler's result.  On the GUI thread
// the handler is called directly; from another thread the caller blocks until
// the GUI thread has handled it.  Answers 0 when the window does not exist (or
// no longer exists when the message would be delivered), or when the
// application ends before delivering it.  A worker must not send while the GUI
// thread waits for that worker.
lresult send(window_handle target, std::uint32_t number, wparam w, lparam l);

// Sends WM_COMMAND with (id, notification code) and the sending control.
inline lresult send_command(window_handle target, int id, int code, window_handle from)
{
    return send(target, wm::command, make_wparam(id, code), lparam(from.value));
}

} // namespace vemi::platform
