#pragma once

#include <memory>

namespace vemi {

class application;
class oapplication;

// Fills the application's two monitor configurations from the system
// settings (the second, then the first; from the displays alone without
// settings), gives the first monitor of the first configuration the page
// "VIEWER" when it lacks it, opens the frame of every active monitor of that
// list (the first as the primary frame inside the main view, the others as
// secondary frames) and makes the first active one current.  Answers the
// number of frames opened.  GUI thread, during start-up, before the page
// types are registered.
int open_monitor_windows(const std::shared_ptr<application>& app);

} // namespace vemi
