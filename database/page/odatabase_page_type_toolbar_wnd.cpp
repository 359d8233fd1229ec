/*
 * Runs the database page's toolbar: it enables buttons from the current source's supported
 * operations and its view's selection, fills a preference-set box from the sessions of the node
 * tree, and carries out the toolbar commands. on_init sets the localised control texts, listens to
 * four application events, fills the box and updates the buttons; on_destroy stops listening.
 * Entry 0 of the box is the local entry, entry i picks the i-th listed node, and
 * select_preference_set makes that node's session current. The transfer button builds a popup menu
 * that mirrors the node tree; its items run transfer_to, which drops the view's current selection
 * on the chosen node.
 */
#include "database/page/odatabase_page_type_toolbar_wnd.h"

#include "core/application.h"
#include "core/managers/node.h"
#include "core/managers/node_manager.h"
#include "core/menu/menu.h"
#include "core/text/localisation_table.h"
#include "database/page/database_area.h"
#include "database/page/odatabase_page_type_wnd.h"
#include "db/items/item_base.h"
#include "dicom/data/dicom_file.h"
#include "dicom/dicom_manager.h"
#include "platform/message.h"
#include "platform/message_queue.h"
#include "sources/session_info_base.h"

#include <algorithm>
#include <array>
#include <filesystem>

namespace vemi {

namespace {

// The events handled by on_toolbar_event; the same list is used to add and to remove the
// listeners.
constexpr std::array<int, 4> toolbar_events = {2853, 2855, 2854, 2550};

struct text_key
{
    int index;
    const char* key;
};
// Control index to localisation key; indices 8 to 10 get no text from this table.
constexpr std::array<text_key, 9> control_texts = {{{0, "DB_TB_BUT_QUIT"},
                                                    {1, "DB_TB_BUT_PREF"},
                                                    {2, "DB_TB_BUT_IMPORT"},
                                                    {3, "DB_TB_BUT_EXPORT"},
                                                    {4, "DB_TB_BUT_CREATE_CD"},
                                                    {5, "DB_TB_BUT_DOWNLOAD"},
                                                    {6, "DB_TB_BUT_TRANSFER"},
                                                    {7, "DB_TB_BUT_OPEN"},
                                                    {11, "DB_TB_STATIC_CURSET"}}};

// Depth first, each child before its own descendants, and the starting node itself is not added;
// for a root with children A (child A1) and B the list is A, A1, B.
void collect_all(const std::shared_ptr<node>& n, std::list<std::shared_ptr<node>>& out)
{
    for (const auto& child : n->get_children()) {
        out.push_back(child);
        collect_all(child, out);
    }
}

// The transfer action of an item: its node and the toolbar come from the
// item's parent menu.
void transfer_to(const std::shared_ptr<menu_item>& item, const std::shared_ptr<void>& /*user*/)
{
    if (!item)
        return;
    // Menus hold their user objects weakly: a toolbar or node gone since the
    // menu was built reads as empty.
    const auto target = std::static_pointer_cast<node>(item->get_user_object());
    const auto parent = item->get_parent();
    const auto toolbar = parent ? std::static_pointer_cast<base_wnd>(parent->get_user_object()) : nullptr;
    if (!target || !toolbar)
        return;
    const auto page = find_database_page_wnd(toolbar->get_application());
    if (!page)
        return;
    const auto source = page->get_current_source();
    database_area* area = area_of(source);
    database_view_window* view = area ? area->get_view_window() : nullptr;
    if (!view)
        return;
    std::list<std::shared_ptr<db::item_base<wchar_t>>> selection;
    // The selection is read when the item runs, not when the menu was built; an empty selection
    // drops nothing.
    view->get_selection(-1, selection);
    if (!selection.empty())
        page->drop_on_source(target, selection);
}

} // namespace

odatabase_page_type_toolbar_wnd::odatabase_page_type_toolbar_wnd(std::shared_ptr<application> app)
    : wnd(std::move(app))
{
}

odatabase_page_type_toolbar_wnd::~odatabase_page_type_toolbar_wnd() = default;

int odatabase_page_type_toolbar_wnd::create_window(const std::shared_ptr<base_wnd>& /*parent*/, bool /*show*/)
{
    return 0;
}

void odatabase_page_type_toolbar_wnd::on_init()
{
    if (m_localisation)
        for (const text_key& t : control_texts)
            set_control_text(t.index, (*m_localisation)[t.key]);
    if (const auto app = get_application())
        for (int id : toolbar_events)
            app->add_listener(id, this, &odatabase_page_type_toolbar_wnd::on_toolbar_event);
    // No session is left out on start, then the buttons follow the current source.
    fill_preference_sets(nullptr);
    update_buttons();
}

void odatabase_page_type_toolbar_wnd::on_destroy()
{
    if (const auto app = get_application())
        for (int id : toolbar_events)
            app->remove_listener(id, this);
}

void odatabase_page_type_toolbar_wnd::choose_import_files(std::list<std::wstring>& /*paths*/) {}

int odatabase_page_type_toolbar_wnd::find_files_in_folder(std::list<std::wstring>& paths,
                                                          const std::wstring& /*folder*/)
{
    paths.clear();
    return 1;
}

void odatabase_page_type_toolbar_wnd::update_buttons()
{
    const auto page = get_page();
    const auto source = page ? page->get_current_source() : nullptr;
    // With no current source the controls 2 to 7 are all disabled.
    if (!source) {
        for (int i = 2; i <= 7; ++i)
            enable_control(i, false);
        invalidate();
        return;
    }
    bool sel = false, exp = false, cd = false, open = false;
    if (database_area* area = area_of(source))
        if (database_view_window* view = area->get_view_window()) {
            sel = view->has_selection(-1);
            exp = view->can_export(-1);
            cd = view->can_burn(-1);
            open = view->can_open(-1);
        }
    // Each button needs the source's operation; export, CD, transfer and open also need the view's
    // state, which stays false without an area or view, and control 5 is disabled in every case.
    enable_control(2, source->supports_operation(0) != 0);
    enable_control(3, source->supports_operation(2) != 0 && exp);
    enable_control(4, source->supports_operation(3) != 0 && cd);
    enable_control(5, false);
    enable_control(6, source->supports_operation(4) != 0 && sel);
    enable_control(7, source->supports_operation(7) != 0 && open);
    invalidate();
}

void odatabase_page_type_toolbar_wnd::fill_preference_sets(const std::shared_ptr<session>& left_out)
{
    const auto app = get_application();
    if (!app)
        return;
    const int mode = app->get_preference_set_mode();
    const auto current = app->get_current_session();
    m_listed_sources.clear();
    std::list<std::shared_ptr<node>> nodes;
    const auto manager = app->get_node_manager();
    if (const auto root = manager ? manager->get_root() : nullptr)
        collect_all(root, nodes);
    // Holds the preference-set pointers already listed; a node whose first or second set was seen
    // is skipped, so nodes sharing a set appear once: with A having sets p and q and B having q,
    // only A is listed.
    std::list<const void*> seen;
    const auto was_seen = [&seen](const void* p) { return std::find(seen.begin(), seen.end(), p) != seen.end(); };
    std::list<std::shared_ptr<node>> listed;
    for (const auto& n : nodes) {
        const auto s = n->get_session();
        // The left-out session is the one event 2855 passes, so its node is not offered.
        if (!s || s == left_out)
            continue;
        const auto info = std::dynamic_pointer_cast<session_info_base>(s);
        if (!info)
            continue;
        const void* first = info->first_preference_set.get();
        const void* second = info->second_preference_set.get();
        if (!first && !second)
            continue;
        if ((second && was_seen(second)) || (first && was_seen(first)))
            continue;
        if (second)
            seen.push_back(second);
        if (first)
            seen.push_back(first);
        m_listed_sources.push_back(n);
        listed.push_back(n);
    }
    clear_entries(box_index);
    add_entry(box_index, m_localisation ? (*m_localisation)["DB_TB_COMBO_LOCAL"] : std::wstring());
    for (const auto& n : listed) {
        const auto parent = n->get_parent();
        // A node with a parent shows as its name followed by the parent's name in parentheses.
        if (parent)
            add_entry(box_index, n->get_name() + L" (" + parent->get_name() + L")");
        else
            add_entry(box_index, n->get_name());
    }
    int entry = 0;
    // In mode 0 entry 0 is chosen; otherwise the 1-based position of the node holding the current
    // session, else the first listed node, else 0; with listed A, B and B's session current the
    // entry is 2, with no match it is 1.
    if (mode != 0) {
        int position = 0;
        int found = 0;
        for (const auto& n : listed) {
            ++position;
            if (current && n->get_session() == current) {
                found = position;
                break;
            }
        }
        entry = found ? found : (listed.empty() ? 0 : 1);
    }
    select_preference_set(entry);
}

void odatabase_page_type_toolbar_wnd::select_preference_set(int index)
{
    std::shared_ptr<node> target;
    // Index 0, an index out of range or an expired node leaves no target, so the current session
    // is cleared.
    if (index > 0 && index <= int(m_listed_sources.size()))
        target = std::next(m_listed_sources.begin(), index - 1)->lock();
    const auto app = get_application();
    const auto wanted = target ? target->get_session() : nullptr;
    // The session is changed only when it differs from the current one.
    if (app && wanted != app->get_current_session())
        app->set_current_session(wanted);
    select_entry(box_index, index);
}

// ---- commands ----

void odatabase_page_type_toolbar_wnd::on_quit()
{
    if (const auto app = get_application())
        if (const auto main = app->get_main_wnd())
            platform::post(main, platform::wm::close, 0, 0);
}

void odatabase_page_type_toolbar_wnd::on_preferences()
{
    if (const auto app = get_application())
        app->show_user_preferences(1);
}

void odatabase_page_type_toolbar_wnd::on_import()
{
    std::list<std::wstring> paths;
    choose_import_files(paths);
    if (paths.empty())
        return;
    const auto page = get_page();
    const auto source = page ? page->get_current_source() : nullptr;
    if (!source)
        return;
    page->start_import(source, source->get_session_id(), std::move(paths));
}

void odatabase_page_type_toolbar_wnd::on_export()
{
    const auto page = get_page();
    if (database_area* area = area_of(page ? page->get_current_source() : nullptr))
        area->export_selection(-1);
}

void odatabase_page_type_toolbar_wnd::on_create_cd()
{
    const auto page = get_page();
    if (database_area* area = area_of(page ? page->get_current_source() : nullptr))
        area->create_cd(-1);
}

void odatabase_page_type_toolbar_wnd::on_open(bool shift)
{
    const auto app = get_application();
    // Without shift the open goes ahead only if closing the open patients does not answer 0; with
    // shift nothing is closed first.
    if (!shift && app && app->close_patients(nullptr, 0) == 0)
        return;
    const auto page = get_page();
    if (database_area* area = area_of(page ? page->get_current_source() : nullptr))
        area->open_selection(-1);
}

void odatabase_page_type_toolbar_wnd::on_transfer()
{
    if (const auto m = build_transfer_menu())
        show_menu(m);
}

void odatabase_page_type_toolbar_wnd::on_preference_box(
    int pressed, const std::function<int(const std::list<std::wstring>&, int)>& choose)
{
    if (pressed == 0) {
        // The entries: entry 0 and the listed sources.
        std::list<std::wstring> entries;
        entries.push_back(m_localisation ? (*m_localisation)["DB_TB_COMBO_LOCAL"] : std::wstring());
        int selected = 0;
        const auto app = get_application();
        const auto current = app ? app->get_current_session() : nullptr;
        int position = 0;
        for (const auto& weak : m_listed_sources) {
            ++position;
            const auto n = weak.lock();
            if (!n) {
                // An expired node keeps an empty entry so the positions still match
                // m_listed_sources for select_preference_set.
                entries.push_back(std::wstring());
                continue;
            }
            const auto parent = n->get_parent();
            entries.push_back(parent ? n->get_name() + L" (" + parent->get_name() + L")" : n->get_name());
            // As in fill_preference_sets, the current session is marked only in a nonzero mode,
            // but there is no fallback to entry 1 here.
            if (current && n->get_session() == current && app->get_preference_set_mode() != 0)
                selected = position;
        }
        const int command = choose ? choose(entries, selected) : 0;
        // Commands from first_entry_command up map to entry indices, so command
        // first_entry_command picks entry 0; lower commands change nothing.
        if (command >= first_entry_command)
            select_preference_set(command - first_entry_command);
    } else if (pressed == 1) {
        const auto page = get_page();
        if (database_area* area = area_of(page ? page->get_current_source() : nullptr))
            area->refresh();
    }
}

void odatabase_page_type_toolbar_wnd::current_selection(std::list<std::shared_ptr<db::item_base<wchar_t>>>& out)
{
    const auto page = find_database_page_wnd(get_application());
    const auto source = page ? page->get_current_source() : nullptr;
    if (database_area* area = area_of(source))
        if (database_view_window* view = area->get_view_window())
            view->get_selection(-1, out);
}

std::shared_ptr<menu> odatabase_page_type_toolbar_wnd::build_transfer_menu()
{
    const auto app = get_application();
    if (!app)
        return nullptr;
    const auto root_menu = app->create_menu(L"", L"popup");
    if (!root_menu)
        return nullptr;
    const auto manager = app->get_node_manager();
    if (const auto root = manager ? manager->get_root() : nullptr)
        add_transfer_node(root_menu, root, m_localisation ? (*m_localisation)["DB_TB_CX_UPLOAD"] : L"");
    // Command ids are assigned once the whole tree of items has been appended.
    root_menu->assign_command_ids();
    return root_menu;
}

void odatabase_page_type_toolbar_wnd::add_transfer_node(const std::shared_ptr<menu>& parent,
                                                        const std::shared_ptr<node>& n, const std::wstring& title)
{
    const auto app = get_application();
    const auto page = find_database_page_wnd(app);
    // Without a current source no item is added, so the built menu stays empty.
    if (!app || !page || !page->get_current_source())
        return;
    std::list<std::shared_ptr<db::item_base<wchar_t>>> selection;
    current_selection(selection);
    std::shared_ptr<menu> sub = app->create_menu(L"", L"popup");
    if (!sub)
        return;
    const std::shared_ptr<base_wnd> self = shared_from_this();
    sub->set_user_object(self);
    for (const auto& child : n->get_children())
        add_transfer_node(sub, child, L"");
    if (sub->get_item_count() == 0) {
        sub.reset();
        // A node with no child items loses its submenu and becomes a leaf only if the page accepts
        // the selection on it; otherwise it is left out, which can in turn leave its parent
        // without children so that the parent is tested the same way.
        if (!page->can_drop_on_source(n, selection))
            return;
    }
    const auto item = app->create_menu_item(L"", title.empty() ? n->get_name() : title, 0, 0, sub);
    if (!item)
        return;
    item->set_enabled(1);
    // Items with a submenu carry this toolbar and leaves carry their node, matching what
    // transfer_to reads from an item and from its parent menu.
    if (sub)
        item->set_user_object(self);
    else
        item->set_user_object(n);
    item->set_execute_callback(&transfer_to);
    parent->append_item(item);
}

void odatabase_page_type_toolbar_wnd::expand_dicomdirs(application& app, const std::list<std::wstring>& chosen,
                                                       std::list<std::wstring>& out)
{
    const auto manager = app.get_dicom_manager();
    for (const auto& path : chosen) {
        const std::filesystem::path p(path);
        // A DICOMDIR is replaced by the files it references, listed from its folder, when loading
        // and listing both succeed; every other path, and a DICOMDIR that fails, is copied
        // unchanged.
        if (p.filename() == L"DICOMDIR" && manager) {
            if (const auto file = manager->create_file()) {
                if (file->load(path, 0, 0) && file->list_referenced_files(p.parent_path().wstring(), out))
                    continue;
            }
        }
        out.push_back(path);
    }
}

int odatabase_page_type_toolbar_wnd::on_toolbar_event(std::shared_ptr<application>& app, int event_id, void* data,
                                                      std::intptr_t a, std::intptr_t /*b*/)
{
    auto* self = static_cast<odatabase_page_type_toolbar_wnd*>(data);
    // The handler answers 0 in every case, and the data pointer is the toolbar given to
    // add_listener.
    if (!app || !self)
        return 0;
    switch (event_id) {
    case 2550:
    case 2853:
    case 2854:
        self->fill_preference_sets(nullptr);
        break;
    case 2855: {
        node* n = reinterpret_cast<node*>(a);
        // For this event the node comes in a, and its session is left out of the rebuilt box.
        self->fill_preference_sets(n ? n->get_session() : nullptr);
        break;
    }
    default:
        return 0;
    }
    // Buttons are updated only after one of the handled events; other ids return before this.
    self->update_buttons();
    return 0;
}

} // namespace vemi
