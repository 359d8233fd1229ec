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
class opened_image;

// The MPEG streams of opened images whose DICOM file expects its video as
// a stream: "get mpeg stream" requests, at most 4 at a time.  The queue
// operations run on the GUI thread; on_mpeg_stream_response runs on the
// source's worker and feeds the file under the same lock.
class mpeg_stream_scheduler
{
public:
    static constexpr std::size_t max_active = 4;

    struct entry
    {
        std::weak_ptr<opened_image> image;
        std::weak_ptr<node> source_node;
        std::int32_t request_number = -1;
    };

    mpeg_stream_scheduler() = default;
    mpeg_stream_scheduler(const mpeg_stream_scheduler&) = delete;
    mpeg_stream_scheduler& operator=(const mpeg_stream_scheduler&) = delete;

    // Appends the image when it does not wait yet and its file opens its
    // receiving stream; `start` not 0 then calls start().
    void add(const std::shared_ptr<opened_image>& image, int start);
    // Takes the image (and gone images) out of the waiting list, closing
    // the image's stream with success.
    void remove(const std::shared_ptr<opened_image>& image, int start);
    // Sends requests for waiting images while fewer than 4 run; an image
    // that cannot be sent has its stream closed with state 1, code 1.
    void start();
    // Closing: empties the waiting list, cancels every running request
    // whose node is alive, empties the active list.
    void stop_all();

    std::size_t waiting_count() const;
    std::size_t active_count() const;

    // The completion callback of "get mpeg stream".  Worker thread; answers
    // 1.
    static int on_mpeg_stream_response(const std::shared_ptr<application>& app, int request_number,
                                       const std::wstring& additional_text, const std::weak_ptr<void>& owner,
                                       const std::shared_ptr<connection_response_base>& response);

    // What on_mpeg_stream_response does once it found the scheduler.
    void apply_response(int request_number, const std::shared_ptr<node>& source_node,
                        connection_response_base& response);

private:
    mutable std::recursive_mutex m_lock;
    std::list<std::shared_ptr<entry>> m_waiting; // guarded by m_lock
    std::list<std::shared_ptr<entry>> m_active;  // guarded by m_lock
};

} // namespace vemi
