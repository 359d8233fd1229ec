#pragma once

#include "gui/wnd.h"

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>

namespace vemi {

class series_download_scheduler;
struct series_download_record;
struct series_download_end_record;

// Messages posted to the application-thread window (first word; the second
// is 0).
constexpr std::uintptr_t message_download_record = 1234;
constexpr std::uintptr_t message_download_end = 1235;
constexpr std::uintptr_t message_icon_reply = 1242;

// The hidden window through which the replies of the sources to series
// downloads and icon requests reach the GUI thread: a reply handler queues
// a record (any thread), then posts the queue's message; on_post (GUI
// thread) applies one record per message, in arrival order.
//
// Events: 2704 (series, image) an image stored; 2705 (series, 0) a download
// ended; 2706 (series, image) a later part of a streamed image arrived (an
// answer 1 makes its decoding high priority).
class oapplication_thread_wnd : public wnd
{
public:
    // `app` and `downloads` outlive the window (the application owns it and
    // is not held by it); `take_icon_reply` runs for message 1242.
    oapplication_thread_wnd(application& app, series_download_scheduler& downloads,
                            std::function<void()> take_icon_reply);
    ~oapplication_thread_wnd() override;

    // Append a record to its queue under the window's lock.  Any thread; the
    // caller then posts the queue's message.
    void queue_download_record(std::unique_ptr<series_download_record> record);
    void queue_download_end_record(std::unique_ptr<series_download_end_record> record);
    std::size_t queued_record_count() const;

    void on_post(std::uintptr_t message, std::intptr_t argument) override;
    // Discards every queued record (their temporary properties files are
    // deleted).
    void on_destroy() override;

private:
    void apply_download_record();
    void apply_download_end_record();
    // Deletes the record's properties file when it is one of the program's
    // temporary files.
    void discard(series_download_record& record) const;

    application& m_app;
    series_download_scheduler& m_downloads;
    std::function<void()> m_take_icon_reply;
    mutable std::recursive_mutex m_lock;
    std::list<std::unique_ptr<series_download_record>> m_records;         // guarded by m_lock
    std::list<std::unique_ptr<series_download_end_record>> m_end_records; // guarded by m_lock
};

} // namespace vemi
