#pragma once

// A worker that decodes streamed images (decode_streamed_image) one job per
// message.  A job is the pair (owner, image), both held weakly: the image is
// the opened image to decode, the owner what the caller associates with it
// (the opened series), handed back with the result.

#include "core/runtime/thread.h"

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>

namespace vemi {

class object;
class opened_image;

namespace graphics {

class decoded_image_receiver;

class stream_decoder_thread : public core::thread
{
public:
    // The message a queued job posts to the thread: (id, wparam).
    static constexpr int decode_message_id = 10;
    static constexpr std::intptr_t decode_message_value = 1234;

    // `receiver` gets every decoded image (none: results are only loaded).
    stream_decoder_thread(std::shared_ptr<application> app, std::weak_ptr<decoded_image_receiver> receiver);
    // Queued jobs are dropped unprocessed.
    ~stream_decoder_thread() override;

    // Drops the queued jobs (a decoding under way ends first), then stops
    // the worker.
    void stop() override;

    // Any thread.  Priority 0 appends the job to the normal queue, 1 to the
    // high queue, any other value puts it at the front of the high queue;
    // then posts the decode message.  1 when the message was posted.
    int enqueue_decode(const std::shared_ptr<object>& owner, const std::shared_ptr<opened_image>& image,
                       int priority);

    // On the worker: the decode message takes one job (high queue first,
    // oldest first within a queue) and decodes it; other messages are
    // ignored.
    void on_message(int id, std::intptr_t wparam, std::intptr_t lparam) override;

    // Queued jobs (tests and diagnostics).
    std::size_t queued_jobs() const;

private:
    struct job
    {
        std::weak_ptr<object> owner;
        std::weak_ptr<opened_image> image;
    };

    void drop_jobs();
    // Takes the next job; false when both queues are empty.
    bool take_job(job& out);
    void decode(const std::shared_ptr<object>& owner, const std::shared_ptr<opened_image>& image);

    std::weak_ptr<decoded_image_receiver> m_receiver;
    mutable std::recursive_mutex m_queue_lock;
    std::list<job> m_normal; // guarded by m_queue_lock
    std::list<job> m_high;   // guarded by m_queue_lock
};

} // namespace graphics
} // namespace vemi
