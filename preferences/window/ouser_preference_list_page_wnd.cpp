/*
 * Lists preference items of one type (annotation sets, window levels, colour LUTs, opacity tables,
 * convolution filters or hanging protocols, picked by kind index 0 to 5) in a site group and a
 * user group, and creates, modifies, deletes and reorders them. Items live in each preference
 * set's groups map under the type code, and group_set picks the site set or the local set. A
 * change to the default set, or to the user set when the session has no source, edits the lists
 * directly and repeats the edit in the application's default set. Any other change goes out as
 * create, modify or delete requests over the session link, with a new sign-in on 502 and a message
 * on other failures. Each change is broadcast as event 102 with the item's address, and event 101
 * refills the lists after a session change.
 */
#include "preferences/window/ouser_preference_list_page_wnd.h"

#include "core/application.h"
#include "core/runtime/status_messages.h"
#include "core/text/key_names.h"
#include "core/text/localisation_table.h"
#include "db/preferences/preference_set_base.h"
#include "db/preferences/window_level_base.h"
#include "preferences/window/preference_sessions.h"
#include "sources/connection_request_base.h"
#include "sources/connection_response_base.h"

#include <algorithm>
#include <cstdio>
#include <span>

namespace vemi {

namespace {

// These share their numbers with the container page's events, so both kinds of page hear each
// other's broadcasts.
constexpr int list_page_session_changed = 101;
constexpr int list_page_item_changed = 102;
constexpr int status_timeout = 400;
constexpr int status_invalid_session = 502;

// One list type: its type code, the localisation key of the base name for new items, and for each
// column a header key and a width.
struct list_kind
{
    const wchar_t* type;
    const char* base_name_key;
    std::vector<std::pair<const char*, int>> columns;
};

const std::vector<list_kind>& list_kinds()
{
    // The index in this vector is the kind: 0 AS, 1 WL, 2 CL, 3 OT, 4 CF, 5 HP. get_cell_text
    // assumes this column order, so AS shows only name and description, and HP has no shortcut
    // column.
    static const std::vector<list_kind> kinds = {
        {L"AS", "PREF_USER_MAIN_LIST_AS_NAME", {{"PREF_USER_MAIN_LIST_COL_SET", 180}, {"PREF_USER_MAIN_LIST_COL_DESC", 244}}},
        {L"WL",
         "PREF_USER_MAIN_LIST_WL_NAME",
         {{"PREF_USER_MAIN_LIST_COL_NAME", 150},
          {"PREF_USER_MAIN_LIST_WL_COL_WIDTH", 75},
          {"PREF_USER_MAIN_LIST_WL_COL_CENTER", 75},
          {"PREF_USER_MAIN_LIST_COL_ACTIVE", 75},
          {"PREF_USER_MAIN_LIST_COL_SHORTCUT", 90}}},
        {L"CL",
         "PREF_USER_MAIN_LIST_CL_NAME",
         {{"PREF_USER_MAIN_LIST_COL_PRESET", 150},
          {"PREF_USER_MAIN_LIST_COL_DESC", 150},
          {"PREF_USER_MAIN_LIST_COL_ACTIVE", 75},
          {"PREF_USER_MAIN_LIST_COL_SHORTCUT", 90}}},
        {L"OT",
         "PREF_USER_MAIN_LIST_OT_NAME",
         {{"PREF_USER_MAIN_LIST_COL_PRESET", 150},
          {"PREF_USER_MAIN_LIST_COL_DESC", 150},
          {"PREF_USER_MAIN_LIST_COL_ACTIVE", 75},
          {"PREF_USER_MAIN_LIST_COL_SHORTCUT", 90}}},
        {L"CF",
         "PREF_USER_MAIN_LIST_CF_NAME",
         {{"PREF_USER_MAIN_LIST_CF_COL_FILTER", 150},
          {"PREF_USER_MAIN_LIST_COL_DESC", 150},
          {"PREF_USER_MAIN_LIST_COL_ACTIVE", 75},
          {"PREF_USER_MAIN_LIST_COL_SHORTCUT", 90}}},
        {L"HP",
         "PREF_USER_MAIN_LIST_HP_NAME",
         {{"PREF_USER_MAIN_LIST_HP_COL_PROTOCOL", 150},
          {"PREF_USER_MAIN_LIST_COL_DESC", 150},
          {"PREF_USER_MAIN_LIST_COL_ACTIVE", 75}}},
    };
    return kinds;
}

const list_kind* find_kind(int kind)
{
    // Kinds out of range give null, and so an empty type code and no columns.
    return kind >= 0 && kind < int(list_kinds().size()) ? &list_kinds()[std::size_t(kind)] : nullptr;
}

std::wstring format_double(double value)
{
    wchar_t buffer[64] = {};
    // Three decimals: for example, 0.5 becomes "0.500".
    std::swprintf(buffer, 64, L"%0.3lf", value);
    return buffer;
}

} // namespace

std::wstring list_page_type_code(int kind)
{
    const list_kind* k = find_kind(kind);
    return k ? k->type : std::wstring();
}

std::wstring shortcut_cell_text(int key, int modifiers)
{
    const std::wstring name = virtual_key_name(key);
    // A key without a name leaves the cell empty, whatever the modifiers are.
    if (name.empty())
        return {};
    // For a key named N, no modifiers gives " N"; with modifiers it gives
    // modifier_keys_name(modifiers) + "+N".
    const std::wstring prefix = modifiers ? modifier_keys_name(modifiers) + L"+" : std::wstring(L" ");
    return prefix + name;
}

ouser_preference_list_page_wnd::ouser_preference_list_page_wnd(std::shared_ptr<application> app, int kind)
    : user_preference_page_wnd(std::move(app)), m_kind(kind), m_type(list_page_type_code(kind))
{
}

ouser_preference_list_page_wnd::~ouser_preference_list_page_wnd()
{
    if (m_listening)
        if (const auto& app = get_application()) {
            app->remove_listener(list_page_session_changed, this);
            app->remove_listener(list_page_item_changed, this);
        }
}

std::wstring ouser_preference_list_page_wnd::text(const char* key) const
{
    const auto& app = get_application();
    // Without an application every label is empty.
    return app ? app->get_localisation_table()[key] : std::wstring();
}

int ouser_preference_list_page_wnd::ask(const std::wstring& message, const std::wstring& details,
                                        const std::wstring& button1, const std::wstring& button2)
{
    // The details text decides which of the two message boxes is used.
    if (details.empty())
        return show_message(message, 0, button1, button2, L"");
    return show_message_with_details(message, details, 0, button1, button2, L"");
}

void ouser_preference_list_page_wnd::on_init()
{
    set_control_text(site_box, text("PREF_USER_MAIN_LIST_GRP_SITE"));
    set_control_text(site_modify, text("GEN_MODIFY"));
    set_control_text(user_box, text("PREF_USER_MAIN_LIST_GRP_USER"));
    set_control_text(user_modify, text("GEN_MODIFY"));
    // The argument is 0 only when both the local set and the site set exist, and 1 when either is
    // missing.
    update_single_group();
    if (const list_kind* k = find_kind(m_kind)) {
        m_base_name = text(k->base_name_key);
        for (const auto& [key, width] : k->columns)
            add_column(text(key), width);
    }
    update_modify_button(site_group);
    update_modify_button(user_group);
    // refresh_lists(-1) is used wherever no single group is meant.
    refresh_lists(-1);
    if (const auto& app = get_application()) {
        app->add_listener(list_page_session_changed, this, &on_application_event);
        app->add_listener(list_page_item_changed, this, &on_application_event);
        m_listening = true;
    }
}

void ouser_preference_list_page_wnd::on_destroy()
{
    if (m_listening)
        if (const auto& app = get_application()) {
            app->remove_listener(list_page_session_changed, this);
            app->remove_listener(list_page_item_changed, this);
        }
    m_listening = false;
}

int ouser_preference_list_page_wnd::on_application_event(std::shared_ptr<application>&, int event_id, void* data,
                                                         std::intptr_t a, std::intptr_t)
{
    // data is the page that on_init registered as `this`.
    auto* page = static_cast<ouser_preference_list_page_wnd*>(data);
    if (!page)
        return 0;
    if (event_id == list_page_session_changed) {
        page->update_single_group();
        page->refresh_lists(-1);
    } else if (event_id == list_page_item_changed) {
        // a is the address that announce broadcast, or 0.
        const auto* base = reinterpret_cast<const db::item_base<wchar_t>*>(a);
        const auto* item = dynamic_cast<const db::preference_item_base<wchar_t>*>(base);
        // The lists are refilled for a null item, or for an item of this page's type other than
        // the one being edited in place here. Broadcasts about that item therefore do not refill
        // the lists under its open editor.
        if (!base || (item && item->type() == page->m_type && item != page->m_editing.get()))
            page->refresh_lists(-1);
    }
    return 0;
}

void ouser_preference_list_page_wnd::announce(const item_pointer& item) const
{
    const db::item_base<wchar_t>* base = item.get();
    // The address itself is the event value, and receivers compare it by identity.
    if (const auto& app = get_application())
        app->broadcast(list_page_item_changed, reinterpret_cast<std::intptr_t>(base), 0);
}

void ouser_preference_list_page_wnd::update_single_group()
{
    const auto& app = get_application();
    std::shared_ptr<application::preference_set> site;
    const auto local = app ? app->get_preference_set(&site) : nullptr;
    set_single_group(local && site ? 0 : 1);
}

void ouser_preference_list_page_wnd::handle_request(const preference_page_request& request)
{
    // Only request kind 1, which creates an item, is acted on.
    if (request.kind == 1)
        create_item(request.group, request.item);
}

ouser_preference_list_page_wnd::set_pointer ouser_preference_list_page_wnd::group_set(int group) const
{
    const auto& app = get_application();
    if (!app)
        return nullptr;
    std::shared_ptr<application::preference_set> site;
    const auto local = app->get_preference_set(&site);
    // site_group gives the site set, and any other group gives the local set. Either may be null.
    return group == site_group ? site : local;
}

ouser_preference_list_page_wnd::item_list* ouser_preference_list_page_wnd::group_items(int group) const
{
    const auto set = group_set(group);
    if (!set)
        return nullptr;
    const auto it = set->groups.find(m_type);
    // When the set has no list of this type, the group shows zero rows.
    return it == set->groups.end() ? nullptr : &it->second;
}

int ouser_preference_list_page_wnd::get_row_count(int group) const
{
    const item_list* items = group_items(group);
    return items ? int(items->size()) : 0;
}

ouser_preference_list_page_wnd::item_pointer ouser_preference_list_page_wnd::get_row_item(int group, int row) const
{
    const item_list* items = group_items(group);
    if (!items || row < 0 || row >= int(items->size()))
        return nullptr;
    return (*items)[std::size_t(row)];
}

std::wstring ouser_preference_list_page_wnd::get_cell_text(int group, int row, int column) const
{
    const item_pointer item = get_row_item(group, row);
    if (!item)
        return {};
    // Window levels show width and centre after the name.
    if (m_type == L"WL") {
        const auto wl = std::dynamic_pointer_cast<db::window_level_base<wchar_t>>(item);
        if (column == 1)
            return wl ? format_double(wl->get_width()) : std::wstring();
        if (column == 2)
            return wl ? format_double(wl->get_center()) : std::wstring();
        // For window levels, column 3 (active) becomes case 2 and column 4 (shortcut) becomes case
        // 3.
        if (column > 2)
            --column; // active and shortcut follow

    }
    switch (column) {
    case 0: return item->name;
    case 1: return item->description;
    case 2: return text(item->active ? "GEN_YES" : "GEN_NO");
    case 3: return shortcut_cell_text(item->shortcut_key, item->shortcut_modifiers);
    default: return {};
    }
}

int ouser_preference_list_page_wnd::find_item_row(int group, const item_pointer& item) const
{
    const item_list* items = group_items(group);
    if (!items || !item)
        return -1;
    for (std::size_t i = 0; i < items->size(); ++i)
        if ((*items)[i] && (*items)[i]->id() == item->id())
            return int(i);
    return -1;
}

void ouser_preference_list_page_wnd::update_modify_button(int group)
{
    item_list selected;
    get_selected_items(group, selected);
    // Modify is enabled only when exactly one item is selected.
    enable_control(group == site_group ? site_modify : user_modify, selected.size() == 1 ? 1 : 0);
}

std::wstring ouser_preference_list_page_wnd::make_default_name(const set_pointer& set) const
{
    const item_list* items = nullptr;
    if (set)
        if (const auto it = set->groups.find(m_type); it != set->groups.end())
            items = &it->second;
    // Numbering starts at count + 1 and climbs past taken names. With 3 items and "<base> 4"
    // already used, it tries " 4" and then returns "<base> 5".
    int n = (items ? int(items->size()) : 0) + 1;
    const auto taken = [&](const std::wstring& name) {
        return items && std::any_of(items->begin(), items->end(),
                                    [&](const item_pointer& i) { return i && i->name == name; });
    };
    for (;; ++n) {
        wchar_t buffer[32] = {};
        std::swprintf(buffer, 32, L" %d", n);
        const std::wstring name = m_base_name + buffer;
        if (!taken(name))
            return name;
    }
}

ouser_preference_list_page_wnd::item_pointer
ouser_preference_list_page_wnd::create_default_item(const std::wstring& name) const
{
    const auto& app = get_application();
    if (!app)
        return nullptr;
    if (m_type == L"WL")
        return app->create_window_level({}, name);
    if (m_type == L"CL")
        return app->create_color_lut({}, name);
    if (m_type == L"OT")
        return app->create_opacity_table({}, name);
    if (m_type == L"HP")
        return app->create_hanging_protocol({}, name);
    if (m_type == L"AS")
        return app->create_annotation_set({}, name);
    if (m_type == L"CF")
        return app->create_convolution_filter({}, name);
    return nullptr;
}

bool ouser_preference_list_page_wnd::is_changed_directly(const set_pointer& set)
{
    const auto& app = get_application();
    if (!app || !set)
        return false;
    // Edits to the default set never go through a source.
    if (set == app->get_default_preference_set())
        return true;
    // Without a session the user's set is the local computer's own file,
    // which no source keeps: it is changed here, and the application's set
    // (the one saved at shut-down) with it.
    return set == group_set(user_group) && !request_target().source;
}

ouser_preference_list_page_wnd::item_list* ouser_preference_list_page_wnd::mirror_list(const set_pointer& set,
                                                                                        const std::wstring& type)
{
    const auto& app = get_application();
    const auto shared = app ? app->get_default_preference_set() : nullptr;
    // There is no mirror when the set is the default set itself, so an edit is not applied twice
    // to the same lists.
    if (!shared || shared == set)
        return nullptr;
    // operator[] creates an empty list of this type when none exists yet.
    return &shared->groups[type];
}

session_target ouser_preference_list_page_wnd::request_target()
{
    const auto& app = get_application();
    return app ? current_session_target(*app) : session_target{};
}

bool ouser_preference_list_page_wnd::is_in_place_kind() const
{
    // For these kinds the editor works on the live item, and modify_selected_item keeps a clone to
    // restore on cancel. AS and HP are edited on a clone.
    return m_type == L"WL" || m_type == L"CL" || m_type == L"OT" || m_type == L"CF";
}

int ouser_preference_list_page_wnd::run_item_editor(const item_pointer& item, int group, int in_place)
{
    const auto& app = get_application();
    if (!app || !item)
        return 0;
    const item_list* items = group_items(group);
    std::shared_ptr<wnd> editor;
    if (m_type == L"WL")
        editor = app->create_window_level_wnd(item, items, in_place);
    else if (m_type == L"CL")
        editor = app->create_color_lut_wnd(item, items, in_place);
    else if (m_type == L"OT")
        editor = app->create_opacity_table_wnd(item, items, in_place);
    else if (m_type == L"CF")
        editor = app->create_convolution_filter_wnd(item, items, in_place);
    else if (m_type == L"AS")
        editor = app->create_annotation_set_wnd(item, items);
    else if (m_type == L"HP") {
        std::shared_ptr<application::preference_set> site;
        const auto local = app->get_preference_set(&site);
        // The hanging-protocol editor is told whether the group is the site group, and it gets
        // both sets.
        editor = app->create_hanging_protocol_wnd(item, group == site_group ? 1 : 0, 0, site, local);
    }
    if (!editor)
        return 0;
    // Only a modal result of 1 counts as accepted.
    return editor->do_modal(std::dynamic_pointer_cast<base_wnd>(shared_from_this())) == 1 ? 1 : 0;
}

void ouser_preference_list_page_wnd::create_item(int group, item_pointer item)
{
    const auto set = group_set(group);
    if (!set)
        return;
    const std::wstring name = make_default_name(set);
    // A given item keeps its own name unless that name is empty.
    if (item && item->name.empty())
        item->name = name;
    if (!item)
        item = create_default_item(name);
    if (!item)
        return;
    // After a failed send the editor reopens on the same item, so the user's input is kept.
    for (;;) {
        if (run_item_editor(item, group, 0) != 1)
            return;
        bool stopped = false;
        if (const item_pointer added = send_create_request(group, item, true, &stopped)) {
            announce(added);
            refresh_lists(group);
            select_item(group, added, 1);
            update_modify_button(group);
            return;
        }
        // stopped is set only when no session target exists. A failure reported by the source, or
        // a declined sign-in, reopens the editor instead.
        if (stopped)
            return;
    }
}

void ouser_preference_list_page_wnd::show_failure(const char* key, int code, const std::wstring& message)
{
    const auto& app = get_application();
    if (!app)
        return;
    // A zero error code is reported as 1.
    const response_outcome outcome{code ? code : 1, message};
    format_results_message(*this, *app, text(key), std::span(&outcome, 1), L"OK", L"", L"");
}

bool ouser_preference_list_page_wnd::sign_in_after(const char* key, session_target& target)
{
    const auto& app = get_application();
    return app && sign_in_again(*this, *app, target, text(key));
}

ouser_preference_list_page_wnd::item_pointer
ouser_preference_list_page_wnd::send_create_request(int group, const item_pointer& item, bool show_progress,
                                                    bool* stopped)
{
    const auto& app = get_application();
    const auto set = group_set(group);
    if (!app || !set || !item)
        return nullptr;
    if (is_changed_directly(set)) {
        // The list is chosen by the item's own type, not by m_type.
        item_list& list = set->groups[item->type()];
        const auto mirror = mirror_list(set, item->type());
        const auto taken = [&](const item_list* l, const std::wstring& id) {
            return l && std::any_of(l->begin(), l->end(), [&](const item_pointer& i) { return i && i->id() == id; });
        };
        // The id is the smallest free "PREF<n>" in both lists. With PREF1 and PREF3 here and PREF2
        // in the mirror, n runs 1, 2, 3, 4 and gives PREF4.
        if (item->id().empty())
            for (int n = 1;; ++n) {
                const std::wstring id = L"PREF" + std::to_wstring(n);
                if (!taken(&list, id) && !taken(mirror, id)) {
                    item->header().id = id;
                    break;
                }
            }
        list.push_back(item);
        // The same object goes into both lists, so later edits to it show in both.
        if (mirror)
            mirror->push_back(item);
        return item;
    }
    session_target target = request_target();
    if (!target.complete()) {
        // Nothing can reach a source: say so once rather than reopening the
        // editor for another try that cannot work either.
        if (stopped) {
            *stopped = true;
            ask(text("PREF_USER_MAIN_LIST_ERR_CREATE"), {}, L"OK", L"");
        }
        return nullptr;
    }
    const auto self = std::dynamic_pointer_cast<wnd>(shared_from_this());
    for (;;) {
        std::list<std::shared_ptr<connection_response_base>> responses;
        {
            connection_request_base request(-1);
            fill_preference_request(request, target, L"create", item, set);
            // The guard spans only the request and the task.
            set_mask_cleared cleared(*set);
            app->run_connection_task_ex(target.link, request, self, responses, show_progress ? 1 : 0);
        }
        if (responses.empty() || !responses.front())
            return nullptr;
        const connection_response_base& r = *responses.front();
        if (r.status == response_success) {
            // The clone of the sent item takes the reply's values (wholesale from the raw form,
            // otherwise through copy_replace_mask). It then gets the reply's id and value, and the
            // clone, not item, joins the set's list.
            const auto parsed = reply_preference_item(r);
            const auto clone = std::dynamic_pointer_cast<db::preference_item_base<wchar_t>>(item->clone());
            if (!parsed || !clone)
                return nullptr;
            bool copied = false;
            if (const auto raw = parsed->as_unknown())
                copied = clone->assign(*raw, -1);
            else
                copied = parsed->copy_to(std::static_pointer_cast<custom_property_value>(clone), db::copy_replace_mask);
            if (!copied)
                return nullptr;
            clone->header().id = parsed->id();
            clone->header().value = parsed->header().value;
            set->groups[clone->type()].push_back(clone);
            return clone;
        }
        // The same item is resent with the refreshed target after a new sign-in.
        if (r.error_code == status_invalid_session) {
            if (!sign_in_after("PREF_USER_MAIN_LIST_ERR_CREATE", target))
                return nullptr;
            continue;
        }
        show_failure(r.error_code == status_timeout ? "PREF_USER_MAIN_LIST_ERR_CREATE_TIMEOUT"
                                                    : "PREF_USER_MAIN_LIST_ERR_CREATE",
                     r.error_code, r.message);
        // No stopped flag here, so create_item reopens the editor.
        return nullptr;
    }
}

void ouser_preference_list_page_wnd::modify_selected_item(int group)
{
    item_list selected;
    get_selected_items(group, selected);
    if (selected.size() != 1 || !selected.front())
        return;
    const item_pointer item = selected.front();
    const auto clone = std::dynamic_pointer_cast<db::preference_item_base<wchar_t>>(item->clone());
    if (!clone)
        return;
    // In place, the editor changes the listed item itself and the clone keeps the old values.
    // Otherwise the clone is edited and the listed item receives the edits only once they are
    // saved.
    const bool in_place = is_in_place_kind();
    const item_pointer edited = in_place ? item : clone;
    const item_pointer other = in_place ? clone : item;
    // The old values are copied back and announced, so the views drop the unsaved ones.
    const auto restore = [&] {
        if (!in_place)
            return;
        clone->copy_to(std::static_pointer_cast<custom_property_value>(item), db::copy_replace_mask);
        announce(item);
    };
    if (in_place)
        m_editing = item;
    for (;;) {
        const int result = run_item_editor(edited, group, in_place ? 1 : 0);
        // Cleared after each run so that the refresh after saving is not suppressed, and set again
        // before the editor reopens.
        m_editing.reset();
        if (result != 1) {
            restore();
            return;
        }
        const int saved = send_modify_request(group, edited, other);
        // 1 means saved. Below 0 means no session, so the edit is undone. 0 (a failure or a
        // declined sign-in) reopens the editor with the edits kept.
        if (saved == 1) {
            refresh_lists(group);
            // Every kind is announced, not only those edited in place: the
            // views that show an item (an annotation set's texts) take the
            // saved values up at once.
            announce(item);
            return;
        }
        if (saved < 0) {
            restore();
            return;
        }
        if (in_place)
            m_editing = item;
    }
}

int ouser_preference_list_page_wnd::send_modify_request(int group, const item_pointer& edited,
                                                        const item_pointer& other)
{
    const auto& app = get_application();
    const auto set = group_set(group);
    if (!app || !set || !edited || !other)
        return 0;
    // This copies the edited values into the other object. Off-place kinds get the saved edits in
    // the listed item; in place it only updates the backup clone.
    const auto copy_over = [&] {
        if (edited != other)
            edited->copy_to(std::static_pointer_cast<custom_property_value>(other), db::copy_replace_mask);
    };
    if (is_changed_directly(set)) {
        copy_over();
        // The application's own copy, when the local set holds another.
        if (item_list* mirror = mirror_list(set, edited->type()))
            for (const item_pointer& i : *mirror)
                if (i && i != edited && i != other && i->id() == edited->id())
                    edited->copy_to(std::static_pointer_cast<custom_property_value>(i), db::copy_replace_mask);
        return 1;
    }
    session_target target = request_target();
    if (!target.complete()) {
        ask(text("PREF_USER_MAIN_LIST_ERR_MODIF"), {}, L"OK", L"");
        return -1;
    }
    const auto self = std::dynamic_pointer_cast<wnd>(shared_from_this());
    for (;;) {
        std::list<std::shared_ptr<connection_response_base>> responses;
        {
            connection_request_base request(-1);
            fill_preference_request(request, target, L"modify", edited, set);
            set_mask_cleared cleared(*set);
            app->run_connection_task_ex(target.link, request, self, responses, 1);
        }
        if (responses.empty() || !responses.front())
            return 0;
        const connection_response_base& r = *responses.front();
        if (r.status == response_success) {
            // Only after the source accepts does the listed item change, so a failed save leaves
            // it as it was.
            copy_over();
            return 1;
        }
        if (r.error_code == status_invalid_session) {
            if (!sign_in_after("PREF_USER_MAIN_LIST_ERR_MODIF", target))
                return 0;
            continue;
        }
        show_failure(r.error_code == status_timeout ? "PREF_USER_MAIN_LIST_ERR_TIMEOUT" : "PREF_USER_MAIN_LIST_ERR_MODIF",
                     r.error_code, r.message);
        return 0;
    }
}

void ouser_preference_list_page_wnd::delete_selected_items(int group)
{
    item_list selected;
    get_selected_items(group, selected);
    delete_items(group, selected, 1);
    refresh_lists(group);
    select_items(group, {});
    update_modify_button(group);
}

void ouser_preference_list_page_wnd::delete_items(int group, const item_list& chosen, int confirm)
{
    // A copy: the caller may pass the very list the items leave.
    const item_list items = chosen;
    const auto& app = get_application();
    const auto set = group_set(group);
    if (!app || items.empty() || !set)
        return;
    // A confirm of 0, as move_selected_items passes, skips the question.
    if (confirm &&
        ask(text(items.size() == 1 ? "PREF_USER_MAIN_LIST_DEL_SINGLE_CONFIRM" : "PREF_USER_MAIN_LIST_DEL_CONFIRM"), {},
            text("GEN_DELETE"), text("GEN_CANCEL")) != 1)
        return;
    item_list& list = set->groups[m_type];
    // This removes the first entry with that id, if there is one.
    const auto remove_id = [&](const std::wstring& id) {
        const auto it = std::find_if(list.begin(), list.end(), [&](const item_pointer& i) { return i && i->id() == id; });
        if (it != list.end())
            list.erase(it);
    };
    if (is_changed_directly(set)) {
        item_list* mirror = mirror_list(set, m_type);
        for (const item_pointer& item : items) {
            if (!item)
                continue;
            if (mirror) {
                const auto it = std::find_if(mirror->begin(), mirror->end(),
                                             [&](const item_pointer& i) { return i && i->id() == item->id(); });
                if (it != mirror->end())
                    mirror->erase(it);
            }
            remove_id(item->id());
        }
        // Announced like a change: the views drop what was deleted.
        for (const item_pointer& item : items)
            if (item)
                announce(item);
        return;
    }
    session_target target = request_target();
    if (!target.complete()) {
        ask(text(items.size() == 1 ? "PREF_USER_MAIN_LIST_ERR_DEL_SINGLE" : "PREF_USER_MAIN_LIST_ERR_DEL"), {}, L"OK",
            L"");
        return;
    }
    const auto self = std::dynamic_pointer_cast<wnd>(shared_from_this());
    const char* message = nullptr;
    std::vector<response_outcome> outcomes;
    for (;;) {
        // One request per item, all sent in one task. owned keeps them alive while the task holds
        // raw pointers.
        std::vector<std::unique_ptr<connection_request_base>> owned;
        std::list<connection_request_base*> requests;
        std::list<std::shared_ptr<connection_response_base>> responses;
        {
            set_mask_cleared cleared(*set);
            for (const item_pointer& item : items) {
                owned.push_back(std::make_unique<connection_request_base>(-1));
                fill_preference_request(*owned.back(), target, L"delete", item, set);
                requests.push_back(owned.back().get());
            }
            app->run_connection_task(target.link, requests, self, responses);
        }
        message = nullptr;
        outcomes.clear();
        int failures = 0, timeouts = 0, deleted = 0;
        bool expired = false;
        // A count mismatch reports a general error and removes nothing.
        if (responses.size() != requests.size()) {
            message = "PREF_USER_MAIN_LIST_ERR_DEL";
        } else {
            for (const auto& r : responses) {
                if (!r)
                    continue;
                if (r->status != response_success) {
                    ++failures;
                    timeouts += r->error_code == status_timeout ? 1 : 0;
                    expired = expired || r->error_code == status_invalid_session;
                    outcomes.push_back({r->error_code ? r->error_code : 1, r->message});
                    continue;
                }
                // Only the item named in a success reply is removed, and the caller's matching
                // item is announced.
                if (const auto gone = reply_preference_item(*r)) {
                    const auto it = std::find_if(items.begin(), items.end(),
                                                 [&](const item_pointer& i) { return i && i->id() == gone->id(); });
                    remove_id(gone->id());
                    // Announced like a change: the views drop what was deleted.
                    if (it != items.end())
                        announce(*it);
                    ++deleted;
                }
            }
            // For example, with 3 requests, 2 timeouts and 1 success, not every request failed but
            // every failure was a timeout, which gives the MIX_TIMEOUT text.
            const bool all_timeouts = failures > 0 && timeouts == failures;
            if (failures == int(requests.size()))
                message = requests.size() == 1 ? (all_timeouts ? "PREF_USER_MAIN_LIST_ERR_DEL_SINGLE_TIMEOUT"
                                                               : "PREF_USER_MAIN_LIST_ERR_DEL_SINGLE")
                                               : (all_timeouts ? "PREF_USER_MAIN_LIST_ERR_DEL_TIMEOUT"
                                                               : "PREF_USER_MAIN_LIST_ERR_DEL");
            else if (failures > 0)
                message = all_timeouts ? "PREF_USER_MAIN_LIST_ERR_DEL_MIX_TIMEOUT" : "PREF_USER_MAIN_LIST_ERR_DEL";
        }
        // A retry happens only when nothing was deleted and some reply was 502; it resends a
        // request for every item.
        if (deleted > 0 || !expired)
            break;
        if (!sign_in_after(failures == 1 ? "PREF_USER_MAIN_LIST_ERR_DEL_SINGLE" : "PREF_USER_MAIN_LIST_ERR_DEL", target))
            return;
    }
    // A message is shown only once the loop has ended.
    if (message)
        format_results_message(*this, *app, text(message), outcomes, L"OK", L"", L"");
}

void ouser_preference_list_page_wnd::move_within_default_set(int group, item_list& list, const item_list& wanted,
                                                             const item_list& selected)
{
    // The same objects in the new order.
    list = wanted;
    refresh_lists(group);
    select_items(group, selected);
    update_modify_button(group);
}

void ouser_preference_list_page_wnd::move_selected_items(int group, int drop_row)
{
    const auto& app = get_application();
    const auto set = group_set(group);
    item_list* present = group_items(group);
    if (!app || !set || !present)
        return;
    item_list selected;
    get_selected_items(group, selected);
    if (selected.empty())
        return;
    const auto is_selected = [&](const item_pointer& i) {
        return std::find(selected.begin(), selected.end(), i) != selected.end();
    };
    // The new order puts the unselected rows above drop_row first, then the selection, then the
    // rest. For rows A B C D with D selected and drop_row 1, that gives A D B C.
    item_list before, after;
    for (std::size_t row = 0; row < present->size(); ++row) {
        const item_pointer& i = (*present)[row];
        if (is_selected(i))
            continue;
        (int(row) < drop_row ? before : after).push_back(i);
    }
    item_list wanted = before;
    wanted.insert(wanted.end(), selected.begin(), selected.end());
    wanted.insert(wanted.end(), after.begin(), after.end());
    // An unchanged order sends and changes nothing.
    if (wanted == *present)
        return;
    if (is_changed_directly(set)) {
        // The items keep their ids (other items name them by id); only their
        // order changes.
        if (item_list* mirror = mirror_list(set, m_type)) {
            // The same order among the application's copies of these items.
            std::vector<std::size_t> places;
            item_list order;
            for (const item_pointer& i : wanted)
                if (const auto it = std::find(mirror->begin(), mirror->end(), i); it != mirror->end()) {
                    places.push_back(std::size_t(it - mirror->begin()));
                    order.push_back(i);
                }
            std::sort(places.begin(), places.end());
            for (std::size_t k = 0; k < places.size(); ++k)
                (*mirror)[places[k]] = order[k];
        }
        move_within_default_set(group, *present, wanted, selected);
        return;
    }
    // Through a source the order is rebuilt: the selection and every row after it are re-created
    // at the end of the list as clones, and then the originals are deleted. That leaves the rows
    // before, followed by the clones, in the wanted order.
    item_list moved = selected;
    moved.insert(moved.end(), after.begin(), after.end());
    item_list clones;
    bool failed = false;
    for (const item_pointer& item : moved) {
        auto clone = std::dynamic_pointer_cast<db::preference_item_base<wchar_t>>(item->clone());
        if (!clone) {
            failed = true;
            break;
        }
        // Cleared so that each clone is sent as a new item rather than under the original's id.
        clone->header().value = -1;
        clone->header().id.clear();
        bool stopped = false;
        const item_pointer added = send_create_request(group, clone, false, &stopped);
        if (!added) {
            failed = true;
            break;
        }
        clones.push_back(added);
    }
    // On failure only the clones made so far are deleted, which leaves the original order. There
    // is no confirmation either way.
    delete_items(group, failed ? clones : moved, 0);
    refresh_lists(group);
    if (failed)
        select_items(group, {});
    else
        select_items(group, item_list(clones.begin(), clones.begin() + std::ptrdiff_t(selected.size())));
    update_modify_button(group);
}

} // namespace vemi
