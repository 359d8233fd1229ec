// The modify-study, modify-series and modify-image windows: their limits,
// the character sets of their texts and their requests.

#include "modify_test_support.h"

#include "database/page/odatabase_page_type_modify_image_wnd.h"
#include "database/page/odatabase_page_type_modify_series_wnd.h"
#include "database/page/odatabase_page_type_modify_study_wnd.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vemi::page_testing {
namespace {

namespace item = modify_study_series_item;
using study_wnd = odatabase_page_type_modify_study_wnd;
using series_wnd = odatabase_page_type_modify_series_wnd;
using image_wnd = odatabase_page_type_modify_image_wnd;

// Returns a sorted copy of the request's keys, so key-set comparisons do not depend on the order
// in which the window adds its parameters.
std::vector<std::wstring> sorted_keys(const sent_request& r)
{
    std::vector<std::wstring> keys = r.keys();
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Opening a study fills the UID, ID, accession and description from the record. A study date set
// without a time checks the date box and leaves the time box unchecked. Focus starts on the study
// id.
TEST(modify_study, opening_shows_the_record)
{
    modify_fixture f;
    f.study->study_id = L"S-1";
    f.study->accession_number = L"ACC";
    f.study->description = L"Chest";
    f.study->study_date.set_date(2020, 1, 2);
    const auto w = f.open<study_wnd>(f.study);
    EXPECT_EQ(w->title, L"Modify Study");
    EXPECT_EQ(w->items[item::uid], L"1.2.3");
    EXPECT_EQ(w->items[item::field1], L"S-1");
    EXPECT_EQ(w->items[item::field2], L"ACC");
    EXPECT_EQ(w->items[item::description], L"Chest");
    // Item 0 is a static label, filled from the localized table.
    EXPECT_EQ(w->items[0], f.app->table["DB_EDIT_STUDY_STATIC_UID"]);
    EXPECT_EQ(w->checks[item::date], 1);
    EXPECT_EQ(w->checks[item::time], 0);
    EXPECT_EQ(w->focus, item::field1);
}

// Study id and accession number accept up to 16 characters, and the description accepts up to 64.
// One more character shows the field's error, whose details come from the same key plus "_INFO".
// Focus moves to the offending field, and nothing is sent.
TEST(modify_study, limits)
{
    struct row
    {
        int field;
        std::size_t length;
        const char* error; // null: accepted
    };
    const row rows[] = {
        {item::field1, 16, nullptr},
        {item::field1, 17, "DB_EDIT_STUDY_ERR_ID"},
        {item::field2, 16, nullptr},
        {item::field2, 17, "DB_EDIT_STUDY_ERR_ACC"},
        {item::description, 64, nullptr},
        {item::description, 65, "DB_EDIT_STUDY_ERR_DESC"},
    };
    for (const row& r : rows) {
        modify_fixture f;
        const auto w = f.open<study_wnd>(f.study);
        // All characters are the ASCII digit '7', so only the length can cause a refusal, never
        // the character set.
        w->items[r.field] = std::wstring(r.length, L'7');
        w->replies.push_back(one_reply(0));
        // Focus is set to -1 so the test can see that the refusal moves it to r.field.
        w->focus = -1;
        w->modify();
        if (r.error) {
            ASSERT_EQ(w->messages.size(), 1u) << r.error;
            EXPECT_EQ(w->messages[0].text, f.app->table[r.error]);
            EXPECT_EQ(w->messages[0].details, f.app->table[std::string(r.error) + "_INFO"]);
            EXPECT_EQ(w->focus, r.field);
            EXPECT_TRUE(w->sent.empty());
        } else {
            EXPECT_TRUE(w->messages.empty()) << r.length;
            EXPECT_EQ(w->sent.size(), 1u) << r.length;
        }
    }
}

// When every text is empty, one "charset" key is sent, and it is empty. The unchecked date goes
// out as a default date_time.
TEST(modify_study, empty_fields_send_one_empty_charset)
{
    modify_fixture f;
    const auto w = f.open<study_wnd>(f.study);
    w->items[item::field1] = w->items[item::field2] = w->items[item::description] = L"";
    w->checks[item::date] = 0;
    w->replies.push_back(one_reply(0));
    w->modify();
    ASSERT_EQ(w->sent.size(), 1u);
    const sent_request& r = w->sent[0];
    EXPECT_EQ(r.command, L"modify study");
    EXPECT_EQ(sorted_keys(r), (std::vector<std::wstring>{L"accnum", L"charset", L"description", L"pid", L"pseq",
                                                         L"source", L"study date", L"study id", L"study seq",
                                                         L"study uid"}));
    EXPECT_EQ(r.text(L"charset"), L"");
    EXPECT_EQ(r.text(L"pid"), L"PID7");
    EXPECT_EQ(r.text(L"study uid"), L"1.2.3");
    int error = 0;
    EXPECT_EQ(r.parameters->get_int64(L"study seq", error, nullptr), 71);
    EXPECT_TRUE(r.date_is(L"study date", core::date_time()));
}

// When the texts need different sets, the single "charset" key is replaced by one key per field:
// "DEFAULT" for the ASCII id, empty for the empty accession number, and the confirmed LATIN1 for
// the description.
TEST(modify_study, fields_in_different_sets_send_three_keys)
{
    modify_fixture f;
    const auto w = f.open<study_wnd>(f.study);
    w->items[item::field1] = L"ID1";
    w->items[item::field2] = L"";
    w->items[item::description] = L"Thorax ä";
    w->confirm_answer = f.charset(L"LATIN1");
    w->replies.push_back(one_reply(0));
    w->modify();
    ASSERT_EQ(w->confirmations.size(), 1u);
    EXPECT_EQ(w->confirmations[0].heading, f.app->table["DB_EDIT_STUDY_CONFIRM_CHARSET"]);
    // Only the description needs a confirmation. Its text fills the first info line, but under the
    // INFO3 label, which belongs to the description.
    EXPECT_EQ(w->confirmations[0].info1, f.app->table["DB_EDIT_STUDY_CONFIRM_CHARSET_INFO3"] + L"Thorax ä");
    ASSERT_EQ(w->sent.size(), 1u);
    const sent_request& r = w->sent[0];
    EXPECT_FALSE(r.has(L"charset"));
    EXPECT_EQ(r.text(L"charset study id"), L"DEFAULT");
    EXPECT_EQ(r.text(L"charset accnum"), L"");
    EXPECT_EQ(r.text(L"charset description"), L"LATIN1");
}

// Only one confirmation appears for the two non-ASCII fields: LATIN1, confirmed for the study id,
// is reused for the description.
TEST(modify_study, a_set_confirmed_for_one_field_serves_the_next)
{
    modify_fixture f;
    const auto w = f.open<study_wnd>(f.study);
    w->items[item::field1] = L"Ärzte";
    w->items[item::field2] = L"";
    w->items[item::description] = L"Schädel";
    w->confirm_answer = f.charset(L"LATIN1");
    w->replies.push_back(one_reply(0));
    w->modify();
    EXPECT_EQ(w->confirmations.size(), 1u);
    ASSERT_EQ(w->sent.size(), 1u);
    EXPECT_EQ(w->sent[0].text(L"charset study id"), L"LATIN1");
    EXPECT_EQ(w->sent[0].text(L"charset description"), L"LATIN1");
}

// Cancelling the confirmation for the accession number sends nothing and puts focus on that field.
TEST(modify_study, a_cancelled_confirmation_focuses_the_field)
{
    modify_fixture f;
    const auto w = f.open<study_wnd>(f.study);
    w->items[item::field2] = L"Ärzte";
    w->confirm_answer = nullptr;
    w->modify();
    EXPECT_TRUE(w->sent.empty());
    EXPECT_EQ(w->focus, item::field2);
}

// The series number accepts an optional leading '-' followed by digits, at most 12 characters.
// "1.5", "12a", "+3" and 13 digits are refused. The body part accepts uppercase letters, digits,
// '_' and space, up to 16 characters. Lowercase letters, '-' and a 17th character are refused.
TEST(modify_series, number_and_body_part_rules)
{
    struct row
    {
        const wchar_t* number;
        const wchar_t* body;
        const char* error; // null: accepted
    };
    const row rows[] = {
        {L"-12", L"CHEST_2 A", nullptr},
        {L"123456789012", L"ABCDEFGHIJKLMNOP", nullptr},
        {L"1234567890123", L"", "DB_EDIT_SERIES_ERR_SRNUM"},
        {L"1.5", L"", "DB_EDIT_SERIES_ERR_SRNUM"},
        {L"12a", L"", "DB_EDIT_SERIES_ERR_SRNUM"},
        {L"+3", L"", "DB_EDIT_SERIES_ERR_SRNUM"},
        {L"", L"chest", "DB_EDIT_SERIES_ERR_BODY"},
        {L"", L"A-B", "DB_EDIT_SERIES_ERR_BODY"},
        {L"", L"ABCDEFGHIJKLMNOPQ", "DB_EDIT_SERIES_ERR_BODY"},
    };
    for (const row& r : rows) {
        modify_fixture f;
        const auto w = f.open<series_wnd>(f.series);
        w->items[item::field1] = r.number;
        w->items[item::field2] = r.body;
        w->replies.push_back(one_reply(0));
        w->modify();
        if (r.error) {
            ASSERT_EQ(w->messages.size(), 1u) << r.error;
            EXPECT_EQ(w->messages[0].text, f.app->table[r.error]);
            // A number error focuses the number field, and a body-part error focuses the body-part
            // field.
            EXPECT_EQ(w->focus, std::string(r.error).ends_with("SRNUM") ? item::field1 : item::field2);
            EXPECT_TRUE(w->sent.empty());
        } else {
            EXPECT_EQ(w->sent.size(), 1u);
        }
    }
}

// The series uses the patient's LATIN1 for "Schädel" without a confirmation. The checked date and
// time are combined into the single "series date" key.
TEST(modify_series, the_request)
{
    modify_fixture f;
    f.patient->charset = L"LATIN1";
    const auto w = f.open<series_wnd>(f.series);
    EXPECT_EQ(w->title, L"Modify Series");
    w->items[item::field1] = L"4";
    w->items[item::field2] = L"HEAD";
    w->items[item::description] = L"Schädel";
    w->checks[item::date] = 1;
    core::date_time day;
    day.set_date(2019, 3, 3);
    w->values[item::date] = day;
    w->checks[item::time] = 1;
    // The time control's 1899-12-30 date is dropped; only 10:00:01 joins 2019-03-03.
    w->values[item::time].set_date_and_time(1899, 12, 30, 10, 0, 1);
    w->replies.push_back(one_reply(0));
    w->modify();
    EXPECT_TRUE(w->confirmations.empty());
    ASSERT_EQ(w->sent.size(), 1u);
    const sent_request& r = w->sent[0];
    EXPECT_EQ(r.command, L"modify series");
    EXPECT_EQ(sorted_keys(r),
              (std::vector<std::wstring>{L"body part", L"charset", L"description", L"pid", L"pseq", L"series date",
                                         L"series number", L"series seq", L"series uid", L"source", L"study seq",
                                         L"study uid"}));
    EXPECT_EQ(r.text(L"charset"), L"LATIN1");
    EXPECT_EQ(r.text(L"series number"), L"4");
    EXPECT_EQ(r.text(L"series uid"), L"1.2.3.4");
    EXPECT_EQ(r.text(L"study uid"), L"1.2.3");
    core::date_time expected;
    expected.set_date_and_time(2019, 3, 3, 10, 0, 1);
    EXPECT_TRUE(r.date_is(L"series date", expected));
}

// An empty description sends an empty "charset". A second window opened on the same records
// refuses 65 description characters, shows the DESC_INFO details and focuses the description. No
// reply is queued for it, because it must not send.
TEST(modify_series, an_empty_description_has_no_set_and_65_is_refused)
{
    modify_fixture f;
    const auto w = f.open<series_wnd>(f.series);
    w->replies.push_back(one_reply(0));
    w->modify();
    ASSERT_EQ(w->sent.size(), 1u);
    EXPECT_EQ(w->sent[0].text(L"charset"), L"");
    const auto w2 = f.open<series_wnd>(f.series);
    w2->items[item::description] = std::wstring(65, L'd');
    w2->modify();
    ASSERT_EQ(w2->messages.size(), 1u);
    EXPECT_EQ(w2->messages[0].details, f.app->table["DB_EDIT_SERIES_ERR_DESC_INFO"]);
    EXPECT_EQ(w2->focus, item::description);
}

// The instance and acquisition numbers may be empty or an optional '-' followed by digits. "1.5",
// "+3", "x" and "2b" are refused with focus on the field. Accepted values are sent exactly as
// typed.
TEST(modify_image, numbers)
{
    struct row
    {
        const wchar_t* instance;
        const wchar_t* acquisition;
        const char* error;
    };
    const row rows[] = {
        {L"", L"", nullptr},           {L"-5", L"12", nullptr},
        {L"1.5", L"", "DB_EDIT_IMAGE_ERR_INSTNUM"}, {L"+3", L"", "DB_EDIT_IMAGE_ERR_INSTNUM"},
        {L"x", L"", "DB_EDIT_IMAGE_ERR_INSTNUM"},   {L"", L"2b", "DB_EDIT_IMAGE_ERR_ACQNUM"},
    };
    for (const row& r : rows) {
        modify_fixture f;
        const auto w = f.open<image_wnd>(f.image);
        w->items[image_wnd::instance_edit] = r.instance;
        w->items[image_wnd::acquisition_edit] = r.acquisition;
        w->replies.push_back(one_reply(0));
        w->modify();
        if (r.error) {
            ASSERT_EQ(w->messages.size(), 1u);
            EXPECT_EQ(w->messages[0].text, f.app->table[r.error]);
            EXPECT_EQ(w->focus, std::string(r.error).ends_with("INSTNUM") ? image_wnd::instance_edit
                                                                           : image_wnd::acquisition_edit);
            EXPECT_TRUE(w->sent.empty());
        } else {
            ASSERT_EQ(w->sent.size(), 1u);
            EXPECT_EQ(w->sent[0].text(L"instance number"), r.instance);
            EXPECT_EQ(w->sent[0].text(L"acquisition number"), r.acquisition);
        }
    }
}

TEST(modify_image, opening_and_the_request)
{
    modify_fixture f;
    f.image->instance_number = -1;
    f.image->acquisition_number = 3;
    const auto w = f.open<image_wnd>(f.image);
    EXPECT_EQ(w->title, L"Modify Image");
    EXPECT_EQ(w->items[image_wnd::sop_edit], L"1.2.3.4.5");
    // An instance number of -1 is shown as an empty field, and it is sent back as an empty
    // "instance number".
    EXPECT_EQ(w->items[image_wnd::instance_edit], L"");
    EXPECT_EQ(w->items[image_wnd::acquisition_edit], L"3");
    EXPECT_EQ(w->focus, image_wnd::instance_edit);
    auto back = db::image_base::create();
    back->acquisition_number = 3;
    // The reply carries an "image" record, so the dialog closes with a result and event 2635 is
    // raised once.
    w->replies.push_back(one_reply(0, 0, L"image", back));
    w->modify();
    ASSERT_EQ(w->sent.size(), 1u);
    const sent_request& r = w->sent[0];
    EXPECT_EQ(sorted_keys(r), (std::vector<std::wstring>{L"acquisition number", L"instance number", L"pid", L"pseq",
                                                         L"series seq", L"series uid", L"sop", L"sop seq",
                                                         L"source", L"study seq", L"study uid"}));
    EXPECT_EQ(r.text(L"instance number"), L"");
    EXPECT_EQ(r.text(L"sop"), L"1.2.3.4.5");
    int error = 0;
    EXPECT_EQ(r.parameters->get_int64(L"sop seq", error, nullptr), 73);
    EXPECT_EQ(w->ended, 1);
    EXPECT_TRUE(w->get_result());
    EXPECT_EQ(f.app->count(2635), 1);
}

// The listener records what it reads during the broadcast, because the pointers it receives are
// valid only for the duration of that call.
TEST(modify_image, event_2635_carries_the_image_in_a_fresh_chain)
{
    modify_fixture f;
    // What the listener read during the broadcast (the arguments live for
    // the call only).
    struct capture
    {
        const void* caller_record = nullptr;
        int calls = 0;
        bool fresh = false;
        std::wstring entity_id;
        std::wstring patient_id;
        std::int32_t updated_acquisition = 0;
        bool updated_alone = false;
    } seen;
    seen.caller_record = f.image.get();
    f.app->add_listener(2635, &seen,
                        [](std::shared_ptr<application>&, int, void* data, std::intptr_t a, std::intptr_t b) {
                            auto* s = static_cast<capture*>(data);
                            const auto* entity = reinterpret_cast<db::item_base<wchar_t>*>(a);
                            const auto* updated = reinterpret_cast<db::image_base*>(b);
                            ++s->calls;
                            // The check is true only if neither the entity nor the updated record
                            // is the object the window was opened with.
                            s->fresh = entity != s->caller_record && updated != s->caller_record;
                            s->entity_id = entity->header().id;
                            // The entity hangs under copies of its series, study and patient.
                            auto p = entity->get_parent();
                            // The entity's first parent is the series; two more get_parent steps
                            // reach the study and then the patient, whose id should be "PID7".
                            for (int i = 0; i < 2 && p; ++i)
                                p = p->get_parent();
                            s->patient_id = p ? p->header().id : L"";
                            s->updated_acquisition = updated->acquisition_number;
                            // The updated record is the reply's image on its own, with no parent
                            // and no children.
                            s->updated_alone = !updated->get_parent() && updated->children().empty();
                            return 0;
                        });
    f.image->acquisition_number = 1;
    const auto w = f.open<image_wnd>(f.image);
    auto back = db::image_base::create();
    back->acquisition_number = 9;
    w->replies.push_back(one_reply(0, 0, L"image", back));
    w->modify();
    EXPECT_EQ(seen.calls, 1);
    EXPECT_TRUE(seen.fresh);
    EXPECT_EQ(seen.entity_id, L"1.2.3.4.5");
    EXPECT_EQ(seen.patient_id, L"PID7");
    EXPECT_EQ(seen.updated_acquisition, 9);
    EXPECT_TRUE(seen.updated_alone);
    // The reply's value 9 reaches the listener but is not written into the caller's record, which
    // still holds 1.
    EXPECT_EQ(f.image->acquisition_number, 1);
    // The listener is removed explicitly because seen is declared after f and is destroyed before
    // f's application.
    f.app->remove_listener(2635, &seen);
}

// An image with no series, study or patient above it cannot fill the request's parent keys. The
// window sends nothing and shows ERR_FAIL.
TEST(modify_image, a_record_without_ancestors_sends_nothing)
{
    modify_fixture f;
    auto lone = db::image_base::create();
    const auto w = f.open<image_wnd>(lone);
    w->modify();
    EXPECT_TRUE(w->sent.empty());
    ASSERT_EQ(w->messages.size(), 1u);
    EXPECT_EQ(w->messages[0].text, f.app->table["DB_EDIT_IMAGE_ERR_FAIL"]);
}

} // namespace
} // namespace vemi::page_testing
