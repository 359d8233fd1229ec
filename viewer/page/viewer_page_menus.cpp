/*
 * Builds the viewer page's four menus and holds what their items share. Every item built here
 * carries update_viewer_menu_item and execute_viewer_menu_item. On each call these pick, from a
 * fixed table, the menu whose id prefix matches, gather a fresh viewer_menu_context from the page
 * passed as context, and call that menu's entry function. The context is walked link by link from
 * the page to the active 2D container and stops at the first empty link. The remaining helpers
 * find, show and run container actions by name and find the viewer page type.
 */
#include "viewer/page/viewer_page_menus.h"

#include "core/application.h"
#include "core/managers/base_manager.h"
#include "core/menu/menu.h"
#include "core/pages/page.h"
#include "graphics/container_action.h"
#include "graphics/container_support_set.h"
#include "graphics/container_wnd.h"
#include "graphics/containers/container_controller.h"
#include "graphics/view_layout.h"
#include "graphics/view_layout_node.h"
#include "graphics/view_layout_node_wnd.h"
#include "graphics/view_wnd.h"
#include "viewer/page/oviewer_page_type.h"
#include "viewer/page/viewer_page_menu_handlers.h"
#include "viewer/page/viewer_page_wnd.h"
#include "viewer/view2d/view_type_2D_menus.h"
#include "viewer/view2d/view_type_2D_wnd.h"

namespace vemi {

void build_viewer_page_menus(const std::shared_ptr<menu>& root)
{
    // Each build appends its opening item to the root, so this call order is the order in which
    // File, VIEW, TOOLS and ANNOT appear.
    if (!root || !root->get_application())
        return;
    build_viewer_file_menu(root);
    build_viewer_view_menu(root);
    build_viewer_tools_menu(root);
    build_viewer_annot_menu(root);
}

std::shared_ptr<menu_item> add_viewer_menu_item(application& app, const std::shared_ptr<menu>& m,
                                                const std::wstring& id, const std::wstring& text, int kind)
{
    // Made as the view's menus make theirs, with the page's handlers.
    auto item = add_view_menu_item(app, m, id, text, kind);
    // Whatever handlers the item came with are replaced by the page's, so it is routed through the
    // table below.
    if (item) {
        item->set_update_callback(&update_viewer_menu_item);
        item->set_execute_callback(&execute_viewer_menu_item);
    }
    return item;
}

std::shared_ptr<menu> add_viewer_sub_menu(application& app, const std::shared_ptr<menu>& parent,
                                          const std::wstring& id, const std::wstring& text)
{
    auto sub = add_view_sub_menu(app, parent, id, text);
    if (!sub)
        return nullptr;
    // The opening item is taken as the parent's last item, the one add_view_sub_menu has just
    // appended.
    if (const auto opener = parent->get_item(parent->get_item_count() - 1)) {
        opener->set_update_callback(&update_viewer_menu_item);
        opener->set_execute_callback(&execute_viewer_menu_item);
    }
    return sub;
}

void add_viewer_menu_separator(application& app, const std::shared_ptr<menu>& m, const std::wstring& menu_id,
                               int number)
{
    // The id keeps the menu prefix, e.g. "VIEW|SEPARATOR2", so a separator is routed to its menu's
    // handlers like any item. Distinct numbers keep the ids apart within one menu.
    add_viewer_menu_item(app, m, menu_id + L"|SEPARATOR" + std::to_wstring(number), std::wstring(), 1);
}

void append_viewer_menu(application& app, const std::shared_ptr<menu>& root, const std::shared_ptr<menu>& m,
                        const std::wstring& id, const std::wstring& text)
{
    if (!root || !m)
        return;
    // If the opening item cannot be created, the menu is not attached to the root.
    if (auto opener = app.create_menu_item(id, text, 0, 0, m))
        root->append_item(opener);
}

namespace {

// What a menu's handlers do on the page's record already gathered.
using viewer_menu_entry = void (*)(application& app, const std::shared_ptr<menu_item>& item,
                                   const viewer_menu_context& c);

struct viewer_menu_entries
{
    const wchar_t* prefix;
    viewer_menu_entry update;
    viewer_menu_entry execute;
};

// Each prefix includes the "|", so an id such as "VIEWER|X" matches no entry even though it begins
// with "VIEW".
constexpr viewer_menu_entries viewer_menus[] = {
    {L"FILE|", &update_viewer_file_menu_entry, &execute_viewer_file_menu_entry},
    {L"VIEW|", &update_viewer_view_menu_entry, &execute_viewer_view_menu_entry},
    {L"TOOLS|", &update_viewer_tools_menu_entry, &execute_viewer_tools_menu_entry},
    {L"ANNOT|", &update_viewer_annot_menu_entry, &execute_viewer_annot_menu_entry},
};

// The item's application and the record of the page `context` holds go to
// the `which` handler of the item's menu; nothing for an item of no menu here
// or without application.
void hand_to_viewer_menu(const std::shared_ptr<menu_item>& item, const std::shared_ptr<void>& context,
                         viewer_menu_entry viewer_menu_entries::*which)
{
    if (!item)
        return;
    const auto id = item->get_id();
    // The first matching prefix wins and the search ends there, even when the item has no
    // application and nothing is called.
    for (const auto& m : viewer_menus)
        if (menu_id_starts_with(id, m.prefix)) {
            // The context is gathered only after a match and afresh on each call, so each call
            // sees the page's current layout and container.
            if (const auto app = get_menu_item_application(item))
                (m.*which)(*app, item, get_viewer_menu_context(context));
            return;
        }
}

} // namespace

void update_viewer_menu_item(const std::shared_ptr<menu_item>& item, const std::shared_ptr<void>& context)
{
    hand_to_viewer_menu(item, context, &viewer_menu_entries::update);
}

void execute_viewer_menu_item(const std::shared_ptr<menu_item>& item, const std::shared_ptr<void>& context)
{
    hand_to_viewer_menu(item, context, &viewer_menu_entries::execute);
}

viewer_menu_context get_viewer_menu_context(const std::shared_ptr<void>& context)
{
    viewer_menu_context c;
    // Every context the page type hands out is an object (the page).
    const auto p = std::dynamic_pointer_cast<page>(std::static_pointer_cast<object>(context));
    if (!p)
        return c;
    // A page of another type leaves page_type empty, but the window chain below is still followed.
    c.page_type = std::dynamic_pointer_cast<oviewer_page_type>(p->get_type());
    c.page_window = std::dynamic_pointer_cast<viewer_page_wnd>(p->get_main_window());
    if (!c.page_window)
        return c;
    c.page_window->get_view_layout(c.layout);
    if (!c.layout)
        return c;
    c.layout->get_active_node(c.active_node);
    if (!c.active_node)
        return c;
    c.active_node->get_window(c.node_window);
    if (!c.node_window)
        return c;
    // view_window is kept for any view kind. Only a 2D view yields a container, so for other views
    // the container and the fields read from it stay empty.
    c.node_window->get_view(c.view_window);
    // The 2D view is the one view that holds containers.
    if (const auto view_2d = std::dynamic_pointer_cast<view_type_2D_wnd>(c.view_window))
        c.container = view_2d->get_active_container();
    if (!c.container)
        return c;
    c.container->get_controller(c.controller);
    c.container->get_support_set(c.support_set);
    c.container->get_current_tool(c.current_tool);
    if (c.current_tool)
        c.container->get_current_annotation_type(c.current_annotation_type);
    return c;
}

bool menu_id_starts_with(const std::wstring& id, const wchar_t* prefix)
{
    // rfind from position 0 only tries a match at the start, which makes this a prefix test; an
    // empty prefix matches every id.
    return id.rfind(prefix, 0) == 0;
}

std::wstring menu_action_of(const std::wstring& id, std::initializer_list<const wchar_t*> items)
{
    for (const wchar_t* item : items)
        if (id == item)
            return id.substr(id.find(L'|') + 1);
    return {};
}

std::shared_ptr<graphics::container_action> find_menu_action(const viewer_menu_context& c, const std::wstring& name)
{
    return c.support_set ? c.support_set->find_action(name) : nullptr;
}

void run_menu_action(const viewer_menu_context& c, const std::wstring& name)
{
    const auto action = find_menu_action(c, name);
    if (action && c.container)
        action->execute(c.container, 0);
}

void show_menu_action_state(application& app, const std::shared_ptr<menu_item>& item, const viewer_menu_context& c,
                            const std::wstring& name, bool enable)
{
    const auto action = find_menu_action(c, name);
    // The shortcut is set whenever the action exists, even if the item ends up disabled. Without
    // `enable`, the enabled state is left as it is.
    if (action)
        set_menu_item_shortcut(app, item, L"IMGACTION");
    if (enable)
        item->set_enabled(action && c.container && action->is_enabled(c.container) ? 1 : 0);
}

std::shared_ptr<oviewer_page_type> find_viewer_page_type(application& app)
{
    const auto manager = app.get_page_type_manager();
    // The type is looked up by name on each call. A type registered as "VIEWER" but of another
    // class gives empty.
    return manager ? std::dynamic_pointer_cast<oviewer_page_type>(manager->find_by_name(L"VIEWER")) : nullptr;
}

} // namespace vemi
