#pragma once

// Rules for the patient fields that the modify windows and the attach
// wizard's create-patient page share.  GUI thread only.

#include "dicom/text/person_name.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vemi {

class application;
class base_wnd;
class dicom_charset;
struct field_window;
namespace db {
class patient_base;
}

// The items of the patient fields, alike on the modify-patient dialog and
// the wizard's create-patient page.
namespace patient_field {
enum item : int
{
    pid_label = 2,
    pid_edit = 3,
    alphabetic_heading = 5,
    alphabetic_first = 6,   // 6 to 10: family, given, middle, prefix, suffix
    ideographic_heading = 11,
    ideographic_first = 12, // 12 to 16
    phonetic_heading = 17,
    phonetic_first = 18,    // 18 to 22
    sex_label = 23,
    sex_combo = 24,
    birth_date_label = 25,
    birth_date = 26,
    birth_time_label = 27,
    birth_time = 28,
    row_label_first = 29,   // 29 to 33
};
// The sex menu's first command (46000 empty, 46001-46003 male, female,
// other).
inline constexpr int first_sex_command = 46000;
} // namespace patient_field

// The sex code of a localised sex text: "M", "F", "O", or empty for any
// other text (the empty one included).
std::wstring patient_sex_from_text(const base_wnd* window, const std::wstring& text);
// The fifteen name items by their text: items 6 to 10, 12 to 16 and 18 to
// 22 into the three groups, in component order family to suffix.
void read_person_name_items(const std::function<std::wstring(int)>& item_text, person_name_group (&groups)[3]);
// Appends `id` to a "\"-separated list of character-set identifiers unless
// the list holds it already; an empty id changes nothing.
void add_charset_term(std::wstring& list, const std::wstring& id);

// The labels of the patient fields (the ID, the three groups with their
// five rows, sex and birth).
void show_patient_labels(const field_window& w);
// The patient's three name groups, each split into its five components,
// its sex and its birth; the ID item is left as it is.
void show_patient_fields(const field_window& w, const db::patient_base& patient);
// The sex menu's texts: empty, then the localised male, female and other.
std::vector<std::wstring> patient_sex_texts(const base_wnd* window);
// A sex menu command: its text of `texts` becomes the sex item's text.
void choose_patient_sex(const field_window& w, const std::vector<std::wstring>& texts, int command);

// The PN limit of 64 characters a group; false after the message.
bool check_person_name_lengths(const field_window& w, const person_name_group (&groups)[3]);
// The first set of the "\"-separated `terms` that holds the name; the
// default set when none of the terms is a known set; null when none fits.
const dicom_charset* find_person_name_charset(const std::shared_ptr<application>& app, const std::wstring& terms,
                                              const person_name_group (&groups)[3]);
// The set the user confirms for the name; null when the confirmation ends
// without one (the focus on the first name item) or when the set cannot
// write the alphabetic group (after the message, the focus on the
// component).
const dicom_charset* confirm_person_name_charset(const field_window& w, const person_name_group (&groups)[3]);

} // namespace vemi
