#include "core/runtime/event_bus.h"

#include <algorithm>
#include <iterator>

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

std::size_t event_bus::calls_on_this_thread() const
{
    const auto self = std::this_thread::get_id();
    return static_cast<std::size_t>(std::count_if(
        m_calls.begin(), m_calls.end(), [&](const call_entry& c) { return c.thread == self; }));
}

void event_bus::end_call(const record* rec)
{
    std::unique_lock guard(m_lock);
    const auto self = std::this_thread::get_id();
    // The innermost entry of this record on this thread is the call ending.
    auto it = std::find_if(m_calls.rbegin(), m_calls.rend(), [&](const call_entry& c) {
        return c.rec == rec && c.thread == self;
    });
    if (it != m_calls.rend())
        m_calls.erase(std::next(it).base());
    m_call_done.notify_all();

    // Removals made during the call that has just ended now wait for the
    // removed records' calls on other threads, as a removal outside any
    // dispatch would have.
    const std::size_t depth = calls_on_this_thread();
    std::vector<std::shared_ptr<record>> waits;
    for (auto d = m_deferred.begin(); d != m_deferred.end();) {
        if (d->thread == self && d->depth > depth) {
            waits.push_back(std::move(d->rec));
            d = m_deferred.erase(d);
        } else {
            ++d;
        }
    }
    for (const auto& gone : waits)
        m_call_done.wait(guard, [&] { return !is_called_elsewhere(gone.get()); });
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
    if (!is_called_elsewhere(gone.get()))
        return;
    // Inside a call of this thread, waiting here could wait forever for a
    // listener that is itself removing the caller: the wait is done when the
    // call has returned.
    if (const std::size_t depth = calls_on_this_thread(); depth > 0) {
        m_deferred.push_back({std::move(gone), std::this_thread::get_id(), depth});
        return;
    }
    // The subscriber may be destroyed once we return: wait for its calls that
    // other threads are making right now.
    m_call_done.wait(guard, [&] { return !is_called_elsewhere(gone.get()); });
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
