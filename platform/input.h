#pragma once

#include "platform/geometry.h"

// Keyboard and mouse state "now", and the virtual-key codes.  Virtual-key
// codes are the desktop codes the program stores in users' preference files
// (shortcuts), so the toolkit's own key codes never leave this layer.
//
// Threads: GUI thread.
namespace vemi::platform::input {

namespace vk {
constexpr int lbutton = 0x01;
constexpr int rbutton = 0x02;
constexpr int cancel = 0x03;
constexpr int mbutton = 0x04;
constexpr int back = 0x08;
constexpr int tab = 0x09;
constexpr int clear = 0x0C;
constexpr int return_ = 0x0D;
constexpr int shift = 0x10;
constexpr int control = 0x11;
constexpr int menu = 0x12; // Alt
constexpr int pause = 0x13;
constexpr int capital = 0x14;
constexpr int escape = 0x1B;
constexpr int space = 0x20;
constexpr int prior = 0x21; // Page Up
constexpr int next = 0x22;  // Page Down
constexpr int end = 0x23;
constexpr int home = 0x24;
constexpr int left = 0x25;
constexpr int up = 0x26;
constexpr int right = 0x27;
constexpr int down = 0x28;
constexpr int select = 0x29;
constexpr int print = 0x2A;
constexpr int execute = 0x2B;
constexpr int snapshot = 0x2C;
constexpr int insert = 0x2D;
constexpr int delete_ = 0x2E;
constexpr int help = 0x2F;
// '0'..'9' are 0x30..0x39 and 'A'..'Z' are 0x41..0x5A.
constexpr int lwin = 0x5B;
constexpr int rwin = 0x5C;
constexpr int apps = 0x5D;
constexpr int sleep = 0x5F;
constexpr int numpad0 = 0x60; // numpad0..numpad9 = 0x60..0x69
constexpr int multiply = 0x6A;
constexpr int add = 0x6B;
constexpr int separator = 0x6C;
constexpr int subtract = 0x6D;
constexpr int decimal = 0x6E;
constexpr int divide = 0x6F;
constexpr int f1 = 0x70; // f1..f24 = 0x70..0x87
constexpr int numlock = 0x90;
constexpr int scroll = 0x91;
constexpr int lshift = 0xA0;
constexpr int rshift = 0xA1;
constexpr int lcontrol = 0xA2;
constexpr int rcontrol = 0xA3;
constexpr int lmenu = 0xA4;
constexpr int rmenu = 0xA5;
constexpr int browser_back = 0xA6;
constexpr int browser_forward = 0xA7;
constexpr int browser_refresh = 0xA8;
constexpr int browser_stop = 0xA9;
constexpr int browser_search = 0xAA;
constexpr int browser_favorites = 0xAB;
constexpr int browser_home = 0xAC;
constexpr int volume_mute = 0xAD;
constexpr int volume_down = 0xAE;
constexpr int volume_up = 0xAF;
constexpr int media_next_track = 0xB0;
constexpr int media_prev_track = 0xB1;
constexpr int media_stop = 0xB2;
constexpr int media_play_pause = 0xB3;
constexpr int oem_1 = 0xBA;      // ;:
constexpr int oem_plus = 0xBB;   // =+
constexpr int oem_comma = 0xBC;  // ,<
constexpr int oem_minus = 0xBD;  // -_
constexpr int oem_period = 0xBE; // .>
constexpr int oem_2 = 0xBF;      // /?
constexpr int oem_3 = 0xC0;      // `~
constexpr int oem_4 = 0xDB;      // [{
constexpr int oem_5 = 0xDC;      // \|
constexpr int oem_6 = 0xDD;      // ]}
constexpr int oem_7 = 0xDE;      // '"
constexpr int oem_102 = 0xE2;    // <> of the extra key on 102-key keyboards
} // namespace vk

// True while the key or mouse button (vk::lbutton, vk::rbutton, vk::mbutton)
// is held.  Shift, Ctrl, Alt and the mouse buttons are asked of the system;
// other keys are known from the key events the application has seen since it
// was last activated.
bool is_key_down(int virtual_key);

// The pointer position in screen coordinates.
point cursor_pos();

} // namespace vemi::platform::input
