#pragma once

// Private to the platform layer: the processing of a standard control class,
// kept with the OS window (a host widget) whichever window object handles
// the window's messages, as a desktop window class's procedure is.

#include "platform/message.h"

#include <memory>
#include <optional>
#include <string_view>

namespace vemi::platform {

class dc;
class host_widget;

class control_behaviour
{
public:
    virtual ~control_behaviour();
    // The class's processing of a message that the window object passed to
    // its default processing; nothing to fall through to the plain window
    // default.  May destroy the window.
    virtual std::optional<lresult> handle(host_widget& host, message& msg) = 0;
    // The window's text was set from outside (set_text).
    virtual void text_changed(host_widget& /*host*/) {}
    // The window got its size or font; children widgets follow.
    virtual void layout(host_widget& /*host*/) {}

protected:
    // Draws the control into the paint dc (WM_PAINT).
    virtual void paint(host_widget& /*host*/, dc& /*d*/) {}
    // The answers every self-drawn control gives: WM_ERASEBKGND 1 (the paint
    // covers everything), WM_PAINT through paint(); nothing for the rest.
    std::optional<lresult> handle_painting(host_widget& host, message& msg);
};

// The processing of a standard class (names compare case-insensitively);
// null for an unknown class.
std::unique_ptr<control_behaviour> make_control_behaviour(std::wstring_view class_name, host_widget& host);

// Each class's maker (one per control source file).
std::unique_ptr<control_behaviour> make_button_behaviour(host_widget& host);
std::unique_ptr<control_behaviour> make_static_behaviour(host_widget& host);
std::unique_ptr<control_behaviour> make_edit_behaviour(host_widget& host);
std::unique_ptr<control_behaviour> make_list_box_behaviour(host_widget& host);
std::unique_ptr<control_behaviour> make_scroll_bar_behaviour(host_widget& host);
std::unique_ptr<control_behaviour> make_trackbar_behaviour(host_widget& host);
std::unique_ptr<control_behaviour> make_progress_behaviour(host_widget& host);
std::unique_ptr<control_behaviour> make_month_calendar_behaviour(host_widget& host);
std::unique_ptr<control_behaviour> make_date_time_behaviour(host_widget& host);

// Helpers the control classes share.
// The font a control draws with: the WM_SETFONT font, else the GUI default.
struct font;
font control_font(const host_widget& host);
// Sends WM_COMMAND (id, code) from the control to its parent, reflected first.
lresult notify_command(host_widget& host, int code);
// Sends a WM_NOTIFY record (whose header the helper fills) to the parent,
// reflected first.
struct notify_header;
lresult notify_record(host_widget& host, notify_header& header, int code);
// The brush colour a parent answers to WM_CTLCOLOR* for the control (the
// dc's text and background colours as the parent left them), or nothing.
std::optional<std::uint32_t> ask_control_colour(host_widget& host, std::uint32_t number, dc& d);

} // namespace vemi::platform
