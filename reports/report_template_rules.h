#pragma once

#include <list>
#include <memory>
#include <string>

namespace vemi {

class application;
namespace db {
class patient_base;
class report_template_base;
class study_base;
} // namespace db

// The choice of the template of a new report.  A template record carries a
// rule: a property document whose "DB" array lists conditions (dictionaries
// with "ID" naming a field and "VALUE" the text it must equal exactly) and
// whose "MOD" text lists modality codes separated by spaces.  Plain functions
// over the records; no window and no file.

// What a rule is matched against: the patient and study records, and the
// modality of each opened series of the study (one per series, repeats
// kept), used when the study record lists no modalities.
struct report_rule_subject
{
    const db::patient_base* patient = nullptr;
    const db::study_base* study = nullptr;
    std::list<std::wstring> series_modalities;
};

// The study record's modalities cut at every comma and space; empty pieces
// are dropped ("CT, MR" gives CT and MR).
std::list<std::wstring> split_modalities(const db::study_base& study);

// The text a condition's "ID" compares with its "VALUE": "PID", "PNAME",
// "PBDATE", "PSEX", "SACCNUM", "SID", "SDESC", "SBODY", "SAGE", "SDATE";
// any other name (or a missing record) gives an empty text.  Dates as
// "YYYYMMDD", empty when not set.
std::wstring report_rule_field_value(const std::wstring& id, const report_rule_subject& subject);

// The score of one template for the subject: -1 when it is not chosen (not
// selectable, a rule that does not parse, a failed condition, or "MOD"
// naming no modality of the study), 0 for a template without rule or without
// "MOD", else the number of equal (code, modality) pairs.  `app` may be
// empty.
int score_report_template(const std::shared_ptr<application>& app, const db::report_template_base& entry,
                          const report_rule_subject& subject);

// The first template with the highest score (a later one must score
// strictly higher); empty when none is a candidate.
std::shared_ptr<db::report_template_base> choose_report_template(
    const std::shared_ptr<application>& app, const std::list<std::shared_ptr<db::report_template_base>>& templates,
    const report_rule_subject& subject);

// The creator name of a new report: first and last name ("JP": last name
// first), one space between them only when both are there.
std::wstring report_creator_name(const std::wstring& first_name, const std::wstring& last_name,
                                 const std::wstring& language);

} // namespace vemi
