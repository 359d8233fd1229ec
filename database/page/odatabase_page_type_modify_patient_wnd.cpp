/*
 * Drives the patient-correction dialog. on_init fills the captions and the patient's fields
 * through the shared patient-field helpers and disables the ID box. modify reads the three
 * person-name groups, checks their lengths and settles a character set, then sends "modify
 * patient" through the base send. The dialog-hosted subclass turns a click on the sex combo into a
 * popup menu built from sex_texts, and the chosen command goes back through choose_sex.
 */
#include "database/page/odatabase_page_type_modify_patient_wnd.h"

#include "core/managers/node.h"
#include "core/values/date_time.h"
#include "database/page/natural_compare.h"
#include "database/page/patient_fields.h"
#include "database/page/record_fields.h"
#include "db/items/records.h"
#include "db/preferences/property_map_base.h"
#include "dicom/dicom_charset.h"
#include "dicom/text/person_name.h"
#include "sources/connection_request_base.h"

#include <array>

namespace vemi {

odatabase_page_type_modify_patient_wnd::~odatabase_page_type_modify_patient_wnd() = default;

void odatabase_page_type_modify_patient_wnd::on_init()
{
    set_text(text("DB_EDIT_PATIENT_TITLE"));
    // One field_window binding serves both the label helper and the field helper below.
    const field_window w = fields();
    show_patient_labels(w);
    set_item_text(modify_button, text("GEN_MODIFY"));
    set_item_text(cancel_button, text("GEN_CANCEL"));
    if (const auto patient = std::dynamic_pointer_cast<db::patient_base>(get_record())) {
        set_item_text(pid_edit, patient->header().id);
        show_patient_fields(w, *patient);
    }
    // The ID is shown but disabled; modify sends the record's stored ID, not the box's text.
    enable_item(pid_edit, false);
    focus_item(alphabetic_first);
}

std::vector<std::wstring> odatabase_page_type_modify_patient_wnd::sex_texts() const
{
    return patient_sex_texts(this);
}

void odatabase_page_type_modify_patient_wnd::choose_sex(int command)
{
    choose_patient_sex(fields(), sex_texts(), command);
}

void odatabase_page_type_modify_patient_wnd::modify()
{
    const field_window w = fields();
    // The three groups are read in index order 0, 1, 2, which is also the order format_person_name
    // joins them in.
    person_name_group groups[3];
    read_person_name_items([this](int item) { return get_item_text(item); }, groups);
    // If the length check fails, nothing is sent and the dialog stays open.
    if (!check_person_name_lengths(w, groups))
        return;
    const auto patient = std::dynamic_pointer_cast<db::patient_base>(get_record());
    // The record's own character-set list is tried first; a record that is not a patient offers an
    // empty list.
    const dicom_charset* chosen =
        find_person_name_charset(get_application(), patient ? patient->charset : std::wstring(), groups);
    // The user is asked only when no listed set fits; a null result from the confirmation ends
    // modify without sending.
    if (!chosen)
        chosen = confirm_person_name_charset(w, groups);
    if (!chosen)
        return;

    const std::wstring charset_id = chosen->id;
    const auto n = get_source();
    // Without a live source or a patient record nothing is sent, even after a character set was
    // chosen.
    if (!n || !patient)
        return;
    const std::wstring name = format_person_name(groups[0], groups[1], groups[2]);
    // The combo's localised text is mapped back to the value sent as "sex".
    const std::wstring sex = patient_sex_from_text(this, get_item_text(sex_combo));
    const core::date_time birth = get_item_date_time(birth_date, birth_time);
    // With kind 0, send_with_ancestors would get an empty ancestor list and stop, so the patient's
    // keys are set here and the request goes through send itself; kind 0 is also the kind
    // take_reply expects back.
    send(
        L"modify patient",
        [&](connection_request_base& request) {
            auto& p = request.parameters();
            // fill runs again after a re-sign-in, so these values are captured once, before
            // sending, and reused unchanged on every attempt.
            p.set_string(L"source", n->get_source_uid());
            p.set_string(L"pid", patient->header().id);
            p.set_int64(L"pseq", patient->header().value);
            p.set_string(L"name", name);
            p.set_string(L"sex", sex);
            put_date_time(p, L"birthdate", birth);
            p.set_string(L"charset", charset_id);
        },
        "DB_EDIT_PATIENT_ERR_FAIL", L"patient", 0);
}

// ---- odatabase_page_type_modify_patient_wnd_mfc ----

odatabase_page_type_modify_patient_wnd_mfc::~odatabase_page_type_modify_patient_wnd_mfc() = default;

void odatabase_page_type_modify_patient_wnd_mfc::prepare(dial_database_page_type_modify_patient& d)
{
    // Only the sex combo reacts; a zero from track_combo_menu means no command was picked, and the
    // commands start at first_sex_command.
    d.on_combo_click = [this, &d](int index) {
        if (index != sex_combo)
            return;
        if (const int chosen = d.track_combo_menu(index, sex_texts(), first_sex_command))
            choose_sex(chosen);
    };
}

std::shared_ptr<odatabase_page_type_modify_wnd> create_modify_patient_wnd(
    const std::shared_ptr<application>& app, const std::shared_ptr<db::item_base<wchar_t>>& rec,
    const std::shared_ptr<node>& source, std::int32_t notify)
{
    return std::make_shared<odatabase_page_type_modify_patient_wnd_mfc>(app, rec, source, notify);
}

} // namespace vemi
