#pragma once

// Rules for the patient fields that the modify windows and the attach
// wizard's create-patient page share.  GUI thread only.

#include "dicom/text/person_name.h"

#include <functional>
#include <string>

namespace vemi {

class base_wnd;

// The sex code of a localised sex text: "M", "F", "O", or empty for any
// other text (the empty one included).
std::wstring patient_sex_from_text(const base_wnd* window, const std::wstring& text);
// The fifteen name items by their text: items 6 to 10, 12 to 16 and 18 to
// 22 into the three groups, in component order family to suffix.
void read_person_name_items(const std::function<std::wstring(int)>& item_text, person_name_group (&groups)[3]);
// Appends `id` to a "\"-separated list of character-set identifiers unless
// the list holds it already; an empty id changes nothing.
void add_charset_term(std::wstring& list, const std::wstring& id);

} // namespace vemi
