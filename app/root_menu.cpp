/*
 * Builds the application's root menu and its general shortcut table. make_root_menu makes a "VEMI"
 * submenu of five items. Each item gets the same update callback, which keeps it enabled, and the
 * same execute callback, which chooses its action from the item id. build_general_accelerators
 * walks the GENERAL shortcut group and writes each valid key onto the root item of the same name.
 * The keys show only when the root passed in already holds those items.
 */
#include "app/root_menu.h"

#include "app/accelerator_table.h"
#include "app/oapplication.h"
#include "core/menu/menu.h"
#include "core/text/localisation_table.h"
#include "db/preferences/preference_set_base.h"
#include "db/preferences/property_set_base.h"
#include "platform/message.h"
#include "platform/message_queue.h"

#include <vector>

namespace vemi {

namespace {

// The application comes from the item's parent menu, and an item without a parent or application
// does nothing. Other ids, the separators included, have no effect.
void root_menu_command(const std::shared_ptr<menu_item>& item, const std::shared_ptr<void>& /*user*/)
{
    const auto parent = item ? item->get_parent() : nullptr;
    const auto app = parent ? parent->get_application() : nullptr;
    if (!app)
        return;
    const std::wstring id = item->get_id();
    if (id == L"VEMI|ABOUT") {
        // The about handler exists only on oapplication, so another application type ignores
        // About.
        if (auto* own = dynamic_cast<oapplication*>(app.get()))
            own->run_about_handler();
    } else if (id == L"VEMI|USER_PREF") {
        app->show_user_preferences(1);
    } else if (id == L"VEMI|QUIT") {
        // Posting the close message rather than closing here lets the menu command return before
        // the main window handles the close.
        platform::post(app->get_main_wnd(), platform::wm::close, 0, 0);
    }
}

// Update callback of every root item: each item is enabled on every update.
void enable_menu_item(const std::shared_ptr<menu_item>& item, const std::shared_ptr<void>& /*user*/)
{
    if (item)
        item->set_enabled(1);
}

std::shared_ptr<menu_item> add_root_menu_item(application& app, const std::shared_ptr<menu>& sub_menu,
                                              const std::wstring& id, const std::wstring& text, int separator)
{
    if (!sub_menu)
        return nullptr;
    // Separators are items too, with empty text and separator 1, and they get the same callbacks.
    auto item = app.create_menu_item(id, text, 0, separator, nullptr);
    if (!item)
        return nullptr;
    item->set_update_callback(&enable_menu_item);
    item->set_execute_callback(&root_menu_command);
    sub_menu->append_item(item);
    return item;
}

} // namespace

std::shared_ptr<menu> make_root_menu(application& app)
{
    const localisation_table& table = app.get_localisation_table();
    auto root = app.create_menu(L"ROOT", L"root");
    if (!root)
        return nullptr;
    auto sub = app.create_menu(L"VEMI", L"VEMI");
    add_root_menu_item(app, sub, L"VEMI|ABOUT", table["VEMI_ROOT_MENU_ABOUT"], 0);
    add_root_menu_item(app, sub, L"VEMI|SEP1", L"", 1);
    add_root_menu_item(app, sub, L"VEMI|USER_PREF", table["VEMI_ROOT_MENU_USERPREF"], 0);
    add_root_menu_item(app, sub, L"VEMI|SEP2", L"", 1);
    add_root_menu_item(app, sub, L"VEMI|QUIT", table["VEMI_ROOT_MENU_QUIT"], 0);
    // The submenu reaches the root only through a holder item named "VEMI"; without a holder the
    // root is returned empty.
    if (auto holder = app.create_menu_item(L"VEMI", L"VEMI", 0, 0, sub))
        root->append_item(holder);
    return root;
}

std::unique_ptr<accelerator_table> build_general_accelerators(
    const std::shared_ptr<application::preference_set>& set, menu* root)
{
    if (!set)
        return nullptr;
    const auto shortcuts = set->find_property_set(L"PS_SHORTCUTS");
    const auto general = shortcuts ? shortcuts->find_group(L"GENERAL") : nullptr;
    if (!general)
        return nullptr;
    std::vector<accelerator_table::entry> entries;
    // The counter advances for every property, valid or not, so a command marks the property's
    // place in the group. With first_command 48500, the third property gets 48502 even when the
    // second is skipped.
    int command = accelerator_table::first_command;
    general->for_each([&](const std::wstring& name, const std::shared_ptr<property_base<wchar_t>>& value) {
        const int position_command = command++;
        if (!value || value->type() != property_type::shortcut)
            return;
        int error = 0;
        const auto shortcut = value->get_shortcut(error);
        if (error != 0 || shortcut.key == -1)
            return;
        // The item is looked up as "VEMI|" plus the property name, so only a property named like a
        // root item, such as ABOUT, shows its keys on the menu.
        if (root)
            if (auto item = root->find_item(L"VEMI|" + name))
                item->set_shortcut(shortcut.key, shortcut.modifiers);
        entries.push_back(
            {accelerator_table::flags_for_modifiers(shortcut.modifiers), shortcut.key, position_command});
    });
    if (entries.empty())
        return nullptr;
    return std::make_unique<accelerator_table>(std::move(entries));
}

} // namespace vemi
