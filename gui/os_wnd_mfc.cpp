/*
 * Implements OSWndMFC on a host mfc_dialog, either adopted and owned by attach or borrowed for the
 * length of run_modal. Geometry, painting and cursor calls pass m_host to dialog_operations. post
 * reads only the atomic host handle, which is why it may run off the GUI thread. Short timers are
 * records in m_timers started on a timer_queue made at first use. Each tick comes back through
 * on_post with its record's address as lparam, and the record's active flag decides whether
 * on_timer runs.
 */
#include "gui/os_wnd_mfc.h"

#include "core/application.h"
#include "gui/dialog_operations.h"
#include "gui/mfc_dialog.h"
#include "gui/wnd.h"
#include "platform/message_queue.h"
#include "platform/timer_queue.h"

#include <vector>

namespace vemi {
namespace {

constexpr std::uint32_t longest_queue_period_ms = 100;
// When set_timer finds eleven stopped records of one id, it deletes the first listed, so ten stay
// beside the new record.
constexpr int most_stopped_records = 10;
// Delay before a queue timer's first tick, whatever its period.
constexpr std::chrono::milliseconds first_tick_due{1000};

} // namespace

OSWndMFC::OSWndMFC(std::shared_ptr<application> app) : OSWnd(std::move(app))
{
}

OSWndMFC::~OSWndMFC()
{
    // Timers stop first, then the host is unlinked and the queue destroyed; records are freed only
    // after the queue is reset.
    stop_all_timers();
    // Zeroing the handle first keeps a post from another thread from reaching this window's
    // handle.
    m_host_window.store(0);
    if (m_host)
        m_host->set_os_window(nullptr);
    m_host = nullptr;
    m_owned.reset();
    m_queue.reset();
    for (OSListElement<OSMCFHIGHRESTIMER*>* e = m_timers.head; e; e = e->next)
        delete e->value;
    m_timers.remove_all();
}

void OSWndMFC::stop(OSMCFHIGHRESTIMER& record)
{
    // Inactive records return at once, so stop_all_timers may run repeatedly (close,
    // destroy_window, the end of run_modal, the destructor).
    if (!record.active)
        return;
    // After stop returns on the GUI thread no tick of the timer arrives.
    if (m_queue)
        m_queue->stop(record.queue_timer);
    // The record stays in m_timers; set_timer prunes it later or the destructor frees it.
    record.active = 0;
}

void OSWndMFC::stop_all_timers()
{
    for (OSListElement<OSMCFHIGHRESTIMER*>* e = m_timers.head; e; e = e->next)
        stop(*e->value);
}

void OSWndMFC::close()
{
    // Timers stop even when there is no window left to destroy.
    stop_all_timers();
    if (m_host && m_host->platform::window::is_window())
        destroy_window();
}

void OSWndMFC::destroy_window()
{
    stop_all_timers();
    if (m_host && m_host->platform::window::is_window()) {
        // The handle is zeroed before destroy, so a concurrent post no longer targets the window
        // going away.
        m_host_window.store(0);
        m_host->destroy();
    }
}

void OSWndMFC::end_modal(std::intptr_t result)
{
    // run_modal reads the result here after do_modal returns; end_dialog itself is given 0.
    m_result = result;
    if (m_host)
        m_host->end_dialog(0);
}

void OSWndMFC::show(bool show)
{
    // Showing uses sw_show_na, the same mode attach uses.
    if (m_host)
        m_host->show(show ? platform::sw_show_na : platform::sw_hide);
}

void OSWndMFC::move_to(double x, double y)
{
    dialog_operations::move_to(m_host, x, y);
}

void OSWndMFC::resize(double cx, double cy)
{
    dialog_operations::resize(m_host, cx, cy);
}

void OSWndMFC::set_position(double x, double y, double cx, double cy)
{
    dialog_operations::set_position(m_host, x, y, cx, cy);
}

void OSWndMFC::invalidate()
{
    dialog_operations::invalidate(m_host);
}

int OSWndMFC::post(std::uintptr_t wparam, std::intptr_t lparam)
{
    // Reads only the atomic handle, never m_host, so it does not touch state owned by the GUI
    // thread.
    return dialog_operations::post(m_host_window.load(), wparam, lparam);
}

void OSWndMFC::on_post(std::uintptr_t wparam, std::intptr_t lparam)
{
    // Every other posted word is ignored here.
    if (wparam != high_res_timer_tick)
        return;
    // Only a record of this window's list counts (a stale word does nothing).
    for (OSListElement<OSMCFHIGHRESTIMER*>* e = m_timers.head; e; e = e->next) {
        // The address is only compared against the list and is not dereferenced until a matching
        // record is found.
        if (reinterpret_cast<std::intptr_t>(e->value) != lparam)
            continue;
        OSMCFHIGHRESTIMER* record = e->value;
        // A tick of a stopped record is consumed without calling on_timer.
        if (record->active)
            on_timer(record->id);
        // ready is set whether or not on_timer ran.
        record->ready.set();
        return;
    }
}

int OSWndMFC::get_client_rect(wnd_rect& out) const
{
    return dialog_operations::get_client_rect(m_host, out);
}

int OSWndMFC::get_window_rect(wnd_rect& out) const
{
    return dialog_operations::get_window_rect(m_host, out);
}

int OSWndMFC::set_timer(std::uint32_t timer_id, std::uint32_t milliseconds)
{
    // Without a host no timer is made.
    if (!m_host)
        return 0;
    // Example: 250 ms exceeds 100 and becomes a host window timer, while 16 ms goes to the queue.
    if (milliseconds > longest_queue_period_ms)
        return m_host->platform::window::set_timer(timer_id, milliseconds) ? 1 : 0;
    std::vector<OSListElement<OSMCFHIGHRESTIMER*>*> stopped;
    // An active record of this id refuses the call; stopped ones of the id are collected for
    // pruning.
    for (OSListElement<OSMCFHIGHRESTIMER*>* e = m_timers.head; e; e = e->next) {
        if (e->value->id != timer_id)
            continue;
        if (e->value->active)
            return 0; // runs already
        stopped.push_back(e);
    }
    // One stopped record at most is deleted per call, the first listed.
    if (int(stopped.size()) > most_stopped_records)
        delete m_timers.remove(stopped.front());
    auto* record = new OSMCFHIGHRESTIMER;
    record->id = timer_id;
    record->owner = this;
    record->ready.set();
    // The queue is created at the first short timer.
    if (!m_queue)
        m_queue = std::make_unique<platform::timer_queue>();
    // A zero key means the queue refused the timer.
    record->queue_timer = m_queue->start(m_host->handle(), timer_id, first_tick_due,
                                         std::chrono::milliseconds(milliseconds));
    if (record->queue_timer == 0) {
        // A refused timer falls back to the window's own timer at the same period, and no record
        // is kept.
        delete record;
        return m_host->platform::window::set_timer(timer_id, milliseconds) ? 1 : 0;
    }
    m_timers.append(record);
    return 1;
}

void OSWndMFC::kill_timer(std::uint32_t timer_id)
{
    for (OSListElement<OSMCFHIGHRESTIMER*>* e = m_timers.head; e; e = e->next) {
        // Only an active record is stopped; when none matches, the id is taken to be a window
        // timer.
        if (e->value->id == timer_id && e->value->active) {
            stop(*e->value);
            return;
        }
    }
    if (m_host)
        m_host->platform::window::kill_timer(timer_id);
}

int OSWndMFC::show_message(const std::wstring& text, int default_button, const std::wstring& button1,
                           const std::wstring& button2, const std::wstring& button3)
{
    // Without an application no box is shown, and -1 answers.
    if (!m_application)
        return -1;
    return m_application->show_os_message_box(m_host, text, button1, button2, button3, default_button);
}

int OSWndMFC::show_message_with_details(const std::wstring& text, const std::wstring& details, int default_button,
                                        const std::wstring& button1, const std::wstring& button2,
                                        const std::wstring& button3)
{
    // The details are joined into the text, so the box shows a single message.
    return show_message(dialog_operations::join_details(text, details), default_button, button1, button2, button3);
}

int OSWndMFC::get_cursor_pos(double& x, double& y) const
{
    return dialog_operations::get_cursor_pos(m_host, x, y);
}

int OSWndMFC::attach(std::uintptr_t parent, std::unique_ptr<mfc_dialog> dialog, int flag, bool show)
{
    // Here, as in the other refusal, the dialog taken by value is destroyed when attach returns.
    if (parent == 0 && flag == 0)
        return 0;
    if (m_host || !dialog)
        return 0; // the offered dialog is deleted
    // The window owns the dialog from here, and m_host borrows the same pointer.
    m_owned = std::move(dialog);
    m_host = m_owned.get();
    m_host->set_os_window(this);
    // The handle is published for post only once the host is linked to this window.
    m_host_window.store(m_host->handle().value);
    m_parent = parent;
    // on_init runs after host, handle and parent are set, so it may use all three.
    on_init();
    if (show && m_host)
        m_host->show(platform::sw_show_na);
    return 1;
}

int OSWndMFC::run_modal(std::uintptr_t parent, mfc_dialog& dialog, resource_module)
{
    // A window that already has a host refuses with -1.
    if (m_host)
        return -1;
    // The dialog is borrowed: m_owned stays empty, and the caller keeps it.
    m_host = &dialog;
    dialog.set_os_window(this);
    m_parent = parent;
    dialog.set_modal_flag();
    // do_modal blocks until the dialog ends; end_modal stores m_result while it runs.
    const std::intptr_t ran = dialog.do_modal();
    // The timers stop and the link is undone in both directions, so the window can run another
    // modal dialog.
    stop_all_timers();
    m_host_window.store(0);
    dialog.set_os_window(nullptr);
    m_host = nullptr;
    // Example: end_modal(7) followed by a normal end answers 7, while a do_modal of -1 answers -1
    // whatever end_modal stored.
    return ran == -1 ? -1 : int(m_result);
}

} // namespace vemi
