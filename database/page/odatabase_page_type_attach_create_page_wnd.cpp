#include "database/page/odatabase_page_type_attach_create_page_wnd.h"

#include "core/application.h"
#include "core/managers/node.h"
#include "core/text/text_utils.h"
#include "core/values/property_base.h"
#include "database/page/natural_compare.h"
#include "database/page/odatabase_page_type_attach_main_wnd.h"
#include "database/page/patient_fields.h"
#include "database/page/source_request_messages.h"
#include "db/items/records.h"
#include "db/preferences/property_map_base.h"
#include "dicom/dicom_charset.h"
#include "dicom/dicom_manager.h"
#include "dicom/text/dicom_charset_conversion.h"
#include "dicom/text/person_name.h"
#include "sources/connection_request_base.h"
#include "sources/connection_response_base.h"

#include <algorithm>

namespace vemi {

namespace {

// "\"-separated identifiers, empty ones dropped.
std::vector<std::wstring> split_terms(const std::wstring& list)
{
    std::vector<std::wstring> out;
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t end = std::min(list.find(L'\\', start), list.size());
        if (end > start)
            out.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

bool same_birth(const core::date_time& a, const core::date_time& b)
{
    int y = 0, m = 0, d = 0;
    const bool da = a.get_date(y, m, d), db = b.get_date(y, m, d);
    if (!da || !db)
        return da == db;
    int h = 0, mi = 0, s = 0;
    const bool ta = a.get_time(h, mi, s), tb = b.get_time(h, mi, s);
    return ta == tb && a.format(1) == b.format(1);
}

} // namespace

// ---- shared ----

odatabase_page_type_attach_create_page_wnd::~odatabase_page_type_attach_create_page_wnd() = default;

void odatabase_page_type_attach_create_page_wnd::set_item_date_time(int date_item, int time_item,
                                                                    const core::date_time& value)
{
    show_date_time(value, date_item, time_item, [this](int item, const core::date_time* shown) {
        set_item_has_value(item, shown ? 1 : 0);
        if (shown)
            set_item_value(item, *shown);
    });
}

core::date_time odatabase_page_type_attach_create_page_wnd::get_item_date_time(int date_item, int time_item)
{
    const bool has_date = get_item_has_value(date_item) == 1;
    const bool has_time = has_date && get_item_has_value(time_item) == 1;
    return join_date_time(has_date, has_date ? get_item_value(date_item) : core::date_time(), has_time,
                          has_time ? get_item_value(time_item) : core::date_time());
}

std::shared_ptr<db::patient_base> odatabase_page_type_attach_create_page_wnd::first_patient() const
{
    const auto w = wizard();
    return w && !w->chains().empty() ? std::dynamic_pointer_cast<db::patient_base>(w->chains().front()) : nullptr;
}

std::shared_ptr<db::study_base> odatabase_page_type_attach_create_page_wnd::first_study() const
{
    const auto p = first_patient();
    return p && !p->children().empty() ? std::dynamic_pointer_cast<db::study_base>(p->children().front()) : nullptr;
}

std::shared_ptr<db::series_base> odatabase_page_type_attach_create_page_wnd::first_series() const
{
    const auto s = first_study();
    return s && !s->children().empty() ? std::dynamic_pointer_cast<db::series_base>(s->children().front()) : nullptr;
}

bool odatabase_page_type_attach_create_page_wnd::check_text_item(const text_rule& rule, std::wstring& accepted,
                                                                 std::wstring& charset, std::wstring& working)
{
    const std::wstring t = get_item_text(rule.item);
    if (t == accepted) {
        add_charset_term(working, charset);
        return true;
    }
    charset.clear();
    if (!t.empty()) {
        if (t.size() > rule.longest) {
            ask(text(rule.error_key), text(rule.details_key), L"OK", L"");
            focus_item(rule.item);
            return false;
        }
        const auto& app = get_application();
        const dicom_charset* found = find_charset_for_text(app, t, working);
        if (!found) {
            found = confirm_charset(text(rule.confirm_key), text(rule.confirm_line_key) + t, L"", L"", {t},
                                    find_any_charset_for_text(app, t));
            if (!found) {
                focus_item(rule.item);
                return false;
            }
        }
        charset = found->id;
        add_charset_term(working, charset);
    }
    accepted = t;
    return true;
}

// ---- create patient ----

odatabase_page_type_attach_create_patient_wnd::~odatabase_page_type_attach_create_patient_wnd() = default;

void odatabase_page_type_attach_create_patient_wnd::on_init()
{
    set_item_text(title, text("DB_EDIT_ATTACH_CREATE_PATIENT_STATIC_TITLE"));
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
    prefill();
}

void odatabase_page_type_attach_create_patient_wnd::on_shown()
{
    focus_item(pid_edit);
}

void odatabase_page_type_attach_create_patient_wnd::prefill()
{
    const auto patient = first_patient();
    if (!patient)
        return;
    patient_charset = patient->charset;
    const std::wstring* groups[] = {&patient->name_alphabetic, &patient->name_ideographic, &patient->name_phonetic};
    const int firsts[] = {alphabetic_first, ideographic_first, phonetic_first};
    for (int g = 0; g < 3; ++g) {
        person_name_group parts;
        split_person_name_group(*groups[g], parts);
        for (int c = 0; c < 5; ++c)
            set_item_text(firsts[g] + c, parts[std::size_t(c)]);
    }
    set_item_text(sex_combo, localize_patient_sex(this, patient->sex));
    set_item_date_time(birth_date, birth_time, patient->birth_date);
}

std::vector<std::wstring> odatabase_page_type_attach_create_patient_wnd::sex_texts() const
{
    return {L"", localize_patient_sex(this, L"M"), localize_patient_sex(this, L"F"), localize_patient_sex(this, L"O")};
}

void odatabase_page_type_attach_create_patient_wnd::choose_sex(int command)
{
    const auto texts = sex_texts();
    const int index = command - first_sex_command;
    if (index >= 0 && index < int(texts.size()))
        set_item_text(sex_combo, texts[std::size_t(index)]);
}

bool odatabase_page_type_attach_create_patient_wnd::check_values()
{
    const auto& app = get_application();
    std::wstring working = patient_charset;

    // 1. The patient ID.
    const std::wstring id = get_item_text(pid_edit);
    if (id != m_validated_id) {
        id_term.clear();
        if (!id.empty()) {
            if (id.size() > 64) {
                ask(text("DB_EDIT_ATTACH_CREATE_PATIENT_ERR_PID"), text("DB_EDIT_ATTACH_CREATE_PATIENT_ERR_PID_INFO"),
                    L"OK", L"");
                focus_item(pid_edit);
                return false;
            }
            const dicom_charset* found = find_charset_for_text(app, id, working);
            if (!found) {
                found = confirm_charset(text("DB_EDIT_ATTACH_CREATE_PATIENT_CHARSET_PID"),
                                        text("DB_EDIT_ATTACH_CREATE_PATIENT_CHARSET_PID_INFO") + id, L"", L"", {id},
                                        find_any_charset_for_text(app, id));
                if (!found) {
                    focus_item(pid_edit);
                    return false;
                }
            }
            id_term = found->id;
            add_charset_term(working, id_term);
        }
        m_validated_id = id;
    } else {
        add_charset_term(working, id_term);
    }

    // 2. The name.
    person_name_group groups[3];
    read_person_name_items([this](int item) { return get_item_text(item); }, groups);
    const std::wstring joined[] = {format_person_name_group(groups[0]), format_person_name_group(groups[1]),
                                   format_person_name_group(groups[2])};
    const std::wstring name = join_person_name_groups(joined[0], joined[1], joined[2]);
    if (name != m_validated_name) {
        name_term.clear();
        int long_group = 0;
        if (!check_person_name_length(groups[0], groups[1], groups[2], &long_group)) {
            const char* details[] = {"DB_EDIT_PATIENT_ERR_NAME_GRP1", "DB_EDIT_PATIENT_ERR_NAME_GRP2",
                                     "DB_EDIT_PATIENT_ERR_NAME_GRP3"};
            ask(text("DB_EDIT_PATIENT_ERR_NAME"), text(details[std::clamp(long_group, 0, 2)]), L"OK", L"");
            return false;
        }
        const auto manager = app ? app->get_dicom_manager() : nullptr;
        bool known = false;
        for (const std::wstring& term : split_terms(working)) {
            const dicom_charset* cs = manager ? manager->find_charset(term) : nullptr;
            if (!cs)
                continue;
            known = true;
            int g = 0, c = 0;
            if (check_person_name_charset(app, cs, groups, &g, &c) == person_name_charset_valid) {
                name_term = cs->id;
                break;
            }
        }
        if (!known && name_term.empty() && manager) {
            const dicom_charset* cs = manager->get_default_charset();
            int g = 0, c = 0;
            if (cs && check_person_name_charset(app, cs, groups, &g, &c) == person_name_charset_valid)
                name_term = cs->id;
        }
        if (name_term.empty()) {
            const std::list<std::wstring> values(std::begin(joined), std::end(joined));
            const dicom_charset* chosen =
                confirm_charset(text("DB_EDIT_PATIENT_CONFIRM_CHARSET"),
                                text("DB_EDIT_PATIENT_CONFIRM_CHARSET_INFO1") + joined[0],
                                text("DB_EDIT_PATIENT_CONFIRM_CHARSET_INFO2") + joined[1],
                                text("DB_EDIT_PATIENT_CONFIRM_CHARSET_INFO3") + joined[2], values,
                                find_any_charset_for_texts(app, values));
            if (!chosen) {
                focus_item(alphabetic_first);
                return false;
            }
            name_term = chosen->id;
            add_charset_term(working, name_term);
        }
        if (const dicom_charset* settled = manager ? manager->find_charset(name_term) : nullptr) {
            int g = 0, c = 0;
            if (check_person_name_charset(app, settled, groups, &g, &c) == person_name_needs_multibyte_alphabetic) {
                ask(text("DB_EDIT_PATIENT_ERR_NAME"), text("DB_EDIT_PATIENT_CHARSET_ERR"), L"OK", L"");
                const int firsts[] = {alphabetic_first, ideographic_first, phonetic_first};
                focus_item(firsts[std::clamp(g, 0, 2)] + std::clamp(c, 0, 4));
                name_term.clear();
                return false;
            }
        }
        m_validated_name = name;
    } else {
        add_charset_term(working, name_term);
    }

    // 3. An ID is needed.
    if (get_item_text(pid_edit).empty()) {
        ask(text("DB_EDIT_ATTACH_CREATE_PATIENT_ERR_PID_UNDEF"), L"", L"OK", L"");
        focus_item(pid_edit);
        return false;
    }
    return check_patient_exists();
}

bool odatabase_page_type_attach_create_patient_wnd::check_patient_exists()
{
    const std::wstring id = get_item_text(pid_edit);
    person_name_group groups[3];
    read_person_name_items([this](int item) { return get_item_text(item); }, groups);
    const std::wstring name = join_person_name_groups(
        format_person_name_group(groups[0]), format_person_name_group(groups[1]), format_person_name_group(groups[2]));
    const core::date_time birth = get_item_date_time(birth_date, birth_time);
    const std::wstring sex = patient_sex_from_text(this, get_item_text(sex_combo));
    if (m_checked && id == m_checked_id && sex == m_checked_sex && name == m_checked_name &&
        same_birth(birth, m_checked_birth))
        return true;

    const auto w = wizard();
    const auto n = w ? w->source() : nullptr;
    responses answers;
    if (!exchange(
            n, L"get study",
            [&](connection_request_base& request) {
                auto& p = request.parameters();
                p.set_char(L"study root", 1);
                p.set_string(L"source", n->get_source_uid());
                p.set_string(L"pid", id);
            },
            text("DB_EDIT_ATTACH_CREATE_PATIENT_ERR_CHECK_EXIST"), answers))
        return false;
    std::vector<std::shared_ptr<db::patient_base>> found;
    for (const auto& response : answers) {
        if (!response)
            continue;
        int error = 0;
        const auto value = response->parameters().get_custom_value(L"patient", error);
        const auto patient = std::dynamic_pointer_cast<db::patient_base>(value ? db::read_entity_record(value) : nullptr);
        if (!patient || patient->kind() != 0)
            continue;
        if (std::none_of(found.begin(), found.end(),
                         [&](const auto& p) { return p->header().value == patient->header().value; }))
            found.push_back(patient);
    }
    for (const auto& p : found) {
        person_name_group theirs[3];
        parse_person_name(join_person_name_groups(p->name_alphabetic, p->name_ideographic, p->name_phonetic),
                          theirs[0], theirs[1], theirs[2]);
        if (p->header().id == id && person_names_equal(theirs, groups) && p->sex == sex &&
            same_birth(p->birth_date, birth)) {
            ask(text("DB_EDIT_ATTACH_CREATE_PATIENT_ERR_EXIST"), L"", L"OK", L"");
            return false;
        }
    }
    m_checked = true;
    m_checked_id = id;
    m_checked_name = name;
    m_checked_sex = sex;
    m_checked_birth = birth;
    return true;
}

// ---- create study ----

odatabase_page_type_attach_create_study_wnd::~odatabase_page_type_attach_create_study_wnd() = default;

void odatabase_page_type_attach_create_study_wnd::on_init()
{
    const char* labels[] = {"DB_EDIT_ATTACH_CREATE_STUDY_STATIC_TITLE", "DB_EDIT_STUDY_STATIC_DATE",
                            "DB_EDIT_STUDY_STATIC_TIME", "DB_EDIT_STUDY_STATIC_ID", "DB_EDIT_STUDY_STATIC_ACC",
                            "DB_EDIT_STUDY_STATIC_DESC"};
    for (int i = 0; i < 6; ++i)
        set_item_text(title + i, text(labels[i]));
    const auto study = first_study();
    if (!study)
        return;
    // Studies carry no character-set list of their own: the patient's holds.
    if (const auto patient = first_patient())
        record_charsets = patient->charset;
    set_item_date_time(date_item, time_item, study->study_date);
    set_item_text(study_id_item, study->study_id);
    set_item_text(accession_item, study->accession_number);
    set_item_text(description_item, study->description);
}

bool odatabase_page_type_attach_create_study_wnd::check_values()
{
    std::wstring working = record_charsets;
    const text_rule rules[] = {
        {study_id_item, 16, "DB_EDIT_STUDY_ERR_ID", "DB_EDIT_STUDY_ERR_ID_INFO", "DB_EDIT_STUDY_CONFIRM_CHARSET",
         "DB_EDIT_STUDY_CONFIRM_CHARSET_INFO1"},
        {accession_item, 16, "DB_EDIT_STUDY_ERR_ACC", "DB_EDIT_STUDY_ERR_ACC_INFO", "DB_EDIT_STUDY_CONFIRM_CHARSET",
         "DB_EDIT_STUDY_CONFIRM_CHARSET_INFO2"},
        {description_item, 64, "DB_EDIT_STUDY_ERR_DESC", "DB_EDIT_STUDY_ERR_DESC_INFO",
         "DB_EDIT_STUDY_CONFIRM_CHARSET", "DB_EDIT_STUDY_CONFIRM_CHARSET_INFO3"},
    };
    return check_text_item(rules[0], m_accepted_study_id, study_id_charset, working) &&
           check_text_item(rules[1], m_accepted_accession, accession_charset, working) &&
           check_text_item(rules[2], m_accepted_description, description_charset, working);
}

// ---- create series ----

odatabase_page_type_attach_create_series_wnd::~odatabase_page_type_attach_create_series_wnd() = default;

void odatabase_page_type_attach_create_series_wnd::on_init()
{
    const char* labels[] = {"DB_EDIT_ATTACH_CREATE_SERIES_STATIC_TITLE", "DB_EDIT_SERIES_STATIC_DATE",
                            "DB_EDIT_SERIES_STATIC_TIME", "DB_EDIT_SERIES_STATIC_SRNUM", "DB_EDIT_SERIES_STATIC_BODY",
                            "DB_EDIT_SERIES_STATIC_DESC"};
    for (int i = 0; i < 6; ++i)
        set_item_text(title + i, text(labels[i]));
    const auto series = first_series();
    if (!series)
        return;
    if (const auto patient = first_patient())
        record_charsets = patient->charset;
    set_item_date_time(date_item, time_item, series->series_date);
    set_item_text(number_item, series->series_number);
    set_item_text(body_part_item, series->body_part);
    set_item_text(description_item, series->description);
}

bool odatabase_page_type_attach_create_series_wnd::check_values()
{
    const std::wstring number = get_item_text(number_item);
    if (!number.empty() && (number.size() > 12 || !is_integer(number))) {
        ask(text("DB_EDIT_SERIES_ERR_SRNUM"), L"", L"OK", L"");
        focus_item(number_item);
        return false;
    }
    const std::wstring body = get_item_text(body_part_item);
    const bool body_ok = body.size() <= 16 && std::all_of(body.begin(), body.end(), [](wchar_t c) {
                             return (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L' ' || c == L'_';
                         });
    if (!body_ok) {
        ask(text("DB_EDIT_SERIES_ERR_BODY"), text("DB_EDIT_SERIES_ERR_BODY_INFO"), L"OK", L"");
        focus_item(body_part_item);
        return false;
    }
    // The series' own list, unchanged: nothing else is kept for this page.
    std::wstring working = record_charsets;
    const text_rule rule{description_item, 64, "DB_EDIT_SERIES_ERR_DESC", "DB_EDIT_SERIES_ERR_DESC_INFO",
                         "DB_EDIT_SERIES_CONFIRM_CHARSET", "DB_EDIT_SERIES_CONFIRM_CHARSET_INFO1"};
    return check_text_item(rule, m_accepted_description, description_charset, working);
}

// ---- final ----

odatabase_page_type_attach_final_wnd::~odatabase_page_type_attach_final_wnd() = default;

void odatabase_page_type_attach_final_wnd::on_init()
{
    static const char* const keys[][2][2] = {
        {{"DB_EDIT_ATTACH_FINAL_PATIENT_TITLE", "DB_EDIT_ATTACH_FINAL_PATIENT_INFO"},
         {"DB_EDIT_ATTACH_FINAL_PATIENTS_TITLE", "DB_EDIT_ATTACH_FINAL_PATIENTS_INFO"}},
        {{"DB_EDIT_ATTACH_FINAL_STUDY_TITLE", "DB_EDIT_ATTACH_FINAL_STUDY_INFO"},
         {"DB_EDIT_ATTACH_FINAL_STUDIES_TITLE", "DB_EDIT_ATTACH_FINAL_STUDIES_INFO"}},
        {{"DB_EDIT_ATTACH_FINAL_SERIES_TITLE", "DB_EDIT_ATTACH_FINAL_SERIES_INFO"},
         {"DB_EDIT_ATTACH_FINAL_SERIESS_TITLE", "DB_EDIT_ATTACH_FINAL_SERIESS_INFO"}},
        {{"DB_EDIT_ATTACH_FINAL_IMAGE_TITLE", "DB_EDIT_ATTACH_FINAL_IMAGE_INFO"},
         {"DB_EDIT_ATTACH_FINAL_IMAGES_TITLE", "DB_EDIT_ATTACH_FINAL_IMAGES_INFO"}},
    };
    const auto w = wizard();
    const int type = w ? w->item_type() : -1;
    if (type < 0 || type > 3) {
        set_item_text(title, L"");
        set_item_text(summary, L"");
        return;
    }
    const int several = w->item_count() >= 2 ? 1 : 0;
    set_item_text(title, text(keys[type][several][0]));
    set_item_text(summary, text(keys[type][several][1]));
}

} // namespace vemi
