#pragma once

#include <functional>
#include <memory>

namespace vemi {

class application;
class object;
class opened_image;
class ographic_thread_wnd;

namespace graphics {

// One thread of the graphic manager's stream decoder pool, as the manager
// drives it: started once at construction, given jobs round robin, stopped
// (quit and joined) at destruction.  The decoder layer implements it.
class stream_decode_worker
{
public:
    virtual ~stream_decode_worker() = default;
    virtual bool start() = 0;
    virtual void stop() = 0;
    // Any thread: queues the decode of `image`'s received parts (priority 0
    // normal, 1 high, other values ahead of everything).
    virtual void enqueue_decode(const std::weak_ptr<object>& owner, const std::weak_ptr<opened_image>& image,
                                int priority) = 0;
};

// Makes a worker for the application that posts its results to `window`.
using stream_decode_worker_factory = std::function<std::shared_ptr<stream_decode_worker>(
    const std::shared_ptr<application>& app, const std::weak_ptr<ographic_thread_wnd>& window)>;

} // namespace graphics
} // namespace vemi
