#pragma once

#include <climits>
#include <mutex>

namespace vemi {

// The application's unique ids: from `first` up to 2147483647, then
// -2147483648 up to -1, then 1 again; 0 is never answered.  Thread-safe.
class unique_id_counter
{
public:
    explicit unique_id_counter(int first = 1) : m_next(first == 0 ? 1 : first) {}

    void reset(int first = 1)
    {
        std::lock_guard guard(m_lock);
        m_next = first == 0 ? 1 : first;
    }

    int next()
    {
        std::lock_guard guard(m_lock);
        const int id = m_next;
        if (id == INT_MAX)
            m_next = INT_MIN;
        else if (id == -1)
            m_next = 1;
        else
            m_next = id + 1;
        return id;
    }

private:
    std::mutex m_lock;
    int m_next; // guarded by m_lock
};

} // namespace vemi
