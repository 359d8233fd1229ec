/*
 * Implements the signal as a mutex-guarded flag and a condition variable; set wakes all waiters,
 * and the flag stays up until clear.
 */
#include "core/runtime/event.h"

#include <chrono>

namespace vemi::core {

event::event(std::shared_ptr<application> app) : base(std::move(app)) {}

event::~event() = default;

void event::set()
{
    std::lock_guard guard(m_mutex);
    m_signalled = 1;
    m_condition.notify_all();
}

bool event::wait(unsigned milliseconds)
{
    std::unique_lock guard(m_mutex);
    // The loop checks the flag again after each wakeup, since a condition variable may wake
    // without a set.
    while (m_signalled == 0) {
        if (milliseconds == 0) {
            m_condition.wait(guard);
        } else if (m_condition.wait_for(guard, std::chrono::milliseconds(milliseconds)) ==
                   std::cv_status::timeout) {
            // A set that lands just as the wait times out still answers true.
            return m_signalled != 0;
        }
    }
    return true;
}

void event::clear()
{
    std::lock_guard guard(m_mutex);
    m_signalled = 0;
}

std::shared_ptr<event> make_event(std::shared_ptr<application> app)
{
    return std::make_shared<event>(std::move(app));
}

} // namespace vemi::core
