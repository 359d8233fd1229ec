#pragma once

#include "core/runtime/thread.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

namespace vemi {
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

// Decodes frame 0 of images ahead, one request per message, on its own
// worker, for one image container.
//
// The GUI thread queues {renderer, opened image} pairs and posts
// `preload_message` (parameter `preload_parameter`) once per pair.  The
// worker touches no GUI object: of each pair it locks nothing but the
// opened image, whose get_size and create_image(0) guard themselves, and
// hands the result to the container through post_controller_job; on the
// GUI thread the job passes it to the container's controller
// (on_renderer_ready, record = the preload_result).  Images larger than the
// limits, or whose size is unknown or 0, are not decoded: their result
// carries no data.
//
// The owner keeps each queued opened image alive until its result is back
// (or the thread stopped), so the worker never lets the last reference go,
// and calls stop before it lets the thread or its container go.
class container_preload_thread final : public core::thread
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

    container_preload_thread(std::shared_ptr<application> app, const std::shared_ptr<ocontainer_wnd>& container,
                             int max_columns, int max_rows);
    ~container_preload_thread() override;

    // GUI thread: appends a request; an empty renderer or image is ignored.
    void enqueue(const std::shared_ptr<graphics::renderer>& r, const std::shared_ptr<opened_image>& source);
    // GUI thread: drops the first request for `r`.
    void remove(const std::shared_ptr<graphics::renderer>& r);
    std::size_t get_queue_size() const;

    // Worker: on `preload_message` with `preload_parameter`, takes the oldest
    // request, decodes it and posts the result to the container (nothing when
    // the container is gone).  Other messages are ignored.
    void on_message(int id, std::intptr_t wparam, std::intptr_t lparam) override;

    // The decode of one request within the limits (any thread).
    static preload_result decode(const std::weak_ptr<graphics::renderer>& r,
                                 const std::shared_ptr<opened_image>& source, int max_columns, int max_rows);

private:
    struct request
    {
        std::weak_ptr<graphics::renderer> renderer;
        std::shared_ptr<opened_image> source;
    };

    std::weak_ptr<ocontainer_wnd> m_container;
    const int m_max_columns;
    const int m_max_rows;
    mutable std::recursive_mutex m_queue_lock;
    std::deque<request> m_queue; // guarded by m_queue_lock
};

} // namespace vemi::viewer
