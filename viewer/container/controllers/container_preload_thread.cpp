#include "viewer/container/controllers/container_preload_thread.h"

#include "dicom/image/dicom_image.h"
#include "entities/opened_image.h"
#include "graphics/containers/container_controller.h"
#include "graphics/renderer.h"
#include "viewer/container/ocontainer_wnd.h"

#include <algorithm>

namespace vemi::viewer {

container_preload_thread::container_preload_thread(std::shared_ptr<application> app,
                                                   const std::shared_ptr<ocontainer_wnd>& container, int max_columns,
                                                   int max_rows)
    : core::thread(std::move(app)), m_container(container), m_max_columns(max_columns), m_max_rows(max_rows)
{
}

container_preload_thread::~container_preload_thread()
{
    // The worker runs on_message of this class: it ends before the members go.
    stop();
}

void container_preload_thread::enqueue(const std::shared_ptr<graphics::renderer>& r,
                                       const std::shared_ptr<opened_image>& source)
{
    if (!r || !source)
        return;
    std::lock_guard lock(m_queue_lock);
    m_queue.push_back({r, source});
}

void container_preload_thread::remove(const std::shared_ptr<graphics::renderer>& r)
{
    std::lock_guard lock(m_queue_lock);
    const auto found = std::find_if(m_queue.begin(), m_queue.end(), [&](const request& q) {
        return !q.renderer.owner_before(r) && !r.owner_before(q.renderer);
    });
    if (found != m_queue.end())
        m_queue.erase(found);
}

std::size_t container_preload_thread::get_queue_size() const
{
    std::lock_guard lock(m_queue_lock);
    return m_queue.size();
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

void container_preload_thread::on_message(int id, std::intptr_t wparam, std::intptr_t /*lparam*/)
{
    if (id != preload_message || wparam != preload_parameter)
        return;
    request next;
    {
        std::lock_guard lock(m_queue_lock);
        if (m_queue.empty())
            return;
        next = std::move(m_queue.front());
        m_queue.pop_front();
    }
    const auto container = m_container.lock();
    if (!container)
        return;
    auto result = std::make_shared<preload_result>(decode(next.renderer, next.source, m_max_columns, m_max_rows));
    next.source.reset();
    // The worker keeps no reference once the job is queued: the result is
    // let go on the GUI thread.
    container->post_controller_job([result = std::move(result)](ocontainer_wnd& w) {
        std::shared_ptr<graphics::container_controller> controller;
        w.get_controller(controller);
        if (controller)
            controller->on_renderer_ready(result->renderer.lock(), result.get());
    });
}

} // namespace vemi::viewer
