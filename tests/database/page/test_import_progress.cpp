// The import progress window against a connection that answers on a thread
// of its own: counters, the imported events, a lost connection on the
// second of five files, an expired session, cancel and both retries.

#include "page_test_support.h"
#include "threaded_run.h"

#include "core/menu/menu.h"
#include "core/values/file_transfer_base.h"
#include "database/page/odatabase_page_type_import_progress_wnd_mfc.h"

#include <gtest/gtest.h>

namespace vemi::page_testing {
namespace {

// Records event 2634 with its source identifier and flag.
class import_application : public page_application
{
public:
    // Event 2634 carries a pointer to the source's uid as a wide string in a and a flag in b. Both
    // are recorded, then the base still handles the event.
    int broadcast(int id, std::intptr_t a, std::intptr_t b) override
    {
        if (id == 2634)
            imported.push_back({std::wstring(reinterpret_cast<const wchar_t*>(a)), int(b)});
        return page_application::broadcast(id, a, b);
    }
    std::vector<std::pair<std::wstring, int>> imported;
};

// A test node whose get_result_a counts calls and returns the preset sign_in result, with a fixed
// session id.
class renewing_node : public test_node
{
public:
    using test_node::test_node;
    operation_result get_result_a(std::intptr_t, std::intptr_t) override
    {
        ++sign_ins;
        return sign_in;
    }
    std::wstring get_session_id() override { return L"session"; }
    // The default is {0, 0, {}}. The refusal test sets the first field to 4.
    operation_result sign_in{0, 0, {}};
    int sign_ins = 0;
};

// Replays queued answers to questions, front first. Once the queue is empty, every question is
// answered with 2.
class recording_import_window : public odatabase_page_type_import_progress_wnd_mfc
{
public:
    using odatabase_page_type_import_progress_wnd_mfc::odatabase_page_type_import_progress_wnd_mfc;
    std::vector<std::wstring> asked;
    std::vector<int> answers;

protected:
    int ask(const std::wstring& text, const std::wstring&, const std::wstring&, const std::wstring&) override
    {
        asked.push_back(text);
        if (answers.empty())
            return 2;
        const int a = answers.front();
        answers.erase(answers.begin());
        return a;
    }
};

std::wstring file_of(const connection_request_base& request)
{
    file_transfer_base<wchar_t> f;
    int error = 0;
    int missing = 0;
    // error and missing are read into locals and ignored; only the path is returned.
    request.parameters().get_file_transfer(L"file", f, error, &missing);
    return f.path;
}

struct import_run : threaded_run<import_application, recording_import_window>
{
    std::shared_ptr<renewing_node> source;

    explicit import_run(threaded_connection::script_type script) : threaded_run(std::move(script))
    {
        source = std::make_shared<renewing_node>(app, type, L"Source", conn);
        source->set_parent(app->nodes->get_root(), 1);
    }
    // Lists the file of every request in send order, retries included, so repeats show up.
    std::vector<std::wstring> sent() const
    {
        std::vector<std::wstring> out;
        for (const auto& r : conn->requests)
            out.push_back(file_of(*r));
        return out;
    }
    // answers is filled before start so the first question already uses it. set_import runs after
    // create_window.
    void run(std::list<std::wstring> files, std::vector<int> answers = {})
    {
        window = std::make_shared<recording_import_window>(app);
        window->answers = std::move(answers);
        ASSERT_TRUE(window->create_window(parent));
        window->set_import(source, L"session", std::move(files));
        window->start();
        ASSERT_TRUE(testing::pump_until([&] { return !window->is_running(); }));
    }
};

TEST(import_progress, three_files_import_and_the_window_closes)
{
    import_run r([](const connection_request_base&, int) { return reply_list{reply(0)}; });
    r.run({L"/a", L"/b", L"/c"});
    EXPECT_EQ(r.sent(), (std::vector<std::wstring>{L"/a", L"/b", L"/c"}));
    EXPECT_EQ(r.conn->requests[0]->command, L"import");
    EXPECT_EQ(r.window->completed(), 3);
    EXPECT_EQ(r.window->remaining(), 0);
    const std::wstring uid = r.source->get_source_uid();
    // Each of the three imported files raises the event with flag 0, then one more event follows
    // with flag 1.
    const std::vector<std::pair<std::wstring, int>> expected = {{uid, 0}, {uid, 0}, {uid, 0}, {uid, 1}};
    EXPECT_EQ(r.app->imported, expected);
    EXPECT_TRUE(r.window->closed());
}

TEST(import_progress, a_failure_keeps_the_window_with_the_list_open)
{
    import_run r([](const connection_request_base& q, int) {
        // Only /b fails, with code 526; /a and /c succeed around it.
        return reply_list{file_of(q) == L"/b" ? reply(1, 526) : reply(0)};
    });
    r.run({L"/a", L"/b", L"/c"});
    EXPECT_EQ(r.window->completed(), 2);
    EXPECT_EQ(r.window->failed(), 1);
    ASSERT_EQ(r.window->failures().size(), 1u);
    EXPECT_EQ(r.window->failures()[0].file, L"/b");
    EXPECT_TRUE(r.window->details_shown());
    EXPECT_FALSE(r.window->closed());
    // Details and the failure menu stay available because the window did not close.
    EXPECT_TRUE(r.window->failure_menu() != nullptr);
}

TEST(import_progress, a_lost_connection_stops_and_retry_sends_the_failed_file_then_the_unsent)
{
    // lose is captured by reference, so clearing it before the retry makes /2 succeed on resend.
    bool lose = true;
    import_run r([&](const connection_request_base& q, int) {
        if (lose && file_of(q) == L"/2")
            return reply_list{reply(1, 20)};
        return reply_list{reply(0)};
    });
    r.run({L"/1", L"/2", L"/3", L"/4", L"/5"});
    EXPECT_EQ(r.window->failed(), 1);
    // Code 20 on /2 stops the import: /2 fails and /3 to /5 stay pending, unsent.
    EXPECT_EQ(r.window->remaining(), 3);
    EXPECT_EQ(r.window->pending(), (std::list<std::wstring>{L"/3", L"/4", L"/5"}));
    const auto menu = r.window->failure_menu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->get_text(), L"ROOT");
    ASSERT_EQ(menu->get_item_count(), 2);
    EXPECT_EQ(menu->get_item(0)->get_id(), L"RETRY_ALL");
    EXPECT_EQ(menu->get_item(0)->get_command_id(), 1234);
    EXPECT_EQ(menu->get_item(1)->get_id(), L"COPY_FAILURE");
    EXPECT_EQ(menu->get_item(1)->get_command_id(), 1235);

    lose = false;
    // Command 1234, the RETRY_ALL item, resends the failed /2 and then the pending files. In
    // sent(), /1 and /2 from the first run are followed by /2, /3, /4 and /5.
    r.window->run_failure_command(1234);
    ASSERT_TRUE(testing::pump_until([&] { return !r.window->is_running(); }));
    EXPECT_EQ(r.sent(), (std::vector<std::wstring>{L"/1", L"/2", L"/2", L"/3", L"/4", L"/5"}));
    // completed counts across both runs: /1 before the loss, then four on retry.
    EXPECT_EQ(r.window->completed(), 5);
}

TEST(import_progress, an_expired_session_signs_in_and_requeues_the_file_last)
{
    int calls = 0;
    import_run r([&](const connection_request_base&, int) {
        // Only the first request fails, with code 502. Every later request succeeds.
        return reply_list{++calls == 1 ? reply(1, 502) : reply(0)};
    });
    // The queued answer 1 to the question leads to one sign-in through get_result_a. /a is then
    // sent again after /b.
    r.run({L"/a", L"/b"}, {1});
    EXPECT_EQ(r.source->sign_ins, 1);
    EXPECT_EQ(r.sent(), (std::vector<std::wstring>{L"/a", L"/b", L"/a"}));
    EXPECT_EQ(r.window->failed(), 0);
    EXPECT_EQ(r.window->completed(), 2);
}

TEST(import_progress, a_refused_sign_in_records_the_failure_without_a_second_message)
{
    import_run r([](const connection_request_base&, int) { return reply_list{reply(1, 502)}; });
    // Every request fails with 502 and the sign-in returns a first field of 4. No second question
    // follows.
    r.source->sign_in = {4, 0, {}};
    r.run({L"/a", L"/b"}, {1});
    EXPECT_EQ(r.window->asked.size(), 1u);
    ASSERT_EQ(r.window->failures().size(), 1u);
    EXPECT_EQ(r.window->failures()[0].code, 502);
    // The failure is recorded with code 502, and /b is never sent.
    EXPECT_EQ(r.window->pending(), std::list<std::wstring>{L"/b"});
}

TEST(import_progress, cancel_shows_the_cancelled_text_and_offers_no_menu)
{
    import_run r([](const connection_request_base&, int) { return reply_list{reply(-1), reply(4, 0)}; });
    // The window is built by hand instead of through run(), so cancel can be pressed between start
    // and the first pump.
    r.window = std::make_shared<recording_import_window>(r.app);
    ASSERT_TRUE(r.window->create_window(r.parent));
    r.window->set_import(r.source, L"session", {L"/a", L"/b"});
    r.window->start();
    r.window->press_cancel();
    ASSERT_TRUE(testing::pump_until([&] { return !r.window->is_running(); }));
    EXPECT_EQ(r.conn->cancelled, 1);
    EXPECT_EQ(r.sent().size(), 1u);
    EXPECT_FALSE(r.window->closed());
    // A cancel leaves the window open but offers no failure menu.
    EXPECT_EQ(r.window->failure_menu(), nullptr);
}

} // namespace
} // namespace vemi::page_testing
