// The preloading of the 2D controller: which renderers are prepared next, the
// results coming back from the preload workers, and the recount after the
// container released its image resources.

#include "viewer/container/controllers/container_controller_2d.h"

#include "entities/opened_image.h"
#include "entities/opened_series.h"
#include "graphics/image.h"
#include "graphics/renderer.h"
#include "viewer/container/controllers/container_preload_thread.h"
#include "viewer/container/ocontainer_wnd.h"

#include <algorithm>
#include <vector>

namespace vemi::viewer {

namespace {

// 1 when the image item holds decoded data for frame 0.
bool holds_frame_0(const graphics::image& i)
{
    std::shared_ptr<dicom_image> data;
    i.get_frame_data(0, data, nullptr);
    return data != nullptr;
}

// The opened image of `r` when it may be decoded ahead: completely received,
// frame 0 not decoded yet, not streamed (the graphic manager's decoders take
// those); else empty.
std::shared_ptr<opened_image> preloadable_source(const std::shared_ptr<graphics::renderer>& r)
{
    const auto i = r ? r->get_current_image() : nullptr;
    if (!i || i->get_source_status().code != 0 || holds_frame_0(*i))
        return nullptr;
    auto source = i->get_opened_image();
    if (!source || source->get_first_part())
        return nullptr;
    int complete = 1;
    source->get_file(&complete);
    return complete ? source : nullptr;
}

// True when `a` and `b` refer to the same renderer (also once it is gone).
bool same_preload_renderer(const std::weak_ptr<graphics::renderer>& a, const std::weak_ptr<graphics::renderer>& b)
{
    return !a.owner_before(b) && !b.owner_before(a);
}

} // namespace

void container_controller_2d::set_preload_limits(int max_columns, int max_rows)
{
    m_preload_max_columns = max_columns;
    m_preload_max_rows = max_rows;
}

void container_controller_2d::set_preload_workers(int workers)
{
    m_preload_workers = std::max(0, workers);
}

int container_controller_2d::get_preload_worker_limit() const
{
    return m_preload_workers > 0 ? m_preload_workers : container_preload_thread::default_worker_count();
}

void container_controller_2d::stop_preloading()
{
    if (m_preload_thread)
        m_preload_thread->stop();
    m_preload_thread.reset();
    m_preload_in_flight.clear();
}

int container_controller_2d::preload_next()
{
    const auto w = std::dynamic_pointer_cast<ocontainer_wnd>(m_container);
    if (!w)
        return 0;
    const int limit = m_preload_thread ? m_preload_thread->get_worker_limit() : get_preload_worker_limit();
    if (int(m_preload_in_flight.size()) >= limit)
        return 0;
    std::vector<renderer_ptr> boxed;
    const int boxes = box_count();
    for (int box = 0; box < boxes; ++box) {
        renderer_ptr r;
        w->get_box_renderer(r, box);
        if (r)
            boxed.push_back(r);
    }
    const auto in_flight = [&](const renderer_ptr& r) {
        return std::any_of(m_preload_in_flight.begin(), m_preload_in_flight.end(),
                           [&](const preload_request& q) { return same_preload_renderer(q.renderer, r); });
    };
    int handed = 0;
    // One request per free worker, in the order of the list: the shown
    // renderers outside the boxes first, then the hidden ones.
    while (int(m_preload_in_flight.size()) < limit) {
        renderer_ptr chosen;
        renderer_ptr fallback;
        std::shared_ptr<opened_image> chosen_source;
        std::shared_ptr<opened_image> fallback_source;
        for (const auto& r : m_renderers) {
            if (!r || is_prepared(r) || in_flight(r))
                continue;
            auto source = preloadable_source(r);
            if (!source)
                continue;
            if (r->is_hidden()) {
                if (!fallback) {
                    fallback = r;
                    fallback_source = std::move(source);
                }
                continue;
            }
            if (std::find(boxed.begin(), boxed.end(), r) != boxed.end())
                continue;
            chosen = r;
            chosen_source = std::move(source);
            break;
        }
        if (!chosen) {
            chosen = fallback;
            chosen_source = fallback_source;
        }
        if (!chosen)
            break;
        if (!m_preload_thread)
            m_preload_thread = std::make_shared<container_preload_thread>(
                m_application, w, m_preload_max_columns, m_preload_max_rows, limit);
        // The workers see only the renderer's weak reference and the opened
        // image, never the renderer or its image items.
        if (!m_preload_thread->submit(chosen, chosen_source))
            break;
        m_preload_in_flight.push_back({chosen, std::move(chosen_source)});
        ++handed;
    }
    return handed ? 1 : 0;
}

int container_controller_2d::on_renderer_ready(const renderer_ptr& r, const void* record)
{
    const auto* result = static_cast<const preload_result*>(record);
    if (result) {
        const auto done = std::find_if(m_preload_in_flight.begin(), m_preload_in_flight.end(),
                                       [&](const preload_request& q) {
                                           return q.source == result->source &&
                                                  same_preload_renderer(q.renderer, result->renderer);
                                       });
        if (done != m_preload_in_flight.end())
            m_preload_in_flight.erase(done);
    }
    int marked = 0;
    if (r && !is_prepared(r) && std::find(m_renderers.begin(), m_renderers.end(), r) != m_renderers.end()) {
        const auto i = r->get_current_image();
        const auto shown = i ? i->get_opened_image() : nullptr;
        // A result made for another image than the one the renderer shows
        // now is dropped: the renderer waits for its own.
        if (!result || (shown && shown == result->source)) {
            const auto w = std::dynamic_pointer_cast<ocontainer_wnd>(m_container);
            if (result && i && !holds_frame_0(*i) && !(w && w->keep_resources))
                i->set_frame_data(0, result->frame_state, result->data);
            // The container counts a renderer that turns ready while it
            // draws; one its box has drawn already (it came into a box while
            // its request was out) was counted there.
            const int counted = r->is_first_frame_ready();
            set_prepared(r, 1);
            r->set_first_frame_ready(1);
            if (!counted)
                on_image_loaded(r);
            marked = 1;
        }
    }
    if (result)
        preload_next();
    return marked;
}

int container_controller_2d::refresh_load_state()
{
    const auto w = std::dynamic_pointer_cast<ocontainer_wnd>(m_container);
    if (w && w->keep_resources)
        return 0;
    for (auto& e : m_entries) {
        const auto series = e.series.lock();
        if (!series)
            continue;
        e.images_received = 0;
        for (const auto& r : m_renderers) {
            const auto i = r ? r->get_current_image() : nullptr;
            const auto source = i ? i->get_opened_image() : nullptr;
            if (!source || source->get_series() != series)
                continue;
            const int prepared = holds_frame_0(*i) ? 1 : 0;
            set_prepared(r, prepared);
            r->set_first_frame_ready(prepared);
            e.images_received += prepared;
        }
    }
    preload_next();
    if (w)
        w->start_progress_watch();
    return 1;
}

} // namespace vemi::viewer
