/*
 * Runs timers on a thread of its own, keyed in a map under one mutex. start and stop edit the map,
 * and start wakes the thread to recompute its wait. For each timer that falls due, the thread
 * posts a job to the GUI thread; the job holds a shared_ptr, so the timer outlives its removal. On
 * the GUI thread the active flag and the window are checked before delivery. The destructor
 * deactivates every timer, stops the thread and joins it.
 */
#include "platform/timer_queue.h"

#include "platform/gui_dispatcher.h"
#include "platform/host_widget.h"
#include "platform/message.h"

#include <algorithm>
#include <atomic>

namespace vemi::platform {

struct timer_queue::timer
{
    window_handle target;
    std::uint32_t id = 0;
    std::chrono::milliseconds period{1};
    std::chrono::steady_clock::time_point next_due; // guarded by the queue's mutex
    // Cleared by stop and by the destructor, so that ticks already posted are not delivered.
    std::atomic<bool> active{true};
    std::atomic<bool> pending{false}; // a tick is on its way to the GUI thread
};

namespace {

using clock = std::chrono::steady_clock;

// The window and the flag are checked again after pre_translate, because the code it runs may
// destroy the window or stop the timer. A non-zero answer means the tick was consumed there.
void deliver_tick(window_handle target, std::uint32_t id, const std::atomic<bool>& active)
{
    if (!active.load())
        return;
    host_widget* host = find_host(target);
    if (!host || host->is_destroying())
        return;
    message m = host->make_message(wm::timer, id, 0);
    if (pre_translate(m) != 0)
        return;
    host = find_host(target);
    if (host && !host->is_destroying() && active.load())
        host->deliver(m);
}

} // namespace

timer_queue::timer_queue() : m_thread([this] { run(); })
{
}

timer_queue::~timer_queue()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        for (auto& [key, t] : m_timers)
            t->active.store(false);
        m_timers.clear();
    }
    m_wake.notify_all();
    m_thread.join();
}

timer_queue::timer_key timer_queue::start(window_handle target, std::uint32_t id, std::chrono::milliseconds due,
                                          std::chrono::milliseconds period)
{
    auto t = std::make_shared<timer>();
    t->target = target;
    t->id = id;
    // A negative due becomes 0, which makes the first tick fall due on the thread's next pass.
    t->period = std::max(period, std::chrono::milliseconds(1));
    t->next_due = clock::now() + std::max(due, std::chrono::milliseconds(0));
    timer_key key = 0;
    {
        std::lock_guard lock(m_mutex);
        key = m_next_key++;
        m_timers.emplace(key, std::move(t));
    }
    m_wake.notify_all();
    return key;
}

bool timer_queue::stop(timer_key key)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_timers.find(key);
    if (it == m_timers.end())
        return false;
    it->second->active.store(false);
    m_timers.erase(it);
    return true;
}

void timer_queue::run()
{
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        const clock::time_point now = clock::now();
        clock::time_point wake = clock::time_point::max();
        for (auto& [key, t] : m_timers) {
            if (t->next_due <= now) {
                // A timer whose previous tick is still pending gets no new one, though its due
                // time still advances. Both the job and the second function clear pending. A post
                // that fails clears it here.
                if (!t->pending.exchange(true)) {
                    std::shared_ptr<timer> shared = t;
                    const auto rearm = [shared] { shared->pending.store(false); };
                    const bool queued = post_to_gui(
                        [shared] {
                            deliver_tick(shared->target, shared->id, shared->active);
                            shared->pending.store(false);
                        },
                        rearm);
                    if (!queued)
                        t->pending.store(false);
                }
                // Ticks missed while the queue was late are not caught up.
                t->next_due += t->period;
                // Example: a period of 10 ms, due at 100, now 135. The next due is 110, which is
                // already past, so it becomes 145.
                if (t->next_due <= now)
                    t->next_due = now + t->period;
            }
            wake = std::min(wake, t->next_due);
        }
        // With no timers, the thread sleeps until start or the destructor notifies it.
        if (wake == clock::time_point::max())
            m_wake.wait(lock);
        else
            m_wake.wait_until(lock, wake);
    }
}

} // namespace vemi::platform
