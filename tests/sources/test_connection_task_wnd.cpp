/*
 * Tests the window that sends a connection's requests and gathers their responses, against a
 * source whose worker threads answer each request as its script says: parts with status 5, then a
 * final answer that can be held until release() or a cancel. The cases cover a single request and
 * a list, refusals, an empty list, Escape cancelling the running request, the blocking
 * start_request with no dialog, and answers that arrive after the window is gone. The fixture's
 * destructor joins every worker before its members, the connection among them, are destroyed.
 */
#include "core/application.h"
#include "core/text/localisation_table.h"
#include "platform/control_messages.h"
#include "platform/dialog.h"
#include "sources/connection_base.h"
#include "sources/connection_request_base.h"
#include "sources/connection_response_base.h"
#include "sources/connection_task_wnd.h"
#include "sources/connection_type_base.h"
#include "support/gui_loop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vemi::test {
namespace {

using namespace std::chrono_literals;
using vemi::testing::pump_until;
using vemi::testing::soon;

// Supplies the connect message the task dialog's label is expected to show.
class task_application : public application
{
public:
    const localisation_table& get_localisation_table() const override { return table; }
    std::wstring get_status_text(int) const override { return {}; }
    localisation_table table{localisation_table::map_type{{"DIAL_BASIC_TASK_CONNECT_MSG", L"Connecting now..."}}};
};

// What the scripted source does with a request.
struct script
{
    // refuse makes send_request fail at once with state 1 and status 103, starting no worker.
    bool refuse = false;
    int parts = 0;           // responses with status 5 before the final one
    bool hold_final = false; // the final answer waits for release() or a cancel
};

// A source that answers each request on a worker thread of its own, as the
// script for that request (in sending order) says.
class scripted_connection : public connection_base
{
public:
    using connection_base::connection_base;
    // Joining here keeps any worker from running on after the members it uses are destroyed.
    ~scripted_connection() override { join_all(); }
    // Lets every held answer go and waits for the workers.
    void join_all()
    {
        // Release comes first: a worker waiting on a held final answer would otherwise block the
        // join forever.
        release();
        for (auto& t : workers)
            if (t.joinable())
                t.join();
    }
    std::wstring get_node_type_id() const override { return L"X"; }
    std::shared_ptr<node> get_parent_node() const override { return nullptr; }

    void send_request(int* request_id, const connection_request_base& request, operation_result& result) override
    {
        // Ids start at 1 and rise with every send, refused ones included, so the first request of
        // a test has id 1.
        const int id = ++last_id;
        if (request_id)
            *request_id = id;
        // Scripts are used in sending order; at throws when a test sends more requests than it
        // scripted.
        const script s = scripts.at(std::size_t(sent++));
        if (s.refuse) {
            result = {1, 103, {}};
            return;
        }
        // The worker delivers through its own copy held by a shared_ptr, since the caller's
        // request is only borrowed for this call.
        std::shared_ptr<connection_request_base> copy(request.clone());
        workers.emplace_back([this, copy, s, id] {
            for (int i = 0; i < s.parts; ++i) {
                auto r = std::make_shared<connection_response_base>(-1);
                r->status = response_part;
                r->index = i;
                copy->deliver(nullptr, id, r);
                ++parts_delivered;
            }
            int status = response_success;
            if (s.hold_final) {
                std::unique_lock guard(lock);
                // Wakes on release() or a cancel of this very id; the predicate also covers a
                // notify that came before the wait began.
                changed.wait(guard, [&] { return released || cancelled_id == id; });
                // A cancel wins even when release() was called too.
                status = cancelled_id == id ? response_cancelled : response_success;
            }
            auto r = std::make_shared<connection_response_base>(-1);
            r->status = status;
            copy->deliver(nullptr, id, r);
            // An answer after the final one: the request drops it.
            copy->deliver(nullptr, id, std::make_shared<connection_response_base>(-1));
            finished = finished + 1;
        });
    }
    bool cancel_request(int request_id, int) override
    {
        {
            std::lock_guard guard(lock);
            // Only the last cancelled id is kept; the second argument is ignored and the call
            // always succeeds.
            cancelled_id = request_id;
        }
        changed.notify_all();
        return true;
    }
    void release()
    {
        {
            std::lock_guard guard(lock);
            released = true;
        }
        changed.notify_all();
    }

    std::vector<script> scripts;
    int sent = 0;
    std::atomic<int> last_id{0};
    std::atomic<int> finished{0};
    std::atomic<int> parts_delivered{0};
    std::vector<std::thread> workers;
    std::mutex lock;
    std::condition_variable changed;
    // released and cancelled_id are guarded by lock; cancelled_id 0 matches no request, as ids
    // start at 1.
    bool released = false;
    int cancelled_id = 0;
};

struct fixture
{
    std::shared_ptr<task_application> app = std::make_shared<task_application>();
    std::shared_ptr<connection_type_base> type = std::make_shared<connection_type_base>(app, L"T", L"T", L"1");
    std::shared_ptr<scripted_connection> conn = std::make_shared<scripted_connection>(type, L"c");
    connection_request_base first{-1};
    connection_request_base second{-1};
    response_list responses;
    // The workers end while the fixture still holds the connection (a worker
    // may hold the window, and the window the connection, a moment longer).
    ~fixture() { conn->join_all(); }
};

// Collects the statuses in list order so a test can compare the whole sequence at once.
std::vector<int> statuses(const response_list& list)
{
    std::vector<int> out;
    for (const auto& r : list)
        out.push_back(r->status);
    return out;
}

TEST(connection_task_wnd, stays_through_the_parts_and_closes_after_the_final_answer)
{
    fixture f;
    f.conn->scripts = {{false, 3, false}};
    auto w = create_connection_task_wnd(f.conn, &f.first, nullptr, &f.responses);
    std::wstring shown;
    // While the dialog runs, this reads the text of its message label, if the dialog and label
    // exist.
    soon([&] {
        if (auto* d = w->get_dialog())
            if (auto* label = platform::window_from_handle(d->item(connection_task_message_id)))
                shown = label->get_text();
    });
    EXPECT_EQ(w->run(nullptr), 0);
    EXPECT_EQ(shown, L"Connecting now...");
    // Three parts with status 5, then the final answer with status 0; the extra answer sent after
    // it is not kept.
    EXPECT_EQ(statuses(f.responses), (std::vector<int>{5, 5, 5, 0}));
    EXPECT_EQ(f.responses.front()->index, 0);
}

TEST(connection_task_wnd, a_refused_request_closes_the_window_at_once)
{
    fixture f;
    f.conn->scripts = {{true, 0, false}};
    auto w = create_connection_task_wnd(f.conn, &f.first, nullptr, &f.responses);
    // A refusal ends the run with 0 before any response arrives.
    EXPECT_EQ(w->run(nullptr), 0);
    EXPECT_TRUE(f.responses.empty());
}

TEST(connection_task_wnd, a_list_goes_on_after_a_refusal)
{
    fixture f;
    // The first request is refused and the second sends one part and a final answer, so both are
    // sent and only the second's responses are kept.
    f.conn->scripts = {{true, 0, false}, {false, 1, false}};
    request_list list{&f.first, &f.second};
    auto w = create_connection_task_wnd(f.conn, nullptr, &list, &f.responses);
    EXPECT_EQ(w->run(nullptr), 0);
    EXPECT_EQ(f.conn->sent, 2);
    EXPECT_EQ(statuses(f.responses), (std::vector<int>{5, 0}));
}

TEST(connection_task_wnd, an_empty_list_closes_at_once)
{
    fixture f;
    request_list list;
    auto w = create_connection_task_wnd(f.conn, nullptr, &list, &f.responses);
    EXPECT_EQ(w->run(nullptr), 0);
    EXPECT_TRUE(f.responses.empty());
}

// Escape ends the window and cancels the request under way; what the source
// sends afterwards never reaches the caller's list, which the worker never
// touches.
TEST(connection_task_wnd, escape_cancels_the_request_and_keeps_the_callers_list_to_itself)
{
    fixture f;
    // The first request sends two parts and holds its final answer; the second is scripted but,
    // after Escape, never sent.
    f.conn->scripts = {{false, 2, true}, {false, 0, false}};
    request_list list{&f.first, &f.second};
    auto w = create_connection_task_wnd(f.conn, nullptr, &list, &f.responses);
    soon([&] {
        // Once both parts are in, press Escape.
        ASSERT_TRUE(pump_until([&] { return f.conn->parts_delivered.load() == 2; }, 10s));
        if (auto* d = w->get_dialog())
            platform::send_message(d->handle(), platform::wm::command, platform::make_wparam(platform::id_cancel, 0),
                                   0);
    });
    EXPECT_EQ(w->run(nullptr), 2);
    EXPECT_EQ(f.conn->cancelled_id, 1);
    EXPECT_EQ(f.conn->sent, 1) << "the rest of the list is not sent";
    // Waits until the worker has delivered its cancelled final answer, so the list is checked
    // after it.
    ASSERT_TRUE(pump_until([&] { return f.conn->finished.load() == 1; }, 10s));
    EXPECT_EQ(statuses(f.responses), (std::vector<int>{5, 5})) << "the cancelled answer came after the run";
}

TEST(connection_task_wnd, start_request_waits_for_the_final_answer_without_a_window)
{
    fixture f;
    f.conn->scripts = {{false, 2, true}};
    auto w = create_connection_task_wnd(f.conn, &f.first, nullptr, &f.responses);
    // start_request blocks the calling thread until the final answer, so another thread has to
    // release the held answer.
    std::thread releaser([&] {
        std::this_thread::sleep_for(100ms);
        f.conn->release();
    });
    w->start_request();
    releaser.join();
    EXPECT_EQ(statuses(f.responses), (std::vector<int>{5, 5, 0}));
    // No dialog is made for a request started this way.
    EXPECT_EQ(w->get_dialog(), nullptr);
}

TEST(connection_task_wnd, start_request_returns_at_once_on_a_refusal)
{
    fixture f;
    f.conn->scripts = {{true, 0, false}};
    auto w = create_connection_task_wnd(f.conn, &f.first, nullptr, &f.responses);
    w->start_request();
    EXPECT_TRUE(f.responses.empty());
}

TEST(connection_task_wnd, answers_after_the_window_was_released_are_dropped)
{
    fixture f;
    f.conn->scripts = {{false, 0, true}};
    {
        auto w = create_connection_task_wnd(f.conn, &f.first, nullptr, &f.responses);
        operation_result result;
        // Sends the request as the window would, with the window as owner and on_task_response as
        // callback, then leaves the window's scope before any answer.
        f.first.callback = &connection_task_wnd::on_task_response;
        f.first.owner = std::static_pointer_cast<void>(std::static_pointer_cast<base_wnd>(w));
        f.conn->send_request(nullptr, f.first, result);
    }
    // The final answer comes only now, after the window's scope ended, and nothing reaches the
    // list.
    f.conn->release();
    ASSERT_TRUE(pump_until([&] { return f.conn->finished.load() == 1; }, 10s));
    EXPECT_TRUE(f.responses.empty());
}

} // namespace
} // namespace vemi::test
