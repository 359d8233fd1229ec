/*
 * Moves patient data between the shared patient items and the records, and checks a patient name
 * before it is saved. A name is three groups of five components, each group on a run of
 * consecutive items, so an item is its group's first item plus the component index. The checks run
 * in stages: lengths first, then a set taken from the existing terms, then a set the user
 * confirms, which must also be able to write the alphabetic group.
 */
#include "database/page/patient_fields.h"

#include "core/application.h"
#include "core/text/text_utils.h"
#include "core/values/date_time.h"
#include "database/page/natural_compare.h"
#include "database/page/record_fields.h"
#include "db/items/records.h"
#include "dicom/dicom_charset.h"
#include "dicom/dicom_manager.h"
#include "dicom/text/dicom_charset_conversion.h"

#include <algorithm>

namespace vemi {

std::wstring patient_sex_from_text(const base_wnd* window, const std::wstring& text)
{
    if (text.empty())
        return {};
    // Codes are tried in the order M, F, O, and the first whose localised text equals `text`
    // exactly wins.
    for (const wchar_t* code : {L"M", L"F", L"O"})
        if (localize_patient_sex(window, code) == text)
            return code;
    return {};
}

void read_person_name_items(const std::function<std::wstring(int)>& item_text, person_name_group (&groups)[3])
{
    const int firsts[] = {patient_field::alphabetic_first, patient_field::ideographic_first,
                          patient_field::phonetic_first};
    // The item is firsts[g] + c: the ideographic middle name (g 1, c 2) is item 12 + 2 = 14.
    for (int g = 0; g < 3; ++g)
        for (int c = 0; c < 5; ++c)
            groups[g][std::size_t(c)] = item_text(firsts[g] + c);
}

void add_charset_term(std::wstring& list, const std::wstring& id)
{
    if (id.empty())
        return;
    // Walks each "\"-separated entry, the last one ending at the list's end; for "A\B" and id "B"
    // the second pass compares positions 2 to 3 and returns without appending.
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t end = std::min(list.find(L'\\', start), list.size());
        if (list.compare(start, end - start, id) == 0 && !list.empty())
            return;
        start = end + 1;
    }
    // The separator goes in only between entries, so adding "A" to an empty list gives "A", not
    // "\A".
    if (!list.empty())
        list += L'\\';
    list += id;
}

void show_patient_labels(const field_window& w)
{
    using namespace patient_field;
    show_field_labels(w, pid_label, {"DB_EDIT_PATIENT_STATIC_PID"});
    show_field_labels(w, alphabetic_heading, {"DB_EDIT_PATIENT_STATIC_GRP1"});
    show_field_labels(w, ideographic_heading, {"DB_EDIT_PATIENT_STATIC_GRP2"});
    show_field_labels(w, phonetic_heading, {"DB_EDIT_PATIENT_STATIC_GRP3"});
    show_field_labels(w, sex_label, {"DB_EDIT_PATIENT_STATIC_SEX"});
    show_field_labels(w, birth_date_label, {"DB_EDIT_PATIENT_STATIC_BIRTHDATE"});
    show_field_labels(w, birth_time_label, {"DB_EDIT_PATIENT_STATIC_BIRTHTIME"});
    show_field_labels(w, row_label_first,
                      {"DB_EDIT_PATIENT_STATIC_FAMILY", "DB_EDIT_PATIENT_STATIC_GIVEN", "DB_EDIT_PATIENT_STATIC_MIDDLE",
                       "DB_EDIT_PATIENT_STATIC_PREFIX", "DB_EDIT_PATIENT_STATIC_SUFFIX"});
}

void show_patient_fields(const field_window& w, const db::patient_base& patient)
{
    using namespace patient_field;
    const std::wstring* groups[] = {&patient.name_alphabetic, &patient.name_ideographic, &patient.name_phonetic};
    const int firsts[] = {alphabetic_first, ideographic_first, phonetic_first};
    for (int g = 0; g < 3; ++g) {
        person_name_group parts;
        split_person_name_group(*groups[g], parts);
        for (int c = 0; c < 5; ++c)
            w.set_item_text(firsts[g] + c, parts[std::size_t(c)]);
    }
    w.set_item_date_time(birth_date, birth_time, patient.birth_date);
    // The sex item shows the localised text of the stored code, the form patient_sex_from_text
    // turns back into a code.
    w.set_item_text(sex_combo, localize_patient_sex(w.window, patient.sex));
}

std::vector<std::wstring> patient_sex_texts(const base_wnd* window)
{
    return {L"", localize_patient_sex(window, L"M"), localize_patient_sex(window, L"F"),
            localize_patient_sex(window, L"O")};
}

void choose_patient_sex(const field_window& w, const std::vector<std::wstring>& texts, int command)
{
    // Command 46002 gives index 2, the female text when `texts` comes from patient_sex_texts;
    // commands outside the list change nothing.
    const int index = command - patient_field::first_sex_command;
    if (index >= 0 && index < int(texts.size()))
        w.set_item_text(patient_field::sex_combo, texts[std::size_t(index)]);
}

bool check_person_name_lengths(const field_window& w, const person_name_group (&groups)[3])
{
    int long_group = 0;
    if (check_person_name_length(groups[0], groups[1], groups[2], &long_group))
        return true;
    const char* details[] = {"DB_EDIT_PATIENT_ERR_NAME_GRP1", "DB_EDIT_PATIENT_ERR_NAME_GRP2",
                             "DB_EDIT_PATIENT_ERR_NAME_GRP3"};
    // The reported group is clamped to 0..2, so it always picks one of the three detail keys.
    w.tell("DB_EDIT_PATIENT_ERR_NAME", details[std::clamp(long_group, 0, 2)]);
    return false;
}

const dicom_charset* find_person_name_charset(const std::shared_ptr<application>& app, const std::wstring& terms,
                                              const person_name_group (&groups)[3])
{
    const auto manager = app ? app->get_dicom_manager() : nullptr;
    if (!manager)
        return nullptr;
    const auto fits = [&](const dicom_charset* cs) {
        int g = 0, c = 0;
        return cs && check_person_name_charset(app, cs, groups, &g, &c) == person_name_charset_valid;
    };
    // Terms naming no known set are skipped, and a known set that cannot hold the name does not
    // stop the search. The default set is tried only when no term was known, so "A\B" with A known
    // but unfit and B unknown answers null.
    bool known = false;
    for (const std::wstring& term : split_wstring(terms, L"\\")) {
        const dicom_charset* cs = manager->find_charset(term);
        if (!cs)
            continue;
        known = true;
        if (fits(cs))
            return cs;
    }
    if (!known && fits(manager->get_default_charset()))
        return manager->get_default_charset();
    return nullptr;
}

const dicom_charset* confirm_person_name_charset(const field_window& w, const person_name_group (&groups)[3])
{
    const std::wstring formatted[] = {format_person_name_group(groups[0]), format_person_name_group(groups[1]),
                                      format_person_name_group(groups[2])};
    // All three formatted groups go to the confirmation, with the set find_any_charset_for_texts
    // answers for them as its proposal.
    const std::list<std::wstring> texts(std::begin(formatted), std::end(formatted));
    const dicom_charset* chosen =
        w.confirm_charset(w.text("DB_EDIT_PATIENT_CONFIRM_CHARSET"),
                          w.text("DB_EDIT_PATIENT_CONFIRM_CHARSET_INFO1") + formatted[0],
                          w.text("DB_EDIT_PATIENT_CONFIRM_CHARSET_INFO2") + formatted[1],
                          w.text("DB_EDIT_PATIENT_CONFIRM_CHARSET_INFO3") + formatted[2], texts,
                          find_any_charset_for_texts(w.app, texts));
    if (!chosen) {
        w.focus_item(patient_field::alphabetic_first);
        return nullptr;
    }
    const auto manager = w.app ? w.app->get_dicom_manager() : nullptr;
    int g = 0, c = 0;
    // The chosen set is looked up again by its id when there is a manager. The reported component
    // moves the focus, so component 1 focuses item 7.
    if (check_person_name_charset(w.app, manager ? manager->find_charset(chosen->id) : chosen, groups, &g, &c) ==
        person_name_needs_multibyte_alphabetic) {
        // Only the alphabetic group is tested for this.
        w.tell("DB_EDIT_PATIENT_ERR_NAME", "DB_EDIT_PATIENT_CHARSET_ERR");
        w.focus_item(patient_field::alphabetic_first + std::clamp(c, 0, 4));
        return nullptr;
    }
    return chosen;
}

} // namespace vemi
