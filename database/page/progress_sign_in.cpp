/*
 * Offers to sign in again after a progress window's session expired, then repeats the request to
 * the node until it succeeds, ends or the user gives up.
 */
#include "database/page/progress_sign_in.h"

#include "core/application.h"
#include "core/managers/node.h"
#include "core/runtime/status_messages.h"
#include "core/text/localisation_table.h"

namespace vemi {

bool sign_in_again(const std::shared_ptr<application>& app, const std::shared_ptr<node>& n,
                   std::wstring& session_id, std::intptr_t owner, const progress_question& ask,
                   const char* give_up_key, const std::wstring& first_text)
{
    // A different session id on the node means someone signed in since, so nothing is asked.
    if (!app || !n || n->get_session_id() != session_id)
        return false;
    const localisation_table& texts = app->get_localisation_table();
    if (ask(first_text.empty() ? texts["GEN_DIAL_SESSION_EXPIRED_INFO"] : first_text, L"", texts["GEN_DIAL_SESSION_EXPIRED_BUT_SIGN"],
            texts["GEN_CANCEL"]) != 1)
        return false;
    for (;;) {
        const operation_result r = n->get_result_a(owner, 1);
        if (r.state == 0) {
            session_id = n->get_session_id();
            return true;
        }
        // State 4 ends without a message. Any other failure shows its message, or the formatted
        // status when the message is empty, with Try Again.
        if (r.state == 4)
            return false;
        const std::wstring details = r.message.empty() ? format_error_message(r.status, *app) : r.message;
        if (ask(texts["GEN_DIAL_SESSION_EXPIRED_MSG_FAIL"], details, texts["GEN_TRY_AGAIN"], texts[give_up_key]) != 1)
            return false;
    }
}

} // namespace vemi
