/*
 * Implements the properties half shared by the preset editors, touching controls only through the
 * virtual control operations. init_texts, init_properties and init_shortcut fill the dialog.
 * init_shortcut also rebuilds key_codes, which write_properties uses to turn the key chooser's
 * entry back into a key code. confirm_properties checks the name, writes the properties, then ends
 * the run with 1. notify_item_changed broadcasts event 102 only while live_update is set.
 */
#include "preferences/editors/preset_editor_wnd.h"

#include "core/application.h"
#include "core/text/key_names.h"
#include "core/text/localisation_table.h"
#include "db/preferences/preference_item_base.h"
#include "preferences/editors/editor_dialog.h"

namespace vemi {

namespace {
// Indexed by chooser entry; entry 0 is the empty choice.
constexpr int modifier_masks[] = {0, 4, 2, 1, 6, 3, 5, 7}; // by chooser entry
constexpr int event_preference_changed = 102;
} // namespace

int modifier_choice_to_mask(int choice)
{
    // Example: entry 4 gives mask 6. Entry 0, -1 and anything above 7 give 0.
    return choice >= 1 && choice <= 7 ? modifier_masks[choice] : 0;
}

int modifier_mask_to_choice(int mask)
{
    // A linear search of the table. Example: mask 3 gives entry 5; mask 0 gives entry 0.
    for (int entry = 0; entry <= 7; ++entry)
        if (modifier_masks[entry] == mask)
            return entry;
    return -1;
}

int key_from_choice(const std::vector<int>& key_codes, int choice)
{
    // Entry 0 (empty), -1 (nothing chosen) and entries past the list give -1. Entry n gives
    // key_codes[n - 1].
    if (choice <= 0 || choice > int(key_codes.size()))
        return -1;
    return key_codes[std::size_t(choice - 1)];
}

preset_editor_wnd::preset_editor_wnd(std::shared_ptr<application> app, const item_list* sibling_items,
                                     int live)
    : wnd(std::move(app)), siblings(sibling_items), live_update(live)
{
}

preset_editor_wnd::~preset_editor_wnd() = default;

std::wstring preset_editor_wnd::text(const char* key) const
{
    const auto& app = get_application();
    // Without an application, every text is empty.
    return app ? app->get_localisation_table()[key] : std::wstring();
}

void preset_editor_wnd::init_texts(const char* title_key, const std::vector<editor_control>& table)
{
    set_text(text(title_key));
    for (const editor_control& c : table)
        if (c.text_key)
            set_control_text(c.code, text(c.text_key));
}

void preset_editor_wnd::confirm_properties(db::preference_item_base<wchar_t>& item, const name_keys& keys)
{
    // A failed check returns before anything is written, and the dialog stays open.
    if (!check_name(item, properties(), keys))
        return;
    write_properties(item, properties());
    // 1 is the result that do_modal reports as success.
    end_modal(1);
}

void preset_editor_wnd::init_properties(const db::preference_item_base<wchar_t>& item, const property_codes& codes)
{
    set_control_text(codes.name, item.name);
    set_control_text(codes.description, item.description);
    set_control_state(codes.active, item.active != 0 ? 1 : 0);
}

void preset_editor_wnd::init_shortcut(const db::preference_item_base<wchar_t>& item, const property_codes& codes)
{
    // Modifier entries follow the mask table, so a chooser index is also a table index.
    add_modifier_choice(L"");
    for (int entry = 1; entry <= 7; ++entry)
        add_modifier_choice(modifier_keys_name(modifier_masks[entry]));
    key_codes.clear();
    std::vector<int> all;
    list_shortcut_keys(all);
    add_key_choice(L"");
    // Only named keys are offered, so entry n is the n-th offered code.
    for (const int code : all) {
        const std::wstring name = virtual_key_name(code);
        if (name.empty())
            continue;
        key_codes.push_back(code);
        add_key_choice(name);
    }
    // A mask with no entry gives -1, so the chooser shows nothing.
    set_control_state(codes.modifier, modifier_mask_to_choice(item.shortcut_modifiers));
    int key_entry = -1;
    // No key (-1) selects the empty entry. A key that is not offered leaves -1, so nothing is
    // chosen.
    if (item.shortcut_key == -1)
        key_entry = 0;
    else
        for (std::size_t i = 0; i < key_codes.size(); ++i)
            if (key_codes[i] == item.shortcut_key) {
                key_entry = int(i) + 1;
                break;
            }
    set_control_state(codes.key, key_entry);
}

void preset_editor_wnd::refuse(const char* key, int focus_code)
{
    show_message(text(key), 0, L"OK", L"", L"");
    focus_control(focus_code);
}

bool preset_editor_wnd::check_name(const db::preference_item_base<wchar_t>& item, const property_codes& codes,
                                   const name_keys& keys)
{
    // Null siblings turn off both checks.
    if (!siblings)
        return true;
    std::wstring name;
    get_control_text(codes.name, name);
    if (name.empty()) {
        refuse(keys.empty, codes.name);
        return false;
    }
    for (const auto& other : *siblings)
        if (other && other->name == name && other->id() != item.id()) {
            refuse(keys.duplicate, codes.name);
            return false;
        }
    return true;
}

void preset_editor_wnd::write_properties(db::preference_item_base<wchar_t>& item, const property_codes& codes)
{
    std::wstring name;
    std::wstring description;
    get_control_text(codes.name, name);
    get_control_text(codes.description, description);
    // A chooser state of -1 writes mask 0 and key -1.
    item.shortcut_modifiers = std::uint8_t(modifier_choice_to_mask(get_control_state(codes.modifier)));
    item.shortcut_key = key_from_choice(key_codes, get_control_state(codes.key));
    item.name = name;
    item.description = description;
    // Only state 1 counts as active. -1 from a control without a state counts as inactive.
    item.active = get_control_state(codes.active) == 1 ? 1 : 0;
}

void preset_editor_wnd::notify_item_changed(const db::preference_item_base<wchar_t>* item)
{
    const auto& app = get_application();
    // Nothing is sent without live_update, an item or an application.
    if (!live_update || !item || !app)
        return;
    // The pointer is converted to item_base before the integer cast, so receivers get the
    // item_base address.
    const db::item_base<wchar_t>* base = item;
    app->broadcast(event_preference_changed, std::intptr_t(base), 0);
}

} // namespace vemi
