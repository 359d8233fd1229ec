/*
 * Keeps (callback, data) pairs in registration order in a vector; register_handler adds or removes
 * one pair, and dispatch asks each pair in turn about the window under the pointer.
 */
#include "app/drag_and_drop_handlers.h"

#include "platform/geometry.h"
#include "platform/window.h"

#include <algorithm>

namespace vemi {

void drag_and_drop_handlers::register_handler(drag_and_drop_callback callback, void* data, int add)
{
    // A handler is identified by the whole pair: the same callback registered with two different
    // data pointers makes two entries.
    const auto same = [&](const handler& h) { return h.data == data && h.callback == callback; };
    const auto found = std::find_if(m_handlers.begin(), m_handlers.end(), same);
    if (add) {
        if (found == m_handlers.end())
            m_handlers.push_back({data, callback});
    } else if (found != m_handlers.end()) {
        m_handlers.erase(found);
    }
}

int drag_and_drop_handlers::dispatch(application& app, int x, int y, void* object, void* entities, int drop) const
{
    const platform::window_handle under = platform::window_from_point(platform::point{x, y});
    if (m_handlers.empty())
        return 0;
    // A handler may register or remove handlers while it runs: walk a copy.
    const std::vector<handler> handlers = m_handlers;
    for (const handler& h : handlers) {
        // Null callbacks are skipped instead of being called.
        if (!h.callback)
            continue;
        if (const int answer = h.callback(app, under, x, y, object, entities, h.data, drop))
            return answer;
    }
    return 0;
}

} // namespace vemi
