#include "database/view/studies_series_icons_sort.h"

#include "core/runtime/status_messages.h"
#include "core/text/localisation_table.h"
#include "core/text/natural_sort_key.h"
#include "core/text/person_name_display.h"
#include "core/values/date_time.h"
#include "database/view/ostudies_series_icons_view_type.h"
#include "db/items/records.h"

#include <algorithm>
#include <limits>
#include <map>
#include <numeric>
#include <utility>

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

// The sort values of all rows, gathered once per sort: numbers (dates as
// their seconds, see `set_date`), texts, or texts split for natural order.
class row_keys
{
public:
    row_keys(std::size_t rows, int kind)
        : m_kind(kind)
    {
        if (kind == value_32 || kind == value_64)
            m_numbers.assign(rows, 0);
        else if (kind == date_order)
            m_numbers.assign(rows, unset_date); // rows without a record have no date
        else if (kind == text_order)
            m_texts.assign(rows, &no_text);
        else if (kind == natural_order)
            m_natural.resize(rows);
    }

    void set_number(std::size_t row, std::int64_t n) { m_numbers[row] = n; }

    // The date to the second as one number that orders as
    // compare_date_times does; a value without a time counts as midnight.
    // An unset date counts as after every set one.
    void set_date(std::size_t row, const core::date_time& d)
    {
        int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
        if (d.get_date(year, month, day) == 0)
            return;
        d.get_time(hour, minute, second);
        m_numbers[row] =
            ((((std::int64_t(year) * 12 + (month - 1)) * 31 + (day - 1)) * 24 + hour) * 60 + minute) * 60 + second;
    }

    // `text` must outlive the sort (a record's own member).
    void set_text(std::size_t row, const std::wstring& text)
    {
        if (m_kind == natural_order)
            m_natural[row] = natural_sort_key(text);
        else
            m_texts[row] = &text;
    }

    // A text made for the sort, kept until the keys go.
    void set_owned_text(std::size_t row, std::wstring text)
    {
        if (m_owned.empty())
            m_owned.resize(m_texts.size());
        m_owned[row] = std::move(text);
        m_texts[row] = &m_owned[row];
    }

    // The rows' new order (old indexes).  Every kind keeps equal keys in
    // their row order.  32-bit values put the smaller first ascending,
    // 64-bit ones the larger; unset dates go last ascending and first
    // descending.
    std::vector<int> order(int ascending) const
    {
        const bool up = ascending != 0;
        switch (m_kind) {
        case value_32:
        case date_order: return by_number(up);
        case value_64: return by_number(!up);
        case text_order:
            return by_index([&](int x, int y) {
                const std::wstring& a = *m_texts[std::size_t(x)];
                const std::wstring& b = *m_texts[std::size_t(y)];
                return up ? a < b : b < a;
            });
        case natural_order:
            return by_index([&](int x, int y) {
                return natural_sort_key::compare(m_natural[std::size_t(x)], m_natural[std::size_t(y)], !up) < 0;
            });
        default: return identity(m_numbers.size() + m_texts.size() + m_natural.size());
        }
    }

    // 0, 1, ... n - 1.
    static std::vector<int> identity(std::size_t n)
    {
        std::vector<int> order(n);
        std::iota(order.begin(), order.end(), 0);
        return order;
    }

private:
    static constexpr std::int64_t unset_date = std::numeric_limits<std::int64_t>::max();

    // Smaller numbers first when `smaller_first`; ties by row.
    std::vector<int> by_number(bool smaller_first) const { return order_of_numbers(m_numbers, smaller_first); }

    template <typename Before>
    std::vector<int> by_index(Before before) const
    {
        std::vector<int> order = identity(m_texts.size() + m_natural.size());
        std::stable_sort(order.begin(), order.end(), before);
        return order;
    }

    int m_kind;
    std::vector<std::int64_t> m_numbers;
    std::vector<const std::wstring*> m_texts;
    std::vector<std::wstring> m_owned;
    std::vector<natural_sort_key> m_natural;
};

std::wstring sex_sort_text(const localisation_table* texts, const std::wstring& code)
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

std::vector<const db::study_base*> studies_of_rows(const std::vector<std::shared_ptr<db::patient_base>>& rows)
{
    using item = db::item_base<wchar_t>;
    const std::size_t n = rows.size();
    // Three steps, each reading what the one before fetched: the patient's
    // child list, the first child's pointer, the child's kind.  One list
    // holds what a step hands to the next.
    std::vector<const void*> step(n, nullptr);
    for (std::size_t i = 0; i < n; ++i) {
        if (i + fetch_distance < n && rows[i + fetch_distance])
            fetch_ahead(&rows[i + fetch_distance]->children());
        if (const db::patient_base* patient = rows[i].get(); patient && !patient->children().empty())
            step[i] = patient->children().data();
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (i + fetch_distance < n)
            fetch_ahead(step[i + fetch_distance]);
        if (step[i])
            step[i] = static_cast<const std::shared_ptr<item>*>(step[i])->get();
    }
    std::vector<const db::study_base*> studies(n, nullptr);
    for (std::size_t i = 0; i < n; ++i) {
        if (i + fetch_distance < n)
            fetch_ahead(step[i + fetch_distance]);
        if (const auto* child = static_cast<const item*>(step[i]); child && child->kind() == db::item_kind::study)
            studies[i] = dynamic_cast<const db::study_base*>(child);
    }
    return studies;
}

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

std::vector<int> order_of_numbers(const std::vector<std::int64_t>& numbers, bool smaller_first)
{
    // The numbers as unsigned keys that order as wanted (the sign bit turned
    // over orders signed numbers; every bit turned over puts the larger
    // first), sorted a digit at a time from the lowest, each pass keeping
    // the order of equal digits: equal numbers keep their index order.
    // Digits all keys share are skipped.
    const std::size_t n = numbers.size();
    std::vector<std::uint64_t> keys(n);
    std::uint64_t differing = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint64_t key = std::uint64_t(numbers[i]) ^ (std::uint64_t(1) << 63);
        keys[i] = smaller_first ? key : ~key;
        differing |= keys[i] ^ keys[0];
    }
    std::vector<int> order(n), next(n);
    std::iota(order.begin(), order.end(), 0);
    constexpr int digit_bits = 11;
    constexpr std::uint64_t digit_mask = (std::uint64_t(1) << digit_bits) - 1;
    std::vector<std::size_t> starts(std::size_t(digit_mask) + 1);
    for (int shift = 0; shift < 64; shift += digit_bits) {
        if (((differing >> shift) & digit_mask) == 0)
            continue;
        std::fill(starts.begin(), starts.end(), 0);
        for (int row : order)
            ++starts[(keys[std::size_t(row)] >> shift) & digit_mask];
        std::size_t start = 0;
        for (std::size_t& s : starts)
            start += std::exchange(s, start);
        for (int row : order)
            next[starts[(keys[std::size_t(row)] >> shift) & digit_mask]++] = row;
        order.swap(next);
    }
    return order;
}

std::vector<int> study_row_order(const std::vector<std::shared_ptr<db::patient_base>>& rows, int column_id,
                                 int ascending, const localisation_table* texts,
                                 const source_name_function& source_name)
{
    const int kind = study_column_order_kind(column_id);
    if (kind == no_order)
        return row_keys::identity(rows.size());
    row_keys keys(rows.size(), kind);
    std::map<std::wstring, std::wstring> names;
    const std::vector<const db::study_base*> studies = studies_of_rows(rows);
    // The line of a study's key (the patient's keys are few of the columns
    // and come with the patient record).
    const auto key_line = [column_id](const db::study_base* study) -> const void* {
        switch (column_id) {
        case STUDY_COL_DATE: return &study->study_date;
        case STUDY_COL_CREATEDATE: return &study->import_date;
        case STUDY_COL_SRCNT:
        case STUDY_COL_IMCNT:
        case STUDY_COL_RTCNT: return &study->image_count;
        default: return study;
        }
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i + fetch_distance < rows.size() && studies[i + fetch_distance])
            fetch_ahead(key_line(studies[i + fetch_distance]));
        const db::patient_base* patient = rows[i].get();
        const db::study_base* study = studies[i];
        if (!patient || !study)
            continue;
        switch (column_id) {
        case STUDY_COL_SEQ: keys.set_number(i, study->header().value); break;
        case STUDY_COL_PSEQ: keys.set_number(i, patient->header().value); break;
        case STUDY_COL_DISPO: keys.set_number(i, study->online_state); break;
        case STUDY_COL_RSTATUS: keys.set_number(i, study->report_status); break;
        case STUDY_COL_SRCNT: keys.set_number(i, study->series_count); break;
        case STUDY_COL_IMCNT: keys.set_number(i, study->image_count); break;
        case STUDY_COL_RTCNT: keys.set_number(i, study->report_count); break;
        case STUDY_COL_BDATE: keys.set_date(i, patient->birth_date); break;
        case STUDY_COL_DATE: keys.set_date(i, study->study_date); break;
        case STUDY_COL_CREATEDATE: keys.set_date(i, study->import_date); break;
        case STUDY_COL_PID: keys.set_text(i, patient->header().id); break;
        case STUDY_COL_ACCNUM: keys.set_text(i, study->accession_number); break;
        case STUDY_COL_SRC: {
            const std::wstring& id = patient->header().pair1_text;
            auto found = names.find(id);
            if (found == names.end())
                found = names.emplace(id, source_name ? source_name(id) : id).first;
            keys.set_text(i, found->second);
            break;
        }
        case STUDY_COL_NAME:
            keys.set_owned_text(i, format_person_name_groups_for_display(patient->name_alphabetic,
                                                                         patient->name_ideographic,
                                                                         patient->name_phonetic));
            break;
        case STUDY_COL_SEX: keys.set_owned_text(i, sex_sort_text(texts, patient->sex)); break;
        case STUDY_COL_AGE: keys.set_text(i, study->patient_age); break;
        case STUDY_COL_UID: keys.set_text(i, study->header().id); break;
        case STUDY_COL_MODALITIES: keys.set_text(i, study->modalities); break;
        case STUDY_COL_BODY: keys.set_text(i, study->body_parts); break;
        case STUDY_COL_STUDYID: keys.set_text(i, study->study_id); break;
        case STUDY_COL_DESC: keys.set_text(i, study->description); break;
        case STUDY_COL_INSTITUTION: keys.set_text(i, study->institution); break;
        case STUDY_COL_COMMENT: keys.set_text(i, study->comment); break;
        case STUDY_COL_STATION: keys.set_text(i, study->station_names); break;
        default: break;
        }
    }
    return keys.order(ascending);
}

std::vector<int> series_row_order(const std::vector<std::shared_ptr<db::series_base>>& rows, int column_id,
                                  int ascending)
{
    const int kind = series_column_order_kind(column_id);
    if (kind == no_order)
        return row_keys::identity(rows.size());
    row_keys keys(rows.size(), kind);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const db::series_base* s = rows[i].get();
        if (!s)
            continue;
        switch (column_id) {
        case SERIES_COL_SEQ: keys.set_number(i, s->header().value); break;
        case SERIES_COL_DISPO: keys.set_number(i, s->online_state); break;
        case SERIES_COL_IMCNT: keys.set_number(i, s->image_count); break;
        case SERIES_COL_DATE: keys.set_date(i, s->series_date); break;
        case SERIES_COL_CREATEDATE: keys.set_date(i, s->import_date); break;
        case SERIES_COL_NUM: keys.set_text(i, s->series_number); break;
        case SERIES_COL_UID: keys.set_text(i, s->header().id); break;
        case SERIES_COL_MOD: keys.set_text(i, s->modality); break;
        case SERIES_COL_BODY: keys.set_text(i, s->body_part); break;
        case SERIES_COL_DESC: keys.set_text(i, s->description); break;
        case SERIES_COL_STATION: keys.set_text(i, s->station_name); break;
        default: break;
        }
    }
    return keys.order(ascending);
}

} // namespace vemi
