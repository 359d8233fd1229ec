#include "viewer/container/controllers/container_preload_thread.h"

#include "core/runtime/thread.h"

#include "dicom/image/dicom_image.h"
#include "entities/opened_image.h"
#include "graphics/containers/container_controller.h"
#include "graphics/renderer.h"
#include "viewer/container/ocontainer_wnd.h"

#include <algorithm>

namespace vemi::viewer {

// One worker of a container's preload: each `preload_message` runs one
// request of its pool.
class container_preload_worker final : public core::thread
{
public:
    container_preload_worker(std::shared_ptr<application> app, container_preload_thread& pool)
        : core::thread(std::move(app)), m_pool(pool)
    {
    }
    ~container_preload_worker() override { stop(); }

    void on_message(int id, std::intptr_t wparam, std::intptr_t /*lparam*/) override
    {
        if (id == container_preload_thread::preload_message && wparam == container_preload_thread::preload_parameter)
            m_pool.run_one(this);
    }

private:
    container_preload_thread& m_pool;
};

container_preload_thread::container_preload_thread(std::shared_ptr<application> app,
                                                   const std::shared_ptr<ocontainer_wnd>& container, int max_columns,
                                                   int max_rows, int workers)
    : m_application(std::move(app)), m_container(container), m_max_columns(max_columns), m_max_rows(max_rows),
      m_worker_limit(std::max(1, workers))
{
}

container_preload_thread::~container_preload_thread()
{
    // The workers run run_one of this object: they end before the members go.
    stop();
}

int container_preload_thread::default_worker_count()
{
    return std::clamp(core::usable_cores() - 1, 1, max_workers);
}

container_preload_thread::worker_slot* container_preload_thread::choose_worker()
{
    worker_slot* least = nullptr;
    for (auto& slot : m_workers)
        if (!least || slot.assigned < least->assigned)
            least = &slot;
    if (least && least->assigned == 0)
        return least;
    if (int(m_workers.size()) < m_worker_limit) {
        auto worker = std::make_shared<container_preload_worker>(m_application, *this);
        if (worker->start()) {
            m_workers.push_back({std::move(worker), 0});
            return &m_workers.back();
        }
    }
    return least;
}

bool container_preload_thread::submit(const std::shared_ptr<graphics::renderer>& r,
                                      const std::shared_ptr<opened_image>& source)
{
    if (!r || !source)
        return false;
    std::lock_guard lock(m_lock);
    if (m_stopped)
        return false;
    worker_slot* slot = choose_worker();
    if (!slot)
        return false;
    m_queue.push_back({r, source, m_next_sequence});
    if (!slot->worker->post_message(preload_message, preload_parameter, 0)) {
        // No message will take it: the request and its turn are given back.
        m_queue.pop_back();
        return false;
    }
    ++m_next_sequence;
    ++slot->assigned;
    return true;
}

void container_preload_thread::stop()
{
    std::vector<worker_slot> workers;
    std::deque<request> dropped;
    {
        std::lock_guard lock(m_lock);
        m_stopped = true;
        dropped.swap(m_queue);
        m_finished.clear();
        workers = m_workers;
    }
    // A worker ends its decode and then finds the pool stopped; the rest of
    // its messages find nothing to take.
    for (auto& slot : workers)
        slot.worker->stop();
}

std::size_t container_preload_thread::get_queue_size() const
{
    std::lock_guard lock(m_lock);
    return m_queue.size();
}

int container_preload_thread::get_worker_count() const
{
    std::lock_guard lock(m_lock);
    return int(m_workers.size());
}

preload_result container_preload_thread::decode(const std::weak_ptr<graphics::renderer>& r,
                                                const std::shared_ptr<opened_image>& source, int max_columns,
                                                int max_rows)
{
    preload_result out;
    out.renderer = r;
    out.source = source;
    int columns = 0, rows = 0;
    if (!source || !source->get_size(&columns, &rows))
        return out;
    // A size of 0 says nothing of the pixels: leave such images to their box.
    if (columns <= 0 || rows <= 0 || columns > max_columns || rows > max_rows)
        return out;
    operation_result result;
    out.data = source->create_image(0, nullptr, &result);
    out.frame_state = out.data ? 0 : 1;
    return out;
}

void container_preload_thread::run_one(const container_preload_worker* worker)
{
    // The worker counts as busy until its result is stored, so that a new
    // request goes to a worker that is free.
    const auto release_worker = [&] {
        for (auto& slot : m_workers)
            if (slot.worker.get() == worker)
                --slot.assigned;
    };
    request next;
    {
        std::lock_guard lock(m_lock);
        if (m_stopped || m_queue.empty()) {
            release_worker();
            return;
        }
        next = std::move(m_queue.front());
        m_queue.pop_front();
    }
    auto result = std::make_shared<preload_result>();
    if (next.renderer.expired()) {
        // Its renderer went while the request waited: nothing to decode,
        // but the result still moves its controller on.
        result->renderer = next.renderer;
        result->source = next.source;
    } else {
        *result = decode(next.renderer, next.source, m_max_columns, m_max_rows);
    }
    next.source.reset();
    // Held past the lock: should this be the container's last reference, it
    // goes after the lock is released.
    const auto container = m_container.lock();
    std::lock_guard lock(m_lock);
    release_worker();
    if (m_stopped)
        return;
    m_finished.emplace(next.sequence, std::move(result));
    if (container)
        post_finished_in_order(*container);
}

void container_preload_thread::post_finished_in_order(ocontainer_wnd& container)
{
    while (!m_finished.empty() && m_finished.begin()->first == m_next_post) {
        auto result = std::move(m_finished.begin()->second);
        m_finished.erase(m_finished.begin());
        ++m_next_post;
        // The worker keeps no reference once the job is queued: the result
        // is let go on the GUI thread.
        container.post_controller_job([result = std::move(result)](ocontainer_wnd& w) {
            std::shared_ptr<graphics::container_controller> controller;
            w.get_controller(controller);
            if (controller)
                controller->on_renderer_ready(result->renderer.lock(), result.get());
        });
    }
}

} // namespace vemi::viewer
