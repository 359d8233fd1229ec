/*
 * Checks the platform message queue from the GUI thread and from worker threads. It checks that
 * posts arrive in order on the GUI thread, that message_hold scopes hold back posts and timer
 * ticks, and that send returns the handler's answer both directly and across threads. It also
 * checks that messages to destroyed windows are dropped and that the pre-translate and idle hooks
 * see the queue in order. Each test drives delivery with pump_until or pump_for and reads what the
 * recording_window logged. The last test checks that application::run returns the code given to
 * quit.
 */
#include "platform_test_main_env.h"
#include "test_window_recorder.h"

#include "platform/application.h"
#include "platform/message_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace vemi::platform::testing {
namespace {

using namespace std::chrono_literals;

TEST(message_queue, worker_posts_arrive_all_in_order_on_the_gui_thread)
{
    // Post i carries w = i and l = -i, so the checks below can catch both order and payload; for
    // example, message 3 must read w 3 and l -3.
    constexpr int count = 10000;
    recording_window target;
    ASSERT_TRUE(target.create(top_params({0, 0, 50, 50})));
    // Drops the messages logged during creation, so the log holds only this test's traffic.
    target.log.clear();

    // Counts posts that post() refused; the worker writes it while this thread reads it, hence
    // atomic.
    std::atomic<int> refused{0};
    std::thread worker([&] {
        for (int i = 0; i < count; ++i)
            if (!post(target.handle(), wm::wnd_post_message, wparam(i), lparam(-i)))
                ++refused;
    });
    // The GUI thread pumps while the worker is still posting, so delivery overlaps posting; the
    // worker is joined only once all count messages are logged.
    ASSERT_TRUE(pump_until([&] { return target.of(wm::wnd_post_message).size() == count; }, 20s));
    worker.join();

    EXPECT_EQ(refused.load(), 0);
    const auto posted = target.of(wm::wnd_post_message);
    ASSERT_EQ(posted.size(), std::size_t(count));
    for (int i = 0; i < count; ++i) {
        ASSERT_EQ(posted[std::size_t(i)].msg.w, wparam(i)) << "message " << i;
        ASSERT_EQ(posted[std::size_t(i)].msg.l, lparam(-i)) << "message " << i;
        // The recorder notes the thread a message was handled on, so this shows the worker's posts
        // ran on the GUI thread.
        ASSERT_TRUE(posted[std::size_t(i)].on_gui_thread) << "message " << i;
    }
}

TEST(message_queue, a_message_hold_keeps_posts_and_timer_ticks_back_until_it_ends)
{
    recording_window target;
    ASSERT_TRUE(target.create(top_params({0, 0, 50, 50})));
    target.log.clear();
    // With a timer running, ticks would reach the log during the 100 ms loop below unless the
    // holds keep them back.
    ASSERT_TRUE(target.set_timer(7, 10));
    {
        message_hold outer;
        ASSERT_TRUE(post(target.handle(), wm::wnd_post_message, 1, 0));
        {
            // Holds nest: ending the inner hold releases nothing while outer still lives.
            message_hold inner;
            ASSERT_TRUE(post(target.handle(), wm::wnd_post_message, 2, 0));
        }
        // A nested loop under the holds delivers none of it.
        const auto end = std::chrono::steady_clock::now() + 100ms;
        while (std::chrono::steady_clock::now() < end)
            application::instance()->process_pending_messages();
        EXPECT_TRUE(target.of(wm::wnd_post_message).empty());
        EXPECT_TRUE(target.of(wm::timer).empty());
        // Posted after the nested loop but still under outer, so it must queue behind 1 and 2.
        ASSERT_TRUE(post(target.handle(), wm::wnd_post_message, 3, 0));
    }
    // Ending outer releases all three posts, which must arrive as 1, 2, 3; the loop below checks w
    // = i + 1.
    ASSERT_TRUE(pump_until([&] { return target.of(wm::wnd_post_message).size() == 3; }, 5s));
    const auto posted = target.of(wm::wnd_post_message);
    for (std::size_t i = 0; i < posted.size(); ++i)
        EXPECT_EQ(posted[i].msg.w, wparam(i + 1));
    // Ticks resume once no hold is left.
    EXPECT_TRUE(pump_until([&] { return !target.of(wm::timer).empty(); }, 5s));
    target.kill_timer(7);
}

TEST(message_queue, send_from_a_worker_returns_the_handlers_answer)
{
    struct send_case
    {
        std::uint32_t number;
        wparam w;
        lparam l;
    };
    static constexpr send_case cases[] = {
        {wm::wnd_post_message, 1, 2},
        {wm::user + 5, 40000, -7},
        {wm::command, 0x00020011, 0},
    };
    recording_window target;
    ASSERT_TRUE(target.create(top_params({0, 0, 50, 50})));
    // The answer is computed from the message, so each send must see its own.
    target.reply = [](message& m) -> std::optional<lresult> {
        // Numbers below wm::command get no reply from this lambda and take the recorder's other
        // handling.
        if (m.number < wm::command)
            return std::nullopt;
        // For {wm::user + 5, 40000, -7} the answer is (wm::user + 5) * 1000003 + 280000 - 7, so a
        // reply meant for another case would give a different value.
        return lresult(m.number) * 1000003 + lresult(m.w) * 7 + m.l;
    };

    for (const send_case& c : cases) {
        target.log.clear();
        std::atomic<bool> done{false};
        lresult answer = 0;
        // Starts true so the check below fails if the worker never writes it.
        bool worker_was_gui = true;
        std::thread worker([&] {
            worker_was_gui = application::is_gui_thread();
            // send blocks the worker until the GUI thread, pumping below, runs the handler and
            // returns its answer.
            answer = send(target.handle(), c.number, c.w, c.l);
            done = true;
        });
        ASSERT_TRUE(pump_until([&] { return done.load(); }, 10s)) << "message " << c.number;
        worker.join();
        EXPECT_FALSE(worker_was_gui);
        EXPECT_EQ(answer, lresult(c.number) * 1000003 + lresult(c.w) * 7 + c.l) << "message " << c.number;
        // Exactly one entry: a cross-thread send is delivered once.
        ASSERT_EQ(target.log.size(), 1u);
        EXPECT_TRUE(target.log[0].on_gui_thread);
    }
}

TEST(message_queue, send_on_the_gui_thread_calls_the_handler_directly)
{
    recording_window target;
    ASSERT_TRUE(target.create(top_params({0, 0, 50, 50})));
    target.reply = [](message& m) -> std::optional<lresult> { return lresult(m.w) + 1; };
    // On the GUI thread send returns the reply without any pumping: 41 + 1 = 42.
    EXPECT_EQ(send(target.handle(), wm::user, 41, 0), 42);
    EXPECT_EQ(target.log.back().msg.number, wm::user);
}

TEST(message_queue, messages_to_a_window_destroyed_before_delivery_are_dropped)
{
    // Static so the local struct can reach it, since a local class cannot capture locals.
    static int delivered_after_death = 0;
    struct counting_window : window
    {
        lresult on_message(message& m) override
        {
            if (m.number == wm::wnd_post_message)
                ++delivered_after_death;
            return default_message(m);
        }
    };
    // The window object itself goes away too, so a delivery would reach freed
    // memory; the count stays 0.
    auto target = std::make_unique<counting_window>();
    window_create_params p = top_params({0, 0, 50, 50});
    ASSERT_TRUE(target->create(p));
    const window_handle h = target->handle();
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(post(h, wm::wnd_post_message, wparam(i), 0));
    // Destroys the window object while 100 posts to it are still queued.
    target.reset();
    pump_for(50ms);
    EXPECT_EQ(delivered_after_death, 0);
    // The handle now names no window: post refuses it and send answers 0.
    EXPECT_FALSE(post(h, wm::wnd_post_message, 0, 0));
    EXPECT_EQ(send(h, wm::wnd_post_message, 0, 0), 0);
}

TEST(message_queue, send_from_a_worker_to_a_window_that_dies_first_answers_zero)
{
    recording_window target;
    ASSERT_TRUE(target.create(top_params({0, 0, 50, 50})));
    target.reply = [](message&) -> std::optional<lresult> { return 99; };
    const window_handle h = target.handle();
    std::atomic<bool> done{false};
    lresult answer = -1;
    // The GUI thread destroys the window before it looks at the queue again.
    std::thread worker([&] {
        answer = send(h, wm::user, 0, 0);
        done = true;
    });
    // Gives the worker time to queue its send before the GUI thread, not pumping yet, destroys the
    // window.
    std::this_thread::sleep_for(50ms);
    target.destroy();
    // Pumping then finds the send for a dead window, which answers 0 rather than the handler's 99.
    ASSERT_TRUE(pump_until([&] { return done.load(); }, 10s));
    worker.join();
    EXPECT_EQ(answer, 0);
}

TEST(message_queue, pre_translate_hook_sees_posted_messages_first_and_may_keep_them)
{
    recording_window target;
    ASSERT_TRUE(target.create(top_params({0, 0, 50, 50})));
    target.log.clear();
    std::vector<wparam> seen;
    application::instance()->set_pre_translate_hook([&](const message& m) {
        if (m.target != target.handle() || m.number != wm::wnd_post_message)
            return 0;
        seen.push_back(m.w);
        // A nonzero return keeps the message, so 1, 3 and 5 never reach the window.
        return int(m.w % 2); // odd ones are handled by the hook
    });
    for (wparam i = 0; i < 6; ++i)
        ASSERT_TRUE(post(target.handle(), wm::wnd_post_message, i, 0));
    pump_until([&] { return seen.size() == 6; }, 5s);
    // An empty hook removes this one, whose captures die with the test.
    application::instance()->set_pre_translate_hook({});

    EXPECT_EQ(seen, (std::vector<wparam>{0, 1, 2, 3, 4, 5}));
    std::vector<wparam> reached;
    for (const auto& e : target.of(wm::wnd_post_message))
        reached.push_back(e.msg.w);
    EXPECT_EQ(reached, (std::vector<wparam>{0, 2, 4}));
}

TEST(message_queue, idle_hook_runs_once_the_queue_is_empty)
{
    recording_window target;
    ASSERT_TRUE(target.create(top_params({0, 0, 50, 50})));
    target.log.clear();
    std::vector<std::size_t> delivered_at_idle;
    // All 100 posts are queued before the idle hook exists.
    for (wparam i = 0; i < 100; ++i)
        ASSERT_TRUE(post(target.handle(), wm::wnd_post_message, i, 0));
    application::instance()->set_idle_hook(
        [&] { delivered_at_idle.push_back(target.of(wm::wnd_post_message).size()); });
    pump_until([&] { return !delivered_at_idle.empty(); }, 5s);
    application::instance()->set_idle_hook({});
    ASSERT_FALSE(delivered_at_idle.empty());
    // The first idle call already sees all 100 delivered, so idle runs only after the queue
    // drains.
    EXPECT_EQ(delivered_at_idle.front(), 100u);
}

TEST(application, run_answers_the_code_given_to_quit)
{
    struct quit_case
    {
        bool from_worker;
        bool before_run;
        int code;
    };
    static constexpr quit_case cases[] = {
        {false, false, 0},
        {false, true, 7},
        {true, false, 3},
    };
    application& app = *application::instance();
    for (const quit_case& c : cases) {
        recording_window w;
        ASSERT_TRUE(w.create(top_params({0, 0, 10, 10})));
        std::thread worker;
        if (c.before_run) {
            // Quit before run: run must still return this code instead of waiting.
            app.quit(c.code);
        } else if (c.from_worker) {
            worker = std::thread([&] { app.quit(c.code); });
        } else {
            // Quit from a handler inside the loop, as a main window does.
            w.reply = [&](message& m) -> std::optional<lresult> {
                if (m.number == wm::wnd_post_message)
                    app.quit(c.code);
                return std::nullopt;
            };
            ASSERT_TRUE(post(w.handle(), wm::wnd_post_message, 0, 0));
        }
        // The streamed flags name the failing case.
        EXPECT_EQ(app.run(), c.code) << c.from_worker << c.before_run;
        if (worker.joinable())
            worker.join();
    }
}

} // namespace
} // namespace vemi::platform::testing
