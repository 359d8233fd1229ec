#include "database/view/studies_series_icons_sort.h"

#include "core/runtime/status_messages.h"
#include "core/text/localisation_table.h"
#include "core/text/person_name_display.h"
#include "core/values/date_time.h"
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

const std::wstring no_text;

// The sort value of a row: a number (a date as its seconds, see
// `set_date`), or a text.
struct sort_key
{
    std::int64_t number = 0;
    // The text compared: a record's own member where it is one, else
    // `owned` (keys do not move while they are sorted).
    const std::wstring* text = &no_text;
    std::wstring owned;
    // Dates only: whether the row has one (unset dates go last ascending).
    bool has_date = false;

    sort_key() = default;
    sort_key(const sort_key&) = delete;
    sort_key& operator=(const sort_key&) = delete;

    // The date to the second as one number that orders as
    // compare_date_times does; a value without a time counts as midnight.
    void set_date(const core::date_time& d)
    {
        int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
        has_date = d.get_date(year, month, day) != 0;
        if (!has_date)
            return;
        d.get_time(hour, minute, second);
        number = ((((std::int64_t(year) * 12 + (month - 1)) * 31 + (day - 1)) * 24 + hour) * 60 + minute) * 60 +
                 second;
    }
};

// The rows' order for `before`, a strict weak order of two keys.
template <typename Before>
std::vector<int> sorted_indexes(const std::vector<sort_key>& keys, Before before)
{
    std::vector<int> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int x, int y) { return before(keys[std::size_t(x)], keys[std::size_t(y)]); });
    return order;
}

// Every kind keeps equal keys in their row order.  32-bit values put the
// smaller first ascending, 64-bit ones the larger; unset dates go last
// ascending and first descending.
std::vector<int> order_of(const std::vector<sort_key>& keys, int kind, int ascending)
{
    const bool up = ascending != 0;
    switch (kind) {
    case value_32:
        return sorted_indexes(keys, [up](const sort_key& a, const sort_key& b) {
            return up ? a.number < b.number : a.number > b.number;
        });
    case value_64:
        return sorted_indexes(keys, [up](const sort_key& a, const sort_key& b) {
            return up ? a.number > b.number : a.number < b.number;
        });
    case date_order:
        return sorted_indexes(keys, [up](const sort_key& a, const sort_key& b) {
            if (a.has_date != b.has_date)
                return a.has_date == up;
            return a.has_date && (up ? a.number < b.number : a.number > b.number);
        });
    case text_order:
        return sorted_indexes(keys, [up](const sort_key& a, const sort_key& b) {
            return up ? *a.text < *b.text : *b.text < *a.text;
        });
    case natural_order:
        return sorted_indexes(
            keys, [up](const sort_key& a, const sort_key& b) { return compare_natural(*a.text, *b.text, !up) < 0; });
    default: {
        std::vector<int> order(keys.size());
        std::iota(order.begin(), order.end(), 0);
        return order;
    }
    }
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
        case STUDY_COL_BDATE: key.set_date(patient->birth_date); break;
        case STUDY_COL_DATE: key.set_date(study->study_date); break;
        case STUDY_COL_CREATEDATE: key.set_date(study->import_date); break;
        case STUDY_COL_PID: key.text = &patient->header().id; break;
        case STUDY_COL_ACCNUM: key.text = &study->accession_number; break;
        case STUDY_COL_SRC: {
            const std::wstring& id = patient->header().pair1_text;
            auto found = names.find(id);
            if (found == names.end())
                found = names.emplace(id, source_name ? source_name(id) : id).first;
            key.text = &found->second;
            break;
        }
        case STUDY_COL_NAME:
            key.owned = format_person_name_groups_for_display(patient->name_alphabetic, patient->name_ideographic,
                                                              patient->name_phonetic);
            key.text = &key.owned;
            break;
        case STUDY_COL_SEX:
            key.owned = sex_text(texts, patient->sex);
            key.text = &key.owned;
            break;
        case STUDY_COL_AGE: key.text = &study->patient_age; break;
        case STUDY_COL_UID: key.text = &study->header().id; break;
        case STUDY_COL_MODALITIES: key.text = &study->modalities; break;
        case STUDY_COL_BODY: key.text = &study->body_parts; break;
        case STUDY_COL_STUDYID: key.text = &study->study_id; break;
        case STUDY_COL_DESC: key.text = &study->description; break;
        case STUDY_COL_INSTITUTION: key.text = &study->institution; break;
        case STUDY_COL_COMMENT: key.text = &study->comment; break;
        case STUDY_COL_STATION: key.text = &study->station_names; break;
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
        const db::series_base* s = rows[i].get();
        if (!s)
            continue;
        switch (column_id) {
        case SERIES_COL_SEQ: key.number = s->header().value; break;
        case SERIES_COL_DISPO: key.number = s->online_state; break;
        case SERIES_COL_IMCNT: key.number = s->image_count; break;
        case SERIES_COL_DATE: key.set_date(s->series_date); break;
        case SERIES_COL_CREATEDATE: key.set_date(s->import_date); break;
        case SERIES_COL_NUM: key.text = &s->series_number; break;
        case SERIES_COL_UID: key.text = &s->header().id; break;
        case SERIES_COL_MOD: key.text = &s->modality; break;
        case SERIES_COL_BODY: key.text = &s->body_part; break;
        case SERIES_COL_DESC: key.text = &s->description; break;
        case SERIES_COL_STATION: key.text = &s->station_name; break;
        default: break;
        }
    }
    return order_of(keys, kind, ascending);
}

} // namespace vemi
