/*
 * Builds the 2D view's EDIT menu and drives its items against the active image container.
 * build_edit_menu fills a menu with the items and separators and hangs it under the root through
 * an opening item. The update entries set each item's enabled state from what the container holds,
 * and the execute entries run the matching container call. Select All alone goes through the
 * container's support set action rather than a direct container call.
 */
#include "viewer/view2d/view_type_2D_edit_menu.h"

#include "core/application.h"
#include "core/menu/menu.h"
#include "core/text/localisation_table.h"
#include "graphics/container_action.h"
#include "graphics/container_support_set.h"
#include "graphics/container_wnd.h"
#include "viewer/view2d/view_type_2D_menus.h"

#include <string>

namespace vemi {

namespace {

// The "SELECT_ALL" action of the container's support set (only for "Select
// All"; empty otherwise or without container or set).
std::shared_ptr<graphics::container_action> select_all_action(const std::wstring& id,
                                                              const std::shared_ptr<graphics::container_wnd>& c)
{
    // Null for any other id and without a container, so callers get no action.
    if (!c || id != L"EDIT|SELECT_ALL")
        return nullptr;
    std::shared_ptr<graphics::container_support_set> set;
    c->get_support_set(set);
    return set ? set->find_action(L"SELECT_ALL") : nullptr;
}

} // namespace

void build_edit_menu(const std::shared_ptr<menu>& root)
{
    // Without a root or its application nothing is built.
    const auto app = root ? root->get_application() : nullptr;
    if (!app)
        return;
    const auto& text = app->get_localisation_table();
    // The root's user object is handed on to the new menu as its own.
    const auto context = root->get_user_object();
    auto m = app->create_menu(L"EDIT", text["VIEWTYPE_2D_MENU_EDIT"]);
    if (!m)
        return;
    m->set_user_object(context);
    add_view_menu_item(*app, m, L"EDIT|SELECT_ALL", text["VIEWTYPE_2D_MENU_EDIT_SELECT_ALL"], 0);
    add_view_menu_item(*app, m, L"EDIT|UNSELECT_ALL", text["VIEWTYPE_2D_MENU_EDIT_UNSELECT_ALL"], 0);
    add_view_menu_item(*app, m, L"EDIT|INVERSE_SELECTION", text["VIEWTYPE_2D_MENU_EDIT_INVERSE_SEL"], 0);
    add_view_menu_separator(*app, m, L"EDIT", 1);
    add_view_menu_item(*app, m, L"EDIT|HIDE_SELECTION", text["VIEWTYPE_2D_MENU_EDIT_HIDE_SEL"], 0);
    add_view_menu_item(*app, m, L"EDIT|SHOW_SELECTION", text["VIEWTYPE_2D_MENU_EDIT_SHOW_SEL"], 0);
    add_view_menu_item(*app, m, L"EDIT|SHOW_HIDDEN", text["VIEWTYPE_2D_MENU_EDIT_SHOW_HIDDEN"], 0);
    add_view_menu_separator(*app, m, L"EDIT", 2);
    add_view_menu_item(*app, m, L"EDIT|SHOW_KEY_IMAGES", text["VIEWTYPE_2D_MENU_EDIT_SHOW_KEY"], 0);
    // The opener is made with m; if it cannot be made, nothing is appended to root.
    auto opener = app->create_menu_item(L"EDIT", text["VIEWTYPE_2D_MENU_EDIT"], 0, 0, m);
    if (!opener)
        return;
    m->set_user_object(context);
    root->append_item(opener);
}

void update_edit_menu_item(const std::shared_ptr<menu_item>& item, const std::shared_ptr<void>& context)
{
    const auto app = get_menu_item_application(item);
    if (app)
        update_edit_menu_entry(*app, item, get_menu_active_container(context));
}

void execute_edit_menu_item(const std::shared_ptr<menu_item>& item, const std::shared_ptr<void>& context)
{
    execute_edit_menu_entry(item, get_menu_active_container(context));
}

void update_edit_menu_entry(application& app, const std::shared_ptr<menu_item>& item,
                            const std::shared_ptr<graphics::container_wnd>& container)
{
    if (!item)
        return;
    const auto id = item->get_id();
    // Select All is handled before the container check: its shortcut is set either way, and it is
    // enabled only when the support set's action exists and is enabled for this container, which
    // never happens without a container.
    if (id == L"EDIT|SELECT_ALL") {
        set_menu_item_shortcut(app, item, L"IMGACTION");
        const auto action = select_all_action(id, container);
        item->set_enabled(action && action->is_enabled(container) ? 1 : 0);
        return;
    }
    // Every other item is disabled without a container.
    if (!container) {
        item->set_enabled(0);
        return;
    }
    // Each item is enabled by its own container test; Inverse, Hide and Show Selection share the
    // visible-selected test, and an unknown id keeps its state.
    if (id == L"EDIT|UNSELECT_ALL")
        item->set_enabled(container->has_visible_images() ? 1 : 0);
    else if (id == L"EDIT|INVERSE_SELECTION" || id == L"EDIT|HIDE_SELECTION" || id == L"EDIT|SHOW_SELECTION")
        item->set_enabled(container->has_visible_selected_images() ? 1 : 0);
    else if (id == L"EDIT|SHOW_KEY_IMAGES")
        item->set_enabled(container->has_key_images() ? 1 : 0);
    else if (id == L"EDIT|SHOW_HIDDEN")
        item->set_enabled(container->has_hidden_images() ? 1 : 0);
}

void execute_edit_menu_entry(const std::shared_ptr<menu_item>& item,
                             const std::shared_ptr<graphics::container_wnd>& container)
{
    // Nothing runs without an item or a container, Select All included.
    if (!item || !container)
        return;
    const auto id = item->get_id();
    if (id == L"EDIT|SELECT_ALL") {
        if (const auto action = select_all_action(id, container))
            action->execute(container, 0);
    } else if (id == L"EDIT|UNSELECT_ALL") {
        container->unselect_images(nullptr);
    } else if (id == L"EDIT|INVERSE_SELECTION") {
        container->invert_selection();
    } else if (id == L"EDIT|HIDE_SELECTION") {
        container->hide_selected_images();
    } else if (id == L"EDIT|SHOW_SELECTION") {
        container->show_only_selected_images();
    } else if (id == L"EDIT|SHOW_HIDDEN") {
        container->show_hidden_images();
    } else if (id == L"EDIT|SHOW_KEY_IMAGES") {
        container->show_only_key_images();
    }
}

} // namespace vemi
