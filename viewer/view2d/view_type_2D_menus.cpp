/*
 * Builds the 2D view's three top menus and routes every item's update and execute callbacks, by id
 * prefix, to the menu that owns the item. The helpers add items, sub-menus and separators, each
 * carrying the same two routing handlers, so every item built this way reaches the right menu.
 * Other helpers get the active container and its support set from the layout context, and fetch
 * command shortcuts from the user preference set.
 */
#include "viewer/view2d/view_type_2D_menus.h"

#include "core/application.h"
#include "core/menu/menu.h"
#include "core/values/shortcut_base.h"
#include "db/preferences/preference_set_base.h"
#include "db/preferences/shortcut_entries.h"
#include "graphics/container_wnd.h"
#include "graphics/toolbar_widget_wnd.h"
#include "graphics/view_layout.h"
#include "graphics/view_layout_node.h"
#include "graphics/view_layout_node_wnd.h"
#include "graphics/view_wnd.h"
#include "gui/wnd.h"
#include "viewer/view2d/preference_window_request.h"
#include "viewer/view2d/view_type_2D_edit_menu.h"
#include "viewer/view2d/view_type_2D_image_menu.h"
#include "viewer/view2d/view_type_2D_sync_menu.h"
#include "viewer/view2d/view_type_2D_wnd.h"

namespace vemi {

void build_view_menus(const std::shared_ptr<menu>& root)
{
    // Nothing is built without a root or its application. The calls below fix the order of the
    // opening items in root: EDIT, IMAGE, SYNCHRO.
    if (!root || !root->get_application())
        return;
    build_edit_menu(root);
    build_image_menu(root);
    build_sync_menu(root);
}

std::shared_ptr<menu_item> add_view_menu_item(application& app, const std::shared_ptr<menu>& m,
                                              const std::wstring& id, const std::wstring& text, int kind)
{
    if (!m)
        return nullptr;
    auto item = app.create_menu_item(id, text, 0, kind, nullptr);
    if (!item)
        return nullptr;
    item->set_update_callback(&update_view_menu_item);
    item->set_execute_callback(&execute_view_menu_item);
    m->append_item(item);
    return item;
}

std::shared_ptr<menu> add_view_sub_menu(application& app, const std::shared_ptr<menu>& parent,
                                        const std::wstring& id, const std::wstring& text)
{
    if (!parent)
        return nullptr;
    auto sub = app.create_menu(id, text);
    if (!sub)
        return nullptr;
    // The opening item carries the sub-menu. If that item cannot be made, the new sub-menu is
    // never attached and empty is returned.
    auto item = app.create_menu_item(id, text, 0, 0, sub);
    if (!item)
        return nullptr;
    item->set_update_callback(&update_view_menu_item);
    item->set_execute_callback(&execute_view_menu_item);
    parent->append_item(item);
    return sub;
}

void add_view_menu_separator(application& app, const std::shared_ptr<menu>& m, const std::wstring& menu_id,
                             int number)
{
    // Example: menu_id "IMAGE" and number 2 give "IMAGE|SEPARATOR2", with empty text and kind 1.
    add_view_menu_item(app, m, menu_id + L"|SEPARATOR" + std::to_wstring(number), std::wstring(), 1);
}

void update_view_menu_item(const std::shared_ptr<menu_item>& item, const std::shared_ptr<void>& context)
{
    if (!item)
        return;
    const auto id = item->get_id();
    // The prefixes include the bar, so an id such as "IMAGEX" matches none and the item is left
    // alone.
    if (id.starts_with(L"EDIT|"))
        update_edit_menu_item(item, context);
    else if (id.starts_with(L"IMAGE|"))
        update_image_menu_item(item, context);
    else if (id.starts_with(L"SYNCHRO|"))
        update_sync_menu_item(item, context);
}

void execute_view_menu_item(const std::shared_ptr<menu_item>& item, const std::shared_ptr<void>& context)
{
    if (!item)
        return;
    const auto id = item->get_id();
    if (id.starts_with(L"EDIT|"))
        execute_edit_menu_item(item, context);
    else if (id.starts_with(L"IMAGE|"))
        execute_image_menu_item(item, context);
    else if (id.starts_with(L"SYNCHRO|"))
        execute_sync_menu_item(item, context);
}

std::shared_ptr<application> get_menu_item_application(const std::shared_ptr<menu_item>& item)
{
    // The item's parent is the menu that holds it; that menu's application is the item's.
    const auto parent = item ? item->get_parent() : nullptr;
    return parent ? parent->get_application() : nullptr;
}

std::shared_ptr<graphics::container_wnd> get_menu_active_container(const std::shared_ptr<void>& context)
{
    // Every context handed out by the view type is an object (the layout).
    const auto view = std::dynamic_pointer_cast<view_type_2D_wnd>(
        find_active_view_wnd(std::static_pointer_cast<object>(context)));
    return view ? view->get_active_container() : nullptr;
}

std::shared_ptr<graphics::container_support_set> get_menu_support_set(const std::shared_ptr<void>& context)
{
    const auto container = get_menu_active_container(context);
    if (!container)
        return nullptr;
    std::shared_ptr<graphics::container_support_set> set;
    // The set is filled through the out parameter and stays empty if the container gives none.
    container->get_support_set(set);
    return set;
}

void set_menu_item_shortcut(application& app, const std::shared_ptr<menu_item>& item, const std::wstring& category)
{
    if (!item)
        return;
    const auto id = item->get_id();
    // Example: "EDIT|SELECT_ALL" gives "SELECT_ALL"; an id with no bar gives an empty name.
    const auto bar = id.rfind(L'|');
    set_command_shortcut(app, item, bar == std::wstring::npos ? std::wstring() : id.substr(bar + 1), category);
}

void set_command_shortcut(application& app, const std::shared_ptr<menu_item>& item, const std::wstring& name,
                          const std::wstring& category)
{
    if (!item)
        return;
    const auto user = app.get_preference_set();
    const auto shortcuts = user ? user->find_property_set(L"PS_SHORTCUTS") : nullptr;
    if (shortcuts) {
        const std::wstring both[] = {L"IMGACTION", L"ANNOTACTION"};
        // An empty category makes the range the two default groups, searched in order; otherwise
        // the range is the single given category, using its address as a one-element array.
        const std::wstring* first = category.empty() ? both : &category;
        const std::wstring* last = category.empty() ? both + 2 : &category + 1;
        for (auto c = first; c != last; ++c) {
            const auto group = shortcuts->find_group(*c);
            if (!group)
                continue;
            shortcut_base<wchar_t> found;
            int status = 0;
            int not_found = 0;
            db::find_shortcut_in_property_set(*group, name, found, status, not_found);
            // A shortcut counts as found only when both flags come back 0. The first group that
            // has it wins.
            if (status == 0 && not_found == 0) {
                item->set_shortcut(found.key, found.modifiers);
                return;
            }
        }
    }
    // Reached when there is no user set, no PS_SHORTCUTS, or no group holds the command: the item
    // then shows no shortcut.
    item->set_shortcut(-1, 0);
}

void open_preference_window(application& app, const preference_window_request& request)
{
    // The preference window must be a preference_window_target; otherwise the request is dropped.
    const auto target = std::dynamic_pointer_cast<preference_window_target>(app.get_user_preference_wnd());
    if (target)
        target->open_at(request);
}

} // namespace vemi
