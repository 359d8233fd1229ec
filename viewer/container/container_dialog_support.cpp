/*
 * Guards text writes and reads on dialog controls: a null control, or one with no live window, is
 * skipped on write and reads as an empty string.
 */
#include "viewer/container/container_dialog_support.h"

#include "platform/control.h"

namespace vemi::viewer {

void set_control_window_text(platform::window* control, const std::wstring& text)
{
    if (control && control->is_window())
        control->set_text(text);
}

std::wstring control_window_text(platform::window* control)
{
    return control && control->is_window() ? control->get_text() : std::wstring();
}

} // namespace vemi::viewer
