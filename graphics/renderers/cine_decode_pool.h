#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace vemi {
class dicom_image;
class opened_image;
} // namespace vemi

namespace vemi::graphics {

// The frames one cine buffering asks of a decode pool, handed out in their
// order, and the frames decoded for it.  Thread-safe: the pool's workers and
// the decoder that owns it meet under m_lock.  While a frame is being
// decoded (busy) the owner keeps the opened image alive; once stopped, no
// frame is handed out any more.
class cine_decode_job
{
public:
    using decoded_frame = std::pair<int, std::shared_ptr<dicom_image>>;

    // `source` must outlive every decode of the job: its owner calls stop
    // before it lets the image go.
    cine_decode_job(opened_image& source, std::vector<int> frames);

    // Decodes the next frame waiting, on the calling thread; false when none
    // is left or the job is stopped.
    bool run_one();
    // Moves the frames decoded so far to `out`; with `wait`, first waits
    // until one is there, unless every frame has been collected.  Answers
    // the frames still to come.
    std::size_t collect(std::vector<decoded_frame>& out, bool wait);
    // Hands out no frame any more and waits for the decodes under way.  The
    // frames decoded and not collected are moved to `dropped`, so that they
    // are let go by the caller, not by a worker.
    void stop(std::vector<decoded_frame>& dropped);
    // Whether a frame waits to be handed out.
    bool has_waiting() const;

private:
    friend class cine_decode_pool;
    // The next frame to decode, counted as busy; false when none is left or
    // the job is stopped.
    bool take(int& frame);
    // Decodes `frame`, taken before, and keeps it for collect.
    void decode(int frame);

    opened_image& m_source;
    mutable std::mutex m_lock;
    std::condition_variable m_changed; // a frame decoded
    // All guarded by m_lock:
    std::vector<int> m_frames;            // in the order they are handed out
    std::size_t m_next = 0;               // the next frame of m_frames to hand out
    std::size_t m_outstanding = 0;        // handed out or waiting, not collected
    std::size_t m_busy = 0;               // being decoded now
    std::vector<decoded_frame> m_decoded; // decoded, not collected
    bool m_stopped = false;
};

// A bounded set of decode workers shared by every cine buffering of the
// process: however many boxes play at once, at most max_workers threads
// (0: as many as the cores the process may use when a job comes) decode, taking one frame at a time from the jobs in turn (each job's
// frames in their order).  A worker is started when a job comes and there
// are fewer workers than frames waiting, and ends when no frame waits.
// When a thread cannot be started the pool goes on with the workers it has;
// with none, serving() is false and the caller decodes (see
// cine_frame_decoder).  Thread-safe.
class cine_decode_pool
{
public:
    // A worker's body, run on a thread of its own.
    using thread_body = std::function<void()>;
    // Starts a thread running the body, detached; throws when it cannot.
    using thread_starter = std::function<void(thread_body)>;

    explicit cine_decode_pool(std::size_t max_workers, thread_starter starter = {});
    // Waits for the workers to end; the jobs are withdrawn before.
    ~cine_decode_pool();
    cine_decode_pool(const cine_decode_pool&) = delete;
    cine_decode_pool& operator=(const cine_decode_pool&) = delete;

    // The pool of the process, sized by the cores it may use at each job
    // (a process moved to other cores takes as many workers as it has).  Never
    // destroyed: its workers may still end while the process exits.
    static cine_decode_pool& shared();

    // Queues the frames of `job` and starts workers for them.
    void submit(const std::shared_ptr<cine_decode_job>& job);
    // Takes `job` out of the queue (its frames handed out stay with it).
    void withdraw(const std::shared_ptr<cine_decode_job>& job);
    // Whether a worker runs (and so serves every job queued).
    bool serving() const;
    // The workers running now and the most that ever ran at once.
    std::size_t worker_count() const;
    std::size_t peak_worker_count() const;

private:
    void work();

    const std::size_t m_max_workers;
    const thread_starter m_starter;
    mutable std::mutex m_lock;
    std::condition_variable m_ended; // a worker ended
    // All guarded by m_lock:
    std::deque<std::shared_ptr<cine_decode_job>> m_queue; // jobs with frames waiting, served in turn
    std::size_t m_workers = 0;
    std::size_t m_peak = 0;
};

} // namespace vemi::graphics
