// Saving the view states of a modified series: on closing (by the "SAVE"
// preference and the user's answer), by the File menu's Save, with the
// source's answers recorded through a fake connection.

#include "series_state_fakes.h"

#include "core/runtime/status_codes.h"
#include "viewer/page/view_state_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

namespace vemi::series_testing {
namespace {

using bytes = std::vector<std::uint8_t>;

// Key the test view type's states are stored and looked up under; record_of writes it first, and
// find_state searches by it.
const std::wstring key = L"VIEWER_VT";
// Expected head of the save question, built from the fixture's patient, study and series records;
// the empty Series Date line shows a missing value still gets its label.
const std::wstring description = L"Patient ID: PID7\nName: DOE JOHN\nStudy ID: S-12\nAccession Number: ACC9\n"
                                 L"Series Date: \nSeries Number: 3\nSeries Description: AXIAL";
// The question proper; it follows the description after a blank line, or stands alone when the
// series has no record.
const std::wstring confirm = L"This series has been modified.\nDo you want to save the modifications?";

// Appends v least significant byte first: 16 becomes the bytes 16, 0, 0, 0.
void put_u32(bytes& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// The record the test view type writes: key, size, the series state's
// number (-1 without one), the count and the image numbers.
bytes record_of(const std::wstring& k, int series_value, const std::vector<int>& image_values)
{
    bytes out;
    // Key length in characters, then each character's low byte, so "VIEWER_VT" takes 4 + 9 bytes.
    put_u32(out, static_cast<std::uint32_t>(k.size()));
    for (wchar_t c : k)
        out.push_back(static_cast<std::uint8_t>(c));
    // Payload size: 4 bytes for the series number, 4 for the count and 4 per image, e.g. 8 + 4 * 2
    // = 16 for two images.
    put_u32(out, static_cast<std::uint32_t>(8 + 4 * image_values.size()));
    // -1 is written as its 32-bit two's complement, four bytes of 0xFF.
    put_u32(out, static_cast<std::uint32_t>(series_value));
    put_u32(out, static_cast<std::uint32_t>(image_values.size()));
    for (int v : image_values)
        put_u32(out, static_cast<std::uint32_t>(v));
    return out;
}

// A patient with one study and one series of two images, opened from a fake source node, with one
// recording view of type VT in cell (0, 0, 0) of monitor 0 showing the series. Each test sets the
// SAVE preference, the view's states and the queued answers, then calls can_close_series or the
// save functions.
struct saving_fixture : ::testing::Test
{
    viewer_world world;
    std::shared_ptr<number_view_type> type = world.add_view_type(L"VT");
    // Requests go through this connection; world.app->sent records them and world.app->replies
    // answers them.
    std::shared_ptr<test_connection> conn = std::make_shared<test_connection>(world.app);
    std::shared_ptr<test_node> source = std::make_shared<test_node>(world.app, conn);
    std::shared_ptr<opened_patient> patient = opened_patient::create();
    std::shared_ptr<opened_study> study = opened_study::create();
    std::shared_ptr<opened_series> series = opened_series::create();
    std::vector<std::shared_ptr<opened_image>> images;
    std::shared_ptr<recording_view> view;

    saving_fixture()
    {
        // The header values 70, 71 and 72 come back in the save request as pseq, study seq and
        // series seq, and the ids as pid and the two uids.
        auto p = db::patient_base::create();
        p->header().id = L"PID7";
        p->header().value = 70;
        p->name_alphabetic = L"DOE^JOHN";
        auto st = db::study_base::create();
        st->header().id = L"1.2.3";
        st->header().value = 71;
        st->study_id = L"S-12";
        st->accession_number = L"ACC9";
        auto se = db::series_base::create();
        se->header().id = L"1.2.3.4";
        se->header().value = 72;
        se->series_number = L"3";
        se->description = L"AXIAL";
        patient->set_record(p);
        study->set_record(st);
        series->set_record(se);
        patient->add_study(study);
        study->add_series(series);
        // The source node supplies the connection, the session and the keeps_states flag used when
        // saving.
        patient->set_source_node(source);
        for (int i = 0; i < 2; ++i) {
            images.push_back(opened_image::create());
            // Image i of 2 in the series.
            series->set_image(images.back(), i, 2);
        }
        auto& m = world.add_monitor(0);
        // Making monitor 0 current makes its window the owner of the questions ("monitor 0").
        world.config->current = m.monitor;
        view = world.view_in(world.cell(0, 0, 0), type);
        view->show(series);
    }

    // A state for the image at index under the given key; name lets a test use another key.
    std::shared_ptr<number_image_state> image_state_of(int index, int value, const std::wstring& name = key)
    {
        return std::make_shared<number_image_state>(name, images[static_cast<std::size_t>(index)], value);
    }
    // A second cell beside the first with a view of the same type showing
    // the series.
    std::shared_ptr<recording_view> second_view()
    {
        // One row of two cells. The new view in cell (0, 0, 1) shows the same series with the same
        // view type, so both views take part in one save.
        world.monitors[0].layout->set_grid(1, 2);
        const auto v = world.view_in(world.cell(0, 0, 1), type);
        v->show(series);
        return v;
    }
    // The view's current image states: one per value, image by image.
    void modify(const std::shared_ptr<recording_view>& v, std::vector<int> values)
    {
        // The old states are dropped, so {5, 6} leaves exactly two image states, for images 0 and
        // 1.
        v->images.clear();
        for (std::size_t i = 0; i < values.size(); ++i)
            v->images.push_back(image_state_of(static_cast<int>(i), values[i]));
    }
    // Stores the saved (list 1) image states.
    void saved(std::vector<int> values)
    {
        // state_list_page holds the reference the current states are compared with; a successful
        // save stores the sent states there (see the File > Save test).
        for (std::size_t i = 0; i < values.size(); ++i)
            images[i]->add_state(image_state_of(static_cast<int>(i), values[i]), opened_series::state_list_page);
    }
    // Replaces the whole user preference set on every call, so a SAVE from an earlier case does
    // not carry over. nullopt leaves the VIEWER group without SAVE, and as_text stores it as a
    // string, which the cases expect to be handled like a missing SAVE.
    void set_save(std::optional<int> value, bool as_text = false)
    {
        world.app->user_set = db::preference_set_base<wchar_t>::create();
        auto set = db::oproperty_set_base_1_0_0_0<wchar_t>::create(L"PS", L"1.0.0.0", L"PS_GENERAL", L"");
        world.app->user_set->groups[L"PS"].push_back(set);
        auto group = property_map_base<wchar_t>::create(L"VIEWER", true, -1, 0);
        set->add_group(group);
        if (value && as_text)
            group->set_string(L"SAVE", std::to_wstring(*value));
        else if (value)
            group->set_uchar(L"SAVE", static_cast<std::uint8_t>(*value));
    }
    // Only the texts, in the order the messages were shown.
    std::vector<std::wstring> message_texts() const
    {
        std::vector<std::wstring> out;
        for (const auto& m : world.app->messages)
            out.push_back(m.text);
        return out;
    }
};

// ---- closing by preference and answer ----

struct closing_case
{
    const char* name;
    std::optional<int> save;
    bool save_as_text;
    // Queued replies of the message boxes, in order: 1 Save, 2 Don't save, 3 Cancel, 0 the box
    // closed.
    std::vector<int> answers;
    // Queued responses of the source, one list per request; reply(0) is a success.
    std::vector<std::list<std::shared_ptr<connection_response_base>>> replies;
    // can_close_series' result: 1 lets the series close, 0 keeps it open.
    int result;
    bool asked;
    // How many requests reached the source.
    std::size_t requests;
};

TEST_F(saving_fixture, closing_by_the_save_preference_and_the_answer)
{
    // SAVE 0 closes without asking or sending, 1 saves without asking, and 2 asks; a missing SAVE,
    // an unknown value such as 7 and a text value all ask. A failed save under SAVE 1 and the
    // Cancel answer both return 0, while a closed box closes the series like Don't save.
    const std::vector<closing_case> cases = {
        {"SAVE 0 never asks nor sends", 0, false, {}, {}, 1, false, 0},
        {"SAVE 1 saves without asking", 1, false, {}, {reply(0)}, 1, false, 1},
        {"SAVE 1 keeps the series open when the save fails", 1, false, {1}, {reply(1, GEN_ERR_PARAM, L"bad")}, 0, false,
         1},
        {"SAVE 2, Save", 2, false, {1}, {reply(0)}, 1, true, 1},
        {"SAVE 2, Don't save", 2, false, {2}, {}, 1, true, 0},
        {"SAVE 2, Cancel", 2, false, {3}, {}, 0, true, 0},
        {"SAVE 2, box closed", 2, false, {0}, {}, 1, true, 0},
        {"no SAVE asks", std::nullopt, false, {2}, {}, 1, true, 0},
        {"SAVE 7 asks", 7, false, {2}, {}, 1, true, 0},
        {"SAVE stored as text asks", 0, true, {2}, {}, 1, true, 0},
    };
    for (const closing_case& c : cases) {
        world.app->messages.clear();
        world.app->sent.clear();
        // Assigning replaces whatever an earlier case left unused.
        world.app->answers.assign(c.answers.begin(), c.answers.end());
        world.app->replies.assign(c.replies.begin(), c.replies.end());
        set_save(c.save, c.save_as_text);
        // The same change in every case: image values 5 and 6 against no saved states.
        modify(view, {5, 6});
        EXPECT_EQ(world.type->can_close_series(series), c.result) << c.name;
        EXPECT_EQ(world.app->sent.size(), c.requests) << c.name;
        // Asking is recognised by the confirm text in the first message, so an error box alone
        // does not count.
        const bool asked = !world.app->messages.empty() && world.app->messages.front().text.find(confirm) !=
                                                                 std::wstring::npos;
        EXPECT_EQ(asked, c.asked) << c.name;
        if (c.asked) {
            const auto& q = world.app->messages.front();
            EXPECT_EQ(q.text, description + L"\n\n" + confirm) << c.name;
            EXPECT_EQ(q.focus, 2) << c.name;
            EXPECT_EQ(q.buttons, L"Save/Don't save/Cancel") << c.name;
            // The owner is the current monitor's window.
            EXPECT_EQ(q.owner, L"monitor 0") << c.name;
        }
    }
}

TEST_F(saving_fixture, the_save_series_request_carries_the_records_and_the_buffer)
{
    set_save(1);
    // With a series state its number 4 is written, where record_of writes -1 for a view without
    // one.
    view->series = std::make_shared<number_series_state>(key, series, 4);
    modify(view, {5, 6});
    world.app->replies = {reply(0)};
    EXPECT_EQ(world.type->can_close_series(series), 1);
    ASSERT_EQ(world.app->sent.size(), 1u);
    const auto& r = world.app->sent[0];
    EXPECT_EQ(r.command, L"save series");
    // The command, source key and session come from the fake source; the parent is monitor 0's
    // window.
    EXPECT_EQ(r.source_key, L"IDENTITY");
    EXPECT_EQ(r.session_id, L"S1");
    EXPECT_EQ(r.parent, world.monitors[0].window);
    // One error variable is passed to every read and checked once after all of them.
    int error = 0;
    const auto& p = *r.parameters;
    EXPECT_EQ(p.get_string(L"source", error), L"SRC-1");
    EXPECT_EQ(p.get_string(L"pid", error), L"PID7");
    EXPECT_EQ(p.get_int64(L"pseq", error, nullptr), 70);
    EXPECT_EQ(p.get_string(L"study uid", error), L"1.2.3");
    EXPECT_EQ(p.get_int64(L"study seq", error, nullptr), 71);
    EXPECT_EQ(p.get_string(L"series uid", error), L"1.2.3.4");
    EXPECT_EQ(p.get_int64(L"series seq", error, nullptr), 72);
    EXPECT_EQ(error, 0);
    // The buffer is the one view's record: key, size 16, series 4, count 2, then values 5 and 6.
    EXPECT_EQ(r.data, record_of(key, 4, {5, 6}));
    // The view was asked for the form a series is saved in.
    for (int flag : view->asked_flags)
        EXPECT_EQ(flag, 1);
}

// The saved reference equals the current states for the series and both images, so even under SAVE
// 2 the series closes at once and the page's Save is disabled.
TEST_F(saving_fixture, states_equal_to_the_saved_ones_are_not_modified)
{
    set_save(2);
    saved({5, 6});
    view->series = std::make_shared<number_series_state>(key, series, 4);
    series->add_state(std::make_shared<number_series_state>(key, series, 4), opened_series::state_list_page);
    modify(view, {5, 6});
    EXPECT_EQ(world.type->can_close_series(series), 1);
    EXPECT_FALSE(world.type->can_save_view(world.monitors[0].page_window));
    EXPECT_TRUE(world.app->messages.empty());
    EXPECT_TRUE(world.app->sent.empty());
}

// Zero values with no saved states count as unmodified, so SAVE 2 asks nothing.
TEST_F(saving_fixture, only_empty_states_without_saved_ones_are_not_modified)
{
    set_save(2);
    view->series = std::make_shared<number_series_state>(key, series, 0);
    modify(view, {0, 0});
    EXPECT_EQ(world.type->can_close_series(series), 1);
    EXPECT_TRUE(world.app->messages.empty());
}

// No image states at all: a series state differing from the absent saved one is enough to ask.
// Answer 2 (Don't save) closes.
TEST_F(saving_fixture, a_changed_series_state_alone_makes_the_series_modified)
{
    set_save(2);
    view->series = std::make_shared<number_series_state>(key, series, 2);
    world.app->answers = {2};
    EXPECT_EQ(world.type->can_close_series(series), 1);
    EXPECT_EQ(world.app->messages.size(), 1u);
}

// Only image 1 differs from the saved {5, 6}, and that is enough to ask.
TEST_F(saving_fixture, one_changed_image_makes_the_series_modified)
{
    set_save(2);
    saved({5, 6});
    modify(view, {5, 7});
    world.app->answers = {2};
    EXPECT_EQ(world.type->can_close_series(series), 1);
    EXPECT_EQ(world.app->messages.size(), 1u);
}

TEST_F(saving_fixture, a_source_that_keeps_no_states_never_asks_and_save_stays_disabled)
{
    // With keeps_states 0 the question never appears whatever SAVE says, and the page's Save stays
    // disabled.
    source->keeps_states = 0;
    set_save(2);
    modify(view, {5, 6});
    EXPECT_EQ(world.type->can_close_series(series), 1);
    EXPECT_FALSE(world.type->can_save_view(world.monitors[0].page_window));
    EXPECT_TRUE(world.app->messages.empty());
}

TEST_F(saving_fixture, nothing_is_asked_while_the_application_closes)
{
    // While the application closes the question is skipped, and the series closes with nothing
    // sent.
    world.app->closing = 1;
    set_save(2);
    modify(view, {5, 6});
    EXPECT_EQ(world.type->can_close_series(series), 1);
    EXPECT_TRUE(world.app->messages.empty());
}

TEST_F(saving_fixture, a_missing_record_still_asks_without_description)
{
    set_save(2);
    // A series of the same study without its record.
    auto bare = opened_series::create();
    // The series joins the study without set_record, so there is no description and the question
    // is the bare confirm text.
    study->add_series(bare);
    auto image = opened_image::create();
    bare->set_image(image, 0, 1);
    view->show(bare);
    // One modified image state for the bare series' only image.
    view->images = {std::make_shared<number_image_state>(key, image, 5)};
    world.app->answers = {2};
    EXPECT_EQ(world.type->can_close_series(bare), 1);
    ASSERT_EQ(world.app->messages.size(), 1u);
    EXPECT_EQ(world.app->messages[0].text, confirm);
    EXPECT_EQ(world.app->messages[0].buttons, L"Save/Don't save/Cancel");
}

// Two views of one series whose image 1 differs (6 against 8) cannot merge into one record. The
// question offers saving by hand instead, nothing is sent, answer 1 keeps the series open (0) and
// answer 2 closes it (1).
TEST_F(saving_fixture, two_views_with_different_changes_offer_to_save_by_hand)
{
    set_save(2);
    const auto second = second_view();
    modify(view, {5, 6});
    modify(second, {5, 8});
    for (const int answer : {1, 2}) {
        world.app->messages.clear();
        world.app->answers = {answer};
        EXPECT_EQ(world.type->can_close_series(series), answer == 1 ? 0 : 1) << answer;
        ASSERT_EQ(world.app->messages.size(), 1u);
        EXPECT_EQ(world.app->messages[0].text,
                  description + L"\n\nThere is several versions of this series.");
        EXPECT_EQ(world.app->messages[0].focus, 2);
        // The third button is empty, so only two choices are offered.
        EXPECT_EQ(world.app->messages[0].buttons, L"Save Manually/Don't save/");
    }
    EXPECT_TRUE(world.app->sent.empty());
}

// Equal states in two views give one request; with no series state the record carries -1.
TEST_F(saving_fixture, two_views_with_the_same_changes_save_once)
{
    set_save(1);
    const auto second = second_view();
    modify(view, {5, 6});
    modify(second, {5, 6});
    world.app->replies = {reply(0)};
    EXPECT_EQ(world.type->can_close_series(series), 1);
    ASSERT_EQ(world.app->sent.size(), 1u);
    EXPECT_EQ(world.app->sent[0].data, record_of(key, -1, {5, 6}));
}

// Each view holds one image's state; the record takes image 0 from the first view and image 1 from
// the second.
TEST_F(saving_fixture, a_view_showing_part_of_the_series_takes_the_other_views_images)
{
    set_save(1);
    const auto second = second_view();
    view->images = {image_state_of(0, 5)};
    second->images = {image_state_of(1, 9)};
    world.app->replies = {reply(0)};
    EXPECT_EQ(world.type->can_close_series(series), 1);
    ASSERT_EQ(world.app->sent.size(), 1u);
    EXPECT_EQ(world.app->sent[0].data, record_of(key, -1, {5, 9}));
}

TEST_F(saving_fixture, states_left_by_a_closed_view_are_saved_on_closing)
{
    set_save(1);
    // With the controller's series cleared no view shows the series any more; only the states
    // placed in state_list_views remain to be saved.
    view->container->controller->series.clear();
    series->add_state(std::make_shared<number_series_state>(key, series, 3), opened_series::state_list_views);
    images[1]->add_state(image_state_of(1, 8), opened_series::state_list_views);
    world.app->replies = {reply(0)};
    EXPECT_EQ(world.type->can_close_series(series), 1);
    ASSERT_EQ(world.app->sent.size(), 1u);
    // Series number 3, and only image 1's value 8: image 0 has no state, so the count is 1.
    EXPECT_EQ(world.app->sent[0].data, record_of(key, 3, {8}));
}

// With no monitors the main frame owns the question, and the request goes without a parent window.
TEST_F(saving_fixture, without_monitor_windows_the_main_frame_asks)
{
    set_save(2);
    // The only change is image 0's value 4 in state_list_views.
    world.config->monitors.clear();
    world.config->current.reset();
    images[0]->add_state(image_state_of(0, 4), opened_series::state_list_views);
    world.app->answers = {1};
    world.app->replies = {reply(0)};
    EXPECT_EQ(world.type->can_close_series(series), 1);
    ASSERT_EQ(world.app->messages.size(), 1u);
    EXPECT_EQ(world.app->messages[0].owner, L"main frame");
    EXPECT_EQ(world.app->messages[0].text, description + L"\n\n" + confirm);
    ASSERT_EQ(world.app->sent.size(), 1u);
    EXPECT_FALSE(world.app->sent[0].parent);
}

// With monitors but no current one, monitor 0 owns the question.
TEST_F(saving_fixture, without_a_current_monitor_the_first_monitor_asks)
{
    set_save(2);
    world.config->current.reset();
    modify(view, {5, 6});
    world.app->answers = {2};
    EXPECT_EQ(world.type->can_close_series(series), 1);
    ASSERT_EQ(world.app->messages.size(), 1u);
    EXPECT_EQ(world.app->messages[0].owner, L"monitor 0");
}

TEST_F(saving_fixture, a_view_type_that_cannot_write_keeps_the_series_open)
{
    set_save(1);
    // With write_answer false the view type does not write its record: nothing is sent, one OK box
    // reports the failure, and the series stays open (0).
    type->write_answer = false;
    modify(view, {5, 6});
    EXPECT_EQ(world.type->can_close_series(series), 0);
    EXPECT_TRUE(world.app->sent.empty());
    ASSERT_EQ(world.app->messages.size(), 1u);
    EXPECT_EQ(world.app->messages[0].text, L"Failed to save the series.");
    EXPECT_EQ(world.app->messages[0].buttons, L"OK//");
}

// ---- the source's answers ----

struct answer_case
{
    const char* name;
    std::vector<std::list<std::shared_ptr<connection_response_base>>> replies;
    std::vector<int> answers; // after the save question
    // Results of the fake source's sign-ins, in order; in the cases a first number of 0 is a
    // success, 1 a failure with its text and 4 a cancelled sign-in.
    std::vector<operation_result> sign_ins;
    int result;
    std::vector<std::wstring> sessions; // of the requests sent
    std::vector<std::wstring> messages; // after the save question
};

TEST_F(saving_fixture, answers_of_the_source)
{
    // Every expected text joins two parts with |.
    const std::wstring expired =
        L"Failed to save the series.|Your session has expired and you need to sign in again.";
    // After 502 the user answers Sign in (1); after a successful sign-in the same record is resent
    // under the new session. A failed sign-in shows its text and offers Try Again (1) or Don't
    // save (2). 400 and an empty response are reported as possibly unsaved, 104 as not supported,
    // and any other code with the source's text. Every failure returns 0.
    const std::vector<answer_case> cases = {
        {"success", {reply(0)}, {}, {}, 1, {L"S1"}, {}},
        {"502, sign in, resent with the new session", {reply(1, 502), reply(0)}, {1}, {{0, 0, {}}}, 1,
         {L"S1", L"S2"}, {expired}},
        {"502, Cancel", {reply(1, 502)}, {2}, {}, 0, {L"S1"}, {expired}},
        {"502, sign-in cancelled", {reply(1, 502)}, {1}, {{4, 0, {}}}, 0, {L"S1"}, {expired}},
        {"502, sign-in fails, Try Again, then signed in", {reply(1, 502), reply(0)}, {1, 1},
         {{1, 0, L"refused"}, {0, 0, {}}}, 1, {L"S1", L"S2"},
         {expired, L"Failed to open a new session.|refused"}},
        {"502, sign-in fails, Don't save", {reply(1, 502)}, {1, 2}, {{1, 0, L"refused"}}, 0, {L"S1"},
         {expired, L"Failed to open a new session.|refused"}},
        {"400", {reply(1, 400, L"late")}, {}, {}, 0, {L"S1"}, {L"The series may not have been saved.|late"}},
        {"104", {reply(1, 104, L"no")}, {}, {}, 0, {L"S1"},
         {L"Failed to save the series.|Series properties cannot be saved on this source."}},
        {"another failure", {reply(1, GEN_ERR_PARAM, L"broken")}, {}, {}, 0, {L"S1"},
         {L"Failed to save the series.|broken"}},
        {"no response", {{}}, {}, {}, 0, {L"S1"}, {L"The series may not have been saved."}},
    };
    for (const answer_case& c : cases) {
        world.app->messages.clear();
        world.app->sent.clear();
        // Every case starts from session S1, so a request under S2 can only come after a sign-in.
        source->session = L"S1";
        source->sign_ins.assign(c.sign_ins.begin(), c.sign_ins.end());
        world.app->replies.assign(c.replies.begin(), c.replies.end());
        // The first answer is Save, for the question SAVE 2 raises; the case's answers follow for
        // the later boxes.
        world.app->answers = {1};
        world.app->answers.insert(world.app->answers.end(), c.answers.begin(), c.answers.end());
        set_save(2);
        modify(view, {5, 6});
        EXPECT_EQ(world.type->can_close_series(series), c.result) << c.name;
        std::vector<std::wstring> sessions;
        for (const auto& r : world.app->sent) {
            sessions.push_back(r.session_id);
            EXPECT_EQ(r.data, record_of(key, -1, {5, 6})) << c.name;
        }
        EXPECT_EQ(sessions, c.sessions) << c.name;
        std::vector<std::wstring> texts = message_texts();
        ASSERT_FALSE(texts.empty()) << c.name;
        // The first message is the save question; it is dropped so that only the messages about
        // the source's answers remain.
        texts.erase(texts.begin());
        EXPECT_EQ(texts, c.messages) << c.name;
    }
}

// After 502 the sign-in gets monitor 0's window as its owner, and the session message offers Sign
// in or Cancel with focus 0.
TEST_F(saving_fixture, the_sign_in_and_its_messages_use_the_owner_window)
{
    set_save(1);
    modify(view, {5, 6});
    world.app->replies = {reply(1, 502), reply(0)};
    world.app->answers = {1};
    source->sign_ins = {{0, 0, {}}};
    EXPECT_EQ(world.type->can_close_series(series), 1);
    ASSERT_EQ(source->sign_in_owners.size(), 1u);
    // The owner arrives as the window's address in an integer.
    EXPECT_EQ(source->sign_in_owners[0], reinterpret_cast<std::intptr_t>(world.monitors[0].window.get()));
    ASSERT_EQ(world.app->messages.size(), 1u);
    EXPECT_EQ(world.app->messages[0].buttons, L"Sign in/Cancel/");
    EXPECT_EQ(world.app->messages[0].focus, 0);
}

// ---- File > Save ----

TEST_F(saving_fixture, save_sends_the_active_view_and_makes_its_states_the_reference)
{
    // A second view of the same type, so the save's effect on another view can be seen.
    const auto second = second_view();
    std::shared_ptr<graphics::view_layout_node> node;
    world.cell(0, 0, 0)->get_node(node);
    // The first cell's node is made active; save_view saves the active view.
    world.monitors[0].layout->set_active_node(node, 0);
    modify(view, {5, 6});
    const auto page_window = world.monitors[0].page_window;
    EXPECT_TRUE(world.type->can_save_view(page_window));
    world.app->replies = {reply(0)};
    // A successful save sends the active view's record and stores its states in state_list_page.
    EXPECT_TRUE(world.type->save_view(page_window));
    ASSERT_EQ(world.app->sent.size(), 1u);
    EXPECT_EQ(world.app->sent[0].data, record_of(key, -1, {5, 6}));
    // The reference now holds 5 and 6 for images 0 and 1.
    for (int i = 0; i < 2; ++i) {
        const auto s = std::dynamic_pointer_cast<number_image_state>(
            images[static_cast<std::size_t>(i)]->find_state(opened_series::state_list_page, key));
        ASSERT_TRUE(s) << i;
        EXPECT_EQ(s->value, 5 + i);
    }
    // The other view of that key takes them; the saved view does not.
    ASSERT_EQ(second->applied.size(), 1u);
    EXPECT_EQ(second->applied[0].images.size(), 2u);
    EXPECT_TRUE(view->applied.empty());
    // Saved: nothing is modified any more until the view changes again.
    EXPECT_FALSE(world.type->can_save_view(page_window));
    // After the save the current states match the reference, so Save is disabled; changing image 1
    // to 9 enables it again.
    modify(view, {5, 9});
    EXPECT_TRUE(world.type->can_save_view(page_window));
}

TEST_F(saving_fixture, a_refused_save_leaves_the_reference_as_it_was)
{
    // A 104 reply makes save_view fail: the page list gets no state and the view can still be
    // saved.
    modify(view, {5, 6});
    const auto page_window = world.monitors[0].page_window;
    world.app->replies = {reply(1, 104, L"no")};
    EXPECT_FALSE(world.type->save_view(page_window));
    EXPECT_FALSE(images[0]->find_state(opened_series::state_list_page, key));
    EXPECT_TRUE(world.type->can_save_view(page_window));
}

// With no change there is nothing to save, and a null page window is answered false.
TEST_F(saving_fixture, save_is_disabled_without_a_view_or_without_changes)
{
    const auto page_window = world.monitors[0].page_window;
    EXPECT_FALSE(world.type->can_save_view(page_window));
    EXPECT_FALSE(world.type->save_view(page_window));
    EXPECT_FALSE(world.type->can_save_view(nullptr));
    EXPECT_TRUE(world.app->sent.empty());
}

} // namespace
} // namespace vemi::series_testing
