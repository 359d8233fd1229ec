#pragma once

// The toolkit's warnings about drawing and windows, which are faults of ours:
// a painter begun on a device that another painter draws into, a window
// asked for something it cannot do.

#include <functional>
#include <string>
#include <string_view>

namespace vemi::platform {

// Whether a toolkit message is such a warning (its text names a painter, a
// paint device or engine, a widget or a backing store at its start).
bool is_drawing_warning(std::string_view text);

// Whether a toolkit message is the screenless display plugin's notice that
// it cannot raise a window or grab the input ("This plugin does not support
// ...") or the web engine's that it has no graphics device there: under the
// screenless plugin the watch drops these instead of printing them.
bool is_headless_display_notice(std::string_view text);

// Calls `watcher` with the text of every such warning, after the warning has
// gone where the toolkit's messages went before (standard error).  The
// watcher replaces the one before, which is answered; an empty one stops
// watching.  A warning may come on any thread, so the watcher must be
// callable from any.
using drawing_warning_watcher = std::function<void(const std::string&)>;
drawing_warning_watcher watch_drawing_warnings(drawing_warning_watcher watcher);

} // namespace vemi::platform
