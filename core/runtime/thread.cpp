/*
 * Runs a worker thread that handles posted messages one at a time, with periodic timers driven
 * from a second thread. post_message appends to a queue under m_lock and signals m_wake; run takes
 * one message per pass and dispatches quit, idle, timer and other messages to the overridable
 * handlers. The first armed timer starts a Boost.Asio io_context on its own thread; each tick
 * re-arms and posts a timer message, and that thread is joined once no timer is armed. start must
 * come before posting or setting timers; stop posts quit and joins both threads.
 */
#include "core/runtime/thread.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

#include <sched.h>

#include <algorithm>
#include <chrono>

namespace vemi::core {

struct thread::thread_timer
{
    // The low 8 bits of the caller's id, so 0x105 and 0x005 name the same timer.
    std::uint8_t id = 0;
    unsigned period_ms = 0;
    int pending = 0; // a tick of this timer waits in the queue
    // The armed deadline timer, or none.  Only touched under the thread lock.
    std::unique_ptr<boost::asio::steady_timer> timer;
    // Changes at every arming, so a tick of a destroyed timer is recognised.
    std::uint64_t generation = 0;
};

// One run of the timer thread: its own I/O context, so a timer thread that is
// being joined never shares a context with the next one.
struct thread::timer_service
{
    boost::asio::io_context io;
    std::thread runner;
};

thread::thread(std::shared_ptr<application> app) : base(app), m_wake(app) {}

thread::~thread()
{
    stop();
}

int thread::start()
{
    std::lock_guard guard(m_lock);
    if (m_worker)
        return 0;
    m_stopping = 0;
    // Answers 0 without starting anything when a worker already exists.
    m_worker = std::make_unique<std::thread>([this] { run(); });
    return 1;
}

void thread::stop()
{
    std::thread* worker = nullptr;
    {
        std::lock_guard guard(m_lock);
        // Nothing to do when no worker runs or a quit is already queued.
        if (!m_worker || m_stopping == 1)
            return;
        post_message(thread_message_quit, 0, 0);
        worker = m_worker.get();
    }
    // Joined outside the lock: run takes m_lock for each message, so holding it here would
    // deadlock.
    worker->join();
    std::unique_ptr<timer_service> service;
    {
        std::lock_guard guard(m_lock);
        m_worker.reset();
        m_stopping = 0;
        // A subclass's on_exit that skipped the base leaves timers armed.
        for (auto& rec : m_timers)
            rec->timer.reset();
        service = std::move(m_timer_service);
    }
    // The timer thread is joined before m_timers is cleared, because its pending handlers still
    // hold pointers to the records.
    finish(std::move(service));
    std::lock_guard guard(m_lock);
    m_timers.clear();
}

void thread::on_start() {}

void thread::on_exit()
{
    std::unique_ptr<timer_service> service;
    {
        std::lock_guard guard(m_lock);
        for (auto& rec : m_timers) {
            if (rec->timer) {
                rec->timer->cancel();
                rec->timer.reset();
            }
        }
        // The service is taken only when no timer is armed, and joined outside the lock because
        // tick handlers take m_lock.
        service = take_idle_timer_service();
    }
    finish(std::move(service));
}

void thread::on_message(int, std::intptr_t, std::intptr_t) {}

int thread::on_idle()
{
    return 0;
}

void thread::on_timer(int) {}

int thread::post_message(int id, std::intptr_t wparam, std::intptr_t lparam)
{
    std::lock_guard guard(m_lock);
    if (!m_worker || m_stopping == 1)
        return 0;
    if (id == thread_message_timer) {
        for (auto& rec : m_timers) {
            if (static_cast<std::intptr_t>(rec->id) == wparam) {
                // Ticks coalesce: while one tick of this timer waits in the queue, further ticks
                // are dropped but still answer 1.
                if (rec->pending == 1)
                    return 1;
                rec->pending = 1;
            }
        }
    }
    m_queue.push_back({id, wparam, lparam});
    // Once quit is queued, later posts are refused, so quit is the last message run sees.
    if (id == thread_message_quit)
        m_stopping = 1;
    m_wake.set();
    return 1;
}

thread::thread_timer* thread::find_timer(int timer_id)
{
    auto it = std::find_if(m_timers.begin(), m_timers.end(),
                           [timer_id](const auto& rec) { return rec->id == timer_id; });
    return it == m_timers.end() ? nullptr : it->get();
}

void thread::arm(thread_timer& rec)
{
    // A fresh generation for each arming lets on_tick ignore completions from an earlier arming of
    // the same record.
    rec.generation = ++m_timer_generation;
    rec.timer = std::make_unique<boost::asio::steady_timer>(m_timer_service->io);
    rec.timer->expires_after(std::chrono::milliseconds(rec.period_ms));
    rec.timer->async_wait(
        [this, r = &rec, gen = rec.generation](const boost::system::error_code& ec) {
            on_tick(r, gen, ec == boost::asio::error::operation_aborted);
        });
}

int thread::set_timer(int timer_id, unsigned period_ms)
{
    const int id = timer_id & 0xFF;
    std::lock_guard guard(m_lock);
    // When no worker runs, the answer is 1 and nothing is armed; a timer that is already armed
    // gives 0.
    if (!m_worker || m_stopping == 1)
        return 1;
    thread_timer* rec = find_timer(id);
    if (rec && rec->timer)
        return 0;
    if (!rec) {
        m_timers.push_back(std::make_unique<thread_timer>());
        rec = m_timers.back().get();
        rec->id = static_cast<std::uint8_t>(id);
    }
    rec->period_ms = period_ms;
    const bool new_service = !m_timer_service;
    if (new_service)
        m_timer_service = std::make_unique<timer_service>();
    // Arming comes before the runner starts so the context has a pending wait; io_context::run
    // returns at once when it has no work.
    arm(*rec);
    if (new_service) {
        timer_service* service = m_timer_service.get();
        service->runner = std::thread([service] { service->io.run(); });
    }
    return 1;
}

void thread::on_tick(thread_timer* rec, std::uint64_t generation, bool aborted)
{
    if (aborted)
        return;
    std::lock_guard guard(m_lock);
    // The timer may have been killed (and destroyed) while this handler
    // waited for the lock: then it must neither re-arm nor tick.
    if (rec->generation != generation || !rec->timer)
        return;
    // The next deadline counts from the previous one, not from now, so late handling does not
    // shift later ticks.
    rec->timer->expires_at(rec->timer->expiry() + std::chrono::milliseconds(rec->period_ms));
    rec->timer->async_wait(
        [this, rec, generation](const boost::system::error_code& ec) {
            on_tick(rec, generation, ec == boost::asio::error::operation_aborted);
        });
    post_message(thread_message_timer, rec->id, reinterpret_cast<std::intptr_t>(rec));
}

int thread::kill_timer(int timer_id)
{
    std::unique_ptr<timer_service> service;
    {
        std::lock_guard guard(m_lock);
        thread_timer* rec = find_timer(timer_id & 0xFF);
        if (rec && rec->timer) {
            rec->timer->cancel();
            rec->timer.reset();
        }
        service = take_idle_timer_service();
    }
    finish(std::move(service));
    // Always answers 0, whether or not the timer existed.
    return 0;
}

std::unique_ptr<thread::timer_service> thread::take_idle_timer_service()
{
    const bool any_armed = std::any_of(m_timers.begin(), m_timers.end(),
                                       [](const auto& rec) { return rec->timer != nullptr; });
    if (any_armed)
        return nullptr;
    return std::move(m_timer_service);
}

void thread::finish(std::unique_ptr<timer_service> service)
{
    // Every timer of the service is destroyed already, so its context runs
    // out of work once the cancelled waits have completed.
    if (service && service->runner.joinable())
        service->runner.join();
}

void thread::run()
{
    on_start();
    for (;;) {
        m_wake.wait(0);
        thread_message msg{};
        bool taken = false;
        bool drained = false;
        {
            std::lock_guard guard(m_lock);
            if (!m_queue.empty()) {
                // One message per pass; the wake signal is cleared only when the queue is empty,
                // so remaining messages keep the loop running.
                msg = m_queue.front();
                m_queue.pop_front();
                taken = true;
            }
            if (m_queue.empty()) {
                m_wake.clear();
                drained = true;
            }
        }
        // A wake with an empty queue just waits again.
        if (!taken)
            continue;
        switch (msg.id) {
        case thread_message_quit:
            on_exit();
            return;
        case thread_message_idle:
            // A nonzero answer from on_idle asks for another idle call, queued behind any messages
            // posted meanwhile.
            if (on_idle() != 0)
                post_message(thread_message_idle, 0, 0);
            break;
        case thread_message_timer: {
            {
                std::lock_guard guard(m_lock);
                // pending is cleared before on_timer runs, so a tick arriving during on_timer is
                // queued again rather than dropped.
                for (auto& rec : m_timers)
                    if (static_cast<std::intptr_t>(rec->id) == msg.wparam)
                        rec->pending = 0;
            }
            on_timer(static_cast<int>(msg.wparam & 0xFF));
            break;
        }
        default:
            on_message(msg.id, msg.wparam, msg.lparam);
            // Idle is posted only after an ordinary message that left the queue empty when it was
            // taken; timer and idle messages never post it here.
            if (drained)
                post_message(thread_message_idle, 0, 0);
            break;
        }
    }
}

int usable_cores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    // Counts the CPUs this process may run on; if the affinity cannot be read, the hardware thread
    // count is used instead, and the answer is at least 1 either way.
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

} // namespace vemi::core
