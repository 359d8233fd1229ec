#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>

namespace vemi {

class application;
class connection_response_base;
class node;
class oapplication_thread_wnd;
class opened_series;

// The application's series downloads: series wait in queue order and run as
// "transfer" requests to their source, never more at a time than the limit.
// The images that the sources send back become opened images on the
// source's worker thread (on_transfer_response) and reach the GUI thread
// through the application-thread window.
//
// Threads: the queue operations, start and the priorities run on the GUI
// thread; both lists sit under one recursive lock, which the window takes
// to match its records.  on_transfer_response runs on a source's worker and
// touches neither list.
class series_download_scheduler
{
public:
    // One queued or running download.
    struct entry
    {
        std::weak_ptr<opened_series> series;
        std::weak_ptr<node> source_node; // stored when the request is sent
        std::int32_t request_number = -1;
    };

    series_download_scheduler() = default;
    series_download_scheduler(const series_download_scheduler&) = delete;
    series_download_scheduler& operator=(const series_download_scheduler&) = delete;

    // Appends the series unless it waits already (series that have gone
    // leave the list meanwhile); `start` not 0 then calls start().
    void add(const std::shared_ptr<opened_series>& series, int start);
    // Takes the series and the gone series out of the waiting list.
    void remove(const std::shared_ptr<opened_series>& series, int start);
    // Sends "transfer" for the first waiting series while fewer downloads
    // than the limit run; a series that cannot be sent gets state 1.
    void start();
    // The most downloads at a time; 0: no limit.  Negative values are
    // ignored.
    void set_limit(int limit);
    int get_limit() const;
    // Sends "load image priority" to the source of the series' running
    // download (nothing when it does not run or has no request number).
    void set_image_load_priority(const std::shared_ptr<opened_series>& series,
                                 const std::list<std::int32_t>& indexes);
    // Cancels the running download of the series through its source's
    // connection (the entry stays until its end arrives).
    void cancel(const opened_series& series);

    // The series of the running download with this request number whose
    // source node is `source_node` (alive); empty when none.  With `erase`
    // the entry leaves the active list.  `found` tells whether an entry
    // matched (its series may have gone).
    std::shared_ptr<opened_series> find_active(std::int32_t request_number, const std::shared_ptr<node>& source_node,
                                               bool erase, bool* found = nullptr);

    // Empties both lists (closing).
    void clear();
    std::size_t waiting_count() const;
    std::size_t active_count() const;

    // The window that receives the records of on_transfer_response (none:
    // the records are not made).  Any thread.
    void set_record_window(const std::shared_ptr<oapplication_thread_wnd>& window);
    std::shared_ptr<oapplication_thread_wnd> get_record_window() const;

    // The completion callback of "transfer": one response per image (status
    // 5), then the final one.  Source worker thread; answers 1.
    static int on_transfer_response(const std::shared_ptr<application>& app, int request_number,
                                    const std::wstring& additional_text, const std::weak_ptr<void>& owner,
                                    const std::shared_ptr<connection_response_base>& response);

private:
    void start_locked();

    mutable std::recursive_mutex m_lock;
    std::list<std::shared_ptr<entry>> m_waiting; // guarded by m_lock
    std::list<std::shared_ptr<entry>> m_active;  // guarded by m_lock
    int m_limit = 4;                             // guarded by m_lock

    mutable std::mutex m_window_lock;
    std::weak_ptr<oapplication_thread_wnd> m_window; // guarded by m_window_lock
};

} // namespace vemi
