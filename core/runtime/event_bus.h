#pragma once

#include "core/event_listener.h"

#include <array>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vemi {

// One subscription: the subscriber's data pointer (its identity) and its
// callback.  The record holds no reference to what `data` points at.
class notification_info
{
public:
    notification_info(void* data, event_listener callback) : data(data), callback(callback) {}
    virtual ~notification_info();

    void* const data;
    const event_listener callback;
};

namespace core {

// The application's event bus: for each event id 0 to 4999 an ordered list of
// listener records.
//
// Thread-safe.  The bus lock guards the table only; a broadcast copies the
// id's list (as weak references) under the lock and calls the listeners with
// the lock released, so a listener may subscribe, unsubscribe and broadcast
// on any thread without blocking other broadcasters.
//
// Removal and lifetime: a removed record is never called again.  Made outside
// any dispatch, `remove_listener` waits until calls of the removed record that
// run on other threads have returned, so the subscriber may be destroyed as
// soon as the removal returns.  Made from inside a listener's call, the
// removal returns at once and its wait completes when that listener's call
// has returned (before the broadcast goes on to the next listener); the
// subscriber may then be destroyed once the remover's own call is over.  So
// two listeners may remove each other from inside their calls on two threads
// without waiting for each other forever.
class event_bus
{
public:
    static constexpr unsigned slot_count = 5000;

    event_bus() = default;
    event_bus(const event_bus&) = delete;
    event_bus& operator=(const event_bus&) = delete;
    ~event_bus();

    // 1 when added; 0 for an id above 4999 (negative ids count as above), a
    // null callback, null data, or data already subscribed to this id.
    int add_listener(int event_id, void* data, event_listener callback);

    // Removes the first record of this data for the id; nothing when absent.
    void remove_listener(int event_id, void* data);

    // Calls every live listener of the id in subscription order with `app`.
    // Result: 0, or 1 when a listener answered 1, or 2 when one answered 2
    // (which ends the dispatch).  Records added during the dispatch are not
    // called by it; records removed during it are not called once removed.
    int broadcast(const std::shared_ptr<application>& app, int event_id, std::intptr_t a,
                  std::intptr_t b);

private:
    struct record;
    using record_list = std::vector<std::shared_ptr<record>>;

    // Calls running now, by thread; guarded by m_lock.
    struct call_entry
    {
        const record* rec;
        std::thread::id thread;
    };

    // A removal made inside a call of this thread, waiting for that call to
    // end: `depth` is the number of calls the thread was running.
    struct deferred_wait
    {
        std::shared_ptr<record> rec;
        std::thread::id thread;
        std::size_t depth;
    };

    bool is_called_elsewhere(const record* rec) const;
    std::size_t calls_on_this_thread() const;
    // Ends the call's entry, then completes the removals deferred by it.
    void end_call(const record* rec);

    std::mutex m_lock;
    std::condition_variable m_call_done;        // signalled whenever a call returns
    std::array<std::unique_ptr<record_list>, slot_count> m_slots; // guarded by m_lock
    std::vector<call_entry> m_calls;            // guarded by m_lock
    std::vector<deferred_wait> m_deferred;      // guarded by m_lock
};

} // namespace core
} // namespace vemi
