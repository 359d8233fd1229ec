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
#include "db/items/records.h"
#include "db/preferences/hanging_protocol_base.h"
#include "db/preferences/preference_set_base.h"
#include "entities/hanging_protocol_matching.h"
#include "gui/gui_menu.h"

#include <cstdio>

namespace vemi {

namespace {

using window = ostudies_series_icons_view_type_wnd;

// The window of a menu item: the user object is a weak reference to it.
window* window_of(const std::shared_ptr<void>& user)
{
    // Casts the opaque user object back to `base_wnd` and then checks that it really is this
    // view's window. A null object or any other window gives null, so the callbacks below then do
    // nothing.
    return user ? dynamic_cast<window*>(std::static_pointer_cast<base_wnd>(user).get()) : nullptr;
}

// This is the execute hook of every command item that `add` creates. It reaches `run_menu_command`
// only when the user object resolves to the window and the item exists.
void run_callback(const std::shared_ptr<menu_item>& item, const std::shared_ptr<void>& user)
{
    if (window* w = window_of(user); w && item)
        w->run_menu_command(*item);
}

// This is the update hook of every command item that `add` creates. It lets the window enable or
// check the item through `update_menu_item`.
void update_callback(const std::shared_ptr<menu_item>& item, const std::shared_ptr<void>& user)
{
    if (window* w = window_of(user); w && item)
        w->update_menu_item(*item);
}

// Makes one of three kinds of entry. An entry with empty id, empty text and no sub-menu is a
// separator, and only then is the fourth argument 1. An entry with a sub-menu only carries that
// menu. Anything else is a command item. Returns null, leaving `parent` unchanged, when the item
// cannot be created.
std::shared_ptr<menu_item> add(const std::shared_ptr<menu>& parent, const std::wstring& text, const std::wstring& id,
                               const std::shared_ptr<void>& user, const std::shared_ptr<menu>& sub = nullptr)
{
    auto item = create_menu_item(id, text, 0, id.empty() && text.empty() && !sub ? 1 : 0, sub);
    if (!item)
        return nullptr;
    // Separators and sub-menu headers get no user object or callbacks. So `run_menu_command` and
    // `update_menu_item` only ever see leaf commands.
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
        // A node with children is built into a fresh sub-menu first, and that sub-menu is attached
        // only if the recursion added something, so empty branches vanish. Example: A has leaves X
        // (transferable) and Y (not), so the menu shows A with only X inside.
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

// The personal and site protocols that fit the selection's study (the
// first selected item's), or its patient's studies.
void matching_protocols(window& w, hanging_protocol_list& user, hanging_protocol_list& site)
{
    window::record_list items;
    std::shared_ptr<window::record> patient;
    std::shared_ptr<window::record> study;
    // Only the patient and study from the selection context feed the matching. Each is downcast,
    // and a record of another type becomes null there.
    w.get_selection_context(-1, items, nullptr, &patient, &study);
    find_matching_hanging_protocols_for_records(w.get_application(), std::dynamic_pointer_cast<db::patient_base>(patient),
                                                std::dynamic_pointer_cast<db::study_base>(study), user, site);
}

// What follows "Protocols - " in the site group's title: the current
// session's source and its parent, drawn as written; "Local" for the default
// set or when no source holds a session, so that the title always names its
// group.
std::wstring site_set_name(application& app, const localisation_table& t)
{
    // The localised "Local" label is the answer of every early return below.
    const std::wstring local = t["DB_VTDEF_CX_MENU_LOCAL"];
    std::shared_ptr<application::preference_set> site;
    app.get_preference_set(&site);
    if (site && site == app.get_default_preference_set())
        return local;
    const auto session = app.get_current_session();
    const auto nodes = app.get_node_manager();
    if (!session || !nodes)
        return local;
    std::list<std::shared_ptr<node>> found;
    // Only the first node found for the current session names the group.
    nodes->find_nodes_by_session(nullptr, session, 1, found);
    if (found.empty() || !found.front())
        return local;
    // A session node "PACS1" whose parent is "Hospital" gives "PACS1 (Hospital)". A node without a
    // parent gives just "PACS1".
    std::wstring name = literal_menu_text(found.front()->get_name());
    if (const auto parent = found.front()->get_parent())
        name += L" (" + literal_menu_text(parent->get_name()) + L")";
    return name;
}

// Turns a zero-based layout index into its one-based label: index 0 gives "1" and index 2 gives
// "3".
std::wstring layout_number(std::size_t index)
{
    wchar_t text[16] = {};
    std::swprintf(text, 16, L"%d", int(index) + 1);
    return text;
}

} // namespace

// Fills `sub` with up to two groups, personal ("HPUSER") and site ("HPSITE"), of the protocols
// that match the selection. A protocol with one layout becomes a command with id "group|name". One
// with several layouts becomes a "LAYOUT" sub-menu of numbered commands with id
// "group|name|index". Protocols with no layouts are left out, and so is a group that ends up
// empty.
void ostudies_series_icons_view_type_wnd::add_hanging_protocol_items(const std::shared_ptr<menu>& sub)
{
    const auto& app = get_application();
    if (!app || !sub || !m_localisation)
        return;
    const auto& t = *m_localisation;
    hanging_protocol_list user_list;
    hanging_protocol_list site_list;
    matching_protocols(*this, user_list, site_list);
    const auto user = std::static_pointer_cast<void>(shared_from_this());
    struct group
    {
        const hanging_protocol_list* list;
        const wchar_t* id;
        std::wstring title;
    };
    const group groups[] = {{&user_list, L"HPUSER", t["DB_VTDEF_CX_MENU_HP_USER"]},
                            {&site_list, L"HPSITE", t["DB_VTDEF_CX_MENU_HP_SITE"] + site_set_name(*app, t)}};
    for (const auto& g : groups) {
        auto entries = create_menu(app, g.id, g.title);
        if (!entries)
            continue;
        for (const auto& protocol : *g.list) {
            if (!protocol)
                continue;
            const auto& layouts = protocol->get_layouts();
            // For example, the second layout of site protocol "Chest" gets the id
            // "HPSITE|Chest|1". `open_with_hanging_protocol` parses exactly this form.
            const std::wstring id = std::wstring(g.id) + L"|" + protocol->name;
            if (layouts.size() == 1) {
                add(entries, protocol->name, id, user);
            } else if (layouts.size() > 1) {
                auto choices = create_menu(app, L"LAYOUT", protocol->name);
                if (!choices)
                    continue;
                for (std::size_t i = 0; i < layouts.size(); ++i)
                    add(choices, layout_number(i), id + L"|" + std::to_wstring(i), user);
                add(entries, protocol->name, L"LAYOUT", user, choices);
            }
        }
        // A group's sub-menu is attached only when at least one protocol made it in.
        if (entries->get_item_count() > 0)
            add(sub, g.title, g.id, user, entries);
    }
}

// Reverses the id scheme of `add_hanging_protocol_items`. It recomputes the matching lists from
// the current selection, looks the protocol up by name and, when an index is present, picks that
// layout before asking the host to open.
void ostudies_series_icons_view_type_wnd::open_with_hanging_protocol(const std::wstring& id)
{
    const auto host = std::dynamic_pointer_cast<database_view_host>(get_parent());
    if (!host)
        return;
    hanging_protocol_list user_list;
    hanging_protocol_list site_list;
    matching_protocols(*this, user_list, site_list);
    // Ids starting with "HPUSER" search the personal list, and every other id searches the site
    // list.
    const auto& list = id.rfind(L"HPUSER", 0) == 0 ? user_list : site_list;
    const auto first = id.find(L'|');
    std::wstring name = first == std::wstring::npos ? std::wstring() : id.substr(first + 1);
    long index = -1;
    // A second '|' splits off the layout index. For example, "HPUSER|Head|2" gives name "Head" and
    // index 2. Only 1 to 8 digits are accepted, which keeps `stol` within range; anything else
    // leaves the index at -1.
    if (const auto second = name.find(L'|'); second != std::wstring::npos) {
        const std::wstring digits = name.substr(second + 1);
        name.resize(second);
        if (!digits.empty() && digits.size() < 9 && digits.find_first_not_of(L"0123456789") == std::wstring::npos)
            index = std::stol(digits);
    }
    std::shared_ptr<hanging_protocol> protocol;
    // If no protocol has this name, `protocol` stays null, and the host is still called with it
    // below.
    for (const auto& p : list)
        if (p && p->name == name) {
            protocol = p;
            break;
        }
    std::shared_ptr<db::hp_layout_base<wchar_t>> layout;
    // An index of -1 or one past the protocol's layouts passes a null layout. That is what happens
    // for single-layout protocols, whose ids carry no index.
    if (protocol && index >= 0 && std::size_t(index) < protocol->get_layouts().size())
        layout = protocol->get_layouts()[std::size_t(index)];
    record_list items;
    record_list patients;
    std::shared_ptr<record> patient;
    std::shared_ptr<record> study;
    get_selection_context(-1, items, &patients, &patient, &study);
    // Nothing opens unless the selection yields both a patient and a study.
    if (patient && study)
        host->open_with_hanging_protocol(patients, patient, study, protocol, layout);
}

// Builds the list context menu for `kind`. The items run in this order: open, protocols, transfer
// targets, export, create CD, the modify/attach items for the kind, then delete, with separators
// between the groups. Kind 1 gets patient, study and attach items, kinds 2 and 3 get modify and a
// series or image attach item, and any other kind gets none.
std::shared_ptr<menu> ostudies_series_icons_view_type_wnd::build_context_menu(int kind)
{
    // The kind and the cleared transfer map are set before the early returns. They are what
    // `update_menu_item` and `run_menu_command` read later, so any remembered transfer items from
    // the last menu are gone.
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
    // The protocols sub-menu is attached even when no protocol matched.
    if (auto protocols = create_menu(app, L"HP", t["DB_VTDEF_CX_MENU_HP"])) {
        add_hanging_protocol_items(protocols);
        add(m, t["DB_VTDEF_CX_MENU_HP"], L"HP", user, protocols);
    }
    add(m, L"", L"", user);
    const auto nodes = app->get_node_manager();
    const auto root = nodes ? nodes->get_root() : nullptr;
    // The transfer sub-menu and its trailing separator appear only with a node root and at least
    // one target the page accepts.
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
    // Command ids are assigned over the finished menu before the application's placeholder items
    // are appended.
    m->assign_command_ids();
    add_placeholder_menu_items(*app, m);
    return m;
}

// Builds the filter-row menu: reset, a separator, and the global filter toggle. Each item is
// updated right away, so the toggle's check reflects the state at the time the menu is built.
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

// The global filter item is checked only when the registry reports 1. Reset and transfer items
// keep the state they were created with. Every other item is changed only under a
// `database_view_host` parent. There, "HP..." items are always enabled and the rest follow the
// `can_*` tests for the kind last recorded by `build_context_menu`; unknown ids are left alone.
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
    if (id.rfind(L"HP", 0) == 0)
        item.set_enabled(1);
    else if (id == L"OPEN")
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

// Filter commands run without a host. Every other command needs the parent to be a
// `database_view_host` and uses the menu kind recorded when the menu was built.
void ostudies_series_icons_view_type_wnd::run_menu_command(menu_item& item)
{
    const std::wstring id = item.get_id();
    const auto& app = get_application();
    if (id == L"RESET_FILTERS") {
        // Outstanding requests are cancelled, level 1 is cleared and the status line refreshed
        // before the filters are emptied and the study search runs again.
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
        // The toggle turns 1 into 0 and any other value into 1. The filters are stored only when
        // it ends up on, and the band colours are refreshed either way.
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
    if (id.rfind(L"HP", 0) == 0) {
        open_with_hanging_protocol(id);
        return;
    }
    if (id == L"TRANSFER") {
        // Transfer items share one id, so the clicked item is found by pointer identity among the
        // remembered entries. An entry whose target node has expired runs nothing.
        for (const auto& [entry, target] : m_transfer_targets)
            if (entry.lock().get() == &item)
                if (const auto n = target.lock())
                    host->run_selection_command(id, kind, n);
        return;
    }
    if (id == L"OPEN") {
        // Without Shift, open patients are closed first, and a 0 from `close_patients` cancels the
        // open. Holding Shift skips the closing.
        if (!is_shift_down() && app && app->close_patients(nullptr, 0) == 0)
            return;
        // Kind 1 opens with mode 1, and every other kind with mode 2.
        host->open_selection(kind == 1 ? 1 : 2);
    } else if (id == L"MODIFY PATIENT") {
        // Patient modification always runs with kind 0, whatever list the menu came from.
        host->run_selection_command(id, 0, nullptr);
    } else if (id == L"EXPORT" || id == L"CREATE_CD" || id == L"DELETE" || id == L"MODIFY" || id == L"ATTACH") {
        host->run_selection_command(id, kind, nullptr);
        // After a modification, the study rows are refreshed so they show the changed data.
        if (id == L"MODIFY")
            refresh_study_rows();
    }
}

} // namespace vemi
