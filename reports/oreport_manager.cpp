/*
 * Keeps two registries under m_lock: report templates listed per connection and reports listed per
 * opened patient. Template changes and a patient's first and removed reports are broadcast to the
 * application. It maps entries to folders on disk, starting downloads when a template or stored
 * report has none, and saves, loads or discards a report's data file, keeping one earlier copy to
 * restore. It also owns the report window, which it creates on demand through a factory set from
 * outside, and the window placement read from settings. Events about closing patients and
 * departing connections are handled on the GUI thread, posted there when they arrive elsewhere,
 * and drop the matching entries and downloads.
 */
#include "reports/oreport_manager.h"

#include "core/application.h"
#include "core/managers/connection.h"
#include "core/managers/connection_manager.h"
#include "core/managers/node.h"
#include "core/pages/monitor_config.h"
#include "core/runtime/file_utils.h"
#include "core/runtime/status_messages.h"
#include "core/text/text_utils.h"
#include "db/items/report_base.h"
#include "db/items/records.h"
#include "db/xml/xml_pdoc.h"
#include "core/text/localisation_table.h"
#include "entities/opened_patient.h"
#include "entities/opened_study.h"
#include "reports/report_files.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

namespace vemi {

namespace {

// Ids this manager broadcasts for template and report changes; the last two are among the events
// it receives.
constexpr int event_template_added = 1002;
constexpr int event_template_removed = 1003;
constexpr int event_template_changed = 1004;
constexpr int event_first_patient_report = 1011;
constexpr int event_report_removed = 1012;
constexpr int event_patient_closed = 2701;
constexpr int event_study_closed = 2702;

// The events the manager listens to, in the order it subscribes them.
constexpr int listened_events[] = {event_node_session_opened, event_connection_removed, event_node_session_closing,
                                   event_patient_closed, event_study_closed};

// Written by set_report_wnd_factory and read when the window is first needed; null means no window
// can be made.
std::atomic<report_wnd_factory> g_report_wnd_factory{nullptr};

std::intptr_t word(const void* p)
{
    // Broadcast arguments carry pointers as integers, and receivers cast them back.
    return reinterpret_cast<std::intptr_t>(p);
}

bool same_identity(const db::report_base& a, const db::report_base& b)
{
    // Two records are the same report when header value and id both match, even if they are
    // different objects.
    return a.header().value == b.header().value && a.header().id == b.header().id;
}

// A report's date for sorting: its modification when set, else its
// creation.
const core::date_time& sort_date(const db::report_base& r)
{
    // Returns a reference into the report itself; a report with neither date valid is undated.
    return r.modification_date().is_valid() ? r.modification_date() : r.creation_date();
}

// The connection an event names: the connection itself (2851 and 2853 from
// the connection manager) or, for 2855, the node's.  A node's 2853 (its
// session opened) is no sign of its connection going.
std::shared_ptr<connection> connection_of_event(int event_id, std::intptr_t a)
{
    // a is the pointer the broadcaster packed as an integer; null yields no connection.
    const auto* named = reinterpret_cast<const object*>(a);
    if (!named)
        return nullptr;
    if (const auto* n = dynamic_cast<const node*>(named))
        return event_id == event_node_session_closing ? const_cast<node*>(n)->get_connection() : nullptr;
    // The aliasing constructor with an empty owner makes a pointer that owns nothing, so its
    // copies never delete the connection.
    if (const auto* c = dynamic_cast<const connection*>(named)) {
        // Held by its manager while the event runs; a shared owner is not
        // needed, only the identity.
        return std::shared_ptr<connection>(std::shared_ptr<connection>(), const_cast<connection*>(c));
    }
    return nullptr;
}

void run_connection_gone(std::shared_ptr<application>& /*app*/, std::weak_ptr<void>& target, void* user_data,
                         int /*argument*/)
{
    // The posted task holds the manager weakly; if the manager is gone when the task runs, nothing
    // happens.
    if (const auto manager = std::static_pointer_cast<oreport_manager>(target.lock())) {
        auto* conn = static_cast<connection*>(user_data);
        // The raw pointer is wrapped the same non-owning way as in connection_of_event.
        manager->on_connection_gone(std::shared_ptr<connection>(std::shared_ptr<connection>(), conn));
    }
}

void run_patient_closed(std::shared_ptr<application>& /*app*/, std::weak_ptr<void>& target, void* user_data,
                        int /*argument*/)
{
    if (const auto manager = std::static_pointer_cast<oreport_manager>(target.lock()))
        manager->on_patient_closed(static_cast<opened_patient*>(user_data));
}

} // namespace

void set_report_wnd_factory(report_wnd_factory factory)
{
    // An atomic store, so the factory can be set from any thread.
    g_report_wnd_factory.store(factory);
}

oreport_patient_report::~oreport_patient_report()
{
    // Only folders the check recognises as temporary report folders are deleted when the element
    // goes.
    if (is_temporary_report_folder(folder))
        delete_folder(folder);
}

std::shared_ptr<report_manager> create_report_manager(const std::shared_ptr<application>& app)
{
    // Goes through create so the manager is owned by a shared_ptr, which on_event's
    // shared_from_this needs.
    return oreport_manager::create(app);
}

std::shared_ptr<oreport_manager> oreport_manager::create(const std::shared_ptr<application>& app)
{
    return std::make_shared<oreport_manager>(make_key(), app);
}

oreport_manager::oreport_manager(make_key, const std::shared_ptr<application>& app) : report_manager(app)
{
    // this is the data handed back to on_event; with no application nothing is subscribed.
    if (app)
        for (const int id : listened_events)
            app->add_listener(id, this, &oreport_manager::on_event);
}

oreport_manager::~oreport_manager()
{
    // The window is destroyed before the listeners are removed and the lists cleared.
    if (m_report_window) {
        m_report_window->destroy_window();
        m_report_window.reset();
    }
    if (m_application)
        for (const int id : listened_events)
            m_application->remove_listener(id, this);
    m_report_downloads.clear();
    m_template_downloads.clear();
    m_reports_by_patient.clear();
    m_templates_by_connection.clear();
}

bool oreport_manager::on_gui_thread() const
{
    // With no application, or no main thread recorded (a default thread id), every thread counts
    // as the GUI thread.
    if (!m_application)
        return true;
    const std::thread::id main = m_application->get_main_thread_id();
    return main == std::thread::id() || main == std::this_thread::get_id();
}

// ---- templates ------------------------------------------------------------

oreport_connection_template* oreport_manager::find_connection_entry(const connection* conn)
{
    // Callers hold m_lock. Entries whose connection has expired never match, and neither does a
    // null conn.
    for (const auto& entry : m_templates_by_connection)
        if (const auto c = entry->conn.lock(); c && c.get() == conn)
            return entry.get();
    return nullptr;
}

int oreport_manager::update_template(const std::shared_ptr<connection>& conn,
                                     const std::shared_ptr<db::report_template_base>& entry, int add)
{
    // A null entry is ignored; every path returns 1.
    if (!entry)
        return 1;
    int event = 0;
    {
        std::lock_guard hold(m_lock);
        oreport_connection_template* present = find_connection_entry(conn.get());
        // Removal matches the very shared_ptr, not the id, so a different record with the same id
        // stays listed.
        if (add == 0) {
            if (!present)
                return 1;
            const auto it = std::find(present->templates.begin(), present->templates.end(), entry);
            if (it == present->templates.end())
                return 1;
            present->templates.erase(it);
            event = event_template_removed;
        } else if (!present) {
            // The connection's first template: a new entry is made and broadcast as added.
            auto made = std::make_shared<oreport_connection_template>();
            made->conn = conn;
            made->templates.push_back(entry);
            m_templates_by_connection.push_back(std::move(made));
            event = event_template_added;
        } else {
            std::shared_ptr<db::report_template_base> listed;
            // find_template takes m_lock again while it is held here, so the lock must be
            // re-entrant.
            find_template(listed, conn, entry->header().id);
            if (!listed) {
                present->templates.push_back(entry);
                event = event_template_added;
            } else if (!listed->same_content(*entry)) {
                // The listed record takes the new values but keeps the
                // larger version.
                const std::wstring old_version = listed->version();
                // Example: listed version "3" and incoming "2"; because "2" ranks below "3", the
                // listed record ends with "3" whatever copy_to wrote.
                entry->copy_to(listed, db::copy_merge_mask);
                if (compare_versions(entry->version(), old_version) < 0)
                    listed->version() = old_version;
                event = event_template_changed;
            }
        }
    }
    // Broadcast after the lock is released; in the changed case it names the incoming entry, not
    // the listed record that took its values.
    if (event != 0 && m_application)
        m_application->broadcast(event, word(entry.get()), word(conn.get()));
    return 1;
}

std::shared_ptr<db::report_template_base>& oreport_manager::find_template(
    std::shared_ptr<db::report_template_base>& out, const std::shared_ptr<connection>& conn, const std::wstring& id)
{
    std::lock_guard hold(m_lock);
    // Reset first, so out is empty when the connection or id is not listed; the first template
    // with the id wins.
    out.reset();
    if (const auto* present = find_connection_entry(conn.get()))
        for (const auto& t : present->templates)
            if (t && t->header().id == id) {
                out = t;
                break;
            }
    return out;
}

const report_manager::template_list* oreport_manager::get_templates(const std::shared_ptr<connection>& conn)
{
    std::lock_guard hold(m_lock);
    const auto* present = find_connection_entry(conn.get());
    // The pointer aims into the connection's entry and stays valid only until on_connection_gone
    // removes that entry.
    return present ? &present->templates : nullptr;
}

std::wstring& oreport_manager::get_template_folder(std::wstring& out, const std::shared_ptr<node>& source,
                                                   const std::shared_ptr<db::report_template_base>& entry,
                                                   int download, const std::wstring& session_text, int& status)
{
    out.clear();
    // status 1 means unavailable and 2 a pending download; out is set only for a finished folder.
    status = 0;
    const std::wstring base = m_application ? m_application->get_data_folder(0) : std::wstring();
    // A template whose id or version could name a folder outside the root
    // is unavailable.
    if (base.empty() || !folder_exists(base) || !entry || !is_safe_folder_name(entry->header().id) ||
        !is_safe_folder_name(entry->version())) {
        status = 1;
        return out;
    }
    std::wstring root = base;
    // The layout is data folder 0 / report_templates_folder / id / version; the root is made on
    // first use.
    append_path(root, report_templates_folder);
    if (!folder_exists(root) && !create_folder(root)) {
        status = 1;
        return out;
    }
    std::wstring by_id = root;
    append_path(by_id, entry->header().id);
    std::wstring by_version = by_id;
    append_path(by_version, entry->version());
    // A template never fetched: out stays empty, and status is whatever start_template_download
    // sets, or 0 when no download is asked.
    if (!folder_exists(by_id) || !folder_exists(by_version)) {
        if (download != 0)
            start_template_download(source, entry, session_text, status);
        return out;
    }
    std::wstring marker = by_version;
    append_path(marker, download_completed_marker);
    // The marker file is the only sign that a download finished; the folder alone is not enough.
    if (path_exists(marker)) {
        out = by_version;
        return out;
    }
    // A version folder without the marker gives status 2 while a download for this id and version
    // is pending; otherwise a new download starts.
    if (is_template_download_pending(entry->header().id, entry->version()))
        status = 2;
    else
        start_template_download(source, entry, session_text, status);
    return out;
}

// ---- reports ----------------------------------------------------------------

oreport_patient_reports* oreport_manager::find_entry(const opened_patient* patient)
{
    if (!patient)
        return nullptr;
    // Matched by raw pointer key, so on_patient_closed can find the entry from a pointer alone.
    for (const auto& entry : m_reports_by_patient)
        if (entry->key == patient)
            return entry.get();
    return nullptr;
}

std::shared_ptr<oreport_patient_report> oreport_manager::find_element(const opened_patient* patient,
                                                                      const db::report_base* report)
{
    if (auto* entry = find_entry(patient))
        for (const auto& element : entry->reports)
            if (element->report.get() == report)
                return element;
    return nullptr;
}

int oreport_manager::update_report(const std::shared_ptr<opened_patient>& patient,
                                   const std::shared_ptr<db::report_base>& report, int add)
{
    // 0 means the input was rejected; every other path returns 1.
    if (!patient || !report)
        return 0;
    std::unique_lock hold(m_lock);
    auto* entry = find_entry(patient.get());
    if (add != 0) {
        // A report without an id is not listed.
        if (report->header().id.empty())
            return 0;
        if (entry) {
            // A report with the same identity already listed counts as success, with no addition
            // and no broadcast.
            for (const auto& element : entry->reports)
                if (same_identity(*element->report, *report))
                    return 1;
            // Adding to a patient already listed broadcasts nothing; only a patient's first report
            // is broadcast.
            entry->reports.push_back(std::make_shared<oreport_patient_report>(report));
            return 1;
        }
        auto made = std::make_shared<oreport_patient_reports>();
        made->patient = patient;
        made->key = patient.get();
        made->reports.push_back(std::make_shared<oreport_patient_report>(report));
        m_reports_by_patient.push_back(std::move(made));
        // Released before broadcasting so listeners can call back into the manager.
        hold.unlock();
        if (m_application)
            m_application->broadcast(event_first_patient_report, word(patient.get()), word(report.get()));
        return 1;
    }
    if (!entry)
        return 1;
    // Found by identity, so an equal header removes the listed object even when report is a
    // different one.
    const auto found = std::find_if(entry->reports.begin(), entry->reports.end(),
                                    [&](const auto& element) { return same_identity(*element->report, *report); });
    if (found == entry->reports.end())
        return 1;
    // A download of the report under way is cancelled.
    const auto& listed = (*found)->report;
    // Only the first download for the listed report is considered; it is cancelled and dropped
    // only when the patient's source node has a connection.
    for (auto it = m_report_downloads.begin(); it != m_report_downloads.end(); ++it) {
        if ((*it)->report.lock() != listed)
            continue;
        const auto source = patient->get_source_node();
        const auto conn = source ? source->get_connection() : nullptr;
        if (conn) {
            conn->cancel_request((*it)->request_number, 1);
            m_report_downloads.erase(it);
        }
        break;
    }
    // listed refers into the element that erase destroys, so the report is copied first to stay
    // alive for the broadcast.
    const std::shared_ptr<db::report_base> removed = listed;
    entry->reports.erase(found);
    hold.unlock();
    if (m_application)
        m_application->broadcast(event_report_removed, word(patient.get()), word(removed.get()));
    return 1;
}

void oreport_manager::get_reports(const std::shared_ptr<opened_patient>& patient,
                                  const std::shared_ptr<opened_study>& study, report_list& out)
{
    {
        std::lock_guard hold(m_lock);
        // With a study, a report is kept only when its study uid and sequence match the record's
        // id and value; a study without a record keeps none. out is appended to, not cleared.
        const auto study_record = study ? study->get_record() : nullptr;
        if (auto* entry = find_entry(patient.get()))
            for (const auto& element : entry->reports) {
                const auto& r = element->report;
                if (!study || (study_record && study_record->header().id == r->study_uid &&
                               study_record->header().value == r->study_sequence))
                    out.push_back(r);
            }
    }
    // Sorting runs after the lock is released, on the caller's list.
    if (out.size() > 1)
        out.sort([](const std::shared_ptr<db::report_base>& a, const std::shared_ptr<db::report_base>& b) {
            // Null entries sort before all others and compare equal among themselves.
            if (!a || !b)
                return !a && b;
            // Undated reports first, then by date.
            const core::date_time& x = sort_date(*a);
            const core::date_time& y = sort_date(*b);
            // Undated reports come first and dated ones oldest first; std::list::sort is stable,
            // so ties keep their listed order.
            if (x.is_valid() != y.is_valid())
                return !x.is_valid();
            return compare_date_times(x, y) < 0;
        });
}

std::wstring oreport_manager::make_report_folder() const
{
    // Report folders live under data folder 1; an empty result means no folder.
    const std::wstring temporary = m_application ? m_application->get_data_folder(1) : std::wstring();
    if (temporary.empty() || !folder_exists(temporary))
        return {};
    // A new GUID each try: two reports never share a folder.
    for (int attempt = 0; attempt < 4; ++attempt) {
        const std::wstring guid = create_guid_string();
        if (guid.empty())
            return {};
        std::wstring folder = temporary;
        append_path(folder, temporary_folder_prefix + guid);
        // A name already in use is retried with a new GUID, for up to four tries in all.
        if (path_exists(folder))
            continue;
        // A failed create gives up at once instead of retrying.
        if (create_folder(folder))
            return folder;
        return {};
    }
    return {};
}

std::wstring& oreport_manager::get_report_folder(std::wstring& out, const std::shared_ptr<opened_patient>& patient,
                                                 const std::shared_ptr<db::report_base>& report, int download,
                                                 int& status)
{
    std::lock_guard hold(m_lock);
    out.clear();
    // status 1 remains for a report not listed for this patient, or a folder that could not be
    // made.
    status = 1;
    const auto element = find_element(patient.get(), report.get());
    if (!element)
        return out;
    if (element->folder.empty()) {
        // A report whose status is not -1 gets a folder only by download: 2 while one is pending,
        // a new download when asked, else 0 with an empty folder.
        if (report->status != -1) {
            if (is_report_download_pending(report))
                status = 2;
            else if (download != 0)
                start_report_download(patient, report, status);
            else
                status = 0;
            return out;
        }
        // A status -1 report gets a fresh temporary folder, made once and kept in the element.
        element->folder = make_report_folder();
        if (element->folder.empty())
            return out;
    }
    status = 0;
    out = element->folder;
    return out;
}

int oreport_manager::save_report_data(const std::shared_ptr<opened_patient>& patient,
                                      const std::shared_ptr<db::report_base>& report,
                                      const std::shared_ptr<xml::pdoc>& data)
{
    std::lock_guard hold(m_lock);
    const auto element = find_element(patient.get(), report.get());
    // Codes: 0 saved, 1 report not listed, 2 no folder, 3 copy or save failed.
    if (!element)
        return 1;
    if (element->folder.empty() && report->status == -1)
        element->folder = make_report_folder();
    if (element->folder.empty())
        return 2;
    const std::wstring current = folder_file(element->folder, data_file_name);
    // Before the first save over a downloaded data file, that file is copied once to
    // old_data_file_name; later saves leave the copy alone, so it keeps the state from before any
    // edit.
    if (report->status != -1) {
        const std::wstring old = folder_file(element->folder, old_data_file_name);
        if (!path_exists(old) && path_exists(current) && !replace_file_with_copy(current, old))
            return 3;
    }
    // The copy step above runs even when data is null.
    if (!data)
        return 3;
    return save_document_in_place(*data, current) ? 0 : 3;
}

std::shared_ptr<xml::pdoc>& oreport_manager::load_report_data(std::shared_ptr<xml::pdoc>& out,
                                                              const std::shared_ptr<opened_patient>& patient,
                                                              const std::shared_ptr<db::report_base>& report)
{
    std::lock_guard hold(m_lock);
    out.reset();
    const auto element = find_element(patient.get(), report.get());
    // Status -1 reports are never read from their folder here.
    if (!element || element->folder.empty() || report->status == -1)
        return out;
    out = load_document(m_application, folder_file(element->folder, data_file_name));
    return out;
}

int oreport_manager::discard_report_data(const std::shared_ptr<opened_patient>& patient,
                                         const std::shared_ptr<db::report_base>& report)
{
    std::lock_guard hold(m_lock);
    auto* entry = find_entry(patient.get());
    if (!entry || !report)
        return 0;
    for (const auto& element : entry->reports) {
        // Matched by object, and only elements that already have a folder; every path returns 0.
        if (element->report != report || element->folder.empty())
            continue;
        const std::wstring current = folder_file(element->folder, data_file_name);
        const std::wstring old = folder_file(element->folder, old_data_file_name);
        if (report->status == -1) {
            // A status -1 report has no earlier copy, so its data file is deleted.
            delete_file(current);
            continue;
        }
        // The earlier version goes back over the edited one in one step; the
        // edited one stays when there is no earlier version to restore.
        if (path_exists(old)) {
            // The earlier copy is deleted only after it replaced the current file; a failed
            // replace leaves both files.
            if (replace_file_with_copy(old, current))
                delete_file(old);
        } else {
            // With no earlier copy, the current data file is deleted.
            delete_file(current);
        }
    }
    return 0;
}

// ---- window and placement ---------------------------------------------------

int oreport_manager::can_release_study(const std::shared_ptr<opened_study>& study)
{
    // 1 lets the study go; with no window or application, or while the application closes, nothing
    // holds it.
    if (!m_application || m_application->is_closing() != 0 || !m_report_window)
        return 1;
    if (m_report_window->get_study() != study)
        return 1;
    // Only the window showing this very study asks.
    return m_report_window->confirm_leave_report();
}

std::shared_ptr<report_wnd>& oreport_manager::get_report_window(std::shared_ptr<report_wnd>& out)
{
    // Without a page engine that can start, the window comes without its
    // page and says why in its error panel.
    if (!m_report_window) {
        // With no factory set, out stays null; a factory that returns null is tried again on the
        // next call.
        if (const report_wnd_factory factory = g_report_wnd_factory.load()) {
            const auto parent = find_database_page(m_application);
            m_report_window = factory(m_application);
            if (m_report_window)
                m_report_window->create(parent, 1, 0);
        }
    }
    out = m_report_window;
    return out;
}

int oreport_manager::show_report_window(int show, int activate)
{
    std::shared_ptr<report_wnd> window;
    get_report_window(window);
    // Creates the window when needed; 0 when none could be made.
    return window ? window->show(show, activate) : 0;
}

int oreport_manager::is_report_window_visible()
{
    // Never creates the window.
    return m_report_window && m_report_window->is_visible() != 0 ? 1 : 0;
}

void oreport_manager::load_window_placement(std::shared_ptr<xml::pdoc> settings)
{
    std::lock_guard hold(m_lock);
    // Null settings or a missing Report/Window dictionary leave the placement and its flag
    // unchanged.
    if (!settings)
        return;
    const auto report = settings->get_dictionary(L"Report");
    const auto window = report ? report->get_dictionary(L"Window") : nullptr;
    if (!window)
        return;
    m_placement_valid = 1;
    // Integers from the settings are stored into the double members.
    m_left = window->get_integer(L"Left");
    m_top = window->get_integer(L"Top");
    m_width = window->get_integer(L"Width");
    m_height = window->get_integer(L"Height");
}

void oreport_manager::set_window_placement(double left, double top, double width, double height)
{
    std::lock_guard hold(m_lock);
    // m_placement_valid is left as it was.
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
}

void oreport_manager::get_window_placement(double& left, double& top, double& width, double& height)
{
    std::lock_guard hold(m_lock);
    left = m_left;
    top = m_top;
    width = m_width;
    height = m_height;
}

int oreport_manager::has_window_placement()
{
    std::lock_guard hold(m_lock);
    return m_placement_valid;
}

// ---- events -----------------------------------------------------------------

int oreport_manager::on_event(std::shared_ptr<application>& app, int event_id, void* data, std::intptr_t a,
                              std::intptr_t /*b*/)
{
    // data is the this pointer that the constructor gave add_listener.
    auto* self = static_cast<oreport_manager*>(data);
    if (!self || !app)
        return 0;
    if (event_id == event_patient_closed) {
        // The pointer is handed on raw; on_patient_closed only compares it with entry keys.
        auto* patient = reinterpret_cast<opened_patient*>(a);
        if (self->on_gui_thread())
            self->on_patient_closed(patient);
        else
            app->post_task(&run_patient_closed, self->shared_from_this(), patient, 0, 0);
        return 0;
    }
    if (event_id == event_connection_removed || event_id == event_node_session_opened ||
        event_id == event_node_session_closing) {
        // The node's connection is looked up where the event arrives; the
        // lists change on the GUI thread.
        const auto conn = connection_of_event(event_id, a);
        if (!conn)
            return 0;
        if (self->on_gui_thread())
            self->on_connection_gone(conn);
        else
            app->post_task(&run_connection_gone, self->shared_from_this(), conn.get(), 0, 0);
    }
    // Every event returns 0; the study-closed event reaches here without any action.
    return 0;
}

void oreport_manager::on_patient_closed(opened_patient* patient)
{
    std::unique_lock hold(m_lock);
    auto* entry = find_entry(patient);
    if (!entry)
        return;
    // update_report needs the owner; when it has expired, each element is popped without an event.
    const auto owner = entry->patient.lock();
    while (!entry->reports.empty()) {
        const auto report = entry->reports.front()->report;
        const auto before = entry->reports.size();
        if (owner)
            update_report(owner, report, 0);
        // When update_report removed nothing, the front is popped here, so each pass shortens the
        // list and the loop ends.
        if (entry->reports.size() == before) {
            // The patient is going: the element goes without its event.
            entry->reports.pop_front();
        }
        // The entry is looked up again after each pass rather than kept across update_report.
        entry = find_entry(patient);
        if (!entry)
            return;
    }
    // The now empty entry itself is removed last.
    m_reports_by_patient.remove_if([patient](const auto& e) { return e->key == patient; });
}

void oreport_manager::on_connection_gone(const std::shared_ptr<connection>& conn)
{
    if (!conn)
        return;
    // Matches only a live connection at the same address.
    const auto same = [&](const std::weak_ptr<connection>& w) {
        const auto c = w.lock();
        return c && c.get() == conn.get();
    };
    // The downloads through the connection, one at a time under the lock.
    const auto cancel_all = [&](auto& downloads) {
        // The lock is taken for each download and released between cancellations.
        for (;;) {
            std::lock_guard hold(m_lock);
            const auto it = std::find_if(downloads.begin(), downloads.end(),
                                         [&](const auto& d) { return same(d->conn); });
            if (it == downloads.end())
                return;
            conn->cancel_request((*it)->request_number, 1);
            downloads.erase(it);
        }
    };
    cancel_all(m_report_downloads);
    cancel_all(m_template_downloads);
    for (;;) {
        std::lock_guard hold(m_lock);
        // Patients whose pointer expired or whose source node has no connection are not matched;
        // removal broadcasts nothing.
        const auto it = std::find_if(m_reports_by_patient.begin(), m_reports_by_patient.end(), [&](const auto& e) {
            const auto p = e->patient.lock();
            const auto n = p ? p->get_source_node() : nullptr;
            const auto c = n ? n->get_connection() : nullptr;
            return c && c.get() == conn.get();
        });
        if (it == m_reports_by_patient.end())
            break;
        m_reports_by_patient.erase(it);
    }
    std::shared_ptr<oreport_connection_template> gone;
    {
        std::lock_guard hold(m_lock);
        const auto it = std::find_if(m_templates_by_connection.begin(), m_templates_by_connection.end(),
                                     [&](const auto& e) { return same(e->conn); });
        // Without a template entry for the connection, the work ends here.
        if (it == m_templates_by_connection.end())
            return;
        gone = *it;
        m_templates_by_connection.erase(it);
    }
    // Each template's removal is broadcast after the lock is released, front first.
    while (!gone->templates.empty()) {
        const auto t = gone->templates.front();
        gone->templates.pop_front();
        if (m_application)
            m_application->broadcast(event_template_removed, word(t.get()), word(conn.get()));
    }
}

} // namespace vemi
