/*
 * Delivers window messages to their host widgets on the GUI thread. post queues a closure that
 * looks the host up again when it runs, drops the message if the window is gone or being
 * destroyed, and offers it to pre_translate first, where a nonzero answer consumes it. send calls
 * the handler directly on the GUI thread; from other threads it queues deliver_now and blocks on a
 * shared promise, which a second closure handed to post_to_gui can set to 0 instead.
 */
#include "platform/message_queue.h"

#include "platform/application.h"
#include "platform/gui_dispatcher.h"
#include "platform/host_widget.h"

#include <future>
#include <memory>

namespace vemi::platform {
namespace {

// Delivers on the GUI thread; 0 when the window has gone meanwhile.
lresult deliver_now(window_handle target, std::uint32_t number, wparam w, lparam l)
{
    host_widget* host = find_host(target);
    if (!host)
        return 0;
    message m = make_message(target, number, w, l);
    return host->deliver(m);
}

} // namespace

bool post(window_handle target, std::uint32_t number, wparam w, lparam l)
{
    // The early check lets the caller learn at once that the window is gone; the closure must
    // check again, because the window can be destroyed before it runs.
    if (!host_alive(target))
        return false;
    return post_to_gui([target, number, w, l] {
        host_widget* host = find_host(target);
        if (!host || host->is_destroying())
            return; // destroyed before its messages arrived: dropped
        const message m = make_message(target, number, w, l);
        if (pre_translate(m) != 0)
            return;
        host = find_host(target); // the hook may have destroyed it
        if (!host || host->is_destroying())
            return;
        message delivered = m;
        host->deliver(delivered);
    });
}

lresult send(window_handle target, std::uint32_t number, wparam w, lparam l)
{
    if (application::is_gui_thread())
        return deliver_now(target, number, w, l);
    if (!host_alive(target))
        return 0;
    // Both closures and this frame share the promise, so it stays alive whichever closure runs.
    auto answer = std::make_shared<std::promise<lresult>>();
    std::future<lresult> result = answer->get_future();
    const bool queued = post_to_gui(
        [answer, target, number, w, l] { answer->set_value(deliver_now(target, number, w, l)); },
        [answer] { answer->set_value(0); });
    // Nothing was queued, so there is nothing to wait for.
    if (!queued)
        return 0;
    try {
        return result.get();
    } catch (const std::future_error&) {
        return 0; // the handler threw; its answer is lost
    }
}

} // namespace vemi::platform
