// The modify-patient window: the name's length per group, the character set
// from the record's list or the confirmation, the request, the reply, the
// session-expiry loop and event 2635.

#include "modify_test_support.h"

#include "database/page/odatabase_page_type_modify_patient_wnd.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vemi::page_testing {
namespace {

using patient_wnd = odatabase_page_type_modify_patient_wnd;
using fake_patient = fake_modify<patient_wnd>;

// Writes the five components of one name group into consecutive items starting at first; slots
// past the given parts are set to empty, so a call always replaces the whole group. For example,
// first = 6 with {"Doe"} sets item 6 to "Doe" and items 7 to 10 to empty. The tests use 6 for the
// alphabetic group, 12 for the ideographic group and 18 for the phonetic group.
void type_name(fake_patient& w, int first, std::vector<std::wstring> parts)
{
    for (int i = 0; i < 5; ++i)
        w.items[first + i] = i < int(parts.size()) ? parts[std::size_t(i)] : std::wstring();
}

// Opening splits each stored name at '^' into its group's items. The phonetic value
// "やまだ^たろう^^^X^Y" becomes item 18 "やまだ", item 19 "たろう", items 20 and 21 empty, and item 22 "X^Y",
// because the fifth component takes whatever remains. The sex shows as its localized text. The
// patient id box is disabled, and focus starts on the first alphabetic component.
TEST(modify_patient, opening_fills_the_items_and_disables_the_patient_id)
{
    modify_fixture f;
    f.patient->name_alphabetic = L"Yamada^Taro";
    f.patient->name_ideographic = L"山田^太郎";
    f.patient->name_phonetic = L"やまだ^たろう^^^X^Y";
    f.patient->sex = L"F";
    f.patient->birth_date.set_date_and_time(1970, 5, 6, 7, 8, 9);
    const auto w = f.open<patient_wnd>(f.patient);
    EXPECT_EQ(w->title, L"Modify Patient");
    EXPECT_EQ(w->items[patient_wnd::pid_edit], L"PID7");
    EXPECT_EQ(w->items[6], L"Yamada");
    EXPECT_EQ(w->items[7], L"Taro");
    EXPECT_EQ(w->items[12], L"山田");
    // Item 21 is the fourth phonetic component, which is empty between the "^^" delimiters.
    EXPECT_EQ(w->items[21], L"");
    EXPECT_EQ(w->items[22], L"X^Y"); // the fifth component keeps the rest
    EXPECT_EQ(w->items[patient_wnd::sex_combo], f.app->table["GEN_SEX_FEMALE"]);
    EXPECT_EQ(w->items[patient_wnd::modify_button], f.app->table["GEN_MODIFY"]);
    EXPECT_EQ(w->items[29], f.app->table["DB_EDIT_PATIENT_STATIC_FAMILY"]);
    EXPECT_EQ(w->checks[patient_wnd::birth_date], 1);
    EXPECT_EQ(w->checks[patient_wnd::birth_time], 1);
    EXPECT_EQ(w->values[patient_wnd::birth_date].day(), 6);
    // The time control reports year 1899, not the record's 1970: only the time of day (07:08:09)
    // is carried into it, and second() still reads 9.
    EXPECT_EQ(w->values[patient_wnd::birth_time].year(), 1899);
    EXPECT_EQ(w->values[patient_wnd::birth_time].second(), 9);
    EXPECT_FALSE(w->enabled[patient_wnd::pid_edit]);
    EXPECT_EQ(w->focus, patient_wnd::alphabetic_first);
}

// A group may hold at most 64 characters, and the '^' between kept components counts toward that
// limit. For example, 30 + 1 + 33 = 64 is accepted, while 30 + 1 + 34 = 65 is refused with the
// message for that group. Trailing empty components add nothing. Inner empty components keep their
// delimiters: 30 + "^^^" + 33 = 66 is refused.
TEST(modify_patient, a_group_is_limited_to_64_characters)
{
    struct row
    {
        const char* name;
        int first;
        std::vector<std::wstring> parts;
        const char* details; // null: accepted
    };
    const std::wstring a30(30, L'A'), b33(33, L'B'), b34(34, L'B');
    const row rows[] = {
        {"64 with the delimiter", 6, {a30, b33}, nullptr},
        {"65 in the alphabetic group", 6, {a30, b34}, "DB_EDIT_PATIENT_ERR_NAME_GRP1"},
        {"65 in the ideographic group", 12, {a30, b34}, "DB_EDIT_PATIENT_ERR_NAME_GRP2"},
        {"65 in the phonetic group", 18, {a30, b34}, "DB_EDIT_PATIENT_ERR_NAME_GRP3"},
        {"trailing empty components do not count", 6, {a30, b33, L"", L"", L""}, nullptr},
        {"inner empty components keep their delimiter", 6, {a30, L"", L"", b33}, "DB_EDIT_PATIENT_ERR_NAME_GRP1"},
    };
    for (const row& r : rows) {
        modify_fixture f;
        const auto w = f.open<patient_wnd>(f.patient);
        type_name(*w, r.first, r.parts);
        // The reply is queued so that an accepted name can complete; on a refused row it stays
        // unused, and sent must remain empty.
        w->replies.push_back(one_reply(0));
        // Focus is set to -1 so the test can see that a length refusal leaves the focus where it
        // was.
        w->focus = -1;
        w->modify();
        if (r.details) {
            ASSERT_EQ(w->messages.size(), 1u) << r.name;
            EXPECT_EQ(w->messages[0].text, f.app->table["DB_EDIT_PATIENT_ERR_NAME"]) << r.name;
            EXPECT_EQ(w->messages[0].details, f.app->table[r.details]) << r.name;
            EXPECT_EQ(w->messages[0].button1, L"OK") << r.name;
            EXPECT_TRUE(w->sent.empty()) << r.name;
            EXPECT_EQ(w->focus, -1) << r.name;
        } else {
            EXPECT_TRUE(w->messages.empty()) << r.name;
            EXPECT_EQ(w->sent.size(), 1u) << r.name;
        }
    }
}

// Only ASCII text and no sets on the record produce charset "DEFAULT" with no confirmation. Groups
// are joined with '=' even when a group is empty: "Doe^John" + "=" + "" + "=" + "^^^Dr" gives
// "Doe^John==^^^Dr". The birth time box is unchecked, so the birthdate carries only the date.
TEST(modify_patient, an_ascii_name_without_sets_goes_out_in_the_default_set)
{
    modify_fixture f;
    const auto w = f.open<patient_wnd>(f.patient);
    type_name(*w, 6, {L"Doe", L"John"});
    // This puts "Dr" in the fourth phonetic component after three empty ones, which produces the
    // "^^^Dr" tail of the sent name.
    type_name(*w, 18, {L"", L"", L"", L"Dr"});
    w->items[patient_wnd::sex_combo] = f.app->table["GEN_SEX_MALE"];
    w->checks[patient_wnd::birth_date] = 1;
    core::date_time day;
    day.set_date(1980, 2, 29);
    w->values[patient_wnd::birth_date] = day;
    w->checks[patient_wnd::birth_time] = 0;
    w->replies.push_back(one_reply(0));
    w->modify();
    EXPECT_TRUE(w->confirmations.empty());
    ASSERT_EQ(w->sent.size(), 1u);
    const sent_request& r = w->sent[0];
    EXPECT_EQ(r.command, L"modify patient");
    EXPECT_EQ(r.session_id, L"S1");
    // Keys are sorted before the comparison so the test does not depend on the order in which the
    // window adds its parameters.
    std::vector<std::wstring> keys = r.keys();
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::wstring>{L"birthdate", L"charset", L"name", L"pid", L"pseq", L"sex", L"source"}));
    EXPECT_EQ(r.text(L"source"), f.source->get_source_uid());
    EXPECT_EQ(r.text(L"pid"), L"PID7");
    int error = 0;
    EXPECT_EQ(r.parameters->get_int64(L"pseq", error, nullptr), 70);
    EXPECT_EQ(r.text(L"name"), L"Doe^John==^^^Dr");
    EXPECT_EQ(r.text(L"sex"), L"M");
    EXPECT_EQ(r.text(L"charset"), L"DEFAULT");
    EXPECT_TRUE(r.date_is(L"birthdate", day)); // a date without time
    EXPECT_EQ(w->ended, 1);
}

// The record's list is split at backslashes and tried in order. The first two entries are passed
// over because they cannot hold "Müller"/"Jürgen", so LATIN1 is sent without asking the user.
TEST(modify_patient, the_first_set_of_the_list_that_holds_the_name)
{
    modify_fixture f;
    f.patient->charset = L"UNKNOWN\\GREEK\\LATIN1";
    const auto w = f.open<patient_wnd>(f.patient);
    type_name(*w, 6, {L"Müller", L"Jürgen"});
    w->replies.push_back(one_reply(0));
    w->modify();
    EXPECT_TRUE(w->confirmations.empty());
    ASSERT_EQ(w->sent.size(), 1u);
    EXPECT_EQ(w->sent[0].text(L"charset"), L"LATIN1");
}

// The record's LATIN1 cannot hold the ideographic and phonetic groups, so a confirmation is shown.
// Its three info lines are each label followed by that group's full text, and it offers three
// candidate sets with JAPANESE suggested. The set picked there is the one sent, with all three
// groups joined by '='.
TEST(modify_patient, a_japanese_name_is_confirmed_with_a_suggestion)
{
    modify_fixture f;
    f.patient->charset = L"LATIN1";
    const auto w = f.open<patient_wnd>(f.patient);
    type_name(*w, 6, {L"Yamada", L"Taro"});
    type_name(*w, 12, {L"山田", L"太郎"});
    type_name(*w, 18, {L"やまだ", L"たろう"});
    // confirm_answer is the set the confirmation returns for this test; null acts as a cancel, as
    // the next test shows.
    w->confirm_answer = f.charset(L"JAPANESE");
    w->replies.push_back(one_reply(0));
    w->modify();
    ASSERT_EQ(w->confirmations.size(), 1u);
    const auto& c = w->confirmations[0];
    EXPECT_EQ(c.heading, f.app->table["DB_EDIT_PATIENT_CONFIRM_CHARSET"]);
    EXPECT_EQ(c.info1, f.app->table["DB_EDIT_PATIENT_CONFIRM_CHARSET_INFO1"] + L"Yamada^Taro");
    EXPECT_EQ(c.info2, f.app->table["DB_EDIT_PATIENT_CONFIRM_CHARSET_INFO2"] + L"山田^太郎");
    EXPECT_EQ(c.info3, f.app->table["DB_EDIT_PATIENT_CONFIRM_CHARSET_INFO3"] + L"やまだ^たろう");
    EXPECT_EQ(c.values.size(), 3u);
    ASSERT_NE(c.suggested, nullptr);
    EXPECT_EQ(c.suggested->id, L"JAPANESE");
    ASSERT_EQ(w->sent.size(), 1u);
    EXPECT_EQ(w->sent[0].text(L"name"), L"Yamada^Taro=山田^太郎=やまだ^たろう");
    EXPECT_EQ(w->sent[0].text(L"charset"), L"JAPANESE");
}

// Cancelling the confirmation sends nothing and shows no message. Focus moves back to the first
// alphabetic component, and ended stays -1, so the dialog stays open.
TEST(modify_patient, a_cancelled_confirmation_sends_nothing)
{
    modify_fixture f;
    f.patient->charset = L"GREEK";
    const auto w = f.open<patient_wnd>(f.patient);
    type_name(*w, 6, {L"Müller"});
    w->focus = -1;
    w->confirm_answer = nullptr;
    w->modify();
    EXPECT_EQ(w->confirmations.size(), 1u);
    EXPECT_TRUE(w->sent.empty());
    EXPECT_TRUE(w->messages.empty());
    EXPECT_EQ(w->focus, patient_wnd::alphabetic_first);
    EXPECT_EQ(w->ended, -1);
}

// The user confirms JAPANESE, but the alphabetic group then holds kanji. The window refuses with
// the character-set error and puts focus on item 7, the component that holds "太郎".
TEST(modify_patient, a_set_needing_code_extensions_in_the_alphabetic_group_is_refused)
{
    modify_fixture f;
    const auto w = f.open<patient_wnd>(f.patient);
    type_name(*w, 6, {L"Yamada", L"太郎"});
    w->confirm_answer = f.charset(L"JAPANESE");
    w->modify();
    ASSERT_EQ(w->messages.size(), 1u);
    EXPECT_EQ(w->messages[0].details, f.app->table["DB_EDIT_PATIENT_CHARSET_ERR"]);
    EXPECT_EQ(w->focus, 7); // the given name
    EXPECT_TRUE(w->sent.empty());
}

// The birthdate depends on the two check boxes. With the date unchecked, nothing is sent even if
// the time is checked. With only the date checked, only the date is sent. With both checked, the
// date comes from the date control and the time of day from the time control.
TEST(modify_patient, birth_date_and_time_by_their_checked_flags)
{
    struct row
    {
        int date_checked;
        int time_checked;
        int expect; // 0 unset, 1 date only, 2 date and time
    };
    for (const row r : {row{0, 1, 0}, row{1, 0, 1}, row{1, 1, 2}}) {
        modify_fixture f;
        const auto w = f.open<patient_wnd>(f.patient);
        type_name(*w, 6, {L"Doe"});
        w->checks[patient_wnd::birth_date] = r.date_checked;
        w->checks[patient_wnd::birth_time] = r.time_checked;
        core::date_time day, clock, expected;
        day.set_date(2001, 9, 30);
        // The time control's date part (1899-12-30) never reaches the request; only 13:14:15 joins
        // 2001-09-30.
        clock.set_date_and_time(1899, 12, 30, 13, 14, 15);
        w->values[patient_wnd::birth_date] = day;
        w->values[patient_wnd::birth_time] = clock;
        if (r.expect == 1)
            expected.set_date(2001, 9, 30);
        if (r.expect == 2)
            expected.set_date_and_time(2001, 9, 30, 13, 14, 15);
        w->replies.push_back(one_reply(0));
        w->modify();
        ASSERT_EQ(w->sent.size(), 1u);
        EXPECT_TRUE(w->sent[0].date_is(L"birthdate", expected)) << r.expect;
    }
}

// The sex menu has four texts, the first one empty. Command 46000 + n picks entry n, so 46002
// gives female and 46000 gives the empty entry. 46004 has no fifth entry and leaves the current
// choice unchanged. An empty choice is sent as an empty "sex" value.
TEST(modify_patient, the_sex_menu)
{
    modify_fixture f;
    f.patient->sex = L"O";
    const auto w = f.open<patient_wnd>(f.patient);
    const auto texts = w->sex_texts();
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0], L"");
    EXPECT_EQ(texts[1], f.app->table["GEN_SEX_MALE"]);
    w->choose_sex(46002);
    EXPECT_EQ(w->items[patient_wnd::sex_combo], f.app->table["GEN_SEX_FEMALE"]);
    w->choose_sex(46004);
    EXPECT_EQ(w->items[patient_wnd::sex_combo], f.app->table["GEN_SEX_FEMALE"]);
    w->choose_sex(46000);
    EXPECT_EQ(w->items[patient_wnd::sex_combo], L"");
    type_name(*w, 6, {L"Doe"});
    w->replies.push_back(one_reply(0));
    w->modify();
    ASSERT_EQ(w->sent.size(), 1u);
    EXPECT_EQ(w->sent[0].text(L"sex"), L"");
}

// A reply that carries a "patient" record becomes the window's result. The dialog closes, event
// 2635 is raised once and 2634 is not. The result is a separate object: the record the window was
// opened with keeps "Old".
TEST(modify_patient, a_reply_with_the_record_is_the_result_and_event_2635)
{
    modify_fixture f;
    f.patient->name_alphabetic = L"Old";
    f.patient->sex = L"M";
    const auto w = f.open<patient_wnd>(f.patient);
    type_name(*w, 6, {L"New"});
    auto back = db::patient_base::create();
    back->header().id = L"PID7";
    back->name_alphabetic = L"New";
    back->set_field_mask(0x02); // only the names
    w->replies.push_back(one_reply(0, 0, L"patient", back));
    w->modify();
    EXPECT_EQ(w->ended, 1);
    ASSERT_TRUE(w->get_result());
    EXPECT_EQ(std::dynamic_pointer_cast<db::patient_base>(w->get_result())->name_alphabetic, L"New");
    EXPECT_EQ(f.patient->name_alphabetic, L"Old"); // the caller's record is not changed
    EXPECT_EQ(f.app->count(2635), 1);
    EXPECT_EQ(f.app->count(2634), 0);
}

// A successful reply without a record closes the dialog with no result, and it raises event 2634
// instead of 2635.
TEST(modify_patient, success_without_a_record_closes_and_refreshes_the_lists)
{
    modify_fixture f;
    const auto w = f.open<patient_wnd>(f.patient);
    type_name(*w, 6, {L"Doe"});
    w->replies.push_back(one_reply(0));
    w->modify();
    EXPECT_EQ(w->ended, 1);
    EXPECT_FALSE(w->get_result());
    EXPECT_EQ(f.app->count(2635), 0);
    EXPECT_EQ(f.app->count(2634), 1);
}

// Exactly one response with status 0 is needed to close the dialog. Zero responses, two responses,
// or one response with status 1 each show a single ERR_FAIL message and leave ended at -1.
TEST(modify_patient, replies_that_keep_the_dialog_open)
{
    struct row
    {
        const char* name;
        int responses; // 0 or 2: not exactly one, a failure shown too
        int status;
        std::size_t messages;
    };
    const row rows[] = {{"no response", 0, 0, 1}, {"two responses", 2, 0, 1}, {"a failure", 1, 1, 1}};
    for (const row& r : rows) {
        modify_fixture f;
        const auto w = f.open<patient_wnd>(f.patient);
        type_name(*w, 6, {L"Doe"});
        std::list<std::shared_ptr<connection_response_base>> list;
        for (int i = 0; i < r.responses; ++i)
            list.push_back(one_reply(r.status, 104).front());
        w->replies.push_back(list);
        w->modify();
        EXPECT_EQ(w->ended, -1) << r.name;
        EXPECT_EQ(w->messages.size(), r.messages) << r.name;
        if (r.messages) {
            EXPECT_EQ(w->messages[0].text, f.app->table["DB_EDIT_PATIENT_ERR_FAIL"]) << r.name;
        }
    }
}

// Status 2 with code 502 shows the session-expired message with a sign-in button. The first queued
// sign-in fails, and its text "no" is shown with a Try Again button. The second sign-in succeeds,
// and the same request is then sent again under the renewed id "S2". The success reply to that
// second request closes the dialog.
TEST(modify_patient, an_expired_session_signs_in_and_sends_again)
{
    modify_fixture f;
    const auto w = f.open<patient_wnd>(f.patient);
    type_name(*w, 6, {L"Doe"});
    w->replies.push_back(one_reply(2, 502));
    w->replies.push_back(one_reply(0));
    w->sign_ins.push_back({1, 7, L"no"});
    w->sign_ins.push_back({0, 0, {}});
    w->renewed_id = L"S2";
    w->modify();
    ASSERT_EQ(w->sent.size(), 2u);
    EXPECT_EQ(w->sent[0].session_id, L"S1");
    EXPECT_EQ(w->sent[1].session_id, L"S2");
    EXPECT_EQ(w->sent[1].text(L"name"), L"Doe");
    ASSERT_EQ(w->messages.size(), 2u);
    EXPECT_EQ(w->messages[0].details, f.app->table["GEN_DIAL_SESSION_EXPIRED_INFO"]);
    EXPECT_EQ(w->messages[0].button1, f.app->table["GEN_DIAL_SESSION_EXPIRED_BUT_SIGN"]);
    EXPECT_EQ(w->messages[1].details, L"no");
    EXPECT_EQ(w->messages[1].button1, f.app->table["GEN_TRY_AGAIN"]);
    EXPECT_EQ(w->ended, 1);
}

TEST(modify_patient, a_refused_or_cancelled_sign_in_keeps_the_dialog_open)
{
    // Whether the user cancels the expiry message (2) or signs in and gets state 4 (1), the
    // request is not sent again and the dialog stays open.
    for (int answer : {2, 1}) {
        modify_fixture f;
        const auto w = f.open<patient_wnd>(f.patient);
        type_name(*w, 6, {L"Doe"});
        w->replies.push_back(one_reply(2, 502));
        w->answers.push_back(answer); // 2: Cancel; 1: sign in, which reports state 4
        w->modify();
        EXPECT_EQ(w->sent.size(), 1u) << answer;
        EXPECT_EQ(w->ended, -1) << answer;
    }
}

// With the source's session removed, modify sends no request and shows no message.
TEST(modify_patient, nothing_goes_out_without_a_session_or_a_node)
{
    modify_fixture f;
    f.source->own_session.reset();
    const auto w = f.open<patient_wnd>(f.patient);
    type_name(*w, 6, {L"Doe"});
    w->modify();
    EXPECT_TRUE(w->sent.empty());
    EXPECT_TRUE(w->messages.empty());
}

} // namespace
} // namespace vemi::page_testing
