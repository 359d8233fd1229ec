/*
 * Helpers the preference pages share to reach the current session's source. They find the node of
 * the application's current session, gather its node, session and connection, and fill a request
 * with "item" and "parent" values. set_mask_cleared zeroes a set's field mask for one scope.
 * Replies are parsed from either raw records or items. A dialog loop signs in again until it
 * succeeds or the user gives up.
 */
#include "preferences/window/preference_sessions.h"

#include "core/application.h"
#include "core/managers/node.h"
#include "core/managers/node_manager.h"
#include "core/managers/session.h"
#include "core/runtime/operation_result.h"
#include "core/text/localisation_table.h"
#include "core/values/blob.h"
#include "core/values/unknown_custom_property_value.h"
#include "db/preferences/preference_item_base.h"
#include "db/preferences/preference_set_base.h"
#include "gui/base_wnd.h"
#include "sources/connection_request_base.h"
#include "sources/connection_response_base.h"

namespace vemi {

std::shared_ptr<node> current_session_node(application& app)
{
    const auto current = app.get_current_session();
    const auto nodes = app.get_node_manager();
    // Null when there is no current session or no node manager.
    if (!current || !nodes)
        return nullptr;
    std::list<std::shared_ptr<node>> found;
    nodes->find_nodes_by_session(nullptr, current, 1, found);
    // Only the first matching node is used.
    return found.empty() ? nullptr : found.front();
}

session_target current_session_target(application& app)
{
    session_target t;
    t.source = current_session_node(app);
    // Session and connection stay empty when no node is found, so complete() is false.
    if (t.source) {
        t.info = t.source->get_session();
        t.link = t.source->get_connection();
    }
    return t;
}

void fill_preference_request(connection_request_base& request, const session_target& target,
                             const std::wstring& command, const std::shared_ptr<custom_property_value>& item,
                             const std::shared_ptr<custom_property_value>& parent)
{
    request.command = command;
    // Empty strings stand in for a missing node or session.
    request.source_key = target.source ? target.source->get_source_key() : std::wstring();
    request.session_id = target.info ? target.info->get_identifier() : std::wstring();
    request.parameters().set_custom_value(L"item", item);
    request.parameters().set_custom_value(L"parent", parent);
}

// The mask is saved before it is zeroed and restored in the destructor. Copying is deleted, so the
// mask is restored exactly once.
set_mask_cleared::set_mask_cleared(db::preference_set_base<wchar_t>& set) : m_set(set), m_mask(set.field_mask())
{
    m_set.set_field_mask(0);
}

set_mask_cleared::~set_mask_cleared()
{
    m_set.set_field_mask(m_mask);
}

std::shared_ptr<db::preference_item_base<wchar_t>> reply_preference_item(const connection_response_base& response)
{
    int error = 0;
    const auto& values = response.parameters();
    // A raw record is preferred and read from its start. If parsing fails the result is null, and
    // the typed value is not tried.
    if (const auto raw = values.get_unknown_custom_value(L"item", error); raw && !error && raw->content()) {
        auto parsed = db::unknown_preference_item_base<wchar_t>::create(L"", L"");
        raw->content()->seek_read(0);
        if (parsed->read(*raw->content(), -1))
            return parsed;
        return nullptr;
    }
    // The error from the raw lookup is cleared. The typed value is null when it is not a
    // preference item.
    error = 0;
    return std::dynamic_pointer_cast<db::preference_item_base<wchar_t>>(values.get_custom_value(L"item", error));
}

bool sign_in_again(base_wnd& owner, application& app, session_target& target, const std::wstring& message,
                   const sign_in_buttons& buttons)
{
    const localisation_table& t = app.get_localisation_table();
    // Only the first button, sign in, goes on; anything else returns false.
    if (owner.show_message_with_details(message, t["GEN_DIAL_SESSION_EXPIRED_INFO"], 0, t[buttons.sign_in],
                                        t[buttons.give_up], L"") != 1)
        return false;
    if (!target.source)
        return false;
    for (;;) {
        // State 0 refreshes the target's session and connection and succeeds. State 4 gives up.
        // Any other state shows the failure, using its message or else the status text, and
        // repeats while the user picks try again.
        const operation_result r = target.source->get_result_a(reinterpret_cast<std::intptr_t>(&owner), 1);
        if (r.state == 0) {
            target.info = target.source->get_session();
            target.link = target.source->get_connection();
            return true;
        }
        if (r.state == 4)
            return false;
        const std::wstring details = r.message.empty() ? app.get_status_text(r.status) : r.message;
        if (owner.show_message_with_details(t["GEN_DIAL_SESSION_EXPIRED_MSG_FAIL"], details, 0, t["GEN_TRY_AGAIN"],
                                            t[buttons.give_up], L"") != 1)
            return false;
    }
}

} // namespace vemi
