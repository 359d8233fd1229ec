// The transfer progress window against connections that answer on threads
// of their own: entries by level, studies resolved into series, a study
// without series, cancel during the series lookup, a lost connection, the
// received-source event once, closing, and the Details texts.

#include "page_test_support.h"
#include "threaded_run.h"

#include "core/values/file_transfer_base.h"
#include "database/page/dial_database_page_type_transfer_progress.h"
#include "database/page/odatabase_page_type_transfer_progress_wnd_mfc.h"
#include "db/items/records.h"

#include <gtest/gtest.h>

namespace vemi::page_testing {
namespace {

using record_pointer = entry_progress_wnd::record_pointer;

// Records every broadcast with id 2634 as its text and integer arguments, then passes the call on
// to the base application.
class transfer_application : public page_application
{
public:
    int broadcast(int id, std::intptr_t a, std::intptr_t b) override
    {
        if (id == 2634)
            received.push_back({std::wstring(reinterpret_cast<const wchar_t*>(a)), int(b)});
        return page_application::broadcast(id, a, b);
    }
    std::vector<std::pair<std::wstring, int>> received;
};

// A node whose session a sign-in renews.
class signing_node : public test_node
{
public:
    using test_node::test_node;
    std::wstring get_session_id() override { return session; }
    // Every call counts one sign-in and switches the session to "renewed", whatever the arguments.
    // The session tests use this to see which node signed in again.
    operation_result get_result_a(std::intptr_t, std::intptr_t) override
    {
        ++sign_ins;
        session = L"renewed";
        return {0, 0, {}};
    }
    std::wstring session = L"first";
    int sign_ins = 0;
};

class recording_transfer_window : public odatabase_page_type_transfer_progress_wnd_mfc
{
public:
    using odatabase_page_type_transfer_progress_wnd_mfc::odatabase_page_type_transfer_progress_wnd_mfc;
    std::vector<std::wstring> asked;
    // The window receives this answer for every question it asks. run() sets it per test, and the
    // session test passes 1.
    int answer = 2;

protected:
    // Stores each question text instead of showing a dialog, so tests can check what was asked.
    int ask(const std::wstring& text, const std::wstring&, const std::wstring&, const std::wstring&) override
    {
        asked.push_back(text);
        return answer;
    }
};

// A status-5 reply with the given done count and nothing remaining.
std::shared_ptr<connection_response_base> done(int images)
{
    auto r = reply(5);
    r->done_count = images;
    r->remaining_count = 0;
    return r;
}

std::wstring key(const connection_request_base& q, const wchar_t* name)
{
    // The error code is discarded, so callers cannot tell an absent key from an empty one.
    int error = 0;
    return q.parameters().get_string(name, error);
}

struct transfer_progress_run : threaded_run<transfer_application, recording_transfer_window>
{
    std::shared_ptr<threaded_connection> target_conn;
    std::shared_ptr<signing_node> source;
    std::shared_ptr<signing_node> target;
    std::vector<record_pointer> heads;

    // The target shares the source's connection unless it has a script.
    explicit transfer_progress_run(threaded_connection::script_type script, threaded_connection::script_type target_script = {})
        : threaded_run(std::move(script))
    {
        // With no target script, the target node shares conn, and the window sends the target keys
        // inside each transfer, as the first test checks.
        target_conn = target_script ? std::make_shared<threaded_connection>(app, std::move(target_script)) : conn;
        source = std::make_shared<signing_node>(app, type, L"Source", conn);
        source->set_parent(app->nodes->get_root(), 1);
        target = std::make_shared<signing_node>(app, type, L"Target", target_conn);
        target->set_parent(app->nodes->get_root(), 1);
    }
    ~transfer_progress_run() { target_conn->join(); }
    // A study (and a series below it when given) of the source.
    record_pointer study(const wchar_t* study_uid, const wchar_t* series_uid = nullptr)
    {
        // The records stay in heads for the whole run. Passing series_uid makes a series-level
        // entry, which is copied without a lookup.
        return study_record(heads, source->get_source_uid(), L"P1", study_uid, series_uid);
    }
    void start(const std::list<record_pointer>& records)
    {
        // Creates a fresh window on each call, so start() is meant to be called once per run.
        window = std::make_shared<recording_transfer_window>(app);
        ASSERT_TRUE(window->create_window(parent));
        window->set_transfer(source, L"source session", target, L"target session", records);
    }
    void run(const std::list<record_pointer>& records, bool cancel_at_once = false, int answer = 2)
    {
        start(records);
        window->answer = answer;
        window->start();
        // A cancel pressed right after start() lands while the first request is still outstanding,
        // which in the cancel case is the series lookup.
        if (cancel_at_once)
            window->press_cancel();
        // Pumps messages until the window stops running, and fails the test if it never does.
        ASSERT_TRUE(testing::pump_until([&] { return !window->is_running(); }));
    }
    std::vector<std::wstring> commands() const
    {
        // Lists only the requests sent on conn, the source's connection. Imports on a separate
        // target connection are read from target_conn directly.
        std::vector<std::wstring> out;
        for (const auto& q : conn->requests)
            out.push_back(q->command);
        return out;
    }
};

TEST(transfer_progress, series_are_copied_without_a_lookup_and_the_window_closes)
{
    // Two series-level records, each copied by one transfer. Every request gets the same done(1),
    // done(2) and end replies.
    transfer_progress_run r([](const connection_request_base&, int) { return reply_list{done(1), done(2), reply(0)}; });
    r.start({r.study(L"1.2.1", L"1.2.1.1"), r.study(L"1.2.2", L"1.2.2.1")});
    EXPECT_EQ(r.window->get_text(), L"Transfer images to 'Target'");
    r.window->start();
    // The info text changes as soon as start() is called, before any reply has been pumped.
    EXPECT_EQ(r.window->info(), L"Transferring the images...");
    ASSERT_TRUE(testing::pump_until([&] { return !r.window->is_running(); }));
    EXPECT_EQ(r.commands(), (std::vector<std::wstring>{L"transfer", L"transfer"}));
    const auto& q = *r.conn->requests[0];
    EXPECT_EQ(key(q, L"series uid"), L"1.2.1.1");
    EXPECT_EQ(key(q, L"target source"), r.target->get_source_uid());
    EXPECT_EQ(key(q, L"target session id"), L"target session");
    // Both entries finished, and the window shows 2 images done even though each entry reported
    // done(1) and then done(2).
    EXPECT_EQ(r.window->get_finished_items(), 2);
    EXPECT_EQ(r.window->get_images_done(), 2);
    EXPECT_TRUE(r.window->failures().empty());
    EXPECT_EQ(r.window->info(), L"The transfer of images has been completed.");
    // Announced once, however many images came in.
    EXPECT_EQ(r.app->received, (std::vector<std::pair<std::wstring, int>>{{r.target->get_source_uid(), 1}}));
    // With no failures, the window closes itself at the end.
    EXPECT_TRUE(r.window->closed());
}

TEST(transfer_progress, through_the_program_each_image_is_imported_into_the_target)
{
    transfer_progress_run r(
        [](const connection_request_base&, int) {
            auto image = reply(5);
            image->remaining_count = -1;
            image->parameters().set_int(L"image index", 0);
            file_transfer_base<wchar_t> file;
            file.path = L"/tmp/vemi_transfer_window_0.dcm";
            file.kind = L"dcm";
            image->parameters().set_file_transfer(L"file", file);
            return reply_list{image, reply(0)};
        },
        [](const connection_request_base&, int) { return reply_list{reply(0)}; });
    r.run({r.study(L"1.2.1", L"1.2.1.1")});
    // Only one transfer goes out on the source, and the received image leads to one import on the
    // target connection.
    EXPECT_EQ(r.commands(), std::vector<std::wstring>{L"transfer"});
    ASSERT_EQ(r.target_conn->requests.size(), 1u);
    EXPECT_EQ(r.target_conn->requests[0]->command, L"import");
    EXPECT_EQ(r.target_conn->requests[0]->session_id, L"target session");
    EXPECT_TRUE(r.window->failures().empty());
    EXPECT_EQ(r.app->received.size(), 1u);
}

TEST(transfer_progress, a_study_becomes_one_entry_per_series)
{
    // The script answers the lookup with two series rows and an end, and each transfer with one
    // image.
    transfer_progress_run r([](const connection_request_base& q, int) {
        if (q.command == L"get series")
            return reply_list{series_reply(L"1.2.1.1"), series_reply(L"1.2.1.2"), reply(0)};
        return reply_list{done(1), reply(0)};
    });
    // A study record without a series uid is looked up first. Each series found becomes its own
    // transfer, in the order the series were listed.
    r.run({r.study(L"1.2.1")});
    ASSERT_EQ(r.commands(), (std::vector<std::wstring>{L"get series", L"transfer", L"transfer"}));
    EXPECT_EQ(key(*r.conn->requests[0], L"study uid"), L"1.2.1");
    EXPECT_EQ(key(*r.conn->requests[1], L"series uid"), L"1.2.1.1");
    EXPECT_EQ(key(*r.conn->requests[2], L"series uid"), L"1.2.1.2");
    // The study entry is replaced by its two series entries.
    EXPECT_EQ(r.window->get_item_count(), 2);
    EXPECT_EQ(r.window->get_finished_items(), 2);
    EXPECT_EQ(r.app->received.size(), 1u);
}

TEST(transfer_progress, ends_that_keep_the_window_open)
{
    struct end_case
    {
        const char* name;
        threaded_connection::script_type script;
        bool cancel_at_once;
        std::vector<std::wstring> commands;
        std::wstring info;
        std::size_t failures;
    };
    // Every case ends with the window still open and without a received-source broadcast. The
    // failures count decides whether Details must be shown.
    const end_case cases[] = {
        {"a study without series gets a row",
         [](const connection_request_base& q, int) {
             // The lookup ends without any series rows. The study still becomes one failed row,
             // and no transfer is sent.
             return q.command == L"get series" ? reply_list{reply(0)} : reply_list{done(1), reply(0)};
         },
         false, {L"get series"}, L"The transfer of images has been completed.", 1},
        {"cancel during the series lookup",
         [](const connection_request_base&, int) { return reply_list{reply(-1), reply(4)}; }, true, {L"get series"},
         L"The transfer of images has been canceled.", 0},
        {"a lost connection ends after the failing entry",
         [](const connection_request_base& q, int) {
             // Error 20 on the first series ends the run, so the second study's transfer is never
             // sent.
             return key(q, L"series uid") == L"1.2.1.1" ? reply_list{reply(1, 20)} : reply_list{done(1), reply(0)};
         },
         false, {L"transfer"}, L"The transfer of images has been canceled.", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        transfer_progress_run r(c.script);
        // Only the lost-connection case needs two series-level records; the others start from a
        // single study record.
        if (std::string(c.name).find("lost") != std::string::npos)
            r.run({r.study(L"1.2.1", L"1.2.1.1"), r.study(L"1.2.2", L"1.2.2.1")});
        else
            r.run({r.study(L"1.2.1")}, c.cancel_at_once);
        EXPECT_EQ(r.commands(), c.commands);
        EXPECT_EQ(r.window->info(), c.info);
        EXPECT_EQ(r.window->failures().size(), c.failures);
        EXPECT_FALSE(r.window->closed());
        EXPECT_TRUE(r.window->is_window());
        EXPECT_TRUE(r.app->received.empty());
        // A run with failures opens the Details area.
        if (c.failures) {
            EXPECT_TRUE(r.window->details_shown());
        }
    }
}

TEST(transfer_progress, an_expired_session_is_renewed_and_the_entry_sent_again)
{
    struct session_case
    {
        const char* name;
        int code;
        bool source_renews;
    };
    // The test expects error 502 to make the window sign in the source again and 504 the target.
    // In either case the entry is then sent again.
    const session_case cases[] = {{"the source's session", 502, true}, {"the target's session", 504, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int calls = 0;
        transfer_progress_run r([&](const connection_request_base&, int) {
            // The first transfer fails with the case's code, and every later one succeeds.
            return ++calls == 1 ? reply_list{reply(1, c.code)} : reply_list{done(1), reply(0)};
        });
        r.target->session = L"target session"; // what the page handed the window
        // Answer 1 accepts the offer to sign in again.
        r.run({r.study(L"1.2.1", L"1.2.1.1")}, false, 1);
        ASSERT_EQ(r.commands(), (std::vector<std::wstring>{L"transfer", L"transfer"}));
        ASSERT_EQ(r.window->asked.size(), 1u);
        EXPECT_EQ(r.window->asked[0], L"Your session for the source '" + std::wstring(c.source_renews ? L"Source" : L"Target") +
                                          L"' has expired and you need to sign in again.");
        EXPECT_EQ(r.source->sign_ins, c.source_renews ? 1 : 0);
        EXPECT_EQ(r.target->sign_ins, c.source_renews ? 0 : 1);
        const auto& again = *r.conn->requests[1];
        // The resent request reads its sessions from the nodes. The renewed side carries
        // "renewed", the source otherwise its own "first", and the target otherwise the session
        // set above.
        EXPECT_EQ(again.session_id, c.source_renews ? L"renewed" : L"first");
        EXPECT_EQ(key(again, L"target session id"), c.source_renews ? L"target session" : L"renewed");
        EXPECT_TRUE(r.window->failures().empty());
        EXPECT_TRUE(r.window->closed());
    }
}

TEST(transfer_progress, a_refused_series_lookup_copies_the_study_whole)
{
    // The connection refuses "get series" (no request id): the study goes on
    // as one entry without series keys.
    transfer_progress_run r([](const connection_request_base&, int) { return reply_list{done(1), reply(0)}; });
    r.conn->refuse = L"get series";
    r.run({r.study(L"1.2.1")});
    ASSERT_EQ(r.commands(), std::vector<std::wstring>{L"transfer"});
    EXPECT_EQ(key(*r.conn->requests[0], L"study uid"), L"1.2.1");
    // The study goes out as a single entry whose series uid is empty.
    EXPECT_EQ(key(*r.conn->requests[0], L"series uid"), L"");
    EXPECT_TRUE(r.window->failures().empty());
}

TEST(transfer_progress, details_first_plain_then_with_arrows)
{
    transfer_progress_run r([](const connection_request_base&, int) { return reply_list{reply(-1), reply(4)}; });
    r.start({r.study(L"1.2.1", L"1.2.1.1")});
    // The dialog exists once start() has set up the window, even though the window's start() is
    // never called here.
    auto* d = r.window->progress_dialog();
    ASSERT_TRUE(d);
    // The button reads plain "Details" before the first toggle, then alternates between "<<" and
    // ">>".
    EXPECT_EQ(d->control(1)->get_text(), L"Details");
    r.window->toggle_details();
    EXPECT_EQ(d->control(1)->get_text(), L"Details <<");
    r.window->toggle_details();
    EXPECT_EQ(d->control(1)->get_text(), L"Details >>");
}

} // namespace
} // namespace vemi::page_testing
