#pragma once

#include <functional>
#include <memory>

namespace vemi {

class application;
class base_wnd;
struct export_options;

// Runs the export options window modally over `parent` on a copy of
// `options` and copies the choice back: non-zero when the user confirmed.
// The window that edits the options registers itself here; without one the
// export and disc commands of an area do nothing.  GUI thread only.
using export_options_runner = std::function<int(const std::shared_ptr<application>& app,
                                                const std::shared_ptr<base_wnd>& parent, export_options& options)>;
export_options_runner& export_options_window();

} // namespace vemi
