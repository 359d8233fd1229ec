/*
 * Scores report templates against the opened patient and study, and builds a new report's creator
 * name. score_report_template parses a template's rule text into a property document and checks
 * its "DB" conditions through report_rule_field_value. It then counts the matches between the
 * rule's "MOD" codes and the study's modalities, or the series' modalities when the study lists
 * none. choose_report_template runs the scoring over a list and keeps the best.
 * report_creator_name does not depend on the rest.
 */
#include "reports/report_template_rules.h"

#include "core/text/person_name_display.h"
#include "core/text/text_utils.h"
#include "core/values/date_time.h"
#include "db/items/records.h"
#include "db/items/report_base.h"
#include "db/xml/xml_pdoc.h"

#include <cstdio>
#include <string_view>
#include <vector>

namespace vemi {

namespace {

std::wstring rule_date_text(const core::date_time& value)
{
    int year = 0, month = 0, day = 0;
    // An unset or unreadable date gives an empty text, so a condition on it holds only when its
    // VALUE is empty too.
    if (!value.is_valid() || !value.get_date(year, month, day))
        return {};
    wchar_t text[16] = {};
    // Zero padding fixes the width at eight: year 5, month 3, day 7 gives "00050307".
    std::swprintf(text, 16, L"%04d%02d%02d", year, month, day);
    return text;
}

// The codes of `text` between any of `separators`, empty ones dropped.
std::list<std::wstring> split_rule_codes(const std::wstring& text, std::wstring_view separators)
{
    const std::vector<std::wstring> codes = split_wstring(text, separators);
    return {codes.begin(), codes.end()};
}

// True when every condition of the "DB" array holds; the first failing
// one ends the walk.
bool rule_conditions_hold(const xml::pdoc& rule, const report_rule_subject& subject)
{
    // A rule without a "DB" array has no conditions and holds. Entries that are not dictionaries,
    // or that have an empty "ID", are skipped rather than failing the rule.
    const auto conditions = rule.get_array(L"DB");
    if (!conditions)
        return true;
    const int n = conditions->count();
    for (int i = 0; i < n; ++i) {
        const auto condition = conditions->get_dictionary(i);
        if (!condition)
            continue;
        const std::wstring id = condition->get_string(L"ID");
        if (id.empty())
            continue;
        // The texts must be equal exactly, with case and spaces included.
        if (report_rule_field_value(id, subject) != condition->get_string(L"VALUE"))
            return false;
    }
    return true;
}

} // namespace

std::list<std::wstring> split_modalities(const db::study_base& study)
{
    return split_rule_codes(study.modalities, L", ");
}

std::wstring report_rule_field_value(const std::wstring& id, const report_rule_subject& subject)
{
    // Each record is checked only when present, so a patient field with no patient falls through
    // to the empty text. "SAGE" gives the raw DICOM age, not the shown form.
    if (const auto* p = subject.patient) {
        if (id == L"PID")
            return p->header().id;
        if (id == L"PNAME")
            return format_person_name_groups_for_display(p->name_alphabetic, p->name_ideographic,
                                                         p->name_phonetic);
        if (id == L"PBDATE")
            return rule_date_text(p->birth_date);
        if (id == L"PSEX")
            return p->sex;
    }
    if (const auto* s = subject.study) {
        if (id == L"SACCNUM")
            return s->accession_number;
        if (id == L"SID")
            return s->study_id;
        if (id == L"SDESC")
            return s->description;
        if (id == L"SBODY")
            return s->body_parts;
        if (id == L"SAGE")
            return s->patient_age;
        if (id == L"SDATE")
            return rule_date_text(s->study_date);
    }
    return {};
}

int score_report_template(const std::shared_ptr<application>& app, const db::report_template_base& entry,
                          const report_rule_subject& subject)
{
    // Selectability is checked first, so a template that cannot be selected scores -1 even without
    // a rule. An empty rule scores 0 without being parsed.
    if (entry.selectable() == 0)
        return -1;
    if (entry.rule().empty())
        return 0;
    const auto rule = xml::create_pdoc(app);
    // The rule text is loaded as UTF-8; a document that cannot be made or loaded rules the
    // template out.
    if (!rule || !rule->load_bytes(to_utf8(entry.rule())))
        return -1;
    if (!rule_conditions_hold(*rule, subject))
        return -1;
    // "MOD" is split at spaces only, so "CT,MR" stays one code, whereas the study's modalities are
    // also cut at commas.
    const auto codes = split_rule_codes(rule->get_string(L"MOD"), L" ");
    if (codes.empty())
        return 0;
    std::list<std::wstring> modalities;
    // Series modalities are used only when there is no study record or its modality list is empty.
    // Repeats count: MOD "CT" against series CT, CT, MR scores 2.
    if (subject.study && !subject.study->modalities.empty())
        modalities = split_modalities(*subject.study);
    else
        modalities = subject.series_modalities;
    int score = 0;
    for (const auto& code : codes)
        for (const auto& modality : modalities)
            if (code == modality)
                ++score;
    // A "MOD" with no matching modality rules the template out, so any matching template outscores
    // one without a rule (0).
    return score > 0 ? score : -1;
}

std::shared_ptr<db::report_template_base> choose_report_template(
    const std::shared_ptr<application>& app, const std::list<std::shared_ptr<db::report_template_base>>& templates,
    const report_rule_subject& subject)
{
    std::shared_ptr<db::report_template_base> best;
    // Starting at -1 with a strict comparison means templates scoring -1 are never chosen and a
    // tie keeps the earlier template; null entries are skipped.
    int best_score = -1;
    for (const auto& entry : templates) {
        if (!entry)
            continue;
        const int score = score_report_template(app, *entry, subject);
        if (score > best_score) {
            best_score = score;
            best = entry;
        }
    }
    return best;
}

std::wstring report_creator_name(const std::wstring& first_name, const std::wstring& last_name,
                                 const std::wstring& language)
{
    // Only the exact code "JP" puts the last name first.
    const bool last_first = language == L"JP";
    const std::wstring& a = last_first ? last_name : first_name;
    const std::wstring& b = last_first ? first_name : last_name;
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    return a + L" " + b;
}

} // namespace vemi
