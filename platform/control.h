#pragma once

#include "platform/control_messages.h"
#include "platform/window.h"

#include <string>
#include <string_view>

namespace vemi::platform {

// A standard control: a child window of one of the standard classes
// (static, button, edit, list box, scroll bar, trackbar, progress bar, month
// calendar, date-time picker).  The class's processing stays with the OS
// window: an object that takes the window over (window::subclass) gets it as
// its default processing.  Controls speak to their parent through
// notifications, draw, measure, colour and notify messages, each first
// reflected to the control itself (number + wm::reflect_base); one the
// control handles never reaches the parent.  GUI thread only.
class control : public window
{
public:
    // Creates the control inside `parent` at `position` (parent's client
    // pixels).  False for an unknown class, a dead parent, or when this
    // object already has a window.
    bool create_control(std::wstring_view class_name, const std::wstring& text, std::uint32_t style,
                        const rect& position, window_handle parent, int id, std::uint32_t ex_style = 0);

    // The control's class processing of a message, as a message sent to it
    // (the window object's handler included).
    lresult send_message(std::uint32_t number, wparam w = 0, lparam l = 0);
};

// The parent-side half of a control's notification: sends (number, w, l)
// first to `control` reflected; when the control handles it, answers its
// result; otherwise sends it to the control's parent and answers that.
lresult notify_parent(window_handle control, std::uint32_t number, wparam w, lparam l);

// The window scroll bar `bar` (sb_horz, sb_vert) of a list box with
// ws::hscroll / ws::vscroll: its range, page and position.  False for a
// window without one.
bool get_scroll_info(window_handle w, int bar, scroll_info& info);
// Moves its thumb (clamped to the range); answers the previous position.
int set_scroll_pos(window_handle w, int bar, int pos, bool redraw);

// Sends a message to a window and answers the result (GUI thread; 0 for a
// dead handle).  Convenience over send().
lresult send_message(window_handle target, std::uint32_t number, wparam w = 0, lparam l = 0);

} // namespace vemi::platform
