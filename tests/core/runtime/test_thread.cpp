#include "core/runtime/event.h"
#include "core/runtime/thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace vemi::test {
namespace {

using namespace std::chrono_literals;

// A worker that logs what its hooks see, as "M<id>", "I" (idle) and
// "T<id>" entries joined by spaces, and lets the test wait for its state.
class probe_thread : public core::thread
{
public:
    probe_thread() : core::thread(nullptr) {}
    ~probe_thread() override { stop(); }

    std::function<int(int call)> idle_answer = [](int) { return 0; };
    std::function<void(probe_thread&, int id)> message_hook;
    std::function<void(probe_thread&, int id)> timer_hook;

    void on_message(int id, std::intptr_t, std::intptr_t) override
    {
        append("M" + std::to_string(id));
        if (message_hook)
            message_hook(*this, id);
    }
    int on_idle() override
    {
        int call;
        {
            std::lock_guard guard(m_mutex);
            call = ++idle_calls;
        }
        append("I");
        return idle_answer(call);
    }
    void on_timer(int id) override
    {
        {
            std::lock_guard guard(m_mutex);
            ++timer_calls;
        }
        append("T" + std::to_string(id));
        if (timer_hook)
            timer_hook(*this, id);
    }
    void on_exit() override
    {
        core::thread::on_exit();
        append("X");
    }

    // Waits (up to a generous bound, never as a timing check) for `pred`.
    bool wait_for(const std::function<bool()>& pred)
    {
        std::unique_lock guard(m_mutex);
        return m_changed.wait_for(guard, 10s, pred);
    }
    std::string log_copy()
    {
        std::lock_guard guard(m_mutex);
        return log;
    }

    // Blocks the worker inside on_message until `release` is called.
    void block_here()
    {
        std::unique_lock guard(m_mutex);
        blocked = true;
        m_changed.notify_all();
        m_changed.wait(guard, [this] { return !blocked; });
    }
    // Starts the worker and parks it inside the handler of message 0, so that
    // what is posted or armed meanwhile piles up until `release`.
    bool start_blocked()
    {
        message_hook = [](probe_thread& self, int id) {
            if (id == 0)
                self.block_here();
        };
        start();
        post_message(0, 0, 0);
        return wait_for([this] { return blocked; });
    }
    void release()
    {
        std::lock_guard guard(m_mutex);
        blocked = false;
        m_changed.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::string log;      // guarded by m_mutex
    int idle_calls = 0;   // guarded by m_mutex
    int timer_calls = 0;  // guarded by m_mutex
    bool blocked = false; // guarded by m_mutex

private:
    void append(const std::string& entry)
    {
        std::lock_guard guard(m_mutex);
        if (!log.empty())
            log += ' ';
        log += entry;
        m_changed.notify_all();
    }
};

TEST(thread, posting_outside_a_run_is_refused)
{
    probe_thread t;
    EXPECT_EQ(t.post_message(10, 0, 0), 0) << "before start";
    EXPECT_EQ(t.set_timer(1, 10), 1) << "nothing armed, but answers 1";
    EXPECT_EQ(t.kill_timer(1), 0);
    EXPECT_EQ(t.start(), 1);
    EXPECT_EQ(t.start(), 0) << "runs already";
    EXPECT_EQ(t.post_message(10, 0, 0), 1);
    t.stop();
    EXPECT_EQ(t.post_message(10, 0, 0), 0) << "after stop";
    // The one message ran; whether the worker had its idle pass before the
    // stop arrived depends on timing (a run ends its bursts with one).
    const std::string log = t.log_copy();
    EXPECT_TRUE(log == "M10 X" || log == "M10 I X") << log;
}

TEST(thread, burst_is_handled_in_order_then_one_idle_pass)
{
    probe_thread t;
    ASSERT_TRUE(t.start_blocked());
    for (int i = 1; i <= 10; ++i)
        t.post_message(i, 0, 0);
    t.release();
    ASSERT_TRUE(t.wait_for([&] { return t.idle_calls == 1; }));
    t.stop();
    EXPECT_EQ(t.log_copy(), "M0 M1 M2 M3 M4 M5 M6 M7 M8 M9 M10 I X");
}

TEST(thread, idle_pass_keeps_going_while_it_answers_non_zero)
{
    probe_thread t;
    t.idle_answer = [&t](int call) {
        if (call == 1)
            t.post_message(10, 0, 0); // an ordinary message arrives in between
        return call <= 3 ? 1 : 0;
    };
    t.start();
    t.post_message(1, 0, 0);
    ASSERT_TRUE(t.wait_for([&] { return t.idle_calls == 4; }));
    t.stop();
    EXPECT_EQ(t.log_copy(), "M1 I M10 I I I X");
}

TEST(thread, stop_handles_what_was_queued_first)
{
    probe_thread t;
    t.start();
    for (int i = 1; i <= 5; ++i)
        t.post_message(i, 0, 0);
    t.stop();
    // Idle passes may fall between the messages, but all five come, in
    // order, before on_exit.
    std::string log = t.log_copy();
    for (auto at = log.find(" I"); at != std::string::npos; at = log.find(" I"))
        log.erase(at, 2);
    EXPECT_EQ(log, "M1 M2 M3 M4 M5 X");
}

TEST(thread, ticks_of_a_busy_worker_are_coalesced)
{
    probe_thread t;
    ASSERT_TRUE(t.start_blocked());
    ASSERT_EQ(t.set_timer(7, 2), 1);
    // Many 2-ms periods pass while the worker is blocked.
    std::this_thread::sleep_for(60ms);
    t.kill_timer(7);
    t.release();
    t.stop();
    EXPECT_EQ(t.timer_calls, 1) << t.log_copy();
    EXPECT_NE(t.log_copy().find("T7"), std::string::npos);
}

TEST(thread, set_timer_on_an_armed_timer_keeps_it)
{
    probe_thread t;
    t.start();
    EXPECT_EQ(t.set_timer(2, 60000), 1);
    EXPECT_EQ(t.set_timer(2, 500), 0) << "armed already";
    EXPECT_EQ(t.set_timer(2 + 256, 500), 0) << "ids are 8 bits";
    EXPECT_EQ(t.kill_timer(2), 0);
    EXPECT_EQ(t.set_timer(2, 1), 1) << "armed again after kill";
    ASSERT_TRUE(t.wait_for([&] { return t.timer_calls >= 1; })) << "the new 1-ms period ticks";
    t.stop();
}

TEST(thread, timer_thread_ends_and_restarts)
{
    probe_thread t;
    t.start();
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        int before;
        {
            std::lock_guard guard(t.m_mutex);
            before = t.timer_calls;
        }
        ASSERT_EQ(t.set_timer(3, 1), 1);
        ASSERT_TRUE(t.wait_for([&] { return t.timer_calls > before; }));
        t.kill_timer(3);
    }
    t.stop();
}

TEST(thread, killing_races_with_ticks_without_deadlock)
{
    // The tick handler waits for the thread lock; kill_timer, the worker's
    // own kill from on_timer and on_exit must never join it with the lock held.
    probe_thread t;
    t.start();
    for (int i = 0; i < 200; ++i) {
        t.set_timer(1, 1);
        t.set_timer(2, 1);
        if (i % 3 == 0)
            std::this_thread::sleep_for(1ms);
        t.kill_timer(1);
        t.kill_timer(2);
    }
    t.set_timer(4, 1);
    t.stop(); // on_exit kills timer 4 from the worker
    probe_thread self_killer;
    self_killer.timer_hook = [](probe_thread& self, int id) { self.kill_timer(id); };
    self_killer.start();
    self_killer.set_timer(5, 50);
    ASSERT_TRUE(self_killer.wait_for([&] { return self_killer.timer_calls >= 1; }));
    std::this_thread::sleep_for(120ms); // two more periods: no tick may come
    self_killer.stop();
    EXPECT_EQ(self_killer.timer_calls, 1) << "killed by its own first tick";
}

TEST(event, wait_rules)
{
    struct wait_case
    {
        const char* what;
        bool set_first;
        unsigned milliseconds;
        bool expected;
    };
    constexpr wait_case cases[] = {
        {"set, no limit", true, 0, true},
        {"set, with limit", true, 100, true},
        {"never set, with limit", false, 20, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto e = core::make_event(nullptr);
        if (c.set_first)
            e->set();
        EXPECT_EQ(e->wait(c.milliseconds), c.expected);
        EXPECT_EQ(e->wait(c.milliseconds), c.expected) << "wait never clears";
    }
}

TEST(event, set_wakes_a_waiter_on_another_thread)
{
    auto e = core::make_event(nullptr);
    bool woke = false;
    std::thread waiter([&] { woke = e->wait(0); });
    e->set();
    waiter.join();
    EXPECT_TRUE(woke);
}

} // namespace
} // namespace vemi::test
