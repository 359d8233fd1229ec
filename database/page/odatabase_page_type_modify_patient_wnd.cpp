#include "database/page/odatabase_page_type_modify_patient_wnd.h"

#include "core/managers/node.h"
#include "core/values/date_time.h"
#include "core/values/property_base.h"
#include "database/page/natural_compare.h"
#include "database/page/patient_fields.h"
#include "db/items/records.h"
#include "db/preferences/property_map_base.h"
#include "dicom/dicom_charset.h"
#include "dicom/dicom_manager.h"
#include "dicom/text/dicom_charset_conversion.h"
#include "dicom/text/person_name.h"
#include "sources/connection_request_base.h"

#include <algorithm>
#include <array>

namespace vemi {

odatabase_page_type_modify_patient_wnd::~odatabase_page_type_modify_patient_wnd() = default;

namespace {

// "\"-separated identifiers.
std::vector<std::wstring> split_charsets(const std::wstring& list)
{
    std::vector<std::wstring> out;
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t end = std::min(list.find(L'\\', start), list.size());
        out.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

} // namespace

void odatabase_page_type_modify_patient_wnd::on_init()
{
    set_text(text("DB_EDIT_PATIENT_TITLE"));
    set_item_text(pid_label, text("DB_EDIT_PATIENT_STATIC_PID"));
    set_item_text(alphabetic_heading, text("DB_EDIT_PATIENT_STATIC_GRP1"));
    set_item_text(ideographic_heading, text("DB_EDIT_PATIENT_STATIC_GRP2"));
    set_item_text(phonetic_heading, text("DB_EDIT_PATIENT_STATIC_GRP3"));
    set_item_text(sex_label, text("DB_EDIT_PATIENT_STATIC_SEX"));
    set_item_text(birth_date_label, text("DB_EDIT_PATIENT_STATIC_BIRTHDATE"));
    set_item_text(birth_time_label, text("DB_EDIT_PATIENT_STATIC_BIRTHTIME"));
    const char* rows[] = {"DB_EDIT_PATIENT_STATIC_FAMILY", "DB_EDIT_PATIENT_STATIC_GIVEN",
                          "DB_EDIT_PATIENT_STATIC_MIDDLE", "DB_EDIT_PATIENT_STATIC_PREFIX",
                          "DB_EDIT_PATIENT_STATIC_SUFFIX"};
    for (int i = 0; i < 5; ++i)
        set_item_text(row_label_first + i, text(rows[i]));
    set_item_text(modify_button, text("GEN_MODIFY"));
    set_item_text(cancel_button, text("GEN_CANCEL"));
    if (const auto patient = std::dynamic_pointer_cast<db::patient_base>(get_record())) {
        set_item_text(pid_edit, patient->header().id);
        const std::wstring* groups[] = {&patient->name_alphabetic, &patient->name_ideographic,
                                        &patient->name_phonetic};
        const int firsts[] = {alphabetic_first, ideographic_first, phonetic_first};
        for (int g = 0; g < 3; ++g) {
            person_name_group parts;
            split_person_name_group(*groups[g], parts);
            for (int c = 0; c < 5; ++c)
                set_item_text(firsts[g] + c, parts[std::size_t(c)]);
        }
        set_item_date_time(birth_date, birth_time, patient->birth_date);
        set_item_text(sex_combo, localize_patient_sex(this, patient->sex));
    }
    enable_item(pid_edit, false);
    focus_item(alphabetic_first);
}

std::vector<std::wstring> odatabase_page_type_modify_patient_wnd::sex_texts() const
{
    return {L"", text("GEN_SEX_MALE"), text("GEN_SEX_FEMALE"), text("GEN_SEX_OTHER")};
}

void odatabase_page_type_modify_patient_wnd::choose_sex(int command)
{
    const auto texts = sex_texts();
    const int index = command - first_sex_command;
    if (index >= 0 && index < int(texts.size()))
        set_item_text(sex_combo, texts[std::size_t(index)]);
}

void odatabase_page_type_modify_patient_wnd::modify()
{
    person_name_group groups[3];
    read_person_name_items([this](int item) { return get_item_text(item); }, groups);

    int long_group = 0;
    if (!check_person_name_length(groups[0], groups[1], groups[2], &long_group)) {
        const char* details[] = {"DB_EDIT_PATIENT_ERR_NAME_GRP1", "DB_EDIT_PATIENT_ERR_NAME_GRP2",
                                 "DB_EDIT_PATIENT_ERR_NAME_GRP3"};
        tell("DB_EDIT_PATIENT_ERR_NAME", details[std::clamp(long_group, 0, 2)]);
        return;
    }

    const auto& app = get_application();
    const auto manager = app ? app->get_dicom_manager() : nullptr;
    const auto patient = std::dynamic_pointer_cast<db::patient_base>(get_record());
    const dicom_charset* chosen = nullptr;
    if (manager) {
        bool known = false;
        for (const std::wstring& id : split_charsets(patient ? patient->charset : std::wstring())) {
            const dicom_charset* cs = id.empty() ? nullptr : manager->find_charset(id);
            if (!cs)
                continue;
            known = true;
            int g = 0, c = 0;
            if (check_person_name_charset(app, cs, groups, &g, &c) == person_name_charset_valid) {
                chosen = cs;
                break;
            }
        }
        if (!known) {
            const dicom_charset* cs = manager->get_default_charset();
            int g = 0, c = 0;
            if (cs && check_person_name_charset(app, cs, groups, &g, &c) == person_name_charset_valid)
                chosen = cs;
        }
    }

    if (!chosen) {
        const std::wstring formatted[] = {format_person_name_group(groups[0]), format_person_name_group(groups[1]),
                                          format_person_name_group(groups[2])};
        const std::list<std::wstring> texts(std::begin(formatted), std::end(formatted));
        chosen = confirm_charset(text("DB_EDIT_PATIENT_CONFIRM_CHARSET"),
                                 text("DB_EDIT_PATIENT_CONFIRM_CHARSET_INFO1") + formatted[0],
                                 text("DB_EDIT_PATIENT_CONFIRM_CHARSET_INFO2") + formatted[1],
                                 text("DB_EDIT_PATIENT_CONFIRM_CHARSET_INFO3") + formatted[2], texts,
                                 find_any_charset_for_texts(app, texts));
        if (!chosen) {
            focus_item(alphabetic_first);
            return;
        }
        const dicom_charset* again = manager ? manager->find_charset(chosen->id) : chosen;
        int g = 0, c = 0;
        if (check_person_name_charset(app, again, groups, &g, &c) == person_name_needs_multibyte_alphabetic) {
            tell("DB_EDIT_PATIENT_ERR_NAME", "DB_EDIT_PATIENT_CHARSET_ERR");
            focus_item(alphabetic_first + std::clamp(c, 0, 4));
            return;
        }
    }

    const std::wstring charset_id = chosen->id;
    const auto n = get_source();
    if (!n || !patient)
        return;
    const std::wstring name = format_person_name(groups[0], groups[1], groups[2]);
    const std::wstring sex = patient_sex_from_text(this, get_item_text(sex_combo));
    const core::date_time birth = get_item_date_time(birth_date, birth_time);
    send(
        L"modify patient",
        [&](connection_request_base& request) {
            auto& p = request.parameters();
            p.set_string(L"source", n->get_source_uid());
            p.set_string(L"pid", patient->header().id);
            p.set_int64(L"pseq", patient->header().value);
            p.set_string(L"name", name);
            p.set_string(L"sex", sex);
            if (auto date = p.find_property(L"birthdate", true, property_type::date_time))
                date->set_date_time(birth);
            p.set_string(L"charset", charset_id);
        },
        "DB_EDIT_PATIENT_ERR_FAIL", L"patient", 0);
}

// ---- odatabase_page_type_modify_patient_wnd_mfc ----

odatabase_page_type_modify_patient_wnd_mfc::~odatabase_page_type_modify_patient_wnd_mfc() = default;

void odatabase_page_type_modify_patient_wnd_mfc::prepare(dial_database_page_type_modify_patient& d)
{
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
