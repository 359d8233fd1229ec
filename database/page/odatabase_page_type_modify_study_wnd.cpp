/*
 * Runs the study-correction dialog and holds helpers the series window reuses. patient_charsets_of
 * finds the patient's character-set list above a record, and show_labels sets the shared caption,
 * labels and buttons. modify settles the three study texts in order against one working list. It
 * then sends them with the date and time, their character sets and the patient above the study.
 */
#include "database/page/odatabase_page_type_modify_study_wnd.h"

#include "core/managers/node.h"
#include "core/values/date_time.h"
#include "db/items/records.h"
#include "db/preferences/property_map_base.h"
#include "dicom/dicom_charset.h"
#include "sources/connection_request_base.h"

namespace vemi {

namespace item = modify_study_series_item;

odatabase_page_type_modify_study_wnd::~odatabase_page_type_modify_study_wnd() = default;

std::wstring patient_charsets_of(const std::shared_ptr<db::item_base<wchar_t>>& rec)
{
    // The walk starts at rec itself, so a patient record yields its own list; the first patient
    // met wins, and a chain with no patient yields an empty string.
    for (auto r = rec; r; r = r->get_parent())
        if (const auto patient = std::dynamic_pointer_cast<db::patient_base>(r))
            return patient->charset;
    return {};
}

void odatabase_page_type_modify_study_wnd::show_labels(const char* title_key,
                                                       std::initializer_list<const char*> label_keys)
{
    set_text(text(title_key));
    // The label keys are placed one item per key, from label_first onward.
    show_field_labels(fields(), item::label_first, label_keys);
    set_item_text(item::modify_button, text("GEN_MODIFY"));
    set_item_text(item::cancel_button, text("GEN_CANCEL"));
}

void odatabase_page_type_modify_study_wnd::on_init()
{
    show_labels("DB_EDIT_STUDY_TITLE", {"DB_EDIT_STUDY_STATIC_UID", "DB_EDIT_STUDY_STATIC_DATE",
                                        "DB_EDIT_STUDY_STATIC_TIME", "DB_EDIT_STUDY_STATIC_ID",
                                        "DB_EDIT_STUDY_STATIC_ACC", "DB_EDIT_STUDY_STATIC_DESC"});
    if (const auto study = std::dynamic_pointer_cast<db::study_base>(get_record())) {
        set_item_text(item::uid, study->header().id);
        show_study_fields(fields(), *study);
    }
    focus_item(item::field1);
}

void odatabase_page_type_modify_study_wnd::modify()
{
    const auto study = std::dynamic_pointer_cast<db::study_base>(get_record());
    // working is shared across the loop, so a set settled for the study ID is already on the list
    // when the accession number and description are settled.
    std::wstring working = patient_charsets_of(get_record());
    const field_window w = fields();
    std::wstring values[3];
    std::wstring ids[3];
    // Index 0 to 2 of study_text_rules names the item and rule for the study ID, accession number
    // and description, in the same order as values[0..2] sent below.
    for (int i = 0; i < 3; ++i) {
        values[i] = get_item_text(study_text_rules[i].item);
        // The first text that fails stops modify with nothing sent; ids[i] receives the set
        // settled for values[i].
        if (!settle_text_item(w, study_text_rules[i], values[i], ids[i], working))
            return;
    }
    // The study cast is checked only after every text is settled, so a record that is not a study
    // sends nothing.
    if (!study)
        return;
    const core::date_time when = get_item_date_time(item::date, item::time);
    send_with_ancestors(
        L"modify study", L"study uid", L"study seq",
        [&](property_map_base<wchar_t>& p) {
            put_date_time(p, L"study date", when);
            p.set_string(L"study id", values[0]);
            p.set_string(L"accnum", values[1]);
            p.set_string(L"description", values[2]);
            // Each pair names a per-field key and the set settled for that field, taken from ids
            // in the same order as values.
            put_charset_terms(p, L"charset",
                              {{L"charset study id", ids[0]}, {L"charset accnum", ids[1]},
                               {L"charset description", ids[2]}});
        },
        "DB_EDIT_STUDY_ERR_FAIL", L"study", 1);
}

std::shared_ptr<odatabase_page_type_modify_wnd> create_modify_study_wnd(
    const std::shared_ptr<application>& app, const std::shared_ptr<db::item_base<wchar_t>>& rec,
    const std::shared_ptr<node>& source, std::int32_t notify)
{
    return std::make_shared<odatabase_page_type_modify_study_wnd_mfc>(app, rec, source, notify);
}

} // namespace vemi
