/*
 * Builds the three select pages of the attach wizard. Each page's `on_init` hands `init_page`
 * columns whose text, date and number functions `dynamic_cast` the row to the page's record type,
 * so a row of another type shows empty or zero values; then the list is shown or hidden according
 * to the choice. The patient page runs "get study" searches narrowed by its ID and name filter
 * texts. The study and series pages list the children of the patient (and study) they are given,
 * and skip the reload when the same record object comes again.
 */
#include "database/page/odatabase_page_type_attach_select_patient_wnd.h"

#include "core/managers/node.h"
#include "core/text/person_name_display.h"
#include "core/values/date_time.h"
#include "database/page/natural_compare.h"
#include "database/page/odatabase_page_type_attach_main_wnd.h"
#include "db/items/records.h"
#include "db/preferences/property_map_base.h"
#include "sources/connection_request_base.h"

namespace vemi {

namespace {

using record = db::item_base<wchar_t>;

// Null when the record is not a `Record`, which every column function below checks.
template <class Record>
const Record* as(const record& r)
{
    return dynamic_cast<const Record*>(&r);
}

std::wstring patient_name_text(const record& r)
{
    const auto* p = as<db::patient_base>(r);
    return p ? format_person_name_groups_for_display(p->name_alphabetic, p->name_ideographic, p->name_phonetic)
             : std::wstring();
}

std::wstring format_date(const core::date_time& d)
{
    // A date whose date part cannot be read, such as an unset one, shows as empty text.
    int y = 0, m = 0, day = 0;
    return d.get_date(y, m, day) ? d.format(1) : std::wstring();
}

using column = odatabase_page_type_attach_select_page_wnd::column;

// A column of a date member of `Record`, shown formatted, sorted as a date.
template <class Record>
column date_column(core::date_time Record::*member)
{
    // The key 0 is a placeholder that `add_columns` replaces; a date column has no number or
    // sort_text function.
    return {0, odatabase_page_type_attach_select_page_wnd::sort_date,
            [member](const record& r) {
                const auto* x = as<Record>(r);
                return x ? format_date(x->*member) : std::wstring();
            },
            [member](const record& r) {
                const auto* x = as<Record>(r);
                return x ? x->*member : core::date_time();
            },
            {}, {}};
}

// The text of a member of `Record`, empty for another kind of record.
template <class Record>
std::function<std::wstring(const record&)> text_of(std::wstring Record::*member)
{
    // The member pointer is captured by value, so the returned function stays valid after this
    // call.
    return [member](const record& r) {
        const auto* x = as<Record>(r);
        return x ? x->*member : std::wstring();
    };
}

} // namespace

// ---- select patient ----

odatabase_page_type_attach_select_patient_wnd::odatabase_page_type_attach_select_patient_wnd(
    std::shared_ptr<application> app, const std::shared_ptr<odatabase_page_type_attach_main_wnd>& wizard)
    : odatabase_page_type_attach_select_page_wnd(std::move(app), wizard, new_choice, exist_choice, list, false)
{
}

odatabase_page_type_attach_select_patient_wnd::~odatabase_page_type_attach_select_patient_wnd() = default;

void odatabase_page_type_attach_select_patient_wnd::on_init()
{
    // The sex column's function is stored in the page and keeps this pointer to localize the sex
    // value.
    const base_wnd* self = this;
    column id{0, sort_natural, [](const record& r) { return r.header().id; }, {}, {}, {}};
    column name{0, sort_text, patient_name_text, {}, {}, text_of(&db::patient_base::name_alphabetic)};
    column sex{0, sort_text, [self](const record& r) {
                   const auto* p = as<db::patient_base>(r);
                   return p ? localize_patient_sex(self, p->sex) : std::wstring();
               }, {}, {}, {}};
    init_page("DB_EDIT_ATTACH_SELECT_PATIENT_CHECK_NEW", "DB_EDIT_ATTACH_SELECT_PATIENT_CHECK_EXIST",
              {{id, {"DB_EDIT_ATTACH_SELECT_PATIENT_COL_ID", 130}},
               {name, {"DB_EDIT_ATTACH_SELECT_PATIENT_COL_NAME", 200}},
               {date_column(&db::patient_base::birth_date), {"DB_EDIT_ATTACH_SELECT_PATIENT_COL_BDATE", 120}},
               {sex, {"DB_EDIT_ATTACH_SELECT_PATIENT_COL_SEX", 70}}},
              true);
    // The keys are read back by position, in the order of the list above; `apply_filter` and
    // `initial_search` need them.
    id_column = m_columns[0].key;
    name_column = m_columns[1].key;
    birth_date_column = m_columns[2].key;
    sex_column = m_columns[3].key;
    show_list_for_choice();
}

int odatabase_page_type_attach_select_patient_wnd::apply_filter(int key, const std::wstring& filter)
{
    // A filter on any other column is not kept, but a search still runs, and the result is 1 in
    // every case.
    if (key == id_column)
        m_id_filter = filter;
    else if (key == name_column)
        m_name_filter = filter;
    search();
    return 1;
}

void odatabase_page_type_attach_select_patient_wnd::initial_search()
{
    const auto w = wizard();
    if (!w || w->chains().empty())
        return;
    const auto& root = w->chains().front();
    // The search starts only when the first chain's root is a patient record (kind 0) and the item
    // type is 2 or 3.
    if (!root || root->kind() != 0 || (w->item_type() != 2 && w->item_type() != 3))
        return;
    // Example: a root with id L"P1" puts L"P1" into the ID filter, so the list holds the patients
    // whose ID matches it.
    set_filter_text(id_column, root->header().id);
    search();
    // The choice switches to "existing" after the search, so the filled list shows at once.
    choose(false);
}

void odatabase_page_type_attach_select_patient_wnd::search()
{
    const auto w = wizard();
    const auto n = w ? w->source() : nullptr;
    // The filters are read once, before the request; the filler lambda captures them by reference.
    const std::wstring id = get_filter_text(id_column), name = get_filter_text(name_column);
    load(
        L"get study",
        [&](connection_request_base& request) {
            auto& p = request.parameters();
            p.set_char(L"study root", 1);
            p.set_string(L"source", n->get_source_uid());
            // An empty filter adds no parameter, so with both empty the request carries only
            // "study root" and "source".
            if (!id.empty())
                p.set_string(L"pid", id);
            if (!name.empty())
                p.set_string(L"name", name);
        },
        "DB_EDIT_ATTACH_SELECT_PATIENT_ERR_GET", L"patient", 0, true);
    // After each search the first row is selected, or none when nothing was found.
    select_record(nullptr);
    update_buttons();
}

// ---- select study ----

odatabase_page_type_attach_select_study_wnd::odatabase_page_type_attach_select_study_wnd(
    std::shared_ptr<application> app, const std::shared_ptr<odatabase_page_type_attach_main_wnd>& wizard)
    : odatabase_page_type_attach_select_page_wnd(std::move(app), wizard, new_choice, exist_choice, list, true)
{
}

odatabase_page_type_attach_select_study_wnd::~odatabase_page_type_attach_select_study_wnd() = default;

void odatabase_page_type_attach_select_study_wnd::on_init()
{
    set_item_text(pid_label, text("DB_EDIT_ATTACH_SELECT_STUDY_STATIC_PID"));
    set_item_text(name_label, text("DB_EDIT_ATTACH_SELECT_STUDY_STATIC_NAME"));
    const auto field = [](std::wstring db::study_base::*member) { return text_of(member); };
    // Zero for a row that is not a study.
    const auto count = [](std::int32_t db::study_base::*member) {
        return [member](const record& r) {
            const auto* s = as<db::study_base>(r);
            return s ? s->*member : 0;
        };
    };
    // The column shows the number as text but sorts by the number itself through `count`.
    const auto count_text = [count](std::int32_t db::study_base::*member) {
        return [get = count(member)](const record& r) { return std::to_wstring(get(r)); };
    };
    init_page("DB_EDIT_ATTACH_SELECT_STUDY_CHECK_NEW", "DB_EDIT_ATTACH_SELECT_STUDY_CHECK_EXIST",
              {{date_column(&db::study_base::study_date), {"DB_EDIT_ATTACH_SELECT_STUDY_COL_DATE", 150}},
                 {{0, sort_natural, field(&db::study_base::accession_number), {}, {}, {}},
                  {"DB_EDIT_ATTACH_SELECT_STUDY_COL_ACCNUM", 150}},
                 {{0, sort_text, field(&db::study_base::study_id), {}, {}, {}},
                  {"DB_EDIT_ATTACH_SELECT_STUDY_COL_STUDYID", 150}},
                 {{0, sort_text, field(&db::study_base::description), {}, {}, {}},
                  {"DB_EDIT_ATTACH_SELECT_STUDY_COL_DESC", 150}},
                 {{0, sort_number, count_text(&db::study_base::series_count), {},
                   count(&db::study_base::series_count), {}},
                  {"DB_EDIT_ATTACH_SELECT_STUDY_COL_SRCNT", 55}},
                 {{0, sort_number, count_text(&db::study_base::image_count), {}, count(&db::study_base::image_count),
                   {}},
                  {"DB_EDIT_ATTACH_SELECT_STUDY_COL_IMGCNT", 55}}},
              false);
    show_list_for_choice();
}

int odatabase_page_type_attach_select_study_wnd::load_studies(const record_ptr& patient)
{
    // The skip compares record pointers, not seqs: another object with the same seq reloads, and a
    // null patient always reloads.
    if (patient && patient == m_patient)
        return 1;
    const auto w = wizard();
    // With item type 3 the page switches to "existing" before the list is loaded.
    if (w && w->item_type() == 3)
        choose(false);
    const auto n = w ? w->source() : nullptr;
    load_children(
        L"get study",
        [&](connection_request_base& request) {
            auto& p = request.parameters();
            p.set_char(L"study root", 1);
            p.set_string(L"source", n->get_source_uid());
            // Without a patient the request carries an empty pid and a pseq of -1.
            p.set_string(L"pid", patient ? patient->header().id : std::wstring());
            p.set_int64(L"pseq", patient ? patient->header().value : -1);
        },
        "DB_EDIT_ATTACH_SELECT_STUDY_ERR_GET", L"study", 1);
    return 1;
}

void odatabase_page_type_attach_select_study_wnd::set_patient(const record_ptr& patient)
{
    show_patient(patient, pid_edit, name_edit);
}

// ---- select series ----

odatabase_page_type_attach_select_series_wnd::odatabase_page_type_attach_select_series_wnd(
    std::shared_ptr<application> app, const std::shared_ptr<odatabase_page_type_attach_main_wnd>& wizard)
    : odatabase_page_type_attach_select_page_wnd(std::move(app), wizard, new_choice, exist_choice, list, true)
{
}

odatabase_page_type_attach_select_series_wnd::~odatabase_page_type_attach_select_series_wnd() = default;

void odatabase_page_type_attach_select_series_wnd::on_init()
{
    const char* labels[] = {"DB_EDIT_ATTACH_SELECT_SERIES_STATIC_PID", "DB_EDIT_ATTACH_SELECT_SERIES_STATIC_NAME",
                            "DB_EDIT_ATTACH_SELECT_SERIES_STATIC_STUDYID", "DB_EDIT_ATTACH_SELECT_SERIES_STATIC_ACCNUM",
                            "DB_EDIT_ATTACH_SELECT_SERIES_STATIC_DESC"};
    // The five labels are set on five consecutive items starting at `pid_label`, in the order of
    // the array.
    for (int i = 0; i < 5; ++i)
        set_item_text(pid_label + i, text(labels[i]));
    const auto field = [](std::wstring db::series_base::*member) { return text_of(member); };
    // A row that is not a series counts zero images.
    const auto images = [](const record& r) {
        const auto* s = as<db::series_base>(r);
        return s ? s->image_count : 0;
    };
    init_page("DB_EDIT_ATTACH_SELECT_SERIES_CHECK_NEW", "DB_EDIT_ATTACH_SELECT_SERIES_CHECK_EXIST",
              {{{0, sort_text, field(&db::series_base::modality), {}, {}, {}},
                  {"DB_EDIT_ATTACH_SELECT_SERIES_COL_MOD", 70}},
                 {date_column(&db::series_base::series_date), {"DB_EDIT_ATTACH_SELECT_SERIES_COL_DATE", 150}},
                 {{0, sort_natural, field(&db::series_base::series_number), {}, {}, {}},
                  {"DB_EDIT_ATTACH_SELECT_SERIES_COL_SRNUM", 150}},
                 {{0, sort_text, field(&db::series_base::body_part), {}, {}, {}},
                  {"DB_EDIT_ATTACH_SELECT_SERIES_COL_BODY", 150}},
                 {{0, sort_text, field(&db::series_base::description), {}, {}, {}},
                  {"DB_EDIT_ATTACH_SELECT_SERIES_COL_DESC", 150}},
                 {{0, sort_number, [images](const record& r) { return std::to_wstring(images(r)); }, {}, images, {}},
                  {"DB_EDIT_ATTACH_SELECT_SERIES_COL_IMG", 55}}},
              false);
    show_list_for_choice();
}

// kept apart: "get series" names its parents otherwise than "get study".
int odatabase_page_type_attach_select_series_wnd::load_series(const record_ptr& patient, const record_ptr& study)
{
    // `m_study` is written only by `set_study`, so the reload is skipped only when `set_study` has
    // already recorded this same study object.
    if (study && study == m_study)
        return 1;
    load_children(
        L"get series",
        [&](connection_request_base& request) {
            auto& p = request.parameters();
            // The source comes from the patient's pair1 fields, not from the wizard's source node;
            // "source seq" is sent only when pair1_value is not -1.
            p.set_string(L"source", patient ? patient->header().pair1_text : std::wstring());
            if (patient && patient->header().pair1_value != -1)
                p.set_int64(L"source seq", patient->header().pair1_value);
            p.set_string(L"pid", patient ? patient->header().id : std::wstring());
            p.set_int64(L"pseq", patient ? patient->header().value : -1);
            p.set_string(L"study uid", study ? study->header().id : std::wstring());
            // Without a study the request carries an empty study uid and a study seq of -1.
            p.set_int64(L"study seq", study ? study->header().value : -1);
        },
        "DB_EDIT_ATTACH_SELECT_SERIES_ERR_GET", L"series", 2);
    return 1;
}

void odatabase_page_type_attach_select_series_wnd::set_patient(const record_ptr& patient)
{
    show_patient(patient, pid_edit, name_edit);
}

void odatabase_page_type_attach_select_series_wnd::set_study(const record_ptr& study)
{
    // The study is kept even when it is null or not a study record; in that case the items keep
    // their earlier text.
    m_study = study;
    const auto* s = study ? as<db::study_base>(*study) : nullptr;
    if (!s)
        return;
    set_item_text(study_id_edit, s->study_id);
    set_item_text(accession_edit, s->accession_number);
    set_item_text(description_edit, s->description);
}

} // namespace vemi
