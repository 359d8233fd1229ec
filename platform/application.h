#pragma once

#include "platform/message.h"

#include <functional>
#include <memory>

namespace vemi::platform {

// The GUI application: the toolkit's application object, the message loop and
// its two hooks.  Exactly one may exist at a time; the thread that constructs
// it becomes the GUI thread.  Windows, timers and the other GUI facilities need
// it; it must outlive them.
//
// Threads: `quit` and `is_gui_thread` may be called from any thread, the rest
// on the GUI thread only.
class application
{
public:
    // Called for every queued message (input, timer ticks, posted messages)
    // before its window sees it; a non-zero answer means the hook handled it
    // and the window never sees it.
    using pre_translate_hook = std::function<int(const message&)>;
    // Called when the message queue has been emptied.
    using idle_hook = std::function<void()>;

    // argc and argv must outlive the object (the toolkit keeps them).
    application(int& argc, char** argv);
    ~application();

    application(const application&) = delete;
    application& operator=(const application&) = delete;

    // The live application, or null.
    static application* instance();

    // Runs the message loop until `quit`; answers the code given to it.
    int run();
    // Ends the innermost running loop with this code (from another thread:
    // after the messages already queued).  Asked before `run`, it makes the
    // next `run` answer at once.
    void quit(int exit_code);

    // Delivers what is waiting in the queue now and returns; for work that
    // must let windows repaint between long steps.
    void process_pending_messages();

    void set_pre_translate_hook(pre_translate_hook hook);
    void set_idle_hook(idle_hook hook);

    static bool is_gui_thread();

    struct impl;

private:
    std::unique_ptr<impl> m_impl;
};

// While one lives, the calls and messages posted to the GUI thread wait and
// the windows' timer ticks are skipped; when the last one ends, the calls kept
// back are queued again in the order they came.  For a nested loop that must
// deliver only the toolkit's own work (an embedded engine's answer).  GUI
// thread.
class message_hold
{
public:
    message_hold();
    ~message_hold();
    message_hold(const message_hold&) = delete;
    message_hold& operator=(const message_hold&) = delete;
};

} // namespace vemi::platform
