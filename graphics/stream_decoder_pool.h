#pragma once

// The graphic manager's pool of stream decoder threads: jobs go round the
// threads in turn.  Thread-safe.

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace vemi {

class application;
class object;
class opened_image;

namespace graphics {

class decoded_image_receiver;
class stream_decoder_thread;

class stream_decoder_pool
{
public:
    stream_decoder_pool();
    // Stops the threads (queued jobs are dropped).
    ~stream_decoder_pool();
    stream_decoder_pool(const stream_decoder_pool&) = delete;
    stream_decoder_pool& operator=(const stream_decoder_pool&) = delete;

    // Makes and starts `count` threads (clamped to 1..4; threads running
    // already are stopped first).  Decoded images go to `receiver`.
    void start(const std::shared_ptr<application>& app, int count,
               const std::weak_ptr<decoded_image_receiver>& receiver);
    // Stops and drops every thread; jobs still queued are dropped.
    void stop();

    // Gives the job to the next thread in turn (see
    // stream_decoder_thread::enqueue_decode for `priority`).  1 when queued;
    // 0 when no thread runs.
    int queue_stream_decode(const std::shared_ptr<object>& owner, const std::shared_ptr<opened_image>& image,
                            int priority);

    std::size_t thread_count() const;

private:
    mutable std::mutex m_lock;
    std::vector<std::shared_ptr<stream_decoder_thread>> m_threads; // guarded by m_lock
    std::size_t m_next_thread = 0;                                   // guarded by m_lock
};

} // namespace graphics
} // namespace vemi
