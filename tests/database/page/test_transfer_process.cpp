// The database page's transfer process against connections that answer on
// threads of their own: direct copies within one connection, copies through
// this program with one "import" per received image, cancel, stray replies
// and missing nodes.

#include "page_test_support.h"
#include "threaded_connection.h"

#include "core/runtime/status_codes.h"
#include "core/values/file_transfer_base.h"
#include "database/page/odatabase_page_type_transfer_process.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace vemi::page_testing {
namespace {

// Collects the process's responses as the transfer window would queue them.
class collecting_owner : public transfer_process_owner
{
public:
    // Returns whatever node the test stored in request_node, so a test can replace it, or set it
    // to null, after construction and before run().
    std::shared_ptr<node> get_request_node() override { return request_node; }
    std::shared_ptr<node> get_process_target_node() override { return target_node; }
    // Runs on a connection's reply thread. It appends under the lock and wakes every waiter so
    // that each one re-checks its predicate.
    void queue_process_response(const std::shared_ptr<connection_response_base>& response) override
    {
        std::lock_guard<std::mutex> hold(lock);
        responses.push_back(response);
        changed.notify_all();
    }
    // Waits for the final response (status outside 5-7).
    std::shared_ptr<connection_response_base> final_response()
    {
        std::unique_lock<std::mutex> hold(lock);
        // Waits at most ten seconds. On timeout it still returns the last response, which may be
        // an intermediate one, so callers check the status themselves.
        changed.wait_for(hold, std::chrono::seconds(10), [this] {
            return !responses.empty() && (responses.back()->status < 5 || responses.back()->status > 7);
        });
        // Null only when nothing arrived at all; the tests' ASSERT_TRUE(last) turns that into a
        // test failure instead of a null dereference.
        return responses.empty() ? nullptr : responses.back();
    }

    std::shared_ptr<node> request_node;
    std::shared_ptr<node> target_node;
    // Guards responses. Tests also take this lock before reading responses after final_response
    // has returned.
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::shared_ptr<connection_response_base>> responses;
};

// Builds a status-5 reply that carries counters. For example, progress(1, 0, 1) reports one image
// done, none failed and one remaining.
std::shared_ptr<connection_response_base> progress(int done, int failed, int remaining)
{
    auto r = reply(5);
    r->done_count = done;
    r->failed_count = failed;
    r->remaining_count = remaining;
    return r;
}

// A received image: its temporary file named in "file".
std::shared_ptr<connection_response_base> image_reply(int index, const std::wstring& path)
{
    // The tests use remaining_count -1 together with an "image index" and a "file" entry to stand
    // for an image received through the program. The process is expected to answer each one with
    // an "import" on the target.
    auto r = reply(5);
    r->remaining_count = -1;
    r->parameters().set_int(L"image index", index);
    file_transfer_base<wchar_t> file;
    file.path = path;
    file.kind = L"dcm";
    r->parameters().set_file_transfer(L"file", file);
    return r;
}

// True whenever the key is present, even with an empty value, so the test can tell an absent key
// from an empty text.
bool has_key(const connection_request_base& q, const wchar_t* key)
{
    return q.parameters().get_property(key) != nullptr;
}

struct transfer_run
{
    // Members are initialised in declaration order, so app exists before type and before the
    // connections that take it.
    std::shared_ptr<page_application> app = make_application();
    std::shared_ptr<test_node_type> type = std::make_shared<test_node_type>(app);
    std::shared_ptr<threaded_connection> source_connection;
    std::shared_ptr<threaded_connection> target_connection;
    std::shared_ptr<test_node> source;
    std::shared_ptr<test_node> target;
    std::shared_ptr<collecting_owner> owner = std::make_shared<collecting_owner>();
    std::shared_ptr<odatabase_page_type_transfer_process> process;

    // One connection for both nodes when `target_script` is empty.
    transfer_run(threaded_connection::script_type source_script, threaded_connection::script_type target_script)
    {
        source_connection = std::make_shared<threaded_connection>(app, std::move(source_script));
        // A null target script makes target_connection the same object as source_connection. The
        // first test expects that case to be copied directly with a single request.
        target_connection = target_script ? std::make_shared<threaded_connection>(app, std::move(target_script))
                                          : source_connection;
        source = std::make_shared<test_node>(app, type, L"Source", source_connection);
        target = std::make_shared<test_node>(app, type, L"Target", target_connection);
        owner->request_node = source;
        owner->target_node = target;
        // The process is created against the owner first. Its fields are plain members assigned
        // afterwards, and each test calls run() only once they are set.
        process = create_transfer_process(app, owner);
        process->owner = L"source owner";
        process->source = source->get_source_uid();
        process->source_session_id = L"source session";
        process->target_owner = L"target owner";
        process->target_source = target->get_source_uid();
        process->target_session_id = L"target session";
        process->patient_id = L"P1";
        // These come back as "pseq" 7 and "study seq" 8 in the first test. The series and sop
        // fields are left unset, so those levels read as empty texts and -1.
        process->patient_seq = 7;
        process->study_uid = L"1.2.3";
        process->study_seq = 8;
    }
    ~transfer_run()
    {
        // Joins the connection threads before anything is released, so no reply callback can reach
        // the process or the owner after they are gone.
        source_connection->join();
        target_connection->join();
        process.reset();
        source_connection.reset();
        target_connection.reset();
    }
};

TEST(transfer_process, one_connection_copies_directly_and_relays_the_source)
{
    // The source sends two progress replies and then a status-0 end. With no target script, both
    // nodes use this one connection.
    transfer_run r([](const connection_request_base&, int) { return reply_list{progress(1, 0, 1), progress(2, 0, 0), reply(0)}; },
                   nullptr);
    r.process->run();
    const auto last = r.owner->final_response();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->status, 0);
    // A direct copy sends exactly one "transfer" and no "import".
    ASSERT_EQ(r.source_connection->requests.size(), 1u);
    const auto& q = *r.source_connection->requests[0];
    EXPECT_EQ(q.command, L"transfer");
    EXPECT_EQ(q.session_id, L"source session");
    // The direct copy carries no source key, whereas the imports in the next test use the target
    // owner as their key.
    EXPECT_TRUE(q.source_key.empty());
    int error = 0;
    const auto& p = q.parameters();
    EXPECT_EQ(p.get_string(L"source", error), r.source->get_source_uid());
    EXPECT_EQ(p.get_string(L"owner", error), L"source owner");
    EXPECT_EQ(p.get_string(L"pid", error), L"P1");
    EXPECT_EQ(p.get_int64(L"pseq", error, nullptr), 7);
    EXPECT_EQ(p.get_string(L"study uid", error), L"1.2.3");
    EXPECT_EQ(p.get_int64(L"study seq", error, nullptr), 8);
    // Levels the entity does not reach: empty texts and -1.
    EXPECT_EQ(p.get_string(L"series uid", error), L"");
    EXPECT_EQ(p.get_int64(L"series seq", error, nullptr), -1);
    EXPECT_EQ(p.get_string(L"sop", error), L"");
    EXPECT_EQ(p.get_int64(L"sop seq", error, nullptr), -1);
    // The target's source, owner and session travel inside the transfer request here. The
    // two-connection test checks that these keys are absent there.
    EXPECT_EQ(p.get_string(L"target source", error), r.target->get_source_uid());
    EXPECT_EQ(p.get_string(L"target owner", error), L"target owner");
    EXPECT_EQ(p.get_string(L"target session id", error), L"target session");
    std::lock_guard<std::mutex> hold(r.owner->lock);
    // Three responses: both progress replies and the end, relayed in the order they arrived.
    ASSERT_EQ(r.owner->responses.size(), 3u);
    EXPECT_EQ(r.owner->responses[0]->done_count, 1);
    EXPECT_EQ(r.owner->responses[1]->done_count, 2);
    // Once the final reply has been relayed, the process reports no transfer request.
    EXPECT_EQ(r.process->get_transfer_request(), 0);
}

TEST(transfer_process, two_connections_import_every_received_image_into_the_target)
{
    transfer_run r(
        [](const connection_request_base&, int) {
            // The source delivers two received images and then the end. The target answers each
            // import with status 0.
            return reply_list{image_reply(0, L"/tmp/vemi_received_0.dcm"), image_reply(1, L"/tmp/vemi_received_1.dcm"),
                              reply(0)};
        },
        [](const connection_request_base&, int) { return reply_list{reply(0)}; });
    r.process->run();
    const auto last = r.owner->final_response();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->status, 0);
    // The end reports both images done, even though the source's last reply was a plain reply(0).
    EXPECT_EQ(last->done_count, 2);
    ASSERT_EQ(r.source_connection->requests.size(), 1u);
    EXPECT_EQ(r.source_connection->requests[0]->command, L"transfer");
    // With two connections the target keys are left out of the source request, because the target
    // is reached through imports instead.
    EXPECT_FALSE(has_key(*r.source_connection->requests[0], L"target source"));
    EXPECT_FALSE(has_key(*r.source_connection->requests[0], L"target owner"));
    ASSERT_EQ(r.target_connection->requests.size(), 2u);
    std::vector<std::wstring> files;
    for (const auto& q : r.target_connection->requests) {
        EXPECT_EQ(q->command, L"import");
        // Each import uses the target owner as its source key and the target session, not the
        // source's.
        EXPECT_EQ(q->source_key, L"target owner");
        EXPECT_EQ(q->session_id, L"target session");
        int error = 0;
        EXPECT_EQ(q->parameters().get_string(L"source", error), r.target->get_source_uid());
        file_transfer_base<wchar_t> f;
        int missing = 0;
        q->parameters().get_file_transfer(L"file", f, error, &missing);
        files.push_back(f.path);
    }
    // Imports are sent in the order the images arrived, each one naming its image's temporary
    // file.
    EXPECT_EQ(files, (std::vector<std::wstring>{L"/tmp/vemi_received_0.dcm", L"/tmp/vemi_received_1.dcm"}));
    std::lock_guard<std::mutex> hold(r.owner->lock);
    EXPECT_EQ(r.owner->responses.size(), 3u); // one progress per image, then the end
}

TEST(transfer_process, a_failed_import_is_counted_in_the_final_response)
{
    transfer_run r([](const connection_request_base&,
                      int) { return reply_list{image_reply(0, L"/tmp/vemi_received_0.dcm"), reply(0)}; },
                   [](const connection_request_base&, int) { return reply_list{reply(1, 526)}; });
    r.process->run();
    const auto last = r.owner->final_response();
    ASSERT_TRUE(last);
    // A single failed import makes the whole run end with a non-zero status and a failed count of
    // one.
    EXPECT_NE(last->status, 0);
    EXPECT_EQ(last->failed_count, 1);
    std::lock_guard<std::mutex> hold(r.owner->lock);
    ASSERT_GE(r.owner->responses.size(), 2u);
    // The failing import's error code reaches the owner in the first relayed response.
    EXPECT_EQ(r.owner->responses[0]->error_code, 526);
}

TEST(transfer_process, cancelling_twice_sends_one_cancel)
{
    // The script ends with a status-4 reply, which the test expects as the final status after
    // cancelling.
    transfer_run r([](const connection_request_base&, int) { return reply_list{reply(-1), reply(4)}; }, nullptr);
    r.process->run();
    // The second cancel must not reach the connection again; the connection counts exactly one
    // cancel.
    r.process->cancel();
    r.process->cancel();
    const auto last = r.owner->final_response();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->status, 4);
    EXPECT_TRUE(r.process->is_cancelled());
    EXPECT_EQ(r.source_connection->cancelled, 1);
}

TEST(transfer_process, replies_of_other_requests_are_ignored)
{
    transfer_run r([](const connection_request_base&, int) { return reply_list{reply(-1), reply(4)}; }, nullptr);
    r.process->run();
    // The test expects a non-zero id while the transfer is still open.
    const int request = r.process->get_transfer_request();
    EXPECT_NE(request, 0);
    // Feeds a reply addressed to a different request id straight into the static handler. It must
    // neither queue a response nor change the stored request id.
    odatabase_page_type_transfer_process::on_process_reply(r.app, request + 100, L"", r.process, reply(0));
    {
        std::lock_guard<std::mutex> hold(r.owner->lock);
        EXPECT_TRUE(r.owner->responses.empty());
    }
    EXPECT_EQ(r.process->get_transfer_request(), request);
    // Cancel ends the run, so final_response returns and the destructor's join can finish.
    r.process->cancel();
    ASSERT_TRUE(r.owner->final_response());
}

TEST(transfer_process, a_missing_source_node_or_connection_ends_at_once)
{
    // Each case pairs a trace name with whether a connectionless node stands in for the source,
    // and the message expected in the final response.
    struct missing_case
    {
        const char* name;
        bool node;
        std::wstring message;
    };
    const missing_case cases[] = {
        {"no source node", false, L"The source node is not valid."},
        {"a node without connection", true, L"The connection does not exist."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        transfer_run r([](const connection_request_base&, int) { return reply_list{reply(0)}; },
                       [](const connection_request_base&, int) { return reply_list{reply(0)}; });
        // Replaced after construction, so the process fields still name the original source while
        // get_request_node returns either null or a node without a connection.
        r.owner->request_node =
            c.node ? std::make_shared<test_node>(r.app, r.type, L"Lost", std::shared_ptr<connection>()) : nullptr;
        r.process->run();
        const auto last = r.owner->final_response();
        ASSERT_TRUE(last);
        EXPECT_EQ(last->status, 1);
        // Both cases end at once with status 1 and GEN_ERR_INTERNAL, and nothing is sent on the
        // source connection.
        EXPECT_EQ(last->error_code, GEN_ERR_INTERNAL);
        EXPECT_EQ(last->message, c.message);
        EXPECT_TRUE(r.source_connection->requests.empty());
    }
}

} // namespace
} // namespace vemi::page_testing
