/*
 * Turns Win32 virtual-key codes and modifier masks into the fixed texts the shortcut editors show,
 * and lists the assignable codes; every code list_shortcut_keys appends has a non-empty name from
 * virtual_key_name.
 */
#include "core/text/key_names.h"

namespace vemi {

namespace {

// Win32 virtual-key codes of the assignable keys.
constexpr int vk_back = 8;
constexpr int vk_return = 13;
constexpr int vk_escape = 27;
constexpr int vk_left = 37;
constexpr int vk_up = 38;
constexpr int vk_right = 39;
constexpr int vk_down = 40;
constexpr int vk_delete = 46;
constexpr int vk_0 = 48, vk_9 = 57;
constexpr int vk_a = 65, vk_z = 90;
constexpr int vk_numpad0 = 96, vk_numpad9 = 105;
constexpr int vk_f1 = 112, vk_f20 = 131;

} // namespace

std::wstring virtual_key_name(int key_code)
{
    switch (key_code) {
    case vk_back: return L"VK_BACK";
    case vk_return: return L"VK_RETURN";
    case vk_escape: return L"VK_ESCAPE";
    case vk_left: return L"VK_LEFT";
    case vk_up: return L"VK_UP";
    case vk_right: return L"VK_RIGHT";
    case vk_down: return L"VK_DOWN";
    case vk_delete: return L"Del";
    default: break;
    }
    // Digit and letter keys carry the character's own code.
    if ((key_code >= vk_0 && key_code <= vk_9) || (key_code >= vk_a && key_code <= vk_z))
        return std::wstring(1, static_cast<wchar_t>(key_code));
    // Numeric-pad keys are named by their offset from vk_numpad0: code 99 gives 99 - 96 = 3,
    // "NUMPAD3".
    if (key_code >= vk_numpad0 && key_code <= vk_numpad9)
        return L"NUMPAD" + std::to_wstring(key_code - vk_numpad0);
    // Function keys count from 1: code 123 gives 123 - 112 + 1 = 12, "F12".
    if (key_code >= vk_f1 && key_code <= vk_f20)
        return L"F" + std::to_wstring(key_code - vk_f1 + 1);
    return {};
}

std::wstring modifier_keys_name(int modifiers)
{
    static const wchar_t* const names[8] = {
        L"", L"Shift", L"Ctrl", L"Ctrl+Shift", L"Alt", L"Alt+Shift", L"Alt+Ctrl", L"Alt+Ctrl+Shift",
    };
    // Bits 1 Shift, 2 Ctrl and 4 Alt index the table directly, so 6 gives "Alt+Ctrl"; higher bits
    // are masked off first, so 0x106 gives "Alt+Ctrl" too.
    const int low = modifiers & 0xFF;
    return low < 8 ? names[low] : L"";
}

// Letters, then digits, then the named keys, 74 codes in all; nothing is cleared, so calling it
// twice on one vector appends every code twice.
void list_shortcut_keys(std::vector<int>& out)
{
    for (int k = vk_a; k <= vk_z; ++k)
        out.push_back(k);
    for (int k = vk_0; k <= vk_9; ++k)
        out.push_back(k);
    out.push_back(vk_back);     // BACK
    out.push_back(vk_delete);   // Del
    out.push_back(vk_down);     // DOWN
    out.push_back(vk_escape);   // ESCAPE
    for (int k = vk_f1; k <= vk_f20; ++k)
        out.push_back(k);
    out.push_back(vk_left);     // LEFT
    for (int k = vk_numpad0; k <= vk_numpad9; ++k)
        out.push_back(k);
    out.push_back(vk_return);   // RETURN
    out.push_back(vk_right);    // RIGHT
    out.push_back(vk_up);       // UP
}

} // namespace vemi
