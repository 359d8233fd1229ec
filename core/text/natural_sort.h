#pragma once

// The token splitter behind natural ("human") ordering of texts such as
// series or accession numbers: "A10b" splits into "A", "10", "b".  Stateless
// and re-entrant.

#include <string>

namespace vemi {

// Removes the leading token from `text` and returns it: a maximal run of the
// characters "0" to "9", or a maximal run of any other characters.
// `is_text` becomes 0 for a digit run and 1 otherwise.  An empty text gives
// an empty token (and `is_text` 1).
std::wstring pop_natural_sort_token(std::wstring& text, int& is_text);

// Compares two digit runs (each only "0" to "9", any length) by the numbers
// they write: -1, 0 or 1.  Leading zeros do not count; no length overflows.
int compare_digit_runs(const std::wstring& a, const std::wstring& b);

} // namespace vemi
