#pragma once

#include "database/page/source_request_messages.h"

#include <functional>
#include <list>
#include <memory>
#include <string>

namespace vemi {

class application;
class connection_request_base;
class connection_response_base;
class dicom_charset;
class node;
class wnd;
struct operation_result;

// What the attach wizard, its pages and the modify windows share when they
// talk to the user and to the source: a message with up to two buttons, the
// character-set confirmation, the application's modal connection task and
// the sign-in; and, for the wizard, one named request run with the
// session-expiry dialogue.  Tests replace the message, the confirmation and
// the request's run.  GUI thread only.
class attach_exchange
{
public:
    using responses = std::list<std::shared_ptr<connection_response_base>>;
    using filler = std::function<void(connection_request_base&)>;

    virtual ~attach_exchange();

    // The window that shows the messages and owns the requests.
    virtual wnd& exchange_window() = 0;

    // A message over the window: the text, details (none when empty) and up
    // to two buttons; the button pressed (1 or 2).
    virtual int ask(const std::wstring& message, const std::wstring& details, const std::wstring& button1,
                    const std::wstring& button2);
    // Runs the character-set confirmation over the window; the chosen set,
    // or null when it did not end with one.
    virtual const dicom_charset* confirm_charset(const std::wstring& heading, const std::wstring& info1,
                                                 const std::wstring& info2, const std::wstring& info3,
                                                 const std::list<std::wstring>& values,
                                                 const dicom_charset* suggested);

    // Sends `command` to the source node `n` with the parameters `fill`
    // writes (called again for each new attempt).  True when the last
    // response succeeded; `out` then holds every response.  Otherwise the
    // user was told: `fail_text` with the message of code 20 when there is
    // no node, session, connection or response; the session-expiry dialogue
    // for code 502 (a successful sign-in sends again with the new session);
    // `fail_text` with the responses' messages for any other failure.
    bool exchange(const std::shared_ptr<node>& n, const std::wstring& command, const filler& fill,
                  const std::wstring& fail_text, responses& out);

    // The localised text of a key.
    std::wstring text(const char* key);

protected:
    // The application's connection task in its modal form.
    virtual void run_request(const std::shared_ptr<node>& n, connection_request_base& request, responses& out);
    // Asks the node for a new session.
    virtual operation_result open_session(const std::shared_ptr<node>& n);

private:
    bool sign_in_again(const std::shared_ptr<node>& n, const std::wstring& fail_text, std::wstring& session_id);
    // `ask` as a function.
    ask_function asker();
};

} // namespace vemi
