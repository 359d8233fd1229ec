/*
 * Builds and sends the connection requests for the entity the owner describes, and routes their
 * replies. send_transfer_request puts the entity's id and sequence at each level, plus the target
 * keys when forwarding, into one "transfer" request on the request node's connection; store_item
 * sends each received image to the target node's connection as an "import" request. Both store the
 * request id under m_lock, so on_process_reply, running on a worker thread with only a weak owner,
 * can tell a transfer reply from an import reply. A missing node or connection ends the step at
 * once with an error result instead of a request.
 */
#include "database/page/odatabase_page_type_transfer_process.h"

#include "core/application.h"
#include "core/managers/connection.h"
#include "core/managers/node.h"
#include "core/runtime/status_codes.h"
#include "core/text/localisation_table.h"
#include "core/values/file_transfer_base.h"
#include "sources/connection_request_base.h"
#include "sources/connection_response_base.h"
#include "sources/transfer_items.h"

namespace vemi {

transfer_process_owner::~transfer_process_owner() = default;

std::shared_ptr<odatabase_page_type_transfer_process> create_transfer_process(
    const std::shared_ptr<application>& app, const std::weak_ptr<transfer_process_owner>& owner)
{
    // m_self is set right after construction so requests can carry a weak pointer to this process;
    // with an empty m_self the replies find no owner and are ignored.
    auto process = std::make_shared<odatabase_page_type_transfer_process>(app, owner);
    process->m_self = process;
    return process;
}

odatabase_page_type_transfer_process::odatabase_page_type_transfer_process(std::shared_ptr<application> app,
                                                                           std::weak_ptr<transfer_process_owner> owner)
    : transfer_process(std::move(app)), m_owner(std::move(owner))
{
}

odatabase_page_type_transfer_process::~odatabase_page_type_transfer_process() = default;

std::wstring odatabase_page_type_transfer_process::text(const char* key) const
{
    const auto& app = get_application();
    // Without an application every text is empty.
    return app ? app->get_localisation_table()[key] : std::wstring();
}

bool odatabase_page_type_transfer_process::is_cancelled() const
{
    std::lock_guard guard(m_lock);
    return m_cancelled;
}

int odatabase_page_type_transfer_process::get_transfer_request() const
{
    std::lock_guard guard(m_lock);
    return m_transfer_request;
}

void odatabase_page_type_transfer_process::cancel()
{
    {
        std::lock_guard guard(m_lock);
        if (m_cancelled)
            return;
        m_cancelled = true;
        // cancel_source is called after the lock is released; it takes the lock itself to read the
        // request id.
        cancel_remaining();
    }
    cancel_source();
}

int odatabase_page_type_transfer_process::can_forward_to_source()
{
    const auto holder = m_owner.lock();
    if (!holder)
        return 0;
    const auto source_node = holder->get_request_node();
    const auto target_node = holder->get_process_target_node();
    const auto source_connection = source_node ? source_node->get_connection() : nullptr;
    const auto target_connection = target_node ? target_node->get_connection() : nullptr;
    // Direct only when both nodes have a connection and it is the same object; two missing
    // connections answer 0.
    return source_connection && source_connection == target_connection ? 1 : 0;
}

void odatabase_page_type_transfer_process::forward_to_source()
{
    send_transfer_request(true);
}

void odatabase_page_type_transfer_process::request_images()
{
    send_transfer_request(false);
}

void odatabase_page_type_transfer_process::send_transfer_request(bool with_target)
{
    const auto holder = m_owner.lock();
    if (!holder)
        return;
    // The default result covers a missing request node; a node without a connection replaces it
    // with the connection error.
    operation_result result{1, GEN_ERR_INTERNAL, text("DB_COPY_PROGRESS_ERROR_SRC")};
    const auto n = holder->get_request_node();
    const auto conn = n ? n->get_connection() : nullptr;
    if (n && !conn)
        result = {1, GEN_ERR_INTERNAL, text("DB_COPY_PROGRESS_ERROR_CONN")};
    if (conn) {
        connection_request_base request(-1);
        request.command = L"transfer";
        request.session_id = source_session_id;
        request.callback = &odatabase_page_type_transfer_process::on_process_reply;
        // A weak owner lets the reply callback reach the process without keeping it alive.
        request.owner = std::weak_ptr<void>(std::static_pointer_cast<void>(m_self.lock()));
        auto& p = request.parameters();
        p.set_string(L"source", source);
        p.set_string(L"owner", owner);
        p.set_string(L"pid", patient_id);
        p.set_int64(L"pseq", patient_seq);
        p.set_string(L"study uid", study_uid);
        p.set_int64(L"study seq", study_seq);
        p.set_string(L"series uid", series_uid);
        p.set_int64(L"series seq", series_seq);
        p.set_string(L"sop", sop_instance_uid);
        p.set_int64(L"sop seq", image_seq);
        // with_target is true only when called from forward_to_source.
        if (with_target) {
            p.set_string(L"target source", target_source);
            p.set_string(L"target owner", target_owner);
            p.set_string(L"target session id", target_session_id);
        }
        // Reset to success so that send_request's own answer decides the outcome.
        result = {0, 0, {}};
        // The lock is held across the send, so a reply arriving on a worker thread waits in
        // on_process_reply until the new id is stored.
        std::lock_guard guard(m_lock);
        int id = 0;
        conn->send_request(&id, request, result);
        // A failed send stores 0, which matches no reply.
        m_transfer_request = result.state == 0 ? id : 0;
    }
    if (result.state != 0)
        session_result(0, 0, result); // ends the transfer with this result
}

void odatabase_page_type_transfer_process::cancel_source()
{
    int request = 0;
    {
        std::lock_guard guard(m_lock);
        // The id is read under the lock, which is released before the connection is called.
        request = m_transfer_request;
    }
    if (!request)
        return;
    const auto holder = m_owner.lock();
    const auto n = holder ? holder->get_request_node() : nullptr;
    if (const auto conn = n ? n->get_connection() : nullptr)
        conn->cancel_request(request, 0);
}

void odatabase_page_type_transfer_process::store_item(const std::shared_ptr<transfer_image>& image,
                                                      const std::shared_ptr<transfer_frame>& frame)
{
    const auto holder = m_owner.lock();
    if (!holder)
        return;
    // Target errors use GEN_ERR_PARAM, where the source side uses GEN_ERR_INTERNAL.
    operation_result result{1, GEN_ERR_PARAM, text("DB_COPY_PROGRESS_ERROR_TARGET")};
    const auto n = holder->get_process_target_node();
    const auto conn = n ? n->get_connection() : nullptr;
    if (n && !conn)
        result = {1, GEN_ERR_PARAM, text("DB_COPY_PROGRESS_ERROR_TARGET_CON")};
    if (conn) {
        connection_request_base request(-1);
        request.command = L"import";
        request.source_key = target_owner;
        request.session_id = target_session_id;
        request.callback = &odatabase_page_type_transfer_process::on_process_reply;
        request.owner = std::weak_ptr<void>(std::static_pointer_cast<void>(m_self.lock()));
        request.parameters().set_string(L"source", target_source);
        file_transfer_base<wchar_t> file;
        // The frame wins over the image: path and format come from the frame when one is given,
        // otherwise from the image; with neither, the file keeps its defaults.
        const transfer_item* carrier = frame ? static_cast<const transfer_item*>(frame.get()) : image.get();
        if (carrier) {
            file.path = carrier->file_path;
            file.kind = carrier->format;
        }
        request.parameters().set_file_transfer(L"file", file);
        result = {0, 0, {}};
        std::lock_guard guard(m_lock);
        int id = 0;
        conn->send_request(&id, request, result);
        // Only the latest import id is kept, so a reply to an earlier import no longer matches.
        m_import_request = result.state == 0 ? id : 0;
    }
    if (result.state != 0)
        report_image_result(result);
}

void odatabase_page_type_transfer_process::send_response(const std::shared_ptr<connection_response_base>& response)
{
    // With the owner gone the response is dropped, but the process still goes on.
    if (const auto holder = m_owner.lock())
        holder->queue_process_response(response);
    process_pending();
}

int odatabase_page_type_transfer_process::on_process_reply(const std::shared_ptr<application>& /*app*/,
                                                           int request_id, const std::wstring& /*text*/,
                                                           const std::weak_ptr<void>& owner,
                                                           const std::shared_ptr<connection_response_base>& response)
{
    // The lock yields null once the process is gone; the reply is then ignored. The answer is 1 in
    // every case.
    const auto held = std::static_pointer_cast<odatabase_page_type_transfer_process>(owner.lock());
    if (!held || !response)
        return 1;
    bool transfer = false;
    bool import = false;
    {
        std::lock_guard guard(held->m_lock);
        // Id 0 never matches, since a failed send stores 0.
        if (request_id != 0 && request_id == held->m_transfer_request) {
            transfer = true;
            // Statuses 5 to 7 are progress; any other is final and clears the id so cancel_source
            // no longer cancels it, e.g. status 6 keeps the id, status 0 clears it.
            if (response->status < 5 || response->status > 7)
                held->m_transfer_request = 0;
        } else if (request_id != 0 && request_id == held->m_import_request) {
            import = true;
        }
    }
    // The reply is handled after the lock is released.
    if (transfer)
        held->receive_image(response);
    else if (import)
        held->report_image_result({response->status, response->error_code, response->message});
    return 1;
}

} // namespace vemi
