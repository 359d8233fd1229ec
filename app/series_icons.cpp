/*
 * Fetches series icons one request at a time. request queues a series whose record says it has an
 * icon, and send_next sends "get icon" for the first live queued series and marks it as in flight.
 * The reply arrives on any thread through on_icon_response, which keeps it under m_lock and posts
 * the icon-reply message to the window. take_response, on the GUI thread, applies the kept reply
 * to the series in flight, raises event 80 and calls send_next again, so m_busy and m_current
 * track at most one request.
 */
#include "app/series_icons.h"

#include "app/application_thread_wnd.h"
#include "app/oapplication.h"
#include "app/source_requests.h"
#include "core/managers/connection.h"
#include "core/runtime/operation_result.h"
#include "core/values/binary_property_value.h"
#include "db/items/records.h"
#include "entities/opened_series.h"
#include "sources/connection_response_base.h"

namespace vemi {

namespace {

constexpr int event_icon_done = 80;

constexpr std::int32_t icon_not_asked = opened_series::icon_none;
constexpr std::int32_t icon_queued = opened_series::icon_queued;
constexpr std::int32_t icon_requested = opened_series::icon_requested;
constexpr std::int32_t icon_finished = opened_series::icon_finished;

} // namespace

void series_icon_requests::request(const std::shared_ptr<opened_series>& series)
{
    // Any state other than not-asked returns at once, so a series is queued at most once and a
    // finished one is never asked again.
    if (!series || series->get_icon_state() != icon_not_asked)
        return;
    const auto record = series->get_record();
    if (!record) {
        series->set_icon_state(icon_finished);
        return;
    }
    if (record->has_reference_image) {
        series->set_icon_state(icon_queued);
        m_queue.push_back(series);
        send_next();
    } else {
        series->set_icon_state(icon_finished);
    }
}

void series_icon_requests::send_next()
{
    // Entries whose series has gone or is no longer in the queued state are dropped without a
    // request; the loop stops as soon as one request is out.
    while (!m_busy && !m_queue.empty()) {
        const std::shared_ptr<opened_series> series = m_queue.front().lock();
        m_queue.pop_front();
        if (!series || series->get_icon_state() != icon_queued)
            continue;
        const auto record = series->get_record();
        series_request_target target;
        // The has-icon flag is checked again at send time, and resolve_series_target must also
        // find the patient, study, series and source connection.
        if (record && record->has_reference_image && resolve_series_target(series, target)) {
            std::unique_ptr<connection_request_base> request = make_icon_request(target);
            request->callback = &series_icon_requests::on_icon_response;
            request->owner = m_app.shared_from_this();
            // send_request reports in `sent`; only status 0 counts as sent, and any other status
            // leaves m_busy false, so the series is marked finished below.
            operation_result sent{0, 0, {}};
            target.source_connection->send_request(nullptr, *request, sent);
            if (sent.status == 0) {
                series->set_icon_state(icon_requested);
                m_busy = true;
                m_current = series;
            }
        }
        // The loop runs only while m_busy is false, so m_busy still false here means this series
        // was not sent; state 3 keeps request() from queuing it again.
        if (!m_busy)
            series->set_icon_state(icon_finished);
    }
}

int series_icon_requests::on_icon_response(const std::shared_ptr<application>& app, int /*request_number*/,
                                           const std::wstring& /*additional_text*/,
                                           const std::weak_ptr<void>& /*owner*/,
                                           const std::shared_ptr<connection_response_base>& response)
{
    // The callback only stores the reply and posts a message; when the application is not an
    // oapplication, the reply is dropped.
    if (auto* o = dynamic_cast<oapplication*>(app.get()))
        o->get_series_icons().keep_response(response);
    return 0;
}

void series_icon_requests::keep_response(const std::shared_ptr<connection_response_base>& response)
{
    std::shared_ptr<oapplication_thread_wnd> window;
    {
        std::lock_guard lock(m_lock);
        // A newer reply replaces one not yet taken; the window is read under the same lock because
        // set_reply_window may change it from another thread.
        m_response = response;
        window = m_window.lock();
    }
    if (window)
        window->post(message_icon_reply, 0);
}

void series_icon_requests::take_response()
{
    std::shared_ptr<connection_response_base> response;
    {
        std::lock_guard lock(m_lock);
        response.swap(m_response);
    }
    // A series that has gone or has left state 2, for example after forget, gets no icon and no
    // event, yet m_busy is still cleared below so the queue moves on.
    const std::shared_ptr<opened_series> series = m_current.lock();
    if (series && series->get_icon_state() == icon_requested) {
        if (response && response->status == 0) {
            int error = 0;
            const std::shared_ptr<binary_property_value> icon =
                response->parameters().get_binary_value(L"icon", error, nullptr);
            if (!error && icon && icon->count() != 0)
                series->set_icon_data(std::move(icon->bytes()));
        }
        series->set_icon_state(icon_finished);
        m_app.broadcast(event_icon_done, reinterpret_cast<std::intptr_t>(series.get()), 0);
    }
    m_busy = false;
    send_next();
}

void series_icon_requests::forget(bool reply)
{
    // m_busy is left as it is: the take_response of a reply still due clears it, and because
    // m_current is reset it touches no series.
    m_queue.clear();
    m_current.reset();
    if (reply) {
        std::lock_guard lock(m_lock);
        m_response.reset();
    }
}

void series_icon_requests::set_reply_window(const std::shared_ptr<oapplication_thread_wnd>& window)
{
    std::lock_guard lock(m_lock);
    m_window = window;
}

} // namespace vemi
