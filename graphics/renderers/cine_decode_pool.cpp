/*
 * Runs cine frame decodes on a bounded set of detached worker threads shared by several jobs. A
 * cine_decode_job holds a frame list with a cursor. take moves the cursor and counts the frame as
 * busy; decode stores the result and wakes collect or stop. The pool keeps a round-robin queue of
 * jobs. submit queues a job and starts workers, up to the limit and to the frames waiting. Each
 * worker takes one frame from the front job, requeues the job if more frames wait, decodes outside
 * the pool lock, and ends when no queued job has a frame to give. The pool lock is taken before a
 * job's lock and never while holding one.
 */
#include "graphics/renderers/cine_decode_pool.h"

#include "core/runtime/thread.h"
#include "dicom/image/dicom_image.h"
#include "entities/opened_image.h"

#include <algorithm>
#include <thread>

namespace vemi::graphics {

namespace {

// Frame `frame` of `source`; empty when it cannot be decoded.
std::shared_ptr<dicom_image> decode_cine_frame(opened_image& source, int frame)
{
    // Any exception from decoding becomes an empty frame, so the worker survives and the frame
    // still reaches collect.
    try {
        // complete and result are filled by create_image and not read here.
        int complete = 1;
        operation_result result;
        return source.create_image(frame, &complete, &result);
    }
    catch (...) {
        return nullptr;
    }
}

} // namespace

cine_decode_job::cine_decode_job(opened_image& source, std::vector<int> frames)
    : m_source(source), m_frames(std::move(frames))
{
    // Every frame starts outstanding; collect subtracts only what it hands over.
    m_outstanding = m_frames.size();
}

bool cine_decode_job::take(int& frame)
{
    std::lock_guard lock(m_lock);
    if (m_stopped || m_next >= m_frames.size())
        return false;
    frame = m_frames[m_next++];
    ++m_busy;
    return true;
}

bool cine_decode_job::has_waiting() const
{
    std::lock_guard lock(m_lock);
    return !m_stopped && m_next < m_frames.size();
}

void cine_decode_job::decode(int frame)
{
    std::shared_ptr<dicom_image> data = decode_cine_frame(m_source, frame);
    {
        std::lock_guard lock(m_lock);
        m_decoded.emplace_back(frame, std::move(data));
        --m_busy;
    }
    // The job is held by whoever decodes it: waking its owner cannot free it.
    m_changed.notify_all();
}

bool cine_decode_job::run_one()
{
    int frame = 0;
    if (!take(frame))
        return false;
    decode(frame);
    return true;
}

std::size_t cine_decode_job::collect(std::vector<decoded_frame>& out, bool wait)
{
    std::unique_lock lock(m_lock);
    // With no frame outstanding it returns at once instead of blocking. For example, after all
    // frames were collected it answers 0 without waiting.
    if (wait && m_outstanding > 0)
        m_changed.wait(lock, [this] { return !m_decoded.empty(); });
    m_outstanding -= m_decoded.size();
    for (decoded_frame& f : m_decoded)
        out.push_back(std::move(f));
    m_decoded.clear();
    return m_outstanding;
}

void cine_decode_job::stop(std::vector<decoded_frame>& dropped)
{
    std::unique_lock lock(m_lock);
    m_stopped = true;
    // Every taken frame finishes first, so no worker still reads m_source once stop returns.
    m_changed.wait(lock, [this] { return m_busy == 0; });
    for (decoded_frame& f : m_decoded)
        dropped.push_back(std::move(f));
    m_decoded.clear();
}

cine_decode_pool::cine_decode_pool(std::size_t max_workers, thread_starter starter)
    : m_max_workers(max_workers),
      m_starter(starter ? std::move(starter) : [](thread_body body) { std::thread(std::move(body)).detach(); })
{
}

cine_decode_pool::~cine_decode_pool()
{
    std::unique_lock lock(m_lock);
    m_queue.clear();
    m_ended.wait(lock, [this] { return m_workers == 0; });
}

cine_decode_pool& cine_decode_pool::shared()
{
    // Allocated and never deleted, so the destructor, which waits for the workers, never runs at
    // process exit.
    static cine_decode_pool* const pool = new cine_decode_pool(0);
    return *pool;
}

void cine_decode_pool::submit(const std::shared_ptr<cine_decode_job>& job)
{
    std::lock_guard lock(m_lock);
    if (!job || !job->has_waiting())
        return;
    m_queue.push_back(job);
    std::size_t waiting = 0;
    for (const auto& queued : m_queue) {
        std::lock_guard job_lock(queued->m_lock);
        // Counts the frames not yet handed out across the queued jobs. For example, with one job
        // of 3 waiting frames, 1 worker running and a limit of 8, two more workers are started.
        waiting += queued->m_frames.size() - queued->m_next;
    }
    const std::size_t most =
        m_max_workers ? m_max_workers : std::size_t(std::max(1, core::usable_cores()));
    while (m_workers < most && m_workers < waiting) {
        // Counted before the thread starts; the worker's decrement cannot run until submit
        // releases m_lock.
        ++m_workers;
        try {
            m_starter([this] { work(); });
        }
        catch (...) {
            // No thread to be had now: the workers running serve the job,
            // or, with none, its decoder decodes on its own thread.
            --m_workers;
            break;
        }
        m_peak = std::max(m_peak, m_workers);
    }
}

void cine_decode_pool::withdraw(const std::shared_ptr<cine_decode_job>& job)
{
    std::lock_guard lock(m_lock);
    // A worker already decoding holds its own shared_ptr to the job, so withdrawing does not free
    // it.
    m_queue.erase(std::remove(m_queue.begin(), m_queue.end(), job), m_queue.end());
}

bool cine_decode_pool::serving() const
{
    std::lock_guard lock(m_lock);
    return m_workers > 0;
}

std::size_t cine_decode_pool::worker_count() const
{
    std::lock_guard lock(m_lock);
    return m_workers;
}

std::size_t cine_decode_pool::peak_worker_count() const
{
    std::lock_guard lock(m_lock);
    return m_peak;
}

void cine_decode_pool::work()
{
    for (;;) {
        std::shared_ptr<cine_decode_job> job;
        int frame = 0;
        {
            std::lock_guard lock(m_lock);
            while (!m_queue.empty() && !job) {
                std::shared_ptr<cine_decode_job> next = std::move(m_queue.front());
                m_queue.pop_front();
                // take fails for a stopped or exhausted job, and that job is dropped without being
                // requeued.
                if (!next->take(frame))
                    continue; // stopped or all handed out: it leaves the queue
                // The jobs take turns, a frame each.
                if (next->has_waiting())
                    m_queue.push_back(next);
                job = std::move(next);
            }
            if (!job) {
                // The pool may be destroyed once the lock is let go.
                --m_workers;
                m_ended.notify_all();
                return;
            }
        }
        // Decodes without the pool lock, so the other workers keep taking frames. The local
        // shared_ptr keeps the job alive even after withdraw.
        job->decode(frame);
    }
}

} // namespace vemi::graphics
