#pragma once

#include "graphics/decoded_image_receiver.h"
#include "gui/wnd.h"

#include <list>
#include <memory>
#include <mutex>

namespace vemi {

class opened_image;

// The hidden relay between the stream decoder threads and the GUI thread:
// a decoder thread hands each finished job (the owner it was queued with and
// the opened image) to post_decoded_image, which queues the pair and posts
// (1234, 0); on the GUI thread each post takes the oldest pair and, when
// both objects are still alive, broadcasts application event 2707 (owner,
// image).  The queue holds both weakly, so owners and images may go while
// their notice is pending; a pair whose object went is dropped silently.
class ographic_thread_wnd : public wnd, public graphics::decoded_image_receiver
{
public:
    static constexpr int template_id = 1256;
    static constexpr std::uintptr_t decoded_message = 1234;
    static constexpr int decoded_event = 2707;

    explicit ographic_thread_wnd(std::shared_ptr<application> app);
    ~ographic_thread_wnd() override;

    // Any thread.  Once the window is gone the post fails and the pair stays
    // queued until the window is destroyed.
    void post_decoded_image(const std::shared_ptr<object>& owner,
                            const std::shared_ptr<opened_image>& image) override;
    // Pairs queued and not yet taken.
    std::size_t get_queued_count() const;

    // GUI thread.  Any wparam other than 1234 is ignored.  The broadcast runs
    // after the queue's lock is released, so listeners may queue more work.
    void on_post(std::uintptr_t wparam, std::intptr_t lparam) override;

private:
    mutable std::mutex m_lock;
    std::list<std::weak_ptr<object>> m_owners;
    std::list<std::weak_ptr<opened_image>> m_images;
};

// Makes the window for `app` on its hidden dialog (template 1256, no parent);
// empty when the dialog cannot be made.
std::shared_ptr<ographic_thread_wnd> create_graphic_thread_wnd(const std::shared_ptr<application>& app);

} // namespace vemi
