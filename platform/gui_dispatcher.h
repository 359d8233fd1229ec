#pragma once

// Private to the platform layer: the GUI thread's receiver of posted messages
// and the application's hooks as the rest of the layer reaches them.

#include "platform/message.h"

#include <QObject>

class QKeyEvent;

#include <functional>

namespace vemi::platform {

// Runs the application's pre-translate hook on a queued message; answers its
// result (0 when there is no application or no hook).  GUI thread.
int pre_translate(const message& msg);

// Asks for one call of the idle hook once the queue has been emptied.  GUI
// thread.
void arm_idle();

// Queues a call on the GUI thread, behind everything posted before it.  Any
// thread; answers false when there is no application.  `on_drop` runs (on
// whichever thread drops it) instead of `task` when the application ends
// before the task could run.
bool post_to_gui(std::function<void()> task, std::function<void()> on_drop = {});

// Gives a key press to the innermost dialog around the widget that has the
// keyboard; true when the dialog used it (Tab, Enter, Escape).  A widget
// whose property `keeps_dialog_keys_property` is true keeps them for itself
// and its children.  GUI thread.
bool handle_dialog_key(QObject* receiver, QKeyEvent* key);
inline constexpr const char* keeps_dialog_keys_property = "vemi_keeps_dialog_keys";

// Whether a queued call waits for the GUI thread, or input arrived since the
// loop was last idle.  Any thread.
bool messages_waiting_now();

} // namespace vemi::platform
