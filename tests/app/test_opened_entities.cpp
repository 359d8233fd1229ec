/*
 * Tests how the application turns records from a source into opened patients, studies and series,
 * closes them with cascading events and refusals, passes studies and series to a registered
 * viewer, and dispatches drag and drop to registered handlers. Most tests build a source_fixture,
 * make record trees with make_patient, add_study and add_series, open them through f.open or
 * open_entities, and watch the bus for ids 2700 to 2703 with event_log. The fake viewer page type
 * and fake report manager record what they are asked, and can refuse one object so the veto paths
 * run. Each test that registers the viewer with set(viewer, 1) undoes it with set(viewer, 0)
 * before it ends.
 */
#include "entity_test_support.h"

#include "core/managers/base_manager.h"
#include "db/preferences/hanging_protocol_base.h"
#include "db/preferences/hp_layout_base.h"
#include "entities/opened_patient.h"
#include "entities/opened_series.h"
#include "entities/opened_study.h"

#include <gtest/gtest.h>

namespace vemi::test {
namespace {

// Returns the header ids of a patient's opened studies in the order get_studies fills the list, so
// study sets compare as plain strings.
std::vector<std::wstring> study_uids(const std::shared_ptr<opened_patient>& patient)
{
    std::list<std::shared_ptr<opened_study>> studies;
    patient->get_studies(studies, -1, true);
    std::vector<std::wstring> out;
    for (const auto& s : studies)
        out.push_back(s->get_record()->header().id);
    return out;
}

TEST(opened_entities, opening_the_same_patient_twice_makes_one_and_raises_2700_once)
{
    source_fixture f;
    event_log log(*f.app, {2700});
    std::size_t made_count = 0;
    // The first word of event 2700 points at the list of patients just made; its size shows how
    // many the open produced.
    log.on_event = [&](const event_log::entry& e) {
        made_count = reinterpret_cast<const std::list<std::shared_ptr<opened_patient>>*>(e.a)->size();
    };
    auto record = make_patient(L"P1", 10);
    add_series(add_study(record, L"S1", 20), L"SE1", 30);

    const auto first = f.open({record});
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first.front()->get_source_node(), f.source_node);
    // The opened patient holds a clone, never the caller's record.
    EXPECT_NE(first.front()->get_record(), record);
    EXPECT_EQ(first.front()->get_record()->header().id, L"P1");
    EXPECT_EQ(study_uids(first.front()), std::vector<std::wstring>{L"S1"});
    ASSERT_EQ(log.ids(), std::vector<int>{2700});
    EXPECT_EQ(made_count, 1u);

    // The same record again: nothing new is made and no second 2700 is raised.
    const auto second = f.open({record});
    EXPECT_TRUE(second.empty());
    EXPECT_EQ(log.ids(), std::vector<int>{2700});
    // The record was skipped entirely: no second copy of its study.
    EXPECT_EQ(study_uids(first.front()), std::vector<std::wstring>{L"S1"});
}

// Within one open call, records with the same id, value and source text collapse into one opened
// patient that holds both studies, in input order.
TEST(opened_entities, two_records_of_one_new_patient_merge_within_a_call)
{
    source_fixture f;
    auto a = make_patient(L"P1", 10);
    add_study(a, L"S1", 20);
    auto b = make_patient(L"P1", 10);
    add_study(b, L"S2", 21);
    // Another source text, another patient.
    auto c = make_patient(L"P1", 10, L"OTHER");
    add_study(c, L"S3", 22);
    const auto made = f.open({a, b, c});
    ASSERT_EQ(made.size(), 1u); // "OTHER" has no source node: skipped
    EXPECT_EQ(study_uids(made.front()), (std::vector<std::wstring>{L"S1", L"S2"}));
}

TEST(opened_entities, identity_takes_node_id_value_and_source_text)
{
    source_fixture f;
    auto base = make_patient(L"P1", 10);
    f.open({base});
    struct row
    {
        const wchar_t* id;
        std::int64_t value;
        bool same;
    };
    // P1/10 matches the patient already open; P2/10 and P1/11 each differ in one field, so each
    // opens a new patient.
    for (const row r : {row{L"P1", 10, true}, row{L"P2", 10, false}, row{L"P1", 11, false}}) {
        auto other = make_patient(r.id, r.value);
        EXPECT_EQ(f.open({other}).empty(), r.same) << r.id << " " << r.value;
    }
}

TEST(opened_entities, closing_the_only_series_cascades_series_study_patient)
{
    source_fixture f;
    auto record = make_patient(L"P1", 10);
    add_series(add_study(record, L"S1", 20), L"SE1", 30);
    const auto made = f.open({record});
    const auto series = all_series(made);
    ASSERT_EQ(series.size(), 1u);
    // The log is attached after opening, so the 2700 raised by the open is not recorded.
    event_log log(*f.app, {2701, 2702, 2703});

    // The second argument 1 lets an emptied study close and then its patient; the answer 1 means
    // the close went through.
    EXPECT_EQ(f.app->close_series({series[0]}, 1, 0), 1);
    // Events run from the innermost outward: series 2703, then study 2702, then patient 2701.
    EXPECT_EQ(log.ids(), (std::vector<int>{2703, 2702, 2701}));
    // The series event carries the closed series' address in its first word.
    EXPECT_EQ(log.entries[0].a, reinterpret_cast<std::intptr_t>(series[0].get()));
    std::list<std::shared_ptr<opened_patient>> left;
    f.app->get_opened_patients(left);
    EXPECT_TRUE(left.empty());
    // A closed series is detached from its study.
    EXPECT_EQ(series[0]->get_study(), nullptr);
}

TEST(opened_entities, without_close_parent_only_the_series_goes)
{
    source_fixture f;
    auto record = make_patient(L"P1", 10);
    add_series(add_study(record, L"S1", 20), L"SE1", 30);
    const auto made = f.open({record});
    const auto series = all_series(made);
    event_log log(*f.app, {2701, 2702, 2703});
    // With 0 only the series event is raised, and the study S1, now empty, stays with its patient.
    EXPECT_EQ(f.app->close_series({series[0]}, 0, 0), 1);
    EXPECT_EQ(log.ids(), std::vector<int>{2703});
    EXPECT_EQ(study_uids(made.front()), std::vector<std::wstring>{L"S1"});
}

TEST(opened_entities, a_page_type_refusal_stops_the_loop)
{
    source_fixture f;
    auto viewer = std::make_shared<fake_viewer_type>(f.app);
    f.app->get_page_type_manager()->set(viewer, 1);
    auto record = make_patient(L"P1", 10);
    auto study = add_study(record, L"S1", 20);
    add_series(study, L"SE1", 30);
    add_series(study, L"SE2", 31);
    add_series(study, L"SE3", 32);
    const auto series = all_series(f.open({record}));
    ASSERT_EQ(series.size(), 3u);
    // The fake viewer refuses to let the middle series close.
    viewer->refused = series[1].get();
    event_log log(*f.app, {2703});

    // One refusal stops the loop and the call answers 0: series[0] closes, series[1] is refused,
    // and series[2] is never asked, so asked holds two entries.
    EXPECT_EQ(f.app->close_series({series[0], series[1], series[2]}, 0, 0), 0);
    // The first closed, the refused one and the one after it stay.
    EXPECT_EQ(log.ids(), std::vector<int>{2703});
    EXPECT_EQ(series[0]->get_study(), nullptr);
    EXPECT_NE(series[1]->get_study(), nullptr);
    EXPECT_NE(series[2]->get_study(), nullptr);
    EXPECT_EQ(viewer->asked.size(), 2u);
    f.app->get_page_type_manager()->set(viewer, 0);
}

TEST(opened_entities, a_report_manager_refusal_keeps_the_study_and_vetoes_closing)
{
    source_fixture f;
    auto reports = std::make_shared<fake_report_manager>();
    f.app->set_report_manager(reports);
    auto record = make_patient(L"P1", 10);
    add_series(add_study(record, L"S1", 20), L"SE1", 30);
    add_study(record, L"S2", 21);
    const auto made = f.open({record});
    std::list<std::shared_ptr<opened_study>> studies;
    made.front()->get_studies(studies, -1, true);
    // studies.back() is S2; S1 has a series, so closing it raises 2703 before 2702.
    reports->refused = studies.back().get();
    event_log log(*f.app, {2701, 2702, 2703});

    // A null list closes every opened patient; the refusal of S2 makes the call answer 0, keeps
    // the patient open and raises no 2701.
    EXPECT_EQ(f.app->close_patients(nullptr, 0), 0);
    // S1 closed (its series first); S2 refused; the patient stays.
    EXPECT_EQ(log.ids(), (std::vector<int>{2703, 2702}));
    EXPECT_EQ(study_uids(made.front()), std::vector<std::wstring>{L"S2"});
    std::list<std::shared_ptr<opened_patient>> left;
    f.app->get_opened_patients(left);
    EXPECT_EQ(left.size(), 1u);

    // Event 51 is vetoed while closing fails.
    EXPECT_EQ(f.app->broadcast(51, 0, 0), 2);
    reports->refused = nullptr;
    // With the refusal lifted, the same event closes everything and answers 0.
    EXPECT_EQ(f.app->broadcast(51, 0, 0), 0);
}

TEST(opened_entities, report_entries_attach_to_the_patient_of_their_study)
{
    source_fixture f;
    auto reports = std::make_shared<fake_report_manager>();
    f.app->set_report_manager(reports);
    auto record = make_patient(L"P1", 10);
    add_study(record, L"S1", 20);
    add_study(record, L"S2", 21);
    std::list<std::shared_ptr<db::report_base>> entries;
    // Builds a report entry keyed only by study uid and sequence, as open_entities receives them.
    const auto entry = [&](const wchar_t* uid, std::int64_t seq) {
        auto r = db::report_base::create();
        r->study_uid = uid;
        r->study_sequence = seq;
        entries.push_back(r);
    };
    // Only this entry matches an opened study on both uid and value; the next shares S2's uid but
    // not its value, and the third names a study that was never opened.
    entry(L"S2", 21);
    entry(L"S2", 99); // same study, another value: not this study
    entry(L"S9", 20);
    entities_to_open what;
    what.source = f.source_node;
    what.patients = {record};
    what.reports = &entries;
    f.app->open_entities(what);
    ASSERT_EQ(reports->attached.size(), 1u);
    EXPECT_EQ(reports->attached[0].entry->study_uid, L"S2");
    EXPECT_NE(reports->attached[0].entry, entries.front()); // a copy
    // The attached entry is a copy of the caller's, with value 1, and it goes to the opened
    // patient rather than to the record.
    EXPECT_EQ(reports->attached[0].value, 1);
    std::list<std::shared_ptr<opened_patient>> opened;
    f.app->get_opened_patients(opened);
    EXPECT_EQ(reports->attached[0].patient, opened.front());
}

TEST(opened_entities, without_a_matching_protocol_the_viewer_gets_a_temporary_one)
{
    source_fixture f;
    auto viewer = std::make_shared<fake_viewer_type>(f.app);
    f.app->get_page_type_manager()->set(viewer, 1);
    auto record = make_patient(L"P1", 10);
    add_study(record, L"S1", 20);
    auto shown = add_study(record, L"S2", 21);
    entities_to_open what;
    what.source = f.source_node;
    what.patients = {record};
    what.show_patient = record;
    what.show_study = shown;
    // With no protocol given, the viewer receives a protocol with id TMP and name tmp, whose only
    // layout is the one passed, together with the study named by show_study, and flag 1.
    f.app->open_entities(what);
    ASSERT_EQ(viewer->opens.size(), 1u);
    const auto& call = viewer->opens[0];
    ASSERT_TRUE(call.protocol);
    EXPECT_EQ(call.protocol->header().id, L"TMP");
    EXPECT_EQ(call.protocol->name, L"tmp");
    ASSERT_TRUE(call.layout);
    EXPECT_EQ(call.layout->get_name(), L"tmp");
    ASSERT_EQ(call.protocol->get_layouts().size(), 1u);
    EXPECT_EQ(call.protocol->get_layouts()[0], call.layout);
    ASSERT_TRUE(call.study);
    EXPECT_EQ(call.study->get_record()->header().id, L"S2");
    EXPECT_EQ(call.flag, 1);

    // A protocol given is used with the layout given.
    auto given = std::dynamic_pointer_cast<db::hanging_protocol_base<wchar_t>>(
        f.app->create_hanging_protocol(L"MINE", L"mine"));
    ASSERT_TRUE(given);
    auto layout = given->create_layout(L"two");
    auto other = make_patient(L"P2", 11);
    what.patients = {other};
    what.show_patient = nullptr;
    what.show_study = nullptr;
    what.protocol = given;
    what.layout = layout;
    // This open names no study to show, so the viewer is given a null study.
    f.app->open_entities(what);
    ASSERT_EQ(viewer->opens.size(), 2u);
    EXPECT_EQ(viewer->opens[1].protocol, given);
    EXPECT_EQ(viewer->opens[1].layout, layout);
    EXPECT_EQ(viewer->opens[1].study, nullptr);
    f.app->get_page_type_manager()->set(viewer, 0);
}

// The series the user double-clicked reach the viewer as the opened series
// of the records the retrieval brought back (other objects with the same
// keys), whatever order the study keeps them in.
TEST(opened_entities, the_chosen_series_reach_the_viewer)
{
    source_fixture f;
    auto viewer = std::make_shared<fake_viewer_type>(f.app);
    f.app->get_page_type_manager()->set(viewer, 1);
    auto record = make_patient(L"P1", 10);
    auto study = add_study(record, L"S1", 20);
    add_series(study, L"1.2.9", 30);
    add_series(study, L"1.2.10", 31);
    add_series(study, L"1.2.3", 32);
    // What the database view held: copies with the same keys.
    const auto chosen_copy = [](const std::wstring& uid, std::int64_t value) {
        auto s = db::series_base::create();
        s->header().id = uid;
        s->header().value = value;
        return s;
    };
    struct case_row
    {
        std::vector<std::pair<std::wstring, std::int64_t>> chosen;
        std::vector<std::wstring> expected;
    };
    // Expected ids follow the chosen order, not the study's order 1.2.9, 1.2.10, 1.2.3; a value
    // mismatch drops the series, and an empty choice gives an empty list.
    const case_row cases[] = {
        {{{L"1.2.10", 31}}, {L"1.2.10"}},
        {{{L"1.2.3", 32}, {L"1.2.9", 30}}, {L"1.2.3", L"1.2.9"}},
        {{{L"1.2.10", 99}}, {}}, // same UID, another key: not that series
        {{}, {}},
    };
    for (const auto& c : cases) {
        // Closes everything first, so each case opens the patient anew instead of being skipped as
        // already open.
        f.app->close_patients(nullptr, 0);
        entities_to_open what;
        what.source = f.source_node;
        // clone_tree gives a fresh record on each pass, while show_patient and show_study still
        // point at the original record and study.
        what.patients = {std::dynamic_pointer_cast<db::patient_base>(record->clone_tree(false, true))};
        what.show_patient = record;
        what.show_study = study;
        for (const auto& [uid, value] : c.chosen)
            what.show_series.push_back(chosen_copy(uid, value));
        const std::size_t before = viewer->opens.size();
        f.app->open_entities(what);
        // Each case must produce exactly one viewer open.
        ASSERT_EQ(viewer->opens.size(), before + 1);
        std::vector<std::wstring> got;
        for (const auto& s : viewer->opens.back().chosen)
            got.push_back(s->get_record()->header().id);
        EXPECT_EQ(got, c.expected);
    }
    f.app->get_page_type_manager()->set(viewer, 0);
}

// No source is set on what, so open_entities opens nothing.
TEST(opened_entities, an_empty_source_opens_nothing)
{
    source_fixture f;
    entities_to_open what;
    what.patients = {make_patient(L"P1", 10)};
    f.app->open_entities(what);
    std::list<std::shared_ptr<opened_patient>> opened;
    f.app->get_opened_patients(opened);
    EXPECT_TRUE(opened.empty());
}

TEST(opened_entities, closing_a_downloading_series_cancels_its_request)
{
    source_fixture f;
    auto record = make_patient(L"P1", 10);
    add_series(add_study(record, L"S1", 20), L"SE1", 30);
    const auto series = all_series(f.open({record}));
    // Queuing the series sends one request through the fixture's connection and puts the series in
    // state 8.
    f.app->add_series_loading_queue(series[0], 1);
    ASSERT_EQ(f.connection->requests().size(), 1u);
    EXPECT_EQ(series[0]->get_status().state, 8);
    EXPECT_EQ(f.app->close_series({series[0]}, 0, 0), 1);
    // Closing the series cancels exactly that request id.
    EXPECT_EQ(f.connection->cancelled(), std::vector<int>{f.connection->requests()[0].id});
}

// ---- drag and drop ----

struct drop_log
{
    std::vector<std::string> calls;
};

// Logs its coordinates and drop flag and answers 0, so the dispatch goes on to the next handler.
int handler_a(application&, platform::window_handle, int x, int y, void*, void*, void* data, int drop)
{
    static_cast<drop_log*>(data)->calls.push_back("a " + std::to_string(x) + "," + std::to_string(y) + " " +
                                                  std::to_string(drop));
    return 0;
}

// Takes the drop with 7 only when the dragged object and the entities pointer are the same;
// otherwise it passes with 0.
int handler_b(application&, platform::window_handle, int, int, void* object, void* entities, void* data, int)
{
    static_cast<drop_log*>(data)->calls.push_back("b");
    return object == entities ? 7 : 0;
}

TEST(drag_and_drop, handlers_are_asked_in_order_until_one_takes_it)
{
    temp_folder folder;
    auto app = make_app(folder.path());
    drop_log log;
    int token = 0;
    // With no handlers registered, the dispatch answers 0.
    EXPECT_EQ(app->dispatch_drag_and_drop({}, 5, 6, &token, &token, 1), 0);

    // A last argument of 1 registers; the same function and data registered twice still runs once,
    // as the single "a" line shows.
    app->register_drag_and_drop_handler(&handler_a, &log, 1);
    app->register_drag_and_drop_handler(&handler_a, &log, 1); // once
    app->register_drag_and_drop_handler(&handler_b, &log, 1);
    // Handlers run in registration order, and b answers 7 because both pointers are &token.
    EXPECT_EQ(app->dispatch_drag_and_drop({}, 5, 6, &token, &token, 1), 7);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"a 5,6 1", "b"}));

    // Nobody takes it: 0.
    log.calls.clear();
    int other = 0;
    // Different pointers: b declines, every handler is asked, and the result is 0.
    EXPECT_EQ(app->dispatch_drag_and_drop({}, 1, 2, &token, &other, 0), 0);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"a 1,2 0", "b"}));

    // Removing one never registered changes nothing; removing one does.
    drop_log stranger;
    // A last argument of 0 unregisters; handler_b was never registered with stranger's data, so
    // handler_b with log stays, while handler_a is removed.
    app->register_drag_and_drop_handler(&handler_b, &stranger, 0);
    app->register_drag_and_drop_handler(&handler_a, &log, 0);
    log.calls.clear();
    EXPECT_EQ(app->dispatch_drag_and_drop({}, 1, 2, &token, &token, 0), 7);
    EXPECT_EQ(log.calls, std::vector<std::string>{"b"});
    app->shutdown();
}

} // namespace
} // namespace vemi::test
