#pragma once

#include <string>

namespace vemi::platform {
class window;
}

namespace vemi::viewer {

// What the container's modal windows share on their dialog side.

// The text of a control (nothing for a null or gone control).
void set_control_window_text(platform::window* control, const std::wstring& text);
std::wstring control_window_text(platform::window* control);

} // namespace vemi::viewer
