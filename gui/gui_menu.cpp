/*
 * Makes every item of a platform menu owner-drawn, then measures and draws those items at the
 * owner dialog's scale. attach walks the menu and its sub-menus, giving each position a heap
 * record that holds its text, separator flag and wrapper. The record's address becomes the item's
 * data word and is entered in a set shared by all wrappers. dispatch, called from the owner
 * window, reads a data word as a record only if it is in that set, then hands the item to the
 * wrapper named in the record. Each destructor takes its records out of the set before they are
 * freed.
 */
#include "gui/gui_menu.h"

#include "gui/mfc_dialog.h"
#include "gui/wnd.h"
#include "platform/bitmap.h"
#include "platform/control_messages.h"
#include "platform/dc.h"
#include "platform/dialog_template.h"
#include "platform/memory_dc.h"
#include "platform/menu.h"
#include "platform/pen.h"

#include <unordered_set>

namespace vemi {

namespace {

// The records of every live wrapper: a data word of a menu item is read as
// a record only when it is one of these.
std::unordered_set<const gui_menu::item_record*>& live_records()
{
    // Made on first use and shared by every wrapper of every menu, with no locking, so it is
    // touched only from the GUI thread.
    static std::unordered_set<const gui_menu::item_record*> records;
    return records;
}

// The record behind a menu item's data word; null unless the item is a
// menu item and the word one of a live wrapper's records.
const gui_menu::item_record* live_record(unsigned ctl_type, std::uintptr_t data)
{
    // Measure and draw requests also come for controls, whose data words mean something else; only
    // menu items are looked up.
    if (ctl_type != platform::odt_menu)
        return nullptr;
    // The cast only forms an address to look up; nothing is read through it unless the set holds
    // it.
    const auto* record = reinterpret_cast<const gui_menu::item_record*>(data);
    return live_records().count(record) ? record : nullptr;
}

// The text that marks an item to keep invisible.
const std::wstring invisible_text = L"BUGMENU";

} // namespace

std::wstring literal_menu_text(std::wstring_view text)
{
    // Example: "A&B" becomes "A&&B", and "&&" becomes "&&&&".
    std::wstring out;
    out.reserve(text.size());
    for (const wchar_t c : text) {
        if (c == L'&')
            out += L'&';
        out += c;
    }
    return out;
}

gui_menu::gui_menu() = default;

gui_menu::~gui_menu()
{
    // Records leave the set before they are freed, so a later message that carries their address
    // is no longer read as a record; sub-menu wrappers do the same in their own destructors when
    // m_sub_menus is cleared.
    for (const auto& record : m_items)
        live_records().erase(record.get());
    m_items.clear();
    m_sub_menus.clear();
    m_font.reset();
    m_owned.reset();
}

void gui_menu::attach_owner_drawn(std::unique_ptr<platform::menu> menu, mfc_dialog* owner)
{
    // Only the top wrapper owns a menu; sub-menu wrappers get plain pointers through attach.
    m_owned = std::move(menu);
    attach(m_owned.get(), owner);
}

void gui_menu::attach(platform::menu* menu, mfc_dialog* owner)
{
    m_menu = menu;
    m_owner = owner;
    if (!menu)
        return;
    for (int i = 0; i < menu->item_count(); ++i) {
        const platform::menu::item& it = menu->item_at(i);
        auto record = std::make_unique<item_record>();
        // Item texts are read up to 1,024 characters.
        record->text = it.text.substr(0, 1024);
        record->menu = this;
        item_record* raw = record.get();
        m_items.push_back(std::move(record));
        // Registered before its address is handed to the menu as the item's data word.
        live_records().insert(raw);
        const auto data = std::uintptr_t(raw);
        if (platform::menu* sub = menu->sub_menu(i)) {
            // A position with a sub-menu keeps its text through the record but gets command id 0
            // and no flags, so any checked or grayed state on it is dropped.
            menu->modify_owner_drawn(i, 0, data, 0);
            auto wrapper = std::make_unique<gui_menu>();
            wrapper->attach(sub, owner);
            m_sub_menus.push_back(std::move(wrapper));
            continue;
        }
        // Only checked and grayed carry over from the old flags; every other flag is dropped.
        unsigned flags = it.flags & (platform::mf::checked | platform::mf::grayed);
        if (it.flags & platform::mf::separator) {
            flags |= platform::mf::separator;
            raw->separator = 1;
        }
        menu->modify_owner_drawn(i, it.command_id, data, flags);
    }
}

double gui_menu::scale() const
{
    // Without an owner or a logic window the scale is 1.0.
    if (m_owner)
        if (wnd* logic = m_owner->get_logic_window())
            return logic->get_scale();
    return 1.0;
}

void gui_menu::make_font()
{
    // Made once per wrapper; each sub-menu wrapper makes its own font when its first text item is
    // measured.
    if (m_font)
        return;
    // Falls back to 8 points at 96 dots per inch; the negative height asks for a character height
    // in pixels, e.g. 8 points at 144 dpi gives -16.
    int font_size = 8;
    if (m_owner)
        if (wnd* logic = m_owner->get_logic_window())
            font_size = logic->get_font_size();
    int dots_per_inch = 96;
    if (m_owner && m_owner->is_window())
        if (std::unique_ptr<platform::dc> d = m_owner->get_dc())
            dots_per_inch = d->pixels_per_inch_y();
    platform::font f = platform::default_gui_font();
    f.height = -platform::mul_div(font_size, dots_per_inch, 72);
    m_font = f;
}

void gui_menu::measure_item(platform::measure_item_struct& item)
{
    // The data word is taken as one of this wrapper's records unchecked; dispatch has checked it
    // against the live set first.
    const auto* record = reinterpret_cast<const item_record*>(item.item_data);
    const double s = scale();
    // A separator is measured before any font exists, so it never causes the font to be made.
    if (record && record->separator) {
        item.item_height = unsigned(5 * s);
        item.item_width = 10;
        return;
    }
    make_font();
    const std::wstring text = record ? record->text : std::wstring();
    if (text.empty()) {
        item.item_height = unsigned(int(23 * s));
        item.item_width = 50;
        return;
    }
    // The marker text gets zero height, so the item takes no room in the menu.
    if (text == invisible_text) {
        item.item_height = 0;
        item.item_width = 10;
        return;
    }
    // Measured as draw_item draws it: one line, mnemonic markers taken out.
    auto width_in = [&](platform::dc& d) {
        d.select_font(*m_font);
        platform::rect r{0, 0, 0, 0};
        d.draw_text(text, r, platform::dt_calcrect | platform::dt_singleline);
        return r.width();
    };
    // Measured in the owner's dc while its window exists; otherwise in a 1x1 memory dc, so the
    // font can still be selected and measured.
    int text_width = 0;
    std::unique_ptr<platform::dc> owner_dc;
    if (m_owner && m_owner->is_window())
        owner_dc = m_owner->get_dc();
    if (owner_dc) {
        text_width = width_in(*owner_dc);
    } else {
        platform::bitmap scratch(1, 1, platform::pixel_format::bgra32_premultiplied);
        platform::memory_dc d(scratch);
        text_width = width_in(d);
    }
    item.item_height = unsigned(int(23 * s));
    // With s = 1.5: the height is 34, and the width is text + 7 + 45. That 52 matches the left
    // margin draw_item leaves (7 + 2 x 15) plus its right margin (15).
    item.item_width = unsigned(text_width + int(5 * s) + 3 * int(10 * s));
}

void gui_menu::draw_item(const platform::draw_item_struct& item)
{
    // No font means no text item has been measured yet, so nothing is drawn.
    if (!m_font || !item.item_dc)
        return;
    platform::dc& d = *item.item_dc;
    const auto* record = reinterpret_cast<const item_record*>(item.item_data);
    const double s = scale();
    const int m10 = int(10 * s);
    const int m5 = int(5 * s);
    const platform::rect r = item.item_rect;
    d.select_font(*m_font);
    platform::colorref text_colour = (item.item_state & (platform::ods_grayed | platform::ods_disabled))
                                         ? platform::menu_colours::grey_text
                                         : platform::menu_colours::text;
    // The highlight is drawn only when the item is selected and the action is a full draw or a
    // selection change; any other case fills the item with the menu background.
    if ((item.item_state & platform::ods_selected) &&
        (item.item_action & (platform::oda_draw_entire | platform::oda_select))) {
        d.fill_solid_rect(r, platform::menu_colours::highlight);
        text_colour = platform::menu_colours::highlight_text;
    } else {
        d.fill_solid_rect(r, platform::menu_colours::background);
    }
    d.set_text_color(text_colour);
    d.set_bk_mode(platform::background_mode::transparent);
    if (record && record->separator) {
        const int mid = (r.top + r.bottom) / 2;
        // A one-pixel line across the middle, from the text's left margin to m10 short of the
        // right edge.
        d.fill_solid_rect({r.left + 2 * m10 + m5, mid, r.right - m10, mid + 1}, platform::menu_colours::grey_text);
    }
    const std::wstring text = record ? record->text : std::wstring();
    // The text starts after the check-mark column: the square spans m5 to m5 + m10, and the text
    // begins at m5 + 2 x m10.
    platform::rect area{r.left + m5 + 2 * m10, r.top, r.right - m10, r.bottom};
    const std::size_t tab = text.find(L'\t');
    if (tab == std::wstring::npos) {
        d.draw_text(text, area, platform::dt_singleline | platform::dt_vcenter);
    } else {
        // Both parts get the same rectangle, one left-aligned and one right-aligned, so long texts
        // can overlap.
        platform::rect left = area, right = area;
        d.draw_text(std::wstring_view(text).substr(0, tab), left, platform::dt_singleline | platform::dt_vcenter);
        d.draw_text(std::wstring_view(text).substr(tab + 1), right,
                    platform::dt_singleline | platform::dt_vcenter | platform::dt_right);
    }
    if (item.item_state & platform::ods_checked) {
        // A square of side m10, centred vertically, in the text colour, so on a highlighted item
        // it takes the highlight text colour.
        const int top = (r.top + r.bottom) / 2 - m10 / 2;
        d.fill_solid_rect({r.left + m5, top, r.left + m5 + m10, top + m10}, text_colour);
    }
}

bool gui_menu::dispatch(const platform::message& msg)
{
    namespace wm = platform::wm;
    // lParam is checked for null before it is read as the item structure.
    if (msg.number == wm::measure_item && msg.l) {
        auto* item = reinterpret_cast<platform::measure_item_struct*>(msg.l);
        if (const item_record* record = live_record(item->ctl_type, item->item_data)) {
            // Routed to the record's own wrapper, so a sub-menu's items are measured and drawn by
            // the sub-menu wrapper even though dispatch is static.
            record->menu->measure_item(*item);
            return true;
        }
    } else if (msg.number == wm::draw_item && msg.l) {
        const auto* item = reinterpret_cast<const platform::draw_item_struct*>(msg.l);
        if (const item_record* record = live_record(item->ctl_type, item->item_data)) {
            record->menu->draw_item(*item);
            return true;
        }
    }
    return false;
}

} // namespace vemi
