#pragma once

// Natural ("human") ordering of identifier texts for the list columns of the
// database page (IM2 before IM10), and the word for a patient's sex code.
// Stateless; GUI thread of the calling window.

#include <memory>
#include <string>

namespace vemi {

class base_wnd;

// Orders `a` and `b` token by token: digit runs (0-9 only) by their value
// read as a signed 64-bit number that saturates at its maximum; other runs,
// and a digit run against a text run, unit by unit with only A-Z folded to
// lower case (a prefix orders first).  `ascending` 0 reverses the token
// order.  An empty text, and the text with units left when the other is
// used up, order first in both directions.  Only the sign counts.  The
// caller's texts are not changed.
int natural_compare(const std::wstring& a, const std::wstring& b, int ascending);

// The localised word for a sex code compared as a whole text: "M" male,
// "F" female, "O" other; any other code, or a key the window's language
// lacks, gives an empty text.
std::wstring localize_patient_sex(const std::shared_ptr<base_wnd>& window, const std::wstring& sex);
std::wstring localize_patient_sex(const base_wnd* window, const std::wstring& sex);

} // namespace vemi
