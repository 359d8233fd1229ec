/*
 * Gives attach_exchange its default ways to talk to the user and to the source, all over the
 * window that exchange_window returns. Messages and the character-set confirmation run modally
 * over that window, and requests go through the application's connection task. exchange loops on
 * one command. Each pass builds a fresh request from the node's source key and the current session
 * id, lets the filler add its parameters, runs the request and judges the last response. A 502
 * error goes to sign_in_again, which may replace the session id before the next pass.
 */
#include "database/page/attach_exchange.h"

#include "core/application.h"
#include "core/managers/node.h"
#include "core/runtime/operation_result.h"
#include "core/runtime/status_messages.h"
#include "core/text/localisation_table.h"
#include "database/page/odatabase_page_type_confirm_charset_wnd.h"
#include "database/page/source_request_messages.h"
#include "gui/wnd.h"
#include "sources/connection_request_base.h"
#include "sources/connection_response_base.h"

#include <vector>

namespace vemi {

attach_exchange::~attach_exchange() = default;

std::wstring attach_exchange::text(const char* key)
{
    const auto& app = exchange_window().get_application();
    // Without an application the text is empty.
    return app ? app->get_localisation_table()[key] : std::wstring();
}

int attach_exchange::ask(const std::wstring& message, const std::wstring& details, const std::wstring& button1,
                         const std::wstring& button2)
{
    wnd& w = exchange_window();
    if (details.empty())
        return w.show_message(message, 0, button1, button2, L"");
    return w.show_message_with_details(message, details, 0, button1, button2, L"");
}

const dicom_charset* attach_exchange::confirm_charset(const std::wstring& heading, const std::wstring& info1,
                                                      const std::wstring& info2, const std::wstring& info3,
                                                      const std::list<std::wstring>& values,
                                                      const dicom_charset* suggested)
{
    wnd& w = exchange_window();
    const auto confirm = create_confirm_charset_wnd(w.get_application());
    if (!confirm)
        return nullptr;
    confirm->message = heading;
    confirm->info1 = info1;
    confirm->info2 = info2;
    confirm->info3 = info3;
    confirm->values = values;
    confirm->suggested_charset = suggested;
    // Only the result 1 counts as a confirmation; any other result gives null, whatever the window
    // holds in chosen_charset.
    if (confirm->do_modal(std::dynamic_pointer_cast<base_wnd>(w.shared_from_this())) != 1)
        return nullptr;
    return confirm->chosen_charset;
}

void attach_exchange::run_request(const std::shared_ptr<node>& n, connection_request_base& request, responses& out)
{
    wnd& w = exchange_window();
    // Without an application nothing runs and `out` stays empty, so exchange reports the source as
    // unreachable.
    if (const auto& app = w.get_application())
        app->run_connection_task_ex(n->get_connection(), request,
                                    std::dynamic_pointer_cast<wnd>(w.shared_from_this()), out, 1);
}

operation_result attach_exchange::open_session(const std::shared_ptr<node>& n)
{
    return n->get_result_a(reinterpret_cast<std::intptr_t>(&exchange_window()), 1);
}

bool attach_exchange::exchange(const std::shared_ptr<node>& n, const std::wstring& command, const filler& fill,
                               const std::wstring& fail_text, responses& out)
{
    out.clear();
    const auto& app = exchange_window().get_application();
    // Shows `fail_text`, with the code-20 message as details when there is an application, and
    // yields false so that each caller can return it directly.
    const auto unreachable = [&] {
        ask(fail_text, app ? format_error_message(20, *app) : std::wstring(), L"OK", L"");
        return false;
    };
    if (!n || !n->get_session() || !n->get_connection())
        return unreachable();
    // Kept outside the loop so that a sign-in can replace it for the next attempt.
    std::wstring session_id = n->get_session_id();
    for (;;) {
        connection_request_base request(-1);
        request.command = command;
        request.source_key = n->get_source_key();
        request.session_id = session_id;
        if (fill)
            fill(request);
        // Cleared on each pass, so on success `out` holds only the responses of the last attempt.
        out.clear();
        run_request(n, request, out);
        // Only the last response decides the outcome: for the responses [failure, success]
        // exchange returns true.
        if (out.empty() || !out.back())
            return unreachable();
        const auto& last = out.back();
        if (last->status == response_success)
            return true;
        // A failed sign-in ends with false, because the sign-in dialogue has already spoken to the
        // user; after a successful sign-in the loop sends the command again.
        if (last->error_code == 502) {
            if (!sign_in_again(n, fail_text, session_id))
                return false;
            continue;
        }
        // The failure text with every failed response's own text.
        std::vector<response_outcome> outcomes;
        // Null responses are skipped, and a failed response with error code 0 is reported as code
        // 1.
        for (const auto& r : out)
            if (r && r->status != response_success)
                outcomes.push_back({r->error_code ? r->error_code : 1, r->message});
        // Failures are shown through asker, so a subclass that overrides ask also receives these
        // messages.
        show_request_failures(asker(), app.get(), fail_text, outcomes);
        return false;
    }
}

bool attach_exchange::sign_in_again(const std::shared_ptr<node>& n, const std::wstring& fail_text,
                                    std::wstring& session_id)
{
    const auto& app = exchange_window().get_application();
    // The expiry dialogue gets localised text lookup, a way to open a new session and the failure
    // texts; when it returns false the exchange stops.
    if (!sign_in_after_expiry(
            asker(), [this](const char* key) { return text(key); }, [&] { return open_session(n); }, app.get(),
            fail_text, text("GEN_DIAL_SESSION_EXPIRED_MSG_FAIL")))
        return false;
    // The session id changes only when the node has a session after the sign-in; otherwise the
    // next attempt reuses the old id.
    if (n->get_session())
        session_id = n->get_session_id();
    return true;
}

ask_function attach_exchange::asker()
{
    // The lambda captures this, so it must not be called after this object is gone.
    return [this](const std::wstring& message, const std::wstring& details, const std::wstring& button1,
                  const std::wstring& button2) { return ask(message, details, button1, button2); };
}

} // namespace vemi
