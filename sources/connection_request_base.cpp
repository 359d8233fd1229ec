/*
 * Copies requests for the source and hands each response to the request's callback, ending the
 * request at its first final status.
 */
#include "sources/connection_request_base.h"

#include "sources/connection_response_base.h"

namespace vemi {

connection_request_base* connection_request_base::clone() const
{
    auto* copy = new connection_request_base(get_version());
    copy->source_key = source_key;
    copy->session_id = session_id;
    copy->command = command;
    copy->callback = callback;
    copy->owner = owner;
    copy->additional_text = additional_text;
    parameters().copy_to(copy->parameters());
    return copy;
}

bool connection_request_base::deliver(const std::shared_ptr<application>& app, int request_id,
                                      const std::shared_ptr<connection_response_base>& response)
{
    if (!response)
        return false;
    // exchange lets only the caller that flips the flag from false deliver a final response, even
    // when several workers answer at once; every later response is dropped.
    if (is_final_status(response->status)) {
        if (m_finished.exchange(true))
            return false;
    } else if (m_finished.load()) {
        return false;
    }
    if (callback)
        callback(app, request_id, additional_text, owner, response);
    return true;
}

} // namespace vemi
