/*
 * Implements the attach wizard's create pages and its final summary page. The create pages prefill
 * their fields from the wizard's first item chain: the patient, then its first study, then that
 * study's first series. On Next, each page's check_values settles every text item against a
 * running list of character sets that starts from the patient record's list. Each page keeps the
 * last accepted text of every item, so an unchanged entry is not tested again and only adds its
 * set back to the list; the patient page also caches its last existence query. The final page
 * picks its title and summary from the wizard's item type and count.
 */
#include "database/page/odatabase_page_type_attach_create_page_wnd.h"

#include "core/application.h"
#include "core/managers/node.h"
#include "core/values/property_base.h"
#include "database/page/natural_compare.h"
#include "database/page/odatabase_page_type_attach_main_wnd.h"
#include "database/page/patient_fields.h"
#include "database/page/source_request_messages.h"
#include "db/items/records.h"
#include "db/preferences/property_map_base.h"
#include "dicom/dicom_charset.h"
#include "dicom/text/person_name.h"
#include "sources/connection_request_base.h"
#include "sources/connection_response_base.h"

#include <algorithm>

namespace vemi {

namespace {

// True when both values lack a date, or both have one, agree on having a time, and give the same
// text from format(1). A value with a date and one without are never the same birth.
bool same_birth(const core::date_time& a, const core::date_time& b)
{
    int y = 0, m = 0, d = 0;
    // The parts read are thrown away; only whether each value has a date counts here.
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

// kept apart: the modify windows' twin, over the has-value flags.
void odatabase_page_type_attach_create_page_wnd::set_item_date_time(int date_item, int time_item,
                                                                    const core::date_time& value)
{
    // show_date_time calls the lambda once per control, with null for a control that gets no
    // value. That control's flag goes off and its old value stays in place but unused.
    show_date_time(value, date_item, time_item, [this](int item, const core::date_time* shown) {
        set_item_has_value(item, shown ? 1 : 0);
        if (shown)
            set_item_value(item, *shown);
    });
}

core::date_time odatabase_page_type_attach_create_page_wnd::get_item_date_time(int date_item, int time_item)
{
    // A flag is on only when the host returns exactly 1, so the -1 a host gives without a dialog
    // reads as no value.
    const bool has_date = get_item_has_value(date_item) == 1;
    // The time flag is not read while the date flag is off. For example, date off and time on
    // gives a value with neither date nor time.
    const bool has_time = has_date && get_item_has_value(time_item) == 1;
    return join_date_time(has_date, has_date ? get_item_value(date_item) : core::date_time(), has_time,
                          has_time ? get_item_value(time_item) : core::date_time());
}

std::shared_ptr<db::patient_base> odatabase_page_type_attach_create_page_wnd::first_patient() const
{
    const auto w = wizard();
    // Null when the wizard is gone, has no chains, or its first chain is not a patient record;
    // first_study and first_series build on this, each taking the first child one level down.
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

field_window odatabase_page_type_attach_create_page_wnd::fields()
{
    return bind_field_window(*this);
}

bool odatabase_page_type_attach_create_page_wnd::check_text_item(const text_field_rule& rule, std::wstring& accepted,
                                                                 std::wstring& charset, std::wstring& working)
{
    // Only an exact text match with the last accepted text skips the check; a change in case or
    // spacing runs it again.
    const std::wstring t = get_item_text(rule.item);
    if (t == accepted) {
        // The kept set must join working again, because check_values starts working afresh from
        // the record's list on every call.
        add_charset_term(working, charset);
        return true;
    }
    // The set is cleared before the check, so a failed check leaves it empty and accepted
    // unchanged; the item is tested again on the next Next.
    charset.clear();
    if (!settle_text_item(fields(), rule, t, charset, working))
        return false;
    accepted = t;
    return true;
}

// ---- create patient ----

odatabase_page_type_attach_create_patient_wnd::~odatabase_page_type_attach_create_patient_wnd() = default;

void odatabase_page_type_attach_create_patient_wnd::on_init()
{
    // The title text is set before prefill fills the field items.
    set_item_text(title, text("DB_EDIT_ATTACH_CREATE_PATIENT_STATIC_TITLE"));
    show_patient_labels(fields());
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
    // The patient's character-set list is taken over even though the ID item stays empty;
    // check_values starts from it.
    patient_charset = patient->charset;
    show_patient_fields(fields(), *patient);
}

std::vector<std::wstring> odatabase_page_type_attach_create_patient_wnd::sex_texts() const
{
    return patient_sex_texts(this);
}

void odatabase_page_type_attach_create_patient_wnd::choose_sex(int command)
{
    choose_patient_sex(fields(), sex_texts(), command);
}

bool odatabase_page_type_attach_create_patient_wnd::check_values()
{
    // working grows as each item's set is settled, so the name check sees the set chosen for the
    // ID.
    std::wstring working = patient_charset;

    // 1. The patient ID.
    const text_field_rule id_rule{pid_edit,
                                  64,
                                  "DB_EDIT_ATTACH_CREATE_PATIENT_ERR_PID",
                                  "DB_EDIT_ATTACH_CREATE_PATIENT_ERR_PID_INFO",
                                  "DB_EDIT_ATTACH_CREATE_PATIENT_CHARSET_PID",
                                  "DB_EDIT_ATTACH_CREATE_PATIENT_CHARSET_PID_INFO"};
    // On success, id_term holds the set chosen for the ID, and working includes it.
    if (!check_text_item(id_rule, m_validated_id, id_term, working))
        return false;

    // 2. The name.
    person_name_group groups[3];
    const std::wstring name = read_name(groups);
    // The name is tested only when its joined text differs from the last accepted one; an
    // unchanged name keeps its name_term and does not add it to working.
    if (name != m_validated_name) {
        // Cleared first so that any failure below leaves no stale set behind.
        name_term.clear();
        const field_window w = fields();
        if (!check_person_name_lengths(w, groups))
            return false;
        // A set found among those already in working is taken without asking; otherwise
        // confirm_person_name_charset asks the user, and a refusal (null) stops Next.
        const dicom_charset* cs = find_person_name_charset(get_application(), working, groups);
        if (!cs)
            cs = confirm_person_name_charset(w, groups);
        if (!cs)
            return false;
        name_term = cs->id;
        m_validated_name = name;
    }

    // 3. An ID is needed.
    if (get_item_text(pid_edit).empty()) {
        ask(text("DB_EDIT_ATTACH_CREATE_PATIENT_ERR_PID_UNDEF"), L"", L"OK", L"");
        focus_item(pid_edit);
        return false;
    }
    // The query to the source runs last, only after every local check has passed.
    return check_patient_exists();
}

std::wstring odatabase_page_type_attach_create_patient_wnd::read_name(person_name_group (&groups)[3])
{
    // The callback lets the shared reader pull the fifteen name items from this page's host.
    read_person_name_items([this](int item) { return get_item_text(item); }, groups);
    return format_person_name(groups[0], groups[1], groups[2]);
}

bool odatabase_page_type_attach_create_patient_wnd::check_patient_exists()
{
    const std::wstring id = get_item_text(pid_edit);
    person_name_group groups[3];
    const std::wstring name = read_name(groups);
    const core::date_time birth = get_item_date_time(birth_date, birth_time);
    const std::wstring sex = patient_sex_from_text(this, get_item_text(sex_combo));
    // The last successful query is reused only when all of ID, sex, name text and birth match it;
    // any change sends a new query.
    if (m_checked && id == m_checked_id && sex == m_checked_sex && name == m_checked_name &&
        same_birth(birth, m_checked_birth))
        return true;

    const auto w = wizard();
    // Null when the wizard is gone.
    const auto n = w ? w->source() : nullptr;
    responses answers;
    if (!exchange(
            n, L"get study",
            [&](connection_request_base& request) {
                auto& p = request.parameters();
                // The request asks the wizard's source for the studies of this patient ID, in
                // study-root form.
                p.set_char(L"study root", 1);
                p.set_string(L"source", n->get_source_uid());
                p.set_string(L"pid", id);
            },
            text("DB_EDIT_ATTACH_CREATE_PATIENT_ERR_CHECK_EXIST"), answers))
        return false;
    std::vector<std::shared_ptr<db::patient_base>> found;
    // Null responses, responses without a patient value, and records whose kind() is not 0 are
    // skipped.
    for (const auto& response : answers) {
        if (!response)
            continue;
        int error = 0;
        const auto value = response->parameters().get_custom_value(L"patient", error);
        const auto patient = std::dynamic_pointer_cast<db::patient_base>(value ? db::read_entity_record(value) : nullptr);
        if (!patient || patient->kind() != 0)
            continue;
        // A patient returned by several responses is kept once, keyed by its header value.
        if (std::none_of(found.begin(), found.end(),
                         [&](const auto& p) { return p->header().value == patient->header().value; }))
            found.push_back(patient);
    }
    for (const auto& p : found) {
        person_name_group theirs[3];
        // The stored name is parsed into groups again so it can be compared group by group with
        // the entered name, not as joined text.
        parse_person_name(join_person_name_groups(p->name_alphabetic, p->name_ideographic, p->name_phonetic),
                          theirs[0], theirs[1], theirs[2]);
        // Only a patient equal in all four of ID, name, sex and birth blocks Next; a matching ID
        // alone is accepted.
        if (p->header().id == id && person_names_equal(theirs, groups) && p->sex == sex &&
            same_birth(p->birth_date, birth)) {
            ask(text("DB_EDIT_ATTACH_CREATE_PATIENT_ERR_EXIST"), L"", L"OK", L"");
            return false;
        }
    }
    // Cached only on success, so a rejected patient is queried again on the next Next.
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
    const field_window w = fields();
    show_field_labels(w, title,
                      {"DB_EDIT_ATTACH_CREATE_STUDY_STATIC_TITLE", "DB_EDIT_STUDY_STATIC_DATE",
                       "DB_EDIT_STUDY_STATIC_TIME", "DB_EDIT_STUDY_STATIC_ID", "DB_EDIT_STUDY_STATIC_ACC",
                       "DB_EDIT_STUDY_STATIC_DESC"});
    // Without a first study, the labels are still shown, but record_charsets stays as it was and
    // the fields stay unfilled.
    const auto study = first_study();
    if (!study)
        return;
    // Studies carry no character-set list of their own: the patient's holds.
    if (const auto patient = first_patient())
        record_charsets = patient->charset;
    show_study_fields(w, *study);
}

bool odatabase_page_type_attach_create_study_wnd::check_values()
{
    std::wstring working = record_charsets;
    // The three items are checked in order and stop at the first failure; working is shared, so
    // the accession check sees the study ID's set. For example, with a changed description only,
    // the first two add their kept sets back and only the description is settled again.
    return check_text_item(study_text_rules[0], m_accepted_study_id, study_id_charset, working) &&
           check_text_item(study_text_rules[1], m_accepted_accession, accession_charset, working) &&
           check_text_item(study_text_rules[2], m_accepted_description, description_charset, working);
}

// ---- create series ----

odatabase_page_type_attach_create_series_wnd::~odatabase_page_type_attach_create_series_wnd() = default;

// kept apart: the study page's twin, over the series' own fields.
void odatabase_page_type_attach_create_series_wnd::on_init()
{
    const field_window w = fields();
    show_field_labels(w, title,
                      {"DB_EDIT_ATTACH_CREATE_SERIES_STATIC_TITLE", "DB_EDIT_SERIES_STATIC_DATE",
                       "DB_EDIT_SERIES_STATIC_TIME", "DB_EDIT_SERIES_STATIC_SRNUM", "DB_EDIT_SERIES_STATIC_BODY",
                       "DB_EDIT_SERIES_STATIC_DESC"});
    const auto series = first_series();
    if (!series)
        return;
    if (const auto patient = first_patient())
        record_charsets = patient->charset;
    show_series_fields(w, *series);
}

bool odatabase_page_type_attach_create_series_wnd::check_values()
{
    // Number and body part are checked before any character set; they take no part in working.
    if (!check_series_number_and_body_part(fields(), number_item, body_part_item))
        return false;
    // The series' own list, unchanged: nothing else is kept for this page.
    std::wstring working = record_charsets;
    return check_text_item(series_description_rule, m_accepted_description, description_charset, working);
}

// ---- final ----

odatabase_page_type_attach_final_wnd::~odatabase_page_type_attach_final_wnd() = default;

void odatabase_page_type_attach_final_wnd::on_init()
{
    // Rows are indexed by item type, 0 to 3 (patient, study, series, image), then by singular or
    // plural, then by title or summary text key.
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
    // -1 when the wizard is gone, so the page is blanked as for an unknown type.
    const int type = w ? w->item_type() : -1;
    if (type < 0 || type > 3) {
        set_item_text(title, L"");
        set_item_text(summary, L"");
        return;
    }
    // Two or more items choose the plural texts. For example, type 1 with three items uses
    // keys[1][1], the studies title and info.
    const int several = w->item_count() >= 2 ? 1 : 0;
    set_item_text(title, text(keys[type][several][0]));
    set_item_text(summary, text(keys[type][several][1]));
}

} // namespace vemi
