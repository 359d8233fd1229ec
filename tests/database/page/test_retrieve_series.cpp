// The retrieve-series window against a connection that answers on a thread
// of its own: the requests it sends, the entities it collects, the decoding
// of wrong replies, a session renewed after 502, a cancel during the last
// request, and the application's modal state around its life.

#include "page_test_support.h"
#include "threaded_run.h"

#include "database/page/dial_database_page_type_retrieve_series_progress.h"
#include "database/page/odatabase_page_type_retrieve_series_progress_wnd_mfc.h"
#include "db/items/records.h"
#include "db/items/report_base.h"
#include "sources/connection_request_base.h"
#include "sources/connection_response_base.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace vemi::page_testing {
namespace {

using record_pointer = std::shared_ptr<db::item_base<wchar_t>>;

// Counts modal entries; the count is 1 while the retrieve window lives and 0 once it is gone.
class modal_application : public page_application
{
public:
    void begin_modal_state() override { ++modal; }
    void end_modal_state() override { --modal; }
    int modal = 0;
};

class renewing_node : public test_node
{
public:
    using test_node::test_node;
    // Counts each sign-in and returns the scripted result; a first field of 0 lets the request be
    // sent again, and 4 ends the retrieval with 0.
    operation_result get_result_a(std::intptr_t, std::intptr_t) override
    {
        ++sign_ins;
        return sign_in;
    }
    operation_result sign_in{0, 0, {}};
    int sign_ins = 0;
};

// Records notification 1555.
class listener_wnd : public parent_wnd
{
public:
    using parent_wnd::parent_wnd;
    // Keeps the argument of each 1555 notification: 1 on success, 0 on failure in these tests.
    void on_post(std::uintptr_t code, std::intptr_t argument) override
    {
        if (code == 1555)
            answers.push_back(int(argument));
    }
    std::vector<int> answers;
};

class recording_retrieve_window : public odatabase_page_type_retrieve_series_progress_wnd_mfc
{
public:
    using odatabase_page_type_retrieve_series_progress_wnd_mfc::odatabase_page_type_retrieve_series_progress_wnd_mfc;
    std::vector<std::wstring> asked;
    std::vector<int> answers_to_give;

protected:
    // Records "text | details" for each question and answers from the queue in order. Once the
    // queue is empty every further question gets 2.
    int ask(const std::wstring& text, const std::wstring& details, const std::wstring&, const std::wstring&) override
    {
        asked.push_back(text + L" | " + details);
        if (answers_to_give.empty())
            return 2;
        const int a = answers_to_give.front();
        answers_to_give.erase(answers_to_give.begin());
        return a;
    }
};

record_pointer series_record(const wchar_t* uid)
{
    auto s = db::series_base::create();
    s->header().id = uid;
    return s;
}

struct retrieval : threaded_run<modal_application, recording_retrieve_window, listener_wnd>
{
    std::shared_ptr<renewing_node> source;
    // Another name for the threaded_run parent, which is the window that collects the results.
    std::shared_ptr<listener_wnd>& listener = parent;
    std::list<record_pointer> to_retrieve, to_open, reports;
    std::shared_ptr<db::patient_base> patient = db::patient_base::create();
    std::shared_ptr<db::study_base> study = db::study_base::create();

    explicit retrieval(threaded_connection::script_type script) : threaded_run(std::move(script))
    {
        join_first = false;
        source = std::make_shared<renewing_node>(app, type, L"Source", conn);
        source->set_parent(app->nodes->get_root(), 1);
        patient->header().id = L"P1";
        // These values come back in the requests: the patient's 7 as "pseq" and the study's 11 as
        // "study seq".
        patient->header().value = 7;
        // Ties the patient to the source, whose uid the request carries as "source".
        patient->header().pair1_text = source->get_source_uid();
        study->header().id = L"1.2.3";
        study->header().value = 11;
        study->set_parent(patient);
    }

    void run(std::vector<int> answers = {})
    {
        window = std::make_shared<recording_retrieve_window>(app);
        window->answers_to_give = std::move(answers);
        window->area_owner_text = L"";
        // Both flags reach the request as the char parameters "study root" and "include reports"
        // with the value 1.
        window->study_root = 1;
        window->include_reports = 1;
        window->entities_to_retrieve = &to_retrieve;
        window->entities_to_open = &to_open;
        window->reports_to_open = &reports;
        window->set_listener(listener);
        ASSERT_TRUE(window->create_window(listener));
        // Returns once the window has posted its result, the end of every retrieval in these
        // tests.
        ASSERT_TRUE(testing::pump_until([&] { return !listener->answers.empty(); }));
    }
};

TEST(retrieve_series, an_empty_list_ends_at_once_with_1)
{
    retrieval r([](const connection_request_base&, int) { return reply_list{}; });
    r.run();
    // An empty list sends no request and reports success at once; the window keeps the modal state
    // until it is released.
    EXPECT_EQ(r.listener->answers, std::vector<int>{1});
    EXPECT_TRUE(r.to_open.empty());
    EXPECT_TRUE(r.conn->requests.empty());
    EXPECT_EQ(r.app->modal, 1);
    r.window.reset();
    EXPECT_EQ(r.app->modal, 0) << "the destructor leaves the modal state";
}

TEST(retrieve_series, a_patient_is_asked_with_study_root_and_each_reply_adds_a_patient)
{
    // Two data parts with code 5, then a final reply with code 0.
    retrieval r([](const connection_request_base&, int) {
        reply_list out;
        for (int i = 0; i < 2; ++i) {
            auto part = reply(5);
            auto p = db::patient_base::create();
            p->header().id = L"P1";
            auto s = db::study_base::create();
            part->parameters().set_custom_value(L"patient", p);
            part->parameters().set_custom_value(L"study", s);
            part->parameters().set_int(L"series count", 2);
            part->parameters().set_custom_value(L"series 0", series_record(L"A"));
            part->parameters().set_custom_value(L"series 1", series_record(L"B"));
            part->parameters().set_int(L"report count", 1);
            part->parameters().set_custom_value(L"report 0", db::report_base::create());
            out.push_back(part);
        }
        out.push_back(reply(0));
        return out;
    });
    r.to_retrieve.push_back(r.patient);
    r.run();
    EXPECT_EQ(r.listener->answers, std::vector<int>{1});
    ASSERT_EQ(r.conn->requests.size(), 1u);
    const auto& request = *r.conn->requests[0];
    EXPECT_EQ(request.command, L"get study");
    int error = 0, missing = 0;
    const auto& p = request.parameters();
    EXPECT_EQ(p.get_string(L"source", error), r.source->get_source_uid());
    EXPECT_EQ(p.get_string(L"pid", error), L"P1");
    EXPECT_EQ(p.get_char(L"study root", error, &missing), 1);
    EXPECT_FALSE(p.get_property(L"pseq")) << "study root instead of the patient's seq";
    EXPECT_EQ(p.get_char(L"include series", error, &missing), 1);
    EXPECT_EQ(p.get_char(L"include reports", error, &missing), 1);
    EXPECT_EQ(error, 0);
    // One patient per reply, each with its study and two series.
    ASSERT_EQ(r.to_open.size(), 2u);
    for (const auto& opened : r.to_open) {
        ASSERT_EQ(opened->kind(), 0);
        ASSERT_EQ(opened->children().size(), 1u);
        EXPECT_EQ(opened->children()[0]->children().size(), 2u);
    }
    EXPECT_EQ(r.reports.size(), 2u);
    EXPECT_TRUE(r.window->asked.empty());
    EXPECT_EQ(r.window->get_done(), 1);
}

TEST(retrieve_series, a_study_gets_its_series_under_a_clone_of_its_chain)
{
    retrieval r([](const connection_request_base&, int) {
        reply_list out;
        // The series come back one per part under "series", with no patient or study in the reply.
        for (const wchar_t* uid : {L"S1", L"S2"}) {
            auto part = reply(5);
            part->parameters().set_custom_value(L"series", series_record(uid));
            out.push_back(part);
        }
        out.push_back(reply(0));
        return out;
    });
    r.to_retrieve.push_back(r.study);
    r.run();
    EXPECT_EQ(r.listener->answers, std::vector<int>{1});
    const auto& p = r.conn->requests.at(0)->parameters();
    EXPECT_EQ(r.conn->requests[0]->command, L"get series");
    int error = 0, missing = 0;
    // The request carries the patient's 7 and the study's uid and 11 from the chain above the
    // study.
    EXPECT_EQ(p.get_int64(L"pseq", error, &missing), 7);
    EXPECT_EQ(p.get_string(L"study uid", error), L"1.2.3");
    EXPECT_EQ(p.get_int64(L"study seq", error, &missing), 11);
    ASSERT_EQ(r.to_open.size(), 1u);
    const auto root = r.to_open.front();
    EXPECT_NE(root, r.patient) << "a clone";
    EXPECT_EQ(root->header().id, L"P1");
    ASSERT_EQ(root->children().size(), 1u);
    const auto study = root->children()[0];
    EXPECT_EQ(study->header().id, L"1.2.3");
    ASSERT_EQ(study->children().size(), 2u);
    EXPECT_EQ(study->children()[0]->header().id, L"S1");
    // The series are hung under copies of the patient and study, so the entities passed in gain no
    // children.
    EXPECT_TRUE(r.study->children().empty()) << "the original stays as it was";
}

TEST(retrieve_series, series_counts_out_of_range_decode_no_series)
{
    // A count of 10000, a count of 0 and no count at all (-1 skips setting it) each decode no
    // series, even with "series 0" present; the study is still opened.
    for (const int count : {10000, 0, -1}) {
        retrieval r([count](const connection_request_base&, int) {
            auto part = reply(5);
            part->parameters().set_custom_value(L"study", db::study_base::create());
            if (count >= 0)
                part->parameters().set_int(L"series count", count);
            part->parameters().set_custom_value(L"series 0", series_record(L"X"));
            return reply_list{part, reply(0)};
        });
        r.to_retrieve.push_back(r.patient);
        r.run();
        EXPECT_EQ(r.listener->answers, std::vector<int>{1}) << count;
        ASSERT_EQ(r.to_open.size(), 1u) << count;
        EXPECT_TRUE(r.to_open.front()->children().at(0)->children().empty()) << count;
    }
}

TEST(retrieve_series, a_wrong_item_fails_with_101_and_a_final_reply_alone_counts_as_done)
{
    retrieval r([](const connection_request_base& request, int) {
        // The study's "get series" request gets only the final reply. The patient's request gets a
        // patient where a series is expected.
        if (request.command == L"get series")
            return reply_list{reply(0)}; // no data at all
        auto part = reply(5);
        part->parameters().set_custom_value(L"series", db::patient_base::create());
        return reply_list{part, reply(0)};
    });
    r.to_retrieve.push_back(r.study);
    r.to_retrieve.push_back(r.patient);
    r.run();
    // One failing entity makes the whole result 0, though the study before it is counted as done.
    EXPECT_EQ(r.listener->answers, std::vector<int>{0});
    EXPECT_EQ(r.window->get_done(), 1) << "the study was done without anything added";
    EXPECT_TRUE(r.to_open.empty());
    ASSERT_EQ(r.window->asked.size(), 1u);
    EXPECT_EQ(r.window->asked[0].rfind(L"Failed to retrieve the series. | ", 0), 0u) << r.window->asked[0];
}

// The final error box shows the source's own message when it gave one, the
// text of the code otherwise.
TEST(retrieve_series, the_error_box_keeps_the_sources_message)
{
    struct message_case
    {
        std::wstring message;
        bool own;
    };
    for (const message_case& c : {message_case{L"The archive is offline.", true}, message_case{L"", false}}) {
        // Every request fails at once with a single reply carrying the source's message, empty in
        // the second case.
        retrieval r([&](const connection_request_base&, int) { return reply_list{reply(1, 20, c.message)}; });
        r.to_retrieve.push_back(r.study);
        r.run();
        EXPECT_EQ(r.listener->answers, std::vector<int>{0});
        ASSERT_EQ(r.window->asked.size(), 1u);
        const std::wstring& asked = r.window->asked[0];
        if (c.own) {
            EXPECT_EQ(asked, L"Failed to retrieve the series. | The archive is offline.");
        } else {
            // With no message of its own the details hold the code's text, so the line is longer
            // than the bare prefix.
            EXPECT_GT(asked.size(), std::wstring(L"Failed to retrieve the series. | ").size()) << "no details";
        }
    }
}

TEST(retrieve_series, an_expired_session_is_renewed_and_the_request_sent_again)
{
    // The call number picks the reply: the first call gets 502, and the second gets one series.
    retrieval r([](const connection_request_base&, int call) {
        if (call == 1)
            return reply_list{reply(1, 502)};
        auto part = reply(5);
        part->parameters().set_custom_value(L"series", series_record(L"S"));
        return reply_list{part, reply(0)};
    });
    r.to_retrieve.push_back(r.study);
    // The session question is answered 1, which signs in once and sends the same request again,
    // two in all.
    r.run({1});
    EXPECT_EQ(r.listener->answers, std::vector<int>{1});
    EXPECT_EQ(r.source->sign_ins, 1);
    EXPECT_EQ(r.conn->requests.size(), 2u);
    EXPECT_EQ(r.to_open.size(), 1u);
    ASSERT_EQ(r.window->asked.size(), 1u) << "only the session question";
}

TEST(retrieve_series, a_refused_sign_in_ends_with_0_and_no_further_message)
{
    retrieval r([](const connection_request_base&, int) { return reply_list{reply(1, 502)}; });
    // A refused sign-in ends with 0 and no second request; the only question asked is the session
    // one.
    r.source->sign_in = {4, 0, {}};
    r.to_retrieve.push_back(r.study);
    r.run({1});
    EXPECT_EQ(r.listener->answers, std::vector<int>{0});
    EXPECT_EQ(r.window->asked.size(), 1u);
    EXPECT_EQ(r.conn->requests.size(), 1u);
}

TEST(retrieve_series, another_kind_fails_at_once_with_code_1)
{
    retrieval r([](const connection_request_base&, int) { return reply_list{reply(0)}; });
    auto series = db::series_base::create();
    series->set_parent(r.study);
    // A series entity sends no request and fails with one question.
    r.to_retrieve.push_back(series);
    r.run();
    EXPECT_EQ(r.listener->answers, std::vector<int>{0});
    EXPECT_TRUE(r.conn->requests.empty());
    ASSERT_EQ(r.window->asked.size(), 1u);
}

TEST(retrieve_series, a_cancel_during_the_last_request_completes_it_then_ends_with_0)
{
    retrieval r([](const connection_request_base&, int) {
        auto part = reply(5);
        part->parameters().set_custom_value(L"series", series_record(L"S"));
        return reply_list{part, reply(-1), reply(0)};
    });
    r.to_retrieve.push_back(r.study);
    // The window is built by hand, not by run, so the test can cancel while the only request is
    // pending.
    r.window = std::make_shared<recording_retrieve_window>(r.app);
    r.window->entities_to_retrieve = &r.to_retrieve;
    r.window->entities_to_open = &r.to_open;
    r.window->set_listener(r.listener);
    ASSERT_TRUE(r.window->create_window(r.listener));
    ASSERT_TRUE(testing::pump_until([&] { return r.conn->requests.size() == 1; }));
    r.window->cancel();
    // The second cancel finds the request already cancelled, and the connection's count stays at
    // 1.
    r.window->cancel();
    ASSERT_TRUE(testing::pump_until([&] { return !r.listener->answers.empty(); }));
    EXPECT_EQ(r.listener->answers, std::vector<int>{0});
    EXPECT_EQ(r.conn->cancelled, 1) << "the pending request is cancelled once";
    EXPECT_EQ(r.window->get_done(), 1);
    // The series received before the cancel is still opened, and the study counts as done.
    EXPECT_EQ(r.to_open.size(), 1u);
    auto* d = r.window->progress_dialog();
    ASSERT_TRUE(d);
    EXPECT_FALSE(d->cancel_button().is_enabled());
    EXPECT_FALSE(d->is_visible()) << "a retrieval within a second never shows";
    // After the end, a cancel sends nothing more to the connection.
    r.window->cancel(); // after the end: nothing
    EXPECT_EQ(r.conn->cancelled, 1);
}

TEST(retrieve_series, a_window_destroyed_with_a_request_in_flight_drops_its_reply)
{
    {
        retrieval r([](const connection_request_base&, int) { return reply_list{reply(-1), reply(0)}; });
        r.to_retrieve.push_back(r.study);
        r.window = std::make_shared<recording_retrieve_window>(r.app);
        r.window->entities_to_retrieve = &r.to_retrieve;
        r.window->set_listener(r.listener);
        ASSERT_TRUE(r.window->create_window(r.listener));
        ASSERT_TRUE(testing::pump_until([&] { return r.conn->requests.size() == 1; }));
        r.window->destroy_window();
        r.window.reset();
        // Destroying and releasing the window leaves the modal state even with the request still
        // pending.
        EXPECT_EQ(r.app->modal, 0);
        r.conn->cancel_request(1, 0); // the reply now finds no owner
        // The connection's threads are joined before pumping, so any reply has been delivered
        // before the check.
        for (auto& t : r.conn->threads)
            t.join();
        r.conn->threads.clear();
        testing::pump_for(std::chrono::milliseconds(30));
        // With no window left to own it, the reply posts no 1555.
        EXPECT_TRUE(r.listener->answers.empty());
    }
}

} // namespace
} // namespace vemi::page_testing
