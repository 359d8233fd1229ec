/*
 * Walks the creator's list of patient and study records one at a time. For each record it sends a
 * "get study" or "get series" request through the connection of the source node that owns it, and
 * gathers the replies into the creator's lists of entities and reports to open. The request
 * callback runs on the source's thread. It only stores the decoded records and any error under
 * m_lock, then posts reply_message. on_post, on the GUI thread, takes them out, advances m_current
 * and sends the next request. An expired session offers renewal and retries the same record; any
 * other error or a cancel ends the walk, and end_retrieval tells the listener how it went.
 */
#include "database/page/odatabase_page_type_retrieve_series_progress_wnd.h"

#include "core/application.h"
#include "core/managers/connection.h"
#include "core/managers/node.h"
#include "core/runtime/status_codes.h"
#include "core/runtime/status_messages.h"
#include "core/text/localisation_table.h"
#include "core/values/blob.h"
#include "core/values/unknown_custom_property_value.h"
#include "db/items/entity_records.h"
#include "db/items/records.h"
#include "sources/connection_request_base.h"
#include "sources/connection_response_base.h"
#include "sources/reply_item.h"

#include <cstdio>

namespace vemi {

namespace {

using record_pointer = std::shared_ptr<db::item_base<wchar_t>>;

// "series count" or "report count" when read without error and 1..9999.
int item_count(const property_map_base<wchar_t>& values, const wchar_t* name)
{
    // A read error, a missing property or a count outside 1..9999 all give 0, so the callers'
    // loops decode nothing.
    int error = 0;
    int missing = 0;
    const int count = values.get_int(name, error, &missing);
    if (error || missing || count < 1 || count > 9999)
        return 0;
    return count;
}

// Builds keys such as L"series 3" from "series %d" and 3. Each char is widened on its own, which
// is enough for these ASCII patterns.
std::wstring numbered_reply_key(const char* pattern, int i)
{
    // 32 bytes hold the pattern plus any int; snprintf truncates rather than overruns.
    char text[32];
    std::snprintf(text, sizeof text, pattern, i);
    return std::wstring(text, text + std::char_traits<char>::length(text));
}

// The patient, study, series and image of a record's chain; false when the
// chain is not consistent.
bool resolve_chain(const record_pointer& entity, record_pointer& patient, record_pointer& study,
                   record_pointer& series, record_pointer& image)
{
    // Each present level must carry the kind equal to its index: patient 0, study 1, series 2,
    // image 3.
    db::get_entity_ancestors(entity, patient, study, series, image);
    const record_pointer* levels[] = {&patient, &study, &series, &image};
    for (int k = 0; k < 4; ++k)
        if (*levels[k] && (*levels[k])->kind() != k)
            return false;
    // A chain needs a patient because every request is keyed on the patient.
    if (!patient)
        return false;
    // No gaps are allowed: a present level needs every level above it. For example, patient plus
    // series with no study gives false.
    for (int k = 3; k > 0; --k)
        if (*levels[k])
            for (int above = 0; above < k; ++above)
                if (!*levels[above])
                    return false;
    return true;
}

} // namespace

odatabase_page_type_retrieve_series_progress_wnd::odatabase_page_type_retrieve_series_progress_wnd(
    std::shared_ptr<application> app)
    : wnd(std::move(app))
{
    // m_modal records whether the modal state was actually entered, so the destructor ends only a
    // state this object began.
    if (const auto& a = get_application()) {
        a->begin_modal_state();
        m_modal = true;
    }
}

odatabase_page_type_retrieve_series_progress_wnd::~odatabase_page_type_retrieve_series_progress_wnd()
{
    if (m_modal)
        if (const auto& a = get_application())
            a->end_modal_state();
}

// The base class builds no dialog and answers 0; the dialog-backed subclass overrides this.
int odatabase_page_type_retrieve_series_progress_wnd::create_window(const std::shared_ptr<base_wnd>& /*parent*/)
{
    return 0;
}

std::wstring odatabase_page_type_retrieve_series_progress_wnd::text(const char* key) const
{
    // Without a localisation table every text is empty.
    return m_localisation ? (*m_localisation)[key] : std::wstring();
}

int odatabase_page_type_retrieve_series_progress_wnd::ask(const std::wstring& message, const std::wstring& details,
                                                          const std::wstring& button1, const std::wstring& button2)
{
    // The message box has no third button, so the answer is 1 or 2.
    return show_message_with_details(message, details, 0, button1, button2, L"");
}

void odatabase_page_type_retrieve_series_progress_wnd::on_init()
{
    set_control_text(info_control, text("DB_SERIES_PROGRESS_INFO"));
    // The progress range is the number of records. With 3 records the bar runs 0..3 and moves one
    // step per record that succeeds.
    const int count = entities_to_retrieve ? int(entities_to_retrieve->size()) : 0;
    m_remaining = count;
    m_done = 0;
    if (entities_to_retrieve)
        m_current = entities_to_retrieve->begin();
    set_progress_range(progress_bar, 0, count);
    set_progress_pos(progress_bar, 0);
    m_running = 1;
    // Starts the chain; each later request is sent from on_post once the previous one has
    // finished.
    send_next_request();
}

void odatabase_page_type_retrieve_series_progress_wnd::send_next_request()
{
    int cancelled = 0;
    {
        // m_cancelled is written by cancel under the lock, so it is read under the lock too.
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        cancelled = m_cancelled;
    }
    // A cancel is noticed only here, between requests, so the record in flight finishes or is
    // cancelled by the connection first.
    if (!entities_to_retrieve || m_current == entities_to_retrieve->end() || cancelled) {
        end_retrieval();
        return;
    }
    const record_pointer entity = *m_current;
    const auto app = get_application();
    // Starts as a failure. Having no node, no connection, an inconsistent chain or an unsupported
    // kind all leave it set and reach the synthesized reply below.
    operation_result result{1, GEN_ERR_PARAM, {}};
    const auto n = app ? db::find_source_node_of_entity(app, area_owner_text, entity) : nullptr;
    if (n) {
        const std::wstring owner = n->get_source_key();
        const std::wstring source_uid = n->get_source_uid();
        const std::wstring session_id = n->get_session_id();
        const auto conn = source_uid.empty() ? nullptr : n->get_connection();
        record_pointer patient, study, series, image;
        if (conn && resolve_chain(entity, patient, study, series, image)) {
            const int kind = entity->kind();
            // Only patients and studies have a request; another kind fails
            // at once rather than going out without a command.
            if (kind == 0 || kind == 1) {
                result = {0, 0, {}};
                connection_request_base request(-1);
                request.source_key = owner;
                request.session_id = session_id;
                request.command = kind == 0 ? L"get study" : L"get series";
                request.callback = &odatabase_page_type_retrieve_series_progress_wnd::on_retrieve_reply;
                // The owner is held weakly so that a reply arriving after the window is gone is
                // dropped in on_retrieve_reply. shared_from_this requires the window to be owned
                // by a shared_ptr.
                request.owner = std::weak_ptr<void>(std::static_pointer_cast<void>(shared_from_this()));
                auto& p = request.parameters();
                p.set_string(L"source", source_uid);
                if (kind == 0) {
                    p.set_string(L"pid", patient->header().id);
                    // The study-root form applies only when the creator asked for it and the
                    // node's flag is set; otherwise the patient's sequence value is sent.
                    if (study_root && n->get_flag_a() != 0)
                        p.set_char(L"study root", 1);
                    else
                        p.set_int64(L"pseq", patient->header().value);
                    p.set_char(L"include series", 1);
                } else {
                    p.set_int64(L"pseq", patient->header().value);
                    p.set_string(L"pid", patient->header().id);
                    p.set_string(L"study uid", study->header().id);
                    p.set_int64(L"study seq", study->header().value);
                }
                if (include_reports)
                    p.set_char(L"include reports", 1);
                // These are kept for renew_session and cancel, which need the node and the
                // connection after this call returns.
                m_node = n;
                m_session_id = session_id;
                m_connection = conn;
                int request_id = 0;
                conn->send_request(&request_id, request, result);
                std::lock_guard<std::recursive_mutex> hold(m_lock);
                // Set after send_request. This is still in time, because on_post, which clears it,
                // runs on this same GUI thread only after this method returns.
                m_pending_request = request_id;
            }
        }
    }
    // A failed send, or a request that was never sent, goes through the normal reply path. The
    // failure is stored and posted like any other error, so on_post ends the walk and
    // end_retrieval shows it.
    if (result.status != 0) {
        auto failure = std::make_shared<connection_response_base>(-1);
        failure->status = result.state;
        failure->error_code = result.status;
        failure->message = result.message;
        on_retrieve_reply(app, 0, L"", std::weak_ptr<void>(std::static_pointer_cast<void>(shared_from_this())),
                          failure);
    }
}

int odatabase_page_type_retrieve_series_progress_wnd::on_retrieve_reply(
    const std::shared_ptr<application>& /*app*/, int /*request_id*/, const std::wstring& /*text*/,
    const std::weak_ptr<void>& owner, const std::shared_ptr<connection_response_base>& response)
{
    // A window that no longer exists ignores the reply.
    const auto held = owner.lock();
    if (!held || !response)
        return 1;
    // The owner travels as void, so it is cast back through base_wnd before the dynamic_cast.
    auto* self = dynamic_cast<odatabase_page_type_retrieve_series_progress_wnd*>(
        static_cast<base_wnd*>(held.get()));
    if (!self)
        return 1;
    self->take_reply(response);
    return 1;
}

void odatabase_page_type_retrieve_series_progress_wnd::take_reply(
    const std::shared_ptr<connection_response_base>& response)
{
    const int status = response->status;
    // Replies with status 5, 6 or 7 carry records. They are stored without posting, so only a
    // reply with another status hands control to on_post.
    if (status == 5 || status == 6 || status == 7) {
        const auto& values = response->parameters();
        bool bad = false;
        // Any decoding failure sets bad. Decoding continues so that the whole reply is read, and
        // the error is recorded once below.
        const record_pointer patient = decode_reply_item(values, L"patient", 0, bad);
        const record_pointer study = decode_reply_item(values, L"study", 1, bad);
        // Parenting the study under the patient lets the patient alone be pushed below and still
        // carry the study.
        if (study && patient)
            study->set_parent(patient);
        const record_pointer series = decode_reply_item(values, L"series", 2, bad);
        std::list<record_pointer> reports;
        // Without a single "series" item, the series come as "series 0".."series n-1" and hang
        // under the study rather than in m_received.
        if (study && !series && values.get_property(L"series") == nullptr) {
            const int count = item_count(values, L"series count");
            for (int i = 0; i < count; ++i)
                if (const auto s = decode_reply_item(values, numbered_reply_key("series %d", i), 2, bad))
                    s->set_parent(study);
        }
        if (study) {
            // Reports are decoded as kind 9 and only when the reply has a study.
            const int count = item_count(values, L"report count");
            for (int i = 0; i < count; ++i)
                if (const auto r = decode_reply_item(values, numbered_reply_key("report %d", i), 9, bad))
                    reports.push_back(r);
        }
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        if (bad) {
            // The error stays in m_last_result until the final reply posts, because a status of 0
            // there does not overwrite it.
            m_last_result = {1, GEN_ERR_INTERNAL, text("DB_SERIES_PROGRESS_DECODE_RSP")};
            return;
        }
        // Only one root is stored, in the order series, patient, study; the others reach collect
        // through their parent links.
        if (series)
            m_received.push_back(series);
        else if (patient)
            m_received.push_back(patient);
        else if (study)
            m_received.push_back(study);
        m_received_reports.insert(m_received_reports.end(), reports.begin(), reports.end());
        return;
    }
    if (status != 0) {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        // A status of 0 leaves m_last_result as it is, so an earlier decode error still ends the
        // walk.
        m_last_result = {status, response->error_code, response->message};
    }
    post(reply_message, 0);
}

void odatabase_page_type_retrieve_series_progress_wnd::on_post(std::uintptr_t wparam, std::intptr_t /*lparam*/)
{
    if (wparam != reply_message)
        return;
    // Take the results out under the lock; dialogs run without it, so a
    // reply arriving meanwhile never waits on them.
    record_list received;
    record_list reports;
    operation_result result;
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        // The request has finished, so cancel has nothing left to cancel.
        m_pending_request = 0;
        received.swap(m_received);
        reports.swap(m_received_reports);
        result = m_last_result;
    }
    // The iterator is never dereferenced or advanced at the end of the list.
    const bool at_end = !entities_to_retrieve || m_current == entities_to_retrieve->end();
    // Records are kept only on success. Any error drops what arrived for the current record.
    if (result.state == 0) {
        if (!at_end) {
            collect(received, reports);
            ++m_done;
            --m_remaining;
            set_progress_pos(progress_bar, m_done);
            ++m_current;
        }
    } else if (result.status == GEN_ERR_INVALID_SESSION) {
        // After a renewed session m_current stays put, so the same record is requested again. A
        // refused renewal jumps to the end.
        if (!renew_session() && entities_to_retrieve)
            m_current = entities_to_retrieve->end();
    } else if (entities_to_retrieve) {
        // Jumping to the end makes send_next_request call end_retrieval, which shows the error
        // still held in m_last_result.
        m_current = entities_to_retrieve->end();
    }
    send_next_request();
}

void odatabase_page_type_retrieve_series_progress_wnd::collect(const record_list& received, const record_list& reports)
{
    // m_current is the record that was just requested; on_post calls this only when it is not at
    // the end.
    const record_pointer current = *m_current;
    if (entities_to_open && !received.empty() && current) {
        const int first_kind = received.front()->kind();
        // Series for a study are attached to a clone of the study's tree. The first child is
        // followed down until a study level is reached, and the series are parented to it.
        if (first_kind == 2 && current->kind() == 1) {
            const record_pointer root = current->clone_tree(true, false);
            record_pointer study = root;
            while (study && study->kind() != 1 && !study->children().empty())
                study = study->children().front();
            for (const auto& series : received)
                series->set_parent(study);
            entities_to_open->push_back(root);
        } else if (first_kind == 1 && current->kind() == 0) {
            const record_pointer clone = current->clone_tree(true, false);
            for (const auto& study : received)
                if (study->kind() == 1)
                    study->set_parent(clone);
            entities_to_open->push_back(clone);
        } else if (first_kind == 0) {
            for (const auto& patient : received)
                if (patient->kind() == 0)
                    entities_to_open->push_back(patient);
        }
    }
    // Reports are passed on whatever was received, even when entities_to_open is null.
    if (reports_to_open)
        reports_to_open->insert(reports_to_open->end(), reports.begin(), reports.end());
}

bool odatabase_page_type_retrieve_series_progress_wnd::renew_session()
{
    // Button 1 of the first dialog starts a renewal; anything else gives up.
    if (ask(text("DB_SERIES_PROGRESS_ERROR"), text("GEN_DIAL_SESSION_EXPIRED_INFO"),
            text("GEN_DIAL_SESSION_EXPIRED_BUT_SIGN"), text("GEN_CANCEL")) != 1)
        return false;
    for (;;) {
        const auto n = m_node.lock();
        if (!n)
            return false;
        // Tries again for as long as the user picks button 1 after a failure. Only success, a
        // state of 4, a lost node or a refusal leave the loop.
        const operation_result r = n->get_result_a(reinterpret_cast<std::intptr_t>(this), 1);
        if (r.state == 0) {
            // The session id is refreshed only when the node reports a session; otherwise the old
            // one is kept.
            if (n->get_session())
                m_session_id = n->get_session_id();
            std::lock_guard<std::recursive_mutex> hold(m_lock);
            // Clearing the stored error makes on_post's retry start clean and stops end_retrieval
            // from showing the expired session.
            m_last_result = {0, 0, {}};
            return true;
        }
        if (r.state == 4)
            return false;
        std::wstring details = r.message;
        if (details.empty())
            if (const auto& app = get_application())
                details = app->get_status_text(r.status);
        if (ask(text("GEN_DIAL_SESSION_EXPIRED_MSG_FAIL"), details, text("GEN_TRY_AGAIN"), text("GEN_CANCEL")) != 1)
            return false;
    }
}

void odatabase_page_type_retrieve_series_progress_wnd::end_retrieval()
{
    m_running = 0;
    operation_result result;
    int cancelled = 0;
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        result = m_last_result;
        cancelled = m_cancelled;
    }
    int argument = 0;
    // The listener gets 1 only when the last result is a success and no cancel happened; every
    // error gives 0.
    if (result.state == 0) {
        argument = cancelled ? 0 : 1;
    } else if (result.state != 4 && result.status != GEN_ERR_INVALID_SESSION) {
        // The source's own words when it gave any, else the text of the code.
        const auto& app = get_application();
        std::wstring details = result.message;
        if (details.empty() && app)
            details = format_error_message(result.status, *app);
        // A state of 4 and an expired session get no dialog here, because renew_session already
        // asked the user.
        ask(text("DB_SERIES_PROGRESS_ERROR"), details, text("GEN_CLOSE"), L"");
    }
    if (const auto listener = m_listener.lock())
        listener->post(done_message, argument);
}

void odatabase_page_type_retrieve_series_progress_wnd::cancel()
{
    // Once end_retrieval has cleared m_running, a click does nothing.
    if (!m_running)
        return;
    enable_control(cancel_control, false);
    std::shared_ptr<connection> conn;
    int pending = 0;
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        // Only the first click records the cancel and picks up the pending request; later clicks
        // find m_cancelled set.
        if (!m_cancelled) {
            m_cancelled = 1;
            pending = m_pending_request;
            if (pending)
                conn = m_connection.lock();
        }
    }
    // Outside the lock: the source's worker may be delivering a reply.
    if (conn && pending)
        conn->cancel_request(pending, 0);
}

} // namespace vemi
