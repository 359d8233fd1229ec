/*
 * A deque of tasks guarded by a mutex. Tasks are appended at the back and popped from the front
 * under the lock, then run after the lock is released.
 */
#include "app/task_queue.h"

namespace vemi {

void task_queue::push(task t)
{
    std::lock_guard guard(m_lock);
    m_tasks.push_back(std::move(t));
}

bool task_queue::run_oldest(const application& app)
{
    task t;
    {
        std::lock_guard guard(m_lock);
        if (m_tasks.empty())
            return false;
        t = std::move(m_tasks.front());
        m_tasks.pop_front();
    }
    // A task whose application is gone, or differs from `app`, is still removed and counts as
    // handled (true).
    std::shared_ptr<application> holder = t.app.lock();
    if (holder.get() == &app && t.function)
        t.function(holder, t.target, t.user_data, t.argument);
    return true;
}

void task_queue::clear()
{
    std::deque<task> dropped;
    {
        std::lock_guard guard(m_lock);
        // Swapping under the lock releases the tasks' weak references only after the lock is
        // dropped.
        dropped.swap(m_tasks);
    }
}

std::size_t task_queue::size() const
{
    std::lock_guard guard(m_lock);
    return m_tasks.size();
}

} // namespace vemi
