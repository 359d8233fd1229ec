/*
 * Runs the database page: a source bar tree on the left, an optional toolbar on top, and each
 * source node's area windows filling the rest. Selecting a source hides every area and then shows
 * only the chosen one. Import, transfer and export each start a progress window kept in its own
 * list, and a 500 ms timer redraws the nodes of running windows until all are idle. Application
 * events 50 and 51 read and write the "Database page" settings, while 2550 and 2855 stop
 * operations touching a node. on_init creates the bars and registers the listeners that on_destroy
 * removes; without a source bar, the layout and selection calls return early.
 */
#include "database/page/odatabase_page_type_wnd.h"

#include "core/application.h"
#include "core/managers/connection.h"
#include "core/managers/connection_manager.h"
#include "core/managers/node.h"
#include "core/managers/node_manager.h"
#include "core/managers/node_type.h"
#include "core/values/property_base.h"
#include "database/page/database_area.h"
#include "database/page/database_view_types.h"
#include "database/page/odatabase_page_type_left_wnd.h"
#include "database/page/odatabase_page_type_source_bar_wnd.h"
#include "database/page/odatabase_page_type_toolbar_wnd.h"
#include "db/items/item_base.h"
#include "db/preferences/preference_set_base.h"
#include "db/xml/xml_pdoc.h"
#include "sources/database_session_wnd.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace vemi {

namespace {

// Events this page listens for from on_init until on_destroy; on_application_event handles 50, 51,
// 2550 and 2855 and ignores any other id.
constexpr std::array<int, 4> page_events = {2550, 2855, 51, 50};
// Split on '|' in on_init to form the default modality list, which get_modalities returns when the
// preference holds "ALL".
constexpr const wchar_t* default_modality_text =
    L"AS|BI|BMD|CD|CF|CP|CR|CS|CT|DD|DF|DG|DM|DR|DS|DX|EC|ECG|ES|FA|FS|LP|LS|MA|MG|MR|MS|NM|OT|PT|RF|RG|SC|ST|TG|US|"
    L"VF|XA|XC";
// The position in this array is the export format number kept in export_options, so reordering it
// changes how saved "Format" names map to numbers.
constexpr std::array<const wchar_t*, 5> format_names = {L"DICOM", L"BMP", L"JPEG", L"PNG", L"TIFF"};

// Keeps empty pieces: "a||b" gives "a", "", "b"; a trailing separator gives a final empty piece;
// and an empty text gives one empty string, never an empty vector.
std::vector<std::wstring> split(const std::wstring& text, wchar_t separator)
{
    std::vector<std::wstring> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::wstring::npos ? std::wstring::npos : at - start));
        if (at == std::wstring::npos)
            break;
        // Resume just past the separator; for "a|b" the first find returns 1, giving "a", then
        // start becomes 2 and the npos find takes "b".
        start = at + 1;
    }
    return parts;
}

// The node is `ancestor` or lies below it.
bool at_or_below(const std::shared_ptr<node>& n, const std::shared_ptr<node>& ancestor)
{
    // A null node makes the loop run zero times, so it counts as lying below nothing.
    for (std::shared_ptr<node> walk = n; walk; walk = walk->get_parent())
        if (walk == ancestor)
            return true;
    return false;
}

// Appends every descendant in depth-first preorder, each child before its own children, without n
// itself; select_default_source relies on this order to pick the first connected node.
void collect_below(const std::shared_ptr<node>& n, std::list<std::shared_ptr<node>>& out)
{
    for (const auto& child : n->get_children()) {
        out.push_back(child);
        collect_below(child, out);
    }
}

// Empty when the node or its type is null, so the FOLDER comparison in operation_applies treats a
// missing type as not a folder.
std::wstring type_name(const std::shared_ptr<node>& n)
{
    const auto type = n ? n->get_type() : nullptr;
    return type ? type->get_identifier() : std::wstring();
}

} // namespace

// Exact, case-sensitive match against format_names; any other name gives -1, which
// read_page_settings treats as leaving the current format unchanged.
int export_format_from_name(const std::wstring& name)
{
    for (std::size_t i = 0; i < format_names.size(); ++i)
        if (name == format_names[i])
            return int(i);
    return -1;
}

std::wstring export_format_name(int format)
{
    // Out-of-range numbers fall back to the first name, so write_page_settings always stores a
    // name that export_format_from_name maps back to a valid number.
    if (format < 0 || format >= int(format_names.size()))
        return format_names[0];
    return format_names[std::size_t(format)];
}

odatabase_page_type_wnd::odatabase_page_type_wnd(std::shared_ptr<application> app, std::weak_ptr<page_type> type)
    : database_page_type_wnd(std::move(app)), m_type(std::move(type))
{
}

odatabase_page_type_wnd::~odatabase_page_type_wnd() = default;

void odatabase_page_type_wnd::on_init()
{
    // The default modalities are rebuilt from the constant text at each init, replacing any
    // earlier list.
    const std::vector<std::wstring> codes = split(default_modality_text, L'|');
    m_default_modalities.assign(codes.begin(), codes.end());
    auto self = std::dynamic_pointer_cast<odatabase_page_type_wnd>(shared_from_this());
    const auto app = get_application();
    // Each bar is dropped when its window fails to create; later code checks m_source_bar and
    // m_toolbar for null rather than assuming they exist.
    m_source_bar = create_source_bar_wnd(app);
    if (m_source_bar) {
        m_source_bar->set_page(self);
        if (!m_source_bar->create_window(self, m_source_bar_visible != 0))
            m_source_bar.reset();
    }
    m_toolbar = create_toolbar_wnd(app);
    if (m_toolbar) {
        m_toolbar->set_page(self);
        if (!m_toolbar->create_window(self, m_toolbar_visible != 0))
            m_toolbar.reset();
    }
    // Registers this page as the data for each event; on_application_event casts data back to the
    // page, so the listeners must be removed in on_destroy before the page goes.
    if (app)
        for (int id : page_events)
            app->add_listener(id, this, &odatabase_page_type_wnd::on_application_event);
    // The stored sizes are scaled in place here; write_page_settings divides by the scale again,
    // so a second init would scale them twice.
    m_toolbar_height *= get_scale();
    m_source_width *= get_scale();
}

void odatabase_page_type_wnd::on_destroy()
{
    if (const auto app = get_application())
        for (int id : page_events)
            app->remove_listener(id, this);
    // Destroys every progress window still listed and empties the lists, so is_idle and the timer
    // find nothing left afterwards.
    for (window_list* list : {&m_import_windows, &m_transfer_windows, &m_export_windows}) {
        for (const auto& w : *list)
            if (w)
                w->destroy_window();
        list->clear();
    }
}

double odatabase_page_type_wnd::layout_top() const
{
    // The toolbar takes room only when it is both visible and created; otherwise the areas and the
    // source bar start at the top edge.
    return (m_toolbar_visible && m_toolbar) ? m_toolbar_height : 0.0;
}

void odatabase_page_type_wnd::on_size(int /*type*/, double /*cx*/, double /*cy*/)
{
    wnd_rect client;
    if (!get_client_rect(client))
        return;
    const double top = layout_top();
    if (m_source_bar) {
        // A hidden source bar is also given zero width, and place_area then starts the area at x
        // 0.
        m_source_bar->show(m_source_bar_visible != 0, false);
        m_source_bar->set_position(0, top, m_source_bar_visible ? m_source_width : 0, client.height - top);
    }
    if (m_toolbar_visible && m_toolbar)
        m_toolbar->set_position(0, 0, client.width, m_toolbar_height);
    // Passing null makes place_area lay out the current source's area.
    place_area(nullptr);
}

// Gives the node's area window and session window the same rectangle, right of the source bar and
// below the toolbar. For example, a 1000x700 client with a visible bar 250 wide and a toolbar 30
// high gives 250, 30, 750, 670. Which of the two windows shows is decided in select_source.
void odatabase_page_type_wnd::place_area(const std::shared_ptr<node>& given)
{
    if (!m_source_bar)
        return;
    wnd_rect client;
    if (!get_client_rect(client))
        return;
    std::shared_ptr<node> n = given ? given : get_current_source();
    database_area* area = area_of(n);
    if (!area)
        return;
    const double left = m_source_bar_visible ? m_source_width : 0.0;
    const double top = layout_top();
    const double width = client.width - left;
    const double height = client.height - top;
    if (auto w = area->get_area_window())
        w->set_position(left, top, width, height);
    if (auto s = area->get_session_window())
        s->set_position(left, top, width, height);
}

void odatabase_page_type_wnd::select_source(const std::shared_ptr<node>& n)
{
    if (!m_source_bar)
        return;
    const auto app = get_application();
    // A node with no item in the bar is not selected; a null node announces event 2552 with a zero
    // pointer, and any other unknown node returns silently.
    gui_tree_item* item = m_source_bar->find_item(n, nullptr);
    if (!item) {
        if (!n && app)
            app->broadcast(2552, 0, 0);
        return;
    }
    std::list<gui_tree_item*> selected;
    m_source_bar->get_selected_items(selected);
    // The item is selected only if it is not selected already, so a multi-selection that includes
    // it stays, and then no single area is shown below.
    if (std::find(selected.begin(), selected.end(), item) == selected.end()) {
        m_source_bar->select_items({item});
        selected.clear();
        m_source_bar->get_selected_items(selected);
    }
    std::list<std::shared_ptr<node>> nodes;
    m_source_bar->collect_nodes(nodes, nullptr);
    // All areas are hidden first so that at most the chosen one ends up visible.
    for (const auto& each : nodes) {
        if (database_area* area = area_of(each)) {
            if (auto w = area->get_area_window())
                w->show(false, false);
            if (auto s = area->get_session_window())
                s->show(false, false);
        }
    }
    if (selected.size() == 1) {
        const auto chosen = m_source_bar->get_item_node(selected.front());
        if (database_area* area = area_of(chosen)) {
            place_area(chosen);
            const auto w = area->get_area_window();
            const auto session = std::dynamic_pointer_cast<database_session_wnd>(area->get_session_window());
            // When the session window needs a session it is shown, and the area window shows only
            // if session_query_a is nonzero; otherwise only the area window shows.
            if (session && session->needs_session()) {
                if (w)
                    w->show(session->session_query_a() != 0, false);
                area->get_session_window()->show(true, false);
            } else {
                if (auto s = area->get_session_window())
                    s->show(false, false);
                if (w)
                    w->show(true, false);
            }
        }
    }
    // The toolbar buttons are refreshed and 2552 is broadcast with the raw node pointer, even when
    // several items ended up selected.
    refresh_toolbar();
    if (app)
        app->broadcast(2552, reinterpret_cast<std::intptr_t>(n.get()), 0);
}

// Picks a source from the default connection path, else the first connected node, then reports
// whatever is selected afterwards, which can be null.
void odatabase_page_type_wnd::select_default_source(std::shared_ptr<node>& out)
{
    const auto app = get_application();
    const auto connections = app ? app->get_connection_manager() : nullptr;
    const auto nodes = app ? app->get_node_manager() : nullptr;
    bool done = false;
    if (connections && nodes) {
        const std::wstring path = connections->get_default_connection();
        if (!path.empty()) {
            // For a path "conn/user/sub", the parts become "user", "sub" after the erase; the user
            // node is matched by name among the connection's nodes, then "sub" among its children.
            std::vector<std::wstring> parts = split(path, L'/');
            if (parts.size() >= 2 && !parts.front().empty()) {
                const std::wstring name = parts.front();
                parts.erase(parts.begin());
                if (const auto conn = connections->find_connection(name)) {
                    std::list<std::shared_ptr<node>> users;
                    nodes->find_nodes_by_connection(nullptr, conn, 0, users);
                    std::shared_ptr<node> candidate;
                    for (const auto& u : users)
                        if (u && u->get_name() == parts.front()) {
                            candidate = u;
                            break;
                        }
                    if (candidate) {
                        // The descent stops at the first missing name and the deepest match so far
                        // is selected, so a path whose later names match nothing still selects the
                        // part that matched.
                        for (std::size_t i = 1; i < parts.size(); ++i) {
                            std::shared_ptr<node> match;
                            for (const auto& child : candidate->get_children())
                                if (child && child->get_name() == parts[i])
                                    match = child; // the last child that matches
                            if (!match)
                                break;
                            candidate = match;
                        }
                        select_source(candidate);
                        done = true;
                    }
                }
            }
        }
    }
    // Fallback when the path is empty, malformed or matches nothing: the first node in depth-first
    // order below the root that has a connection.
    if (!done && nodes) {
        if (const auto root = nodes->get_root()) {
            std::list<std::shared_ptr<node>> below;
            collect_below(root, below);
            for (const auto& n : below)
                if (n && n->get_connection()) {
                    select_source(n);
                    break;
                }
        }
    }
    // Read back through the bar, so out is null when selection failed or several items are
    // selected.
    out = get_current_source();
}

std::shared_ptr<node> odatabase_page_type_wnd::get_current_source()
{
    if (!m_source_bar)
        return nullptr;
    std::list<gui_tree_item*> selected;
    m_source_bar->get_selected_items(selected);
    // Zero or several selected items both yield null, which callers treat as having no current
    // source.
    if (selected.size() != 1)
        return nullptr;
    return m_source_bar->get_item_node(selected.front());
}

void odatabase_page_type_wnd::expand_source(const std::shared_ptr<node>& n, bool recursive, bool refresh)
{
    if (!m_source_bar)
        return;
    m_source_bar->expand_node(n, recursive);
    if (refresh)
        m_source_bar->refresh();
}

void odatabase_page_type_wnd::collapse_source(const std::shared_ptr<node>& n, bool refresh)
{
    if (!m_source_bar)
        return;
    m_source_bar->collapse_node(n);
    if (refresh)
        m_source_bar->refresh();
}

void odatabase_page_type_wnd::set_source_width(double width)
{
    m_source_width = width;
    // on_size ignores its sizes, so this call lays out the bars and the area again with the new
    // width.
    on_size(0, 0, 0);
}

void odatabase_page_type_wnd::refresh_source_bar()
{
    if (m_source_bar)
        m_source_bar->refresh();
}

bool odatabase_page_type_wnd::can_drop_on_source(const std::shared_ptr<node>& n, const record_list& records)
{
    // Empty records, no bar or no target node all refuse the drop.
    if (records.empty() || !m_source_bar || !n)
        return false;
    for (const auto& r : records) {
        // Each record is walked up to its topmost parent; the target node must accept every such
        // top item through query_b, and one refusal refuses the whole drop.
        std::shared_ptr<db::item_base<wchar_t>> top = r;
        while (top && top->get_parent())
            top = top->get_parent();
        if (!top)
            return false;
        if (!n->query_b(reinterpret_cast<std::intptr_t>(top.get())))
            return false;
    }
    return true;
}

bool odatabase_page_type_wnd::drop_on_source(const std::shared_ptr<node>& n, const record_list& records)
{
    if (records.empty())
        return false;
    // The source is the current selection, possibly null with an empty session id; true is
    // returned for any nonempty list, whether or not a window started.
    const auto source = get_current_source();
    start_transfer(source, source ? source->get_session_id() : std::wstring(), n,
                   n ? n->get_session_id() : std::wstring(), records);
    return true;
}

void odatabase_page_type_wnd::refresh_toolbar()
{
    if (m_toolbar)
        m_toolbar->update_buttons();
}

void odatabase_page_type_wnd::get_default_modalities(std::list<std::wstring>& out)
{
    // Appends rather than replaces, as get_modalities does.
    out.insert(out.end(), m_default_modalities.begin(), m_default_modalities.end());
}

void odatabase_page_type_wnd::get_modalities(std::list<std::wstring>& out)
{
    const auto app = get_application();
    const auto set = app ? app->get_preference_set() : nullptr;
    // A missing preference set or property, or a read error, leaves out untouched; "ALL" gives the
    // defaults, and any other value is split on '|'.
    if (!set)
        return;
    const auto property = set->get_property(L"PS_DB_VIEWTYPES", L"GENERAL", L"MODALITIES");
    if (!property)
        return;
    int error = 0;
    const std::wstring value = property->get_string(error);
    if (error)
        return;
    if (value == L"ALL") {
        get_default_modalities(out);
        return;
    }
    for (const auto& code : split(value, L'|'))
        out.push_back(code);
}

std::vector<std::wstring> odatabase_page_type_wnd::get_modalities()
{
    std::list<std::wstring> codes;
    get_modalities(codes);
    return {codes.begin(), codes.end()};
}

bool odatabase_page_type_wnd::can_transfer(const std::shared_ptr<node>& target)
{
    record_list selection;
    // Collects the selection of the current source's view with -1; with no area or view the
    // selection stays empty and can_drop_on_source refuses.
    if (database_area* area = area_of(get_current_source()))
        if (database_view_window* view = area->get_view_window())
            view->get_selection(-1, selection);
    return can_drop_on_source(target, selection);
}

int odatabase_page_type_wnd::add_left_column_item(const std::wstring& text, left_column_callback callback)
{
    // Ids only grow and are not reused after removal, so an id a caller keeps never names a later
    // item.
    const int id = m_next_item_id++;
    m_left_column_items.push_back({id, text, std::move(callback)});
    if (const auto column = m_left_column.lock())
        column->update_button();
    return id;
}

void odatabase_page_type_wnd::remove_left_column_item(int id)
{
    // Ids are unique, so at most one item goes; the left column is told to update its button
    // either way.
    m_left_column_items.remove_if([id](const left_column_item& item) { return item.id == id; });
    if (const auto column = m_left_column.lock())
        column->update_button();
}

void odatabase_page_type_wnd::set_left_column(const std::shared_ptr<odatabase_page_type_left_wnd>& column)
{
    m_left_column = column;
}

void odatabase_page_type_wnd::get_left_column_item_texts(std::list<std::wstring>& out) const
{
    for (const auto& item : m_left_column_items)
        out.push_back(item.text);
}

void odatabase_page_type_wnd::run_left_column_item(int index)
{
    // The index is a position in the list, not an id; an out-of-range index does nothing, and the
    // callback receives the item's id.
    if (index < 0 || index >= int(m_left_column_items.size()))
        return;
    auto it = std::next(m_left_column_items.begin(), index);
    const int id = it->id;
    const left_column_callback callback = it->callback; // the item may go while it runs
    if (callback)
        callback(std::dynamic_pointer_cast<database_page_type_wnd>(shared_from_this()), id);
}

// ---- running operations ----

std::shared_ptr<database_progress_wnd> odatabase_page_type_wnd::start_operation(
    window_list& list, const database_progress_factories::maker& maker,
    const std::function<void(database_progress_wnd&)>& give)
{
    // Windows that are null or no longer exist are pruned before a new one joins.
    list.remove_if([](const std::shared_ptr<database_progress_wnd>& w) { return !w || !w->is_window(); });
    std::shared_ptr<database_progress_wnd> w = maker ? maker(get_application()) : nullptr;
    // A window that fails to create is not listed, and null is returned.
    if (!w || !w->create_window(std::dynamic_pointer_cast<base_wnd>(shared_from_this())))
        return nullptr;
    // Parameters are given before the window is shown and started, so start sees them; the refresh
    // timer is started only after the window is listed.
    give(*w);
    w->show(true, false);
    w->start();
    list.push_back(w);
    start_refresh_timer();
    return w;
}

void odatabase_page_type_wnd::start_refresh_timer()
{
    // The timer is remembered so a second start sets no other timer; on_timer clears it when all
    // runs are idle.
    if (m_refresh_timer == 0)
        m_refresh_timer = std::uint32_t(set_timer(refresh_timer_id, 500));
}

std::shared_ptr<database_progress_wnd> odatabase_page_type_wnd::start_import(const std::shared_ptr<node>& n,
                                                                             const std::wstring& session_id,
                                                                             std::list<std::wstring> files)
{
    // The lambda moves files out while start_operation calls it synchronously, so the captured
    // reference is still valid at that point.
    return start_operation(m_import_windows, progress_factories().import_window,
                           [&](database_progress_wnd& w) { w.set_import(n, session_id, std::move(files)); });
}

std::shared_ptr<database_progress_wnd> odatabase_page_type_wnd::start_transfer(
    const std::shared_ptr<node>& source, const std::wstring& source_session, const std::shared_ptr<node>& target,
    const std::wstring& target_session, const record_list& records)
{
    return start_operation(m_transfer_windows, progress_factories().transfer_window, [&](database_progress_wnd& w) {
        w.set_transfer(source, source_session, target, target_session, records);
    });
}

std::shared_ptr<database_progress_wnd> odatabase_page_type_wnd::start_export(const std::shared_ptr<node>& n,
                                                                             const record_list& entities,
                                                                             const export_options& options)
{
    return start_operation(m_export_windows, progress_factories().export_window,
                           [&](database_progress_wnd& w) { w.set_export(n, entities, options); });
}

bool odatabase_page_type_wnd::is_idle() const
{
    // Idle means that no listed window of any kind is running.
    for (const window_list* list : {&m_import_windows, &m_transfer_windows, &m_export_windows})
        for (const auto& w : *list)
            if (w && w->is_running())
                return false;
    return true;
}

bool odatabase_page_type_wnd::is_source_busy(const std::shared_ptr<node>& n)
{
    // Without a source bar nothing counts as busy; otherwise a node is busy when a running window
    // of any kind works on that node itself, not on its children.
    if (!m_source_bar)
        return false;
    for (const window_list* list : {&m_import_windows, &m_transfer_windows, &m_export_windows})
        for (const auto& w : *list)
            if (w && w->is_running() && w->get_node() == n)
                return true;
    return false;
}

void odatabase_page_type_wnd::on_timer(std::uint32_t timer_id)
{
    if (timer_id != refresh_timer_id)
        return;
    std::list<std::shared_ptr<node>> nodes;
    // Nodes are gathered without duplicates, so each node with running work is redrawn once per
    // tick.
    for (const window_list* list : {&m_import_windows, &m_transfer_windows, &m_export_windows})
        for (const auto& w : *list)
            if (w && w->is_running()) {
                const auto n = w->get_node();
                if (std::find(nodes.begin(), nodes.end(), n) == nodes.end())
                    nodes.push_back(n);
            }
    if (m_source_bar)
        for (const auto& n : nodes)
            m_source_bar->redraw_node(n);
    // Stopping here ends the redraws once the last run finishes; start_refresh_timer sets the
    // timer again for the next run.
    if (is_idle() && m_refresh_timer != 0) {
        kill_timer(refresh_timer_id);
        m_refresh_timer = 0;
    }
}

bool odatabase_page_type_wnd::operation_applies(const std::shared_ptr<node>& n, int kind)
{
    if (!n)
        return false;
    const auto running_on = [&n](const window_list& list) {
        for (const auto& w : list)
            if (w && w->is_running() && w->get_node() == n)
                return true;
        return false;
    };
    switch (kind) {
    case 0: {
        // Kind 0 is refused when any ancestor holds a session, and for FOLDER nodes; otherwise it
        // needs a nonzero query_i or a session on the node itself.
        for (auto up = n->get_parent(); up; up = up->get_parent())
            if (up->get_session())
                return false;
        if (type_name(n) == L"FOLDER")
            return false;
        return n->query_i() != 0 || n->get_session() != nullptr;
    }
    case 1:
        return running_on(m_import_windows);
    case 2:
        return running_on(m_export_windows);
    case 3:
        return running_on(m_transfer_windows);
    case 4:
        return n->query_a(4) != 0;
    default:
        return false;
    }
}

std::wstring odatabase_page_type_wnd::get_operation_progress_text(const std::shared_ptr<node>& n, int kind)
{
    // Kind 1 counts files; kinds 2 and 3 count items in thousandths, so a half-done item adds 500;
    // other kinds, or no work at all, give an empty text.
    long long done = 0;
    long long total = 0;
    if (kind == 1) {
        for (const auto& w : m_import_windows)
            if (w && w->is_running() && w->get_node() == n) {
                done += w->get_processed_files();
                total += w->get_processed_files() + w->get_pending_files();
            }
    } else if (kind == 2 || kind == 3) {
        for (const auto& w : kind == 2 ? m_export_windows : m_transfer_windows)
            if (w && w->is_running() && w->get_node() == n) {
                // For example, 4 items with 1 finished, 3 images done, 1 failed and 4 remaining
                // give 1000 + 1000*4/8 = 1500 of 4000, and the text 100*1500/4000 = 37%.
                long long window_done = 1000LL * w->get_finished_items();
                const long long processed = (long long)w->get_images_done() + w->get_images_failed();
                const long long denominator = processed + w->get_images_remaining();
                if (denominator > 0)
                    window_done += 1000LL * processed / denominator;
                done += window_done;
                total += 1000LL * w->get_item_count();
            }
    } else {
        return {};
    }
    if (total <= 0)
        return {};
    char text[32];
    // Integer division truncates, so 99.9 percent shows as 99%.
    std::snprintf(text, sizeof text, "%d", int(100 * done / total));
    std::wstring out(text, text + std::char_traits<char>::length(text));
    out += L'%';
    return out;
}

void odatabase_page_type_wnd::activate_operation(const std::shared_ptr<node>& n, int kind)
{
    if (!n)
        return;
    const auto show_all = [&n](const window_list& list) {
        for (const auto& w : list)
            if (w && w->is_running() && w->get_node() == n)
                w->show(true, true);
    };
    switch (kind) {
    case 0:
        // Disconnects only when query_i is nonzero and no running window works on the node itself.
        if (n->query_i() != 0 && !is_source_busy(n))
            if (database_area* area = area_of(n))
                area->disconnect();
        break;
    case 1:
        show_all(m_import_windows);
        break;
    case 2:
        show_all(m_export_windows);
        break;
    case 3:
        show_all(m_transfer_windows);
        break;
    case 4:
        // The application pointer is passed raw through notify_a.
        n->notify_a(reinterpret_cast<std::intptr_t>(get_application().get()));
        break;
    default:
        break;
    }
}

void odatabase_page_type_wnd::stop_operations_of(const std::shared_ptr<node>& n)
{
    if (!n)
        return;
    // Each matching window is erased before cancel and destroy; the copied shared_ptr keeps it
    // alive during those calls, and erase returns the next valid iterator.
    const auto stop_where = [](window_list& list, const std::function<bool(database_progress_wnd&)>& concerned) {
        for (auto it = list.begin(); it != list.end();) {
            const std::shared_ptr<database_progress_wnd> w = *it;
            if (w && concerned(*w)) {
                it = list.erase(it);
                w->cancel();
                w->destroy_window();
            } else {
                ++it;
            }
        }
    };
    const auto on_node = [&n](database_progress_wnd& w) { return at_or_below(w.get_node(), n); };
    stop_where(m_import_windows, on_node);
    // Transfer windows stop when either their source or their target lies at or below n; import
    // and export windows stop by their own node only.
    stop_where(m_transfer_windows, [&n](database_progress_wnd& w) {
        return at_or_below(w.get_node(), n) || at_or_below(w.get_target_node(), n);
    });
    stop_where(m_export_windows, on_node);
}

// ---- splitter ----

bool odatabase_page_type_wnd::in_splitter_band(double x, double y) const
{
    if (!m_source_bar_visible || !m_source_bar)
        return false;
    // The band straddles the source bar edge, from margin_inside left of it to margin_outside
    // right of it, exclusive on both sides, and only below the toolbar.
    return x > m_source_width - source_bar_margin_inside && x < m_source_width + source_bar_margin_outside &&
           y > layout_top();
}

double odatabase_page_type_wnd::dragged_width(double x, double new_right) const
{
    wnd_rect client;
    get_client_rect(client);
    // The current width is truncated to a whole number and moved by the drag distance; width 200.6
    // with x 210 and new right 250 gives 240. The result is clamped to at least 100 and at most
    // the client width less 100, and the upper bound is checked last, so it wins on a client
    // narrower than 200.
    double width = double((long long)m_source_width) + (new_right - x);
    if (width <= 100)
        width = 100;
    if (width > client.width - 100)
        width = client.width - 100;
    return width;
}

void odatabase_page_type_wnd::finish_splitter_drag(double x, double new_right)
{
    set_source_width(dragged_width(x, new_right));
}

// ---- events and page settings ----

int odatabase_page_type_wnd::on_application_event(std::shared_ptr<application>& app, int event_id, void* data,
                                                  std::intptr_t a, std::intptr_t /*b*/)
{
    // data is the page pointer given to add_listener in on_init.
    auto* self = static_cast<odatabase_page_type_wnd*>(data);
    if (!self || !app)
        return 0;
    switch (event_id) {
    case 50:
        self->read_page_settings();
        break;
    case 51:
        self->write_page_settings();
        break;
    case 2550:
    case 2855: {
        node* n = reinterpret_cast<node*>(a);
        if (!n)
            break;
        // The event carries a plain pointer: find the shared node among the
        // windows' nodes.
        std::shared_ptr<node> shared;
        // Matches the raw pointer against each window's node and target and their ancestors, so a
        // node that no listed window works on, at or below it, is not found and nothing stops.
        const auto match = [&](const std::shared_ptr<node>& candidate) {
            for (auto walk = candidate; walk && !shared; walk = walk->get_parent())
                if (walk.get() == n)
                    shared = walk;
        };
        for (const auto* list : {&self->m_import_windows, &self->m_transfer_windows, &self->m_export_windows})
            for (const auto& w : *list)
                if (w) {
                    match(w->get_node());
                    match(w->get_target_node());
                }
        if (shared)
            self->stop_operations_of(shared);
        break;
    }
    default:
        break;
    }
    return 0;
}

void odatabase_page_type_wnd::read_page_settings()
{
    const auto app = get_application();
    const auto settings = app ? app->get_system_settings() : nullptr;
    if (!settings)
        return;
    const auto group = settings->get_dictionary(L"Database page");
    if (!group)
        return;
    const double scale = get_scale();
    if (group->has_key(L"Source Width")) {
        const int stored = group->get_integer(L"Source Width");
        // The stored width is unscaled; 200 at scale 1.5 gives 300, which is accepted only when
        // strictly between 100 and the client's right edge less 100, otherwise the width stays.
        const double width = double((long long)(stored * scale));
        wnd_rect client;
        get_client_rect(client);
        if (width > 100 && width < client.x + client.width - 100)
            set_source_width(width);
    }
    if (const auto e = group->get_dictionary(L"Export")) {
        export_options o = m_export_options;
        if (e->has_key(L"Format")) {
            const int format = export_format_from_name(e->get_string(L"Format"));
            if (format >= 0)
                o.format = format;
        }
        // Only a stored 1 sets a flag; any other integer clears it.
        const auto flag = [&e](const wchar_t* key, int& field) {
            if (e->has_key(key))
                field = e->get_integer(key) == 1 ? 1 : 0;
        };
        flag(L"All frames", o.all_frames);
        if (e->has_key(L"Compression")) {
            const int c = e->get_integer(L"Compression");
            // Compression values outside 0 to 2 fall back to 0.
            o.compression = (c < 0 || c > 2) ? 0 : c;
        }
        flag(L"Root folder", o.root_folder);
        flag(L"DICOM DIR", o.dicom_dir);
        if (e->has_key(L"Output directory"))
            o.output_directory = e->get_string(L"Output directory");
        flag(L"Add preview", o.add_preview);
        flag(L"Copy preferences", o.copy_preferences);
        flag(L"Copy annotations", o.copy_annotations);
        flag(L"Copy reports", o.copy_reports);
        set_export_options(o);
    }
    // Each registered view type reads its own subdictionary, keyed by its id; types without one
    // keep their settings.
    for (const auto& type : registered_view_types())
        if (type)
            if (const auto child = group->get_dictionary(type->get_id()))
                type->read_page_settings(settings, child);
}

void odatabase_page_type_wnd::write_page_settings()
{
    const auto app = get_application();
    const auto settings = app ? app->get_system_settings() : nullptr;
    if (!settings)
        return;
    // Fresh dictionaries replace the whole "Database page" group, so any key not written here is
    // gone after the save.
    const auto group = settings->new_dictionary();
    const auto e = settings->new_dictionary();
    if (!group || !e)
        return;
    // Divided by the scale so read_page_settings can multiply it back; a width of 300 at scale 1.5
    // is stored as 200.
    group->set_integer(L"Source Width", std::int32_t(m_source_width / get_scale()));
    const export_options& o = m_export_options;
    e->set_string(L"Format", export_format_name(o.format));
    e->set_integer(L"All frames", o.all_frames ? 1 : 0);
    e->set_integer(L"Compression", o.compression);
    e->set_integer(L"Root folder", o.root_folder ? 1 : 0);
    e->set_integer(L"DICOM DIR", o.dicom_dir ? 1 : 0);
    e->set_string(L"Output directory", o.output_directory);
    e->set_integer(L"Add preview", o.add_preview ? 1 : 0);
    e->set_integer(L"Copy preferences", o.copy_preferences ? 1 : 0);
    e->set_integer(L"Copy annotations", o.copy_annotations ? 1 : 0);
    e->set_integer(L"Copy reports", o.copy_reports ? 1 : 0);
    group->set_dictionary(L"Export", e);
    for (const auto& type : registered_view_types()) {
        if (!type)
            continue;
        const auto child = settings->new_dictionary();
        if (!child)
            continue;
        type->write_page_settings(settings, child);
        group->set_dictionary(type->get_id(), child);
    }
    settings->set_dictionary(L"Database page", group);
    // Saved at once, with an empty argument.
    settings->save(L"");
}

} // namespace vemi
