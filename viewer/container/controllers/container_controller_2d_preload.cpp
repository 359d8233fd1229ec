// The preloading of the 2D controller: which renderer is prepared next, the
// results coming back from the preload thread, and the recount after the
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

} // namespace

void container_controller_2d::set_preload_limits(int max_columns, int max_rows)
{
    m_preload_max_columns = max_columns;
    m_preload_max_rows = max_rows;
}

void container_controller_2d::stop_preloading()
{
    if (m_preload_thread)
        m_preload_thread->stop();
    m_preload_thread.reset();
    m_preload_busy = 0;
    m_preload_source.reset();
}

int container_controller_2d::preload_next()
{
    if (m_preload_busy)
        return 0;
    const auto w = std::dynamic_pointer_cast<ocontainer_wnd>(m_container);
    if (!w)
        return 0;
    std::vector<renderer_ptr> boxed;
    const int boxes = box_count();
    for (int box = 0; box < boxes; ++box) {
        renderer_ptr r;
        w->get_box_renderer(r, box);
        if (r)
            boxed.push_back(r);
    }
    renderer_ptr chosen;
    renderer_ptr fallback;
    std::shared_ptr<opened_image> chosen_source;
    std::shared_ptr<opened_image> fallback_source;
    for (const auto& r : m_renderers) {
        if (!r || is_prepared(r))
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
        return 0;
    if (!m_preload_thread) {
        m_preload_thread =
            std::make_shared<container_preload_thread>(m_application, w, m_preload_max_columns, m_preload_max_rows);
        m_preload_thread->start();
    }
    // The thread sees only the renderer's weak reference and the opened
    // image, never the renderer or its image items.
    m_preload_thread->enqueue(chosen, chosen_source);
    if (!m_preload_thread->post_message(container_preload_thread::preload_message,
                                        container_preload_thread::preload_parameter, 0)) {
        m_preload_thread->remove(chosen);
        return 0;
    }
    m_preload_busy = 1;
    m_preload_source = std::move(chosen_source);
    return 1;
}

int container_controller_2d::on_renderer_ready(const renderer_ptr& r, const void* record)
{
    const auto* result = static_cast<const preload_result*>(record);
    if (result) {
        m_preload_busy = 0;
        m_preload_source.reset();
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
            set_prepared(r, 1);
            // The container counts a renderer that turns ready while it
            // draws: this one is counted here, once.
            r->set_first_frame_ready(1);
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
