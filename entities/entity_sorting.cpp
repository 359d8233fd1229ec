/*
 * Orders opened studies and series. Each comparator first separates entities without a database
 * record, then compares dates part by part or identifiers in natural order. sort_list applies a
 * comparator by copying the list into a vector, sorting it and rebuilding the list forward or
 * reversed. gather_patient_studies builds a patient's study list, merging in the studies of
 * same-ID patients from one source node when that node's flag is set.
 */
#include "entities/entity_sorting.h"

#include "core/application.h"
#include "core/managers/node.h"
#include "core/text/natural_sort.h"
#include "db/items/records.h"
#include "entities/opened_patient.h"
#include "entities/opened_series.h"
#include "entities/opened_study.h"

#include <algorithm>
#include <vector>

namespace vemi {

namespace {

// Record presence first: none before some.  `decided` is false when both
// have a record and the fields must decide.
template <typename Record>
int compare_presence(const std::shared_ptr<Record>& a, const std::shared_ptr<Record>& b, bool& decided)
{
    // Preset so that the three early returns report a decision; only the both-present path clears
    // it, and only then do callers dereference both records.
    decided = true;
    if (!a && !b)
        return 0;
    if (!a)
        return -1;
    if (!b)
        return 1;
    decided = false;
    return 0;
}

int sign(int value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// A set value before an unset one; set values by year, month, day, hour,
// minute and second.
int compare_dates(const core::date_time& a, const core::date_time& b)
{
    const bool set_a = a.valid_flag() != 0;
    const bool set_b = b.valid_flag() != 0;
    // An unset date sorts after a set one, the reverse of the record-presence rule: when one is
    // set and the other unset, the set side gets -1.
    if (!set_a || !set_b)
        return set_a == set_b ? 0 : (set_a ? -1 : 1);
    const int parts_a[] = {a.year(), a.month(), a.day(), a.hour(), a.minute(), a.second()};
    const int parts_b[] = {b.year(), b.month(), b.day(), b.hour(), b.minute(), b.second()};
    // Most significant part first, so 2020-01-31 precedes 2020-02-01 at the month, whatever the
    // days.
    for (int i = 0; i < 6; ++i)
        if (parts_a[i] != parts_b[i])
            return parts_a[i] < parts_b[i] ? -1 : 1;
    return 0;
}

wchar_t fold_ascii(wchar_t c)
{
    // Only ASCII letters fold; any other character compares by its raw code unit.
    return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

int compare_text_tokens(const std::wstring& a, const std::wstring& b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const wchar_t ca = fold_ascii(a[i]);
        const wchar_t cb = fold_ascii(b[i]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

template <typename Entity>
void sort_list(std::list<std::shared_ptr<Entity>>& l, bool ascending, int (*compare)(const Entity&, const Entity&))
{
    // Sorting goes through a vector because std::sort needs random-access iterators; std::sort is
    // not stable, so equal entries may change order.
    std::vector<std::shared_ptr<Entity>> entries(l.begin(), l.end());
    // A null comparator skips sorting, which leaves only the reversal below for a descending
    // request.
    if (compare)
        std::sort(entries.begin(), entries.end(),
                  [compare](const std::shared_ptr<Entity>& a, const std::shared_ptr<Entity>& b) {
                      return compare(*a, *b) < 0;
                  });
    l.clear();
    // Descending reverses the whole sorted sequence, ties included, rather than negating the
    // comparator.
    if (ascending)
        l.insert(l.end(), entries.begin(), entries.end());
    else
        l.insert(l.end(), entries.rbegin(), entries.rend());
}

} // namespace

int compare_natural(const std::wstring& first, const std::wstring& second, bool descending_tokens)
{
    if (first.empty() || second.empty())
        return first.empty() == second.empty() ? 0 : (first.empty() ? -1 : 1);
    std::wstring a = first;
    std::wstring b = second;
    while (!a.empty() && !b.empty()) {
        int text_a = 1, text_b = 1;
        const std::wstring token_a = pop_natural_sort_token(a, text_a);
        const std::wstring token_b = pop_natural_sort_token(b, text_b);
        // When either token is text, both are compared as text, so a digit run set against a word
        // compares by character code: "10" against "a" gives -1 because '1' < 'a'.
        const int order = (text_a || text_b) ? compare_text_tokens(token_a, token_b)
                                             : compare_digit_runs(token_a, token_b);
        if (order != 0)
            return descending_tokens ? -order : order;
    }
    // The text with tokens left sorts first.
    if (a.empty() == b.empty())
        return 0;
    // Here `a` ran out of tokens while `b` still holds some, so `b` sorts first and 1 is returned.
    return a.empty() ? 1 : -1;
}

int compare_study_dates(const opened_study& a, const opened_study& b)
{
    const auto ra = a.get_record();
    const auto rb = b.get_record();
    bool decided = false;
    const int order = compare_presence(ra, rb, decided);
    return decided ? order : compare_dates(ra->study_date, rb->study_date);
}

int compare_accession_numbers(const opened_study& a, const opened_study& b)
{
    const auto ra = a.get_record();
    const auto rb = b.get_record();
    bool decided = false;
    const int order = compare_presence(ra, rb, decided);
    // sign() brings compare_natural down to -1, 0 or 1; accession numbers pass descending_tokens
    // true, series numbers false.
    return decided ? order : sign(compare_natural(ra->accession_number, rb->accession_number, true));
}

int compare_series_dates(const opened_series& a, const opened_series& b)
{
    const auto ra = a.get_record();
    const auto rb = b.get_record();
    bool decided = false;
    const int order = compare_presence(ra, rb, decided);
    return decided ? order : compare_dates(ra->series_date, rb->series_date);
}

int compare_series_numbers(const opened_series& a, const opened_series& b)
{
    const auto ra = a.get_record();
    const auto rb = b.get_record();
    bool decided = false;
    const int order = compare_presence(ra, rb, decided);
    return decided ? order : sign(compare_natural(ra->series_number, rb->series_number, false));
}

void sort_studies(std::list<std::shared_ptr<opened_study>>& l, int mode, bool ascending)
{
    if (l.size() < 2)
        return;
    using comparator = int(const opened_study&, const opened_study&);
    comparator* compare = nullptr;
    // Only the date and accession modes sort studies; any other mode returns without touching the
    // list, even when descending is asked.
    if (mode == sort_by_date)
        compare = &compare_study_dates;
    else if (mode == sort_by_accession_number)
        compare = &compare_accession_numbers;
    else
        return;
    sort_list(l, ascending, compare);
}

void sort_series(std::list<std::shared_ptr<opened_series>>& l, int mode, bool ascending)
{
    if (l.size() < 2)
        return;
    using comparator = int(const opened_series&, const opened_series&);
    comparator* compare = nullptr;
    if (mode == sort_by_date)
        compare = &compare_series_dates;
    else if (mode == sort_by_series_number)
        compare = &compare_series_numbers;
    // Unlike studies, an unknown mode reaches sort_list with a null comparator, so a descending
    // request still reverses the series.
    sort_list(l, ascending, compare);
}

void gather_patient_studies(const std::shared_ptr<application>& app, const std::shared_ptr<opened_patient>& p,
                            std::list<std::shared_ptr<opened_study>>& out, int mode)
{
    out.clear();
    if (!p)
        return;
    const auto source = p->get_source_node();
    const auto record = p->get_record();
    // The merge runs only with an application, a source node and that node's first flag set;
    // otherwise p sorts its own studies by mode.
    if (app && source && source->get_flag_a() != 0) {
        std::list<std::shared_ptr<opened_patient>> patients;
        app->get_opened_patients(patients);
        for (const auto& other : patients) {
            if (!other || other->get_source_node() != source)
                continue;
            const auto other_record = other->get_record();
            // Being p itself counts even without records, so p's studies are always gathered;
            // other patients match through their record header id.
            const bool same_id = other == p || (record && other_record &&
                                                other_record->header().id == record->header().id);
            if (same_id)
                other->get_studies(out, -1, true);
        }
        sort_studies(out, mode, true);
        return;
    }
    p->get_studies(out, mode, true);
}

} // namespace vemi
