/*
 * Runs the copy of entries to a target node and shows its progress. set_transfer stores the source
 * and target nodes, their session ids and clones of the chosen records; start sets the entries bar
 * and begins, and next_entry creates one transfer process per entry filled with that entry's keys
 * at four levels. The window is that process's owner: responses are queued under m_lock and posted
 * as transfer_message, and handle_transfer_reply updates the images bar, the failures and the list
 * of targets that received something. end_run broadcasts received_event for each such target and
 * decides whether the window stays shown.
 */
#include "database/page/odatabase_page_type_transfer_progress_wnd.h"

#include "core/application.h"
#include "core/managers/connection.h"
#include "core/managers/node.h"
#include "database/page/database_page_type_wnd.h"
#include "db/items/item_base.h"
#include "sources/connection_response_base.h"

namespace vemi {

odatabase_page_type_transfer_progress_wnd::odatabase_page_type_transfer_progress_wnd(
    std::shared_ptr<application> app)
    : entry_progress_wnd(std::move(app))
{
    m_info_control = info_text;
    m_after_lookup_key = "DB_COPY_PROGRESS_INFO_COPY";
}

odatabase_page_type_transfer_progress_wnd::~odatabase_page_type_transfer_progress_wnd()
{
    // Any running process is cancelled and dropped with the window.
    cancel_work(true);
}

void odatabase_page_type_transfer_progress_wnd::set_title()
{
    const auto target = m_target.lock();
    // The title text followed by the target's name in single quotes; the quotes are empty once the
    // target is gone.
    set_text(text("DB_COPY_PROGRESS_TITLE") + L"'" + (target ? target->get_name() : std::wstring()) + L"'");
}

void odatabase_page_type_transfer_progress_wnd::on_init()
{
    init_controls(L"", "DB_IMPORT_PROGRESS_STATIC_FAIL");
    set_title();
}

void odatabase_page_type_transfer_progress_wnd::set_transfer(const std::shared_ptr<node>& source,
                                                             const std::wstring& source_session,
                                                             const std::shared_ptr<node>& target,
                                                             const std::wstring& target_session,
                                                             const std::list<record_pointer>& records)
{
    m_node = source;
    m_source_session_id = source_session;
    set_target_node(target);
    m_target_session_id = target_session;
    set_entities(records);
}

void odatabase_page_type_transfer_progress_wnd::set_target_node(const std::shared_ptr<node>& target)
{
    m_target = target;
    set_title();
}

void odatabase_page_type_transfer_progress_wnd::set_entities(const std::list<record_pointer>& records)
{
    // Null records and failed clones are skipped, so the list may hold fewer entries than given.
    for (const auto& r : records)
        if (r)
            if (auto head = r->clone_tree(true, false))
                m_to_go.push_back(head);
}

void odatabase_page_type_transfer_progress_wnd::start()
{
    // The count is taken from the list at start; entries added later are not counted.
    m_entry_count = int(m_to_go.size());
    set_progress_range(entries_bar, 0, m_entry_count);
    m_running = 1;
    bool lookup = false;
    // A target that takes studies whole answers yes to the first test;
    // every node type here answers no.
    if (const auto target = m_target.lock(); target && target->query_d() == 0)
        for (const auto& e : m_to_go)
            lookup = lookup || entry_level(e) == 1;
    start_entries(lookup, text("DB_EXPORT_PROGRESS_INFO_SERIES"), text("DB_COPY_PROGRESS_INFO_START"));
}

void odatabase_page_type_transfer_progress_wnd::next_entry()
{
    // Nothing is done when no entry is left.
    if (!take_next_entry())
        return;
    const auto source = node_of_entry(m_current);
    const auto target = m_target.lock();
    const std::wstring source_uid = source ? source->get_source_uid() : std::wstring();
    const std::wstring target_uid = target ? target->get_source_uid() : std::wstring();
    // Both uids must be non-empty before the source's connection is asked for; a non-empty source
    // uid also means the source node exists.
    const auto conn = source_uid.empty() || target_uid.empty() ? nullptr : source->get_connection();
    // An entry no node serves fails like one without a connection rather
    // than leaving the transfer waiting.
    if (!conn) {
        final_result({1, 1, {}});
        return;
    }
    m_request_node = source;
    m_process_target = target;
    m_session_id = source->get_session_id();
    // The previous entry's process is cancelled and dropped before the new one is made.
    cancel_work(true);
    m_process = create_transfer_process(get_application(),
                                        std::static_pointer_cast<odatabase_page_type_transfer_progress_wnd>(
                                            std::static_pointer_cast<base_wnd>(shared_from_this())));
    m_process->owner = source->get_source_key();
    m_process->source = source_uid;
    m_process->source_session_id = m_session_id;
    m_process->target_owner = target->get_source_key();
    m_process->target_source = target_uid;
    // The target session is the window's stored one; the source session is the source node's
    // current one.
    m_process->target_session_id = m_target_session_id;
    m_process->frame_by_frame = false;
    // Level kinds 0 to 3 map to the patient, study, series and image fields; a kind with no record
    // keeps its default, e.g. with records for kinds 0 to 2 only, sop_instance_uid and image_seq
    // stay unset.
    const std::pair<std::wstring*, std::int64_t*> levels[] = {
        {&m_process->patient_id, &m_process->patient_seq},
        {&m_process->study_uid, &m_process->study_seq},
        {&m_process->series_uid, &m_process->series_seq},
        {&m_process->sop_instance_uid, &m_process->image_seq}};
    for (int kind = 0; kind < 4; ++kind)
        if (const record_pointer r = level_record(m_current, kind)) {
            *levels[kind].first = r->header().id;
            *levels[kind].second = r->header().value;
        }
    // The local copy keeps the process alive through run even if m_process is reset meanwhile.
    const auto process = m_process;
    process->run();
}

void odatabase_page_type_transfer_progress_wnd::queue_process_response(
    const std::shared_ptr<connection_response_base>& response)
{
    if (!response)
        return;
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        m_replies.push_back(response);
    }
    // The post comes after the lock is released; this may run on any thread.
    post(transfer_message, 0);
}

void odatabase_page_type_transfer_progress_wnd::note_received()
{
    const auto target = m_target.lock();
    const std::wstring uid = target ? target->get_source_uid() : std::wstring();
    if (uid.empty())
        return;
    // Each target uid is recorded once.
    for (const auto& known : m_received_sources)
        if (known == uid)
            return;
    m_received_sources.push_back(uid);
}

void odatabase_page_type_transfer_progress_wnd::handle_transfer_reply(
    const std::shared_ptr<connection_response_base>& reply)
{
    // Statuses outside 5 to 7 end the entry with that result.
    if (reply->status < 5 || reply->status > 7) {
        final_result({reply->status, reply->error_code, reply->message});
        return;
    }
    m_done_images = reply->done_count;
    m_failed_images = reply->failed_count;
    m_remaining_images = reply->remaining_count;
    if (m_remaining_images != -1) {
        // E.g. 3 done, 1 failed and 4 remaining give a range of 0 to 8 at position 4; -1 remaining
        // leaves the bar as it was.
        set_progress_range(images_bar, 0, m_done_images + m_failed_images + m_remaining_images);
        set_progress_pos(images_bar, m_done_images + m_failed_images);
    }
    if (reply->error_code != 0) {
        // An error on a progress reply adds a failure for the current entry, with the message or
        // the code's text, and does not count the target as received.
        add_failure(describe_current(), reply->message.empty() ? code_text(reply->error_code) : reply->message);
        return;
    }
    note_received();
}

void odatabase_page_type_transfer_progress_wnd::on_entry_succeeded()
{
    note_received();
}

bool odatabase_page_type_transfer_progress_wnd::renew_session(int code)
{
    show(true, false);
    // 504 comes from the target, so its session is renewed; any other code renews the source's.
    if (code == 504)
        return renew_node_session(m_target.lock(), m_target_session_id);
    const std::wstring kept = m_session_id;
    if (!renew_node_session(m_request_node.lock(), m_session_id))
        return false;
    // One session serves both ends when the target's was the source's.
    if (m_target_session_id == kept)
        m_target_session_id = m_session_id;
    return true;
}

void odatabase_page_type_transfer_progress_wnd::cancel_work(bool drop)
{
    if (m_process) {
        m_process->cancel();
        // With `drop` false the cancelled process is kept.
        if (drop)
            m_process.reset();
    }
}

void odatabase_page_type_transfer_progress_wnd::cancel()
{
    // Without a window the call is ignored.
    if (!is_window())
        return;
    m_cancelled = 1;
    cancel_request_in_flight();
    cancel_work(true);
}

void odatabase_page_type_transfer_progress_wnd::end_run()
{
    m_running = 0;
    cancel_work(true);
    if (const auto page = find_database_page_wnd(get_application()))
        page->refresh_source_bar();
    m_info = text(m_cancelled ? "DB_COPY_PROGRESS_INFO_CANCELED" : "DB_COPY_PROGRESS_INFO_COMPLETED");
    set_control_text(info_text, m_info);
    enable_control(cancel_button, false);
    enable_control(hide_button, true);
    if (const auto& app = get_application())
        for (const auto& uid : m_received_sources)
            app->broadcast(received_event, reinterpret_cast<std::intptr_t>(uid.c_str()), 1);
    // Failures open the details and show the window; a cancel shows it and clears the mark; a
    // pending request or work left calls show with false; otherwise the window is marked closed
    // and hidden.
    if (!m_failures.empty()) {
        if (!m_details)
            toggle_details();
        show(true, false);
    } else if (m_cancelled) {
        show(true, false);
        m_cancelled = 0;
    } else if (pending_request() || has_work()) {
        show(false, false);
    } else {
        m_closed = true;
        hide();
    }
}

} // namespace vemi
