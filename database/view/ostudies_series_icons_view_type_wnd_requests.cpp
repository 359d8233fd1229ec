// The studies/series/icons view window: the request queue, the completion
// callback, the decoding of replies on the GUI thread, the study search and
// the status line.
//
// Locking: m_lock guards the queue, the refresh slot and the stored
// replies.  Everything that may block or wait for a worker (starting and
// cancelling requests at the connection, message boxes, sign-in dialogs) is
// collected under the lock and done after releasing it.

#include "database/view/ostudies_series_icons_view_type_wnd.h"

#include "core/application.h"
#include "core/managers/connection.h"
#include "core/managers/node.h"
#include "core/managers/node_manager.h"
#include "core/runtime/status_codes.h"
#include "core/runtime/status_messages.h"
#include "core/text/localisation_table.h"
#include "core/values/blob.h"
#include "database/view/database_view_type_manager.h"
#include "database/view/ostudies_series_icons_view_type.h"
#include "database/view/ostudies_series_icons_view_type_search_info.h"
#include "database/view/studies_series_icons_sort.h"
#include "db/items/records.h"
#include "db/preferences/property_map_base.h"
#include "sources/connection_request_base.h"
#include "sources/connection_response_base.h"
#include "sources/reply_item.h"

#include <atomic>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace vemi {

// Keeps this window's queue of connection requests and turns their replies into study, series and
// image rows and a status line. queue_request adds a record and cancels the older work it
// supersedes. start_queued_requests starts at most max_running_requests of them. on_request_reply
// stores each reply under m_lock and posts a message, so decode_replies decodes later on the
// window's thread and hands the records to show_search_result or to the series and image handlers.
// A closed record is dropped and the next queued one is started, and the status line joins the row
// counts with the stored failures of the last searches.
ostudies_series_icons_view_type_search_info::ostudies_series_icons_view_type_search_info() = default;
ostudies_series_icons_view_type_search_info::~ostudies_series_icons_view_type_search_info() = default;

namespace {

using record_pointer = std::shared_ptr<db::item_base<wchar_t>>;

// The buffer holds the pattern's length plus 32 characters, and a negative swprintf result leaves
// an empty string. For example, a 10-character pattern gets 42 slots, and writing 500 into it
// yields the pattern text with the number in place.
std::wstring format_number(const std::wstring& pattern, int value)
{
    std::wstring out(pattern.size() + 32, L'\0');
    const int n = std::swprintf(out.data(), out.size(), pattern.c_str(), value);
    out.resize(n > 0 ? std::size_t(n) : 0);
    return out;
}

// A record counts toward max_running_requests only between being started and being marked done.
// One never started, or already finished, does not count.
bool is_running(const ostudies_series_icons_view_type_search_info& r)
{
    return r.started && !r.done;
}

// Thousands of small blocks just freed are merged by the allocator at its
// next large request; one made here has that done now, while the window
// waits, instead of in the next update.
void settle_heap()
{
    void* volatile block = std::malloc(4096);
    std::free(block);
}

} // namespace

// The connection holds only a weak reference. A reply that arrives after the window is gone finds
// no owner, and the callbacks drop it instead of touching a destroyed window.
std::weak_ptr<void> ostudies_series_icons_view_type_wnd::owner_reference()
{
    return std::static_pointer_cast<void>(shared_from_this());
}

// ---- queue ----

void ostudies_series_icons_view_type_wnd::queue_request(std::unique_ptr<connection_request_base> request)
{
    if (!request)
        return;
    auto info = std::make_shared<search_info>();
    // A study search supersedes every unfinished request. Any other request supersedes everything
    // except an unfinished study search, so a series lookup does not stop the study list from
    // loading.
    const bool study = request->command == L"get study";
    info->request = std::move(request);
    std::vector<int> cancelled;
    std::shared_ptr<connection> conn;
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        const auto n = get_source_node();
        conn = n ? n->get_connection() : nullptr;
        // Records that were queued but never started are discarded outright, because the
        // connection has no id for them and there is nothing to cancel.
        std::erase_if(m_requests, [](const search_info_pointer& r) { return !r->started; });
        for (const auto& r : m_requests) {
            if (r->done)
                continue;
            if (study || !r->request || r->request->command != L"get study") {
                r->done = 1;
                cancelled.push_back(r->request_id);
            }
        }
        // Superseded records leave the queue now. Their ids were collected so that the connection
        // can drop them after m_lock is released.
        std::erase_if(m_requests, [](const search_info_pointer& r) { return r->done != 0; });
        m_requests.push_back(info);
    }
    // The cancels run outside the lock, as the header's locking rule requires, because the
    // connection may wait on its worker.
    if (conn)
        for (int id : cancelled)
            conn->cancel_request(id, 0);
    start_queued_requests();
}

void ostudies_series_icons_view_type_wnd::start_queued_requests()
{
    search_info_pointer pick;
    std::shared_ptr<node> n;
    std::shared_ptr<connection> conn;
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        std::erase_if(m_requests, [](const search_info_pointer& r) { return r->done != 0; });
        // No more than max_running_requests run at once. The first record in queue order that was
        // neither started nor done is picked.
        const auto running = std::count_if(m_requests.begin(), m_requests.end(),
                                           [](const search_info_pointer& r) { return is_running(*r); });
        if (running >= max_running_requests)
            return;
        for (const auto& r : m_requests)
            if (!r->started && !r->done) {
                pick = r;
                break;
            }
        if (!pick)
            return;
        // The record is marked started under the lock, so a second caller cannot pick the same
        // one.
        pick->started = 1;
        // A new study search begins with an empty status line: the failures kept from the previous
        // search are dropped.
        if (pick->request && pick->request->command == L"get study") {
            m_status_items.clear();
            m_search_status.reset();
        }
        n = get_source_node();
        conn = n ? n->get_connection() : nullptr;
        // Without a node, connection or request there is nothing to send. The record is removed
        // rather than left started with no reply that could ever close it.
        if (!n || !conn || !pick->request) {
            std::erase(m_requests, pick);
            return;
        }
        pick->request->session_id = n->get_session_id();
    }
    if (pick->request->command != L"get study" && m_localisation)
        set_status_text((*m_localisation)["DB_VTDEF_STATUS_SEARCH_DB"], 0);
    // The connection writes the id into the record before any reply can
    // arrive (the lock is not held while it starts the request).
    operation_result result;
    conn->send_request(&pick->request_id, *pick->request, result);
    // A state and status of zero mean the request was accepted, and its replies will come through
    // on_request_reply.
    if (result.state == 0 && result.status == 0)
        return;
    // Refused: the connection may never call back, so the refusal is the
    // record's closing reply; otherwise it would count as running for good
    // and block the queue.
    auto failure = std::make_shared<connection_response_base>(-1);
    failure->status = result.state != 0 ? result.state : 1;
    failure->error_code = result.status;
    failure->message = result.message;
    int id = 0;
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        // A stored reply with a status other than 5 or 7 already closes the record. If one is
        // present, or the record was cancelled meanwhile, the refusal is not added.
        const bool closed = std::any_of(pick->replies.begin(), pick->replies.end(),
                                        [](const response_pointer& r) { return r && r->status != 5 && r->status != 7; });
        if (pick->done || closed)
            return;
        if (pick->request_id == 0) {
            // No id was given: one no connection hands out.
            static std::atomic<int> refused_ids{0};
            // Refused ids count down from -1, so they never collide with each other. For example,
            // the first two refusals without an id get -1 and -2.
            pick->request_id = --refused_ids;
        }
        pick->replies.push_back(failure);
        id = pick->request_id;
    }
    // Posting 1234 makes decode_replies close the record and start the next one, exactly as it
    // does for a closing reply from the connection.
    post(1234, id);
}

// Everything is marked done without telling the connection. Late replies are then ignored, because
// on_request_reply and decode_replies both skip done records. The refresh search is marked done
// but stays in m_search.
void ostudies_series_icons_view_type_wnd::cancel_all_requests()
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (m_search)
        m_search->done = 1;
    for (const auto& r : m_requests)
        r->done = 1;
    m_requests.clear();
}

ostudies_series_icons_view_type_wnd::search_info_pointer ostudies_series_icons_view_type_wnd::find_request(
    int request_id)
{
    // Unstarted records are skipped, because their request_id was never written by the connection.
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    for (const auto& r : m_requests)
        if (r->started && r->request_id == request_id)
            return r;
    return nullptr;
}

std::vector<ostudies_series_icons_view_type_wnd::search_info_pointer> ostudies_series_icons_view_type_wnd::get_requests()
{
    // Returns a copy, so callers can walk the list without holding m_lock.
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    return m_requests;
}

ostudies_series_icons_view_type_wnd::search_info_pointer ostudies_series_icons_view_type_wnd::get_refresh_search()
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    return m_search;
}

// ---- replies ----

int ostudies_series_icons_view_type_wnd::on_request_reply(const std::shared_ptr<application>& /*app*/,
                                                          int request_id, const std::wstring& /*additional_text*/,
                                                          const std::weak_ptr<void>& owner,
                                                          const response_pointer& response)
{
    // The callback returns 1 in every case. A reply is dropped when the owner is gone, when the
    // owner is not this window type, or when the response is null.
    const auto locked = owner.lock();
    if (!locked || !response)
        return 1;
    const auto window = std::static_pointer_cast<base_wnd>(locked);
    auto* self = dynamic_cast<ostudies_series_icons_view_type_wnd*>(window.get());
    if (!self)
        return 1;
    bool stored = false;
    {
        std::lock_guard<std::recursive_mutex> hold(self->m_lock);
        // A reply is stored with the refresh search, with a started queued record, or with both
        // when their ids match. A record already done takes no more replies.
        if (self->m_search && self->m_search->request_id == request_id && !self->m_search->done) {
            self->m_search->replies.push_back(response);
            stored = true;
        }
        if (const auto r = self->find_request(request_id); r && !r->done) {
            r->replies.push_back(response);
            stored = true;
        }
    }
    // Statuses 5 and 7 are only stored and nothing is posted for them. Status 6 posts 1235, which
    // decodes without closing the record; any other status posts 1234, which decodes and then
    // closes it.
    if (!stored || response->status == 5 || response->status == 7)
        return 1;
    self->post(response->status == 6 ? 1235 : 1234, request_id);
    return 1;
}

void ostudies_series_icons_view_type_wnd::on_post(std::uintptr_t code, std::intptr_t argument)
{
    switch (code) {
    case 1234:
    case 1235: decode_replies(code, static_cast<int>(argument)); break;
    case 1236: {
        // The loop drains the whole icon queue. The lock is held only for each pop, so
        // on_icon_response can keep queueing while a thumbnail is being built.
        for (;;) {
            std::pair<int, response_pointer> entry;
            {
                std::lock_guard<std::recursive_mutex> hold(m_icon_lock);
                if (m_icon_queue.empty())
                    break;
                entry = std::move(m_icon_queue.front());
                m_icon_queue.pop_front();
            }
            // Only the response to the icon request in flight (m_icons_owner) is applied. Others,
            // such as a reply to a request made before a reset, are discarded.
            if (entry.first == m_icons_owner && m_icons_owner != 0 && entry.second)
                apply_icon_response(*entry.second);
        }
        break;
    }
    case 1485: apply_initial_focus(); break;
    default: break;
    }
}

void ostudies_series_icons_view_type_wnd::decode_replies(std::uintptr_t code, int request_id)
{
    search_info_pointer record;
    bool refresh = false;
    std::vector<patient_pointer> patients;
    std::vector<record_pointer> series, images;
    response_pointer closing;
    std::wstring command;
    std::shared_ptr<connection> conn;
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        // The refresh search is matched first. A queued record with the same id is then not
        // decoded by this call.
        if (m_search && m_search->request_id == request_id) {
            record = m_search;
            refresh = true;
        } else {
            for (const auto& r : m_requests)
                if (r->request_id == request_id && r->started) {
                    record = r;
                    break;
                }
        }
        // A record that is done, or has no request, is left untouched: nothing is decoded, closed
        // or started from it.
        if (record && !record->done && record->request) {
            command = record->request->command;
            // The partial replies come first; their statuses are fetched
            // ahead while they are counted, and their values (the closing
            // reply's too) gathered for the decoding below.
            const auto& replies = record->replies;
            auto end = replies.begin(), ahead = replies.begin();
            // ahead starts fetch_distance replies past end, so each status is fetched that many
            // steps before the loop reads it.
            for (std::size_t i = 0; i < fetch_distance && ahead != replies.end(); ++i)
                ++ahead;
            std::vector<const property_map_base<wchar_t>*> values;
            while (end != replies.end() && (*end)->status == 5) {
                if (ahead != replies.end()) {
                    fetch_ahead(&(*ahead)->status);
                    ++ahead;
                }
                values.push_back(&(*end)->parameters());
                ++end;
            }
            // While only status-5 replies have arrived, nothing is decoded. They stay stored until
            // a later reply closes the run.
            if (end != record->replies.end()) {
                // The closing reply may carry records too.
                closing = *end;
                values.push_back(&closing->parameters());
                ++end;
                bool bad = false;
                // The value names once, not once per reply.
                static const std::wstring patient_name = L"patient", study_name = L"study",
                                          series_name = L"series", image_name = L"image";
                const bool studies = command == L"get study", series_level = command == L"get series",
                           image_level = command == L"get image";
                if (studies)
                    patients.reserve(values.size());
                // Decoding stops at the first bad value. Records decoded before it are kept, but
                // the closing reply is turned into an error.
                for (std::size_t i = 0; i < values.size() && !bad; ++i) {
                    fetch_reply_values_ahead(values, i);
                    const auto& reply = *values[i];
                    if (studies) {
                        // Each study-level reply carries a patient and a study. The study is
                        // linked under its patient, and only the patient goes into the list.
                        auto patient = decode_reply_item(reply, patient_name, 0, bad);
                        const auto study = bad ? nullptr : decode_reply_item(reply, study_name, 1, bad);
                        if (!bad && patient && study) {
                            study->set_parent(patient);
                            patients.push_back(std::static_pointer_cast<db::patient_base>(std::move(patient)));
                        }
                    } else if (series_level) {
                        if (auto s = decode_reply_item(reply, series_name, 2, bad); s && !bad)
                            series.push_back(std::move(s));
                    } else if (image_level) {
                        if (auto image = decode_reply_item(reply, image_name, 3, bad); image && !bad)
                            images.push_back(std::move(image));
                    }
                }
                if (bad) {
                    // A nonzero status that is already set is kept, while the error code and
                    // message are always overwritten.
                    if (closing->status == 0)
                        closing->status = 1;
                    closing->error_code = GEN_ERR_INTERNAL;
                    const char* key = command == L"get study"    ? "DB_VTDEF_ERROR_DECODE_STUDY"
                                      : command == L"get series" ? "DB_VTDEF_ERROR_DECODE_SERIES"
                                                                 : "DB_VTDEF_ERROR_DECODE_IMAGE";
                    closing->message = m_localisation ? (*m_localisation)[key] : std::wstring();
                }
                // Only the replies decoded here are removed. Any that were stored after the
                // closing reply stay for the next call.
                record->replies.erase(record->replies.begin(), end);
                // Only code 1234 closes the record. It leaves the queue, and its request is
                // cancelled at the connection once the lock is released. With 1235 the record
                // stays open for further replies.
                if (code == 1234) {
                    record->done = 1;
                    const auto n = get_source_node();
                    conn = n ? n->get_connection() : nullptr;
                    std::erase(m_requests, record);
                }
            }
        }
    }
    // The handlers run outside m_lock, because they may show dialogs or queue new requests.
    if (closing) {
        if (conn)
            conn->cancel_request(request_id, 0);
        int error = 0;
        const std::wstring source = closing->parameters().get_string(L"source", error);
        if (command == L"get study") {
            if (refresh)
                on_refresh_studies_found(patients, *closing);
            else
                show_search_result(patients, source, *closing, record);
            // The "conflict" flag of the closing reply concerns no node
            // kind of this system.
        } else if (command == L"get series") {
            if (refresh)
                on_refresh_series_found(*closing, series);
            else
                on_series_found(series, source, *closing, record);
        } else if (command == L"get image" && !refresh) {
            on_images_found(images, source, *closing, record);
        }
    }
    // A closed record frees a running slot, so the next queued request can start.
    if (code == 1234)
        start_queued_requests();
}

// ---- the study search ----

void ostudies_series_icons_view_type_wnd::search_studies(int start)
{
    const auto n = get_source_node();
    if (!n)
        return;
    // Every running search or lookup is abandoned before a new one starts. Calling with start 0
    // only stops them.
    cancel_all_requests();
    if (!start)
        return;
    clear_level(1);
    if (m_localisation)
        set_status_text((*m_localisation)["DB_VTDEF_STATUS_SEARCH_ST"], 0);
    auto request = std::make_unique<connection_request_base>(-1);
    request->command = L"get study";
    request->source_key = n->get_source_key();
    request->callback = &on_request_reply;
    request->owner = owner_reference();
    auto& p = request->parameters();
    p.set_char(L"study root", 1);
    p.set_string(L"source", n->get_source_uid());
    p.set_char(L"conflict", 1);
    p.set_int(L"limit", get_study_limit());
    // copy_filters_to_request returns nonzero when some filter narrows the search. With no filter,
    // on a node without operation 9, the user must confirm before the unrestricted search is
    // queued.
    const int restricts = copy_filters_to_request(p);
    const auto& app = get_application();
    const auto registry = app ? app->get_database_view_type_manager() : nullptr;
    if (registry && registry->get_global_filters() == 1)
        store_global_filters();
    if (!restricts && !n->supports_operation(9) && m_localisation) {
        const auto& t = *m_localisation;
        // Any answer except the first button drops the search. The rows have already been cleared
        // by then.
        if (show_message(t["DB_VTDEF_CONFIRM_SEARCH"], 0, t["GEN_CONTINUE"], t["GEN_CANCEL"], L"") != 1)
            return;
    }
    queue_request(std::move(request));
}

int ostudies_series_icons_view_type_wnd::renew_session()
{
    const auto n = get_source_node();
    // Returns 1 once the node accepts a sign-in. Returns 0 if the user declines, the sign-in ends
    // with state 4, or there is no node or text table.
    if (!n || !m_localisation)
        return 0;
    const auto& t = *m_localisation;
    if (show_message(t["GEN_DIAL_SESSION_EXPIRED_INFO"], 0, t["GEN_DIAL_SESSION_EXPIRED_BUT_SIGN"], t["GEN_CANCEL"],
                     L"") != 1)
        return 0;
    // The sign-in is retried for as long as the user asks. Each failure shows its own message, or,
    // when that is empty, one built from its status.
    for (;;) {
        const operation_result r = n->get_result_a(reinterpret_cast<std::intptr_t>(this), 1);
        if (r.state == 0)
            return 1;
        if (r.state == 4)
            return 0;
        const auto& app = get_application();
        const std::wstring details =
            r.message.empty() && app ? format_error_message(r.status, *app) : r.message;
        if (show_message_with_details(t["GEN_DIAL_SESSION_EXPIRED_MSG_FAIL"], details, 0, t["GEN_TRY_AGAIN"],
                                      t["GEN_CANCEL"], L"") != 1)
            return 0;
    }
}

void ostudies_series_icons_view_type_wnd::show_search_result(const std::vector<patient_pointer>& patients,
                                                             const std::wstring& source,
                                                             const connection_response_base& closing,
                                                             const search_info_pointer& info)
{
    // A sorted append has redrawn the rows already.
    bool redrawn = false;
    if (!patients.empty())
        redrawn = append_study_rows(patients, 1);
    else
        select_study_rows({});
    if (!redrawn)
        refresh_study_rows();
    // Builds a status entry for this source, naming the node when the node manager knows the uid.
    // The entry is stored under m_lock for update_status_line.
    const auto item = [&](const std::wstring& message) {
        auto e = std::make_shared<find_error>();
        e->state = closing.status;
        e->code = closing.error_code;
        e->message = message;
        e->source_uid = source;
        const auto& app = get_application();
        if (!source.empty() && app && app->get_node_manager())
            if (const auto n = app->get_node_manager()->find_node_by_source_uid(source, nullptr))
                e->source_name = n->get_name();
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        m_status_items.push_back(e);
    };
    if (closing.error_code == 0) {
        const int limit = get_study_limit();
        // Exactly as many studies as the limit means more may exist. For example, with a limit of
        // 500 and 500 patients returned, the warning is shown with 500.
        if (static_cast<int>(patients.size()) == limit && m_localisation)
            item(format_number((*m_localisation)["DB_VTDEF_STATUS_WARNING_STUDY_CNT"], limit));
    } else if (closing.error_code == GEN_ERR_INVALID_SESSION) {
        // An expired session resends the same request after sign-in, but only when the record was
        // closed. The request is moved out of the record, so it can be resent only once.
        if (info && info->done && renew_session() == 1 && info->request)
            queue_request(std::move(info->request));
    } else {
        item(closing.message);
    }
    update_status_line();
}

// ---- status line ----

void ostudies_series_icons_view_type_wnd::count_entities(int& studies, int& series, int& images, int& reports) const
{
    studies = get_study_row_count();
    series = images = reports = 0;
    // Each study's counts are summed, with the study fetch_distance rows ahead fetched in advance.
    // A null study row adds nothing.
    const std::vector<const db::study_base*> rows = studies_of_rows(m_study_rows);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i + fetch_distance < rows.size() && rows[i + fetch_distance])
            fetch_ahead(&rows[i + fetch_distance]->image_count);
        if (const db::study_base* s = rows[i]) {
            series += s->series_count;
            images += s->image_count;
            reports += s->report_count;
        }
    }
}

std::wstring ostudies_series_icons_view_type_wnd::format_counts()
{
    if (!m_localisation)
        return {};
    const auto& t = *m_localisation;
    int studies = 0, series = 0, images = 0, reports = 0;
    count_entities(studies, series, images, reports);
    // Any count below 2 uses the singular pattern, so both 0 and 1 read as singular. For example,
    // counts 1, 3, 40, 0 use single study, series, images and single report.
    return format_number(t[studies < 2 ? "DB_VTDEF_STATUS_SINGLE_STUDY" : "DB_VTDEF_STATUS_STUDIES"], studies) +
           format_number(t[series < 2 ? "DB_VTDEF_STATUS_SINGLE_SERIES" : "DB_VTDEF_STATUS_SERIES"], series) +
           format_number(t[images < 2 ? "DB_VTDEF_STATUS_SINGLE_IMAGE" : "DB_VTDEF_STATUS_IMAGES"], images) +
           format_number(t[reports < 2 ? "DB_VTDEF_STATUS_SINGLE_REPORT" : "DB_VTDEF_STATUS_REPORTS"], reports);
}

bool ostudies_series_icons_view_type_wnd::is_study_search_running()
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    for (const auto& r : m_requests)
        if (is_running(*r) && r->request && r->request->command == L"get study")
            return true;
    return false;
}

void ostudies_series_icons_view_type_wnd::show_counts_only()
{
    std::wstring text = format_counts();
    if (is_study_search_running() && m_localisation)
        text += (*m_localisation)["DB_VTDEF_STATUS_STILL_SEARCH"];
    set_status_text(text, 0);
}

void ostudies_series_icons_view_type_wnd::update_status_line()
{
    std::vector<std::shared_ptr<find_error>> items;
    std::shared_ptr<find_error> search_status;
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        items = m_status_items;
        search_status = m_search_status;
    }
    // With no stored failure and no search status, only the counts are shown, with no error text.
    if (items.empty() && !search_status) {
        show_counts_only();
        return;
    }
    const auto& app = get_application();
    if (!m_localisation || !app)
        return;
    const auto& t = *m_localisation;
    std::wstring message;
    // Entries are joined by " / ", each written as source " -> " text. An entry without a message
    // gets the text for its code. An entry with a nonzero code, or the search status, gets the
    // numbered error pattern before its message.
    const auto add = [&](const find_error& e, bool is_search_status) {
        if (!message.empty())
            message += L" / ";
        message += e.source_name.empty() ? e.source_uid : e.source_name;
        if (!message.empty())
            message += L" -> ";
        if (e.message.empty())
            message += format_error_message(e.code, *app);
        else if (e.code != 0 || is_search_status)
            message += format_number(t["DB_VTDEF_STATUS_ERROR"], e.code) + e.message;
        else
            message += e.message;
    };
    for (const auto& e : items)
        add(*e, false);
    if (search_status)
        add(*search_status, true);
    std::wstring line = format_counts() + L" / " + message;
    if (is_study_search_running())
        line += t["DB_VTDEF_STATUS_STILL_SEARCH"];
    set_status_text(line, 1);
}

// ---- rows ----

void ostudies_series_icons_view_type_wnd::clear_level(int level)
{
    // Level 1 clears studies, series and icons. Level 2 clears only the series list. Level 3
    // resets the icons, but only in icon mode 1.
    if (level == 1) {
        if (get_icon_mode() == 0)
            reset_icons();
        reset_icons();
        clear_study_rows();
        refresh_study_rows();
        m_series_rows.clear();
        refresh_series_rows();
    } else if (level == 2) {
        m_series_rows.clear();
        refresh_series_rows();
    } else if (level == 3) {
        if (get_icon_mode() == 1)
            reset_icons();
    }
    refresh_page_toolbar();
}

void ostudies_series_icons_view_type_wnd::clear_study_rows()
{
    if (m_study_rows.empty())
        return;
    // Rows are parked in m_released_rows instead of being freed here. The timer then releases
    // rows_released_per_tick of them per tick.
    if (m_released_rows.empty())
        m_released_rows.swap(m_study_rows);
    else
        m_released_rows.insert(m_released_rows.end(), std::make_move_iterator(m_study_rows.begin()),
                               std::make_move_iterator(m_study_rows.end()));
    m_study_rows.clear();
    // If the timer cannot be set, all parked rows are freed at once.
    if (!set_timer(release_timer_id, 0))
        release_emptied_rows(m_released_rows.size());
}

void ostudies_series_icons_view_type_wnd::on_timer(std::uint32_t timer_id)
{
    if (timer_id == release_timer_id)
        release_emptied_rows(rows_released_per_tick);
}

void ostudies_series_icons_view_type_wnd::release_emptied_rows(std::size_t count)
{
    // Drops the last count parked rows, or all of them when count is larger. For example, 1000
    // parked with count 300 keeps 700. When none are left, the timer stops and the storage is
    // shrunk.
    const std::size_t keep = m_released_rows.size() - std::min(count, m_released_rows.size());
    m_released_rows.resize(keep);
    if (keep == 0) {
        kill_timer(release_timer_id);
        m_released_rows.shrink_to_fit();
    }
    settle_heap();
}

bool ostudies_series_icons_view_type_wnd::append_study_rows(const std::vector<patient_pointer>& patients, int sort)
{
    // Null patients are skipped. The rows are sorted only for sort 1, with something added and a
    // nonzero study sort key, and the return value says whether that sort took place.
    m_study_rows.reserve(m_study_rows.size() + patients.size());
    for (const auto& p : patients)
        if (p)
            m_study_rows.push_back(p);
    int key = 0, direction = 1;
    get_sort_column(0, key, direction);
    if (sort == 1 && !patients.empty() && key != 0) {
        sort_study_rows(key, direction);
        return true;
    }
    return false;
}

void ostudies_series_icons_view_type_wnd::remove_study_rows(const std::vector<int>& rows)
{
    // Removing as many rows as exist is taken to mean removing all of them, without checking the
    // indexes.
    if (rows.size() == m_study_rows.size()) {
        m_study_rows.clear();
        select_study_rows({});
        on_study_selection_changed();
        refresh_study_rows();
        show_counts_only();
        return;
    }
    // Indexes outside the current rows are ignored.
    std::vector<char> removed(m_study_rows.size(), 0);
    for (int row : rows)
        if (row >= 0 && row < get_study_row_count())
            removed[std::size_t(row)] = 1;
    std::vector<patient_pointer> kept;
    for (std::size_t i = 0; i < m_study_rows.size(); ++i)
        if (!removed[i])
            kept.push_back(m_study_rows[i]);
    // If any index was out of range or repeated, fewer rows than requested would go, and the list
    // is left unchanged.
    if (kept.size() != m_study_rows.size() - rows.size())
        return;
    // The selection is saved by record before the rows change and restored afterwards, because row
    // indexes shift.
    record_list selected;
    get_selected_studies(selected);
    m_study_rows = std::move(kept);
    refresh_study_rows();
    show_counts_only();
    select_studies(selected);
    on_study_selection_changed();
}

} // namespace vemi
