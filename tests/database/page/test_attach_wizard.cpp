// The attach wizard: Next and Back over every road, the "attach entity"
// request, its answers (failure titles, session expiry, event 2636), and the
// refusal of a selection whose items have different parents.

#include "attach_test_support.h"

#include "database/page/database_area_commands.h"
#include "database/page/odatabase_page_type_attach_base_page_wnd.h"

#include <gtest/gtest.h>

namespace vemi::page_testing {
namespace {

using main_wnd = odatabase_page_type_attach_main_wnd;
using record_list = main_wnd::record_list;

// Patient P1 (seq 7) > study ST1 (11) > series SR1 (13) > image IM1 (17).
struct chain
{
    // The four records are built parent first, so each one hangs under the one above it; their seq
    // values 7, 11, 13 and 17 are the numbers the requests below are checked against.
    std::shared_ptr<db::patient_base> patient = make_patient(L"P1", 7, L"Doe^John", L"M");
    std::shared_ptr<db::study_base> study = make_study(L"1.1", 11, patient);
    std::shared_ptr<db::series_base> series = make_series(L"1.1.1", 13, study);
    std::shared_ptr<db::image_base> image = make_image(L"1.1.1.1", 17, series);

    // Item types 0 to 2 give patient, study and series; every other value, negatives included,
    // falls to default and gives the image.
    std::shared_ptr<db::item_base<wchar_t>> at(int type) const
    {
        switch (type) {
        case 0: return patient;
        case 1: return study;
        case 2: return series;
        default: return image;
        }
    }
};

// Answers "get study" with patient A (seq 30) for a patient search and with
// study 2.1 (seq 31) for a study list, and "get series" with series 2.1.1
// (seq 32).
response_list canned_source(const sent_request& r)
{
    // A "get study" without "pseq" is answered as a patient search, and one with "pseq" as a study
    // list. Anything that is not "get study" or "get series" gets a patient reply with no record.
    if (r.command == L"get study" && !r.has(L"pseq"))
        return {record_reply(L"patient", make_patient(L"A", 30, L"Alpha"))};
    if (r.command == L"get study")
        return {record_reply(L"study", make_study(L"2.1", 31))};
    if (r.command == L"get series")
        return {record_reply(L"series", make_series(L"2.1.1", 32))};
    return {record_reply(L"patient", nullptr)};
}

// Makes the page's choice ("new" or "existing", with its first row).
void decide(main_wnd& w, bool make_new)
{
    // Only the three select pages take a choice, and other pages are left as they are. Each
    // downcast to fake_wizard is valid only when w really is one.
    switch (w.current_page()) {
    case main_wnd::select_patient_page: {
        auto p = static_cast<fake_wizard&>(w).patient_page();
        // After choosing "existing", search fills the patient list from the connection's script;
        // with canned_source that list holds patient A (seq 30), which later shows up as the
        // target patient.
        p->choose(make_new);
        if (!make_new)
            p->search();
        break;
    }
    case main_wnd::select_study_page: static_cast<fake_wizard&>(w).study_page()->choose(make_new); break;
    case main_wnd::select_series_page: static_cast<fake_wizard&>(w).series_page()->choose(make_new); break;
    default: break;
    }
}

TEST(attach_wizard, next_and_back_follow_every_road)
{
    struct road
    {
        // Each road is one chain of choices.
        const char* name;
        int type;
        // Each flag is read only on its own select page: new_patient on page 0, new_study on page
        // 4, and new_series on any other page.
        bool new_patient, new_study, new_series; // the choices where the road meets them
        std::vector<int> forward;                 // pages shown by Next from page 0
        std::vector<int> backward;                // pages shown by Back from the final page
    };
    // From the roads, page 0 is select patient, 1 create patient, 2 create study, 3 create series,
    // 4 select study, 5 select series and 6 final. For example, "series to a new study of an
    // existing patient" goes 0, 4, 2, 6 forward and retraces that path backward. For type 0, Back
    // on page 6 does not move.
    const road roads[] = {
        {"studies to an existing patient", 1, false, false, false, {0, 6}, {6, 0}},
        {"studies to a new patient", 1, true, false, false, {0, 1, 6}, {6, 1, 0}},
        {"series to an existing study", 2, false, false, false, {0, 4, 6}, {6, 4, 0}},
        {"series to a new study of an existing patient", 2, false, true, false, {0, 4, 2, 6}, {6, 2, 4, 0}},
        {"series to a new patient", 2, true, false, false, {0, 1, 2, 6}, {6, 2, 1, 0}},
        {"images to an existing series", 3, false, false, false, {0, 4, 5, 6}, {6, 5, 4, 0}},
        {"images to a new series of an existing study", 3, false, false, true, {0, 4, 5, 3, 6}, {6, 3, 5, 4, 0}},
        {"images to a new study", 3, false, true, false, {0, 4, 2, 3, 6}, {6, 3, 2, 4, 0}},
        {"images to a new patient", 3, true, false, false, {0, 1, 2, 3, 6}, {6, 3, 2, 1, 0}},
        {"patients to a new patient: Back on the final page does nothing", 0, true, false, false, {0, 1, 2, 3, 6},
         {6}},
        {"patients to existing parents: Back on the final page does nothing", 0, false, false, false,
         {0, 4, 5, 6}, {6}},
    };
    for (const road& r : roads) {
        // Each road gets a fresh fixture, so no choice or sent request carries over between roads.
        attach_fixture f;
        f.conn->script = canned_source;
        chain c;
        const auto w = f.open({c.at(r.type)});
        // The PID is filled in before the walk so the create-patient page can pass Next on the
        // roads that show it; roads that skip that page never read it.
        w->new_patient_page()->items[odatabase_page_type_attach_create_patient_wnd::pid_edit] = L"NEW1";
        std::vector<int> forward{w->current_page()};
        // The cap of 8 steps keeps the loop finite. Breaking when Next leaves the page unchanged
        // records a refused step once instead of repeating the same page.
        for (int step = 0; step < 8 && w->current_page() != main_wnd::final_page; ++step) {
            const int page = w->current_page();
            decide(*w, page == 0 ? r.new_patient : page == 4 ? r.new_study : r.new_series);
            w->go_next();
            if (w->current_page() == page)
                break;
            forward.push_back(w->current_page());
        }
        EXPECT_EQ(forward, r.forward) << r.name;
        // Whatever road is taken, the final page's Next button reads "Attach".
        EXPECT_EQ(w->items[main_wnd::next_button], L"Attach") << r.name;
        std::vector<int> backward{w->current_page()};
        // Back stops at the select-patient page or, as on the patient roads, as soon as it does
        // not move.
        for (int step = 0; step < 8 && w->current_page() != main_wnd::select_patient_page; ++step) {
            const int page = w->current_page();
            w->go_back();
            if (w->current_page() == page)
                break;
            backward.push_back(w->current_page());
        }
        EXPECT_EQ(backward, r.backward) << r.name;
        // No road shows a message, so no step along any road is refused with a dialog.
        EXPECT_TRUE(f.script->messages.empty()) << r.name;
    }
}

TEST(attach_wizard, showing_a_page_sets_the_buttons_and_hides_the_others)
{
    attach_fixture f;
    chain c;
    const auto w = f.open({c.study});
    EXPECT_EQ(w->title, L"Attach");
    EXPECT_EQ(w->items[main_wnd::back_button], L"< Back");
    EXPECT_EQ(w->items[main_wnd::next_button], L"Next >");
    EXPECT_TRUE(w->patient_page()->visible);
    EXPECT_FALSE(w->enabled[main_wnd::back_button]); // the select-patient page never goes back
    EXPECT_TRUE(w->enabled[main_wnd::next_button]);  // "Create a new patient" is on
    w->show_page(main_wnd::create_patient_page);
    EXPECT_FALSE(w->patient_page()->visible);
    EXPECT_TRUE(w->new_patient_page()->visible);
    EXPECT_TRUE(w->enabled[main_wnd::back_button]);
    EXPECT_EQ(w->new_patient_page()->focus, odatabase_page_type_attach_create_patient_wnd::pid_edit);
    // A page number with no page behind it still becomes the current page, while every real page
    // is hidden.
    w->show_page(9); // no such page: all hidden, still "Next >"
    EXPECT_FALSE(w->new_patient_page()->visible);
    EXPECT_EQ(w->current_page(), 9);
    EXPECT_EQ(w->items[main_wnd::next_button], L"Next >");
}

// Reads an int64 parameter.
std::int64_t int64_of(const sent_request& r, const wchar_t* key)
{
    // The error out-value is dropped; each caller only compares the returned number.
    int error = 0;
    return r.parameters->get_int64(key, error, nullptr);
}

TEST(attach_wizard, studies_to_an_existing_patient_send_one_request)
{
    attach_fixture f;
    // Only "attach entity" gets the empty success reply. The patient search still goes to
    // canned_source, so the select page has patient A to pick.
    f.conn->script = [](const sent_request& r) {
        return r.command == L"attach entity" ? response_list{record_reply(L"patient", nullptr)} : canned_source(r);
    };
    chain c, other;
    other.patient->header().id = L"P2";
    other.patient->header().value = 8;
    // The second study shares the first one's patient, so the selection is whole; its seq 12 comes
    // back as "item seq 1".
    const auto second = make_study(L"1.2", 12, c.patient);
    const auto w = f.open({c.study, second}, 0);
    // Choosing "existing" on page 0 searches and picks A. The first Next goes straight to the
    // final page (road 0, 6), and the second Next sends the request.
    decide(*w, false);
    w->go_next();
    ASSERT_EQ(w->current_page(), main_wnd::final_page);
    w->go_next();
    const auto sent = f.conn->of(L"attach entity");
    ASSERT_EQ(sent.size(), 1u);
    const sent_request& r = sent[0];
    EXPECT_EQ(r.session_id, L"S1");
    EXPECT_EQ(r.text(L"source"), f.source->get_source_uid());
    int error = 0;
    EXPECT_EQ(r.parameters->get_int(L"item type", error, nullptr), 1);
    // The studies' parent is patient P1 (seq 7), so the "from" keys describe a patient and no
    // "from study uid" is sent.
    EXPECT_EQ(int64_of(r, L"from pseq"), 7);
    EXPECT_EQ(r.text(L"from pid"), L"P1");
    EXPECT_FALSE(r.has(L"from study uid"));
    EXPECT_EQ(r.text(L"item uid 0"), L"1.1");
    EXPECT_EQ(int64_of(r, L"item seq 1"), 12);
    EXPECT_EQ(r.parameters->get_int(L"item count", error, nullptr), 2);
    EXPECT_EQ(r.parameters->get_uchar(L"create patient", error, nullptr), 0);
    // The target comes from the searched patient A, seq 30, not from the selection.
    EXPECT_EQ(r.text(L"target patient id"), L"A");
    EXPECT_EQ(int64_of(r, L"target patient seq"), 30);
    // A select page the road never showed stays on "new".
    EXPECT_EQ(r.parameters->get_uchar(L"create study", error, nullptr), 1);
    EXPECT_EQ(r.parameters->get_uchar(L"create series", error, nullptr), 1);
    // Because the study and series flags stay on "new", the study date and series number keys are
    // sent as well.
    EXPECT_TRUE(r.has(L"study date"));
    EXPECT_TRUE(r.has(L"series num"));
    EXPECT_FALSE(r.has(L"target study uid"));
    EXPECT_EQ(r.parameters->get_char(L"study root", error, nullptr), 0);
    // Success without records: no event, the wizard ends with 1.
    EXPECT_EQ(f.app->count(main_wnd::entities_attached_event), 0);
    EXPECT_EQ(w->ended, 1);
}

TEST(attach_wizard, a_new_patient_sends_one_charset_key_when_the_terms_are_equal)
{
    struct row
    {
        const wchar_t* family;
        const wchar_t* confirmed; // the set the user confirms for the name, if asked
        std::vector<const wchar_t*> present, absent;
    };
    // A plain Latin family name sends one "charset patient" key. A name that needs another
    // character set asks for confirmation; the set the user confirms then goes under "charset
    // patient name", next to "charset patient id".
    const row rows[] = {
        {L"Doe", nullptr, {L"charset patient"}, {L"charset patient id", L"charset patient name"}},
        {L"Иванов", L"CYRILLIC", {L"charset patient id", L"charset patient name"}, {L"charset patient"}},
    };
    for (const row& rw : rows) {
        attach_fixture f;
        f.conn->script = [](const sent_request&) { return response_list{record_reply(L"patient", nullptr)}; };
        // A confirmation answer is queued only for the row whose name triggers the question.
        if (rw.confirmed)
            f.script->confirm_answer = f.charset(rw.confirmed);
        chain c;
        const auto w = f.open({c.study});
        auto page = w->new_patient_page();
        page->items[odatabase_page_type_attach_create_patient_wnd::pid_edit] = L"NEW1";
        // Only the family name is typed. The expected name keeps "^John" and the sex "M", which
        // the create page holds from patient P1 (Doe^John, M).
        page->items[odatabase_page_type_attach_create_patient_wnd::alphabetic_first] = rw.family;
        // The first Next leaves page 0 with "new" still on, the second leaves the create page, and
        // the third sends the request from the final page.
        w->go_next();
        ASSERT_EQ(w->current_page(), main_wnd::create_patient_page);
        w->go_next();
        ASSERT_EQ(w->current_page(), main_wnd::final_page);
        w->go_next();
        const auto sent = f.conn->of(L"attach entity");
        ASSERT_EQ(sent.size(), 1u);
        const sent_request& r = sent[0];
        for (const wchar_t* key : rw.present)
            EXPECT_TRUE(r.has(key)) << std::wstring(key);
        for (const wchar_t* key : rw.absent)
            EXPECT_FALSE(r.has(key)) << std::wstring(key);
        EXPECT_EQ(r.text(L"pid"), L"NEW1");
        EXPECT_EQ(r.text(L"name"), std::wstring(rw.family) + L"^John");
        EXPECT_EQ(r.text(L"sex"), L"M");
        if (rw.confirmed) {
            EXPECT_EQ(r.text(L"charset patient id"), L"DEFAULT");
            EXPECT_EQ(r.text(L"charset patient name"), rw.confirmed);
        } else {
            EXPECT_EQ(r.text(L"charset patient"), L"DEFAULT");
        }
        int error = 0;
        EXPECT_EQ(r.parameters->get_uchar(L"create patient", error, nullptr), 1);
        EXPECT_FALSE(r.has(L"target patient id"));
    }
}

TEST(attach_wizard, the_failure_title_follows_the_type_and_the_count)
{
    struct row
    {
        int type;
        int count;
        const wchar_t* title;
    };
    // The plural follows the count except for series, whose word is the same for one and for two.
    // Type -1 with no items falls back to "entity".
    const row rows[] = {
        {1, 1, L"Failed to re-attach the study."},  {1, 2, L"Failed to re-attach the studies."},
        {2, 1, L"Failed to re-attach the series."}, {2, 2, L"Failed to re-attach the series."},
        {3, 1, L"Failed to re-attach the image."},  {3, 2, L"Failed to re-attach the images."},
        {0, 2, L"Failed to re-attach the patients."}, {-1, 0, L"Failed to re-attach the entity."},
    };
    for (const row& r : rows) {
        attach_fixture f;
        f.conn->script = [](const sent_request&) {
            // The reply is marked as a failure with error code 104, and its message becomes the
            // details of the shown dialog.
            auto failed = record_reply(L"patient", nullptr, 1);
            failed->error_code = 104;
            failed->message = L"not supported here";
            return response_list{failed};
        };
        chain c;
        record_list items;
        for (int i = 0; i < r.count; ++i)
            items.push_back(r.type >= 0 ? c.at(r.type) : nullptr);
        const auto w = f.open(items);
        EXPECT_EQ(w->get_failure_title(), r.title) << r.type << " " << r.count;
        // Jumping straight to the final page skips every choice; Next then sends the request at
        // once.
        w->show_page(main_wnd::final_page);
        w->go_next();
        ASSERT_EQ(f.script->messages.size(), 1u);
        EXPECT_EQ(f.script->messages[0].text, r.title);
        EXPECT_EQ(f.script->messages[0].details, L"not supported here");
        EXPECT_EQ(f.script->messages[0].button1, L"OK");
        // After a failure the wizard ends with -1 but stays on the final page.
        EXPECT_EQ(w->ended, -1);
        EXPECT_EQ(w->current_page(), main_wnd::final_page);
    }
}

TEST(attach_wizard, an_expired_session_signs_in_and_sends_again)
{
    attach_fixture f;
    int calls = 0;
    f.conn->script = [&](const sent_request&) {
        // The first call fails with code 502 and the second succeeds. The counter is raised inside
        // the lambda, so only the first request sees the failure.
        auto r = record_reply(L"patient", nullptr, ++calls == 1 ? 1 : 0);
        r->error_code = calls == 1 ? 502 : 0;
        return response_list{r};
    };
    // One scripted sign-in is queued; it lets the resent request carry session S2.
    f.source->sign_ins.push_back({0, 0, {}});
    chain c;
    const auto w = f.open({c.study});
    w->show_page(main_wnd::final_page);
    w->go_next();
    const auto sent = f.conn->of(L"attach entity");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].session_id, L"S1");
    EXPECT_EQ(sent[1].session_id, L"S2");
    // The expiry is shown once, with the session-expired text and a sign-in button. Because the
    // resend succeeds, the wizard still ends with 1.
    ASSERT_EQ(f.script->messages.size(), 1u);
    EXPECT_EQ(f.script->messages[0].text, L"Failed to re-attach the study.");
    EXPECT_EQ(f.script->messages[0].details, f.app->table["GEN_DIAL_SESSION_EXPIRED_INFO"]);
    EXPECT_EQ(f.script->messages[0].button1, f.app->table["GEN_DIAL_SESSION_EXPIRED_BUT_SIGN"]);
    EXPECT_EQ(w->ended, 1);
}

TEST(attach_wizard, a_failed_sign_in_offers_to_try_again_or_cancel)
{
    attach_fixture f;
    f.conn->script = [](const sent_request&) {
        auto r = record_reply(L"patient", nullptr, 1);
        r->error_code = 502;
        return response_list{r};
    };
    f.source->sign_ins.push_back({1, 33, {}}); // fails without a message
    f.script->answers = {1, 2};                // Sign in, then Cancel
    chain c;
    const auto w = f.open({c.study});
    w->show_page(main_wnd::final_page);
    w->go_next();
    // The sign-in fails, so the request is never sent again.
    EXPECT_EQ(f.conn->of(L"attach entity").size(), 1u);
    ASSERT_EQ(f.script->messages.size(), 2u);
    // The second dialog reports the failed sign-in and offers Try again. The scripted answer 2
    // cancels, so sign_in runs only once.
    EXPECT_EQ(f.script->messages[1].text, f.app->table["GEN_DIAL_SESSION_EXPIRED_MSG_FAIL"]);
    EXPECT_EQ(f.script->messages[1].details, L""); // the application's status text, empty here
    EXPECT_EQ(f.script->messages[1].button1, f.app->table["GEN_TRY_AGAIN"]);
    EXPECT_EQ(f.source->sign_in_calls, 1);
    EXPECT_EQ(w->ended, -1);
}

TEST(attach_wizard, the_last_response_decides_and_a_missing_answer_is_told)
{
    struct row
    {
        const char* name;
        std::function<response_list()> answer;
        bool node_has_session;
        int ended;
        std::size_t messages;
    };
    const row rows[] = {
        {"a progress response before the final success",
         [] {
             // Only the last response counts: here a failed progress reply is followed by a
             // success, so the wizard ends with 1 and shows nothing.
             auto progress = record_reply(L"patient", nullptr, 1);
             return response_list{progress, record_reply(L"patient", nullptr, 0)};
         },
         true, 1, 0},
        {"no response", [] { return response_list{}; }, true, -1, 1},
        {"no session", [] { return response_list{record_reply(L"patient", nullptr)}; }, false, -1, 1},
    };
    for (const row& r : rows) {
        attach_fixture f;
        f.conn->script = [&](const sent_request&) { return r.answer(); };
        // With the source's session gone, the request fails the same way as when no answer
        // arrives: the failure is shown with error message 20.
        if (!r.node_has_session)
            f.source->held_session.reset();
        chain c;
        const auto w = f.open({c.study});
        w->show_page(main_wnd::final_page);
        w->go_next();
        EXPECT_EQ(w->ended, r.ended) << r.name;
        ASSERT_EQ(f.script->messages.size(), r.messages) << r.name;
        if (r.messages) {
            EXPECT_EQ(f.script->messages[0].text, L"Failed to re-attach the study.") << r.name;
            EXPECT_EQ(f.script->messages[0].details, format_error_message(20, *f.app)) << r.name;
        }
    }
}

// Event 2636 as a listener sees it.
struct attached_event
{
    // The parents' ids are kept, with an empty string when a parent is null, along with the number
    // of items and how often the listener ran.
    std::wstring source_parent, target_parent;
    std::size_t items = 0;
    int calls = 0;
};

int on_attached(std::shared_ptr<application>&, int, void* data, std::intptr_t a, std::intptr_t)
{
    auto* seen = static_cast<attached_event*>(data);
    // The first extra argument carries the notification's address, while data is the
    // attached_event passed to add_listener.
    const auto* n = reinterpret_cast<const attach_notification*>(a);
    ++seen->calls;
    seen->source_parent = n->source_parent ? n->source_parent->header().id : L"";
    seen->target_parent = n->target_parent ? n->target_parent->header().id : L"";
    seen->items = n->items.size();
    return 0;
}

TEST(attach_wizard, a_success_with_records_broadcasts_the_parents)
{
    attach_fixture f;
    f.conn->script = [](const sent_request&) {
        // The reply has records under "patient", "study" and "target patient". For a series the
        // source parent is the study 1.1, and the target is patient A.
        auto r = std::make_shared<connection_response_base>(-1);
        r->parameters().set_custom_value(L"patient", make_patient(L"P1", 7));
        r->parameters().set_custom_value(L"study", make_study(L"1.1", 11));
        r->parameters().set_custom_value(L"target patient", make_patient(L"A", 30));
        return response_list{r};
    };
    attached_event seen;
    f.app->add_listener(main_wnd::entities_attached_event, &seen, on_attached);
    chain c;
    const auto w = f.open({c.series});
    w->show_page(main_wnd::final_page);
    w->go_next();
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.source_parent, L"1.1");
    EXPECT_EQ(seen.target_parent, L"A");
    EXPECT_EQ(seen.items, 1u);
    EXPECT_EQ(w->ended, 1);
    // The listener is removed because seen lives on this stack frame.
    f.app->remove_listener(main_wnd::entities_attached_event, &seen);
}

// A window that keeps the messages shown over it.
class owner_wnd : public wnd
{
public:
    using wnd::wnd;
    // The override keeps the text and details of each dialog, leaves button1 empty and answers 1.
    int show_message_with_details(const std::wstring& text, const std::wstring& details, int,
                                  const std::wstring&, const std::wstring&, const std::wstring&) override
    {
        messages.push_back({text, details, L""});
        return 1;
    }
    std::vector<shown_message> messages;
};

TEST(attach_wizard, a_selection_with_several_parents_is_refused_before_the_wizard_shows)
{
    attach_fixture f;
    f.conn->script = canned_source;
    chain c, other;
    other.patient->header().id = L"P2";
    other.patient->header().value = 8;
    const auto owner = std::make_shared<owner_wnd>(f.app);
    const record_list mixed{c.study, other.study};
    // A selection with two parents is refused before any page shows: the call returns 0, the owner
    // shows the mixed-parent error, and no request is sent.
    EXPECT_EQ(run_attach_wizard_window(f.app, owner, mixed, f.source, 1, 1), 0);
    ASSERT_EQ(owner->messages.size(), 1u);
    EXPECT_EQ(owner->messages[0].text, L"Failed to re-attach the studies.");
    EXPECT_EQ(owner->messages[0].details, f.app->table["DB_EDIT_ATTACH_ERR_MIXED"]);
    EXPECT_EQ(f.app->table["DB_EDIT_ATTACH_ERR_MIXED"],
              L"The selected items do not all belong to the same parent. Attach them separately.");
    EXPECT_TRUE(f.conn->sent.empty());

    // The same parents (and patients, whose type has none) are whole.
    main_wnd same(f.app, {c.study, make_study(L"1.2", 12, c.patient)}, f.source, 1, 1);
    EXPECT_TRUE(same.selection_is_whole());
    main_wnd patients(f.app, {c.patient, other.patient}, f.source, 1, 1);
    EXPECT_TRUE(patients.selection_is_whole());
    // The second image sits under another series (seq 5), so the two images do not share a parent.
    main_wnd images(f.app, {c.image, make_image(L"9", 99, make_series(L"x", 5, c.study))}, f.source, 1, 1);
    EXPECT_FALSE(images.selection_is_whole());
}

TEST(attach_wizard, the_chains_are_clones_with_their_parents)
{
    attach_fixture f;
    chain c;
    main_wnd w(f.app, {c.image}, f.source, 1, 1);
    ASSERT_EQ(w.chains().size(), 1u);
    const auto& root = w.chains().front();
    // The chain root is a clone, not the chain's own patient, but it keeps P1's id. chain_record
    // reaches the image at level 3.
    EXPECT_NE(root.get(), c.patient.get());
    EXPECT_EQ(root->kind(), 0);
    EXPECT_EQ(root->header().id, L"P1");
    EXPECT_EQ(chain_record(root, 3)->header().id, L"1.1.1.1");
    EXPECT_EQ(w.item_type(), 3);
    EXPECT_EQ(w.item_count(), 1u);
    // An empty selection has item type -1.
    main_wnd empty(f.app, {}, f.source, 1, 1);
    EXPECT_EQ(empty.item_type(), -1);
}

} // namespace
} // namespace vemi::page_testing
