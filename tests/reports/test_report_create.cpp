// New reports: the choice of their template by the rules of the template
// records, and the creator's name.

#include "core/text/localisation_table.h"
#include "db/items/records.h"
#include "db/items/report_base.h"
#include "entities/opened_patient.h"
#include "entities/opened_study.h"
#include "report_window_support.h"
#include "reports/report_template_rules.h"
#include "sources/session_info_base.h"

#include "core/text/text_utils.h"

#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <string>
#include <vector>

namespace vemi {
namespace {

// A rule document: conditions (ID, VALUE) in "DB", then "MOD" unless null.
std::wstring rule_text(const std::vector<std::pair<std::wstring, std::wstring>>& conditions, const wchar_t* mod)
{
    // The rule document is one flat wide string: MOD sits directly under root, and the only
    // nesting is the dict entries inside the DB array.
    std::wstring text = L"<root>";
    // An empty condition list writes no DB key at all, so rule_text({}, L"CT") gives a rule with
    // only a MOD code.
    if (!conditions.empty()) {
        text += L"<key>DB</key><array>";
        // OP is always 0 here, and the tests expect it to mean exact equality: the condition
        // {L"PSEX", L"F"} holds for sex "F" but not for "f".
        for (const auto& [id, value] : conditions)
            text += L"<dict><key>ID</key><string>" + id + L"</string><key>OP</key><integer>0</integer>"
                    L"<key>VALUE</key><string>" + value + L"</string></dict>";
        text += L"</array>";
    }
    // A null mod leaves out the key, which the "no MOD scores 0" case needs; an empty string
    // writes an empty MOD, which is the "empty MOD scores 0" case.
    if (mod)
        text += L"<key>MOD</key><string>" + std::wstring(mod) + L"</string>";
    return text + L"</root>";
}

// One offered template: its rule text (empty for no rule) and the selectable flag that is copied
// into the template record; 0 means the template is never chosen.
struct template_spec
{
    std::wstring rule;
    // This defaults to 1, so a brace list such as {L""} gives a selectable template that has no
    // rule.
    int selectable = 1;
};

// These are the records a rule is checked against. subject() points into them, so this struct must
// outlive every subject it hands out.
struct rule_subject_records
{
    std::shared_ptr<db::patient_base> patient = db::patient_base::create();
    std::shared_ptr<db::study_base> study = db::study_base::create();
    // The rules use series modalities only when the study record lists no modalities. The list is
    // empty by default.
    std::list<std::wstring> series_modalities;

    // These are the default subject values, and each expected field in field_values_and_modalities
    // traces back to one of them. For example, the birth date 1970-03-04 reads as "19700304".
    rule_subject_records()
    {
        patient->header().id = L"P1";
        // The caret is expected to read back as a space, so PNAME gives "Doe Jane".
        patient->name_alphabetic = L"Doe^Jane";
        patient->sex = L"F";
        patient->birth_date.set_date(1970, 3, 4);
        // "CT, MR" splits into CT and MR, so the default study matches MOD codes CT and MR.
        study->modalities = L"CT, MR";
        study->accession_number = L"ACC1";
        study->study_id = L"S7";
        study->description = L"Head";
        study->body_parts = L"HEAD";
        study->patient_age = L"054Y";
        study->study_date.set_date(2024, 1, 2);
    }
    // A new subject is built on each call, so it sees any change made to the records since the
    // last call.
    report_rule_subject subject() const { return {patient.get(), study.get(), series_modalities}; }
};

// Field IDs are compared with letter case, so "pid" reads as empty, just like an unknown ID.
TEST(report_template_rules, field_values_and_modalities)
{
    rule_subject_records r;
    const std::pair<const wchar_t*, const wchar_t*> fields[] = {
        {L"PID", L"P1"},        {L"PNAME", L"Doe Jane"}, {L"PBDATE", L"19700304"}, {L"PSEX", L"F"},
        {L"SACCNUM", L"ACC1"},  {L"SID", L"S7"},         {L"SDESC", L"Head"},      {L"SBODY", L"HEAD"},
        {L"SAGE", L"054Y"},     {L"SDATE", L"20240102"}, {L"pid", L""},            {L"OTHER", L""}};
    // Streaming the ID into the failure message tells apart the rows that share one loop.
    for (const auto& [id, value] : fields)
        EXPECT_EQ(report_rule_field_value(id, r.subject()), value) << id;
    // A default-built date_time counts as no date, so PBDATE reads as an empty string rather than
    // a formatted value.
    r.patient->birth_date = core::date_time();
    EXPECT_EQ(report_rule_field_value(L"PBDATE", r.subject()), L"");

    // Splitting drops empty pieces and blanks: "CT,,MR " gives CT and MR, and " , " gives nothing.
    const std::pair<const wchar_t*, std::list<std::wstring>> splits[] = {
        {L"CT, MR", {L"CT", L"MR"}}, {L"CT,,MR ", {L"CT", L"MR"}}, {L"", {}}, {L" , ", {}}, {L"US", {L"US"}}};
    for (const auto& [text, codes] : splits) {
        // Each row overwrites the same study record, so no reset is needed between rows.
        r.study->modalities = text;
        EXPECT_EQ(split_modalities(*r.study), codes) << text;
    }
}

// Each row: the templates in list order, how the subject differs from the
// default one, and the index of the template chosen (-1: none).
TEST(report_template_rules, the_first_highest_scoring_template_is_chosen)
{
    // Each row overrides only what differs from rule_subject_records; null pointers and false keep
    // the default subject.
    const struct
    {
        const char* what;
        std::vector<template_spec> templates;
        const wchar_t* modalities; // the study record's, null: unchanged
        // This list is copied over the subject's list in every row, so an empty list clears it.
        std::list<std::wstring> series_modalities;
        const wchar_t* sex; // null: unchanged
        bool no_birth_date;
        // An index into templates in list order, or -1 when the result is none of them.
        int chosen;
    } cases[] = {
        {"two templates without rule: the first", {{L""}, {L""}}, nullptr, {}, nullptr, false, 0},
        {"not selectable is never chosen", {{L"", 0}, {L""}}, nullptr, {}, nullptr, false, 1},
        {"CT+MR beats CT on a CT, MR study", {{rule_text({}, L"CT")}, {rule_text({}, L"CT MR")}}, nullptr, {},
         nullptr, false, 1},
        {"a tie keeps the earlier one", {{rule_text({}, L"CT MR")}, {rule_text({}, L"CT")}}, L"CT", {}, nullptr,
         false, 0},
        {"a later one must score strictly higher", {{L""}, {rule_text({}, L"CT")}}, nullptr, {}, nullptr, false,
         1},
        {"no modality of the study: never chosen", {{rule_text({}, L"US")}}, nullptr, {}, nullptr, false, -1},
        {"modality codes compare exactly", {{rule_text({}, L"ct")}}, nullptr, {}, nullptr, false, -1},
        {"empty MOD scores 0", {{rule_text({}, L"")}, {rule_text({}, L"US")}}, nullptr, {}, nullptr, false, 0},
        {"no MOD scores 0", {{rule_text({{L"PSEX", L"F"}}, nullptr)}}, nullptr, {}, nullptr, false, 0},
        {"series modalities when the study lists none, repeats counted",
         {{rule_text({}, L"MR CT")}, {rule_text({}, L"US")}}, L"", {L"US", L"US", L"US"}, nullptr, false, 1},
        {"series fallback ignored when the study lists some", {{rule_text({}, L"US")}}, L"CT", {L"US"}, nullptr,
         false, -1},
        {"sex compares with letter case", {{rule_text({{L"PSEX", L"f"}}, L"")}}, nullptr, {}, nullptr, false, -1},
        {"sex equal", {{rule_text({{L"PSEX", L"F"}}, L"")}}, nullptr, {}, nullptr, false, 0},
        {"no birth date matches an empty value", {{rule_text({{L"PBDATE", L""}}, L"")}}, nullptr, {}, nullptr,
         true, 0},
        {"no birth date fails a dated value", {{rule_text({{L"PBDATE", L"19700304"}}, L"")}}, nullptr, {},
         nullptr, true, -1},
        {"an unknown ID matches only an empty value",
         {{rule_text({{L"XYZ", L"a"}}, L"")}, {rule_text({{L"XYZ", L""}}, L"")}}, nullptr, {}, nullptr, false,
         1},
        {"every condition must hold",
         {{rule_text({{L"PID", L"P1"}, {L"SDESC", L"Chest"}}, L"CT")},
          {rule_text({{L"PID", L"P1"}, {L"SDATE", L"20240102"}}, L"MR")}},
         nullptr, {}, nullptr, false, 1},
        {"a rule that does not parse is skipped", {{L"<root><key>MOD</key>"}, {L""}}, nullptr, {}, nullptr, false,
         1},
        {"entries that are not dictionaries and empty IDs are skipped",
         {{L"<root><key>DB</key><array><string>x</string><dict><key>ID</key><string></string>"
           L"<key>VALUE</key><string>zz</string></dict></array><key>MOD</key><string>MR</string></root>"}},
         nullptr, {}, nullptr, false, 0},
        {"no templates", {}, nullptr, {}, nullptr, false, -1},
    };
    // Each row builds fresh records, so a cleared birth date or a changed sex never carries over
    // into the next row.
    for (const auto& c : cases) {
        rule_subject_records r;
        if (c.modalities)
            r.study->modalities = c.modalities;
        r.series_modalities = c.series_modalities;
        if (c.sex)
            r.patient->sex = c.sex;
        if (c.no_birth_date)
            r.patient->birth_date = core::date_time();
        // The chosen template is found by pointer identity, so the result has to be one of these
        // objects.
        std::list<std::shared_ptr<db::report_template_base>> templates;
        for (const auto& offered : c.templates) {
            auto t = db::report_template_base::create();
            t->rule() = offered.rule;
            t->selectable() = offered.selectable;
            templates.push_back(t);
        }
        // Scores here come from the rule text and the subject alone. For example, with study
        // modalities "CT, MR", the rule "CT" scores 1 and "CT MR" scores 2, so the later template
        // wins.
        const auto chosen = choose_report_template(nullptr, templates, r.subject());
        // index stays -1 when nothing equals chosen, which covers a null result and an empty list.
        int index = -1, i = 0;
        for (const auto& t : templates) {
            if (t == chosen)
                index = i;
            ++i;
        }
        EXPECT_EQ(index, c.chosen) << c.what;
    }
}

// Every MOD code is compared with every modality and each equal pair counts, so repeated codes and
// repeated series entries multiply.
TEST(report_template_rules, scores_count_equal_pairs)
{
    rule_subject_records r;
    auto t = db::report_template_base::create();
    t->rule() = rule_text({}, L"CT MR CT");
    // Against the study's CT and MR, "CT MR CT" gets two CT pairs and one MR pair, giving 3.
    EXPECT_EQ(score_report_template(nullptr, *t, r.subject()), 3);
    // With the study's list empty, the series modalities are used instead.
    r.study->modalities.clear();
    r.series_modalities = {L"CT", L"CT"};
    // Each of the two CT codes pairs with both series CTs (2 x 2 = 4); MR pairs with none.
    EXPECT_EQ(score_report_template(nullptr, *t, r.subject()), 4);
}

// With "JP" the last name comes first; other languages, including lowercase "jp", put the first
// name first. An empty part adds no space.
TEST(report_template_rules, creator_names)
{
    const struct
    {
        const wchar_t *first, *last, *language, *name;
    } names[] = {{L"Ann", L"Lee", L"EN", L"Ann Lee"}, {L"Ann", L"Lee", L"JP", L"Lee Ann"},
                 {L"", L"Lee", L"EN", L"Lee"},        {L"Ann", L"", L"JP", L"Ann"},
                 {L"", L"", L"FR", L""},              {L"Ann", L"Lee", L"jp", L"Ann Lee"}};
    // The language goes into the failure message, since several rows share the same names.
    for (const auto& n : names)
        EXPECT_EQ(report_creator_name(n.first, n.last, n.language), n.name) << n.language;
}

// The report window over the fixture's patient: its source offers "TPL"
// (no rule) and "IMAGES" (chosen for CT studies); the source's user is
// signed in.
struct create_report_fixture : report_testing::report_window_fixture
{
    create_report_fixture()
    {
        // The sequence 7 set below is what the created report later carries as template_sequence.
        auto images = template_of(L"IMAGES", L"1.0");
        images->header().value = 7;
        // This rule has only a MOD of CT, so it scores 1 on the CT study set below. That beats
        // "TPL", which has no rule and scores 0, whatever their order.
        images->rule() = L"<root><key>MOD</key><string>CT</string></root>";
        manager->update_template(conn, images, 1);
        study->get_record()->modalities = L"CT";
        // The 2020 date is what add_study's years are compared with: 2024 is newer and 2010 is
        // older.
        study->get_record()->study_date.set_date(2020, 5, 1);
        auto session = std::make_shared<session_info_base>();
        session->session_id = L"SESSION";
        // Slots 2 and 3 come out as the creator name "Ann Lee", and slot 6 as the creator
        // institution.
        session->session_texts[2] = L"Ann";
        session->session_texts[3] = L"Lee";
        session->session_texts[6] = L"General Hospital";
        source->set_session(session, 0);
    }
    // A second opened study of the patient.
    std::shared_ptr<opened_study> add_study(const std::wstring& uid, int year)
    {
        auto record = db::study_base::create();
        record->header().id = uid;
        record->header().value = 30;
        record->modalities = L"CT";
        // A year of 0 leaves the study undated, which is the "an undated study counts as the
        // newest" case.
        if (year)
            record->study_date.set_date(year, 1, 1);
        auto s = opened_study::create();
        s->set_record(record);
        // The study is added to the fixture's patient, so the window counts it among that
        // patient's studies.
        patient->add_study(s);
        return s;
    }
    // Expectations read their text from the localisation table, so they follow the table rather
    // than fixed wording.
    std::wstring text(const char* key) const { return app->get_localisation_table()[key]; }
};

TEST(report_create, a_new_report_on_the_chosen_template_opens_on_its_edit_page)
{
    create_report_fixture f;
    // Passing true makes set_study create the report itself, and no question is asked here.
    ASSERT_TRUE(f.window->set_study(f.study, true));
    EXPECT_TRUE(f.window->asked.empty());
    ASSERT_EQ(f.window->reports.size(), 1u);
    const auto report = f.window->reports.back();
    // Status -1 marks the report as new and unsaved.
    EXPECT_EQ(report->status, -1);
    // Only the length is compared with a fresh GUID string, because the value differs on every
    // run.
    EXPECT_EQ(report->header().id.size(), create_guid_string().size());
    EXPECT_EQ(report->template_id(), L"IMAGES");
    EXPECT_EQ(report->template_sequence(), 7);
    EXPECT_EQ(report->study_uid, L"ST1");
    EXPECT_EQ(report->study_sequence, 20);
    EXPECT_EQ(report->creator_name(), L"Ann Lee");
    EXPECT_EQ(report->creator_institution(), L"General Hospital");
    // Registered with the manager, and shown for editing.
    report_manager::report_list registered;
    // The manager's list must equal the window's list, which means both hold the same report
    // pointers.
    f.manager->get_reports(f.patient, f.study, registered);
    EXPECT_EQ(registered, f.window->reports);
    ASSERT_TRUE(f.loaded_in(report_mode_editing));
    EXPECT_EQ(f.window->current_report, report);

    // Only one unsaved new report at a time.
    f.window->create_report();
    // A second create_report while the new report is unsaved adds nothing and keeps the same
    // current report.
    EXPECT_EQ(f.window->reports.size(), 1u);
    EXPECT_EQ(f.window->current_report, report);
}

TEST(report_create, nothing_is_made_without_a_matching_template_or_a_source)
{
    {
        create_report_fixture f;
        // Neither template matches: "TPL" is not selectable, "IMAGES" wants CT.
        std::shared_ptr<db::report_template_base> tpl;
        // tpl is changed in place and not written back, so this step relies on find_template
        // returning the stored record.
        ASSERT_TRUE(f.manager->find_template(tpl, f.conn, L"TPL"));
        tpl->selectable() = 0;
        // On an MR study the CT rule finds no equal pair, so "IMAGES" is never chosen.
        f.study->get_record()->modalities = L"MR";
        // set_study still succeeds; only the report is missing.
        EXPECT_TRUE(f.window->set_study(f.study, true));
        EXPECT_TRUE(f.window->reports.empty());
        EXPECT_EQ(f.window->current_report, nullptr);
    }
    {
        create_report_fixture f;
        // With no source node no report is made, even though "IMAGES" would match the CT study.
        f.patient->set_source_node(nullptr);
        EXPECT_TRUE(f.window->set_study(f.study, true));
        EXPECT_TRUE(f.window->reports.empty());
    }
}

// The shown study is older than the patient's newest: the window asks,
// and the answer decides where the report goes.
TEST(report_create, an_older_study_asks_whether_to_move_to_the_newest)
{
    const struct
    {
        const char* what;
        int other_year; // the other study's date, 0: none
        // The answer pushed for the window's question: 1 keeps the shown study, 2 moves to the
        // newest, 3 cancels, and 0 pushes no answer.
        int answer;
        bool asked;
        const wchar_t* shown_after; // the study shown afterwards
        const wchar_t* report_on;   // the study of the new report, null: none
    } cases[] = {
        {"newest: continue", 2024, 1, true, L"ST1", L"ST1"},
        {"newest: move", 2024, 2, true, L"ST2", L"ST2"},
        {"newest: cancel", 2024, 3, true, L"ST1", nullptr},
        {"the shown study is the newest", 2010, 0, false, L"ST1", L"ST1"},
        {"an undated study counts as the newest", 0, 2, true, L"ST2", L"ST2"},
    };
    for (const auto& c : cases) {
        // SCOPED_TRACE adds the row's text to every failure raised in this iteration.
        SCOPED_TRACE(c.what);
        create_report_fixture f;
        // The fixture dates ST1 in 2020, so 2024 or no date makes ST2 the newest, while 2010
        // leaves ST1 the newest.
        f.add_study(L"ST2", c.other_year);
        // Passing false creates no report on set_study, so create_report below is the only place a
        // report is made.
        ASSERT_TRUE(f.window->set_study(f.study, false));
        if (c.answer)
            f.window->answers.push_back(c.answer);
        f.window->create_report();
        // The question is asked only when the shown study is not the newest.
        ASSERT_EQ(f.window->asked.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(f.window->asked[0].text, f.text("DIAL_REPORT_SHIFT_CONFIRM"));
            EXPECT_EQ(f.window->asked[0].button1, f.text("GEN_CONTINUE"));
            EXPECT_EQ(f.window->asked[0].button2, f.text("DIAL_REPORT_SHIFT_BUT"));
            EXPECT_EQ(f.window->asked[0].button3, f.text("GEN_CANCEL"));
        }
        // After "move" the window shows ST2 and the report goes there. After "cancel" it stays on
        // ST1 and no report is made.
        const auto shown = f.window->get_study();
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->get_record()->header().id, c.shown_after);
        if (c.report_on) {
            ASSERT_EQ(f.window->reports.size(), 1u);
            EXPECT_EQ(f.window->reports.back()->study_uid, c.report_on);
            EXPECT_EQ(f.window->reports.back()->status, -1);
        } else {
            EXPECT_TRUE(f.window->reports.empty());
        }
    }
}

} // namespace
} // namespace vemi
