/*
 * Keeps the decoder threads in a vector guarded by one mutex and hands jobs to them in turn
 * through a rotating index. start replaces the whole set and stop empties it; while the set is
 * empty, queue_stream_decode answers 0.
 */
#include "graphics/stream_decoder_pool.h"

#include "graphics/stream_decoder_thread.h"

#include <algorithm>

namespace vemi::graphics {

stream_decoder_pool::stream_decoder_pool() = default;

stream_decoder_pool::~stream_decoder_pool()
{
    stop();
}

void stream_decoder_pool::start(const std::shared_ptr<application>& app, int count,
                                const std::weak_ptr<decoded_image_receiver>& receiver)
{
    stop();
    // Threads are made and started outside the lock; count 0 gives one thread and count 9 gives
    // four.
    std::vector<std::shared_ptr<stream_decoder_thread>> threads;
    for (int k = 0; k < std::clamp(count, 1, 4); ++k) {
        auto worker = std::make_shared<stream_decoder_thread>(app, receiver);
        worker->start();
        threads.push_back(std::move(worker));
    }
    std::lock_guard guard(m_lock);
    m_threads = std::move(threads);
    m_next_thread = 0;
}

void stream_decoder_pool::stop()
{
    std::vector<std::shared_ptr<stream_decoder_thread>> threads;
    {
        std::lock_guard guard(m_lock);
        // Swapping under the lock empties the pool at once, so new jobs are refused while the old
        // threads stop.
        threads.swap(m_threads);
        m_next_thread = 0;
    }
    // Stopped outside the lock: a worker may be queueing through the pool.
    for (const auto& worker : threads)
        worker->stop();
}

int stream_decoder_pool::queue_stream_decode(const std::shared_ptr<object>& owner,
                                             const std::shared_ptr<opened_image>& image, int priority)
{
    std::shared_ptr<stream_decoder_thread> worker;
    {
        std::lock_guard guard(m_lock);
        if (m_threads.empty())
            return 0;
        // With 3 threads, jobs go to threads 0, 1, 2, 0 and so on. The chosen worker is copied out
        // so that enqueue_decode runs outside the lock.
        worker = m_threads[m_next_thread];
        m_next_thread = (m_next_thread + 1) % m_threads.size();
    }
    worker->enqueue_decode(owner, image, priority);
    return 1;
}

std::size_t stream_decoder_pool::thread_count() const
{
    std::lock_guard guard(m_lock);
    return m_threads.size();
}

} // namespace vemi::graphics
