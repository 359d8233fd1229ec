// New reports: the choice of their template by the rules of the template
// records, and the creator's name.

#include "db/items/records.h"
#include "db/items/report_base.h"
#include "reports/report_template_rules.h"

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
    std::wstring text = L"<root>";
    if (!conditions.empty()) {
        text += L"<key>DB</key><array>";
        for (const auto& [id, value] : conditions)
            text += L"<dict><key>ID</key><string>" + id + L"</string><key>OP</key><integer>0</integer>"
                    L"<key>VALUE</key><string>" + value + L"</string></dict>";
        text += L"</array>";
    }
    if (mod)
        text += L"<key>MOD</key><string>" + std::wstring(mod) + L"</string>";
    return text + L"</root>";
}

struct template_spec
{
    std::wstring rule;
    int selectable = 1;
};

struct rule_subject_records
{
    std::shared_ptr<db::patient_base> patient = db::patient_base::create();
    std::shared_ptr<db::study_base> study = db::study_base::create();
    std::list<std::wstring> series_modalities;

    rule_subject_records()
    {
        patient->header().id = L"P1";
        patient->name_alphabetic = L"Doe^Jane";
        patient->sex = L"F";
        patient->birth_date.set_date(1970, 3, 4);
        study->modalities = L"CT, MR";
        study->accession_number = L"ACC1";
        study->study_id = L"S7";
        study->description = L"Head";
        study->body_parts = L"HEAD";
        study->patient_age = L"054Y";
        study->study_date.set_date(2024, 1, 2);
    }
    report_rule_subject subject() const { return {patient.get(), study.get(), series_modalities}; }
};

TEST(report_template_rules, field_values_and_modalities)
{
    rule_subject_records r;
    const std::pair<const wchar_t*, const wchar_t*> fields[] = {
        {L"PID", L"P1"},        {L"PNAME", L"Doe Jane"}, {L"PBDATE", L"19700304"}, {L"PSEX", L"F"},
        {L"SACCNUM", L"ACC1"},  {L"SID", L"S7"},         {L"SDESC", L"Head"},      {L"SBODY", L"HEAD"},
        {L"SAGE", L"054Y"},     {L"SDATE", L"20240102"}, {L"pid", L""},            {L"OTHER", L""}};
    for (const auto& [id, value] : fields)
        EXPECT_EQ(report_rule_field_value(id, r.subject()), value) << id;
    r.patient->birth_date = core::date_time();
    EXPECT_EQ(report_rule_field_value(L"PBDATE", r.subject()), L"");

    const std::pair<const wchar_t*, std::list<std::wstring>> splits[] = {
        {L"CT, MR", {L"CT", L"MR"}}, {L"CT,,MR ", {L"CT", L"MR"}}, {L"", {}}, {L" , ", {}}, {L"US", {L"US"}}};
    for (const auto& [text, codes] : splits) {
        r.study->modalities = text;
        EXPECT_EQ(split_modalities(*r.study), codes) << text;
    }
}

// Each row: the templates in list order, how the subject differs from the
// default one, and the index of the template chosen (-1: none).
TEST(report_template_rules, the_first_highest_scoring_template_is_chosen)
{
    const struct
    {
        const char* what;
        std::vector<template_spec> templates;
        const wchar_t* modalities; // the study record's, null: unchanged
        std::list<std::wstring> series_modalities;
        const wchar_t* sex; // null: unchanged
        bool no_birth_date;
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
    for (const auto& c : cases) {
        rule_subject_records r;
        if (c.modalities)
            r.study->modalities = c.modalities;
        r.series_modalities = c.series_modalities;
        if (c.sex)
            r.patient->sex = c.sex;
        if (c.no_birth_date)
            r.patient->birth_date = core::date_time();
        std::list<std::shared_ptr<db::report_template_base>> templates;
        for (const auto& spec : c.templates) {
            auto t = db::report_template_base::create();
            t->rule() = spec.rule;
            t->selectable() = spec.selectable;
            templates.push_back(t);
        }
        const auto chosen = choose_report_template(nullptr, templates, r.subject());
        int index = -1, i = 0;
        for (const auto& t : templates) {
            if (t == chosen)
                index = i;
            ++i;
        }
        EXPECT_EQ(index, c.chosen) << c.what;
    }
}

TEST(report_template_rules, scores_count_equal_pairs)
{
    rule_subject_records r;
    auto t = db::report_template_base::create();
    t->rule() = rule_text({}, L"CT MR CT");
    EXPECT_EQ(score_report_template(nullptr, *t, r.subject()), 3);
    r.study->modalities.clear();
    r.series_modalities = {L"CT", L"CT"};
    EXPECT_EQ(score_report_template(nullptr, *t, r.subject()), 4);
}

TEST(report_template_rules, creator_names)
{
    const struct
    {
        const wchar_t *first, *last, *language, *name;
    } names[] = {{L"Ann", L"Lee", L"EN", L"Ann Lee"}, {L"Ann", L"Lee", L"JP", L"Lee Ann"},
                 {L"", L"Lee", L"EN", L"Lee"},        {L"Ann", L"", L"JP", L"Ann"},
                 {L"", L"", L"FR", L""},              {L"Ann", L"Lee", L"jp", L"Ann Lee"}};
    for (const auto& n : names)
        EXPECT_EQ(report_creator_name(n.first, n.last, n.language), n.name) << n.language;
}

} // namespace
} // namespace vemi
