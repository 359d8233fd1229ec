/*
 * Runs a folder scan for a folder node on a worker thread and feeds the result to the node.
 * start_scan creates a folder_scan_job shared by the window and the thread. The thread reports
 * progress and the result only by posting messages to the dialog. on_post reads the job under its
 * lock and, for scan_ended, calls finish_scan, which moves the patients into a new
 * folder_session_info for the node. Closing or destroying the window cancels the scan and waits
 * one second at most before detaching the thread.
 */
#include "sources/folder/folder_node_session_wnd.h"

#include "core/application.h"
#include "core/managers/node.h"
#include "core/managers/node_area.h"
#include "core/pages/database_page_host.h"
#include "core/text/localisation_table.h"
#include "db/items/records.h"
#include "gui/dialog_operations.h"
#include "gui/gui_theme.h"
#include "sources/folder/dial_folder_node_session.h"
#include "sources/folder/folder_scan.h"
#include "sources/folder/folder_session_info.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace vemi {

// What the scan thread and the window share; it outlives whichever of the
// two ends last.
struct folder_scan_job
{
    // Passed to folder_scan::run as its cancel flag; the GUI thread sets it and the scan polls it.
    std::atomic<bool> cancel{false};
    std::uint64_t window = 0; // the dialog's handle, posted to
    folder_node_session_wnd::scan_observer observer;

    mutable std::mutex lock; // guards the fields below
    std::condition_variable ended_signal;
    std::wstring current_folder;
    std::int32_t found = 0;
    // Set once `result` holds the scan's final result, including the cancelled, empty result made
    // when no thread could start.
    bool ready = false; // `result` is complete
    bool ended = false; // the thread has nothing left to do
    folder_scan_result result;
    // Set when the window took the result or will never take it; is_scanning is true until then,
    // and finish_scan hands over at most once.
    bool handed_over = false;
};

namespace {

void run_folder_scan(std::shared_ptr<folder_scan_job> job, std::shared_ptr<dicom_manager> manager,
                     std::wstring folder)
{
    // The source identifier is left empty here; finish_scan writes the node's own into each
    // patient record afterwards.
    folder_scan scan(std::move(manager), L"");
    scan.set_progress([&job](const std::wstring& current, std::int32_t found) {
        // Posts happen outside the lock and only on a change: with the folder unchanged and the
        // count going from 5 to 6, only count_changed is posted.
        bool folder_moved = false, count_moved = false;
        {
            std::lock_guard guard(job->lock);
            folder_moved = job->current_folder != current;
            count_moved = job->found != found;
            job->current_folder = current;
            job->found = found;
        }
        if (folder_moved)
            dialog_operations::post(job->window, folder_node_session_wnd::folder_changed, 0);
        if (count_moved)
            dialog_operations::post(job->window, folder_node_session_wnd::count_changed, 0);
    });
    if (job->observer)
        scan.set_added(job->observer);
    // The result goes to the window before the scan waits for its readers.
    scan.set_result([&job](const folder_scan_result& result) {
        {
            std::lock_guard guard(job->lock);
            job->result = result;
            job->ready = true;
        }
        dialog_operations::post(job->window, folder_node_session_wnd::scan_ended, 0);
    });
    // Blocks until the walk ends or the cancel is seen; the result callback above has already run
    // by the time it returns.
    scan.run(folder, job->cancel);
    {
        std::lock_guard guard(job->lock);
        // Set only after run returns, so join_within can join as soon as it sees `ended` without
        // blocking long.
        job->ended = true;
    }
    job->ended_signal.notify_all();
}

} // namespace

folder_node_session_wnd::folder_node_session_wnd(const std::shared_ptr<object>& owner)
    : database_session_wnd(owner)
{
}

folder_node_session_wnd::~folder_node_session_wnd()
{
    // The listener was registered with `this` as its data, so it must go before the object does.
    if (m_listening && get_application())
        get_application()->remove_listener(event_source_selected, this);
    if (m_job)
        m_job->cancel = true;
    // If the thread is still inside run after one second, it is detached; its shared_ptr to the
    // job keeps the state it writes to alive.
    if (m_thread.joinable() && !join_within(1000))
        m_thread.detach(); // the job keeps what the thread still uses
}

bool folder_node_session_wnd::needs_session()
{
    auto n = get_owner_node();
    return n && (!n->get_session() || is_scanning());
}

int folder_node_session_wnd::refresh_session(std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
{
    needs_session();
    return 0;
}

bool folder_node_session_wnd::is_closed()
{
    auto n = get_owner_node();
    return !n || !n->get_session();
}

void folder_node_session_wnd::set_control_text(int /*index*/, const std::wstring& /*text*/) {}

void folder_node_session_wnd::on_init()
{
    if (const auto& app = get_application()) {
        // on_app_event is static and gets this window back through the data pointer.
        app->add_listener(event_source_selected, this, &folder_node_session_wnd::on_app_event);
        m_listening = true;
        const auto& texts = app->get_localisation_table();
        // Indices 1, 3 and 5 hold fixed labels; 2 (current folder) and 4 (count) are filled from
        // the posted messages.
        set_control_text(1, texts["PLUG_FOLDER_DIAL_SESSION_STATIC_WAIT"]);
        set_control_text(2, L"");
        set_control_text(3, texts["PLUG_FOLDER_DIAL_SESSION_STATIC_FOUND"]);
        set_control_text(5, texts["GEN_CANCEL"]);
        set_control_text(4, L"");
    }
}

void folder_node_session_wnd::on_destroy()
{
    if (m_listening && get_application())
        get_application()->remove_listener(event_source_selected, this);
    m_listening = false;
    // m_closing must be set before stop_scan so that it waits and marks the result handed over,
    // and so a later scan_ended is ignored.
    m_closing = true;
    stop_scan(0);
}

int folder_node_session_wnd::on_app_event(std::shared_ptr<application>&, int event_id, void* data, std::intptr_t a,
                                          std::intptr_t)
{
    auto* self = static_cast<folder_node_session_wnd*>(data);
    if (event_id != event_source_selected || !self)
        return 0;
    auto n = self->get_owner_node();
    // The event argument is compared with the owner node's address. m_job is never cleared, so
    // selection starts at most one scan per window; later scans come only from rescan.
    if (n && reinterpret_cast<const node*>(a) == n.get() && self->can_start_scan())
        self->start_scan();
    return 0;
}

bool folder_node_session_wnd::is_scanning() const
{
    if (!m_job)
        return false;
    std::lock_guard guard(m_job->lock);
    return !m_job->handed_over;
}

bool folder_node_session_wnd::can_start_scan()
{
    return !m_job && !m_thread.joinable() && is_closed();
}

bool folder_node_session_wnd::rescan()
{
    auto n = get_owner_node();
    if (!n || m_closing)
        return false;
    if (is_scanning())
        return true;
    if (!n->get_session())
        return false; // the first scan starts when the page selects the node
    start_scan();
    if (!is_scanning())
        return false;
    // The panel in place of the list while the folder is read again.
    if (auto page = find_database_host(get_application()); page && page->get_selected_node() == n)
        page->select_node(n);
    return true;
}

void folder_node_session_wnd::release_thread()
{
    if (!m_thread.joinable())
        return;
    // With no job there is nothing to wait for, so a joinable thread is treated as finished.
    bool ended = true;
    if (m_job) {
        std::lock_guard guard(m_job->lock);
        ended = m_job->ended;
    }
    if (ended)
        m_thread.join(); // it only returns from run
    else
        m_thread.detach(); // stuck in a read: the job keeps what it uses
}

void folder_node_session_wnd::start_scan()
{
    auto n = get_owner_node();
    if (!n)
        return;
    release_thread();
    m_folder_path = n->get_name();
    m_job = std::make_shared<folder_scan_job>();
    // The thread gets its own copy of the observer, so a later set_scan_observer does not affect a
    // running scan.
    m_job->observer = m_observer;
    if (mfc_dialog* d = get_dialog())
        m_job->window = d->handle().value;
    set_control_text(2, L"");
    set_control_text(4, L"");
    const auto& app = get_application();
    auto manager = app ? app->get_dicom_manager() : nullptr;
    try {
        // Counted as a scan's thread (wait_for_scan_threads) to its very end.
        m_thread = std::thread([pass = folder_scan_thread_pass(), job = m_job, manager = std::move(manager),
                                folder = m_folder_path]() mutable {
            run_folder_scan(std::move(job), std::move(manager), std::move(folder));
        });
    }
    catch (const std::system_error&) {
        // No thread: an empty, unfinished result at once (a first scan
        // gives the node an empty session, a rescan keeps the list).
        std::lock_guard guard(m_job->lock);
        // With no thread, this branch produces the result itself and posts scan_ended to its own
        // window, so finish_scan runs just as it would after a real scan.
        m_job->result.cancelled = true;
        m_job->ready = true;
        m_job->ended = true;
        post(scan_ended, 0);
    }
}

bool folder_node_session_wnd::join_within(int milliseconds)
{
    if (!m_thread.joinable())
        return true;
    if (m_job) {
        std::unique_lock guard(m_job->lock);
        // The predicate guards against spurious wake-ups; it returns false only when the time-out
        // passes with `ended` still unset.
        if (!m_job->ended_signal.wait_for(guard, std::chrono::milliseconds(milliseconds),
                                          [&] { return m_job->ended; }))
            return false;
    }
    m_thread.join(); // the thread only returns after it set `ended`
    return true;
}

void folder_node_session_wnd::stop_scan(int /*unused*/)
{
    if (m_job)
        m_job->cancel = true;
    // Outside closing, the cancel is enough: the scan hands over its partial result and posts
    // scan_ended.
    if (!m_closing)
        return; // the result arrives as 1234
    if (m_thread.joinable() && !join_within(1000))
        m_thread.detach(); // stuck in a read: it ends on its own, its result dropped
    if (m_job) {
        std::lock_guard guard(m_job->lock);
        m_job->handed_over = true; // a closed window hands nothing over
    }
}

std::wstring folder_node_session_wnd::get_current_folder() const
{
    if (!m_job)
        return {};
    std::lock_guard guard(m_job->lock);
    return m_job->current_folder;
}

std::int32_t folder_node_session_wnd::get_found_count() const
{
    if (!m_job)
        return 0;
    std::lock_guard guard(m_job->lock);
    return m_job->found;
}

void folder_node_session_wnd::on_post(std::uintptr_t wparam, std::intptr_t /*lparam*/)
{
    switch (wparam) {
    case scan_ended:
        // After closing, or once the result has been handed over, a late or repeated scan_ended is
        // dropped.
        if (!m_job || m_closing)
            return;
        {
            std::lock_guard guard(m_job->lock);
            if (!m_job->ready || m_job->handed_over)
                return;
        }
        finish_scan();
        break;
    case folder_changed:
        set_control_text(2, get_current_folder());
        break;
    case count_changed:
        set_control_text(4, std::to_wstring(get_found_count()));
        break;
    default:
        break;
    }
}

void folder_node_session_wnd::finish_scan()
{
    auto n = get_owner_node();
    bool changed = true;
    if (n && m_job) {
        std::vector<std::shared_ptr<db::patient_base>> patients;
        bool complete = false;
        {
            // A result not ready yet hands over nothing.
            std::lock_guard guard(m_job->lock);
            // handed_over is set even when the result is not ready, so a result that arrives
            // afterwards is never applied.
            if (m_job->ready && !m_job->handed_over) {
                patients = std::move(m_job->result.patients);
                complete = !m_job->result.cancelled;
            }
            m_job->handed_over = true;
        }
        // A first scan gives what it found, also when cancelled; a scan of a
        // node that has its list replaces it only once complete.
        if (!n->get_session() || complete) {
            // The records carry the node's source identifier, as requests name it.
            const std::wstring source = n->get_source_uid();
            for (auto& p : patients)
                p->header().pair1_text = source;
            n->set_session(std::make_shared<folder_session_info>(source, std::move(patients)), 0);
        } else {
            changed = false;
        }
    }
    if (!n)
        return;
    if (auto page = find_database_host(get_application())) {
        if (page->get_selected_node() == n)
            page->select_node(n);
        page->refresh_source_tree();
    }
    // Only a replaced session makes the area search again; the page is reselected and refreshed
    // either way.
    if (changed)
        if (auto area = n->get_area())
            area->search();
}

// ---- folder_node_session_wnd_mfc ----

folder_node_session_wnd_mfc::~folder_node_session_wnd_mfc() = default;

int folder_node_session_wnd_mfc::create_window(const std::shared_ptr<base_wnd>& parent, int flag, bool show)
{
    // With no parent the dialog uses scale 1.0 and font size 0.
    const double scale = parent ? parent->get_scale() : 1.0;
    const std::uint16_t point_size = parent ? std::uint16_t(parent->get_font_size()) : 0;
    auto dialog = std::make_unique<dial_folder_node_session>(*this, scale, point_size);
    return create(parent, std::move(dialog), flag, show, resource_module(nullptr), folder_session_template, L"",
                  point_size, scale);
}

int folder_node_session_wnd_mfc::create_modeless(const std::shared_ptr<page_window>& parent, int flag, int show)
{
    // If the page window is not a base_wnd, the cast yields null and the dialog is made with the
    // defaults for no parent.
    return create_window(std::dynamic_pointer_cast<base_wnd>(parent), flag, show != 0);
}

dial_folder_node_session* folder_node_session_wnd_mfc::session_dialog() const
{
    // Null when the dialog is missing or is not a dial_folder_node_session, so callers test it
    // first.
    return dynamic_cast<dial_folder_node_session*>(get_dialog());
}

void folder_node_session_wnd_mfc::on_init()
{
    folder_node_session_wnd::on_init();
    gui_theme* theme = get_application() ? get_application()->get_current_theme() : nullptr;
    // The theme is applied only when both the dialog and a current theme exist.
    if (auto* d = session_dialog(); d && theme) {
        d->strip().set_theme(theme->general_100);
        d->strip().panel().apply_theme(theme->general_100);
    }
}

void folder_node_session_wnd_mfc::set_control_text(int index, const std::wstring& text)
{
    if (auto* d = session_dialog())
        d->strip().panel().set_control_text(index, text);
}

} // namespace vemi
