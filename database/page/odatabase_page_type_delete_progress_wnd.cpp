/*
 * Deletes the caller's records one request at a time and reports the outcome. on_init sizes the
 * progress bar from `items` and starts send_next. send_next takes the front record, finds its
 * source node, resolves the record's patient/study/series/image chain and sends "delete entity"; a
 * request that cannot be sent is fed into on_delete_reply with a made-up reply. on_delete_reply
 * queues each reply under m_lock and posts reply_message, and on_post handles one reply on the GUI
 * thread before it sends the next record or calls finish. finish broadcasts the rebuilt chains and
 * decides whether the dialog closes.
 */
#include "database/page/odatabase_page_type_delete_progress_wnd.h"

#include "core/application.h"
#include "core/managers/connection.h"
#include "core/managers/node.h"
#include "core/managers/node_manager.h"
#include "core/runtime/status_codes.h"
#include "core/runtime/status_messages.h"
#include "core/text/localisation_table.h"
#include "database/page/progress_sign_in.h"
#include "db/items/entity_records.h"
#include "db/items/records.h"
#include "sources/connection_request_base.h"
#include "sources/connection_response_base.h"

namespace vemi {

namespace {

using record_pointer = odatabase_page_type_delete_progress_wnd::record_pointer;

// A record of the deleted chain, made from the answer's identifier and
// sequence, with no optional fields, under `parent` when given.
template <typename Record>
record_pointer deleted_record(const std::wstring& id, std::int64_t seq, const record_pointer& parent)
{
    record_pointer r = Record::create();
    r->header().id = id;
    r->header().value = seq;
    r->set_field_mask(0);
    if (parent)
        r->set_parent(parent);
    return r;
}

} // namespace

// The switch fills outputs by walking parent links from `record`, but it never checks the kind of
// a parent it takes. The checks below do that. For example, a series whose parent is a patient
// gives study kind 0 and returns false. A kind outside 0..3 sets nothing, so the result then
// depends only on what the caller passed in.
bool resolve_record_chain(record_pointer record, record_pointer& patient, record_pointer& study,
                          record_pointer& series, record_pointer& image)
{
    if (record) {
        switch (record->kind()) {
        case 0:
            patient = record;
            break;
        case 1:
            study = record;
            patient = study->get_parent();
            break;
        case 2:
            series = record;
            study = series->get_parent();
            if (study)
                patient = study->get_parent();
            break;
        case 3:
            image = record;
            series = image->get_parent();
            if (series) {
                study = series->get_parent();
                if (study)
                    patient = study->get_parent();
            }
            break;
        default:
            break;
        }
    }
    if (patient && patient->kind() != 0)
        return false;
    if (study && study->kind() != 1)
        return false;
    if (series && series->kind() != 2)
        return false;
    // Given an image, a series whose parent is null leaves study and patient unset, so this
    // returns false.
    if (image && !(series && study && patient))
        return false;
    if (series && !(study && patient))
        return false;
    // A lone patient of kind 0 passes every check above and is valid.
    return patient != nullptr;
}

odatabase_page_type_delete_progress_wnd::odatabase_page_type_delete_progress_wnd(std::shared_ptr<application> app)
    : wnd(std::move(app))
{
}

odatabase_page_type_delete_progress_wnd::~odatabase_page_type_delete_progress_wnd()
{
    // The lock is the one on_delete_reply takes to push into m_replies.
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    m_replies.clear();
}

std::wstring odatabase_page_type_delete_progress_wnd::text(const char* key) const
{
    // Without a localisation table every looked-up text is empty.
    return m_localisation ? (*m_localisation)[key] : std::wstring();
}

int odatabase_page_type_delete_progress_wnd::ask(const std::wstring& message, const std::wstring& details,
                                                 const std::wstring& button1, const std::wstring& button2)
{
    if (details.empty())
        return show_message(message, 0, button1, button2, L"");
    return show_message_with_details(message, details, 0, button1, button2, L"");
}

void odatabase_page_type_delete_progress_wnd::end_dialog(int result)
{
    end_modal(result);
}

void odatabase_page_type_delete_progress_wnd::on_init()
{
    // Set to 1 so that toggle_details flips it to 0: the dialog opens with the details hidden and
    // the button reads " >>".
    m_details = 1;
    toggle_details();
    set_text(text("DB_DELETE_PROGRESS_TITLE"));
    set_control_text(details_button, text("GEN_DETAILS"));
    set_control_text(cancel_button, text("GEN_CANCEL"));
    set_control_text(failed_label, text("DB_IMPORT_PROGRESS_STATIC_FAIL"));
    // The range 0..32 holds only until `items` is known, which replaces it with the record count.
    set_progress_range(progress_bar, 0, 32);
    set_progress_pos(progress_bar, 0);
    m_remaining = m_failed = m_completed = 0;
    set_control_text(failed_count, std::to_wstring(m_failed));
    m_error_column = add_list_column(text("DB_EXPORT_PROGRESS_COL_ERROR"), 300);
    m_entity_column = add_list_column(text("DB_EXPORT_PROGRESS_COL_ENTITY"), 800);
    if (items) {
        set_progress_range(progress_bar, 0, int(items->size()));
        set_progress_pos(progress_bar, 0);
        m_remaining = int(items->size());
    }
    // m_running must be 1 before finish, because finish and press_cancel test it. An empty list
    // therefore reaches finish, which finds no failures and no cancel and ends the dialog with 0.
    m_running = 1;
    if (!items || items->empty())
        finish();
    else
        send_next();
}

std::wstring odatabase_page_type_delete_progress_wnd::cell_text(int row, int column) const
{
    if (row < 0 || row >= int(m_failures.size()))
        return {};
    const failure& f = m_failures[std::size_t(row)];
    // Any column other than the error column shows the entity description.
    if (column != m_error_column)
        return f.entity;
    // The reply's own message wins. Next, code 712 gets the localised conflict text, and any other
    // code is formatted by the application.
    if (!f.message.empty())
        return f.message;
    if (f.code == 712)
        return text("DB_DELETE_PROGRESS_ERR_CONFLICT");
    const auto& app = get_application();
    return app ? format_error_message(f.code, *app) : std::wstring();
}

void odatabase_page_type_delete_progress_wnd::toggle_details()
{
    m_details = m_details ? 0 : 1;
    set_control_text(details_button, text("GEN_DETAILS") + (m_details ? L" <<" : L" >>"));
    relayout();
}

std::shared_ptr<node> odatabase_page_type_delete_progress_wnd::find_node(const record_pointer& item) const
{
    const auto root = item ? item->get_root_item() : nullptr;
    const auto& app = get_application();
    const auto manager = app ? app->get_node_manager() : nullptr;
    // Nodes are searched by the root record's pair1_text, which handle also fills with the source
    // uid.
    if (!root || root->header().pair1_text.empty() || !manager)
        return nullptr;
    std::list<std::shared_ptr<node>> found;
    manager->find_nodes_by_source_uid(nullptr, root->header().pair1_text, found);
    // A single match is used as it is. With several matches only the one whose source key equals
    // preferred_node_key is taken. No match, or no preferred one, gives null, and send_next then
    // reports GEN_ERR_PARAM.
    if (found.size() == 1)
        return found.front();
    for (const auto& n : found)
        if (n && n->get_source_key() == preferred_node_key)
            return n;
    return nullptr;
}

void odatabase_page_type_delete_progress_wnd::send_next()
{
    if (!items || items->empty())
        return;
    // The result starts as a failure with GEN_ERR_PARAM. It becomes success only when node,
    // source, connection and chain are all valid, and send_request then overwrites it.
    operation_result result{1, GEN_ERR_PARAM, {}};
    m_current = items->front();
    // The record leaves the caller's list before sending, so the list's size is what remains to
    // send.
    items->pop_front();
    if (const auto n = find_node(m_current)) {
        const std::wstring identity = n->get_source_key();
        const std::wstring source = n->get_source_uid();
        const std::wstring session = n->get_session_id();
        const auto conn = n->get_connection();
        record_pointer patient, study, series, image;
        if (!source.empty() && conn && resolve_record_chain(m_current, patient, study, series, image)) {
            result = {0, 0, {}};
            connection_request_base request(-1);
            request.source_key = identity;
            request.session_id = session;
            request.command = L"delete entity";
            request.callback = &odatabase_page_type_delete_progress_wnd::on_delete_reply;
            // The owner is held weakly, so a reply that arrives after the window is gone is
            // dropped in on_delete_reply.
            request.owner = std::weak_ptr<void>(std::static_pointer_cast<void>(shared_from_this()));
            auto& p = request.parameters();
            p.set_string(L"source", source);
            const std::pair<const wchar_t*, const wchar_t*> keys[] = {
                {L"pid", L"pseq"}, {L"study uid", L"study seq"}, {L"series uid", L"series seq"}, {L"sop", L"sop seq"}};
            const record_pointer* chain[] = {&patient, &study, &series, &image};
            // Levels the chain left null are not sent. Deleting a study sends only pid/pseq and
            // study uid/seq.
            for (int level = 0; level < 4; ++level)
                if (const record_pointer& r = *chain[level]) {
                    p.set_string(keys[level].first, r->header().id);
                    p.set_int64(keys[level].second, r->header().value);
                }
            p.set_uint(L"del flags", std::uint32_t(del_flags));
            p.set_char(L"study root", study_root ? 1 : 0);
            m_node = n;
            m_session_id = session;
            // m_lock is recursive, so on_delete_reply can take it again if it runs on this thread
            // during send_request.
            std::lock_guard<std::recursive_mutex> hold(m_lock);
            int id = 0;
            conn->send_request(&id, request, result);
            // m_request keeps the connection's request id only when the send succeeded.
            m_request = result.status == 0 ? id : 0;
        }
    }
    if (result.status == 0)
        return;
    // Not sent: handled as the source's answer would be.
    auto reply = std::make_shared<connection_response_base>(-1);
    // The made-up reply goes through the same queue and post. The record is counted and listed as
    // failed, and on_post moves on to the next one.
    reply->status = result.state;
    reply->error_code = result.status;
    reply->message = result.message;
    on_delete_reply(get_application(), 0, L"", std::static_pointer_cast<void>(shared_from_this()), reply);
}

int odatabase_page_type_delete_progress_wnd::on_delete_reply(const std::shared_ptr<application>& /*app*/,
                                                             int /*request_id*/, const std::wstring& /*text*/,
                                                             const std::weak_ptr<void>& owner,
                                                             const std::shared_ptr<connection_response_base>& response)
{
    const auto held = owner.lock();
    // Every path returns 1. A dead owner or a null response only means the reply is ignored.
    if (!held || !response)
        return 1;
    // The void pointer holds the base_wnd that shared_from_this handed out, so it is cast back to
    // base_wnd before the dynamic_cast.
    auto* self = dynamic_cast<odatabase_page_type_delete_progress_wnd*>(static_cast<base_wnd*>(held.get()));
    if (!self)
        return 1;
    {
        std::lock_guard<std::recursive_mutex> hold(self->m_lock);
        self->m_replies.push_back(response);
    }
    // The post moves the handling to the GUI thread, where on_post pops one reply per message.
    self->post(reply_message, 0);
    return 1;
}

void odatabase_page_type_delete_progress_wnd::on_post(std::uintptr_t wparam, std::intptr_t /*lparam*/)
{
    if (wparam != reply_message)
        return;
    std::shared_ptr<connection_response_base> reply;
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        if (!m_replies.empty()) {
            reply = m_replies.front();
            m_replies.pop_front();
        }
    }
    if (reply)
        handle(reply);
    // The bar shows completed plus failed, so with 3 records and one failure after two answers it
    // stands at 2.
    set_progress_pos(progress_bar, m_completed + m_failed);
    set_control_text(failed_count, std::to_wstring(m_failed));
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        m_request = 0;
    }
    // A network failure sets m_stopped, so with 3 records and the second one failing, the third is
    // never sent. The run finishes with remaining at 1.
    if (items && !items->empty() && !m_cancelled && !m_stopped)
        send_next();
    else if (m_running)
        finish();
}

void odatabase_page_type_delete_progress_wnd::record_failure(int code, const std::wstring& message)
{
    ++m_failed;
    // Each failure is described through m_current, the record of the request just answered.
    --m_remaining;
    m_failures.push_back({code, message, db::describe_entity(m_current, false)});
    refresh_list();
}

void odatabase_page_type_delete_progress_wnd::handle(const std::shared_ptr<connection_response_base>& reply)
{
    // Success is counted even when the answer lacks pid or source; only the rebuilt chain is
    // skipped then.
    if (reply->status == 0) {
        ++m_completed;
        --m_remaining;
        const auto& values = reply->parameters();
        int error = 0;
        int missing = 0;
        const auto string_of = [&](const wchar_t* key) {
            error = 0;
            return values.get_string(key, error);
        };
        const auto seq_of = [&](const wchar_t* key) {
            error = 0;
            // A missing or unreadable sequence becomes 0.
            const std::int64_t v = values.get_int64(key, error, &missing);
            return error ? std::int64_t(0) : v;
        };
        const std::wstring source = string_of(L"source");
        const std::wstring pid = string_of(L"pid");
        if (!pid.empty() && !source.empty()) {
            record_pointer patient = deleted_record<db::patient_base>(pid, seq_of(L"pseq"), nullptr);
            // The patient carries the source uid, the same field find_node searches by.
            patient->header().pair1_text = source;
            record_pointer parent = patient;
            const std::wstring study = string_of(L"study uid");
            // Each level is added only while the one above it exists. A series uid without a study
            // uid is ignored.
            if (!study.empty()) {
                parent = deleted_record<db::study_base>(study, seq_of(L"study seq"), parent);
                const std::wstring series = string_of(L"series uid");
                if (!series.empty()) {
                    parent = deleted_record<db::series_base>(series, seq_of(L"series seq"), parent);
                    const std::wstring sop = string_of(L"sop");
                    if (!sop.empty())
                        deleted_record<db::image_base>(sop, seq_of(L"sop seq"), parent);
                }
            }
            m_deleted.push_back(patient);
        }
        return;
    }
    if (reply->error_code == GEN_ERR_NETWORK_CONNECTION) {
        m_stopped = 1;
        record_failure(reply->error_code, reply->message);
        return;
    }
    if (reply->error_code == GEN_ERR_INVALID_SESSION) {
        // When signing in again succeeds, the current record goes back to the front of `items`, so
        // on_post resends it. Otherwise it is recorded as failed and the run stays stopped.
        m_stopped = 1;
        if (renew_session()) {
            m_stopped = 0;
            if (items)
                items->push_front(m_current);
        } else {
            record_failure(reply->error_code, reply->message);
        }
        return;
    }
    record_failure(reply->error_code, reply->message);
}

bool odatabase_page_type_delete_progress_wnd::renew_session()
{
    const auto ask_user = [this](const std::wstring& t, const std::wstring& d, const std::wstring& b1,
                                 const std::wstring& b2) { return ask(t, d, b1, b2); };
    // The sign-in uses the node and session of the last sent request and the window's address as
    // its id, and asks the user through `ask`.
    return sign_in_again(get_application(), m_node, m_session_id, reinterpret_cast<std::intptr_t>(this), ask_user,
                         "GEN_CANCEL");
}

void odatabase_page_type_delete_progress_wnd::finish()
{
    m_running = 0;
    if (!m_deleted.empty())
        if (const auto& app = get_application())
            app->broadcast(deleted_event, reinterpret_cast<std::intptr_t>(&m_deleted), (del_flags & 2) ? 1 : 0);
    set_control_text(info_text, text(m_cancelled ? "DB_DELETE_PROGRESS_INFO_CANCELED"
                                                 : "DB_DELETE_PROGRESS_INFO_COMPLETED"));
    // With failures the dialog stays open with the details shown. After a cancel without failures
    // it is shown again and the cancel is reset. Otherwise it closes with 0.
    if (!m_failures.empty()) {
        if (!m_details)
            toggle_details();
    } else if (m_cancelled) {
        show(true, false);
        m_cancelled = 0;
    } else {
        end_dialog(0);
    }
}

void odatabase_page_type_delete_progress_wnd::press_cancel()
{
    // While running, only the flag is set. The request in flight still completes, and on_post then
    // calls finish instead of sending more.
    if (m_running) {
        enable_control(cancel_button, false);
        m_cancelled = 1;
        return;
    }
    end_dialog(0);
}

void odatabase_page_type_delete_progress_wnd::press_close()
{
    if (!m_running)
        end_dialog(0);
}

} // namespace vemi
