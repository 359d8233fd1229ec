#include "database/view/studies_series_icons_sort.h"

#include "core/runtime/status_messages.h"
#include "core/text/localisation_table.h"
#include "core/text/person_name_display.h"
#include "database/view/ostudies_series_icons_view_type.h"
#include "db/items/records.h"
#include "entities/entity_sorting.h"

#include <algorithm>
#include <map>
#include <numeric>

namespace vemi {

namespace {

enum order_kind : int
{
    no_order = 0,
    value_32 = 1,
    value_64 = 2,
    date_order = 3,
    text_order = 4,
    natural_order = 5,
};

struct sort_key
{
    std::int64_t number = 0;
    std::wstring text;
    const core::date_time* date = nullptr;
};

// Negative when `a` goes first for the kind and direction.
int compare_keys(const sort_key& a, const sort_key& b, int kind, int ascending)
{
    switch (kind) {
    case value_32:
        if (a.number == b.number)
            return 0;
        return (a.number < b.number) == (ascending != 0) ? -1 : 1;
    case value_64:
        if (a.number == b.number)
            return 0;
        return (a.number > b.number) == (ascending != 0) ? -1 : 1;
    case date_order: {
        const int order = compare_date_times(*a.date, *b.date);
        return ascending ? order : -order;
    }
    case text_order: {
        const int order = a.text.compare(b.text);
        if (order == 0)
            return 0;
        return (order < 0) == (ascending != 0) ? -1 : 1;
    }
    case natural_order: return compare_natural(a.text, b.text, ascending == 0);
    default: return 0;
    }
}

std::vector<int> order_of(const std::vector<sort_key>& keys, int kind, int ascending)
{
    std::vector<int> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    if (kind == no_order)
        return order;
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
        return compare_keys(keys[std::size_t(x)], keys[std::size_t(y)], kind, ascending) < 0;
    });
    return order;
}

std::wstring sex_text(const localisation_table* texts, const std::wstring& code)
{
    if (!texts)
        return code;
    if (code == L"M")
        return (*texts)["GEN_SEX_MALE"];
    if (code == L"F")
        return (*texts)["GEN_SEX_FEMALE"];
    if (code == L"O")
        return (*texts)["GEN_SEX_OTHER"];
    return {};
}

const core::date_time unset_date;

} // namespace

int study_column_order_kind(int column_id)
{
    switch (column_id) {
    case STUDY_COL_SEQ:
    case STUDY_COL_PSEQ:
    case STUDY_COL_DISPO: return value_64;
    case STUDY_COL_RSTATUS:
    case STUDY_COL_SRCNT:
    case STUDY_COL_IMCNT:
    case STUDY_COL_RTCNT: return value_32;
    case STUDY_COL_BDATE:
    case STUDY_COL_DATE:
    case STUDY_COL_CREATEDATE: return date_order;
    case STUDY_COL_PID:
    case STUDY_COL_ACCNUM: return natural_order;
    case STUDY_COL_SRC:
    case STUDY_COL_NAME:
    case STUDY_COL_SEX:
    case STUDY_COL_AGE:
    case STUDY_COL_UID:
    case STUDY_COL_MODALITIES:
    case STUDY_COL_BODY:
    case STUDY_COL_STUDYID:
    case STUDY_COL_DESC:
    case STUDY_COL_INSTITUTION:
    case STUDY_COL_COMMENT:
    case STUDY_COL_STATION: return text_order;
    default: return no_order;
    }
}

int series_column_order_kind(int column_id)
{
    switch (column_id) {
    case SERIES_COL_SEQ:
    case SERIES_COL_DISPO: return value_64;
    case SERIES_COL_IMCNT: return value_32;
    case SERIES_COL_DATE:
    case SERIES_COL_CREATEDATE: return date_order;
    case SERIES_COL_NUM: return natural_order;
    case SERIES_COL_UID:
    case SERIES_COL_MOD:
    case SERIES_COL_BODY:
    case SERIES_COL_DESC:
    case SERIES_COL_STATION: return text_order;
    default: return no_order;
    }
}

std::vector<int> study_row_order(const std::vector<std::shared_ptr<db::patient_base>>& rows, int column_id,
                                 int ascending, const localisation_table* texts,
                                 const source_name_function& source_name)
{
    const int kind = study_column_order_kind(column_id);
    std::vector<sort_key> keys(rows.size());
    std::map<std::wstring, std::wstring> names;
    for (std::size_t i = 0; i < rows.size() && kind != no_order; ++i) {
        const db::patient_base* patient = rows[i].get();
        const db::study_base* study = nullptr;
        if (patient && !patient->children().empty())
            study = dynamic_cast<const db::study_base*>(patient->children().front().get());
        sort_key& key = keys[i];
        key.date = &unset_date;
        if (!patient || !study)
            continue;
        switch (column_id) {
        case STUDY_COL_SEQ: key.number = study->header().value; break;
        case STUDY_COL_PSEQ: key.number = patient->header().value; break;
        case STUDY_COL_DISPO: key.number = study->online_state; break;
        case STUDY_COL_RSTATUS: key.number = study->report_status; break;
        case STUDY_COL_SRCNT: key.number = study->series_count; break;
        case STUDY_COL_IMCNT: key.number = study->image_count; break;
        case STUDY_COL_RTCNT: key.number = study->report_count; break;
        case STUDY_COL_BDATE: key.date = &patient->birth_date; break;
        case STUDY_COL_DATE: key.date = &study->study_date; break;
        case STUDY_COL_CREATEDATE: key.date = &study->import_date; break;
        case STUDY_COL_PID: key.text = patient->header().id; break;
        case STUDY_COL_ACCNUM: key.text = study->accession_number; break;
        case STUDY_COL_SRC: {
            const std::wstring& id = patient->header().pair1_text;
            auto found = names.find(id);
            if (found == names.end())
                found = names.emplace(id, source_name ? source_name(id) : id).first;
            key.text = found->second;
            break;
        }
        case STUDY_COL_NAME:
            key.text = format_person_name_groups_for_display(patient->name_alphabetic, patient->name_ideographic,
                                                             patient->name_phonetic);
            break;
        case STUDY_COL_SEX: key.text = sex_text(texts, patient->sex); break;
        case STUDY_COL_AGE: key.text = study->patient_age; break;
        case STUDY_COL_UID: key.text = study->header().id; break;
        case STUDY_COL_MODALITIES: key.text = study->modalities; break;
        case STUDY_COL_BODY: key.text = study->body_parts; break;
        case STUDY_COL_STUDYID: key.text = study->study_id; break;
        case STUDY_COL_DESC: key.text = study->description; break;
        case STUDY_COL_INSTITUTION: key.text = study->institution; break;
        case STUDY_COL_COMMENT: key.text = study->comment; break;
        case STUDY_COL_STATION: key.text = study->station_names; break;
        default: break;
        }
    }
    return order_of(keys, kind, ascending);
}

std::vector<int> series_row_order(const std::vector<std::shared_ptr<db::series_base>>& rows, int column_id,
                                  int ascending)
{
    const int kind = series_column_order_kind(column_id);
    std::vector<sort_key> keys(rows.size());
    for (std::size_t i = 0; i < rows.size() && kind != no_order; ++i) {
        sort_key& key = keys[i];
        key.date = &unset_date;
        const db::series_base* s = rows[i].get();
        if (!s)
            continue;
        switch (column_id) {
        case SERIES_COL_SEQ: key.number = s->header().value; break;
        case SERIES_COL_DISPO: key.number = s->online_state; break;
        case SERIES_COL_IMCNT: key.number = s->image_count; break;
        case SERIES_COL_DATE: key.date = &s->series_date; break;
        case SERIES_COL_CREATEDATE: key.date = &s->import_date; break;
        case SERIES_COL_NUM: key.text = s->series_number; break;
        case SERIES_COL_UID: key.text = s->header().id; break;
        case SERIES_COL_MOD: key.text = s->modality; break;
        case SERIES_COL_BODY: key.text = s->body_part; break;
        case SERIES_COL_DESC: key.text = s->description; break;
        case SERIES_COL_STATION: key.text = s->station_name; break;
        default: break;
        }
    }
    return order_of(keys, kind, ascending);
}

} // namespace vemi
