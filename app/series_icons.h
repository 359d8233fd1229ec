#pragma once

#include <list>
#include <memory>
#include <mutex>
#include <string>

namespace vemi {

class application;
class connection_response_base;
class oapplication_thread_wnd;
class opened_series;

// The icons of opened series, fetched with "get icon" one request at a
// time.  A series' icon state moves 0 (not asked), 1 (queued), 2
// (requested), 3 (finished, with or without an icon).  GUI thread, but for
// on_icon_response, which hands the reply over under the icon lock and
// message 1242 of the application-thread window.
//
// Event 80 (series, 0): a requested icon's reply was handled.
class series_icon_requests
{
public:
    explicit series_icon_requests(application& app) : m_app(app) {}
    series_icon_requests(const series_icon_requests&) = delete;
    series_icon_requests& operator=(const series_icon_requests&) = delete;

    // Only for a series in state 0: no series record gives state 3; a
    // record whose has-icon flag is set queues the series (state 1) and
    // sends the next request; otherwise state 3.
    void request(const std::shared_ptr<opened_series>& series);
    // Sends the request of the first queued series while none is in flight.
    void send_next();
    // Applies the reply kept by on_icon_response to the series in flight,
    // raises 80 and sends the next request (message 1242).
    void take_response();
    // Closing: forgets the queue and the series in flight; with `reply`
    // also the kept reply.
    void forget(bool reply);

    bool is_busy() const { return m_busy; }
    std::size_t queued_count() const { return m_queue.size(); }

    void set_reply_window(const std::shared_ptr<oapplication_thread_wnd>& window);

    // The completion callback of "get icon" (any thread); answers 0.
    static int on_icon_response(const std::shared_ptr<application>& app, int request_number,
                                const std::wstring& additional_text, const std::weak_ptr<void>& owner,
                                const std::shared_ptr<connection_response_base>& response);
    void keep_response(const std::shared_ptr<connection_response_base>& response);

private:
    application& m_app;
    std::list<std::weak_ptr<opened_series>> m_queue;
    bool m_busy = false;
    std::weak_ptr<opened_series> m_current;

    mutable std::recursive_mutex m_lock;
    std::shared_ptr<connection_response_base> m_response;  // guarded by m_lock
    std::weak_ptr<oapplication_thread_wnd> m_window;        // guarded by m_lock
};

} // namespace vemi
