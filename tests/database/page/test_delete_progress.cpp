// The delete progress window against a connection that answers on a thread
// of its own: the request keys, the deleted-records event with rebuilt
// patient chains, conflicts, a lost connection on the second of five
// records, cancel, expired sessions, and several nodes of one source.

#include "page_test_support.h"
#include "threaded_run.h"

#include "database/page/dial_database_page_type_delete_progress.h"
#include "database/page/odatabase_page_type_delete_progress_wnd_mfc.h"
#include "db/items/records.h"
#include "platform/bitmap.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace vemi::page_testing {
namespace {

using progress = odatabase_page_type_delete_progress_wnd;
using record_pointer = progress::record_pointer;
using record_list = progress::record_list;

// Keeps a copy of the records of each event 2632 with its second argument.
class delete_application : public page_application
{
public:
    // Only deleted_event is recorded. `a` is read as a pointer to a record_list and copied, so the
    // test can inspect it after the run, and `b` is kept as the permanent flag. Every event still
    // goes on to the base broadcast.
    int broadcast(int id, std::intptr_t a, std::intptr_t b) override
    {
        if (id == progress::deleted_event) {
            deleted_events.push_back(*reinterpret_cast<const record_list*>(a));
            permanent_flags.push_back(int(b));
        }
        return page_application::broadcast(id, a, b);
    }
    std::vector<record_list> deleted_events;
    std::vector<int> permanent_flags;
};

// A source node with its source identifier, request identity and session
// of the test's choosing; sign-in answers `sign_in` and moves the session on.
class source_node : public node_base
{
public:
    // The node gets "Source " + key as its name and the test's uid as its source uid. It holds the
    // connection in `keep` as well as passing it to node_base.
    source_node(std::shared_ptr<application> app, std::weak_ptr<node_type> type, std::wstring uid, std::wstring key,
                std::shared_ptr<connection> conn)
        : node_base(std::move(app), std::move(type), L"", L"Source " + key, std::move(uid), conn),
          keep(std::move(conn)), key(std::move(key))
    {
    }
    std::wstring get_source_key() override { return key; }
    std::wstring get_session_id() override { return session; }
    // Stands in for the sign-in. It counts calls and, when the scripted result has state 0, moves
    // the session from "first" to "renewed", so a resent request can be told from the first by its
    // session_id.
    operation_result get_result_a(std::intptr_t, std::intptr_t) override
    {
        ++sign_ins;
        if (sign_in.state == 0)
            session = L"renewed";
        return sign_in;
    }
    std::shared_ptr<connection> keep;
    std::wstring key;
    std::wstring session = L"first";
    // State 0, the default, counts as a successful sign-in under the rule in get_result_a.
    operation_result sign_in{0, 0, {}};
    int sign_ins = 0;
};

// Answers the messages from a list (2 when it runs out), records what the
// window showed at the end and closes it like the user would.
class recording_window : public odatabase_page_type_delete_progress_wnd_mfc
{
public:
    using odatabase_page_type_delete_progress_wnd_mfc::odatabase_page_type_delete_progress_wnd_mfc;

    // After the base handles each reply, the count goes up. On reply number cancel_after, if the
    // run is still going, it presses Cancel, notes whether the Cancel button stayed enabled and
    // presses Close; still_open_after_escape records that Close did not end a running dialog.
    void on_post(std::uintptr_t wparam, std::intptr_t lparam) override
    {
        odatabase_page_type_delete_progress_wnd_mfc::on_post(wparam, lparam);
        ++replies;
        if (cancel_after == replies && is_running()) {
            press_cancel();
            cancel_enabled = progress_dialog()->cancel_button().is_enabled();
            press_close();
            still_open_after_escape = !ended;
        }
        // Once the run has stopped and the dialog has not ended, it captures the info text, the
        // failure count, the Error column and an optional screenshot, then closes the window as
        // the user would.
        if (!is_running() && !ended) {
            info = progress_dialog()->control(info_text)->get_text();
            count_text = progress_dialog()->control(failed_count)->get_text();
            // Picks column 1 when column 0 holds the failure's entity, and column 0 otherwise, so
            // the check holds whichever column the entity is shown in.
            for (int row = 0; row < int(failures().size()); ++row)
                error_texts.push_back(cell_text(row, 0) == failures()[row].entity ? cell_text(row, 1)
                                                                                  : cell_text(row, 0));
            if (!screenshot.empty()) {
                testing::pump_for(std::chrono::milliseconds(50));
                shot = progress_dialog()->grab_client();
                shot.save(screenshot, platform::image_file_type::png);
            }
            // Set before press_close, so end_dialog keeps the info captured here instead of
            // reading it again.
            stayed_open = true;
            press_close();
        }
    }

    std::vector<std::wstring> asked;
    std::vector<int> answers;
    bool ended = false;
    bool stayed_open = false;
    int replies = 0;
    int cancel_after = 0;
    bool cancel_enabled = true;
    bool still_open_after_escape = false;
    std::wstring info;
    std::wstring count_text;
    std::vector<std::wstring> error_texts;
    std::filesystem::path screenshot;
    platform::bitmap shot;

protected:
    // Records each question and returns the next scripted answer, or 2 once the list is empty. In
    // the session tests an answer of 1 leads to a sign-in and 2 gives up.
    int ask(const std::wstring& text, const std::wstring&, const std::wstring&, const std::wstring&) override
    {
        asked.push_back(text);
        if (answers.empty())
            return 2;
        const int a = answers.front();
        answers.erase(answers.begin());
        return a;
    }
    void end_dialog(int result) override
    {
        // When the window ends without on_post's final capture, as in a clean run, the info is
        // read here, so every test sees the last text shown.
        if (!stayed_open)
            info = progress_dialog()->control(info_text)->get_text();
        ended = true;
        odatabase_page_type_delete_progress_wnd_mfc::end_dialog(result);
    }
};

// The answer of a deleted study: its chain as the source reports it.
std::shared_ptr<connection_response_base> study_deleted(const connection_request_base& q)
{
    auto r = reply(0);
    int error = 0;
    const auto& p = q.parameters();
    r->parameters().set_string(L"source", p.get_string(L"source", error));
    r->parameters().set_string(L"pid", p.get_string(L"pid", error));
    r->parameters().set_int64(L"pseq", p.get_int64(L"pseq", error, nullptr));
    r->parameters().set_string(L"study uid", p.get_string(L"study uid", error));
    r->parameters().set_int64(L"study seq", p.get_int64(L"study seq", error, nullptr));
    return r;
}

// Patient "P<i>" with study "1.2.<i>" (sequences 10 + i and 100 + i) of
// source `uid`; the study records are answered, `roots` keeps the patients
// (children hold their parents weakly).
record_list studies(int count, const std::wstring& uid, record_list& roots)
{
    // Record i gets patient "P<i>" with sequence 10 + i and study "1.2.<i>" with 100 + i; for i =
    // 2 that is "P2", 12, "1.2.2" and 102.
    record_list out;
    for (int i = 0; i < count; ++i) {
        auto patient = db::patient_base::create();
        patient->header().id = L"P" + std::to_wstring(i);
        patient->header().value = 10 + i;
        patient->header().pair1_text = uid;
        auto study = db::study_base::create();
        study->header().id = L"1.2." + std::to_wstring(i);
        study->header().value = 100 + i;
        study->set_parent(patient);
        roots.push_back(patient);
        out.push_back(study);
    }
    return out;
}

// The lookup's error code is dropped; the tests compare the string only.
std::wstring string_key(const connection_request_base& q, const wchar_t* key)
{
    int error = 0;
    return q.parameters().get_string(key, error);
}

// Harness on threaded_run. Every node shares source uid "SRC" and the one scripted connection,
// differing only by key; the default key list {L""} makes a single node.
struct delete_run : threaded_run<delete_application, recording_window>
{
    std::vector<std::shared_ptr<source_node>> nodes;
    record_list items;
    record_list roots;

    explicit delete_run(threaded_connection::script_type script, std::vector<std::wstring> keys = {L""})
        : threaded_run(std::move(script))
    {
        for (const auto& key : keys) {
            nodes.push_back(std::make_shared<source_node>(app, type, L"SRC", key, conn));
            nodes.back()->set_parent(app->nodes->get_root(), 1);
        }
        window = std::make_shared<recording_window>(app);
    }
    // Studies are made with source "SRC" so they resolve to the nodes above. del_flags defaults to
    // 2, study_root is always 1, and do_modal is expected to return 0 whether or not records
    // failed.
    void run(int count, int del_flags = 2, std::wstring preferred = L"")
    {
        items = studies(count, L"SRC", roots);
        window->items = &items;
        window->del_flags = del_flags;
        window->study_root = 1;
        window->preferred_node_key = std::move(preferred);
        EXPECT_EQ(window->do_modal(parent), 0);
    }
};

// With every study answered as deleted, three requests go out in order. The first shows the keys
// of a study-level delete, with neither a series uid nor a sop key.
TEST(delete_progress, three_studies_are_deleted_announced_and_the_window_closes)
{
    delete_run r([](const connection_request_base& q, int) { return reply_list{study_deleted(q)}; });
    r.run(3);
    ASSERT_EQ(r.conn->requests.size(), 3u);
    const auto& first = *r.conn->requests[0];
    EXPECT_EQ(first.command, L"delete entity");
    EXPECT_EQ(first.session_id, L"first");
    int error = 0;
    const auto& p = first.parameters();
    EXPECT_EQ(p.get_string(L"source", error), L"SRC");
    EXPECT_EQ(p.get_string(L"pid", error), L"P0");
    EXPECT_EQ(p.get_int64(L"pseq", error, nullptr), 10);
    EXPECT_EQ(p.get_string(L"study uid", error), L"1.2.0");
    EXPECT_EQ(p.get_int64(L"study seq", error, nullptr), 100);
    EXPECT_EQ(p.get_uint(L"del flags", error, nullptr), 2u);
    EXPECT_EQ(p.get_char(L"study root", error, nullptr), 1);
    EXPECT_EQ(p.get_property(L"series uid"), nullptr);
    EXPECT_EQ(p.get_property(L"sop"), nullptr);

    // stayed_open being false means the window had already ended before on_post saw the run
    // stopped, so no user close was needed.
    EXPECT_EQ(r.window->completed(), 3);
    EXPECT_TRUE(r.window->ended);
    EXPECT_FALSE(r.window->stayed_open);
    EXPECT_EQ(r.window->info, L"The suppression of items has been completed.");
    // Deleted records are removed from the caller's list.
    EXPECT_TRUE(r.items.empty());
    // The three deletions arrive as one event carrying permanent flag 1 for del flags 2. Each
    // entry is a patient holding only its deleted study, with ids and sequences taken from the
    // echoed reply.
    ASSERT_EQ(r.app->deleted_events.size(), 1u);
    EXPECT_EQ(r.app->permanent_flags, std::vector<int>{1});
    const record_list& deleted = r.app->deleted_events[0];
    ASSERT_EQ(deleted.size(), 3u);
    int i = 0;
    for (const auto& patient : deleted) {
        EXPECT_EQ(patient->kind(), 0);
        EXPECT_EQ(patient->header().id, L"P" + std::to_wstring(i));
        EXPECT_EQ(patient->header().value, 10 + i);
        EXPECT_EQ(patient->header().pair1_text, L"SRC");
        ASSERT_EQ(patient->children().size(), 1u);
        const auto study = patient->children().front();
        EXPECT_EQ(study->kind(), 1);
        EXPECT_EQ(study->header().id, L"1.2." + std::to_wstring(i));
        EXPECT_EQ(study->header().value, 100 + i);
        EXPECT_TRUE(study->children().empty());
        ++i;
    }
}

// Paired with the first test: del flags 0 is sent as is and announced with permanent flag 0, where
// flags 2 gave 1.
TEST(delete_progress, keeping_the_files_sends_flags_0_and_announces_0)
{
    delete_run r([](const connection_request_base& q, int) { return reply_list{study_deleted(q)}; });
    r.run(1, 0);
    int error = 0;
    EXPECT_EQ(r.conn->requests[0]->parameters().get_uint(L"del flags", error, nullptr), 0u);
    EXPECT_EQ(r.app->permanent_flags, std::vector<int>{0});
}

// Answers by the record's position (study uid "1.2.<n>"), and what the run
// leaves behind.
struct failure_case
{
    const char* name;
    int failing;   // the record answered with `code`
    int code;
    std::wstring message;
    std::wstring error_text; // the list's Error column
    int sent;                // requests sent
    int left;                // records still in the caller's list
    // Records reported as deleted, which is also the size of the single deleted event.
    int completed;
};

// Each case fails one record of five by its study uid, and the code decides whether the run goes
// on. With 712 and 104 all five requests go out, 4 are completed and none are left in the list.
// With 20 on record 1 the run stops after two requests, leaving 3 records (the failed one and the
// two unsent) and 1 completed.
TEST(delete_progress, failures_are_listed_and_keep_the_window_open)
{
    const failure_case cases[] = {
        {"conflict without a message", 0, 712, L"", L"This study is in conflict.", 5, 0, 4},
        {"conflict with a message", 0, 712, L"Locked", L"Locked", 5, 0, 4},
        {"files untouched", 2, 104, L"", L"", 5, 0, 4},
        {"lost connection on the second of five", 1, 20, L"", L"", 2, 3, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring failing = L"1.2." + std::to_wstring(c.failing);
        // The script captures the case and `failing` by reference; both outlive the run, which
        // ends inside r.run.
        delete_run r([&](const connection_request_base& q, int) {
            return reply_list{string_key(q, L"study uid") == failing ? reply(1, c.code, c.message)
                                                                      : study_deleted(q)};
        });
        // Only the 104 case saves a screenshot, which the pixel check below reads.
        if (c.code == 104)
            r.window->screenshot = std::filesystem::path(VEMI_BINARY_DIR) / "delete_progress_failure.png";
        r.run(5);
        EXPECT_EQ(int(r.conn->requests.size()), c.sent);
        EXPECT_EQ(int(r.items.size()), c.left);
        EXPECT_EQ(r.window->completed(), c.completed);
        EXPECT_EQ(r.window->failed(), 1);
        EXPECT_EQ(r.window->count_text, L"1");
        EXPECT_TRUE(r.window->stayed_open);
        EXPECT_TRUE(r.window->details_shown());
        EXPECT_EQ(r.window->info, L"The suppression of items has been completed.");
        ASSERT_EQ(r.window->failures().size(), 1u);
        EXPECT_EQ(r.window->failures()[0].code, c.code);
        EXPECT_NE(r.window->failures()[0].entity.find(L"Study ID"), std::wstring::npos);
        // Where the case gives no Error text, the column is expected to show format_error_message
        // for the code. The conflict case without a message expects its own fixed text, and the
        // one with a message shows that message.
        const std::wstring expected =
            c.error_text.empty() ? format_error_message(c.code, *r.app) : c.error_text;
        ASSERT_EQ(r.window->error_texts.size(), 1u);
        EXPECT_EQ(r.window->error_texts[0], expected);
        ASSERT_EQ(r.app->deleted_events.size(), 1u);
        EXPECT_EQ(int(r.app->deleted_events[0].size()), c.completed);
        if (c.code == 104) {
            // The list row is drawn: the grid below the buttons holds text.
            auto& shot = r.window->shot;
            ASSERT_GT(shot.height(), 200);
            ASSERT_TRUE(shot.lock());
            // Samples the rows from 180 to 10 pixels above the bottom, where the failure grid
            // lies. More than three distinct colours shows that text was drawn rather than a blank
            // grid.
            std::set<std::uint32_t> colours;
            for (int y = shot.height() - 180; y < shot.height() - 10; ++y)
                for (int x = 0; x < shot.width(); ++x) {
                    // Pixels are 4 bytes wide and rows are stride() bytes apart. Bytes 2, 1 and 0
                    // are packed into one 24-bit value per pixel.
                    const std::uint8_t* px = shot.bits() + std::size_t(y) * std::size_t(shot.stride()) + x * 4;
                    colours.insert(std::uint32_t(px[2]) << 16 | std::uint32_t(px[1]) << 8 | px[0]);
                }
            shot.unlock();
            EXPECT_GT(colours.size(), 3u);
        }
    }
}

// Cancel is pressed after the first reply, while the second request is out. Cancel is then
// disabled and Close does not end the running window. The two completed deletions are announced in
// one event, with the canceled text.
TEST(delete_progress, cancel_sends_nothing_more_and_escape_waits_for_the_end)
{
    delete_run r([](const connection_request_base& q, int) { return reply_list{study_deleted(q)}; });
    r.window->cancel_after = 1;
    r.run(4);
    EXPECT_FALSE(r.window->cancel_enabled);
    EXPECT_TRUE(r.window->still_open_after_escape);
    // Cancel came while the second request was out: it completes, no third
    // request goes out.
    EXPECT_EQ(r.conn->requests.size(), 2u);
    // Records 3 and 4 were never sent, so they stay in the caller's list.
    EXPECT_EQ(r.items.size(), 2u);
    EXPECT_TRUE(r.window->stayed_open);
    EXPECT_EQ(r.window->info, L"The suppression of items has been canceled.");
    ASSERT_EQ(r.app->deleted_events.size(), 1u);
    EXPECT_EQ(r.app->deleted_events[0].size(), 2u);
}

// Only the second call answers 502. With the scripted answer 1 the node signs in once and record
// 1.2.1 is sent again under the renewed session, giving four requests for three records and no
// failure.
TEST(delete_progress, an_expired_session_signs_in_and_sends_the_record_again)
{
    int calls = 0;
    delete_run r([&](const connection_request_base& q, int) {
        return reply_list{++calls == 2 ? reply(1, 502) : study_deleted(q)};
    });
    r.window->answers = {1};
    r.run(3);
    EXPECT_EQ(r.nodes[0]->sign_ins, 1);
    ASSERT_EQ(r.conn->requests.size(), 4u);
    EXPECT_EQ(string_key(*r.conn->requests[1], L"study uid"), L"1.2.1");
    EXPECT_EQ(string_key(*r.conn->requests[2], L"study uid"), L"1.2.1");
    EXPECT_EQ(r.conn->requests[1]->session_id, L"first");
    EXPECT_EQ(r.conn->requests[2]->session_id, L"renewed");
    EXPECT_EQ(r.window->failed(), 0);
    EXPECT_EQ(r.window->completed(), 3);
    EXPECT_TRUE(r.window->ended);
    EXPECT_FALSE(r.window->stayed_open);
}

// Every request answers 502. In each case only the first record is sent; it stays as the one
// failure with code 502 and nothing is announced. The cases differ in how many questions are
// asked: none when the session had already changed, one when the user answers 2 or the sign-in
// returns state 4, and two when the sign-in fails with 526 and the second question is answered 2.
TEST(delete_progress, an_expired_session_that_is_not_renewed_stops_the_run)
{
    struct session_case
    {
        const char* name;
        bool someone_signed_in; // the node's session changed before the answer
        std::vector<int> answers;
        operation_result sign_in;
        std::size_t messages;
    };
    const session_case cases[] = {
        {"someone signed in meanwhile", true, {1}, {0, 0, {}}, 0},
        {"the user cancels", false, {2}, {0, 0, {}}, 1},
        {"the sign-in is cancelled", false, {1}, {4, 0, {}}, 1},
        {"the sign-in fails and the user gives up", false, {1, 2}, {1, 526, {}}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the run so that the script, capturing by reference, sees the node
        // assigned below; the script runs only inside r.run.
        std::shared_ptr<source_node> node;
        delete_run r([&](const connection_request_base&, int) {
            if (c.someone_signed_in)
                node->session = L"other";
            return reply_list{reply(1, 502)};
        });
        node = r.nodes[0];
        node->sign_in = c.sign_in;
        r.window->answers = c.answers;
        r.run(3);
        EXPECT_EQ(r.window->asked.size(), c.messages);
        if (c.messages > 0) {
            EXPECT_EQ(r.window->asked[0], L"Your session has expired and you need to sign in again.");
        }
        if (c.messages > 1) {
            EXPECT_EQ(r.window->asked[1], L"Failed to open a new session.");
        }
        EXPECT_EQ(r.conn->requests.size(), 1u);
        EXPECT_EQ(r.items.size(), 2u);
        ASSERT_EQ(r.window->failures().size(), 1u);
        EXPECT_EQ(r.window->failures()[0].code, 502);
        EXPECT_TRUE(r.window->stayed_open);
        EXPECT_TRUE(r.app->deleted_events.empty());
    }
}

// With one node, its key serves whatever the preferred key is. With two, the node whose key equals
// preferred_node_key sends. With no match nothing is sent and the record fails with code 1.
TEST(delete_progress, of_several_nodes_of_a_source_the_preferred_identity_serves)
{
    struct node_case
    {
        const char* name;
        std::vector<std::wstring> keys;
        std::wstring preferred;
        int sent;
    };
    const node_case cases[] = {
        {"one node, whatever the key", {L"a"}, L"z", 1},
        {"the second of two", {L"a", L"b"}, L"b", 1},
        {"no identity matches", {L"a", L"b"}, L"z", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        delete_run r([](const connection_request_base& q, int) { return reply_list{study_deleted(q)}; }, c.keys);
        r.run(1, 2, c.preferred);
        ASSERT_EQ(int(r.conn->requests.size()), c.sent);
        if (c.sent) {
            // The request's source_key is the key of the node that served it.
            EXPECT_EQ(r.conn->requests[0]->source_key, c.keys.size() == 1 ? c.keys[0] : c.preferred);
            EXPECT_EQ(r.window->completed(), 1);
        } else {
            ASSERT_EQ(r.window->failures().size(), 1u);
            EXPECT_EQ(r.window->failures()[0].code, 1);
            EXPECT_TRUE(r.window->stayed_open);
        }
    }
}

// The list is, front to back, a study of a source no node serves, a study with no patient, and a
// sendable study. Both unsendable ones fail with code 1 in list order, and the third is still
// sent.
TEST(delete_progress, records_that_cannot_be_sent_fail_with_code_1_and_the_run_goes_on)
{
    delete_run r([](const connection_request_base& q, int) { return reply_list{study_deleted(q)}; });
    r.items = studies(1, L"SRC", r.roots);
    auto orphan = db::study_base::create(); // no patient above it
    orphan->header().pair1_text = L"SRC";
    r.items.push_front(orphan);
    r.items.push_front(studies(1, L"UNKNOWN", r.roots).front()); // no node serves it
    r.window->items = &r.items;
    // do_modal is called directly, because run() would replace the hand-built list with fresh
    // studies.
    r.window->do_modal(r.parent);
    EXPECT_EQ(r.conn->requests.size(), 1u);
    EXPECT_EQ(r.window->completed(), 1);
    ASSERT_EQ(r.window->failures().size(), 2u);
    EXPECT_EQ(r.window->failures()[0].code, 1);
    EXPECT_EQ(r.window->failures()[1].code, 1);
}

// Builds one full patient, study, series and image chain, plus a parentless series and an item of
// kind 7. It then checks which outputs resolve_record_chain fills for each record and when it
// reports the chain valid.
TEST(delete_progress, resolve_record_chain_by_kind)
{
    auto patient = db::patient_base::create();
    auto study = db::study_base::create();
    study->set_parent(patient);
    auto series = db::series_base::create();
    series->set_parent(study);
    auto image = db::image_base::create();
    image->set_parent(series);
    auto lone_series = db::series_base::create();
    // An item of kind 7, outside the four chain kinds.
    auto other = std::make_shared<db::item_base<wchar_t>>(7);

    struct chain_case
    {
        const char* name;
        record_pointer record;
        record_pointer preset_patient; // what the caller put in the patient output
        bool valid;
        record_pointer patient, study, series, image;
    };
    // Each known kind fills its own output and every one above it. A series without parents fills
    // only itself and is invalid. Kind 7 fills nothing and is valid only when the caller preset a
    // patient.
    const chain_case cases[] = {
        {"patient", patient, nullptr, true, patient, nullptr, nullptr, nullptr},
        {"study", study, nullptr, true, patient, study, nullptr, nullptr},
        {"series", series, nullptr, true, patient, study, series, nullptr},
        {"image", image, nullptr, true, patient, study, series, image},
        {"series without parents", lone_series, nullptr, false, nullptr, nullptr, lone_series, nullptr},
        {"another kind keeps the caller's patient", other, patient, true, patient, nullptr, nullptr, nullptr},
        {"another kind without outputs", other, nullptr, false, nullptr, nullptr, nullptr, nullptr},
        {"a study output must be a study", patient, series, false, patient, nullptr, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        record_pointer p = c.preset_patient, st, se, im;
        // This case puts its preset in the study output instead of the patient output. The patient
        // record still fills the patient output, but the call fails, and the study output is left
        // unchecked.
        if (std::string(c.name) == "a study output must be a study") {
            p = nullptr;
            st = c.preset_patient; // a series where the study belongs
        }
        EXPECT_EQ(resolve_record_chain(c.record, p, st, se, im), c.valid);
        EXPECT_EQ(p, c.patient);
        if (std::string(c.name) != "a study output must be a study") {
            EXPECT_EQ(st, c.study);
        }
        EXPECT_EQ(se, c.series);
        EXPECT_EQ(im, c.image);
    }
}

} // namespace
} // namespace vemi::page_testing
