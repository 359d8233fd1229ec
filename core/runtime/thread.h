#pragma once

#include "core/runtime/event.h"
#include "core/object.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vemi::core {

// Reserved message ids of vemi::core::thread.
constexpr int thread_message_quit = 255;  // leave the loop; queued by stop
constexpr int thread_message_idle = 254;  // run one idle pass
constexpr int thread_message_timer = 15;  // a tick: wparam = timer id, lparam = its record

// One queued message.  The words are opaque to the thread: integers or
// pointers, so they are as wide as a pointer.
struct thread_message
{
    int id;
    std::intptr_t wparam;
    std::intptr_t lparam;
};

// A worker thread with its own FIFO of messages and periodic timers.
//
// Subclasses override the hooks (on_start, on_message, on_idle, on_timer and
// on_exit, calling the base on_exit); the hooks run on the worker, without the
// thread's lock.  post_message, set_timer and kill_timer may be called from
// any thread; start and stop by the owner only, never from the worker, and
// not while holding anything the worker's hooks wait for.
//
// Timers are fixed-rate: tick n is due at (arming time + n * period) however
// long the worker takes.  At most one tick per timer waits in the queue; the
// others are dropped.  The timers run on a private timer thread that only
// turns expiries into queued messages; it exists while a timer is armed.
//
// The owner calls stop before it lets the object go: the subclass's members
// are gone by the time the base destructor would stop the worker.
class thread : public base, public std::enable_shared_from_this<thread>
{
public:
    explicit thread(std::shared_ptr<application> app);
    ~thread() override;
    thread(const thread&) = delete;
    thread& operator=(const thread&) = delete;

    // 1 when the worker was started, 0 when it runs already.
    virtual int start();
    // Queues the quit message, waits until the worker has handled everything
    // queued before it and run on_exit, then forgets every timer.
    virtual void stop();
    virtual void on_start();
    // Disarms every timer and ends the timer thread.
    virtual void on_exit();
    virtual void on_message(int id, std::intptr_t wparam, std::intptr_t lparam);
    // 1 when queued (or a tick coalesced with one already waiting); 0 when the
    // worker does not run or is stopping.
    virtual int post_message(int id, std::intptr_t wparam, std::intptr_t lparam);
    // Non-zero keeps the idle pass going.
    virtual int on_idle();
    // Arms timer `timer_id` (8 bits) with a period in milliseconds.  0 when
    // that timer is armed already (its period stays); 1 otherwise, also when
    // the worker does not run (then nothing is armed).
    virtual int set_timer(int timer_id, unsigned period_ms);
    // Disarms the timer; its record (id, period) stays.  Returns 0.
    virtual int kill_timer(int timer_id);
    virtual void on_timer(int timer_id);

private:
    struct thread_timer;
    struct timer_service;

    void run();
    thread_timer* find_timer(int timer_id);
    void arm(thread_timer& rec);
    void on_tick(thread_timer* rec, std::uint64_t generation, bool aborted);
    // Takes the timer service away when no timer is armed; the caller joins
    // it with m_lock released (its tick handler may be waiting for m_lock).
    std::unique_ptr<timer_service> take_idle_timer_service();
    static void finish(std::unique_ptr<timer_service> service);

    std::recursive_mutex m_lock;
    // All guarded by m_lock:
    std::deque<thread_message> m_queue;
    std::vector<std::unique_ptr<thread_timer>> m_timers;
    std::unique_ptr<std::thread> m_worker;
    std::unique_ptr<timer_service> m_timer_service;
    std::uint64_t m_timer_generation = 0;
    int m_stopping = 0;

    event m_wake; // signalled while the queue may hold messages
};

// The number of cores this process may run on (its CPU affinity, which
// taskset and container limits narrow), at least 1.  The count of the
// machine's cores would start more workers than can run.
int usable_cores();

} // namespace vemi::core
