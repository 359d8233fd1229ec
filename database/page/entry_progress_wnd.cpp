/*
 * Runs a batch of entries, each a record tree, through requests on a node's connection, and can
 * first expand study-level entries into one entry per series. Requests are sent from the GUI
 * thread. Replies arrive in on_request_reply on the connection's thread, are queued under m_lock
 * and posted back, and on_post hands each one to the series or the transfer handling according to
 * the message the callback chose. Each finished entry advances the entries bar and either counts
 * as a success or adds a row to the two-column failure list. An expired session asks the user to
 * sign in again and puts the current entry back at the front of the queue; cancelling sets
 * m_cancelled, which each step checks before sending more.
 */
#include "database/page/entry_progress_wnd.h"

#include "core/application.h"
#include "core/managers/connection.h"
#include "core/managers/node.h"
#include "core/runtime/status_codes.h"
#include "core/runtime/status_messages.h"
#include "core/text/localisation_table.h"
#include "core/values/blob.h"
#include "core/values/unknown_custom_property_value.h"
#include "database/page/progress_sign_in.h"
#include "db/items/entity_records.h"
#include "db/items/records.h"
#include "sources/connection_request_base.h"
#include "sources/connection_response_base.h"

namespace vemi {

namespace {

// Reply states 5 to 7 carry data; any other state is the request's closing reply.
bool is_data_reply(int state)
{
    return state == 5 || state == 6 || state == 7;
}

} // namespace

entry_progress_wnd::entry_progress_wnd(std::shared_ptr<application> app) : database_progress_wnd(std::move(app)) {}

entry_progress_wnd::~entry_progress_wnd()
{
    // Queued replies are dropped under the same lock the reply callback takes.
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    m_replies.clear();
}

std::wstring entry_progress_wnd::text(const char* key) const
{
    return m_localisation ? (*m_localisation)[key] : std::wstring();
}

std::wstring entry_progress_wnd::code_text(int code) const
{
    const auto& app = get_application();
    return app ? format_error_message(code, *app) : std::wstring();
}

int entry_progress_wnd::ask(const std::wstring& message, const std::wstring& details, const std::wstring& button1,
                            const std::wstring& button2)
{
    if (details.empty())
        return show_message(message, 0, button1, button2, L"");
    return show_message_with_details(message, details, 0, button1, button2, L"");
}

int entry_progress_wnd::entry_level(const record_pointer& head)
{
    // Gives -1 unless the head is kind 0; otherwise the number of first-child steps below it,
    // capped at 3. A head with one child that has no children is level 1, the only level
    // series_lookup sends a request for.
    if (!head || head->kind() != 0)
        return -1;
    int level = 0;
    for (record_pointer r = head; !r->children().empty() && level < 3; ++level)
        r = r->children().front();
    return level;
}

entry_progress_wnd::record_pointer entry_progress_wnd::level_record(const record_pointer& head, int kind)
{
    record_pointer r = head;
    for (int k = 0; r && k < kind; ++k)
        r = r->children().empty() ? nullptr : r->children().front();
    return r && r->kind() == kind ? r : nullptr;
}

void entry_progress_wnd::add_failure(const std::wstring& entity, const std::wstring& error)
{
    m_failures.push_back({entity, error});
    set_control_text(failed_count, std::to_wstring(m_failures.size()));
    refresh_list();
}

std::wstring entry_progress_wnd::cell_text(int row, int column) const
{
    if (row < 0 || row >= int(m_failures.size()))
        return {};
    // The error column shows the error text; any other column shows the entity.
    return column == m_error_column ? m_failures[std::size_t(row)].error : m_failures[std::size_t(row)].entity;
}

std::wstring entry_progress_wnd::describe_current() const
{
    return m_current ? db::describe_entity(m_current, true) : std::wstring();
}

std::shared_ptr<node> entry_progress_wnd::node_of_entry(const record_pointer& head) const
{
    const auto n = m_node.lock();
    return db::find_source_node_of_entity(get_application(), n ? n->get_source_key() : std::wstring(), head);
}

int entry_progress_wnd::pending_request() const
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    return m_pending_request;
}

void entry_progress_wnd::clear_pending_request()
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    m_pending_request = 0;
}

void entry_progress_wnd::init_controls(const std::wstring& title, const char* failed_key)
{
    // Set to 1 so the toggle leaves the details off and the button text ending in >>.
    m_details = 1;
    toggle_details();
    set_text(title);
    m_info.clear();
    set_control_text(m_info_control, L"");
    set_control_text(details_button, text("GEN_DETAILS"));
    set_control_text(hide_button, text("GEN_HIDE"));
    set_control_text(cancel_button, text("GEN_CANCEL"));
    set_control_text(failed_label, text(failed_key));
    set_progress_range(images_bar, 0, 32);
    set_progress_pos(images_bar, 0);
    set_control_text(failed_count, L"0");
    m_error_column = add_list_column(text("DB_EXPORT_PROGRESS_COL_ERROR"), 300);
    m_entity_column = add_list_column(text("DB_EXPORT_PROGRESS_COL_ENTITY"), 800);
}

void entry_progress_wnd::start_entries(bool lookup, const std::wstring& lookup_text, const std::wstring& start_text)
{
    m_info = lookup ? lookup_text : start_text;
    set_control_text(m_info_control, m_info);
    if (lookup)
        series_lookup();
    else
        next_entry();
}

bool entry_progress_wnd::send_request(const std::shared_ptr<node>& n, connection_request_base& request, result& r)
{
    const auto conn = n ? n->get_connection() : nullptr;
    if (!conn)
        return false;
    request.source_key = n->get_source_key();
    request.session_id = n->get_session_id();
    request.callback = &entry_progress_wnd::on_request_reply;
    // The owner travels as a weak pointer, so a reply that arrives after the window is gone finds
    // nothing to lock and is dropped.
    request.owner = std::weak_ptr<void>(std::static_pointer_cast<void>(shared_from_this()));
    m_request_node = n;
    m_session_id = request.session_id;
    operation_result sent{0, 0, {}};
    int request_id = 0;
    {
        // The reply may come before send_request returns: the pending id is
        // set under the same lock the callback takes.
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        conn->send_request(&request_id, request, sent);
        // A failed send leaves the pending id at 0, which the callback rejects.
        m_pending_request = sent.status == 0 ? request_id : 0;
    }
    // True means only that a connection existed; callers test r.code.
    r = {sent.state, sent.status, sent.message};
    return true;
}

bool entry_progress_wnd::send_series_request(const std::shared_ptr<node>& n, const record_pointer& head, result& r)
{
    const record_pointer patient = level_record(head, 0);
    const record_pointer study = level_record(head, 1);
    connection_request_base request(-1);
    request.command = L"get series";
    auto& p = request.parameters();
    p.set_string(L"pid", patient->header().id);
    // -1 marks a missing number, so that parameter is left out.
    if (patient->header().value != -1)
        p.set_int64(L"pseq", patient->header().value);
    p.set_string(L"source", patient->header().pair1_text);
    if (patient->header().pair1_value != -1)
        p.set_int64(L"source seq", patient->header().pair1_value);
    p.set_string(L"study uid", study->header().id);
    if (study->header().value != -1)
        p.set_int64(L"study seq", study->header().value);
    if (m_series_online_key)
        if (const auto study_record = std::dynamic_pointer_cast<db::study_base>(study);
            study_record && study_record->online_state == -1)
            p.set_int64(L"online", -1);
    return send_request(n, request, r);
}

bool entry_progress_wnd::take_next_entry()
{
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        m_series_pending = 0;
    }
    // Set while it is 0: three queued entries give 3000.
    if (m_total_work == 0)
        m_total_work = 1000 * int(m_to_go.size());
    if (m_to_go.empty())
        return false;
    // The per-entry image counters restart for each entry.
    m_remaining_images = m_failed_images = m_done_images = 0;
    m_current = m_to_go.front();
    m_to_go.pop_front();
    return true;
}

void entry_progress_wnd::series_lookup()
{
    // Cancel and a failed series request end the run before another request goes out; a failure
    // adds one row with no entity.
    if (m_cancelled) {
        end_run();
        return;
    }
    if (m_series_failed) {
        add_failure(L"", text("DB_COPY_PROGRESS_ERROR_SERIES"));
        end_run();
        return;
    }
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        m_series_pending = 0;
    }
    // Entries not at level 1, and level-1 entries whose request could not be sent, pass to
    // m_resolved unchanged; once a request is sent this returns, and handle_series_reply resumes
    // the loop.
    while (!m_to_go.empty()) {
        record_pointer entry = m_to_go.front();
        m_to_go.pop_front();
        if (entry_level(entry) == 1) {
            // Marked before sending: a reply can arrive on the connection's
            // thread before send_request returns, and it must be routed to
            // the series handling, not to the transfer's.
            {
                std::lock_guard<std::recursive_mutex> hold(m_lock);
                m_series_pending = 1;
            }
            result r;
            if (send_series_request(node_of_entry(entry), entry, r) && r.code == 0) {
                m_current = entry;
                m_current_got_series = false;
                return;
            }
            std::lock_guard<std::recursive_mutex> hold(m_lock);
            m_series_pending = 0;
        }
        m_resolved.push_back(entry);
        // The bar counts entries taken off the queue: with 5 entries and 2 left it stands at 3.
        set_progress_pos(entries_bar, m_entry_count - int(m_to_go.size()));
    }
    // The resolved list, which holds series clones in place of their studies, becomes the queue,
    // and the bar restarts at its new size.
    m_to_go.swap(m_resolved);
    m_resolved.clear();
    m_current.reset();
    m_entry_count = int(m_to_go.size());
    set_progress_range(entries_bar, 0, m_entry_count);
    set_progress_pos(entries_bar, 0);
    m_info = text(m_after_lookup_key);
    set_control_text(m_info_control, m_info);
    if (!m_to_go.empty() && !m_cancelled)
        next_entry();
    else
        end_run();
}

int entry_progress_wnd::on_request_reply(const std::shared_ptr<application>& /*app*/, int request_id,
                                         const std::wstring& /*text*/, const std::weak_ptr<void>& owner,
                                         const std::shared_ptr<connection_response_base>& response)
{
    const auto held = owner.lock();
    // The callback always returns 1; a reply whose owner has gone, or an empty reply, is simply
    // dropped.
    if (!held || !response)
        return 1;
    // The owner was stored from shared_from_this, so its pointer is read back as a base_wnd.
    auto* self = dynamic_cast<entry_progress_wnd*>(static_cast<base_wnd*>(held.get()));
    if (!self)
        return 1;
    int message = 0;
    {
        std::lock_guard<std::recursive_mutex> hold(self->m_lock);
        // Replies to anything but the pending request, including replies that arrive after the
        // pending id was cleared, are dropped.
        if (request_id == 0 || request_id != self->m_pending_request)
            return 1;
        self->m_replies.push_back(response);
        // The message is chosen by m_series_pending at the moment of arrival, which is why
        // series_lookup sets it before sending.
        message = self->m_series_pending ? series_message : transfer_message;
    }
    // Posted outside the lock; the GUI thread takes the reply in on_post.
    self->post(message, 0);
    return 1;
}

std::shared_ptr<connection_response_base> entry_progress_wnd::take_reply()
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (m_replies.empty())
        return nullptr;
    auto r = m_replies.front();
    m_replies.pop_front();
    return r;
}

void entry_progress_wnd::on_post(std::uintptr_t wparam, std::intptr_t /*lparam*/)
{
    if (wparam != series_message && wparam != transfer_message)
        return;
    const auto reply = take_reply();
    if (!reply)
        return;
    if (wparam == series_message)
        handle_series_reply(reply);
    else
        handle_transfer_reply(reply);
}

void entry_progress_wnd::handle_series_reply(const std::shared_ptr<connection_response_base>& reply)
{
    // Each data reply may carry one series and adds a clone of the current entry with that series
    // under its study, so a study with three series yields three entries.
    if (is_data_reply(reply->status)) {
        if (reply->error_code != 0) {
            m_series_failed = 1;
            return;
        }
        const auto& values = reply->parameters();
        if (!values.get_property(L"series"))
            return;
        record_pointer series;
        int error = 0;
        // The series comes either as a custom value of unknown type holding a stream, or else as a
        // known custom value.
        if (const auto unknown = values.get_unknown_custom_value(L"series", error); unknown && !error) {
            if (const auto& content = unknown->content()) {
                content->seek_read(0);
                series = db::read_entity_record(*content);
            }
        } else {
            error = 0;
            if (const auto value = values.get_custom_value(L"series", error); value && !error)
                series = db::read_entity_record(value);
        }
        if (!series || series->kind() != 2 || !m_current) {
            m_series_failed = 1;
            return;
        }
        const record_pointer copy = m_current->clone_tree(false, true);
        const record_pointer study = level_record(copy, 1);
        // The clone must have a study and no level-2 record yet, and the series must attach to
        // that study.
        if (study && !level_record(copy, 2) && series->set_parent(study)) {
            m_resolved.push_back(copy);
            m_current_got_series = true;
        } else {
            m_series_failed = 1;
        }
        return;
    }
    // Any other state closes the series request: the bar advances and the pending id is cleared.
    set_progress_pos(entries_bar, m_entry_count - int(m_to_go.size()));
    clear_pending_request();
    if (reply->status != 0) {
        if (reply->error_code == GEN_ERR_INVALID_SESSION) {
            // After a new sign-in the entry goes back to the front and is looked up again.
            if (renew_session(reply->error_code)) {
                if (m_current)
                    m_to_go.push_front(m_current);
                m_current.reset();
            } else {
                m_series_failed = 1;
            }
        } else {
            m_series_failed = 1;
        }
    } else if (m_current && !m_current_got_series) {
        // A study without any series would otherwise drop out unseen.
        add_failure(describe_current(), L"No series was found for the study.");
    }
    // On success or failure the entry is done; series_lookup then sends the next request or ends
    // the run.
    if (reply->status == 0 || m_series_failed)
        m_current.reset();
    series_lookup();
}

void entry_progress_wnd::final_result(const result& r)
{
    // These codes stop the run after this entry.
    if (r.code == GEN_ERR_NETWORK_CONNECTION || r.code == 32 || r.code == 42)
        m_cancelled = 1;
    // 504 never renews, because renew_session returns false for it, so it cancels the run and the
    // entry counts as failed.
    if (r.code == GEN_ERR_INVALID_SESSION || r.code == 504) {
        if (renew_session(r.code)) {
            if (m_current)
                m_to_go.push_front(m_current);
            m_current.reset();
            clear_pending_request();
            if (!m_to_go.empty() && !m_cancelled)
                next_entry();
            else
                end_run();
            return;
        }
        m_cancelled = 1;
    }
    ++m_finished;
    --m_entry_count;
    // m_finished drives the bar, while m_entry_count drops by one for each finished entry.
    set_progress_pos(entries_bar, m_finished);
    if (r.code != 0)
        add_failure(describe_current(), r.message.empty() ? code_text(r.code) : r.message);
    else
        on_entry_succeeded();
    set_control_text(failed_count, std::to_wstring(m_failures.size()));
    clear_pending_request();
    if (!m_to_go.empty() && !m_cancelled)
        next_entry();
    else
        end_run();
}

bool entry_progress_wnd::renew_node_session(const std::shared_ptr<node>& n, std::wstring& session_id)
{
    if (!n)
        return false;
    std::wstring message = text("DB_EXPORT_PROGRESS_EXPIRED_SESSION");
    // The first %s is replaced by the node's name.
    if (const auto at = message.find(L"%s"); at != std::wstring::npos)
        message.replace(at, 2, n->get_name());
    const auto ask_user = [this](const std::wstring& t, const std::wstring& d, const std::wstring& b1,
                                 const std::wstring& b2) { return ask(t, d, b1, b2); };
    // The window's address is passed as an integer; ask_user shows the prompts, with details when
    // there are any.
    return sign_in_again(get_application(), n, session_id, reinterpret_cast<std::intptr_t>(this), ask_user,
                         "GEN_CANCEL", message);
}

bool entry_progress_wnd::renew_session(int code)
{
    if (code == 504)
        return false;
    return renew_node_session(m_request_node.lock(), m_session_id);
}

void entry_progress_wnd::toggle_details()
{
    m_details = m_details ? 0 : 1;
    set_control_text(details_button, text("GEN_DETAILS") + (m_details ? L" <<" : L" >>"));
    relayout();
}

void entry_progress_wnd::hide()
{
    // While a request is pending or work remains, Hide only hides the window; otherwise the window
    // is destroyed, the work is cancelled, and the failures and replies are dropped.
    if (pending_request() || has_work()) {
        show(false, false);
        return;
    }
    destroy_window();
    cancel_work(true);
    m_failures.clear();
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    m_replies.clear();
}

void entry_progress_wnd::press_cancel()
{
    // Cancel is disabled and Hide enabled even on a repeated press, which then stops here.
    enable_control(cancel_button, false);
    enable_control(hide_button, true);
    if (m_cancelled)
        return;
    cancel_request_in_flight();
    cancel_work(false);
    m_cancelled = 1;
}

void entry_progress_wnd::cancel_request_in_flight()
{
    const int pending = pending_request();
    if (pending)
        if (const auto n = m_request_node.lock())
            if (const auto conn = n->get_connection())
                conn->cancel_request(pending, 0);
}

void entry_progress_wnd::cancel()
{
    if (m_cancelled)
        return;
    // The flag is set before the request is cancelled, so a second call returns at once.
    m_cancelled = 1;
    cancel_request_in_flight();
    cancel_work(true);
}

} // namespace vemi
