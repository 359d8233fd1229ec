#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace vemi {
class application;
class dicom_image;
class opened_image;
}

namespace vemi::graphics {
class renderer;
}

namespace vemi::viewer {

class ocontainer_wnd;

// What the preload thread made for one renderer.  The controller's
// on_renderer_ready receives its address as the record, on the GUI thread.
struct preload_result
{
    std::weak_ptr<graphics::renderer> renderer;
    // The opened image that was decoded: the result belongs to the renderer
    // only while it still shows this image.
    std::shared_ptr<opened_image> source;
    // Frame 0, empty when nothing was decoded.
    std::shared_ptr<dicom_image> data;
    // The frame state for the image item: 0 decoded, 1 nothing decoded (also
    // when no decode was tried).
    int frame_state = 1;
};

class container_preload_worker;

// Decodes frame 0 of images ahead for one image container, one image per
// worker, on a pool of `core::thread` workers started as requests need them
// (up to the limit given at construction).
//
// The GUI thread submits {renderer, opened image} pairs; each wakes one
// idle worker with `preload_message` (parameter `preload_parameter`), which
// takes the oldest request waiting.  A worker touches no GUI object: of
// each pair it locks nothing but the opened image, whose get_size and
// create_image(0) guard themselves, and a request whose renderer is gone is
// not decoded (its result carries no data).  The results reach the
// container through post_controller_job in the order the requests were
// submitted, whatever worker ends first; on the GUI thread each job passes
// its result to the container's controller (on_renderer_ready, record = the
// preload_result).  Images larger than the limits, or whose size is unknown
// or 0, are not decoded: their result carries no data.
//
// Memory: at most one request per worker is taken, and results that wait
// for an earlier one are held here; the owner keeps no more requests out
// than the worker limit, so both stay within that limit.
//
// The owner keeps each submitted opened image alive until its result is
// back (or the pool stopped), so a worker never lets the last reference go,
// and calls stop before it lets the pool or its container go.
class container_preload_thread final
{
public:
    static constexpr int preload_message = 10;
    static constexpr std::intptr_t preload_parameter = 1234;
    // The largest image decoded ahead for a 2D container (columns x rows).
    static constexpr int max_columns_2d = 1920;
    static constexpr int max_rows_2d = 1080;
    // The largest image decoded ahead for a mammography container.
    static constexpr int max_columns_mammography = 1024;
    static constexpr int max_rows_mammography = 1024;
    // The most workers of one container.
    static constexpr int max_workers = 8;

    // `workers`: the most workers started (at least 1).
    container_preload_thread(std::shared_ptr<application> app, const std::shared_ptr<ocontainer_wnd>& container,
                             int max_columns, int max_rows, int workers);
    ~container_preload_thread();
    container_preload_thread(const container_preload_thread&) = delete;
    container_preload_thread& operator=(const container_preload_thread&) = delete;

    // The workers a container's preload uses when nothing else is set: the
    // cores this process may use but one, which the GUI thread keeps for the
    // images shown, at least 1 and at most max_workers.
    static int default_worker_count();

    // GUI thread: queues a request and wakes a worker for it.  False (and
    // nothing queued) for an empty renderer or image, after stop, or when no
    // worker takes the message.
    bool submit(const std::shared_ptr<graphics::renderer>& r, const std::shared_ptr<opened_image>& source);
    // GUI thread: ends the workers.  Requests not taken yet are dropped, a
    // decode under way ends, and no result is posted once stop returns.
    void stop();
    // Requests submitted and not yet taken by a worker.
    std::size_t get_queue_size() const;
    // The workers started so far, and the most that may be.
    int get_worker_count() const;
    int get_worker_limit() const { return m_worker_limit; }

    // Worker: takes the oldest request, decodes it (nothing when its
    // renderer is gone) and posts every result whose turn has come.
    void run_one(const container_preload_worker* worker);

    // The decode of one request within the limits (any thread).
    static preload_result decode(const std::weak_ptr<graphics::renderer>& r,
                                 const std::shared_ptr<opened_image>& source, int max_columns, int max_rows);

private:
    struct request
    {
        std::weak_ptr<graphics::renderer> renderer;
        std::shared_ptr<opened_image> source;
        std::uint64_t sequence = 0;
    };
    struct worker_slot
    {
        std::shared_ptr<container_preload_worker> worker;
        int assigned = 0; // messages posted and not handled yet
    };

    // Under m_lock: posts to `container` the results from m_next_post on
    // that are done, in turn.
    void post_finished_in_order(ocontainer_wnd& container);
    // Under m_lock: the worker to wake for one more request (started when
    // every started one has work and the limit allows); null when none.
    worker_slot* choose_worker();

    std::shared_ptr<application> m_application;
    std::weak_ptr<ocontainer_wnd> m_container;
    const int m_max_columns;
    const int m_max_rows;
    const int m_worker_limit;
    mutable std::mutex m_lock;
    // All guarded by m_lock:
    std::deque<request> m_queue;
    std::vector<worker_slot> m_workers;
    std::map<std::uint64_t, std::shared_ptr<preload_result>> m_finished;
    std::uint64_t m_next_sequence = 0;
    std::uint64_t m_next_post = 0;
    bool m_stopped = false;
};

} // namespace vemi::viewer
