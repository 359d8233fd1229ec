/*
 * Gives the sound to the video in one box of the container. give_sound_to_box finds the box's
 * renderer and its current image's MPEG decoder. It then walks the viewer page of every active
 * monitor: layout cells, then views, then containers, then renderers, then images. It stops the
 * audio of every decoder found, and finally starts the chosen decoder. The silencing walk runs
 * before the start, so the chosen decoder ends up playing even when the walk reaches it too.
 */
#include "viewer/container/ocontainer_wnd.h"

#include "core/application.h"
#include "core/pages/monitor_config.h"
#include "core/pages/page.h"
#include "core/pages/page_window.h"
#include "core/pages/viewer_page_frame.h"
#include "graphics/containers/container_controller.h"
#include "graphics/image.h"
#include "graphics/mpeg_decoder.h"
#include "graphics/renderer.h"
#include "graphics/view_layout.h"
#include "graphics/view_layout_node_wnd.h"
#include "graphics/view_wnd.h"

namespace vemi::viewer {

namespace {

// Closes the sound of every video decoder of the renderers of `container`.
void silence_container(const std::shared_ptr<graphics::container_wnd>& container)
{
    std::shared_ptr<graphics::container_controller> controller;
    if (container)
        container->get_controller(controller);
    // The controller stays empty when the container is null or get_controller fills nothing;
    // either case ends the walk with nothing silenced.
    const auto* renderers = controller ? controller->get_renderers() : nullptr;
    if (!renderers)
        return;
    for (const auto& r : *renderers) {
        if (!r)
            continue;
        // Every image of a renderer is checked, not just the current one, so a decoder on a page
        // that is not shown is silenced too.
        for (const auto& image : r->get_images())
            if (const auto decoder = image ? image->get_mpeg_decoder() : nullptr)
                decoder->stop_audio();
    }
}

// Closes the sound of every video shown by a container of a view (current
// or kept for another view type) of the viewer page of each active monitor.
void silence_viewer_pages(const std::shared_ptr<application>& app)
{
    const auto config = app ? app->get_monitor_config() : nullptr;
    if (!config)
        return;
    for (const auto& m : config->get_monitors()) {
        if (!m || !m->is_active())
            continue;
        const auto window = m->get_window();
        const auto p = window ? window->find_page(L"VIEWER") : nullptr;
        // Only a main window that is a viewer_page_frame has its layout walked; any other window,
        // or a monitor without a "VIEWER" page, is skipped.
        const auto frame = p ? std::dynamic_pointer_cast<viewer_page_frame>(p->get_main_window()) : nullptr;
        const auto layout = frame ? frame->get_frame_view_layout() : nullptr;
        if (!layout)
            continue;
        graphics::view_layout::window_list cells;
        layout->get_leaf_windows(cells);
        for (const auto& cell : cells) {
            if (!cell)
                continue;
            for (const auto& view : cell->get_views()) {
                graphics::view_wnd::container_list containers;
                if (view)
                    view->get_containers(containers);
                for (const auto& container : containers)
                    silence_container(container);
            }
        }
    }
}

} // namespace

void ocontainer_wnd::give_sound_to_box(int box)
{
    renderer_ptr r;
    get_box_renderer(r, box);
    if (!r || !r->is_video())
        return;
    const auto image = r->get_current_image();
    const auto decoder = image ? image->get_mpeg_decoder() : nullptr;
    // A decoder that already has audio is left alone, and the other videos keep their sound as
    // well.
    if (!decoder || decoder->has_audio())
        return;
    // Silence first, then start: the walk can reach this same decoder, and the reverse order would
    // stop the sound just started.
    silence_viewer_pages(get_application());
    decoder->start_audio();
}

} // namespace vemi::viewer
