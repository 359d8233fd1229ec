#pragma once

// Orders of opened studies and series.  GUI thread (the entities have no
// lock).

#include <list>
#include <memory>
#include <string>

namespace vemi {

class application;
class opened_patient;
class opened_series;
class opened_study;

// Sort modes.  Studies: 0 date and time, 1 accession number; series: 0 date
// and time, 2 series number.  Any other mode (callers use -1) compares
// nothing.
inline constexpr int sort_by_date = 0;
inline constexpr int sort_by_accession_number = 1;
inline constexpr int sort_by_series_number = 2;

// The comparators: negative when `a` sorts before `b`, 0 when equal,
// positive after.  An entity without a record sorts before one with a
// record; two without are equal.
int compare_study_dates(const opened_study& a, const opened_study& b);
int compare_accession_numbers(const opened_study& a, const opened_study& b);
int compare_series_dates(const opened_series& a, const opened_series& b);
int compare_series_numbers(const opened_series& a, const opened_series& b);

// Natural order of two texts: an empty text first; then token by token
// (pop_natural_sort_token), digit runs by value (of any length), other runs
// case-insensitively for ASCII letters; a text with tokens left sorts first.
// `descending_tokens` reverses the token comparison only (accession numbers).
int compare_natural(const std::wstring& a, const std::wstring& b, bool descending_tokens);

// Sort `l` in place by the mode's comparator (ties in no fixed order),
// ascending or descending.  Lists under two entries are left alone.  An
// unknown mode leaves studies as they are; series keep their order, or are
// reversed when `ascending` is false.
void sort_studies(std::list<std::shared_ptr<opened_study>>& l, int mode, bool ascending);
void sort_series(std::list<std::shared_ptr<opened_series>>& l, int mode, bool ascending);

// Empties `out` and fills it with the studies of `p` sorted by `mode`,
// ascending.  When p's source node has its first flag set, the studies of
// every opened patient of `app` from the same node with the same patient ID
// are gathered (p's own included) before sorting.
void gather_patient_studies(const std::shared_ptr<application>& app, const std::shared_ptr<opened_patient>& p,
                            std::list<std::shared_ptr<opened_study>>& out, int mode);

} // namespace vemi
