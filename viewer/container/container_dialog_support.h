#pragma once

#include <memory>
#include <string>

namespace vemi {
class application;
class gui_dialog;
namespace platform {
class window;
}
} // namespace vemi

namespace vemi::viewer {

// What the container's modal windows share on their dialog side.

// Gives `dialog` (may be null) the general part of the application's theme
// and the application's icon, when there are.
void dress_container_dialog(const std::shared_ptr<application>& app, gui_dialog* dialog);

// The text of a control (nothing for a null or gone control).
void set_control_window_text(platform::window* control, const std::wstring& text);
std::wstring control_window_text(platform::window* control);

} // namespace vemi::viewer
