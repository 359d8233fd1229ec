#pragma once

// Driving the GUI thread's loop from a test: the message pump, and running
// something once the next (modal) loop runs.  The
// test program's one platform application must exist.

#include "support/message_pump.h"

#include <QTimer>

#include <functional>

namespace vemi::testing {

// Runs `action` on the GUI thread once the next loop (a modal run's) runs.
inline void soon(std::function<void()> action)
{
    QTimer::singleShot(0, [a = std::move(action)] { a(); });
}

} // namespace vemi::testing
