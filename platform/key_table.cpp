/*
 * Translates between the stored virtual-key codes and toolkit keys, and holds the key state that
 * input::is_key_down answers from. Letters, digits, numpad digits and function keys are converted
 * by arithmetic. Other keys go through named_keys, searched in order in both directions, with the
 * first matching row winning. Two 256-entry flag tables hold key state: g_key_down, set through
 * record_key_state and cleared by clear_key_state, and g_held, set through record_held by
 * simulated input. is_key_down checks g_held first, then asks the system about modifiers and mouse
 * buttons, and only then reads g_key_down.
 */
#include "platform/key_table.h"

#include "platform/input.h"

#include <QCursor>
#include <QGuiApplication>

#include <array>
#include <atomic>

namespace vemi::platform {
namespace {

// One row of the table. Going from the toolkit, a key matches a row only when both the key and its
// keypad flag agree.
struct key_entry
{
    int virtual_key;
    int key;
    bool keypad;
};

// The first entry of a virtual-key code is its canonical toolkit key (the
// unshifted key, used for the reverse direction); later entries with the same
// code are the shifted characters and alternative names of that key.
constexpr key_entry named_keys[] = {
    {input::vk::cancel, Qt::Key_Cancel, false},
    {input::vk::back, Qt::Key_Backspace, false},
    {input::vk::tab, Qt::Key_Tab, false},
    {input::vk::tab, Qt::Key_Backtab, false},
    {input::vk::clear, Qt::Key_Clear, false},
    {input::vk::clear, Qt::Key_Clear, true},
    {input::vk::return_, Qt::Key_Return, false},
    {input::vk::return_, Qt::Key_Enter, true},
    {input::vk::return_, Qt::Key_Enter, false},
    {input::vk::shift, Qt::Key_Shift, false},
    {input::vk::control, Qt::Key_Control, false},
    {input::vk::menu, Qt::Key_Alt, false},
    {input::vk::menu, Qt::Key_AltGr, false},
    {input::vk::pause, Qt::Key_Pause, false},
    {input::vk::capital, Qt::Key_CapsLock, false},
    {input::vk::escape, Qt::Key_Escape, false},
    {input::vk::space, Qt::Key_Space, false},
    {input::vk::prior, Qt::Key_PageUp, false},
    {input::vk::prior, Qt::Key_PageUp, true},
    {input::vk::next, Qt::Key_PageDown, false},
    {input::vk::next, Qt::Key_PageDown, true},
    {input::vk::end, Qt::Key_End, false},
    {input::vk::end, Qt::Key_End, true},
    {input::vk::home, Qt::Key_Home, false},
    {input::vk::home, Qt::Key_Home, true},
    {input::vk::left, Qt::Key_Left, false},
    {input::vk::left, Qt::Key_Left, true},
    {input::vk::up, Qt::Key_Up, false},
    {input::vk::up, Qt::Key_Up, true},
    {input::vk::right, Qt::Key_Right, false},
    {input::vk::right, Qt::Key_Right, true},
    {input::vk::down, Qt::Key_Down, false},
    {input::vk::down, Qt::Key_Down, true},
    {input::vk::select, Qt::Key_Select, false},
    {input::vk::print, Qt::Key_Printer, false},
    {input::vk::execute, Qt::Key_Execute, false},
    {input::vk::snapshot, Qt::Key_Print, false},
    {input::vk::insert, Qt::Key_Insert, false},
    {input::vk::insert, Qt::Key_Insert, true},
    {input::vk::delete_, Qt::Key_Delete, false},
    {input::vk::delete_, Qt::Key_Delete, true},
    {input::vk::help, Qt::Key_Help, false},
    // Shifted digits on a US layout.
    {'1', Qt::Key_Exclam, false},
    {'2', Qt::Key_At, false},
    {'3', Qt::Key_NumberSign, false},
    {'4', Qt::Key_Dollar, false},
    {'5', Qt::Key_Percent, false},
    {'6', Qt::Key_AsciiCircum, false},
    {'7', Qt::Key_Ampersand, false},
    {'8', Qt::Key_Asterisk, false},
    {'9', Qt::Key_ParenLeft, false},
    {'0', Qt::Key_ParenRight, false},
    {input::vk::lwin, Qt::Key_Meta, false},
    {input::vk::lwin, Qt::Key_Super_L, false},
    {input::vk::rwin, Qt::Key_Super_R, false},
    {input::vk::apps, Qt::Key_Menu, false},
    {input::vk::sleep, Qt::Key_Sleep, false},
    {input::vk::multiply, Qt::Key_Asterisk, true},
    {input::vk::add, Qt::Key_Plus, true},
    {input::vk::separator, Qt::Key_Comma, true},
    {input::vk::subtract, Qt::Key_Minus, true},
    {input::vk::decimal, Qt::Key_Period, true},
    {input::vk::divide, Qt::Key_Slash, true},
    {input::vk::numlock, Qt::Key_NumLock, false},
    {input::vk::scroll, Qt::Key_ScrollLock, false},
    {input::vk::browser_back, Qt::Key_Back, false},
    {input::vk::browser_forward, Qt::Key_Forward, false},
    {input::vk::browser_refresh, Qt::Key_Refresh, false},
    {input::vk::browser_stop, Qt::Key_Stop, false},
    {input::vk::browser_search, Qt::Key_Search, false},
    {input::vk::browser_favorites, Qt::Key_Favorites, false},
    {input::vk::browser_home, Qt::Key_HomePage, false},
    {input::vk::volume_mute, Qt::Key_VolumeMute, false},
    {input::vk::volume_down, Qt::Key_VolumeDown, false},
    {input::vk::volume_up, Qt::Key_VolumeUp, false},
    {input::vk::media_next_track, Qt::Key_MediaNext, false},
    {input::vk::media_prev_track, Qt::Key_MediaPrevious, false},
    {input::vk::media_stop, Qt::Key_MediaStop, false},
    {input::vk::media_play_pause, Qt::Key_MediaTogglePlayPause, false},
    {input::vk::media_play_pause, Qt::Key_MediaPlay, false},
    {input::vk::oem_1, Qt::Key_Semicolon, false},
    {input::vk::oem_1, Qt::Key_Colon, false},
    {input::vk::oem_plus, Qt::Key_Equal, false},
    {input::vk::oem_plus, Qt::Key_Plus, false},
    {input::vk::oem_comma, Qt::Key_Comma, false},
    {input::vk::oem_comma, Qt::Key_Less, false},
    {input::vk::oem_minus, Qt::Key_Minus, false},
    {input::vk::oem_minus, Qt::Key_Underscore, false},
    {input::vk::oem_period, Qt::Key_Period, false},
    {input::vk::oem_period, Qt::Key_Greater, false},
    {input::vk::oem_2, Qt::Key_Slash, false},
    {input::vk::oem_2, Qt::Key_Question, false},
    {input::vk::oem_3, Qt::Key_QuoteLeft, false},
    {input::vk::oem_3, Qt::Key_AsciiTilde, false},
    {input::vk::oem_4, Qt::Key_BracketLeft, false},
    {input::vk::oem_4, Qt::Key_BraceLeft, false},
    {input::vk::oem_5, Qt::Key_Backslash, false},
    {input::vk::oem_5, Qt::Key_Bar, false},
    {input::vk::oem_6, Qt::Key_BracketRight, false},
    {input::vk::oem_6, Qt::Key_BraceRight, false},
    {input::vk::oem_7, Qt::Key_Apostrophe, false},
    {input::vk::oem_7, Qt::Key_QuoteDbl, false},
};

// Key state of the keys the system cannot be asked about, indexed by
// virtual-key code.  Written and read on the GUI thread; atomics keep a stray
// read from another thread defined.
std::array<std::atomic<bool>, 256> g_key_down{};
// Keys and buttons the program holds itself (simulated input), on top of the
// system's state.
std::array<std::atomic<bool>, 256> g_held{};

} // namespace

int virtual_key_from_toolkit(toolkit_key key)
{
    const int k = key.key;
    // Letters map straight across: Key_C gives 'C', that is 0x43.
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        return 'A' + (k - Qt::Key_A);
    // Keypad digits become numpad codes: Key_5 with the keypad flag gives 0x65, and without it
    // gives '5'.
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return key.keypad ? input::vk::numpad0 + (k - Qt::Key_0) : '0' + (k - Qt::Key_0);
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        return input::vk::f1 + (k - Qt::Key_F1);
    // The first row with the same key and keypad flag wins. Shifted characters therefore resolve
    // to their key: Key_Exclam gives '1'. Key_Asterisk gives '8' from the main block and multiply
    // from the keypad.
    for (const key_entry& e : named_keys)
        if (e.key == k && e.keypad == key.keypad)
            return e.virtual_key;
    // A keypad key without a keypad entry is the same key as on the main block.
    if (key.keypad)
        return virtual_key_from_toolkit({k, false});
    // 0 means the toolkit key has no virtual-key code.
    return 0;
}

toolkit_key toolkit_from_virtual_key(int vk)
{
    if (vk >= 'A' && vk <= 'Z')
        return {Qt::Key_A + (vk - 'A'), false};
    // Main-block digits are answered here and never reach the table, so the shifted-digit rows
    // serve only the toolkit-to-code direction.
    if (vk >= '0' && vk <= '9')
        return {Qt::Key_0 + (vk - '0'), false};
    if (vk >= input::vk::numpad0 && vk <= input::vk::numpad0 + 9)
        return {Qt::Key_0 + (vk - input::vk::numpad0), true};
    if (vk >= input::vk::f1 && vk <= input::vk::f1 + 23)
        return {Qt::Key_F1 + (vk - input::vk::f1), false};
    // Left and right modifier codes have no rows of their own; both sides map to the one toolkit
    // modifier key, without the keypad flag.
    switch (vk) {
    case input::vk::lshift:
    case input::vk::rshift:
        return {Qt::Key_Shift, false};
    case input::vk::lcontrol:
    case input::vk::rcontrol:
        return {Qt::Key_Control, false};
    case input::vk::lmenu:
    case input::vk::rmenu:
        return {Qt::Key_Alt, false};
    default:
        break;
    }
    // The first row carrying the code gives the toolkit key, so each code's canonical key must
    // come first: return_ gives Key_Return, not Key_Enter, and oem_1 gives Key_Semicolon.
    for (const key_entry& e : named_keys)
        if (e.virtual_key == vk)
            return {e.key, e.keypad};
    // A code with no arithmetic range, case or row answers a default toolkit_key.
    return {};
}

void record_key_state(int virtual_key, bool down)
{
    // Codes outside 1..255 are ignored. Relaxed ordering is enough because each flag stands alone
    // and no other data is published with it.
    if (virtual_key > 0 && virtual_key < int(g_key_down.size()))
        g_key_down[std::size_t(virtual_key)].store(down, std::memory_order_relaxed);
}

void clear_key_state()
{
    // Every recorded key reads as up afterwards, until new state is recorded.
    for (auto& k : g_key_down)
        k.store(false, std::memory_order_relaxed);
}

void record_held(int virtual_key, bool down)
{
    // Same range rule as record_key_state. This table is separate, so recorded key events never
    // undo a simulated hold.
    if (virtual_key > 0 && virtual_key < int(g_held.size()))
        g_held[std::size_t(virtual_key)].store(down, std::memory_order_relaxed);
}

void clear_held()
{
    for (auto& k : g_held)
        k.store(false, std::memory_order_relaxed);
}

namespace input {

bool is_key_down(int virtual_key)
{
    // A held key counts as down whatever the system says: hold(vk::shift) makes shift down even
    // while no shift key is pressed. Holding can only add keys; it cannot make a pressed key read
    // as up.
    if (virtual_key > 0 && virtual_key < int(g_held.size()) &&
        g_held[std::size_t(virtual_key)].load(std::memory_order_relaxed))
        return true;
    // Modifiers and mouse buttons are asked of the system at call time. The left and right codes
    // answer for the shared modifier, so lshift reads as down while either Shift key is held.
    switch (virtual_key) {
    case vk::shift:
    case vk::lshift:
    case vk::rshift:
        return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
    case vk::control:
    case vk::lcontrol:
    case vk::rcontrol:
        return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
    case vk::menu:
    case vk::lmenu:
    case vk::rmenu:
        return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
    case vk::lbutton:
        return QGuiApplication::mouseButtons().testFlag(Qt::LeftButton);
    case vk::rbutton:
        return QGuiApplication::mouseButtons().testFlag(Qt::RightButton);
    case vk::mbutton:
        return QGuiApplication::mouseButtons().testFlag(Qt::MiddleButton);
    default:
        break;
    }
    // Every other key comes from the recorded state, and a code out of range answers false.
    if (virtual_key > 0 && virtual_key < int(g_key_down.size()))
        return g_key_down[std::size_t(virtual_key)].load(std::memory_order_relaxed);
    return false;
}

point cursor_pos()
{
    const QPoint p = QCursor::pos();
    return {p.x(), p.y()};
}

} // namespace input
} // namespace vemi::platform
