#pragma once

// A connection that answers each request on a thread of its own with the
// replies a test's script gives, for the progress windows of the database
// page.

#include "core/managers/connection.h"
#include "db/items/records.h"
#include "db/preferences/property_map_base.h"
#include "sources/connection_request_base.h"
#include "sources/connection_response_base.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vemi::page_testing {

using reply_list = std::vector<std::shared_ptr<connection_response_base>>;

// A reply of `status` with the error `code` and `message`.
inline std::shared_ptr<connection_response_base> reply(int status, int code = 0, std::wstring message = {})
{
    auto r = std::make_shared<connection_response_base>(-1);
    r->status = status;
    r->error_code = code;
    r->message = std::move(message);
    return r;
}

// A partial reply (status 5) carrying a series record of `uid`.
inline std::shared_ptr<connection_response_base> series_reply(const wchar_t* uid)
{
    auto r = reply(5);
    auto s = db::series_base::create();
    s->header().id = uid;
    r->parameters().set_custom_value(L"series", s);
    return r;
}

// Answers each request on a thread of its own with the replies the test's
// script gives; a reply of status -1 makes the thread wait for a cancel.
class threaded_connection : public connection
{
public:
    using script_type = std::function<reply_list(const connection_request_base&, int call)>;

    threaded_connection(std::shared_ptr<application> app, script_type s) : connection(app), script(std::move(s)) {}
    ~threaded_connection() override { join(); }
    // Waits for every answering thread.  A test calls it before letting go
    // of what a thread may still hold (a window, a process, a node), so that
    // nothing it holds is released last on that thread.
    void join()
    {
        for (auto& t : threads)
            if (t.joinable())
                t.join();
    }
    std::wstring get_name() const override { return L"threaded"; }
    std::shared_ptr<connection_type> get_type() const override { return nullptr; }
    void set_in_tree(int) override {}

    void send_request(int* request_id, const connection_request_base& request, operation_result& result) override
    {
        if (result.status != 0)
            return;
        if (!refuse.empty() && request.command == refuse) {
            result = {1, 22, {}};
            return;
        }
        // Ids are unique across connections, as the application's are: a
        // process that talks to two connections tells their replies apart
        // by id alone.
        static std::atomic<int> last_id{0};
        const int id = ++last_id;
        *request_id = id;
        std::shared_ptr<connection_request_base> copy(request.clone());
        {
            std::lock_guard<std::mutex> hold(lock);
            requests.push_back(copy);
        }
        const reply_list replies = script(*copy, ++calls);
        threads.emplace_back([this, copy, id, replies] {
            for (const auto& r : replies) {
                if (r->status == -1) {
                    std::unique_lock<std::mutex> hold(lock);
                    woken.wait(hold, [this] { return cancelled > 0; });
                    continue;
                }
                copy->deliver(get_application(), id, r);
            }
        });
    }
    bool cancel_request(int, int) override
    {
        std::lock_guard<std::mutex> hold(lock);
        ++cancelled;
        woken.notify_all();
        return true;
    }

    script_type script;
    std::vector<std::thread> threads;
    std::vector<std::shared_ptr<connection_request_base>> requests;
    std::mutex lock;
    std::condition_variable woken;
    int cancelled = 0;
    // Requests this connection was sent (the script's call number).
    int calls = 0;
    // Requests of this command are refused (code 22) and not recorded.
    std::wstring refuse;
};

} // namespace vemi::page_testing
