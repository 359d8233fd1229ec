/*
 * Checks and shows the study and series fields, which share one set of items, and writes their
 * values into property maps. A text field is settled by its length, then by a character set: one
 * already among the working terms, or else one the user confirms. Each settled set is appended to
 * the working terms, so when fields are settled in turn, later fields prefer the sets that earlier
 * ones needed.
 */
#include "database/page/record_fields.h"

#include "core/text/text_utils.h"
#include "core/values/date_time.h"
#include "core/values/property_base.h"
#include "database/page/patient_fields.h"
#include "db/items/records.h"
#include "db/preferences/property_map_base.h"
#include "dicom/dicom_charset.h"
#include "dicom/text/dicom_charset_conversion.h"

#include <algorithm>

namespace vemi {

// Study ID and accession number allow 16 characters and the description 64. Each row names its
// item, its message keys and its confirmation line.
const text_field_rule study_text_rules[3] = {
    {study_series_fields::first_text, 16, "DB_EDIT_STUDY_ERR_ID", "DB_EDIT_STUDY_ERR_ID_INFO",
     "DB_EDIT_STUDY_CONFIRM_CHARSET", "DB_EDIT_STUDY_CONFIRM_CHARSET_INFO1"},
    {study_series_fields::second_text, 16, "DB_EDIT_STUDY_ERR_ACC", "DB_EDIT_STUDY_ERR_ACC_INFO",
     "DB_EDIT_STUDY_CONFIRM_CHARSET", "DB_EDIT_STUDY_CONFIRM_CHARSET_INFO2"},
    {study_series_fields::description, 64, "DB_EDIT_STUDY_ERR_DESC", "DB_EDIT_STUDY_ERR_DESC_INFO",
     "DB_EDIT_STUDY_CONFIRM_CHARSET", "DB_EDIT_STUDY_CONFIRM_CHARSET_INFO3"},
};

const text_field_rule series_description_rule{study_series_fields::description, 64, "DB_EDIT_SERIES_ERR_DESC",
                                              "DB_EDIT_SERIES_ERR_DESC_INFO", "DB_EDIT_SERIES_CONFIRM_CHARSET",
                                              "DB_EDIT_SERIES_CONFIRM_CHARSET_INFO1"};

bool settle_text_item(const field_window& w, const text_field_rule& rule, const std::wstring& value,
                      std::wstring& charset, std::wstring& working)
{
    // An empty value is accepted and leaves `charset` and `working` untouched.
    if (value.empty())
        return true;
    // The length counts wide characters, so a 17-character study ID fails before any set is
    // sought.
    if (value.size() > rule.longest) {
        w.tell(rule.error_key, rule.details_key);
        w.focus_item(rule.item);
        return false;
    }
    const dicom_charset* found = find_charset_for_text(w.app, value, working);
    if (!found)
        found = w.confirm_charset(w.text(rule.confirm_key), w.text(rule.confirm_line_key) + value, L"", L"", {value},
                                  find_any_charset_for_text(w.app, value));
    if (!found) {
        w.focus_item(rule.item);
        return false;
    }
    charset = found->id;
    add_charset_term(working, charset);
    return true;
}

bool is_code_string(const std::wstring& text)
{
    // Up to 16 characters of digits, capital letters, space and underscore: "CHEST_1" passes,
    // "chest" fails, and an empty text passes.
    if (text.size() > 16)
        return false;
    for (const wchar_t c : text)
        if (!((c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'Z') || c == L' ' || c == L'_'))
            return false;
    return true;
}

bool check_series_number_and_body_part(const field_window& w, int number_item, int body_part_item)
{
    const std::wstring number = w.get_item_text(number_item);
    // An empty number passes; otherwise it must be at most 12 characters and an integer. The
    // number is checked first, so only its message shows when both fields are wrong.
    if (!number.empty() && (number.size() > 12 || !is_integer(number))) {
        w.tell("DB_EDIT_SERIES_ERR_SRNUM", nullptr);
        w.focus_item(number_item);
        return false;
    }
    if (!is_code_string(w.get_item_text(body_part_item))) {
        w.tell("DB_EDIT_SERIES_ERR_BODY", "DB_EDIT_SERIES_ERR_BODY_INFO");
        w.focus_item(body_part_item);
        return false;
    }
    return true;
}

void show_study_fields(const field_window& w, const db::study_base& study)
{
    w.set_item_date_time(study_series_fields::date, study_series_fields::time, study.study_date);
    w.set_item_text(study_series_fields::first_text, study.study_id);
    w.set_item_text(study_series_fields::second_text, study.accession_number);
    w.set_item_text(study_series_fields::description, study.description);
}

void show_series_fields(const field_window& w, const db::series_base& series)
{
    w.set_item_date_time(study_series_fields::date, study_series_fields::time, series.series_date);
    // The study's text items are reused: the first holds the series number and the second the body
    // part.
    w.set_item_text(study_series_fields::first_text, series.series_number);
    w.set_item_text(study_series_fields::second_text, series.body_part);
    w.set_item_text(study_series_fields::description, series.description);
}

void put_charset_terms(property_map_base<wchar_t>& p, const wchar_t* joint_key,
                       std::initializer_list<std::pair<const wchar_t*, std::wstring>> fields)
{
    // `fields` must not be empty. When every term is equal, only the joint key is written: ("X",
    // "X") writes X under joint_key and under neither field key.
    const std::wstring& first = fields.begin()->second;
    if (std::all_of(fields.begin(), fields.end(), [&](const auto& f) { return f.second == first; })) {
        p.set_string(joint_key, first);
        return;
    }
    for (const auto& [key, term] : fields)
        p.set_string(key, term);
}

void put_date_time(property_map_base<wchar_t>& p, const wchar_t* key, const core::date_time& value)
{
    // Nothing is written when find_property answers no property.
    if (auto property = p.find_property(key, true, property_type::date_time))
        property->set_date_time(value);
}

void show_field_labels(const field_window& w, int first_item, std::initializer_list<const char*> keys)
{
    int item = first_item;
    for (const char* key : keys)
        w.set_item_text(item++, w.text(key));
}

} // namespace vemi
