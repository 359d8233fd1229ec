// The synchronization settings of the 2D viewport editor (the layout's entry
// of the viewport, the viewport's offset from the reference) and its
// propagation menu (the layout's propagation list of the viewport).

#include "viewer/view2d/hp_editor/view_type_2D_hp_wnd.h"

#include "core/application.h"
#include "core/menu/menu.h"
#include "viewer/view2d/view_type_2D.h"
#include "viewer/view2d/view_type_2D_custom_sync_wnd.h"
#include "viewer/view2d/view_type_2D_hp_viewport.h"

#include <cmath>
#include <cwchar>
#include <iterator>
#include <list>
#include <vector>

namespace vemi {

namespace {

// These are the seven offsets offered in the offset combo. They sit at combo positions 2 to 8
// (index + 2), after the reference entry at 0 and a separator at 1, which puts the custom entry at
// 9.
constexpr int fixed_offsets[] = {0, 1, 2, 3, 5, 7, 10};
// As bits this is 1 | 32: the CURRENT mode bit plus the SERIES limit bit, as mode_bit assigns
// them.
constexpr int default_propagation = 33; // the current view, limited to the same series
// The low three bits hold at most one propagation mode (CURRENT 1, ALL 2, SYNC 4). OFF means all
// three are clear.
constexpr int mode_bits = 1 | 2 | 4;
// The next three bits hold the PATIENT, STUDY and SERIES limits.
constexpr int limit_bits = 8 | 16 | 32;

// The comparison is exact: 3.0 matches, while 3.5 or 2.9999 do not.
bool is_fixed(double x)
{
    for (const int f : fixed_offsets)
        if (x == double(f))
            return true;
    return false;
}

// The offset as whole slices, truncated toward zero.
int whole_slices(double x)
{
    // NaN and infinities map to 0, so the int cast below never gets a value it cannot hold.
    if (!std::isfinite(x))
        return 0;
    // Values at or beyond ±2147483647 are clamped before the cast. Within range, the cast
    // truncates, so -3.7 gives -3.
    if (x >= 2147483647.0)
        return 2147483647;
    if (x <= -2147483647.0)
        return -2147483647;
    return int(x);
}

// Pairs a menu id with the localisation key of its label.
struct property_row
{
    const wchar_t* id;
    const char* key;
};

// Gives one submenu per row, in this order. The row's id becomes the prefix of every item id in
// that submenu.
constexpr property_row properties[] = {
    {L"ALL", "DIAL_VIEWTYPE_2D_HP_PROPAG_ALL"}, {L"POS", "DIAL_VIEWTYPE_2D_HP_PROPAG_POS"},
    {L"FOV", "DIAL_VIEWTYPE_2D_HP_PROPAG_FOV"}, {L"FLIP", "DIAL_VIEWTYPE_2D_HP_PROPAG_FLIP"},
    {L"WL", "DIAL_VIEWTYPE_2D_HP_PROPAG_WL"},   {L"CL", "DIAL_VIEWTYPE_2D_HP_PROPAG_CL"},
    {L"OT", "DIAL_VIEWTYPE_2D_HP_PROPAG_OT"},   {L"CF", "DIAL_VIEWTYPE_2D_HP_PROPAG_CF"},
};

// These items are appended to every submenu. Each id starts with '|', so a property id plus a mode
// id gives ids such as "FOV|SYNC", which split_id later cuts at the bar. The row with a null key
// becomes a separator.
constexpr property_row modes[] = {
    {L"|OFF", "DIAL_VIEWTYPE_2D_HP_PROPAG_OFF"},
    {L"|CURRENT", "DIAL_VIEWTYPE_2D_HP_PROPAG_CURVIEW"},
    {L"|SYNC", "DIAL_VIEWTYPE_2D_HP_PROPAG_SYNCVIEW"},
    {L"|ALL", "DIAL_VIEWTYPE_2D_HP_PROPAG_ALLVIEWS"},
    {L"", nullptr}, // separator
    {L"|PATIENT", "DIAL_VIEWTYPE_2D_HP_PROPAG_LIMIT_PATIENT"},
    {L"|STUDY", "DIAL_VIEWTYPE_2D_HP_PROPAG_LIMIT_STUDY"},
    {L"|SERIES", "DIAL_VIEWTYPE_2D_HP_PROPAG_LIMIT_SERIES"},
};

// The index of a property in the list (POS 0 ... CF 7), -1 for others.
int property_index(const std::wstring& p)
{
    // This is the slot order of the eight stored propagation values. ROT has no submenu of its own
    // and is written only through POS, and ALL has no slot.
    static const wchar_t* const order[] = {L"POS", L"ROT", L"FOV", L"FLIP", L"WL", L"CL", L"OT", L"CF"};
    for (int i = 0; i < 8; ++i)
        if (p == order[i])
            return i;
    return -1;
}

// The bit of a menu mode, 0 for OFF and unknown modes.
int mode_bit(const std::wstring& m)
{
    // CURRENT, ALL and SYNC fall inside mode_bits; PATIENT, STUDY and SERIES fall inside
    // limit_bits.
    if (m == L"CURRENT")
        return 1;
    if (m == L"ALL")
        return 2;
    if (m == L"SYNC")
        return 4;
    if (m == L"PATIENT")
        return 8;
    if (m == L"STUDY")
        return 16;
    if (m == L"SERIES")
        return 32;
    return 0;
}

// Splits at the first bar, so "FLIP|OFF" gives "FLIP" and "OFF". An id without a bar returns false
// and leaves both outputs untouched.
bool split_id(const std::wstring& id, std::wstring& property, std::wstring& mode)
{
    const auto bar = id.find(L'|');
    if (bar == std::wstring::npos)
        return false;
    property = id.substr(0, bar);
    mode = id.substr(bar + 1);
    return true;
}

// The user object stored by add_propagation_item is this editor type, so a static cast restores
// it. An empty pointer stays empty.
std::shared_ptr<view_type_2D_hp_wnd> editor_of(const std::shared_ptr<void>& user)
{
    return std::static_pointer_cast<view_type_2D_hp_wnd>(user);
}

} // namespace

// Returns -1 when there is no layout, and then leaves the limit at 0. Otherwise it returns the
// layout's sync type for this viewport of the 2D view type. The layout's limit option is written
// through `limit` only when a pointer is given.
int view_type_2D_hp_wnd::layout_sync_type(int* limit) const
{
    int option = 0;
    const int t = layout ? layout->get_sync_setting(view_type_2D::type_id, viewport_number, &option) : -1;
    if (limit)
        *limit = option;
    return t;
}

void view_type_2D_hp_wnd::show_sync_type()
{
    int limit = 0;
    const int t = layout_sync_type(&limit);
    // Only types 1 to 4 are shown in the combo. Any other type clears the combo to -1 and disables
    // the limit checkbox. The checkbox shows as checked for any nonzero limit option.
    if (t >= 1 && t <= 4) {
        set_control_value(hp_control::sync_type, t);
        set_control_value(hp_control::sync_limit, limit != 0 ? 1 : 0);
        enable_control(hp_control::sync_limit, true);
    } else {
        set_control_value(hp_control::sync_type, -1);
        set_control_value(hp_control::sync_limit, 0);
        enable_control(hp_control::sync_limit, false);
    }
}

void view_type_2D_hp_wnd::on_sync_settings_changed()
{
    if (!layout || !viewport)
        return;
    // Selections outside 1 to 4 are stored as -1. The values are then read back from the layout,
    // so the controls show what was stored. Offsets are refreshed as well, because their choices
    // depend on the type.
    const int p = get_control_value(hp_control::sync_type);
    const int t = p >= 1 && p <= 4 ? p : -1;
    const int limit = get_control_value(hp_control::sync_limit) == 1 ? 1 : 0;
    layout->set_sync_setting(view_type_2D::type_id, viewport_number, t, limit);
    show_sync_type();
    show_sync_offset();
}

void view_type_2D_hp_wnd::fill_sync_offsets()
{
    if (!viewport)
        return;
    // The choices are always cleared. Only types 2 and 4 get offset choices: type 2 labels them in
    // millimetres, and type 4 in whole slices with no unit.
    const int t = layout_sync_type(nullptr);
    clear_control_choices(hp_control::sync_offset);
    if (t != 2 && t != 4)
        return;
    const std::wstring& reference = text("DIAL_VIEWTYPE_2D_HP_COMBO_SYNC_REF");
    const std::wstring& custom = text("DIAL_VIEWTYPE_2D_HP_COMBO_SYNC_CUSTOM");
    const wchar_t* unit = t == 2 ? L" mm" : L"";
    // This order must match the positions used by show_sync_offset and on_sync_offset_changed: 0
    // reference, 1 separator, 2 to 8 fixed offsets, 9 custom.
    add_control_choice(hp_control::sync_offset, reference);
    add_control_choice(hp_control::sync_offset, L"SEPARATOR");
    for (const int f : fixed_offsets)
        add_control_choice(hp_control::sync_offset, reference + L" + " + std::to_wstring(f) + unit);
    wchar_t entry[512] = {};
    if (t == 4) {
        // The offset is truncated before it is checked. For example, 2.9 becomes 2, which is a
        // fixed value, so the plain custom label is used. An offset of -4 gives "custom (reference
        // - 4)".
        const int n = whole_slices(viewport->sync_offset);
        if (is_fixed(n))
            add_control_choice(hp_control::sync_offset, custom);
        else {
            std::swprintf(entry, std::size(entry), n > 0 ? L"%ls (%ls + %d)" : L"%ls (%ls - %d)", custom.c_str(),
                          reference.c_str(), n > 0 ? n : -n);
            add_control_choice(hp_control::sync_offset, entry);
        }
    } else {
        const double x = viewport->sync_offset;
        if (is_fixed(x))
            add_control_choice(hp_control::sync_offset, custom);
        else {
            // Millimetres are printed to three decimals: 2.5 gives "(reference + 2.500 mm)" and
            // -0.25 gives "(reference - 0.250 mm)".
            std::swprintf(entry, std::size(entry), x > 0 ? L"%ls (%ls + %0.3lf mm)" : L"%ls (%ls - %0.3lf mm)",
                          custom.c_str(), reference.c_str(), x > 0 ? x : -x);
            add_control_choice(hp_control::sync_offset, entry);
        }
    }
}

void view_type_2D_hp_wnd::show_sync_offset()
{
    if (!viewport)
        return;
    const int p = get_control_value(hp_control::sync_type);
    const int m = get_control_value(hp_control::image_mode);
    fill_sync_offsets();
    // The offset combo is disabled and cleared for types 1 and 3, for no type, and whenever the
    // image mode control is nonzero.
    if (p == 1 || p == 3 || p == -1 || m != 0) {
        enable_control(hp_control::sync_offset, false);
        set_control_value(hp_control::sync_offset, -1);
        return;
    }
    enable_control(hp_control::sync_offset, true);
    // The default position is 9 (custom). It becomes 0 when the reference flag is set, or 2 +
    // index on an exact match, so 5.0 (index 4) gives position 6.
    int position = 9;
    if (viewport->sync_offset_is_reference != 0)
        position = 0;
    else
        for (std::size_t i = 0; i < std::size(fixed_offsets); ++i)
            if (viewport->sync_offset == double(fixed_offsets[i]))
                position = 2 + int(i);
    set_control_value(hp_control::sync_offset, position);
}

void view_type_2D_hp_wnd::on_sync_offset_changed()
{
    if (!viewport)
        return;
    const int p = get_control_value(hp_control::sync_offset);
    // Position 1 (the separator) and unknown positions change nothing, but the combo is still
    // redisplayed.
    if (p == 0) {
        viewport->sync_offset_is_reference = 1;
        viewport->sync_offset = 0.0;
    } else if (p >= 2 && p <= 8) {
        viewport->sync_offset_is_reference = 0;
        viewport->sync_offset = double(fixed_offsets[p - 2]);
    } else if (p == 9) {
        // Types 3 and 4 ask the dialog for whole slices. The dialog starts from the current
        // offset, and the viewport is checked again after the modal run before any write.
        const int t = layout_sync_type(nullptr);
        double value = viewport->sync_offset;
        if (ask_custom_sync_offset(t == 3 || t == 4 ? 1 : 0, value) != 0 && viewport) {
            viewport->sync_offset_is_reference = 0;
            viewport->sync_offset = value;
        }
    }
    show_sync_offset();
}

int view_type_2D_hp_wnd::ask_custom_sync_offset(int whole, double& value)
{
    // Returns 1 and copies the dialog's value only when the dialog exists and its run returns 1.
    // In every other case it returns 0 and `value` is left unchanged.
    const auto dialog = create_view_type_2D_custom_sync_wnd(whole, get_application(), value);
    if (!dialog)
        return 0;
    // Only a confirmed run counts (-1, a missing template, does not).
    const auto self = std::dynamic_pointer_cast<base_wnd>(shared_from_this());
    if (dialog->do_modal(self) != 1)
        return 0;
    value = dialog->value;
    return 1;
}

// ---- propagation ----

void view_type_2D_hp_wnd::build_propagation_menu(std::shared_ptr<menu>& out)
{
    // `out` is reset first, so any early return leaves it empty. If a submenu cannot be created,
    // the half-built root is dropped.
    out.reset();
    const auto& app = get_application();
    if (!app)
        return;
    auto root = app->create_menu(L"", L"ROOT");
    if (!root)
        return;
    // Builds eight submenus of eight entries each: seven items and one separator. Each item id has
    // the form "WL|CURRENT".
    for (const auto& p : properties) {
        auto sub = app->create_menu(p.id, L"");
        if (!sub)
            return;
        for (const auto& m : modes) {
            std::shared_ptr<menu_item> item;
            const bool separator = m.key == nullptr;
            add_propagation_item(item, sub, separator ? std::wstring() : std::wstring(p.id) + m.id,
                                 separator ? std::wstring() : text(m.key), separator ? 1 : 0);
        }
        root->add_item(p.id, text(p.key), 0, 0, sub);
    }
    // Command ids are assigned once, after every item is in place.
    root->assign_command_ids();
    out = std::move(root);
}

void view_type_2D_hp_wnd::add_propagation_item(std::shared_ptr<menu_item>& out, const std::shared_ptr<menu>& sub,
                                               const std::wstring& id, const std::wstring& label, int separator)
{
    const auto& app = get_application();
    // Separators get an empty id and no callbacks, but they are still appended to the submenu.
    out = app ? app->create_menu_item(id, label, 0, separator, nullptr) : nullptr;
    if (!out || !sub)
        return;
    if (!separator) {
        // The item keeps the editor weakly: its callbacks do nothing once
        // the window has gone.
        out->set_user_object(std::static_pointer_cast<view_type_2D_hp_wnd>(shared_from_this()));
        out->set_update_callback(&view_type_2D_hp_wnd::update_propagation_item);
        out->set_execute_callback(&view_type_2D_hp_wnd::execute_propagation_item);
    }
    sub->append_item(out);
}

void view_type_2D_hp_wnd::update_propagation_item(const std::shared_ptr<menu_item>& item,
                                                  const std::shared_ptr<void>& user)
{
    const auto editor = editor_of(user);
    if (!editor || !item || !editor->layout)
        return;
    std::list<std::int32_t> stored;
    editor->layout->get_propagation(view_type_2D::type_id, editor->viewport_number, stored);
    // A stored list that is not exactly eight values is replaced with eight copies of the default
    // and written back. This keeps the indexes 0 to 7 below in range.
    if (stored.size() != 8) {
        stored.assign(8, default_propagation);
        editor->layout->set_propagation(view_type_2D::type_id, editor->viewport_number, stored);
    }
    const std::vector<std::int32_t> values(stored.begin(), stored.end());
    std::wstring property, mode;
    if (!split_id(item->get_id(), property, mode))
        return;
    item->set_enabled(1);
    int t = -1;
    // The ALL item is checked only when all eight slots hold the same value; mixed values leave it
    // unchecked.
    if (property == L"ALL") {
        t = values[0];
        for (const auto v : values)
            if (v != t)
                t = -1;
        if (t == -1) {
            item->set_check(0);
            return;
        }
    } else {
        const int i = property_index(property);
        t = i < 0 ? -1 : values[std::size_t(i)];
    }
    if (t == -1) {
        item->set_check(0);
        return;
    }
    // OFF is checked when no mode bit is set. For t = 33, CURRENT and SERIES are checked while
    // OFF, SYNC and ALL are not. Unknown modes leave the check as it was.
    if (mode == L"OFF")
        item->set_check((t & mode_bits) == 0 ? 1 : 0);
    else if (const int bit = mode_bit(mode))
        item->set_check((t & bit) != 0 ? 1 : 0);
}

void view_type_2D_hp_wnd::execute_propagation_item(const std::shared_ptr<menu_item>& item,
                                                   const std::shared_ptr<void>& user)
{
    const auto editor = editor_of(user);
    if (!editor || !item || !editor->layout)
        return;
    std::wstring property, mode;
    if (!split_id(item->get_id(), property, mode))
        return;
    std::vector<int> indexes;
    // POS writes both the POS and ROT slots. An unknown property leaves the index list empty, so
    // nothing is written.
    if (property == L"ALL")
        indexes = {0, 1, 2, 3, 4, 5, 6, 7};
    else if (property == L"POS")
        indexes = {0, 1};
    else if (const int i = property_index(property); i >= 0)
        indexes = {i};
    std::list<std::int32_t> stored;
    editor->layout->get_propagation(view_type_2D::type_id, editor->viewport_number, stored);
    // Unlike the update callback, this does not pad the list; indexes past its end are skipped.
    std::vector<std::int32_t> values(stored.begin(), stored.end());
    const int bit = mode_bit(mode);
    for (const int i : indexes) {
        if (i >= int(values.size()))
            continue;
        std::int32_t t = values[std::size_t(i)];
        // OFF clears only the mode bits and keeps the limits, so 33 becomes 32.
        if (mode == L"OFF")
            t &= ~mode_bits;
        else if (bit & mode_bits)
            t = (t & ~mode_bits) | bit;
        else if (bit & limit_bits) {
            // The other limits are cleared, then this limit is flipped from the item's current
            // check. For example, 33 with STUDY unchecked gives 1 and then 17, while 33 with
            // SERIES checked gives 1.
            t &= ~(limit_bits & ~bit);
            t = item->get_check() ? (t & ~bit) : (t | bit);
        }
        values[std::size_t(i)] = t;
        // The whole list is written again after each slot changes.
        editor->layout->set_propagation(view_type_2D::type_id, editor->viewport_number,
                                        std::list<std::int32_t>(values.begin(), values.end()));
    }
}

} // namespace vemi
