#pragma once

#include <functional>
#include <memory>

namespace vemi::platform {

// Turns SIGTERM and SIGINT (what a desktop session, a service manager or a
// user's kill or Ctrl+C send) into a call on the GUI thread.
//
// The signal handler only writes the signal's number into a pipe, which is
// async-signal-safe; the event loop watches the pipe's other end and calls
// `on_signal` from whichever loop runs at the time, the nested loop of a
// modal run included.  The call comes once: after the first signal, another
// SIGTERM or SIGINT ends the process at once with that signal's default
// action (the program's shut-down hangs or takes too long).
//
// At most one object at a time.  Made and destroyed on the GUI thread while
// the platform application lives; the destructor gives both signals their
// earlier dispositions back.
class termination_signals
{
public:
    // The signal's number (SIGTERM or SIGINT).
    using handler = std::function<void(int signal_number)>;

    explicit termination_signals(handler on_signal);
    ~termination_signals();

    termination_signals(const termination_signals&) = delete;
    termination_signals& operator=(const termination_signals&) = delete;

    // Whether the handlers are in place (false when the pipe or the
    // handlers could not be made, or another object holds them).
    bool installed() const;

    struct impl;

private:
    std::unique_ptr<impl> m_impl;
};

} // namespace vemi::platform
