#pragma once

#include "core/application.h"

#include <deque>
#include <memory>
#include <mutex>

namespace vemi {

// The tasks handed to the GUI thread, oldest first.  A task keeps the
// application and its target weakly: the queue never keeps either alive.
// Thread-safe: any thread may push; the GUI thread runs them one at a time,
// outside the lock.
class task_queue
{
public:
    struct task
    {
        application_task_function function = nullptr;
        std::weak_ptr<application> app;
        void* user_data = nullptr;
        int argument = 0;
        std::weak_ptr<void> target;
    };

    void push(task t);

    // Takes the oldest task off the queue and, when its application is still
    // `app` and it has a function, calls the function (without the lock).
    // False when the queue was empty.
    bool run_oldest(const application& app);

    // Drops every task without running it.
    void clear();

    std::size_t size() const;

private:
    mutable std::mutex m_lock;
    std::deque<task> m_tasks; // guarded by m_lock
};

} // namespace vemi
