/*
 * Implements the shared core of the modify windows: localised text lookup, the checked date and
 * time controls, and one sending path. send_with_ancestors gathers the record's ancestors with
 * ancestors_or_tell and adds the source and ancestor keys with put_source_and_ancestors. It then
 * hands a filler to send, which builds the request, runs it, signs in again and retries on an
 * expired session, and passes a success to take_reply. take_reply stores the returned record,
 * broadcasts either the change or a reload of the source, and ends the modal run with 1.
 */
#include "database/page/odatabase_page_type_modify_wnd.h"

#include "core/runtime/status_codes.h"
#include "core/application.h"
#include "core/managers/node.h"
#include "core/runtime/operation_result.h"
#include "core/runtime/status_messages.h"
#include "core/text/localisation_table.h"
#include "core/values/date_time.h"
#include "database/page/natural_compare.h"
#include "database/page/patient_fields.h"
#include "database/page/record_fields.h"
#include "database/page/source_request_messages.h"
#include "db/items/item_base.h"
#include "db/items/records.h"
#include "db/preferences/property_map_base.h"
#include "dicom/dicom_charset.h"
#include "dicom/dicom_manager.h"
#include "dicom/text/dicom_charset_conversion.h"
#include "sources/connection_request_base.h"
#include "sources/connection_response_base.h"

#include <algorithm>
#include <list>
#include <vector>

namespace vemi {

odatabase_page_type_modify_wnd::odatabase_page_type_modify_wnd(std::shared_ptr<application> app,
                                                               std::shared_ptr<record> rec,
                                                               const std::shared_ptr<node>& source,
                                                               std::int32_t notify)
    : wnd(std::move(app)), m_record(std::move(rec)), m_source(source), m_notify(notify)
{
}

odatabase_page_type_modify_wnd::~odatabase_page_type_modify_wnd() = default;

std::wstring odatabase_page_type_modify_wnd::text(const char* key) const
{
    // Without a localisation table every key reads empty.
    return m_localisation ? (*m_localisation)[key] : std::wstring();
}

core::date_time odatabase_page_type_modify_wnd::get_item_value(int /*item*/)
{
    // The default for an item without a value is an unset date_time.
    return {};
}

void odatabase_page_type_modify_wnd::set_item_date_time(int date_item, int time_item, const core::date_time& value)
{
    // show_date_time decides for each control whether a value is shown; a null pointer unchecks
    // the control and leaves its value untouched.
    show_date_time(value, date_item, time_item, [this](int item, const core::date_time* shown) {
        set_item_check(item, shown ? 1 : 0);
        if (shown)
            set_item_value(item, *shown);
    });
}

core::date_time odatabase_page_type_modify_wnd::get_item_date_time(int date_item, int time_item)
{
    const bool has_date = get_item_check(date_item) == 1;
    // The time counts only under a checked date; a checked time under an unchecked date is
    // ignored.
    const bool has_time = has_date && get_item_check(time_item) == 1;
    // For example, a checked date with an unchecked time gives join_date_time(true, date, false,
    // unset), which is the date without a time.
    return join_date_time(has_date, has_date ? get_item_value(date_item) : core::date_time(), has_time,
                          has_time ? get_item_value(time_item) : core::date_time());
}

void odatabase_page_type_modify_wnd::tell(const char* key, const char* details_key)
{
    // The buttons are "OK" and an empty second one, and the answer is dropped.
    ask(text(key), details_key ? text(details_key) : std::wstring(), L"OK", L"");
}

field_window odatabase_page_type_modify_wnd::fields()
{
    return bind_field_window(*this);
}

void odatabase_page_type_modify_wnd::send(const std::wstring& command,
                                          const std::function<void(connection_request_base&)>& fill,
                                          const char* fail_key, const wchar_t* reply_item, std::int32_t kind)
{
    // The weak source is locked for the whole call; a dead node, or a missing record, session or
    // connection, ends the call without any message.
    const auto n = m_source.lock();
    if (!n || !m_record || !n->get_session() || !n->get_connection())
        return;
    // session_id is refreshed after each re-sign-in, while the source key is read from the node
    // again on every round.
    std::wstring session_id = n->get_session_id();
    // Wraps this window's ask so that the shared failure and sign-in helpers show their messages
    // in this window.
    const ask_function asker = [this](const std::wstring& message, const std::wstring& details,
                                      const std::wstring& button1, const std::wstring& button2) {
        return ask(message, details, button1, button2);
    };
    for (;;) {
        // A fresh request is built on every round, so fill never adds to the parameters of an
        // earlier attempt.
        connection_request_base request(-1);
        request.command = command;
        request.source_key = n->get_source_key();
        request.session_id = session_id;
        fill(request);
        std::list<std::shared_ptr<connection_response_base>> responses;
        run_request(n, request, responses);
        // Only exactly one non-null response counts as a reply.
        if (responses.size() != 1 || !responses.front()) {
            // No reply, or more than the one a modification gives: the
            // change did not come through as asked, and the user is told.
            const std::vector<response_outcome> outcomes{{GEN_ERR_NETWORK_RECEIVE, {}}};
            show_request_failures(asker, get_application().get(), text(fail_key), outcomes);
            return;
        }
        const auto& response = responses.front();
        if (response->status == response_success) {
            take_reply(response, reply_item, kind);
            return;
        }
        // Any error code other than 502 ends the call; a code of 0 is reported as 1, so the
        // message shown always has a non-zero code.
        if (response->error_code != 502) {
            // The failure title with the response's text, through this
            // window's own message.
            const std::vector<response_outcome> outcomes{{response->error_code ? response->error_code : 1,
                                                          response->message}};
            show_request_failures(asker, get_application().get(), text(fail_key), outcomes);
            return;
        }
        // The session expired: sign in again and send the whole request anew.
        if (!sign_in_after_expiry(
                asker, [this](const char* key) { return text(key); }, [&] { return open_session(n); },
                get_application().get(), text(fail_key), text(fail_key)))
            return;
        // If the sign-in left no session, the old session id is kept and the loop sends again with
        // it.
        if (n->get_session())
            session_id = n->get_session_id();
    }
}

void odatabase_page_type_modify_wnd::take_reply(const std::shared_ptr<connection_response_base>& response,
                                                const wchar_t* reply_item, std::int32_t kind)
{
    int error = 0;
    // error is filled by get_custom_value but never read; a missing value simply means no record
    // came back.
    const auto value = response->parameters().get_custom_value(reply_item, error);
    const auto returned = value ? db::read_entity_record(value) : nullptr;
    const auto& app = get_application();
    // The reply must decode to a record of the requested kind, for example kind 2 for a series;
    // anything else takes the reload branch.
    if (returned && returned->kind() == kind) {
        m_result = returned;
        // updated is a copy of the held record with the returned fields merged in; m_record itself
        // is left unchanged.
        const auto updated = m_record->clone_tree(false, false);
        m_result->copy_to(updated, db::copy_merge_mask);
        if (m_notify && app) {
            // The entity inside a fresh copy of its ancestor chain.
            auto chain = m_record->clone_tree(true, false);
            std::shared_ptr<record> entity = chain;
            while (entity && !entity->children().empty() && entity->kind() != kind)
                entity = entity->children().front();
            // Both arguments are raw pointers to local copies that live only until this block
            // ends.
            app->broadcast(modified_event, reinterpret_cast<std::intptr_t>(entity.get()),
                           reinterpret_cast<std::intptr_t>(updated.get()));
        }
    } else if (app) {
        // No record came back: the lists are read again, so that they do not
        // keep the old values.
        if (const auto n = m_source.lock()) {
            const std::wstring uid = n->get_source_uid();
            // The c_str pointer stays valid only while uid exists, that is, until this block ends.
            app->broadcast(2634, reinterpret_cast<std::intptr_t>(uid.c_str()), 1);
        }
    }
    // Both branches end the modal run with 1, whether or not a record of the right kind came back.
    end_modal(1);
}

std::vector<std::shared_ptr<odatabase_page_type_modify_wnd::record>> odatabase_page_type_modify_wnd::ancestors_or_tell(
    int levels, const char* fail_key)
{
    std::vector<std::shared_ptr<record>> chain;
    // The loop climbs from the parent and inserts each record at the front, so the chain reads
    // top-down, and it stops after `levels` entries; for an image with levels 3 it collects three
    // records.
    for (auto r = m_record ? m_record->get_parent() : nullptr; r && int(chain.size()) < levels; r = r->get_parent())
        chain.insert(chain.begin(), r);
    // With levels 0 the chain also comes back empty, and callers treat an empty result as failure.
    if (int(chain.size()) == levels)
        return chain;
    if (const auto& app = get_application())
        ask(text(fail_key), format_error_message(1, *app), L"OK", L"");
    return {};
}

void odatabase_page_type_modify_wnd::send_with_ancestors(const std::wstring& command, const wchar_t* uid_key,
                                                         const wchar_t* seq_key,
                                                         const std::function<void(property_map_base<wchar_t>&)>& fill,
                                                         const char* fail_key, const wchar_t* reply_item,
                                                         std::int32_t kind)
{
    const auto n = get_source();
    if (!n)
        return;
    // kind doubles as the number of ancestors: 1 for a study, 2 for a series, 3 for an image.
    const auto ancestors = ancestors_or_tell(kind, fail_key);
    if (ancestors.empty())
        return;
    send(
        command,
        [&](connection_request_base& request) {
            put_source_and_ancestors(request, n, ancestors);
            auto& p = request.parameters();
            // The record's own uid and sequence follow the ancestor keys, and then fill adds the
            // window's own fields.
            p.set_string(uid_key, m_record->header().id);
            p.set_int64(seq_key, m_record->header().value);
            fill(p);
        },
        fail_key, reply_item, kind);
}

void odatabase_page_type_modify_wnd::put_source_and_ancestors(connection_request_base& request,
                                                              const std::shared_ptr<node>& n,
                                                              const std::vector<std::shared_ptr<record>>& ancestors)
{
    // Row i holds the keys of the i-th ancestor; at most three ancestors are written, and any
    // beyond that are ignored.
    static const wchar_t* const keys[][2] = {
        {L"pid", L"pseq"}, {L"study uid", L"study seq"}, {L"series uid", L"series seq"}};
    auto& p = request.parameters();
    p.set_string(L"source", n->get_source_uid());
    for (std::size_t i = 0; i < ancestors.size() && i < 3; ++i) {
        p.set_string(keys[i][0], ancestors[i]->header().id);
        p.set_int64(keys[i][1], ancestors[i]->header().value);
    }
}

} // namespace vemi
