/*
 * Hosts one database area of the database page: a toolbar strip across the top, the node's session
 * window, and one window per registered database view type, of which only the current one is shown
 * below the toolbar. on_init builds these and subscribes to the application events in area_events;
 * on_destroy and the destructor undo the subscription, tracked by m_listening. Refreshes come from
 * a periodic timer read from preferences and from image-change events, which are queued in
 * m_pending_sources and flushed by a short timer. While the area's node is not the selected one, a
 * refresh is held in m_refresh_pending until the node is selected. Selection commands such as
 * export, burn, delete, modify, attach and open go through the current view window, and opening
 * runs a retrieve-progress window whose results finish_retrieval hands to the application.
 */
#include "database/page/odatabase_page_type_area_wnd.h"

#include "core/application.h"
#include "core/managers/node.h"
#include "core/managers/node_manager.h"
#include "core/pages/database_page_host.h"
#include "core/values/property_base.h"
#include "core/managers/device_manager.h"
#include "core/runtime/file_utils.h"
#include "core/text/localisation_table.h"
#include "database/page/database_area_commands.h"
#include "database/page/database_page_type_wnd.h"
#include "database/page/database_progress_wnd.h"
#include "database/page/odatabase_page_type_wnd.h"
#include "sources/disc_burn_texts.h"
#include "sources/optical_drive.h"
#include "database/page/dial_database_page_type_area.h"
#include "database/page/odatabase_page_type_area_toolbar_wnd_mfc.h"
#include "database/page/odatabase_page_type_delete_confirm_wnd.h"
#include "database/page/odatabase_page_type_retrieve_series_progress_wnd.h"
#include "database/view/database_view_type.h"
#include "database/view/database_view_type_manager.h"
#include "database/view/database_view_type_wnd.h"
#include "database/view/ostudies_series_icons_view_type_wnd.h"
#include "db/items/records.h"
#include "db/items/report_base.h"
#include "db/preferences/preference_set_base.h"
#include "entities/opened_patient.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>

namespace vemi {

namespace {

// Each id is registered with on_application_event in on_init and removed in on_destroy or the
// destructor. The switch there sends 2600 and 2601 to adding and removing view types, 101 and 102
// to re-reading the refresh period, 2552 to on_node_selected and 2634 to on_changed_images.
constexpr int area_events[] = {2600, 2601, 101, 102, 2552, 2634};

} // namespace

// ---- odatabase_page_type_area_view_type_info ----

odatabase_page_type_area_view_type_info::odatabase_page_type_area_view_type_info(
    std::shared_ptr<database_view_type> t, std::shared_ptr<database_view_type_wnd> w)
    : type(std::move(t)), window(std::move(w))
{
}

// Destroys the view's window along with the entry, so erasing an entry from m_view_types, or
// clearing the list, also takes that view off the screen.
odatabase_page_type_area_view_type_info::~odatabase_page_type_area_view_type_info()
{
    if (window)
        window->destroy_window();
    window.reset();
    type.reset();
}

// ---- odatabase_page_type_area_wnd ----

odatabase_page_type_area_wnd::odatabase_page_type_area_wnd(std::shared_ptr<application> app,
                                                           const std::shared_ptr<node>& n)
    : wnd(std::move(app)), m_node(n)
{
}

// Covers an area released without on_destroy, so no registration keeps this object as its data.
odatabase_page_type_area_wnd::~odatabase_page_type_area_wnd()
{
    if (m_listening)
        if (const auto& app = wnd::get_application())
            for (int id : area_events)
                app->remove_listener(id, static_cast<wnd*>(this));
}

std::shared_ptr<base_wnd> odatabase_page_type_area_wnd::self_window()
{
    return std::static_pointer_cast<base_wnd>(base_wnd::shared_from_this());
}

std::shared_ptr<node> odatabase_page_type_area_wnd::get_node()
{
    return m_node.lock();
}

// The base class makes no toolbar window. Without the _mfc override, on_init keeps no toolbar and
// layout gives the view the full height.
int odatabase_page_type_area_wnd::create_toolbar_window(
    const std::shared_ptr<odatabase_page_type_area_toolbar_wnd>& /*toolbar*/)
{
    return 0;
}

// Order matters. The toolbar and session window come first, then each registered view type (the
// first becomes current through add_view_type), then the event subscriptions, and last the refresh
// timer from preferences.
void odatabase_page_type_area_wnd::on_init()
{
    const auto& app = wnd::get_application();
    if (auto toolbar = create_database_area_toolbar_wnd(app))
        if (create_toolbar_window(toolbar))
            m_toolbar = std::move(toolbar);
    if (const auto n = get_node()) {
        // The node receives this area, seen through its node_area interface, as the owner of its
        // session window.
        const auto self = std::static_pointer_cast<node_area>(
            std::dynamic_pointer_cast<odatabase_page_type_area_wnd>(self_window()));
        auto made = std::dynamic_pointer_cast<database_session_wnd>(
            n->create_session_window(std::static_pointer_cast<object>(self)));
        if (made) {
            const auto page = std::dynamic_pointer_cast<page_window>(get_parent());
            // The session window is kept only when it was created inside the page.
            if (made->create_modeless(page, 0, 0))
                m_session_window = std::move(made);
        }
    }
    if (app) {
        if (const auto manager = app->get_database_view_type_manager())
            for (const auto& type : manager->get_items())
                add_view_type(type);
        for (int id : area_events)
            app->add_listener(id, static_cast<wnd*>(this), &odatabase_page_type_area_wnd::on_application_event);
        m_listening = true;
    }
    read_refresh_settings();
}

void odatabase_page_type_area_wnd::on_destroy()
{
    if (m_toolbar)
        m_toolbar->destroy_window();
    // Clearing the entries destroys every view window through the info destructor, and the weak
    // current entry then expires.
    m_view_types.clear();
    m_current_view_type.reset();
    if (m_listening) {
        if (const auto& app = wnd::get_application())
            for (int id : area_events)
                app->remove_listener(id, static_cast<wnd*>(this));
        m_listening = false;
    }
    if (m_session_window)
        m_session_window->destroy_window();
    m_session_window.reset();
    // Both timers are stopped so that no refresh runs on a destroyed window.
    kill_timer(periodic_timer);
    kill_timer(deferred_timer);
}

void odatabase_page_type_area_wnd::on_size(int /*type*/, double /*cx*/, double /*cy*/)
{
    layout();
}

void odatabase_page_type_area_wnd::layout()
{
    wnd_rect client;
    if (!get_client_rect(client))
        return;
    double h = 0.0;
    if (m_toolbar) {
        // The toolbar height scales with the window, and the view starts at the truncated height.
        // A scaled height of 27.5 puts the view at y 27 and gives it the rest of the client
        // height.
        const double height = toolbar_height * get_scale();
        m_toolbar->set_position(0, 0, client.width, height);
        h = std::trunc(height);
    }
    if (const auto w = current_window())
        w->set_position(0, h, client.width, client.height - h);
}

// ---- view types ----

void odatabase_page_type_area_wnd::add_view_type(const std::shared_ptr<database_view_type>& type)
{
    if (!type)
        return;
    // A type already present is ignored, so repeated 2600 events for one type add one window.
    for (const auto& entry : m_view_types)
        if (entry->type == type)
            return;
    auto window = type->create_window(self_window());
    m_view_types.push_back(std::make_shared<odatabase_page_type_area_view_type_info>(type, std::move(window)));
    // The first view added while none is current becomes current.
    if (m_current_view_type.expired())
        select_view_type(type);
}

void odatabase_page_type_area_wnd::remove_view_type(const database_view_type* type)
{
    const auto found = std::find_if(m_view_types.begin(), m_view_types.end(),
                                    [type](const auto& entry) { return entry->type.get() == type; });
    if (found == m_view_types.end())
        return;
    m_view_types.erase(found);
    // If the current entry has expired, as it does when the list held the only reference to the
    // removed one, the front entry becomes current. An area left with no views is repainted empty.
    if (m_current_view_type.expired() && !m_view_types.empty())
        select_view_type(m_view_types.front()->type);
    else if (m_view_types.empty())
        invalidate();
}

void odatabase_page_type_area_wnd::select_view_type(const std::shared_ptr<database_view_type>& type)
{
    // Every entry's window is shown or hidden in one pass. A type not in the list leaves no
    // current view and all windows hidden.
    m_current_view_type.reset();
    for (const auto& entry : m_view_types) {
        const bool current = entry->type == type;
        if (current)
            m_current_view_type = entry;
        if (entry->window)
            entry->window->show(current, false);
    }
    // The area is laid out again so the newly shown window takes the space below the toolbar.
    layout();
}

std::shared_ptr<database_view_type> odatabase_page_type_area_wnd::get_current_view_type() const
{
    const auto entry = m_current_view_type.lock();
    return entry ? entry->type : nullptr;
}

std::shared_ptr<database_view_type_wnd> odatabase_page_type_area_wnd::get_view_type_window(
    const std::shared_ptr<database_view_type>& type) const
{
    for (const auto& entry : m_view_types)
        if (entry->type == type)
            return entry->window;
    return nullptr;
}

std::shared_ptr<database_view_type_wnd> odatabase_page_type_area_wnd::current_window() const
{
    const auto type = get_current_view_type();
    return type ? get_view_type_window(type) : nullptr;
}

// ---- refresh ----

void odatabase_page_type_area_wnd::read_refresh_settings()
{
    int period = 0;
    const auto& app = wnd::get_application();
    if (const auto set = app ? app->get_preference_set() : nullptr) {
        if (const auto property = set->get_property(L"PS_DB_VIEWTYPES", L"GENERAL", L"AUTOREFRESH")) {
            // The value is read as an int first, and as a 64-bit integer only when that fails.
            int error = 0;
            std::int64_t value = property->get_int(error);
            if (error) {
                error = 0;
                value = property->get_int64(error);
            }
            // A negative period, or one whose milliseconds do not fit the
            // timer, means no periodic refresh.
            if (!error && value > 0 && value <= std::int64_t(INT_MAX) / 1000)
                period = int(value);
        }
    }
    // An unchanged period leaves the running timer alone, so re-reading on 101 or 102 does not
    // restart the count. A change also drops any held refresh.
    if (period == m_refresh_period)
        return;
    kill_timer(periodic_timer);
    m_refresh_pending = false;
    m_refresh_period = period;
    // The period is in seconds: 30 sets a 30000 ms timer, and 0 sets none.
    if (period != 0)
        set_timer(periodic_timer, std::uint32_t(period) * 1000u);
}

bool odatabase_page_type_area_wnd::is_shown() const
{
    const auto page = find_database_host(wnd::get_application());
    const auto n = m_node.lock();
    // An area counts as shown only while its node is the page's selected node.
    return page && n && page->get_selected_node() == n;
}

void odatabase_page_type_area_wnd::periodic_refresh()
{
    const auto w = current_window();
    if (!w)
        return;
    // A full refresh covers every changed source, so the queued ones are dropped.
    m_pending_sources.clear();
    if (is_shown())
        w->refresh(nullptr);
    else
        m_refresh_pending = true;
}

void odatabase_page_type_area_wnd::deferred_refresh()
{
    // Zero marks the short timer as idle again, so the next image change can arm it. Killing the
    // timer here makes it fire once per arming.
    m_deferred_refresh_delay = 0;
    kill_timer(deferred_timer);
    if (m_pending_sources.empty())
        return;
    const auto w = current_window();
    if (!w)
        return;
    if (is_shown()) {
        const std::list<std::wstring> sources(m_pending_sources.begin(), m_pending_sources.end());
        w->refresh(&sources);
    } else {
        m_refresh_pending = true;
    }
}

void odatabase_page_type_area_wnd::on_changed_images(const std::wstring& source, int immediate)
{
    const auto n = get_node();
    // Changes to sources the node does not concern are ignored.
    if (!n || !n->concerns_source(source))
        return;
    // Each source is queued once, however often it changes.
    if (std::find(m_pending_sources.begin(), m_pending_sources.end(), source) == m_pending_sources.end())
        m_pending_sources.push_back(source);
    if (immediate) {
        deferred_refresh();
        return;
    }
    // Only the first change of a burst arms the timer. Later changes within deferred_delay join
    // the same refresh.
    if (m_deferred_refresh_delay == 0) {
        m_deferred_refresh_delay = deferred_delay;
        set_timer(deferred_timer, deferred_delay);
    }
}

void odatabase_page_type_area_wnd::on_node_selected(const node* n)
{
    const auto mine = get_node();
    // Acts only when a refresh is being held and only when the selected node is this area's node.
    if (!m_refresh_pending || !mine || mine.get() != n)
        return;
    m_refresh_pending = false;
    const auto w = current_window();
    if (!w)
        return;
    // With no queued sources the whole view is refreshed; otherwise only those sources are.
    if (m_pending_sources.empty()) {
        w->refresh(nullptr);
    } else {
        const std::list<std::wstring> sources(m_pending_sources.begin(), m_pending_sources.end());
        w->refresh(&sources);
    }
}

void odatabase_page_type_area_wnd::on_timer(std::uint32_t timer_id)
{
    if (timer_id == periodic_timer)
        periodic_refresh();
    else if (timer_id == deferred_timer)
        deferred_refresh();
}

int odatabase_page_type_area_wnd::on_application_event(std::shared_ptr<application>& /*app*/, int event_id,
                                                       void* data, std::intptr_t a, std::intptr_t b)
{
    // data is the area registered in on_init, stored as its wnd base; the cast back fails for any
    // other object.
    auto* self = dynamic_cast<odatabase_page_type_area_wnd*>(static_cast<wnd*>(data));
    if (!self)
        return 0;
    switch (event_id) {
    case 2600:
        // a carries the view type's address for 2600 and 2601, the node's address for 2552 and a
        // wide source text for 2634, whose b is the immediate flag.
        if (auto* type = reinterpret_cast<database_view_type*>(a))
            self->add_view_type(type->shared_from_this());
        break;
    case 2601:
        self->remove_view_type(reinterpret_cast<const database_view_type*>(a));
        break;
    case 101:
    case 102:
        self->read_refresh_settings();
        break;
    case 2552:
        self->on_node_selected(reinterpret_cast<const node*>(a));
        break;
    case 2634:
        if (const auto* source = reinterpret_cast<const wchar_t*>(a))
            self->on_changed_images(source, int(b));
        break;
    default:
        break;
    }
    return 0;
}

// ---- database_area ----

std::shared_ptr<wnd> odatabase_page_type_area_wnd::get_area_window()
{
    return std::dynamic_pointer_cast<wnd>(self_window());
}

std::shared_ptr<database_session_wnd> odatabase_page_type_area_wnd::get_session_window()
{
    return m_session_window;
}

database_view_window* odatabase_page_type_area_wnd::get_view_window()
{
    // The area itself acts as the view window, forwarding to the current view, and does so only
    // while there is one.
    return current_window() ? this : nullptr;
}

void odatabase_page_type_area_wnd::refresh()
{
    // The session window may handle the refresh by rescanning. Only when it does not does the
    // current view search studies with start 1.
    if (m_session_window && m_session_window->rescan())
        return;
    search_studies(1);
}

bool odatabase_page_type_area_wnd::has_selection(int level)
{
    const auto w = current_window();
    return w && w->has_selection(level);
}

bool odatabase_page_type_area_wnd::can_export(int level)
{
    const auto w = current_window();
    return w && w->can_export(level);
}

bool odatabase_page_type_area_wnd::can_burn(int level)
{
    const auto w = current_window();
    return w && w->can_create_media(level);
}

bool odatabase_page_type_area_wnd::can_open(int level)
{
    const auto w = current_window();
    return w && w->can_open(level);
}

void odatabase_page_type_area_wnd::get_selection(int level, record_list& out)
{
    if (const auto w = current_window())
        w->get_selection(level, out);
}

void odatabase_page_type_area_wnd::search_studies(int start)
{
    if (const auto w = current_window())
        w->search_studies(start);
}

void odatabase_page_type_area_wnd::delete_selection(int level)
{
    const auto w = current_window();
    if (!w)
        return;
    record_list items;
    w->get_items_to_delete(level, items);
    // Nothing to delete ends the command without showing a dialog.
    if (items.empty())
        return;
    // The view may delete the records itself.
    if (w->on_delete_done() != 0)
        return;
    int permanent = 0;
    int database_source_seen = 0;
    // Only an answer of 1 from the confirmation continues. The dialog also reports whether
    // permanent deletion was chosen and whether a database source was among the items.
    if (confirm_deletion(items, w, permanent, database_source_seen) != 1)
        return;
    // Permanent deletion that touches a database source asks once more, and the second button,
    // labelled with the GEN_CANCEL text, stops it.
    if (permanent && database_source_seen &&
        show_area_message(area_text("DB_AREA_DELETE_CONFIRM_CONTINUE"), area_text("DB_AREA_DELETE_CONFIRM_INFO"), 1,
                          area_text("GEN_DELETE"), area_text("GEN_CANCEL")) == 2)
        return;
    const auto& runner = delete_progress_window();
    const auto n = get_node();
    if (!runner || !n)
        return;
    // The order points at the local items list. del_flags 2 asks for permanent deletion and 0 for
    // the default.
    delete_order order;
    order.preferred_node_key = n->get_source_key();
    order.items = &items;
    order.del_flags = permanent ? 2 : 0;
    order.study_root = w->get_study_root();
    runner(wnd::get_application(), w, order);
}

int odatabase_page_type_area_wnd::confirm_deletion(const record_list& items, const std::shared_ptr<base_wnd>& parent,
                                                   int& permanent, int& database_source_seen)
{
    const auto confirm = create_delete_confirm_wnd(&items, wnd::get_application());
    const int answer = confirm->do_modal(parent);
    permanent = confirm->permanent;
    database_source_seen = confirm->database_source_seen;
    // Any answer other than 1 counts as a refusal; the two flags are copied whatever the answer.
    return answer == 1 ? 1 : 0;
}

void odatabase_page_type_area_wnd::modify_selection(int level)
{
    const auto w = current_window();
    const auto& app = wnd::get_application();
    if (!w || !app)
        return;
    const auto item = w->get_item_to_modify(level);
    if (!item)
        return;
    const auto parent = std::dynamic_pointer_cast<wnd>(self_window());
    const auto n = get_node();
    // Kinds 0 to 3 are patient, study, series and image, each sent to its own editor with the
    // area's node; any other kind does nothing.
    switch (item->kind()) {
    case 0: app->modify_patient(parent, std::dynamic_pointer_cast<db::patient_base>(item), n, 1); break;
    case 1: app->modify_study(parent, std::dynamic_pointer_cast<db::study_base>(item), n, 1); break;
    case 2: app->modify_series(parent, std::dynamic_pointer_cast<db::series_base>(item), n, 1); break;
    case 3: app->modify_image(parent, std::dynamic_pointer_cast<db::image_base>(item), n, 1); break;
    default: break;
    }
}

void odatabase_page_type_area_wnd::attach_selection(int level, int study_root)
{
    const auto w = current_window();
    const auto& app = wnd::get_application();
    if (!w || !app)
        return;
    record_list items;
    w->get_items_to_attach(level, items);
    if (items.empty())
        return;
    // study_root comes from the caller; run_selection_command passes 1.
    app->run_attach_wizard(std::dynamic_pointer_cast<wnd>(self_window()), items, get_node(), study_root, 1);
}

bool odatabase_page_type_area_wnd::can_select_relative(int level, int step_flags)
{
    // Only the studies and series icons view can step to a neighbouring item; with any other view
    // both answers are false.
    const auto studies = std::dynamic_pointer_cast<ostudies_series_icons_view_type_wnd>(current_window());
    return studies && studies->can_navigate(level, step_flags) != 0;
}

bool odatabase_page_type_area_wnd::select_relative(int level, int step_flags)
{
    const auto studies = std::dynamic_pointer_cast<ostudies_series_icons_view_type_wnd>(current_window());
    return studies && studies->navigate(level, step_flags) != 0;
}

void odatabase_page_type_area_wnd::run_selection_command(const std::wstring& id, int kind,
                                                         const std::shared_ptr<node>& target)
{
    // Unknown ids are ignored, and "MODIFY PATIENT" runs the same edit as "MODIFY".
    if (id == L"EXPORT") {
        export_selection(kind);
    } else if (id == L"CREATE_CD") {
        create_cd(kind);
    } else if (id == L"DELETE") {
        delete_selection(kind);
    } else if (id == L"MODIFY" || id == L"MODIFY PATIENT") {
        modify_selection(kind);
    } else if (id == L"ATTACH") {
        attach_selection(kind, 1);
    } else if (id == L"TRANSFER") {
        const auto page = find_database_page_wnd(wnd::get_application());
        record_list items;
        get_selection(kind, items);
        // A transfer needs a target node and a non-empty selection, and it goes through the
        // database page's drop handling.
        if (page && target && !items.empty())
            page->drop_on_source(target, items);
    }
}

void odatabase_page_type_area_wnd::export_selection(int level)
{
    run_export(level, 0);
}

void odatabase_page_type_area_wnd::create_cd(int level)
{
    run_export(level, 1);
}

int odatabase_page_type_area_wnd::show_area_message(const std::wstring& text, const std::wstring& details,
                                                    int default_button, const std::wstring& button1,
                                                    const std::wstring& button2)
{
    // When details are given, the message form with a details part is used.
    if (details.empty())
        return show_message(text, default_button, button1, button2, L"");
    return show_message_with_details(text, details, default_button, button1, button2, L"");
}

void odatabase_page_type_area_wnd::start_page_export(const std::shared_ptr<node>& n, const record_list& items,
                                                     const export_options& options)
{
    if (const auto page = std::dynamic_pointer_cast<odatabase_page_type_wnd>(get_parent()))
        page->start_export(n, items, options);
}

namespace {

bool folder_has_files(const std::wstring& folder)
{
    std::error_code error;
    std::filesystem::directory_iterator it(std::filesystem::path(folder), error);
    // True for any entry, file or folder. A folder that cannot be opened counts as empty.
    return !error && it != std::filesystem::directory_iterator();
}

} // namespace

std::wstring odatabase_page_type_area_wnd::area_text(const char* key) const
{
    // Gives an empty text when the window has no localisation table.
    return m_localisation ? (*m_localisation)[key] : std::wstring();
}

int odatabase_page_type_area_wnd::show_area_failure(const char* key)
{
    show_area_message(area_text(key), L"", 0, L"OK", L"");
    // Always returns 0, so callers can return its result as their failure.
    return 0;
}

int odatabase_page_type_area_wnd::show_burn_obstacle(optical_drive& drive, optical_drive::burn_obstacle obstacle)
{
    std::wstring text = m_localisation ? burn_obstacle_text(*m_localisation, drive, obstacle) : std::wstring();
    // The generic no-device text stands in when there is no text for the specific obstacle.
    if (text.empty())
        text = area_text("DB_AREA_BURN_NO_DEVICE");
    show_area_message(text, L"", 0, L"OK", L"");
    return 0;
}

int odatabase_page_type_area_wnd::run_export(int level, int burn)
{
    const auto w = current_window();
    if (!w)
        return 0;
    record_list items;
    // A view that refuses to export, or gives nothing to export, ends the command without a
    // message.
    if (!w->get_items_to_export(level, items) || items.empty())
        return 0;
    const auto& app = wnd::get_application();
    const auto& runner = export_options_window();
    if (!app || !runner)
        return 0;
    std::wstring staging;
    if (burn) {
        const auto devices = app->get_device_manager();
        const auto drive = devices ? devices->get_optical_drive() : nullptr;
        // Burning stops with a message when the device manager offers no optical drive.
        if (!drive)
            return show_area_failure("DB_AREA_BURN_NO_DEVICE");
        staging = drive->get_staging_folder();
        if (!staging.empty() && folder_has_files(staging)) {
            // An earlier disc's files wait (its burn failed or was never
            // started): the user discards them or keeps them and stops.
            if (show_area_message(area_text("DB_AREA_BURN_ERR_CLEAN"), L"", 1, area_text("GEN_DELETE"), area_text("GEN_CANCEL")) != 1)
                return 0;
            // The folder is checked again after clearing, and any files left over stop the burn.
            if (!drive->clear_staging_folder() || folder_has_files(staging))
                return show_area_failure("DB_AREA_BURN_ERR_CLEAN");
        }
        // A drive without a staging folder cannot burn, so the matching obstacle is shown.
        if (staging.empty())
            return show_burn_obstacle(*drive, optical_drive::burn_obstacle::no_staging_folder);
        // The cause is looked for only when there is no recorder: the
        // burning program missing, or no drive that writes discs.
        if (!drive->has_recorder())
            return show_burn_obstacle(*drive, drive->find_burn_obstacle());
        // The disc is asked off the GUI thread (a drive may take long, or
        // never answer within the check's limit); the export goes on when
        // the answer comes.
        const std::weak_ptr<base_wnd> weak = self_window();
        // The callback holds only a weak reference plus copies of the items and staging folder, so
        // an area destroyed before the answer arrives makes it do nothing.
        drive->check_media([weak, items, staging](bool readable, int blank) {
            if (const auto self = std::dynamic_pointer_cast<odatabase_page_type_area_wnd>(weak.lock()))
                self->continue_disc_export(items, staging, readable, blank);
        });
        // 1 means the burn was started; the rest happens in continue_disc_export.
        return 1;
    }
    // A plain export has no staging folder and goes straight to the options.
    return export_with_options(0, items, staging);
}

int odatabase_page_type_area_wnd::continue_disc_export(const record_list& items,
                                                       const std::wstring& staging, bool readable, int blank)
{
    // With no readable drive the no-device text is shown; a readable disc that is not blank shows
    // the no-empty-media text.
    if (!readable || !blank) {
        show_area_message(area_text(readable ? "DB_AREA_BURN_NO_EMPTY_MEDIA" : "DB_AREA_BURN_NO_DEVICE"), L"", 0, L"OK",
                          L"");
        return 0;
    }
    return export_with_options(1, items, staging);
}

int odatabase_page_type_area_wnd::export_with_options(int burn, const record_list& items,
                                                      const std::wstring& staging)
{
    const auto w = current_window();
    const auto& app = wnd::get_application();
    const auto& runner = export_options_window();
    if (!w || !app || !runner)
        return 0;
    export_options options;
    const auto page = std::dynamic_pointer_cast<database_page_type_wnd>(find_database_host(app));
    if (page)
        page->get_export_options(options);
    // The folder from the stored options is kept as the folder dialog's start and to be stored
    // back after a burn.
    const std::wstring saved_folder = options.output_directory;
    options.burn = burn;
    // A cancelled options window ends the export.
    if (!runner(app, w, options))
        return 0;
    std::wstring chosen;
    if (burn) {
        options.output_directory = staging;
    } else {
        chosen = browse_for_folder(saved_folder, std::dynamic_pointer_cast<wnd>(self_window()));
        options.output_directory = chosen;
    }
    // An empty output folder, such as one from a cancelled folder dialog, ends the export.
    if (options.output_directory.empty())
        return 0;
    if (!burn && options.root_folder) {
        // The folder is made now, so that nothing else takes the name before
        // the export writes into it; a number another process took first
        // makes the next try.
        std::wstring made;
        const std::filesystem::path plain = std::filesystem::path(chosen) / L"Export";
        // Up to three tries are made; a chosen folder that is not a directory ends them at once.
        for (int attempt = 0; attempt < 3 && made.empty(); ++attempt) {
            std::error_code error;
            if (!std::filesystem::is_directory(std::filesystem::path(chosen), error))
                break;
            try {
                if (!std::filesystem::exists(plain, error)) {
                    if (std::filesystem::create_directory(plain, error))
                        made = plain.wstring();
                } else {
                    // When "Export" already exists, create_unique_folder makes another name beside
                    // it.
                    made = create_unique_folder(chosen, L"Export", true);
                }
            } catch (const std::exception&) {
                // A filesystem exception counts as a failed attempt.
                made.clear();
            }
        }
        if (made.empty())
            return show_area_failure("DB_AREA_EXPORT_FAILED_FOLDER");
        options.output_directory = made;
    }
    start_page_export(get_node(), items, options);
    if (page) {
        export_options stored = options;
        // After a burn the earlier folder is stored back, so the staging folder is never
        // remembered. After a plain export the chosen parent is stored, not the "Export" folder
        // made inside it.
        stored.output_directory = burn ? saved_folder : chosen;
        page->set_export_options(stored);
    }
    return 1;
}

// ---- disconnect ----

void odatabase_page_type_area_wnd::disconnect()
{
    auto n = get_node();
    if (!n)
        return;
    // For a node that is not a connection root, the disconnect climbs to the topmost ancestor
    // still sharing the node's session, so the whole session is disconnected.
    if (!n->is_connection_root()) {
        const auto s = n->get_session();
        if (!s)
            return;
        for (auto parent = n->get_parent(); parent && parent->get_session() == s; parent = parent->get_parent())
            n = parent;
    }
    const auto& app = wnd::get_application();
    const auto page = find_database_host(app);
    if (!app || !page)
        return;
    const auto nodes = app->get_node_manager();
    const auto root = nodes ? nodes->get_root() : nullptr;
    std::list<std::shared_ptr<opened_patient>> opened;
    app->get_opened_patients(opened);
    std::list<std::shared_ptr<opened_patient>> below;
    // Opened patients whose source node is this node, or lies below it, are collected; each climb
    // stops at the root.
    for (const auto& p : opened) {
        for (auto x = p ? p->get_source_node() : nullptr; x; x = x->get_parent()) {
            if (x == n) {
                below.push_back(p);
                break;
            }
            if (x == root)
                break;
        }
    }
    // If closing those patients is refused, nothing is disconnected.
    if (!below.empty() && app->close_patients(&below, 1) == 0)
        return;
    std::weak_ptr<node> weak = n;
    // Only a weak reference is kept from here on, because dropping the session may release the
    // node; the later locks show whether it is still there.
    n.reset();
    if (auto held = weak.lock())
        held->set_session(nullptr, 0);
    const auto page_wnd = std::dynamic_pointer_cast<database_page_type_wnd>(page);
    if (auto held = weak.lock()) {
        page->select_node(held);
        // If selecting the node leaves nothing selected, or if the node is gone, the page picks
        // its default source.
        if (!page->get_selected_node() && page_wnd) {
            std::shared_ptr<node> chosen;
            page_wnd->select_default_source(chosen);
        }
    } else if (page_wnd) {
        std::shared_ptr<node> chosen;
        page_wnd->select_default_source(chosen);
    }
}

// ---- opening ----

void odatabase_page_type_area_wnd::open_selection(int level)
{
    const auto w = current_window();
    if (!w)
        return;
    record_list items;
    record_list patients;
    std::shared_ptr<record> patient;
    std::shared_ptr<record> study;
    w->get_selection_context(level, items, &patients, &patient, &study);
    if (items.empty())
        return;
    record_list series;
    // The series to show are taken from the selected items.
    database_view_type_wnd::chosen_series(items, series);
    retrieve_and_open(patients, patient, study, nullptr, nullptr, series);
}

void odatabase_page_type_area_wnd::open_with_hanging_protocol(
    const record_list& patients, const std::shared_ptr<record>& patient, const std::shared_ptr<record>& study,
    const std::shared_ptr<db::hanging_protocol_base<wchar_t>>& protocol,
    const std::shared_ptr<db::hp_layout_base<wchar_t>>& layout)
{
    // Nothing happens when there are no patients to retrieve.
    if (!patients.empty())
        retrieve_and_open(patients, patient, study, protocol, layout);
}

std::shared_ptr<odatabase_page_type_retrieve_series_progress_wnd> odatabase_page_type_area_wnd::make_retrieve_window()
{
    return create_retrieve_series_progress_wnd(wnd::get_application());
}

void odatabase_page_type_area_wnd::retrieve_and_open(const record_list& patients,
                                                     const std::shared_ptr<record>& patient,
                                                     const std::shared_ptr<record>& study,
                                                     const std::shared_ptr<db::hanging_protocol_base<wchar_t>>& protocol,
                                                     const std::shared_ptr<db::hp_layout_base<wchar_t>>& layout,
                                                     const record_list& series)
{
    // Only one retrieval runs at a time. A request made while a progress window exists, or with no
    // current view, is dropped.
    if (m_retrieve_window || !current_window())
        return;
    auto window = make_retrieve_window();
    if (!window)
        return;
    // The progress window works on these member lists through pointers, so they must stay alive
    // until finish_retrieval detaches the window.
    m_retrieve_patients.clear();
    m_retrieve_extra_results.clear();
    m_retrieve_patients = patients;
    m_open_patient = patient;
    m_open_study = study;
    m_open_series = series;
    m_open_protocol = protocol;
    m_open_protocol_entry = layout;
    const auto n = get_node();
    window->area_owner_text = n ? n->get_source_key() : std::wstring();
    // These point at the lists that finish_retrieval later reads as the patients and reports to
    // open.
    window->entities_to_retrieve = &m_retrieve_patients;
    window->entities_to_open = &m_retrieve_results;
    window->reports_to_open = &m_retrieve_extra_results;
    window->study_root = 1;
    window->include_reports = 1;
    window->set_listener(self_window());
    m_retrieve_window = window;
    // If creating the window fails and nothing has ended the retrieval yet, it is ended as failed
    // so the stored state is cleared.
    if (!window->create_window(self_window()) && m_retrieve_window == window)
        finish_retrieval(0);
}

void odatabase_page_type_area_wnd::on_post(std::uintptr_t wparam, std::intptr_t lparam)
{
    // The progress window's done message carries the outcome in lparam, where 1 means success.
    if (wparam == std::uintptr_t(odatabase_page_type_retrieve_series_progress_wnd::done_message))
        finish_retrieval(int(lparam));
}

void odatabase_page_type_area_wnd::finish_retrieval(int success)
{
    // The pointers into the member lists and the listener are cleared before the window is
    // destroyed, because those lists are emptied below.
    if (auto window = std::move(m_retrieve_window)) {
        window->set_listener(nullptr);
        window->entities_to_retrieve = nullptr;
        window->entities_to_open = nullptr;
        window->reports_to_open = nullptr;
        window->destroy_window();
    }
    const auto& app = wnd::get_application();
    // Only success 1 opens anything; the casts skip results that are not patients or reports.
    if (success == 1 && app) {
        entities_to_open what;
        what.source = get_node();
        for (const auto& r : m_retrieve_results)
            if (auto p = std::dynamic_pointer_cast<db::patient_base>(r))
                what.patients.push_back(std::move(p));
        std::list<std::shared_ptr<db::report_base>> reports;
        for (const auto& r : m_retrieve_extra_results)
            if (auto report = std::dynamic_pointer_cast<db::report_base>(r))
                reports.push_back(std::move(report));
        // what.reports points at a local list that lives only until this block ends.
        what.reports = &reports;
        what.show_patient = std::dynamic_pointer_cast<db::patient_base>(m_open_patient);
        what.show_study = std::dynamic_pointer_cast<db::study_base>(m_open_study);
        for (const auto& r : m_open_series)
            if (auto s = std::dynamic_pointer_cast<db::series_base>(r))
                what.show_series.push_back(std::move(s));
        what.protocol = m_open_protocol;
        what.layout = m_open_protocol_entry;
        app->open_entities(what);
    }
    // All retrieval state is cleared whatever the outcome, so a new retrieval can start.
    m_retrieve_patients.clear();
    m_retrieve_extra_results.clear();
    m_open_patient.reset();
    m_open_study.reset();
    m_open_series.clear();
    m_open_protocol.reset();
    m_open_protocol_entry.reset();
    m_retrieve_results.clear();
}

// ---- command files ----

void odatabase_page_type_area_wnd::adopt_request_criteria(const connection_request_base& /*request*/) {}

void odatabase_page_type_area_wnd::show_results(const std::vector<std::shared_ptr<db::patient_base>>& patients)
{
    // Only the studies and series icons view can show the results; other views leave them unshown.
    if (const auto w = std::dynamic_pointer_cast<ostudies_series_icons_view_type_wnd>(current_window()))
        w->show_patients(patients);
}

void odatabase_page_type_area_wnd::open_study(const std::shared_ptr<db::patient_base>& patient,
                                              const std::shared_ptr<db::study_base>& study,
                                              const std::wstring& /*where*/, const std::wstring& /*protocol*/,
                                              const std::wstring& /*layout*/)
{
    // Both a patient and a study are needed. The study is selected in the icons view, then only
    // that patient is retrieved and opened on it.
    if (!patient || !study)
        return;
    if (const auto w = std::dynamic_pointer_cast<ostudies_series_icons_view_type_wnd>(current_window()))
        w->select_studies({study});
    retrieve_and_open({patient}, patient, study, nullptr, nullptr);
}

// ---- odatabase_page_type_area_wnd_mfc ----

odatabase_page_type_area_wnd_mfc::~odatabase_page_type_area_wnd_mfc() = default;

int odatabase_page_type_area_wnd_mfc::create_modeless(const std::shared_ptr<page_window>& parent, int /*flag*/,
                                                      int show)
{
    // Any non-zero show makes the window visible.
    return create_window(std::dynamic_pointer_cast<base_wnd>(parent), show != 0);
}

int odatabase_page_type_area_wnd_mfc::create_window(const std::shared_ptr<base_wnd>& parent, bool show)
{
    return create_in(parent, std::make_unique<dial_database_page_type_area>(*this), 0, show,
                     resource_module(nullptr), dial_database_page_type_area::template_id);
}

int odatabase_page_type_area_wnd_mfc::create_toolbar_window(
    const std::shared_ptr<odatabase_page_type_area_toolbar_wnd>& toolbar)
{
    // Only the _mfc toolbar host can be placed. Any other toolbar gives 0, so on_init keeps none.
    auto host = std::dynamic_pointer_cast<odatabase_page_type_area_toolbar_wnd_mfc>(toolbar);
    return host ? host->create_window(self_window()) : 0;
}

// ---- factories ----

std::shared_ptr<odatabase_page_type_area_wnd> create_database_area_wnd(const std::shared_ptr<application>& app,
                                                                      const std::shared_ptr<node>& n)
{
    return std::make_shared<odatabase_page_type_area_wnd_mfc>(app, n);
}

std::shared_ptr<node_area> create_database_area_node(const std::shared_ptr<application>& app,
                                                     const std::shared_ptr<node>& n,
                                                     const std::shared_ptr<base_wnd>& page)
{
    auto area = std::dynamic_pointer_cast<odatabase_page_type_area_wnd_mfc>(create_database_area_wnd(app, n));
    // The area is created hidden inside the page, and a failure gives an empty result.
    if (!area || !area->create_window(page, false))
        return nullptr;
    return std::static_pointer_cast<node_area>(area);
}

} // namespace vemi
