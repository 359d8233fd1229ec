#pragma once

// Signing in again from a progress window after a source answered that the
// session expired.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace vemi {

class application;
class node;

// Shows a message (with details when not empty) with two buttons; the
// button pressed (1 or 2).
using progress_question =
    std::function<int(const std::wstring& text, const std::wstring& details, const std::wstring& button1,
                      const std::wstring& button2)>;

// When `n` still has the session `session_id` (nobody signed in since),
// offers to sign in (with `first_text`, or the general expired-session text
// when empty); then asks the node for a new session with `owner` as
// its window, offering Try Again (or `give_up_key`) after each failure.
// True when a session was opened: `session_id` then holds the new one.
// GUI thread only.
bool sign_in_again(const std::shared_ptr<application>& app, const std::shared_ptr<node>& n,
                   std::wstring& session_id, std::intptr_t owner, const progress_question& ask,
                   const char* give_up_key, const std::wstring& first_text = {});

} // namespace vemi
