#include "database/view/studies_series_icons_sort.h"

#include "core/runtime/status_messages.h"
#include "core/text/ascii_digit.h"
#include "core/text/localisation_table.h"
#include "core/text/natural_sort_key.h"
#include "core/text/person_name_display.h"
#include "core/values/date_time.h"
#include "database/view/ostudies_series_icons_view_type.h"
#include "db/items/records.h"

#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <map>
#include <numeric>
#include <optional>
#include <string_view>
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

// Sort keys of texts: a text's first symbols packed into four numbers
// (21 bits a symbol, three a number, the first in the highest bits) that
// order as the texts do wherever they differ, so that most comparisons read
// a few numbers lying side by side rather than two texts scattered over the
// heap.  Rows whose numbers are alike are told apart by their texts.
using packed_key = std::array<std::uint64_t, 4>;
constexpr int packed_symbols = 12;

constexpr int symbol_bits = 21;
constexpr std::uint32_t largest_symbol = (1u << symbol_bits) - 1;
// A code unit u of Unicode's range is the symbol u + 2; one below it 1, one
// above it `unit_above`, and both end the key (every later symbol is 0), so
// that two texts alike up to such a unit are compared whole.
constexpr std::uint32_t unit_above = 0x110002;

class key_packer
{
public:
    void put(std::uint32_t symbol)
    {
        if (m_stopped || m_count >= packed_symbols)
            return;
        m_key[std::size_t(m_count / 3)] |= std::uint64_t(symbol) << (symbol_bits * (2 - m_count % 3));
        ++m_count;
    }

    // Puts the unit's symbol (turned over when `reverse`).
    void put_unit(wchar_t unit, bool reverse)
    {
        // Units compare as the texts' own comparison compares them (signed).
        const std::int64_t u = unit;
        const bool inside = u >= 0 && u <= 0x10FFFF;
        const std::uint32_t symbol = inside ? std::uint32_t(u) + 2 : (u < 0 ? 1u : unit_above);
        put(reverse ? largest_symbol - symbol : symbol);
        if (!inside)
            m_stopped = true;
    }

    void stop() { m_stopped = true; }
    bool full() const { return m_stopped || m_count >= packed_symbols; }
    const packed_key& key() const { return m_key; }

private:
    packed_key m_key{};
    int m_count = 0;
    bool m_stopped = false;
};

// The key of a text in the order of its code units: the end of the text is
// 0, so that a text sorts before the longer ones it begins.
packed_key ordinal_key(std::wstring_view text)
{
    key_packer packer;
    for (std::size_t i = 0; i < text.size() && !packer.full(); ++i)
        packer.put_unit(text[i], false);
    return packer.key();
}

// The key of a text in natural order (as natural_sort_key compares, token
// by token): an empty text 0; a run of other characters as its folded units
// and a 0 after them; a digit run as the symbol of "0" (digits lie between
// the characters below "0" and those above "9", as a run of them compares
// with another token by its first character), its length without leading
// zeros, then those digits; after the last token the largest symbol, since
// a text with tokens left sorts first.  Descending, every token's symbols
// are turned over (token comparisons reverse), the end of the tokens not.
packed_key natural_key(std::wstring_view text, bool descending)
{
    key_packer packer;
    if (text.empty())
        return packer.key();
    const auto put = [&](std::uint32_t symbol) { packer.put(descending ? largest_symbol - symbol : symbol); };
    std::size_t at = 0;
    while (at < text.size() && !packer.full()) {
        if (is_ascii_digit(text[at])) {
            std::size_t end = at;
            while (end < text.size() && is_ascii_digit(text[end]))
                ++end;
            while (at < end && text[at] == L'0')
                ++at;
            put(std::uint32_t(L'0') + 2);
            if (end - at >= largest_symbol - 1) {
                put(largest_symbol - 1);
                packer.stop();
                break;
            }
            put(std::uint32_t(end - at));
            for (; at < end; ++at)
                put(std::uint32_t(text[at] - L'0'));
        } else {
            for (; at < text.size() && !is_ascii_digit(text[at]) && !packer.full(); ++at) {
                wchar_t unit = text[at];
                if (unit >= L'A' && unit <= L'Z')
                    unit = static_cast<wchar_t>(unit - L'A' + L'a');
                packer.put_unit(unit, descending);
            }
            put(0);
        }
    }
    packer.put(largest_symbol);
    return packer.key();
}

// The sort values of all rows, gathered once per sort: numbers (dates as
// their seconds, see `set_date`), or texts (each with its packed key).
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
        else if (kind == text_order || kind == natural_order)
            m_texts.assign(rows, text_span{});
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
    void set_text(std::size_t row, const std::wstring& text) { m_texts[row] = {text.data(), text.size()}; }

    // A text given piece by piece (`pieces(put)` calls `put` with each
    // piece until it answers false): only its first characters are read
    // for its key, the whole text is made by `m_whole` where two keys agree.
    template <typename Pieces>
    void put_text(std::size_t row, Pieces pieces)
    {
        key_packer packer;
        pieces([&packer](std::wstring_view piece) {
            for (std::size_t i = 0; i < piece.size() && !packer.full(); ++i)
                packer.put_unit(piece[i], false);
            return !packer.full();
        });
        m_texts[row].keyed = true;
        m_texts[row].key = packer.key();
    }

    // What makes the whole text of a row given by put_text.
    void set_whole_text(std::function<std::wstring(std::size_t row)> whole) { m_whole = std::move(whole); }

    // The rows' new order (old indexes).  Every kind keeps equal keys in
    // their row order.  32-bit values put the smaller first ascending,
    // 64-bit ones the larger; unset dates go last ascending and first
    // descending.
    std::vector<int> order(int ascending)
    {
        const bool up = ascending != 0;
        switch (m_kind) {
        case value_32:
        case date_order: return by_number(up);
        case value_64: return by_number(!up);
        case text_order:
        case natural_order: return by_text(up);
        default: return identity(m_numbers.size() + m_texts.size());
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

    struct text_span
    {
        const wchar_t* data = nullptr;
        std::size_t length = 0;
        bool keyed = false; // by put_text: its key, its text made when asked
        packed_key key{};
    };

    struct keyed_row
    {
        packed_key key;
        int row;
    };

    // Smaller numbers first when `smaller_first`; ties by row.
    std::vector<int> by_number(bool smaller_first) const { return order_of_numbers(m_numbers, smaller_first); }

    std::wstring_view text_of(std::size_t row)
    {
        const text_span& t = m_texts[row];
        if (t.keyed) {
            if (m_whole_texts.empty())
                m_whole_texts.resize(m_texts.size());
            std::optional<std::wstring>& whole = m_whole_texts[row];
            if (!whole)
                whole.emplace(m_whole ? m_whole(row) : std::wstring());
            return *whole;
        }
        return t.length ? std::wstring_view(t.data, t.length) : std::wstring_view();
    }

    // The rows by their packed keys; rows with keys alike by their whole
    // texts, then by row.
    std::vector<int> by_text(bool up)
    {
        const bool natural = m_kind == natural_order;
        std::vector<keyed_row> rows(m_texts.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            rows[i].row = int(i);
            if (natural) {
                rows[i].key = natural_key(text_of(i), !up);
            } else {
                rows[i].key = m_texts[i].keyed ? m_texts[i].key : ordinal_key(text_of(i));
                if (!up)
                    for (std::uint64_t& word : rows[i].key)
                        word = ~word;
            }
        }
        const auto whole = [&](int x, int y) {
            if (natural)
                return natural_sort_key::compare(natural_of(x), natural_of(y), !up);
            const int c = text_of(std::size_t(x)).compare(text_of(std::size_t(y)));
            return up ? c : -c;
        };
        std::sort(rows.begin(), rows.end(), [&](const keyed_row& a, const keyed_row& b) {
            if (a.key != b.key)
                return a.key < b.key;
            const int c = whole(a.row, b.row);
            return c != 0 ? c < 0 : a.row < b.row;
        });
        std::vector<int> order(rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i)
            order[i] = rows[i].row;
        return order;
    }

    // A row's natural key, made when first asked.
    const natural_sort_key& natural_of(int row)
    {
        if (m_natural.empty())
            m_natural.resize(m_texts.size());
        std::optional<natural_sort_key>& key = m_natural[std::size_t(row)];
        if (!key)
            key.emplace(text_of(std::size_t(row)));
        return *key;
    }

    int m_kind;
    std::vector<std::int64_t> m_numbers;
    std::vector<text_span> m_texts;
    std::function<std::wstring(std::size_t row)> m_whole;
    std::vector<std::optional<std::wstring>> m_whole_texts;
    std::vector<std::optional<natural_sort_key>> m_natural;
};

const std::wstring no_text;

// The word a sex code shows (the table's own text, kept through the sort).
const std::wstring& sex_sort_text(const localisation_table* texts, const std::wstring& code)
{
    if (!texts)
        return code;
    if (code == L"M")
        return (*texts)["GEN_SEX_MALE"];
    if (code == L"F")
        return (*texts)["GEN_SEX_FEMALE"];
    if (code == L"O")
        return (*texts)["GEN_SEX_OTHER"];
    return no_text;
}

// The record's text a text column sorts by; null for other columns and for
// those whose text is made from the record (Name, Sex, Source).
const std::wstring* study_key_text(int column_id, const db::patient_base& patient, const db::study_base& study)
{
    switch (column_id) {
    case STUDY_COL_PID: return &patient.header().id;
    case STUDY_COL_ACCNUM: return &study.accession_number;
    case STUDY_COL_AGE: return &study.patient_age;
    case STUDY_COL_UID: return &study.header().id;
    case STUDY_COL_MODALITIES: return &study.modalities;
    case STUDY_COL_BODY: return &study.body_parts;
    case STUDY_COL_STUDYID: return &study.study_id;
    case STUDY_COL_DESC: return &study.description;
    case STUDY_COL_INSTITUTION: return &study.institution;
    case STUDY_COL_COMMENT: return &study.comment;
    case STUDY_COL_STATION: return &study.station_names;
    default: return nullptr;
    }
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
    keys.set_whole_text([&rows](std::size_t row) {
        const db::patient_base& patient = *rows[row];
        return format_person_name_groups_for_display(patient.name_alphabetic, patient.name_ideographic,
                                                     patient.name_phonetic);
    });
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
        case STUDY_COL_SRC: {
            const std::wstring& id = patient->header().pair1_text;
            auto found = names.find(id);
            if (found == names.end())
                found = names.emplace(id, source_name ? source_name(id) : id).first;
            keys.set_text(i, found->second);
            break;
        }
        case STUDY_COL_NAME:
            keys.put_text(i, [patient](auto&& put) {
                put_person_name_groups_for_display(patient->name_alphabetic, patient->name_ideographic,
                                                   patient->name_phonetic, put);
            });
            break;
        case STUDY_COL_SEX: keys.set_text(i, sex_sort_text(texts, patient->sex)); break;
        default:
            if (const std::wstring* text = study_key_text(column_id, *patient, *study))
                keys.set_text(i, *text);
            break;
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
