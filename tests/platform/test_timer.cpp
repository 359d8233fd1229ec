/*
 * Checks that the two ways of giving a window periodic ticks behave alike: the window's own
 * set_timer, and a timer_queue that posts to the window's handle. Most tests run their body once
 * for each kind through timer_under_test, which hides which call starts and stops the timer, and
 * each failure is tagged with name_of. The checks cover tick spacing and stopping, a slow handler
 * getting no backlog, a queue timer's first delay, and ticks for a destroyed window being dropped.
 */
#include "platform_test_main_env.h"
#include "test_window_recorder.h"

#include "platform/timer_queue.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace vemi::platform::testing {
namespace {

using namespace std::chrono_literals;
using clock = std::chrono::steady_clock;

enum class timer_kind
{
    window_timer,
    queue_timer,
};

const char* name_of(timer_kind k)
{
    return k == timer_kind::window_timer ? "window timer" : "queue timer";
}

// Starts and stops one timer of either kind on a window.
class timer_under_test
{
public:
    // Holds a reference to the window, so the window must outlive this object, because the
    // destructor's stop calls into it. Each test declares its window before the timer so that the
    // window is destroyed last.
    timer_under_test(timer_kind kind, window& target) : m_kind(kind), m_target(target) {}
    // Stopping here means an ASSERT that leaves the loop body early does not leave a timer running
    // into the next kind.
    ~timer_under_test() { stop(); }

    // A window timer ignores due and succeeds by set_timer's result. A queue timer gets both times
    // and succeeds when its key is nonzero. The id is kept so that stop can name the window timer.
    bool start(std::uint32_t id, std::chrono::milliseconds period, std::chrono::milliseconds due = 0ms)
    {
        m_id = id;
        if (m_kind == timer_kind::window_timer)
            return m_target.set_timer(id, std::uint32_t(period.count()));
        m_key = m_queue.start(m_target.handle(), id, due, period);
        return m_key != 0;
    }
    void stop()
    {
        if (m_kind == timer_kind::window_timer)
            m_target.kill_timer(m_id);
        else if (m_key != 0)
            m_queue.stop(m_key);
        // Clearing the key makes a second stop leave the queue alone, such as the destructor's
        // stop after an explicit one.
        m_key = 0;
    }

private:
    timer_kind m_kind;
    window& m_target;
    timer_queue m_queue;
    timer_queue::timer_key m_key = 0;
    std::uint32_t m_id = 0;
};

constexpr timer_kind kinds[] = {timer_kind::window_timer, timer_kind::queue_timer};

TEST(timer, ticks_arrive_at_about_the_period_and_stop_when_killed)
{
    for (const timer_kind kind : kinds) {
        recording_window w;
        ASSERT_TRUE(w.create(top_params({0, 0, 20, 20})));
        timer_under_test t(kind, w);
        ASSERT_TRUE(t.start(7, 20ms)) << name_of(kind);
        const auto begin = clock::now();
        // Waits on the count of recorded ticks rather than on elapsed time; 5 s is a ceiling for a
        // timer that never fires.
        ASSERT_TRUE(pump_until([&] { return w.of(wm::timer).size() >= 10; }, 5s)) << name_of(kind);
        const auto took = clock::now() - begin;
        t.stop();
        // Ten ticks of 20 ms: loosely between 100 ms and 2 s.
        EXPECT_GE(took, 100ms) << name_of(kind);
        EXPECT_LE(took, 2s) << name_of(kind);
        for (const auto& e : w.of(wm::timer)) {
            // The tick's wparam carries the id given to start, 7 here.
            EXPECT_EQ(e.msg.w, 7u) << name_of(kind);
            EXPECT_TRUE(e.on_gui_thread) << name_of(kind);
        }
        // Counted after stop; the 150 ms pump spans seven and a half periods.
        const std::size_t after_stop = w.of(wm::timer).size();
        pump_for(150ms);
        EXPECT_EQ(w.of(wm::timer).size(), after_stop) << name_of(kind);
    }
}

TEST(timer, a_slow_handler_finds_no_backlog_of_ticks)
{
    for (const timer_kind kind : kinds) {
        recording_window w;
        ASSERT_TRUE(w.create(top_params({0, 0, 20, 20})));
        // Only the first tick sleeps, so the ticks after it show whether the missed periods were
        // queued.
        bool slept = false;
        w.reply = [&](message& m) -> std::optional<lresult> {
            if (m.number == wm::timer && !slept) {
                slept = true;
                std::this_thread::sleep_for(250ms); // 25 periods
            }
            return std::nullopt;
        };
        timer_under_test t(kind, w);
        ASSERT_TRUE(t.start(3, 10ms)) << name_of(kind);
        ASSERT_TRUE(pump_until([&] { return slept; }, 5s)) << name_of(kind);
        // Right after the slow handler returns: at most the one tick that
        // fell due meanwhile, never the 25 that were missed.
        for (int i = 0; i < 3; ++i)
            application::instance()->process_pending_messages();
        // One entry is the slow tick itself, and at most one more may follow it.
        EXPECT_LE(w.of(wm::timer).size(), 2u) << name_of(kind);
        t.stop();
    }
}

TEST(timer, queue_timer_waits_for_its_due_time)
{
    recording_window w;
    ASSERT_TRUE(w.create(top_params({0, 0, 20, 20})));
    timer_under_test t(timer_kind::queue_timer, w);
    const auto begin = clock::now();
    // Period 10 ms, due 300 ms: after 100 ms of pumping nothing may have arrived, and the first
    // tick must come at least 250 ms after begin, 50 ms of slack below the due time.
    ASSERT_TRUE(t.start(9, 10ms, 300ms));
    pump_for(100ms);
    EXPECT_TRUE(w.of(wm::timer).empty());
    ASSERT_TRUE(pump_until([&] { return !w.of(wm::timer).empty(); }, 5s));
    EXPECT_GE(clock::now() - begin, 250ms);
}

TEST(timer, ticks_for_a_destroyed_window_are_dropped)
{
    for (const timer_kind kind : kinds) {
        auto w = std::make_unique<recording_window>();
        ASSERT_TRUE(w->create(top_params({0, 0, 20, 20})));
        timer_under_test t(kind, *w);
        ASSERT_TRUE(t.start(4, 10ms)) << name_of(kind);
        ASSERT_TRUE(pump_until([&] { return !w->of(wm::timer).empty(); }, 5s)) << name_of(kind);
        // The object outlives its handle, so its log can still be counted; the 60 ms pump spans
        // six periods.
        w->destroy();
        const std::size_t before = w->of(wm::timer).size();
        pump_for(60ms);
        EXPECT_EQ(w->of(wm::timer).size(), before) << name_of(kind);
        t.stop();
    }
}

} // namespace
} // namespace vemi::platform::testing
