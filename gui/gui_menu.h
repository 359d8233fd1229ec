#pragma once

#include "platform/font.h"
#include "platform/message.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vemi {

namespace platform {
class menu;
struct draw_item_struct;
struct measure_item_struct;
} // namespace platform
class mfc_dialog;

// The menu text that shows `text` exactly as it stands: every '&' doubled,
// so none is taken for a mnemonic marker.  For item texts that come from
// data (DICOM values, file names, what the user typed); texts the program
// defines keep their mnemonics.
std::wstring literal_menu_text(std::wstring_view text);

// A popup menu whose every item is owner-drawn at the display scale of its
// owner dialog (its logic window's scale and font size), in the window
// layer's fixed menu colours.  Build a platform menu, wrap it, track it
// (owner: the owner dialog's window, which hands WM_MEASUREITEM and
// WM_DRAWITEM of menu items to `dispatch`), then delete the wrapper.  GUI
// thread.
class gui_menu
{
public:
    // What the wrapper keeps of one position of its menu.
    struct item_record
    {
        std::wstring text;
        int separator = 0;
        gui_menu* menu = nullptr;
    };

    gui_menu();
    // Frees the records, deletes the sub-menu wrappers and destroys the menu.
    ~gui_menu();
    gui_menu(const gui_menu&) = delete;
    gui_menu& operator=(const gui_menu&) = delete;

    // Takes `menu` over and makes each of its items owner-drawn, keeping the
    // item's text, its checked and grayed states (disabled is dropped) and
    // its command id; a position with a sub-menu gets id 0 and a wrapper of
    // its own (same owner), filled the same way.  A null menu wraps nothing.
    void attach_owner_drawn(std::unique_ptr<platform::menu> menu, mfc_dialog* owner);
    // The wrapped menu (null before attach_owner_drawn).
    platform::menu* get_menu() const { return m_menu; }

    // Fills in an item's height and width: a separator trunc(5s) by 10; an
    // empty text trunc(23s) by 50; "BUGMENU" 0 by 10; any other text
    // trunc(23s) high and as wide as the text as drawn (a mnemonic marker
    // takes no room, "&&" the room of one '&') in the menu font plus
    // trunc(5s) + 3 trunc(10s).  s is the owner's scale; the menu font is
    // made at the first measurement.
    void measure_item(platform::measure_item_struct& item);
    // Paints an item (nothing before the font exists): the highlight or menu
    // colour, a separator line, the text (a tab splits it into a left part
    // and a right-aligned shortcut), a square of side trunc(10s) when checked.
    void draw_item(const platform::draw_item_struct& item);

    // WM_MEASUREITEM / WM_DRAWITEM of a menu item that belongs to a live
    // wrapper: measures or draws it and answers true; false for any other
    // message (another menu's data words are never read as records).
    static bool dispatch(const platform::message& msg);

    const std::vector<std::unique_ptr<item_record>>& records() const { return m_items; }
    const std::vector<std::unique_ptr<gui_menu>>& sub_menus() const { return m_sub_menus; }
    // The menu font (none before the first measurement of a text item).
    const std::optional<platform::font>& font() const { return m_font; }

private:
    void attach(platform::menu* menu, mfc_dialog* owner);
    double scale() const;
    void make_font();

    std::vector<std::unique_ptr<gui_menu>> m_sub_menus;
    std::vector<std::unique_ptr<item_record>> m_items;
    mfc_dialog* m_owner = nullptr;
    std::optional<platform::font> m_font;
    std::unique_ptr<platform::menu> m_owned; // the wrapped menu, top wrapper only
    platform::menu* m_menu = nullptr;
};

} // namespace vemi
