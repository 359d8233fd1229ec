#include "core/runtime/event_bus.h"

#include <algorithm>

namespace vemi {

notification_info::~notification_info() = default;

namespace core {

// The list's record; `removed` is set (under the bus lock) when it leaves the
// list, so a dispatch that still holds it from another broadcast skips it.
struct event_bus::record : notification_info
{
    using notification_info::notification_info;
    bool removed = false; // guarded by the bus lock
};

namespace {

bool id_in_range(int event_id)
{
    return static_cast<unsigned>(event_id) < event_bus::slot_count;
}

} // namespace

event_bus::~event_bus() = default;

int event_bus::add_listener(int event_id, void* data, event_listener callback)
{
    if (!id_in_range(event_id) || callback == nullptr || data == nullptr)
        return 0;
    std::lock_guard guard(m_lock);
    auto& list = m_slots[static_cast<unsigned>(event_id)];
    if (!list)
        list = std::make_unique<record_list>();
    for (const auto& rec : *list)
        if (rec->data == data)
            return 0;
    list->push_back(std::make_shared<record>(data, callback));
    return 1;
}

bool event_bus::is_called_elsewhere(const record* rec) const
{
    const auto self = std::this_thread::get_id();
    return std::any_of(m_calls.begin(), m_calls.end(), [&](const call_entry& c) {
        return c.rec == rec && c.thread != self;
    });
}

void event_bus::end_call(const record* rec)
{
    {
        std::lock_guard guard(m_lock);
        const auto self = std::this_thread::get_id();
        auto it = std::find_if(m_calls.begin(), m_calls.end(), [&](const call_entry& c) {
            return c.rec == rec && c.thread == self;
        });
        if (it != m_calls.end())
            m_calls.erase(it);
    }
    m_call_done.notify_all();
}

void event_bus::remove_listener(int event_id, void* data)
{
    if (!id_in_range(event_id))
        return;
    std::unique_lock guard(m_lock);
    auto& list = m_slots[static_cast<unsigned>(event_id)];
    if (!list)
        return;
    auto it = std::find_if(list->begin(), list->end(),
                           [data](const auto& rec) { return rec->data == data; });
    if (it == list->end())
        return;
    std::shared_ptr<record> gone = std::move(*it);
    gone->removed = true;
    list->erase(it);
    if (list->empty())
        list.reset();
    // The subscriber may be destroyed once we return: wait for its calls that
    // other threads are making right now.
    m_call_done.wait(guard, [&] { return !is_called_elsewhere(gone.get()); });
    gone.reset();
}

int event_bus::broadcast(const std::shared_ptr<application>& app, int event_id, std::intptr_t a,
                         std::intptr_t b)
{
    if (!id_in_range(event_id))
        return 0;

    std::vector<std::weak_ptr<record>> copy;
    {
        std::lock_guard guard(m_lock);
        const auto& list = m_slots[static_cast<unsigned>(event_id)];
        if (!list)
            return 0;
        copy.assign(list->begin(), list->end());
    }

    int result = 0;
    for (const auto& weak : copy) {
        std::shared_ptr<record> rec = weak.lock();
        if (!rec)
            continue;
        {
            std::lock_guard guard(m_lock);
            if (rec->removed)
                continue;
            m_calls.push_back({rec.get(), std::this_thread::get_id()});
        }
        // Ends the call's entry however the callback leaves.
        struct call_scope
        {
            event_bus& bus;
            const record* rec;
            ~call_scope() { bus.end_call(rec); }
        } scope{*this, rec.get()};
        std::shared_ptr<application> holder = app;
        const int answer = rec->callback(holder, event_id, rec->data, a, b);
        if (answer == 1) {
            result = 1;
        } else if (answer == 2) {
            result = 2;
            break;
        }
    }
    return result;
}

} // namespace core
} // namespace vemi
