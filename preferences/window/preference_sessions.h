#pragma once

// What the pages of the user preferences window share to change a set that
// a source keeps: the current session's node, session and connection, the
// requests "create", "modify" and "delete", and signing in again after the
// source answered that the session expired.  GUI thread only.

#include <cstdint>
#include <list>
#include <memory>
#include <string>

namespace vemi {

class application;
class base_wnd;
class connection;
class connection_request_base;
class connection_response_base;
class custom_property_value;
class node;
class session;
namespace db {
template <typename Char>
class preference_item_base;
template <typename Char>
class preference_set_base;
}

// The node whose session is the application's current one; empty without.
std::shared_ptr<node> current_session_node(application& app);

// The three things a request to the current session's source needs.
struct session_target
{
    std::shared_ptr<node> source;
    std::shared_ptr<session> info;
    std::shared_ptr<connection> link;
    // False when any of the three is missing.
    bool complete() const { return source && info && link; }
};
session_target current_session_target(application& app);

// A request named `command` to the target's source with the custom values
// "item" and "parent".
void fill_preference_request(connection_request_base& request, const session_target& target,
                             const std::wstring& command, const std::shared_ptr<custom_property_value>& item,
                             const std::shared_ptr<custom_property_value>& parent);

// Runs requests while the set's field mask is 0, so that "parent" carries
// only the set's item header; the mask is restored afterwards.
class set_mask_cleared
{
public:
    explicit set_mask_cleared(db::preference_set_base<wchar_t>& set);
    ~set_mask_cleared();
    set_mask_cleared(const set_mask_cleared&) = delete;
    set_mask_cleared& operator=(const set_mask_cleared&) = delete;

private:
    db::preference_set_base<wchar_t>& m_set;
    std::int32_t m_mask;
};

// The preference item of a response's "item" value (a raw record or an
// item); empty when it holds none.
std::shared_ptr<db::preference_item_base<wchar_t>> reply_preference_item(const connection_response_base& response);

// The buttons of the sign-in retry: the offer to sign in, and the one that
// gives up (on both boxes).
struct sign_in_buttons
{
    const char* sign_in = "GEN_DIAL_SESSION_EXPIRED_BUT_SIGN";
    const char* give_up = "GEN_CANCEL";
};

// Offers `message` with the expired-session details; on the first button
// signs in again through the target's node with `owner` as parent until
// it works (the target then holds the node's new session; true), the
// sign-in is cancelled (state 4) or the user gives up after a failure.
bool sign_in_again(base_wnd& owner, application& app, session_target& target, const std::wstring& message,
                   const sign_in_buttons& buttons = {});

} // namespace vemi
