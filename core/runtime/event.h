#pragma once

#include "core/object.h"

#include <condition_variable>
#include <memory>
#include <mutex>

namespace vemi::core {

// A one-shot signal: not signalled at construction, signalled by `set` for
// good (only the worker loop of vemi::core::thread clears the event it embeds).
// Thread-safe.
class event : public base, public std::enable_shared_from_this<event>
{
public:
    explicit event(std::shared_ptr<application> app);
    ~event() override;

    // Signals the event and wakes every waiter.
    void set();

    // True as soon as the event is signalled (at once when it already is).
    // `milliseconds` 0 waits without limit; otherwise false when that long
    // passes without the event being set.
    bool wait(unsigned milliseconds);

private:
    friend class thread;
    // Clears the signal; used by the worker loop with the queue seen empty.
    void clear();

    std::mutex m_mutex;
    std::condition_variable m_condition;
    int m_signalled = 0; // guarded by m_mutex
};

// A new event, not signalled.
std::shared_ptr<event> make_event(std::shared_ptr<application> app);

} // namespace vemi::core
