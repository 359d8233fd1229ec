// The studies/series/icons view window: the context menus of its lists and
// of the filter row, and the commands they run.

#include "database/view/ostudies_series_icons_view_type_wnd.h"

#include "core/application.h"
#include "core/managers/node.h"
#include "core/managers/node_manager.h"
#include "core/menu/menu.h"
#include "core/menu/placeholder_items.h"
#include "core/text/localisation_table.h"
#include "database/view/database_view_host.h"
#include "database/view/database_view_type_manager.h"

namespace vemi {

namespace {

using window = ostudies_series_icons_view_type_wnd;

// The window of a menu item: the user object is a weak reference to it.
window* window_of(const std::shared_ptr<void>& user)
{
    return user ? dynamic_cast<window*>(std::static_pointer_cast<base_wnd>(user).get()) : nullptr;
}

void run_callback(const std::shared_ptr<menu_item>& item, const std::shared_ptr<void>& user)
{
    if (window* w = window_of(user); w && item)
        w->run_menu_command(*item);
}

void update_callback(const std::shared_ptr<menu_item>& item, const std::shared_ptr<void>& user)
{
    if (window* w = window_of(user); w && item)
        w->update_menu_item(*item);
}

std::shared_ptr<menu_item> add(const std::shared_ptr<menu>& parent, const std::wstring& text, const std::wstring& id,
                               const std::shared_ptr<void>& user, const std::shared_ptr<menu>& sub = nullptr)
{
    auto item = create_menu_item(id, text, 0, id.empty() && text.empty() && !sub ? 1 : 0, sub);
    if (!item)
        return nullptr;
    if (!sub && !(id.empty() && text.empty())) {
        item->set_enabled(1);
        item->set_user_object(user);
        item->set_execute_callback(&run_callback);
        item->set_update_callback(&update_callback);
    }
    parent->append_item(item);
    return item;
}

// The transfer targets below `n`: a node with children becomes a sub-menu,
// one without an item "TRANSFER" when the page accepts it.  True when
// something was added.
bool add_transfer_nodes(window& w, const std::shared_ptr<menu>& parent, const std::shared_ptr<node>& n,
                        const std::shared_ptr<void>& user, const std::shared_ptr<database_view_page>& page)
{
    bool added = false;
    for (const auto& child : n->get_children()) {
        if (!child)
            continue;
        if (!child->get_children().empty()) {
            auto sub = create_menu(w.get_application(), L"", child->get_name());
            if (add_transfer_nodes(w, sub, child, user, page)) {
                add(parent, child->get_name(), L"", user, sub);
                added = true;
            }
        } else if (page && page->can_transfer(child)) {
            if (auto item = add(parent, child->get_name(), L"TRANSFER", user))
                w.remember_transfer_target(item, child);
            added = true;
        }
    }
    return added;
}

} // namespace

std::shared_ptr<menu> ostudies_series_icons_view_type_wnd::build_context_menu(int kind)
{
    m_menu_kind = kind;
    m_transfer_targets.clear();
    const auto& app = get_application();
    if (!app || !m_localisation)
        return nullptr;
    const auto& t = *m_localisation;
    auto m = create_menu(app, L"popup", L"");
    if (!m)
        return nullptr;
    const auto user = std::static_pointer_cast<void>(shared_from_this());
    add(m, t["DB_VTDEF_CX_MENU_OPEN"], L"OPEN", user);
    add(m, t["DB_VTDEF_CX_MENU_HP"], L"HP", user, create_menu(app, L"HP", t["DB_VTDEF_CX_MENU_HP"]));
    add(m, L"", L"", user);
    const auto nodes = app->get_node_manager();
    const auto root = nodes ? nodes->get_root() : nullptr;
    if (root) {
        auto transfer = create_menu(app, L"", t["DB_VTDEF_CX_MENU_TRANSFER"]);
        if (add_transfer_nodes(*this, transfer, root, user, get_view_page())) {
            add(m, t["DB_VTDEF_CX_MENU_TRANSFER"], L"", user, transfer);
            add(m, L"", L"", user);
        }
    }
    add(m, t["DB_VTDEF_CX_MENU_EXPORT"], L"EXPORT", user);
    add(m, t["DB_VTDEF_CX_MENU_CREATE_CD"], L"CREATE_CD", user);
    add(m, L"", L"", user);
    if (kind == 1) {
        add(m, t["DB_VTDEF_CX_MENU_MODIF_PATIENT"], L"MODIFY PATIENT", user);
        add(m, t["DB_VTDEF_CX_MENU_MODIF_STUDY"], L"MODIFY", user);
        add(m, t["DB_VTDEF_CX_MENU_MODIF_STUDY_ATTACH"], L"ATTACH", user);
    } else if (kind == 2 || kind == 3) {
        add(m, t["DB_VTDEF_CX_MENU_MODIFY"], L"MODIFY", user);
        add(m, t[kind == 2 ? "DB_VTDEF_CX_MENU_MODIF_SERIES_ATTACH" : "DB_VTDEF_CX_MENU_MODIF_IMAGE_ATTACH"], L"ATTACH",
            user);
    }
    add(m, L"", L"", user);
    add(m, t["DB_VTDEF_CX_MENU_DELETE"], L"DELETE", user);
    m->assign_command_ids();
    add_placeholder_menu_items(*app, m);
    return m;
}

std::shared_ptr<menu> ostudies_series_icons_view_type_wnd::build_filter_context_menu()
{
    const auto& app = get_application();
    if (!app || !m_localisation)
        return nullptr;
    const auto& t = *m_localisation;
    auto m = create_menu(app, L"popup", L"");
    if (!m)
        return nullptr;
    const auto user = std::static_pointer_cast<void>(shared_from_this());
    add(m, t["DB_VTDEF_CX_MENU_RESET_FILTERS"], L"RESET_FILTERS", user);
    add(m, L"", L"", user);
    add(m, t["DB_VTDEF_CX_MENU_GLOBAL_FILTERS"], L"GLOBAL_FILTERS", user);
    m->assign_command_ids();
    for (int i = 0; i < m->get_item_count(); ++i)
        if (const auto item = m->get_item(i))
            update_menu_item(*item);
    return m;
}

void ostudies_series_icons_view_type_wnd::update_menu_item(menu_item& item)
{
    const std::wstring id = item.get_id();
    const int kind = m_menu_kind;
    if (id == L"GLOBAL_FILTERS") {
        const auto& app = get_application();
        const auto registry = app ? app->get_database_view_type_manager() : nullptr;
        item.set_check(registry && registry->get_global_filters() == 1 ? 1 : 0);
        return;
    }
    if (id == L"RESET_FILTERS" || id == L"TRANSFER")
        return;
    if (!std::dynamic_pointer_cast<database_view_host>(get_parent()))
        return;
    if (id == L"OPEN" || id.rfind(L"HP", 0) == 0)
        item.set_enabled(can_open(kind) ? 1 : 0);
    else if (id == L"EXPORT" || id == L"CREATE_CD")
        item.set_enabled(can_export(kind) ? 1 : 0);
    else if (id == L"DELETE")
        item.set_enabled(can_delete(kind) ? 1 : 0);
    else if (id == L"MODIFY" || id == L"MODIFY PATIENT")
        item.set_enabled(can_modify(kind) ? 1 : 0);
    else if (id == L"ATTACH")
        item.set_enabled(can_attach(kind) ? 1 : 0);
}

void ostudies_series_icons_view_type_wnd::run_menu_command(menu_item& item)
{
    const std::wstring id = item.get_id();
    const auto& app = get_application();
    if (id == L"RESET_FILTERS") {
        cancel_all_requests();
        clear_level(1);
        update_status_line();
        clear_filters();
        search_studies(1);
        return;
    }
    if (id == L"GLOBAL_FILTERS") {
        const auto registry = app ? app->get_database_view_type_manager() : nullptr;
        if (!registry)
            return;
        registry->set_global_filters(registry->get_global_filters() == 1 ? 0 : 1);
        if (registry->get_global_filters() == 1)
            store_global_filters();
        update_filter_colours();
        return;
    }
    const auto host = std::dynamic_pointer_cast<database_view_host>(get_parent());
    if (!host)
        return;
    const int kind = m_menu_kind;
    if (id == L"TRANSFER") {
        for (const auto& [entry, target] : m_transfer_targets)
            if (entry.lock().get() == &item)
                if (const auto n = target.lock())
                    host->run_selection_command(id, kind, n);
        return;
    }
    if (id == L"OPEN") {
        if (!is_shift_down() && app && app->close_patients(nullptr, 0) == 0)
            return;
        host->open_selection(kind == 1 ? 1 : 2);
    } else if (id == L"MODIFY PATIENT") {
        host->run_selection_command(id, 0, nullptr);
    } else if (id == L"EXPORT" || id == L"CREATE_CD" || id == L"DELETE" || id == L"MODIFY" || id == L"ATTACH") {
        host->run_selection_command(id, kind, nullptr);
        if (id == L"MODIFY")
            refresh_study_rows();
    }
}

} // namespace vemi
