/*
 * Tests the event bus, both directly and through a fake application that forwards add_listener,
 * remove_listener and broadcast. Listeners are registered per event id with a data pointer and a
 * callback; the bus passes the data back on each call. Listeners run in the order they were added.
 * The single-threaded tests fix the rules for valid ids, duplicate data and combining answers, and
 * for adding or removing listeners while a broadcast is running. The threaded tests check that
 * removal waits for calls still running elsewhere, without deadlocking when two calls remove each
 * other.
 */
#include "core/runtime/event_bus.h"
#include "test_event_fake_application.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <string>
#include <thread>
#include <vector>

namespace vemi::test {
namespace {

// Each listener's data is one of these: it logs its name and answers.
struct listener_probe
{
    char name;
    int answer;
    std::string* log;
};

// Appends the probe's name to the shared log and returns its answer, so one string shows both
// which listeners ran and in what order.
int probe_listener(std::shared_ptr<application>&, int, void* data, std::intptr_t, std::intptr_t)
{
    auto* p = static_cast<listener_probe*>(data);
    p->log->push_back(p->name);
    return p->answer;
}

int other_listener(std::shared_ptr<application>&, int, void*, std::intptr_t, std::intptr_t)
{
    return 0;
}

// Valid ids run from 0 to 4999. A null data pointer or a null callback is refused with 0, and so
// is any id outside that range, including a negative one.
TEST(event_bus, add_listener_rules)
{
    struct add_case
    {
        const char* what;
        int id;
        bool null_data;
        bool null_callback;
        int expected;
    };
    constexpr add_case cases[] = {
        {"lowest id", 0, false, false, 1},
        {"highest id", 4999, false, false, 1},
        {"id 5000", 5000, false, false, 0},
        {"negative id counts as above 4999", -1, false, false, 0},
        {"null data", 10, true, false, 0},
        {"null callback", 10, false, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        core::event_bus bus;
        int token = 0;
        EXPECT_EQ(bus.add_listener(c.id, c.null_data ? nullptr : &token,
                                   c.null_callback ? nullptr : &other_listener),
                  c.expected);
    }
}

// The data pointer is the key within one id, so adding it a second time fails even with a
// different callback. The same data can still be added under another id.
TEST(event_bus, same_data_once_per_id)
{
    core::event_bus bus;
    int token = 0;
    EXPECT_EQ(bus.add_listener(7, &token, &other_listener), 1);
    EXPECT_EQ(bus.add_listener(7, &token, &probe_listener), 0) << "another callback, same data";
    EXPECT_EQ(bus.add_listener(8, &token, &other_listener), 1) << "same data, other id";
}

// Answers combine as follows: 0 and any value other than 1 or 2 leave the result as it is, 1 marks
// the event handled and lets later listeners run, and 2 becomes the result and stops the
// broadcast. So {1,2,0} returns 2 after calling a and b, and {2,1} returns 2 after calling only a.
TEST(event_bus, broadcast_answers)
{
    struct answer_case
    {
        const char* what;
        std::vector<int> answers; // in subscription order
        int expected_result;
        std::string expected_calls;
    };
    const answer_case cases[] = {
        {"no listener", {}, 0, ""},
        {"all zero", {0, 0}, 0, "ab"},
        {"handled goes on", {1, 0}, 1, "ab"},
        {"1, 2, 0 stops at the second", {1, 2, 0}, 2, "ab"},
        {"2 first", {2, 1}, 2, "a"},
        {"other values mean nothing", {7, -1}, 0, "ab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto app = std::make_shared<fake_application>();
        std::string log;
        std::vector<listener_probe> probes;
        // Reserving first keeps the addresses of the probes stable, since these addresses are the
        // data pointers registered with the bus.
        probes.reserve(c.answers.size());
        for (std::size_t i = 0; i < c.answers.size(); ++i)
            probes.push_back({static_cast<char>('a' + i), c.answers[i], &log});
        for (auto& p : probes)
            ASSERT_EQ(app->add_listener(42, &p, &probe_listener), 1);
        EXPECT_EQ(app->broadcast(42, 0, 0), c.expected_result);
        EXPECT_EQ(log, c.expected_calls);
    }
}

TEST(event_bus, broadcast_out_of_range_answers_zero)
{
    auto app = std::make_shared<fake_application>();
    // A broadcast to an id outside 0 to 4999 reaches no one and returns 0, for a negative id too.
    EXPECT_EQ(app->broadcast(5000, 0, 0), 0);
    EXPECT_EQ(app->broadcast(-3, 0, 0), 0);
}

TEST(event_bus, listener_receives_application_and_arguments)
{
    auto app = std::make_shared<fake_application>();
    struct seen_t
    {
        application* app = nullptr;
        int id = 0;
        std::intptr_t a = 0, b = 0;
    } seen;
    auto cb = [](std::shared_ptr<application>& a, int id, void* data, std::intptr_t x,
                 std::intptr_t y) {
        *static_cast<seen_t*>(data) = {a.get(), id, x, y};
        return 0;
    };
    app->add_listener(402, &seen, cb);
    // A pointer is passed as an intptr_t argument and must arrive unchanged.
    app->broadcast(402, reinterpret_cast<std::intptr_t>(&seen), -5);
    EXPECT_EQ(seen.app, app.get());
    EXPECT_EQ(seen.id, 402);
    EXPECT_EQ(seen.a, reinterpret_cast<std::intptr_t>(&seen)) << "a pointer travels whole";
    EXPECT_EQ(seen.b, -5);
}

// Listener expiry: removal of records, and ids whose list is emptied.
TEST(event_bus, removal_and_expiry)
{
    struct removal_case
    {
        const char* what;
        int remove_id;
        char remove_which; // 'a', 'b' or 0 for a data never added
        const char* expected_calls;
    };
    // A removal matches both the id and the data pointer; if either does not match, nothing is
    // removed.
    constexpr removal_case cases[] = {
        {"remove first", 3, 'a', "b"},
        {"remove second", 3, 'b', "a"},
        {"unknown data is ignored", 3, 0, "ab"},
        {"other id is ignored", 4, 'a', "ab"},
        {"out-of-range id is ignored", 5000, 'a', "ab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto app = std::make_shared<fake_application>();
        std::string log;
        listener_probe a{'a', 0, &log}, b{'b', 0, &log}, stranger{'x', 0, &log};
        app->add_listener(3, &a, &probe_listener);
        app->add_listener(3, &b, &probe_listener);
        listener_probe* target = c.remove_which == 'a' ? &a : c.remove_which == 'b' ? &b : &stranger;
        app->remove_listener(c.remove_id, target);
        app->broadcast(3, 0, 0);
        EXPECT_EQ(log, c.expected_calls);
    }
}

// Removing an id's last listener leaves an id that accepts a new registration of the same data.
TEST(event_bus, id_emptied_then_used_again)
{
    auto app = std::make_shared<fake_application>();
    std::string log;
    listener_probe a{'a', 1, &log};
    ASSERT_EQ(app->add_listener(9, &a, &probe_listener), 1);
    app->remove_listener(9, &a);
    EXPECT_EQ(app->broadcast(9, 0, 0), 0);
    ASSERT_EQ(app->add_listener(9, &a, &probe_listener), 1);
    EXPECT_EQ(app->broadcast(9, 0, 0), 1);
    EXPECT_EQ(log, "a");
}

// A listener that changes the bus while it is being called.
struct mutating_listener
{
    enum action_t { remove_other, remove_self, add_other };
    action_t action;
    void* other;
    int calls = 0;
};

// Changes the bus from inside a call, using the id it was called for.
int mutating_callback(std::shared_ptr<application>& app, int id, void* data, std::intptr_t,
                      std::intptr_t)
{
    auto* m = static_cast<mutating_listener*>(data);
    ++m->calls;
    switch (m->action) {
    case mutating_listener::remove_other: app->remove_listener(id, m->other); break;
    case mutating_listener::remove_self: app->remove_listener(id, m); break;
    case mutating_listener::add_other: app->add_listener(id, m->other, &probe_listener); break;
    }
    return 0;
}

TEST(event_bus, listeners_change_the_bus_during_dispatch)
{
    struct mutate_case
    {
        const char* what;
        mutating_listener::action_t action;
        bool other_subscribed;
        std::string first_calls;  // the other's calls in the first broadcast
        std::string second_calls; // and in the second
        int self_calls;           // the mutating listener's calls over both
    };
    // m is always added first. Removing b during the call stops b's call in that broadcast and in
    // the next one. A listener added during a broadcast is not called until the next broadcast. A
    // listener that removes itself still lets b run in both broadcasts.
    const mutate_case cases[] = {
        {"removing a later listener prevents its call", mutating_listener::remove_other, true, "",
         "", 2},
        {"a listener added during dispatch is not called by it", mutating_listener::add_other,
         false, "", "b", 2},
        {"a listener that unregisters itself runs once", mutating_listener::remove_self, true,
         "b", "b", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto app = std::make_shared<fake_application>();
        std::string log;
        listener_probe other{'b', 0, &log};
        mutating_listener m{c.action, &other};
        app->add_listener(20, &m, &mutating_callback);
        if (c.other_subscribed)
            app->add_listener(20, &other, &probe_listener);
        app->broadcast(20, 0, 0);
        EXPECT_EQ(log, c.first_calls);
        log.clear();
        app->broadcast(20, 0, 0);
        EXPECT_EQ(log, c.second_calls);
        EXPECT_EQ(m.calls, c.self_calls);
    }
}

TEST(event_bus, listener_may_broadcast_from_its_call)
{
    // A listener broadcasting another id from inside its call.
    auto app = std::make_shared<fake_application>();
    std::string log;
    listener_probe inner{'i', 1, &log};
    app->add_listener(31, &inner, &probe_listener);
    int outer_token = 0;
    app->add_listener(30, &outer_token,
                      [](std::shared_ptr<application>& a, int, void*, std::intptr_t,
                         std::intptr_t) { return a->broadcast(31, 0, 0); });
    EXPECT_EQ(app->broadcast(30, 0, 0), 1);
    EXPECT_EQ(log, "i");
}

// Two threads broadcast the same id while a third subscribes and
// unsubscribes.  Every call must be counted and removal must not return while
// the removed listener still runs elsewhere (checked by the listener).
TEST(event_bus, concurrent_broadcasts)
{
    auto app = std::make_shared<fake_application>();
    struct counting
    {
        std::atomic<int> calls{0};
        std::atomic<bool> alive{true};
    };
    // Both the steady listener and the transient ones answer 1, so every broadcast is expected to
    // return 1 whichever listeners it reaches.
    auto count_cb = [](std::shared_ptr<application>&, int, void* data, std::intptr_t,
                       std::intptr_t) {
        auto* c = static_cast<counting*>(data);
        EXPECT_TRUE(c->alive.load()) << "called after its removal returned";
        c->calls.fetch_add(1);
        return 1;
    };
    counting steady;
    app->add_listener(100, &steady, count_cb);

    constexpr int rounds = 2000;
    std::atomic<int> results_of_one{0};
    auto broadcaster = [&] {
        for (int i = 0; i < rounds; ++i)
            if (app->broadcast(100, i, 0) == 1)
                results_of_one.fetch_add(1);
    };
    std::thread t1(broadcaster), t2(broadcaster);
    std::thread churn([&] {
        for (int i = 0; i < 500; ++i) {
            // Lives on the churn thread's stack, and its address is the data, so a call that runs
            // after the removal would touch a dead object.
            counting transient;
            app->add_listener(100, &transient, count_cb);
            std::this_thread::yield();
            app->remove_listener(100, &transient);
            // Cleared only after remove_listener returns, so a call that starts after that point
            // fails the alive check in count_cb.
            transient.alive = false;
        }
    });
    t1.join();
    t2.join();
    churn.join();
    EXPECT_EQ(steady.calls.load(), 2 * rounds);
    EXPECT_EQ(results_of_one.load(), 2 * rounds);
}

// Two listeners on two threads, each removing the other from inside its own
// call while the other's call is running: neither waits for the other
// forever, and each removal's wait has completed by the time the remover's
// broadcast returns.
TEST(event_bus, crossed_removals_inside_calls_do_not_wait_for_each_other)
{
    for (int round = 0; round < 50; ++round) {
        auto app = std::make_shared<fake_application>();
        struct side
        {
            std::latch* both_inside;
            int other_event;
            void* other_data = nullptr;
            std::atomic<bool> finished{false};
            std::atomic<bool> saw_other_finished{false};
        };
        std::latch both_inside(2);
        // Each side removes the listener of the other id: a, on id 1, removes b from id 2, and b
        // removes a.
        side a{&both_inside, 2};
        side b{&both_inside, 1};
        a.other_data = &b;
        b.other_data = &a;
        auto cb = [](std::shared_ptr<application>& self, int, void* data, std::intptr_t,
                     std::intptr_t) {
            auto* s = static_cast<side*>(data);
            // The latch makes sure both calls are running before either removes the other, so each
            // removal hits a call that is still running.
            s->both_inside->arrive_and_wait();
            self->remove_listener(s->other_event, s->other_data);
            s->finished = true;
            return 0;
        };
        ASSERT_EQ(app->add_listener(1, &a, cb), 1);
        ASSERT_EQ(app->add_listener(2, &b, cb), 1);
        std::thread ta([&] {
            app->broadcast(1, 0, 0);
            // Read after this thread's broadcast returns; it must see that the other call has
            // finished.
            a.saw_other_finished = b.finished.load();
        });
        std::thread tb([&] {
            app->broadcast(2, 0, 0);
            b.saw_other_finished = a.finished.load();
        });
        ta.join();
        tb.join();
        EXPECT_TRUE(a.saw_other_finished.load()) << "round " << round;
        EXPECT_TRUE(b.saw_other_finished.load()) << "round " << round;
        // Both removals took effect, so neither id has a listener left.
        EXPECT_EQ(app->broadcast(1, 0, 0), 0);
        EXPECT_EQ(app->broadcast(2, 0, 0), 0);
    }
}

// A subscriber removed from inside another listener's call may be freed once
// that call is over; one removed outside a dispatch once the removal returns.
// Neither is used afterwards by its call still running on another thread.
TEST(event_bus, removed_subscriber_is_not_used_after_its_removal_completes)
{
    struct slow_subscriber
    {
        std::latch* entered;
        std::atomic<bool> alive{true};
        std::atomic<bool> used_after_free{false};
    };
    auto slow_cb = [](std::shared_ptr<application>&, int, void* data, std::intptr_t, std::intptr_t) {
        auto* s = static_cast<slow_subscriber*>(data);
        // Tells the main thread that the call has started and is still running, so the removal
        // below always overlaps it.
        s->entered->count_down();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Checked after the sleep, so a removal that returned while this call was still running
        // would be caught here.
        if (!s->alive.load())
            s->used_after_free = true;
        return 0;
    };
    struct remover
    {
        slow_subscriber* victim;
    };
    auto remover_cb = [](std::shared_ptr<application>& self, int, void* data, std::intptr_t,
                         std::intptr_t) {
        self->remove_listener(7, static_cast<remover*>(data)->victim);
        return 0;
    };

    // Runs once with the victim removed directly on the main thread and once with it removed by
    // remover_cb from inside a broadcast of id 8.
    for (const bool inside_dispatch : {false, true}) {
        auto app = std::make_shared<fake_application>();
        std::latch entered(1);
        slow_subscriber victim{&entered};
        remover r{&victim};
        ASSERT_EQ(app->add_listener(7, &victim, slow_cb), 1);
        ASSERT_EQ(app->add_listener(8, &r, remover_cb), 1);
        std::thread worker([&] { app->broadcast(7, 0, 0); });
        // Waits until the worker is inside slow_cb, so the removal always happens while the
        // victim's call is running.
        entered.wait();
        if (inside_dispatch)
            app->broadcast(8, 0, 0);
        else
            app->remove_listener(7, &victim);
        victim.alive = false; // the subscriber's data is gone from here on
        worker.join();
        EXPECT_FALSE(victim.used_after_free.load()) << "inside dispatch: " << inside_dispatch;
    }
}

} // namespace
} // namespace vemi::test
