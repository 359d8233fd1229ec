#pragma once

#include "platform/geometry.h"
#include "platform/window_handle.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vemi::platform {

// Item flags (the desktop values).
namespace mf {
constexpr unsigned string = 0x0000;
constexpr unsigned grayed = 0x0001;
constexpr unsigned disabled = 0x0002;
constexpr unsigned checked = 0x0008;
constexpr unsigned popup = 0x0010;
constexpr unsigned owner_draw = 0x0100;
constexpr unsigned separator = 0x0800;
} // namespace mf

// Tracking flags.
namespace tpm {
constexpr unsigned left_align = 0x0000;
constexpr unsigned center_align = 0x0004;
constexpr unsigned right_align = 0x0008;
constexpr unsigned top_align = 0x0000;
constexpr unsigned vcenter_align = 0x0010;
constexpr unsigned bottom_align = 0x0020;
constexpr unsigned left_button = 0x0000;
constexpr unsigned right_button = 0x0002;
constexpr unsigned non_notify = 0x0080;
constexpr unsigned return_cmd = 0x0100;
} // namespace tpm

// The fixed system colours menus are drawn with.
namespace menu_colours {
constexpr colorref background = rgb(240, 240, 240);
constexpr colorref text = rgb(0, 0, 0);
constexpr colorref grey_text = rgb(109, 109, 109);
constexpr colorref highlight = rgb(0, 120, 215);
constexpr colorref highlight_text = rgb(255, 255, 255);
} // namespace menu_colours

// A popup menu: string, separator, popup (sub-menu), checked, grayed and
// owner-drawn items.  Owner-drawn items are measured and drawn by the owner
// window given to `track` (WM_MEASUREITEM / WM_DRAWITEM with odt_menu, the
// item's command id and data).  GUI thread only.
class menu
{
public:
    struct item
    {
        unsigned flags = 0;
        int command_id = 0;
        std::wstring text;
        std::uintptr_t data = 0;       // owner-drawn items: the owner's data word
        std::unique_ptr<menu> popup;   // mf::popup items
    };

    menu();
    ~menu();
    menu(const menu&) = delete;
    menu& operator=(const menu&) = delete;

    // flags: mf::checked, mf::grayed / mf::disabled, mf::owner_draw.
    void append_string(int command_id, const std::wstring& text, unsigned flags = 0);
    void append_owner_drawn(int command_id, std::uintptr_t data, unsigned flags = 0);
    void append_separator();
    // This menu takes the sub-menu over.
    void append_popup(std::unique_ptr<menu> popup, const std::wstring& text, unsigned flags = 0);

    // Makes the item at `index` owner-drawn in place (by position): its
    // command id, data word and flags are replaced by these (mf::checked,
    // mf::grayed, mf::disabled, mf::separator); a sub-menu stays.  An
    // owner-drawn separator is measured and drawn by the owner but, like any
    // separator, is never highlighted or chosen.  False for an index out of
    // range.
    bool modify_owner_drawn(int index, int command_id, std::uintptr_t data, unsigned flags);

    void set_menu_data(std::uintptr_t data) { m_data = data; }
    std::uintptr_t menu_data() const { return m_data; }

    int item_count() const { return int(m_items.size()); }
    const item& item_at(int index) const { return m_items[std::size_t(index)]; }
    // The sub-menu of the item at `index`; null when it has none.
    menu* sub_menu(int index) const;

    // Shows the menu at a screen point (placed by the tpm alignment flags,
    // kept on the screen) and lets the user choose with the mouse or the
    // keys (arrows, Enter, Escape) until a choice or a cancel; returns then.
    // With tpm::return_cmd: answers the chosen command id, 0 when nothing
    // was chosen.  Without: sends WM_COMMAND (id, 0) to the owner and
    // answers 1 when something was chosen, 0 otherwise.  WM_CANCELMODE to
    // the owner (or cancel_menu_tracking) closes the menu with no choice.
    int track(unsigned flags, int x, int y, window_handle owner);

private:
    std::vector<item> m_items;
    std::uintptr_t m_data = 0;
};

// Whether a menu is being tracked now.
bool menu_tracking();
// Closes the menu being tracked for `owner` (any owner when empty) with no
// choice.
void cancel_menu_tracking(window_handle owner = {});

} // namespace vemi::platform
