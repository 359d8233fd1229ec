/*
 * Implements both ends of the relay: post_decoded_image appends a pair under the mutex and then
 * posts, and on_post takes one pair per message under the same mutex. The two lists are always
 * pushed and popped together, so entries at the same position belong to one job.
 */
#include "graphics/ographic_thread_wnd.h"

#include "core/application.h"
#include "entities/opened_image.h"
#include "gui/gui_dialog.h"

namespace vemi {

ographic_thread_wnd::ographic_thread_wnd(std::shared_ptr<application> app) : wnd(std::move(app)) {}

ographic_thread_wnd::~ographic_thread_wnd() = default;

void ographic_thread_wnd::post_decoded_image(const std::shared_ptr<object>& owner,
                                             const std::shared_ptr<opened_image>& image)
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_owners.push_back(owner);
        // The lock is released before posting, so the GUI thread never waits on a post made under
        // it.
        m_images.push_back(image);
    }
    post(decoded_message, 0);
}

std::size_t ographic_thread_wnd::get_queued_count() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_owners.size();
}

void ographic_thread_wnd::on_post(std::uintptr_t wparam, std::intptr_t /*lparam*/)
{
    if (wparam != decoded_message)
        return;
    std::shared_ptr<object> owner;
    std::shared_ptr<opened_image> image;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // A message that arrives with nothing queued returns without a broadcast.
        if (m_owners.empty() || m_images.empty())
            return;
        owner = m_owners.front().lock();
        image = m_images.front().lock();
        // Both fronts are popped together, even when one object is gone, keeping the owner and
        // image lists aligned.
        m_owners.pop_front();
        m_images.pop_front();
    }
    if (owner && image && m_application)
        m_application->broadcast(decoded_event, reinterpret_cast<std::intptr_t>(owner.get()),
                                 reinterpret_cast<std::intptr_t>(image.get()));
}

std::shared_ptr<ographic_thread_wnd> create_graphic_thread_wnd(const std::shared_ptr<application>& app)
{
    auto window = std::make_shared<ographic_thread_wnd>(app);
    if (!window->create_in(nullptr, std::make_unique<gui_dialog>(ographic_thread_wnd::template_id), 0, false, nullptr,
                           ographic_thread_wnd::template_id))
        return nullptr;
    return window;
}

} // namespace vemi
