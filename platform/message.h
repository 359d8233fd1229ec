#pragma once

#include "platform/geometry.h"
#include "platform/window_handle.h"

#include <cstdint>

// Window messages: the record a window's handler receives and the message
// numbers the program relies on.  The numbers, the packing of the two words
// and the order in which messages arrive follow the desktop conventions the
// program was designed against, because code above this layer compares them
// directly (0x7FFF for posted worker messages, WM_SIZE before anything is
// painted, WM_DESTROY while the handle is still valid, ...).
namespace vemi::platform {

class dc;

using wparam = std::uintptr_t;
using lparam = std::intptr_t;
using lresult = std::intptr_t;

namespace wm {
constexpr std::uint32_t create = 0x0001;
constexpr std::uint32_t destroy = 0x0002;
constexpr std::uint32_t size = 0x0005;
constexpr std::uint32_t activate = 0x0006;
constexpr std::uint32_t set_focus = 0x0007;
constexpr std::uint32_t kill_focus = 0x0008;
constexpr std::uint32_t enable = 0x000A;
constexpr std::uint32_t paint = 0x000F;
constexpr std::uint32_t close = 0x0010;
constexpr std::uint32_t quit = 0x0012;
constexpr std::uint32_t erase_background = 0x0014;
constexpr std::uint32_t cancel_mode = 0x001F;
constexpr std::uint32_t set_cursor = 0x0020;
constexpr std::uint32_t mouse_activate = 0x0021;
constexpr std::uint32_t next_dialog_control = 0x0028;
constexpr std::uint32_t draw_item = 0x002B;
constexpr std::uint32_t measure_item = 0x002C;
constexpr std::uint32_t delete_item = 0x002D;
constexpr std::uint32_t set_font = 0x0030;
constexpr std::uint32_t get_font = 0x0031;
constexpr std::uint32_t notify = 0x004E;
constexpr std::uint32_t set_icon = 0x0080;
constexpr std::uint32_t nc_paint = 0x0085;
constexpr std::uint32_t get_dialog_code = 0x0087;
constexpr std::uint32_t key_down = 0x0100;
constexpr std::uint32_t key_up = 0x0101;
constexpr std::uint32_t char_ = 0x0102;
constexpr std::uint32_t sys_key_down = 0x0104;
constexpr std::uint32_t sys_key_up = 0x0105;
constexpr std::uint32_t sys_char = 0x0106;
constexpr std::uint32_t init_dialog = 0x0110;
constexpr std::uint32_t command = 0x0111;
constexpr std::uint32_t sys_command = 0x0112;
constexpr std::uint32_t timer = 0x0113;
constexpr std::uint32_t hscroll = 0x0114;
constexpr std::uint32_t vscroll = 0x0115;
constexpr std::uint32_t ctl_color_msgbox = 0x0132;
constexpr std::uint32_t ctl_color_edit = 0x0133;
constexpr std::uint32_t ctl_color_listbox = 0x0134;
constexpr std::uint32_t ctl_color_button = 0x0135;
constexpr std::uint32_t ctl_color_dialog = 0x0136;
constexpr std::uint32_t ctl_color_scrollbar = 0x0137;
constexpr std::uint32_t ctl_color_static = 0x0138;
constexpr std::uint32_t mouse_move = 0x0200;
constexpr std::uint32_t left_button_down = 0x0201;
constexpr std::uint32_t left_button_up = 0x0202;
constexpr std::uint32_t left_button_double_click = 0x0203;
constexpr std::uint32_t right_button_down = 0x0204;
constexpr std::uint32_t right_button_up = 0x0205;
constexpr std::uint32_t right_button_double_click = 0x0206;
constexpr std::uint32_t middle_button_down = 0x0207;
constexpr std::uint32_t middle_button_up = 0x0208;
constexpr std::uint32_t middle_button_double_click = 0x0209;
constexpr std::uint32_t mouse_wheel = 0x020A;
constexpr std::uint32_t capture_changed = 0x0215;
constexpr std::uint32_t mouse_hover = 0x02A1;
constexpr std::uint32_t mouse_leave = 0x02A3;
constexpr std::uint32_t user = 0x0400;
// A notification, draw, measure, colour or notify message reflected back to
// the control it concerns: the original number plus this base.
constexpr std::uint32_t reflect_base = 0x2000;
// The message that workers post to a window (`post` of the logic windows).
constexpr std::uint32_t wnd_post_message = 0x7FFF;
} // namespace wm

// WM_SIZE types (wparam).
constexpr wparam size_restored = 0;
constexpr wparam size_minimized = 1;
constexpr wparam size_maximized = 2;

// WM_ACTIVATE states (low word of wparam).
constexpr int wa_inactive = 0;
constexpr int wa_active = 1;
constexpr int wa_click_active = 2;

// Mouse key flags (wparam of mouse messages, low word for the wheel).
constexpr std::uint32_t mk_left_button = 0x0001;
constexpr std::uint32_t mk_right_button = 0x0002;
constexpr std::uint32_t mk_shift = 0x0004;
constexpr std::uint32_t mk_control = 0x0008;
constexpr std::uint32_t mk_middle_button = 0x0010;

// One notch of the mouse wheel.
constexpr int wheel_delta = 120;

// Hit-test code carried by WM_SETCURSOR and WM_MOUSEACTIVATE (low word of lparam).
constexpr int ht_client = 1;

// Answers to WM_MOUSEACTIVATE.  The "and eat" answers drop the button press
// that caused the message.
constexpr lresult ma_activate = 1;
constexpr lresult ma_activate_and_eat = 2;
constexpr lresult ma_no_activate = 3;
constexpr lresult ma_no_activate_and_eat = 4;

// Command ids of the dialog's own buttons (Enter, Escape and the close box).
constexpr int id_ok = 1;
constexpr int id_cancel = 2;

// Mouse tracking requests (`window::track_mouse`).
constexpr std::uint32_t tme_hover = 0x00000001;
constexpr std::uint32_t tme_leave = 0x00000002;
constexpr std::uint32_t tme_cancel = 0x80000000;

// Show commands (`window::show`).
constexpr int sw_hide = 0;
constexpr int sw_show_normal = 1;
constexpr int sw_show_minimized = 2;
constexpr int sw_show_maximized = 3;
constexpr int sw_show_no_activate = 4;
constexpr int sw_show = 5;
constexpr int sw_minimize = 6;
constexpr int sw_show_min_no_active = 7;
constexpr int sw_show_na = 8;
constexpr int sw_restore = 9;

// Position flags (`window::set_position`).
constexpr std::uint32_t swp_no_size = 0x0001;
constexpr std::uint32_t swp_no_move = 0x0002;
constexpr std::uint32_t swp_no_zorder = 0x0004;
constexpr std::uint32_t swp_no_activate = 0x0010;

// Packing of the two words.
constexpr std::uint16_t loword(std::uintptr_t v) { return std::uint16_t(v & 0xFFFF); }
constexpr std::uint16_t hiword(std::uintptr_t v) { return std::uint16_t((v >> 16) & 0xFFFF); }
constexpr lparam make_lparam(int low, int high)
{
    return lparam(std::uint32_t(std::uint16_t(low)) | (std::uint32_t(std::uint16_t(high)) << 16));
}
constexpr wparam make_wparam(int low, int high) { return wparam(std::uint32_t(make_lparam(low, high))); }
// Signed coordinates packed in an lparam.
constexpr int get_x_lparam(lparam l) { return std::int16_t(loword(std::uintptr_t(l))); }
constexpr int get_y_lparam(lparam l) { return std::int16_t(hiword(std::uintptr_t(l))); }
// The signed wheel delta in the high word of WM_MOUSEWHEEL's wparam.
constexpr int get_wheel_delta_wparam(wparam w) { return std::int16_t(hiword(w)); }

// A message as a window's handler sees it.  `number`, `w` and `l` carry the
// message exactly as packed by the conventions above; the decoded fields
// repeat what is handy so that handlers need not unpack.  Decoded fields that
// a message does not carry stay at their defaults.
struct message
{
    window_handle target;
    std::uint32_t number = 0;
    wparam w = 0;
    lparam l = 0;

    // Mouse messages: the pointer in the target's client coordinates
    // (WM_MOUSEWHEEL: in screen coordinates, as its lparam).
    point position;
    // Mouse messages: the mk_* flags of buttons and modifiers held.
    std::uint32_t key_flags = 0;
    // WM_MOUSEWHEEL: signed delta, wheel_delta per notch away from the user.
    int wheel = 0;
    // Key messages: the virtual-key code; WM_CHAR: the character.
    int virtual_key = 0;
    char32_t character = 0;
    // WM_PAINT: the area to repaint, client pixels.
    rect update_area;
    // WM_PAINT and WM_ERASEBKGND: the device context on the window's back
    // buffer, borrowed for the duration of the call.  Null where drawing is
    // not available.
    dc* paint_dc = nullptr;
    // Reflected messages (number >= wm::reflect_base): the control that
    // handles one leaves this true; the default processing sets it false,
    // and the message then goes on to the parent.
    bool handled = true;
    // WM_SETFOCUS / WM_KILLFOCUS: the window losing or receiving the focus;
    // WM_CAPTURECHANGED: the window gaining the capture; WM_ACTIVATE: the
    // other window.  Empty when none (or not one of ours).
    window_handle other;
};

// A message to `target` with only its number and two parameters set; every
// other field keeps its default.
inline message make_message(window_handle target, std::uint32_t number, wparam w, lparam l)
{
    message m;
    m.target = target;
    m.number = number;
    m.w = w;
    m.l = l;
    return m;
}

// WM_COMMAND: (id, notification code) in wparam, the sending control in lparam.
constexpr int command_id(const message& m) { return loword(m.w); }
constexpr int command_code(const message& m) { return hiword(m.w); }

} // namespace vemi::platform
