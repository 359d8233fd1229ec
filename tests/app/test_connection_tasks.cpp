// The application's connection tasks: requests sent through a connection and
// waited for, in the connecting window or without it.

#include "app_test_support.h"

#include "sources/connection_base.h"
#include "sources/connection_request_base.h"
#include "sources/connection_response_base.h"
#include "sources/connection_type_base.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <thread>
#include <vector>

namespace vemi::test {
namespace {

// Answers every request on a worker of its own: `parts` intermediate answers,
// then the final one; a request whose number is in `refused` is refused.
class answering_connection : public connection_base
{
public:
    using connection_base::connection_base;
    // Joining here keeps every std::thread from being destroyed while still joinable, which would
    // end the process through std::terminate.
    ~answering_connection() override { join_all(); }
    // Waits for every worker; the owner calls it before letting the
    // connection go (a worker's answer may hold the last reference to it).
    void join_all()
    {
        for (auto& t : workers)
            if (t.joinable())
                t.join();
    }
    std::wstring get_node_type_id() const override { return L"X"; }
    std::shared_ptr<node> get_parent_node() const override { return nullptr; }

    // Numbers requests from 1 in the order they are sent. The request whose number equals refused
    // gets the result {1, 103, {}} and no worker. Any other request is cloned so the worker does
    // not depend on the caller's object; the worker delivers parts partial responses indexed 0 to
    // parts - 1, then one success response whose index is the request number.
    void send_request(int* request_id, const connection_request_base& request, operation_result& result) override
    {
        const int id = ++sent;
        if (request_id)
            *request_id = id;
        if (id == refused) {
            result = {1, 103, {}};
            return;
        }
        std::shared_ptr<connection_request_base> copy(request.clone());
        // parts is copied when the worker is made, so changing the field later does not alter
        // answers already on their way.
        workers.emplace_back([copy, id, parts = parts] {
            for (int i = 0; i < parts; ++i) {
                auto r = std::make_shared<connection_response_base>(-1);
                r->status = response_part;
                r->index = i;
                copy->deliver(nullptr, id, r);
            }
            auto r = std::make_shared<connection_response_base>(-1);
            r->status = response_success;
            r->index = id;
            copy->deliver(nullptr, id, r);
        });
    }

    int parts = 0;
    // 0 refuses nothing, because request numbers start at 1.
    int refused = 0;
    int sent = 0;
    std::vector<std::thread> workers;
};

// Collects each response's status in list order, so a test can compare the whole sequence of
// answers at once.
std::vector<int> statuses(const std::list<std::shared_ptr<connection_response_base>>& list)
{
    std::vector<int> out;
    for (const auto& r : list)
        out.push_back(r->status);
    return out;
}

// Members are built in declaration order: the folder before the application made over it, the type
// from the application, then the connection from the type.
struct fixture
{
    temp_folder folder;
    std::shared_ptr<oapplication> app = make_app(folder.path());
    std::shared_ptr<connection_type_base> type = std::make_shared<connection_type_base>(app, L"T", L"T", L"1");
    std::shared_ptr<answering_connection> conn = std::make_shared<answering_connection>(type, L"c");
    std::list<std::shared_ptr<connection_response_base>> responses;
    // Workers are joined before the connection is released and before the application shuts down,
    // so no delivery runs after either is gone.
    ~fixture()
    {
        conn->join_all();
        conn.reset();
        app->shutdown();
    }
};

// Trace with one part and request 1 refused: the first request yields no responses, the second a
// part then a success, the third the same, giving {5, 0, 5, 0}. The task still returns 0 and all
// three requests are sent, so one refusal does not stop the list.
TEST(application_connection_tasks, a_list_runs_in_the_window_and_leaves_every_answer_in_order)
{
    fixture f;
    f.conn->parts = 1;
    f.conn->refused = 1;
    connection_request_base first{-1}, second{-1}, third{-1};
    std::list<connection_request_base*> requests{&first, &second, &third};
    EXPECT_EQ(f.app->run_connection_task(f.conn, requests, nullptr, f.responses), 0);
    EXPECT_EQ(f.conn->sent, 3);
    EXPECT_EQ(statuses(f.responses), (std::vector<int>{5, 0, 5, 0}));
}

// Both show values, 0 and 1, must give the same two parts followed by the success, {5, 5, 0}.
TEST(application_connection_tasks, one_request_is_waited_for_with_or_without_the_window)
{
    for (int show : {0, 1}) {
        SCOPED_TRACE(show);
        fixture f;
        f.conn->parts = 2;
        connection_request_base request{-1};
        EXPECT_EQ(f.app->run_connection_task_ex(f.conn, request, nullptr, f.responses, show), 0);
        EXPECT_EQ(statuses(f.responses), (std::vector<int>{5, 5, 0}));
    }
}

// A null connection makes both task calls return -1 and leaves the response list empty.
TEST(application_connection_tasks, nothing_runs_without_a_connection)
{
    fixture f;
    connection_request_base request{-1};
    std::list<connection_request_base*> requests{&request};
    EXPECT_EQ(f.app->run_connection_task(nullptr, requests, nullptr, f.responses), -1);
    EXPECT_EQ(f.app->run_connection_task_ex(nullptr, request, nullptr, f.responses, 0), -1);
    EXPECT_TRUE(f.responses.empty());
}

} // namespace
} // namespace vemi::test
