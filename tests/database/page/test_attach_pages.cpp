// The attach wizard's pages: the select pages over canned records (the
// requests, repeats, sort orders, the kept selection, no reload for the
// same record), the checks of the create pages and the final page's texts.

#include "attach_test_support.h"

#include <gtest/gtest.h>

namespace vemi::page_testing {
namespace {

using main_wnd = odatabase_page_type_attach_main_wnd;
using create_patient = odatabase_page_type_attach_create_patient_wnd;
using create_study = odatabase_page_type_attach_create_study_wnd;
using create_series = odatabase_page_type_attach_create_series_wnd;

// Builds one image under a series, a study and a patient, with the given patient ID and fixed UIDs
// and seqs (patient 7, study 11, series 13, image 17). It returns only the image, and callers
// reach the rest through get_parent.
std::shared_ptr<db::item_base<wchar_t>> images_of(const wchar_t* pid)
{
    // Grows by one patient per call and is never cleared, so every patient built here lives until
    // the test program ends, whatever the parent links own.
    static std::vector<std::shared_ptr<db::item_base<wchar_t>>> keep;
    auto p = make_patient(pid, 7, L"Doe^John");
    keep.push_back(p);
    auto st = make_study(L"1.1", 11, p);
    auto sr = make_series(L"1.1.1", 13, st);
    return make_image(L"1.1.1.1", 17, sr);
}

// Opening on an image makes the wizard search for that image's patient by ID once it posts its
// initial search message, and the replies show which records the list keeps.
TEST(attach_select_patient, images_search_their_patient_at_once)
{
    attach_fixture f;
    // Every request gets the same four replies: patient seq 7 twice, a study record and a null
    // record.
    f.conn->script = [](const sent_request&) {
        auto p = make_patient(L"P1", 7, L"Doe^John");
        // The same patient in two responses, a study and a missing value.
        return response_list{record_reply(L"patient", p), record_reply(L"patient", make_patient(L"P1", 7)),
                             record_reply(L"patient", make_study(L"x", 3)), record_reply(L"patient", nullptr)};
    };
    const auto w = f.open({images_of(L"P1")});
    const auto page = w->patient_page();
    EXPECT_TRUE(f.conn->sent.empty()); // not before the wizard's message
    w->on_post(main_wnd::initial_search_message, 0);
    ASSERT_EQ(f.conn->sent.size(), 1u);
    const sent_request& r = f.conn->sent[0];
    // The patient search goes out as a "get study" command with study root set to 1, the source's
    // UID and the image's patient ID, and no name.
    EXPECT_EQ(r.command, L"get study");
    int error = 0;
    EXPECT_EQ(r.parameters->get_char(L"study root", error, nullptr), 1);
    EXPECT_EQ(r.text(L"source"), f.source->get_source_uid());
    EXPECT_EQ(r.text(L"pid"), L"P1");
    EXPECT_FALSE(r.has(L"name"));
    // The band's ID filter cell shows the searched ID.
    EXPECT_EQ(page->band[page->id_column], L"P1");
    // Of the four replies, the two with seq 7 make one row, and the study record and the null
    // reply add none.
    EXPECT_EQ(page->rows().size(), 1u); // once per seq
    // With images, checks[1] is set and checks[0] is clear, the reverse of the study case in the
    // next test, and the first row is selected.
    EXPECT_EQ(page->checks[0], 0);
    EXPECT_EQ(page->checks[1], 1);
    EXPECT_TRUE(page->shown[2]);
    EXPECT_EQ(page->selected, 0);
    // Next is on because a row is selected, and Back is off on this first page.
    EXPECT_TRUE(w->enabled[main_wnd::next_button]);
    EXPECT_FALSE(w->enabled[main_wnd::back_button]);
}

// Opening on a study sends no search: the page starts with checks[0] set and the list behind
// shown[2] hidden.
TEST(attach_select_patient, studies_start_on_a_new_patient_without_a_request)
{
    attach_fixture f;
    const auto patient = make_patient(L"P1", 7);
    const auto w = f.open({make_study(L"1.1", 11, patient)});
    w->on_post(main_wnd::initial_search_message, 0);
    const auto page = w->patient_page();
    EXPECT_TRUE(f.conn->sent.empty());
    EXPECT_EQ(page->checks[0], 1);
    EXPECT_FALSE(page->shown[2]);
    // The page has four columns in this order, and only ID and Name take a filter.
    EXPECT_EQ(page->titles, (std::vector<std::wstring>{L"ID", L"Name", L"Birthdate", L"Sex"}));
    EXPECT_EQ(page->widths, (std::vector<int>{130, 200, 120, 70}));
    EXPECT_EQ(page->filterable_columns, (std::vector<bool>{true, true, false, false}));
    // choose(false) flips to the other choice, which shows the list, and Next stays off until a
    // row is chosen.
    page->choose(false);
    EXPECT_TRUE(page->shown[2]);
    EXPECT_FALSE(w->enabled[main_wnd::next_button]); // no row yet
    // A typed name travels as a parameter, an empty ID not at all.
    page->apply_filter(page->name_column, L"Do*'; drop");
    // The filter starts a search at once, and the text goes out unchanged, quote and all, as the
    // name parameter.
    ASSERT_EQ(f.conn->sent.size(), 1u);
    EXPECT_EQ(f.conn->sent[0].text(L"name"), L"Do*'; drop");
    EXPECT_FALSE(f.conn->sent[0].has(L"pid"));
    // No script is set on the connection in this test, and the search ends as a failure: the list
    // stays empty and one message is shown.
    EXPECT_TRUE(page->rows().empty()); // the failure was told
    ASSERT_EQ(f.script->messages.size(), 1u);
    EXPECT_EQ(f.script->messages[0].text, L"Failed to retrieve the patients.");
}

// Three patients cover each column's order: an empty ID, IDs whose numbers differ in length, names
// that differ only in case, an unset birth date and no sex.
TEST(attach_select_patient, sorting_orders_the_columns_and_keeps_the_selection)
{
    attach_fixture f;
    f.conn->script = [](const sent_request&) {
        auto a = make_patient(L"PAT10", 1, L"Beta", L"F");
        a->birth_date = day(1980, 1, 1);
        auto b = make_patient(L"PAT2", 2, L"alpha", L"M");
        b->birth_date = day(1990, 1, 1);
        auto c = make_patient(L"", 3, L"Alpha");
        return response_list{record_reply(L"patient", a), record_reply(L"patient", b), record_reply(L"patient", c)};
    };
    const auto w = f.open({make_study(L"1.1", 11, make_patient(L"P1", 7))});
    const auto page = w->patient_page();
    // choose(false) shows the list and search() asks for the patients, so the rows arrive in reply
    // order PAT10, PAT2, "".
    page->choose(false);
    page->search();
    ASSERT_EQ(page->rows().size(), 3u);
    page->select_row(0); // PAT10
    struct row
    {
        int column; // 0 ID, 1 Name, 2 Birthdate, 3 Sex
        int ascending;
        std::vector<std::wstring> ids;
    };
    // Worked: ascending by ID gives "", PAT2, PAT10, so the digits compare by value, where plain
    // text would put PAT10 first. By name, "Beta" comes before "alpha" because 'B' is below 'a'.
    // Ascending by birth date puts 1990 before 1980.
    const row rows[] = {
        {0, 1, {L"", L"PAT2", L"PAT10"}},
        {0, 0, {L"", L"PAT10", L"PAT2"}}, // an empty ID first in both directions
        {1, 1, {L"", L"PAT10", L"PAT2"}},  // Alpha, Beta, alpha: code units, case-sensitive
        {2, 1, {L"", L"PAT2", L"PAT10"}},  // unset first, then newest
        {2, 0, {L"PAT10", L"PAT2", L""}},  // oldest first, unset last
        {3, 1, {L"", L"PAT10", L"PAT2"}},  // "", "Female", "Male"
    };
    // Maps the table's column numbers to the page's sort keys.
    const int keys[] = {page->id_column, page->name_column, page->birth_date_column, page->sex_column};
    for (const row& r : rows) {
        // The second argument is 1 for ascending and 0 for descending.
        page->sort(keys[r.column], r.ascending);
        EXPECT_EQ(page->column(page->id_column), r.ids) << r.column << " " << r.ascending;
        // The selection follows the record, not the row index: PAT10 stays selected whichever row
        // it moves to.
        ASSERT_NE(page->get_selected_record(), nullptr);
        EXPECT_EQ(page->get_selected_record()->header().id, L"PAT10") << r.column << " " << r.ascending;
    }
    // After the last sort, by sex ascending, row 0 is the patient with no birth date, so its cell
    // is empty.
    EXPECT_EQ(page->cell_text(0, page->birth_date_column), L"");
    // With three rows, index 5 is past the end and also reads as empty text.
    EXPECT_EQ(page->cell_text(5, page->id_column), L"");
    // A new search while sorted by ID keeps that order.
    page->sort_key = page->id_column;
    page->sort_ascending = 1;
    page->search();
    EXPECT_EQ(page->column(page->id_column), (std::vector<std::wstring>{L"", L"PAT2", L"PAT10"}));
    // The fresh search selects row 0, the empty ID, not the PAT10 chosen before.
    EXPECT_EQ(page->selected, 0);
}

// The study page lists the chosen patient's studies from a second "get study" that carries the
// patient's ID and seq, and it keeps duplicate replies as rows.
TEST(attach_select_study, lists_the_patients_studies_once_per_patient_record)
{
    attach_fixture f;
    f.conn->script = [](const sent_request& r) {
        // The patient search carries no pseq, and the study query does.
        if (!r.has(L"pseq"))
            return response_list{record_reply(L"patient", make_patient(L"A", 30))};
        auto s1 = make_study(L"1.1", 11);
        s1->accession_number = L"A10";
        s1->series_count = 3;
        auto s2 = make_study(L"2.2", 22);
        s2->accession_number = L"A2";
        s2->series_count = 12;
        // Repeats stay.
        return response_list{record_reply(L"study", s2), record_reply(L"study", s1), record_reply(L"study", s1)};
    };
    const auto w = f.open({images_of(L"P1")});
    w->on_post(main_wnd::initial_search_message, 0);
    // go_next leaves the patient page, with patient A selected, for the study page, which sends
    // the study query.
    w->go_next();
    ASSERT_EQ(w->current_page(), main_wnd::select_study_page);
    const auto page = w->study_page();
    // The patient search and the study query both use the "get study" command, hence two.
    const auto studies = f.conn->of(L"get study");
    ASSERT_EQ(studies.size(), 2u);
    EXPECT_EQ(studies[1].text(L"pid"), L"A");
    int error = 0;
    EXPECT_EQ(studies[1].parameters->get_int64(L"pseq", error, nullptr), 30);
    // Three replies make three rows, with s1 listed twice, unlike the patient list.
    EXPECT_EQ(page->rows().size(), 3u);
    // Images: "existing" first, the images' study selected.
    EXPECT_EQ(page->checks[odatabase_page_type_attach_select_study_wnd::exist_choice], 1);
    ASSERT_NE(page->get_selected_record(), nullptr);
    // The image's study UID 1.1 picks the matching row, although s2 came first in the reply.
    EXPECT_EQ(page->get_selected_record()->header().id, L"1.1");
    EXPECT_EQ(page->items[odatabase_page_type_attach_select_study_wnd::pid_edit], L"A");
    EXPECT_TRUE(w->enabled[main_wnd::back_button]);
    // The list is not empty, so the key is 20.
    page->sort(page->rows().empty() ? 0 : 20, 1); // Accession Number
    // Worked: A2 before A10 shows a number-aware order, where plain text would put A10 first.
    EXPECT_EQ(page->column(20), (std::vector<std::wstring>{L"A2", L"A10", L"A10"}));
    page->sort(50, 0); // Series, descending
    // Descending gives 12, 3, 3 by value, where plain text would put "3" above "12".
    EXPECT_EQ(page->column(50), (std::vector<std::wstring>{L"12", L"3", L"3"}));
    // Back and Next again with the same patient record: no new request.
    w->go_back();
    w->go_next();
    // The count stays at two: returning with the same patient record reuses the list.
    EXPECT_EQ(f.conn->of(L"get study").size(), 2u);
}

// The series query carries the patient's pair1_text as "source" and names the chosen study UID. Of
// the two cases, only the pair value 5 adds "source seq", and -1 does not.
TEST(attach_select_series, sends_the_source_pair_and_selects_the_images_series)
{
    struct row
    {
        std::int64_t source_seq;
        bool sent;
    };
    // Each row builds its own fixture, so the requests of one case are not counted in the other.
    for (const row r : {row{-1, false}, row{5, true}}) {
        attach_fixture f;
        // The script captures r by reference, and it lives only inside this iteration, with the
        // fixture that holds it.
        f.conn->script = [&](const sent_request& q) {
            // Requests are told apart by command first, then by pseq: the series query, the
            // patient search and the study query.
            if (q.command == L"get series") {
                auto a = make_series(L"1.1.1", 13);
                a->series_number = L"10";
                auto b = make_series(L"9.9", 99);
                b->series_number = L"2";
                return response_list{record_reply(L"series", b), record_reply(L"series", a)};
            }
            if (!q.has(L"pseq")) {
                auto p = make_patient(L"A", 30);
                p->header().pair1_text = L"SRC";
                p->header().pair1_value = r.source_seq;
                return response_list{record_reply(L"patient", p)};
            }
            return response_list{record_reply(L"study", make_study(L"1.1", 11))};
        };
        const auto w = f.open({images_of(L"P1")});
        w->on_post(main_wnd::initial_search_message, 0);
        // Two go_next calls move from the patient page to the study page, then to the series page.
        w->go_next();
        w->go_next();
        ASSERT_EQ(w->current_page(), main_wnd::select_series_page);
        const auto series = f.conn->of(L"get series");
        ASSERT_EQ(series.size(), 1u);
        EXPECT_EQ(series[0].text(L"source"), L"SRC");
        EXPECT_EQ(series[0].has(L"source seq"), r.sent);
        EXPECT_EQ(series[0].text(L"study uid"), L"1.1");
        const auto page = w->series_page();
        // new_choice is set, yet the image's series 1.1.1 is still the selected row.
        EXPECT_EQ(page->checks[odatabase_page_type_attach_select_series_wnd::new_choice], 1);
        ASSERT_NE(page->get_selected_record(), nullptr);
        EXPECT_EQ(page->get_selected_record()->header().id, L"1.1.1");
        // Series numbers 2 and 10 sort by value, and the selection stays on 1.1.1 after the
        // reorder.
        page->sort(30, 1); // Series Num.
        EXPECT_EQ(page->column(30), (std::vector<std::wstring>{L"2", L"10"}));
        EXPECT_EQ(page->get_selected_record()->header().id, L"1.1.1");
    }
}

// ---- create patient ----

struct patient_case
{
    // Declared first, so it is destroyed last, after the wizard and the page that come from it.
    attach_fixture f;
    std::shared_ptr<fake_wizard> w;
    std::shared_ptr<fake_create_patient> page;

    // Builds a patient with the given charset, a two-group name, sex M and a birth date with a
    // time. It opens the wizard on a study of that patient and takes the new patient page.
    explicit patient_case(const wchar_t* charset = L"")
    {
        auto p = make_patient(L"P1", 7, L"Doe^John", L"M");
        p->charset = charset;
        p->birth_date.set_date_and_time(1970, 5, 6, 7, 8, 9);
        // keep holds the patient for as long as the case lives.
        keep = p;
        // Every lookup reply is a null patient, so no patient has the typed ID and only the field
        // checks decide.
        f.conn->script = [](const sent_request&) { return response_list{record_reply(L"patient", nullptr)}; };
        w = f.open({make_study(L"1.1", 11, p)});
        page = w->new_patient_page();
    }
    std::shared_ptr<db::patient_base> keep;
};

// The new patient page copies the study's patient except its ID. The name groups split on '^' into
// items 6 and 7, sex M reads "Male", and the birth date is marked present.
TEST(attach_create_patient, fills_from_the_first_patient_without_its_id)
{
    patient_case c;
    EXPECT_EQ(c.page->items[create_patient::pid_edit], L"");
    EXPECT_EQ(c.page->items[6], L"Doe");
    EXPECT_EQ(c.page->items[7], L"John");
    EXPECT_EQ(c.page->items[create_patient::sex_combo], L"Male");
    EXPECT_EQ(c.page->has[create_patient::birth_date], 1);
    // The time field's value reports year 1899, not the birth year 1970.
    EXPECT_EQ(c.page->values[create_patient::birth_time].year(), 1899);
    EXPECT_EQ(c.page->items[create_patient::title], L"Creation of a new patient");
    // choose_sex maps 46000 to an empty combo text and 46002 to "Female".
    c.page->choose_sex(46000);
    EXPECT_EQ(c.page->items[create_patient::sex_combo], L"");
    c.page->choose_sex(46002);
    EXPECT_EQ(c.page->items[create_patient::sex_combo], L"Female");
}

// The rows show the limits and their order: an ID of 64 passes and 65 fails, an empty ID is
// reported only after the name has passed, and Cyrillic in a patient with no set asks for a
// confirmation.
TEST(attach_create_patient, check_values_follows_its_order)
{
    struct row
    {
        const char* name;
        std::wstring id;
        std::vector<std::wstring> alphabetic;
        const wchar_t* confirm; // the set a confirmation answers (null: Cancel)
        bool accepted;
        const char* message_key; // the first message
        int focus;
        std::size_t confirmations;
    };
    // Worked: joined by '^', the two groups make 30 + 1 + 34 = 65 characters.
    const std::wstring a30(30, L'A'), b34(34, L'B');
    const row rows[] = {
        {"an ID of 64 characters", std::wstring(64, L'1'), {L"Doe"}, nullptr, true, nullptr, -1, 0},
        {"an ID of 65 characters", std::wstring(65, L'1'), {L"Doe"}, nullptr, false,
         "DB_EDIT_ATTACH_CREATE_PATIENT_ERR_PID", create_patient::pid_edit, 0},
        {"an empty ID is refused after the name", L"", {L"Doe"}, nullptr, false,
         "DB_EDIT_ATTACH_CREATE_PATIENT_ERR_PID_UNDEF", create_patient::pid_edit, 0},
        {"a group of 65 characters", L"N1", {a30, b34}, nullptr, false, "DB_EDIT_PATIENT_ERR_NAME", -1, 0},
        {"ASCII in the default set", L"N1", {L"Doe", L"John"}, nullptr, true, nullptr, -1, 0},
        {"Cyrillic without sets: confirmation, Cancel", L"N1", {L"Иванов"}, nullptr, false, nullptr,
         create_patient::alphabetic_first, 1},
        {"Cyrillic without sets: confirmed", L"N1", {L"Иванов"}, L"CYRILLIC", true, nullptr, -1, 1},
    };
    for (const row& r : rows) {
        patient_case c;
        if (r.confirm)
            c.f.script->confirm_answer = c.f.charset(r.confirm);
        c.page->items[create_patient::pid_edit] = r.id;
        // Items 6 to 10 hold the five name components, and unused ones are cleared.
        for (int i = 0; i < 5; ++i)
            c.page->items[6 + i] = i < int(r.alphabetic.size()) ? r.alphabetic[std::size_t(i)] : L"";
        // -1 marks the focus as untouched, so a row that expects -1 proves that no field took the
        // focus.
        c.page->focus = -1;
        EXPECT_EQ(c.page->check_values(), r.accepted) << r.name;
        if (r.message_key) {
            ASSERT_FALSE(c.f.script->messages.empty()) << r.name;
            EXPECT_EQ(c.f.script->messages[0].text, c.f.app->table[r.message_key]) << r.name;
        } else {
            EXPECT_TRUE(c.f.script->messages.empty()) << r.name;
        }
        EXPECT_EQ(c.page->focus, r.focus) << r.name;
        EXPECT_EQ(c.f.script->confirmations.size(), r.confirmations) << r.name;
        if (r.confirmations) {
            // The confirmation names the field and its text, and it comes with a suggested set.
            EXPECT_EQ(c.f.script->confirmations[0].first, L"Name: Иванов") << r.name;
            ASSERT_NE(c.f.script->suggestions[0], nullptr) << r.name;
        }
        if (r.accepted) {
            // An accepted check sent exactly one lookup for the new ID.
            EXPECT_EQ(c.f.conn->of(L"get study").size(), 1u) << r.name;
        }
    }
}

// The patient's own set is Cyrillic, and "Émile" does not fit it, so the confirmation suggests
// Latin-1 rather than the default set.
TEST(attach_create_patient, a_known_set_that_refuses_does_not_fall_back_to_the_default)
{
    patient_case c(L"CYRILLIC");
    c.page->items[create_patient::pid_edit] = L"N1";
    c.page->items[6] = L"Émile"; // outside Cyrillic, inside Latin-1
    // No confirm answer is set, so the confirmation is cancelled and the check fails.
    EXPECT_FALSE(c.page->check_values());
    ASSERT_EQ(c.f.script->confirmations.size(), 1u);
    EXPECT_EQ(c.f.script->suggestions[0], c.f.charset(L"LATIN1"));
}

// A second check with the same values reuses the first result, so one request is sent in all.
// Plain ASCII leaves both terms at "DEFAULT".
TEST(attach_create_patient, an_unchanged_second_next_asks_the_source_nothing)
{
    patient_case c;
    c.page->items[create_patient::pid_edit] = L"N1";
    EXPECT_TRUE(c.page->check_values());
    EXPECT_TRUE(c.page->check_values());
    EXPECT_EQ(c.f.conn->sent.size(), 1u);
    EXPECT_EQ(c.page->id_term, L"DEFAULT");
    EXPECT_EQ(c.page->name_term, L"DEFAULT");
    const sent_request& r = c.f.conn->sent[0];
    EXPECT_EQ(r.text(L"pid"), L"N1");
    int error = 0;
    EXPECT_EQ(r.parameters->get_char(L"study root", error, nullptr), 1);
}

// A reply with the same ID, name, birth date and sex is refused, and a change of sex alone is
// enough to accept.
TEST(attach_create_patient, the_same_patient_is_refused_and_another_sex_accepted)
{
    for (const wchar_t* sex : {L"M", L"F"}) {
        patient_case c;
        // sex is captured by value, and it points to a string literal that outlives the loop.
        c.f.conn->script = [sex](const sent_request&) {
            auto p = make_patient(L"N1", 70, L"Doe^John", sex);
            p->birth_date.set_date_and_time(1970, 5, 6, 7, 8, 9);
            return response_list{record_reply(L"patient", p)};
        };
        c.page->items[create_patient::pid_edit] = L"N1";
        // "M" matches the case's own patient, and "F" does not.
        const bool same = std::wstring(sex) == L"M";
        EXPECT_EQ(c.page->check_values(), !same) << std::wstring(sex);
        if (same) {
            ASSERT_EQ(c.f.script->messages.size(), 1u);
            EXPECT_EQ(c.f.script->messages[0].text, L"This patient already exist.");
        }
    }
}

// ---- create study and series ----

TEST(attach_create_study, limits_and_character_sets)
{
    // Each row edits one field of the new study page, which starts from the series' study. A study
    // ID or accession number over 16 characters fails with a length detail, a Cyrillic description
    // asks for a confirmation, and an empty accession number passes.
    struct row
    {
        const char* name;
        int item;
        std::wstring text;
        const wchar_t* confirm;
        bool accepted;
        const wchar_t* message;
        std::size_t confirmations;
    };
    const row rows[] = {
        {"a study ID of 16", create_study::study_id_item, std::wstring(16, L'1'), nullptr, true, nullptr, 0},
        {"a study ID of 17", create_study::study_id_item, std::wstring(17, L'1'), nullptr, false,
         L"The study id is not valid.", 0},
        {"an accession number of 17", create_study::accession_item, std::wstring(17, L'1'), nullptr, false,
         L"The accession number is not valid.", 0},
        {"a Cyrillic description, Cancel", create_study::description_item, L"Исследование", nullptr, false, nullptr,
         1},
        {"an empty accession number", create_study::accession_item, L"", nullptr, true, nullptr, 0},
    };
    // A fresh fixture per row, opened on a series whose study has study ID S1 and description
    // Head.
    for (const row& r : rows) {
        attach_fixture f;
        if (r.confirm)
            f.script->confirm_answer = f.charset(r.confirm);
        auto patient = make_patient(L"P1", 7);
        auto study = make_study(L"1.1", 11, patient);
        study->study_id = L"S1";
        study->description = L"Head";
        const auto w = f.open({make_series(L"1.1.1", 13, study)});
        const auto page = w->new_study_page();
        EXPECT_EQ(page->items[create_study::study_id_item], L"S1") << r.name;
        page->items[r.item] = r.text;
        EXPECT_EQ(page->check_values(), r.accepted) << r.name;
        if (r.message) {
            ASSERT_EQ(f.script->messages.size(), 1u) << r.name;
            EXPECT_EQ(f.script->messages[0].text, r.message) << r.name;
            // The detail text gives 64 for the description and 16 for the other fields.
            EXPECT_EQ(f.script->messages[0].details, r.item == create_study::description_item
                                                          ? L"The length should not exceed 64 characters."
                                                          : L"The length should not exceed 16 characters.")
                << r.name;
        }
        EXPECT_EQ(f.script->confirmations.size(), r.confirmations) << r.name;
        if (r.confirmations) {
            EXPECT_EQ(f.script->confirmations[0].first, L"Description: Исследование") << r.name;
        }
        if (!r.accepted) {
            // A refused field takes the focus.
            EXPECT_EQ(page->focus, r.item) << r.name;
        }
        if (r.accepted && r.item == create_study::accession_item && r.text.empty()) {
            // An empty accession number is given no character set.
            EXPECT_EQ(page->accession_charset, L"") << r.name;
        }
    }
}

// The second check of the same description asks nothing, and the set chosen in the first
// confirmation is kept as description_charset.
TEST(attach_create_study, unchanged_texts_are_not_tested_again)
{
    attach_fixture f;
    f.script->confirm_answer = f.charset(L"CYRILLIC");
    auto patient = make_patient(L"P1", 7);
    auto study = make_study(L"1.1", 11, patient);
    const auto w = f.open({make_series(L"1.1.1", 13, study)});
    const auto page = w->new_study_page();
    page->items[create_study::description_item] = L"Исследование";
    EXPECT_TRUE(page->check_values());
    EXPECT_TRUE(page->check_values());
    EXPECT_EQ(f.script->confirmations.size(), 1u);
    EXPECT_EQ(page->description_charset, L"CYRILLIC");
}

// Each refusal shows one message and moves the focus to the failing field.
TEST(attach_create_series, number_body_part_and_description)
{
    struct row
    {
        std::wstring number, body, description;
        bool accepted;
        int focus;
    };
    // Worked: "-12" passes, so a sign is allowed, while "1.5", "12a" and thirteen digits fail.
    // Body parts of uppercase letters, digits, '_' and spaces pass up to 16 characters, and
    // lowercase, '-' or 17 characters fail. A 65-character description fails.
    const row rows[] = {
        {L"-12", L"CHEST", L"", true, -1},
        {L"1.5", L"CHEST", L"", false, create_series::number_item},
        {L"12a", L"", L"", false, create_series::number_item},
        {std::wstring(13, L'1'), L"", L"", false, create_series::number_item},
        {L"", L"chest", L"", false, create_series::body_part_item},
        {L"", L"LEFT-ARM", L"", false, create_series::body_part_item},
        {L"", L"LEFT_ARM 2", L"", true, -1},
        {L"", std::wstring(16, L'A'), L"", true, -1},
        {L"", std::wstring(17, L'A'), L"", false, create_series::body_part_item},
        {L"x", L"chest", L"", false, create_series::number_item}, // the number stops the check first
        {L"", L"", std::wstring(65, L'd'), false, create_series::description_item},
    };
    for (const row& r : rows) {
        attach_fixture f;
        const auto w = f.open({images_of(L"P1")});
        const auto page = w->new_series_page();
        page->items[create_series::number_item] = r.number;
        page->items[create_series::body_part_item] = r.body;
        page->items[create_series::description_item] = r.description;
        page->focus = -1;
        // The row's body part, narrowed to char, labels a failure, and every body part here is
        // ASCII.
        EXPECT_EQ(page->check_values(), r.accepted) << std::string(r.body.begin(), r.body.end());
        EXPECT_EQ(page->focus, r.focus);
        EXPECT_EQ(f.script->messages.size(), r.accepted ? 0u : 1u);
    }
}

// The final page's title and summary depend on the kind of the records and on how many there are.
TEST(attach_final, texts_by_type_and_count)
{
    struct row
    {
        int type;
        int count;
        const wchar_t* title;
    };
    const row rows[] = {
        {1, 1, L"Ready to re-attach the study"},
        {3, 3, L"Ready to re-attach the images"},
        {2, 2, L"Ready to re-attach the series"},
        {-1, 0, L""},
    };
    for (const row& r : rows) {
        attach_fixture f;
        std::list<std::shared_ptr<db::item_base<wchar_t>>> items;
        auto image = images_of(L"P1");
        for (int i = 0; i < r.count; ++i) {
            // Starts from the image on each pass, so every entry is the same record.
            auto rec = image;
            // Climbs the parents until kind() is at most the row's type. For type -1 the count is
            // 0, so this never runs.
            while (rec && rec->kind() > r.type)
                rec = rec->get_parent();
            items.push_back(rec);
        }
        // For -1 the list is empty, and the title and summary stay empty.
        const auto w = f.open(items);
        const auto page = w->final_page_window();
        EXPECT_EQ(page->items[odatabase_page_type_attach_final_wnd::title], r.title);
        if (r.type == 1) {
            EXPECT_EQ(page->items[odatabase_page_type_attach_final_wnd::summary],
                      L"The study is ready to be re-attached.\nClick on the 'Attach' button to start attaching it.");
        }
        if (r.type == -1) {
            EXPECT_EQ(page->items[odatabase_page_type_attach_final_wnd::summary], L"");
        }
    }
}

} // namespace
} // namespace vemi::page_testing
