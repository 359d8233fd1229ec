/*
 * Implements a manual-reset event from a mutex-guarded flag and a condition variable; set wakes
 * every waiter, and take consumes the flag atomically.
 */
#include "gui/os_event.h"

namespace vemi {

void OSEvent::set()
{
    {
        std::lock_guard guard(m_lock);
        m_ready = true;
    }
    // Notifying after the lock is released lets woken waiters take the lock at once.
    m_signal.notify_all();
}

void OSEvent::reset()
{
    std::lock_guard guard(m_lock);
    m_ready = false;
}

bool OSEvent::is_set()
{
    std::lock_guard guard(m_lock);
    return m_ready;
}

bool OSEvent::wait_for(std::chrono::milliseconds limit)
{
    std::unique_lock guard(m_lock);
    // The predicate covers a set made before waiting started and spurious wakeups.
    m_signal.wait_for(guard, limit, [this] { return m_ready; });
    return m_ready;
}

bool OSEvent::take()
{
    std::lock_guard guard(m_lock);
    if (!m_ready)
        return false;
    m_ready = false;
    return true;
}

} // namespace vemi
