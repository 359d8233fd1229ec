// The studies/series/icons view window: filter values, their cells, the
// typed birth date, and the filters of a study search.

#include "database/view/ostudies_series_icons_view_type_wnd.h"

#include "core/application.h"
#include "core/text/localisation_table.h"
#include "core/values/date_time.h"
#include "database/view/database_view_host.h"
#include "database/view/database_view_type_manager.h"
#include "database/view/ostudies_series_icons_filter_memo.h"
#include "database/view/ostudies_series_icons_view_type.h"
#include "database/view/study_aggregates.h"
#include "db/preferences/preference_set_base.h"
#include "db/preferences/property_map_base.h"
#include "db/preferences/property_set_base.h"

#include <cstdio>
#include <cwctype>

namespace vemi {

namespace {

// "%04d%02d%02d" of a date.
std::wstring key_text(const core::date_time& date)
{
    // Eight digits plus the terminator fit in 16 wide characters. Zero padding keeps the texts the
    // same length, so they sort and compare like the dates they hold.
    wchar_t text[16] = {};
    std::swprintf(text, 16, L"%04d%02d%02d", date.year(), date.month(), date.day());
    return text;
}

// A date from the first eight characters of a "%04d%02d%02d" text.
bool read_key_text(const std::wstring& text, core::date_time& date)
{
    // The first eight characters must all be digits, and anything after them is ignored. Whether
    // the fields form a real date is left to date_time::is_valid.
    if (text.size() < 8)
        return false;
    for (int i = 0; i < 8; ++i)
        if (text[std::size_t(i)] < L'0' || text[std::size_t(i)] > L'9')
            return false;
    date.set_date(std::stoi(text.substr(0, 4)), std::stoi(text.substr(4, 2)), std::stoi(text.substr(6, 2)));
    return date.is_valid();
}

// Digits are not checked, so callers pass only digit text. For example "042" gives 42, and an
// empty text gives 0.
int number_of(const std::wstring& digits)
{
    int value = 0;
    for (wchar_t c : digits)
        value = value * 10 + int(c - L'0');
    return value;
}

// The disposition column is unrestricted at 100; every other number column is unrestricted at 0.
bool restricts_value(int column_id, std::int64_t value)
{
    return column_id == STUDY_COL_DISPO ? value != 100 : value != 0;
}

// Columns filtered by free text. Each one has a key in text_filter_key, and any other column gets
// an empty key.
bool is_text_filter_column(int column_id)
{
    switch (column_id) {
    case STUDY_COL_NAME:
    case STUDY_COL_PID:
    case STUDY_COL_AGE:
    case STUDY_COL_UID:
    case STUDY_COL_MODALITIES:
    case STUDY_COL_BODY:
    case STUDY_COL_ACCNUM:
    case STUDY_COL_STUDYID:
    case STUDY_COL_DESC:
    case STUDY_COL_INSTITUTION:
    case STUDY_COL_COMMENT:
    case STUDY_COL_STATION: return true;
    default: return false;
    }
}

const wchar_t* text_filter_key(int column_id)
{
    switch (column_id) {
    case STUDY_COL_NAME: return L"name";
    case STUDY_COL_PID: return L"pid";
    case STUDY_COL_AGE: return L"age";
    case STUDY_COL_UID: return L"study uid";
    case STUDY_COL_MODALITIES: return L"modalities";
    case STUDY_COL_BODY: return L"bodyparts";
    case STUDY_COL_ACCNUM: return L"accnum";
    case STUDY_COL_STUDYID: return L"sid";
    case STUDY_COL_DESC: return L"desc";
    case STUDY_COL_INSTITUTION: return L"institution";
    case STUDY_COL_COMMENT: return L"comment";
    case STUDY_COL_STATION: return L"station";
    default: return L"";
    }
}

} // namespace

std::wstring ostudies_series_icons_view_type_wnd::format_date(const core::date_time& date) const
{
    return date.format(0);
}

// Rebuilt from year, month and day only, so the time of day is dropped before dates are shifted or
// turned into key texts.
core::date_time ostudies_series_icons_view_type_wnd::today() const
{
    core::date_time now;
    now.set_now();
    core::date_time day;
    day.set_date(now.year(), now.month(), now.day());
    return day;
}

// Returns 0 when there is no application or when the picker returns false; from and to carry both
// the initial range and the chosen one.
int ostudies_series_icons_view_type_wnd::pick_date_range(core::date_time& from, core::date_time& to)
{
    const auto& app = get_application();
    if (!app)
        return 0;
    const auto self = std::dynamic_pointer_cast<wnd>(shared_from_this());
    return app->pick_date_range(self, from, to) ? 1 : 0;
}

// ---- checks and setters ----

int ostudies_series_icons_view_type_wnd::check_text_filter(int column_id, std::wstring& text, int& no_filter) const
{
    // An empty text sets no_filter. Every column but age is accepted unchanged. An age must be
    // exactly three digits followed by 'Y' and is rewritten to its plain number, so "042Y" becomes
    // "42". Any other age text, empty included, is rejected.
    no_filter = text.empty() ? 1 : 0;
    if (column_id != STUDY_COL_AGE)
        return 1;
    if (text.size() != 4 || text[3] != L'Y')
        return 0;
    for (int i = 0; i < 3; ++i)
        if (text[std::size_t(i)] < L'0' || text[std::size_t(i)] > L'9')
            return 0;
    text = std::to_wstring(number_of(text.substr(0, 3)));
    return 1;
}

int ostudies_series_icons_view_type_wnd::check_number_filter(int column_id, std::int64_t value, std::wstring& display,
                                                             int& no_filter) const
{
    // The display text is looked up before validation. A value of 0 always passes as "no filter".
    // Otherwise sex allows 1–3, disposition allows 100, 1 or -1, report status allows 1–4, and
    // other columns allow any value.
    display = choice_text(column_id, choice_index_of_value(column_id, value));
    if (value == 0) {
        no_filter = 1;
        return 1;
    }
    no_filter = 0;
    switch (column_id) {
    case STUDY_COL_SEX: return value >= 1 && value <= 3;
    case STUDY_COL_DISPO: return value == 100 || value == 1 || value == -1;
    case STUDY_COL_RSTATUS: return value >= 1 && value <= 4;
    default: return 1;
    }
}

int ostudies_series_icons_view_type_wnd::check_date_filter(int column_id, int preset, const std::wstring& from,
                                                           const std::wstring& to, std::wstring& display,
                                                           int& no_filter) const
{
    core::date_time a, b;
    // For the study date, presets 1–15 are accepted and always restrict, so preset 0 is rejected.
    // Preset 9 needs two readable key texts and shows a single date when their first eight
    // characters agree, otherwise "from -> to".
    if (column_id == STUDY_COL_DATE) {
        if (preset < 1 || preset > 15)
            return 0;
        no_filter = 0;
        if (preset != 9) {
            display = choice_text(column_id, choice_index_of_value(column_id, preset));
            return 1;
        }
        if (!read_key_text(from, a) || !read_key_text(to, b))
            return 0;
        display = from.substr(0, 8) == to.substr(0, 8) ? format_date(a) : format_date(a) + L" -> " + format_date(b);
        return 1;
    }
    // For the birth date, 0 means no filter and only preset 9 is otherwise allowed. Its from and
    // to must be the same day.
    if (column_id == STUDY_COL_BDATE) {
        if (preset == 0) {
            no_filter = 1;
            return 1;
        }
        if (preset != 9)
            return 0;
        no_filter = 0;
        if (!read_key_text(from, a) || !read_key_text(to, b) || from.substr(0, 8) != to.substr(0, 8))
            return 0;
        display = format_date(a);
        return 1;
    }
    // Other columns are accepted and no_filter is left untouched.
    return 1;
}

namespace {

// Whether a mode lets a restricting value through for a column; mode 1
// shows a hidden column first.
template <typename Window>
bool mode_allows(Window& w, int column_id, int mode, bool restricting)
{
    // A value that does not restrict, or whose column is visible, always passes. For a hidden
    // column, mode 2 refuses it, mode 1 shows the column first, and any other mode lets it through
    // while the column stays hidden.
    if (!restricting || w.is_column_visible(0, column_id))
        return true;
    if (mode == 2)
        return false;
    if (mode == 1)
        w.show_study_column(column_id);
    return true;
}

} // namespace

void ostudies_series_icons_view_type_wnd::set_text_filter(int column_id, const std::wstring& key,
                                                          const std::wstring& text, int mode)
{
    // The check may rewrite only the display copy (age "042Y" shows as "42"), while the raw text
    // is what gets stored. The cell changes only when set_string reports a store.
    std::wstring display = text;
    int no_filter = 0;
    if (!check_text_filter(column_id, display, no_filter) || !mode_allows(*this, column_id, mode, !no_filter))
        return;
    if (m_filters->set_string(key, text))
        set_filter_text(get_study_column_key(column_id), display);
}

void ostudies_series_icons_view_type_wnd::set_number_filter(int column_id, const std::wstring& key,
                                                            std::int64_t value, int mode)
{
    std::wstring display;
    int no_filter = 0;
    if (!check_number_filter(column_id, value, display, no_filter) ||
        !mode_allows(*this, column_id, mode, restricts_value(column_id, value)))
        return;
    // Disposition is stored as int64 and the other number filters as int32, the types
    // apply_filters and the choice handlers read back.
    const bool stored = column_id == STUDY_COL_DISPO ? m_filters->set_int64(key, value)
                                                     : m_filters->set_int(key, static_cast<std::int32_t>(value));
    if (stored)
        set_filter_text(get_study_column_key(column_id), display);
}

void ostudies_series_icons_view_type_wnd::set_date_filter(int column_id, const std::wstring& preset_key, int preset,
                                                          const std::wstring& from, const std::wstring& to,
                                                          const std::wstring& from_key, const std::wstring& to_key,
                                                          int mode)
{
    std::wstring display;
    int no_filter = 0;
    if (!check_date_filter(column_id, preset, from, to, display, no_filter) ||
        !mode_allows(*this, column_id, mode, !no_filter))
        return;
    // All three date keys are written without checking the results, and the cell is always
    // updated.
    m_filters->set_int(preset_key, preset);
    m_filters->set_string(from_key, from);
    m_filters->set_string(to_key, to);
    set_filter_text(get_study_column_key(column_id), display);
}

void ostudies_series_icons_view_type_wnd::clear_filters()
{
    // Clears the filter of every study column id from 0 to study_column_count − 1.
    for (int id = 0; id < study_column_count; ++id)
        clear_column_filter(id);
}

void ostudies_series_icons_view_type_wnd::apply_filters(const property_map* values, int mode)
{
    if (!values)
        return;
    // Pending requests are cancelled and the shown results cut back to counts before the old
    // filters are cleared. Each known key is then fed through the same setters a user edit uses,
    // in the given mode.
    cancel_all_requests();
    clear_level(1);
    show_counts_only();
    clear_filters();
    const auto text = [&](int column, const wchar_t* key) {
        // A text key is applied only when it is stored as a non-empty string; otherwise the column
        // stays cleared.
        if (const auto p = values->get_property(key); p && p->type() == property_type::string) {
            int error = 0;
            const std::wstring value = values->get_string(key, error);
            if (error == 0 && !value.empty())
                set_text_filter(column, key, value, mode);
        }
    };
    // A key of the wrong type is skipped. A missing key is applied as 0, which check_number_filter
    // treats as no filter. The wide flag picks an int64 read over an int32 read.
    const auto number = [&](int column, const wchar_t* key, bool wide) {
        const auto p = values->get_property(key);
        if (p && p->type() != (wide ? property_type::int64 : property_type::int32))
            return;
        int error = 0;
        const std::int64_t value = wide ? values->get_int64(key, error, nullptr) : values->get_int(key, error, nullptr);
        set_number_filter(column, key, p ? value : 0, mode);
    };
    // A wrong type on any of the three keys skips the column. A missing preset becomes 0 and
    // missing texts become empty, and the study date then stays cleared because check_date_filter
    // rejects preset 0.
    const auto date = [&](int column, const wchar_t* preset_key, const wchar_t* from_key, const wchar_t* to_key) {
        const auto p = values->get_property(preset_key);
        const auto f = values->get_property(from_key);
        const auto t = values->get_property(to_key);
        if ((p && p->type() != property_type::int32) || (f && f->type() != property_type::string) ||
            (t && t->type() != property_type::string))
            return;
        int error = 0;
        const int preset = p ? values->get_int(preset_key, error, nullptr) : 0;
        set_date_filter(column, preset_key, preset, f ? values->get_string(from_key, error) : L"",
                        t ? values->get_string(to_key, error) : L"", from_key, to_key, mode);
    };
    text(STUDY_COL_PID, L"pid");
    text(STUDY_COL_NAME, L"name");
    number(STUDY_COL_SEX, L"sex", false);
    for (int column : {int(STUDY_COL_AGE), int(STUDY_COL_UID), int(STUDY_COL_MODALITIES), int(STUDY_COL_BODY),
                       int(STUDY_COL_ACCNUM), int(STUDY_COL_STUDYID), int(STUDY_COL_DESC),
                       int(STUDY_COL_INSTITUTION), int(STUDY_COL_COMMENT), int(STUDY_COL_STATION)})
        text(column, text_filter_key(column));
    number(STUDY_COL_DISPO, L"online", true);
    number(STUDY_COL_RSTATUS, L"report status", false);
    date(STUDY_COL_DATE, L"date", L"date from", L"date to");
    date(STUDY_COL_BDATE, L"bdate", L"bdate from", L"bdate to");
}

// Returns 1 only for a valid date. era is set to 1 when the text starts with one of the letters.
// Only that leading letter and the digits are kept, so separators do not matter.
int ostudies_series_icons_view_type_wnd::read_birth_date(const std::wstring& text, core::date_time& date,
                                                         int& era) const
{
    era = 0;
    if (text.empty())
        return 0;
    std::wstring kept;
    const std::wstring letters = L"MTSHmtsh";
    if (letters.find(text.front()) != std::wstring::npos)
        kept += text.front();
    for (wchar_t c : text)
        if (c >= L'0' && c <= L'9')
            kept += c;
    int year = 0, month = 0, day = 0;
    if (!kept.empty() && letters.find(kept.front()) != std::wstring::npos) {
        era = 1;
        // Letter form: the last four digits are month and day, and everything between the letter
        // and them is the era year. For example "S64.01.07" keeps "S640107" and gives day 7, month
        // 1 and year 64 + 1925. An era year of 0 is rejected, and H or h takes the default offset.
        if (kept.size() < 6)
            return 0;
        day = number_of(kept.substr(kept.size() - 2));
        month = number_of(kept.substr(kept.size() - 4, 2));
        const int era_year = number_of(kept.substr(1, kept.size() - 5));
        if (era_year <= 0)
            return 0;
        switch (std::towupper(kept.front())) {
        case L'M': year = era_year + 1867; break;
        case L'T': year = era_year + 1911; break;
        case L'S': year = era_year + 1925; break;
        default: year = era_year + 1988; break;
        }
    } else {
        // Plain form needs exactly eight digits. Their order is learned by formatting the probe
        // date, whose digits 3, 1 and 2 mark year, month and day. A first digit of 3 means year
        // first, 1 means month first, and anything else means day first. For example the pattern
        // "22113000" reads day, then month, then a four-digit year.
        if (kept.size() != 8)
            return 0;
        core::date_time probe;
        probe.set_date(3000, 11, 22);
        std::wstring pattern;
        for (wchar_t c : format_date(probe))
            if (c >= L'0' && c <= L'9')
                pattern += c;
        if (pattern.size() != 8)
            return 0;
        const auto part = [&](int first, int count) { return number_of(kept.substr(std::size_t(first), std::size_t(count))); };
        if (pattern[0] == L'3') {
            year = part(0, 4);
            if (pattern[4] == L'1') {
                month = part(4, 2);
                day = part(6, 2);
            } else {
                day = part(4, 2);
                month = part(6, 2);
            }
        } else if (pattern[0] == L'1') {
            month = part(0, 2);
            if (pattern[2] == L'2') {
                day = part(2, 2);
                year = part(4, 4);
            } else {
                year = part(2, 4);
                day = part(6, 2);
            }
        } else {
            day = part(0, 2);
            if (pattern[2] == L'1') {
                month = part(2, 2);
                year = part(4, 4);
            } else {
                year = part(2, 4);
                month = part(6, 2);
            }
        }
    }
    date.set_date(year, month, day);
    return date.is_valid() ? 1 : 0;
}

// ---- edits of the filter row ----

int ostudies_series_icons_view_type_wnd::on_text_filter(int key, std::wstring& text)
{
    // Returns 0 to reject the edit and 1 to accept it, and text may be rewritten to its shown
    // form. An unreadable, non-empty birth date is rejected. An empty one clears the three bdate
    // keys and searches only when a range was stored.
    const int id = find_column_by_grid_key(0, key);
    int error = 0;
    if (id == STUDY_COL_BDATE) {
        core::date_time date;
        int era = 0;
        if (!read_birth_date(text, date, era)) {
            if (!text.empty())
                return 0;
            const std::wstring from = m_filters->get_string(L"bdate from", error);
            if (error != 0 || from.empty())
                return 1;
            m_filters->set_int(L"bdate", 0);
            m_filters->set_string(L"bdate from", L"");
            m_filters->set_string(L"bdate to", L"");
            search_studies(1);
            return 1;
        }
        // A typed birth date becomes a one-day range with preset 9. Era input is shown as digits
        // separated by slashes, other input in the locale format. A search runs only when the
        // stored from key changes.
        const std::wstring value = key_text(date);
        wchar_t shown[16] = {};
        std::swprintf(shown, 16, L"%04d/%02d/%02d", date.year(), date.month(), date.day());
        text = era ? std::wstring(shown) : format_date(date);
        const std::wstring from = m_filters->get_string(L"bdate from", error);
        if (error != 0 || from == value)
            return 1;
        m_filters->set_int(L"bdate", 9);
        m_filters->set_string(L"bdate from", value);
        m_filters->set_string(L"bdate to", value);
        search_studies(1);
        return 1;
    }
    // Modalities are changed only through on_choice_filter, and columns that are not text filters
    // reject typing.
    if (!is_text_filter_column(id) || id == STUDY_COL_MODALITIES)
        return 0;
    std::wstring value = text;
    // Only the leading digits count, capped at 999 and padded to three digits plus 'Y'. So "42"
    // becomes "042Y", "1234" becomes "999Y" and "x" becomes "000Y". An empty age stays empty.
    if (id == STUDY_COL_AGE && !value.empty()) {
        int years = 0;
        std::size_t i = 0;
        for (; i < value.size() && value[i] >= L'0' && value[i] <= L'9'; ++i)
            years = std::min(years * 10 + int(value[i] - L'0'), 999);
        wchar_t age[16] = {};
        std::swprintf(age, 16, L"%03dY", years);
        value = age;
    }
    const wchar_t* name = text_filter_key(id);
    const std::wstring current = m_filters->get_string(name, error);
    // A read error or an unchanged value accepts the edit without a search.
    if (error != 0 || current == value)
        return 1;
    if (m_filters->set_string(name, value))
        search_studies(1);
    return 1;
}

int ostudies_series_icons_view_type_wnd::on_choice_filter(int key, std::int64_t value, std::wstring& display)
{
    // Returns 1 to accept and 0 to reject. A missing key counts as different, so the first choice
    // is always stored.
    const int id = find_column_by_grid_key(0, key);
    int error = 0;
    int missing = 0;
    switch (id) {
    case STUDY_COL_SEX:
    case STUDY_COL_RSTATUS: {
        const wchar_t* name = id == STUDY_COL_SEX ? L"sex" : L"report status";
        const std::int32_t current = m_filters->get_int(name, error, &missing);
        if (error != 0 || (!missing && current == value))
            return 1;
        if (m_filters->set_int(name, static_cast<std::int32_t>(value)))
            search_studies(1);
        return 1;
    }
    case STUDY_COL_DISPO: {
        const std::int64_t current = m_filters->get_int64(L"online", error, &missing);
        if (error != 0 || (!missing && current == value))
            return 1;
        if (m_filters->set_int64(L"online", value))
            search_studies(1);
        return 1;
    }
    case STUDY_COL_MODALITIES: {
        std::wstring text;
        // value is a 1-based index into the page's modality list, and 0 or less clears the filter.
        // An index past the end is accepted without change.
        if (value > 0) {
            const auto page = get_view_page();
            const auto modalities = page ? page->get_modalities() : std::vector<std::wstring>();
            if (value > static_cast<std::int64_t>(modalities.size()))
                return 1;
            text = modalities[std::size_t(value - 1)];
        }
        const std::wstring current = m_filters->get_string(L"modalities", error);
        if (error != 0 || current == text)
            return 1;
        // The entry's words separated by spaces are joined with '|', with empty pieces dropped.
        // For example "CT  MR" gives "CT|MR".
        std::wstring joined;
        std::size_t start = 0;
        while (start <= text.size()) {
            const std::size_t end = text.find(L' ', start);
            const std::wstring part = text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
            if (!part.empty())
                joined += (joined.empty() ? L"" : L"|") + part;
            if (end == std::wstring::npos)
                break;
            start = end + 1;
        }
        if (m_filters->set_string(L"modalities", joined))
            search_studies(1);
        return 1;
    }
    case STUDY_COL_DATE: {
        const std::int32_t current = m_filters->get_int(L"date", error, &missing);
        if (error != 0)
            return 1;
        // Any preset but 9 is stored directly. Preset 9 opens the picker seeded from the stored
        // range, or from today when it cannot be read, and cancelling rejects the choice.
        if (value != 9) {
            if (!missing && current == value)
                return 1;
            if (m_filters->set_int(L"date", static_cast<std::int32_t>(value)))
                search_studies(1);
            return 1;
        }
        core::date_time from, to;
        const bool ok = read_key_text(m_filters->get_string(L"date from", error), from) &&
                        read_key_text(m_filters->get_string(L"date to", error), to);
        if (!ok) {
            from = today();
            to = today();
        }
        if (!pick_date_range(from, to))
            return 0;
        std::wstring a = key_text(from), b = key_text(to);
        // Eight-digit key texts order like their dates, so comparing them as numbers is enough to
        // swap a reversed range.
        if (std::stoll(b) < std::stoll(a))
            std::swap(a, b);
        core::date_time first, last;
        read_key_text(a, first);
        read_key_text(b, last);
        display = a == b ? format_date(first) : format_date(first) + L" -> " + format_date(last);
        m_filters->set_int(L"date", 9);
        m_filters->set_string(L"date from", a);
        m_filters->set_string(L"date to", b);
        search_studies(1);
        return 1;
    }
    default: return 0;
    }
}

// ---- the filters of a search ----

int ostudies_series_icons_view_type_wnd::compute_date_range(const std::wstring& preset_key,
                                                            const std::wstring& from_key, const std::wstring& to_key)
{
    int error = 0, missing = 0;
    const int preset = m_filters->get_int(preset_key, error, &missing);
    if (missing || error != 0)
        return 0;
    if (preset == 9)
        return 9;
    const core::date_time now = today();
    core::date_time from = now, to = now;
    const int y = now.year(), m = now.month();
    // Months of 0 or less roll back into the previous year, so month -1 becomes month 11 of the
    // year before. month_end is the day before the next month's first day.
    const auto month_start = [](int year, int month) {
        while (month < 1) {
            month += 12;
            --year;
        }
        core::date_time d;
        d.set_date(year, month, 1);
        return d;
    };
    const auto month_end = [&](int year, int month) {
        core::date_time d = month_start(year, month + 1);
        d.add_days(-1);
        return d;
    };
    switch (preset) {
    case 1: break;
    case 2:
        from.add_days(-1);
        to = from;
        break;
    case 3:
    case 4:
        // Presets 3 and 4 start day_of_week days back, preset 4 a further seven days back, and
        // both span seven days.
        from.add_days(-now.day_of_week() - (preset == 4 ? 7 : 0));
        to = from;
        to.add_days(6);
        break;
    case 5:
        from = month_start(y, m);
        to = month_end(y, m);
        break;
    case 6:
        from = month_start(y, m - 1);
        to = month_end(y, m - 1);
        break;
    case 7:
        from = month_start(y, m - 2);
        to = month_end(y, m);
        break;
    case 8:
        from.set_date(y, 1, 1);
        to.set_date(y, 12, 31);
        break;
    // Presets 10–15 reach back a fixed number of days and end today.
    case 10: from.add_days(-7); break;
    case 11: from.add_days(-14); break;
    case 12: from.add_days(-21); break;
    case 13: from.add_days(-30); break;
    case 14: from.add_days(-60); break;
    case 15: from.add_days(-90); break;
    default: return preset;
    }
    m_filters->set_string(from_key, key_text(from));
    m_filters->set_string(to_key, key_text(to));
    return preset;
}

int ostudies_series_icons_view_type_wnd::copy_filters_to_request(property_map& parameters)
{
    // Date presets are turned into concrete ranges first, so the range keys copied below are
    // current, while the preset keys themselves are never sent.
    compute_date_range(L"date", L"date from", L"date to");
    compute_date_range(L"bdate", L"bdate from", L"bdate to");
    int error = 0;
    const int date_preset = m_filters->get_int(L"date", error, nullptr);
    error = 0;
    const int bdate_preset = m_filters->get_int(L"bdate", error, nullptr);
    int restricts = 0;
    m_filters->for_each([&](const std::wstring& key, const std::shared_ptr<property_base<wchar_t>>& value) {
        if (!value)
            return;
        if (key == L"date" || key == L"bdate")
            return;
        // Online and report status are always copied but never count as restricting.
        if (key == L"online" || key == L"report status") {
            parameters.put_property(key, value->clone());
            return;
        }
        // Sex is copied only when it is stored as int32 and is nonzero.
        if (key == L"sex") {
            int e = 0;
            if (value->type() == property_type::int32 && m_filters->get_int(key, e, nullptr) != 0) {
                parameters.put_property(key, value->clone());
                restricts = 1;
            }
            return;
        }
        if (key == L"date from" || key == L"date to" || key == L"bdate from" || key == L"bdate to") {
            // A leading 'b' picks the birth-date preset. A range key is sent only when its preset
            // is neither 0 nor -1.
            const int preset = key[0] == L'b' ? bdate_preset : date_preset;
            if (preset != 0 && preset != -1) {
                parameters.put_property(key, value->clone());
                restricts = 1;
            }
            return;
        }
        // Every other non-empty string filter is sent as a contains_pattern of its text. The
        // return value is 1 when any restricting filter was copied.
        if (value->type() != property_type::string)
            return;
        int e = 0;
        const std::wstring text = m_filters->get_string(key, e);
        if (e == 0 && !text.empty()) {
            parameters.set_string(key, contains_pattern(text));
            restricts = 1;
        }
    });
    return restricts;
}

// Returns 500 when the preference path, the key or its read is missing, and clamps a negative
// limit to 0.
int ostudies_series_icons_view_type_wnd::get_study_limit() const
{
    const auto& app = get_application();
    const auto set = app ? app->get_preference_set() : nullptr;
    const auto types = set ? set->find_property_set(L"PS_DB_VIEWTYPES") : nullptr;
    const auto group = types ? types->find_group(L"GENERAL") : nullptr;
    if (!group || !group->get_property(L"LIMIT"))
        return 500;
    int error = 0;
    const int limit = group->get_int(L"LIMIT", error, nullptr);
    if (error != 0)
        return 500;
    return limit < 0 ? 0 : limit;
}

// Replaces the view type's memo with clones of every current filter. This is the memo that event
// 2552 compares against and re-applies.
void ostudies_series_icons_view_type_wnd::store_global_filters()
{
    const auto type = get_view_type();
    const auto memo = type ? type->get_filter_memo(nullptr) : nullptr;
    if (!memo)
        return;
    memo->values.clear();
    m_filters->for_each([&](const std::wstring& key, const std::shared_ptr<property_base<wchar_t>>& value) {
        if (value)
            memo->values[key] = value->clone();
    });
}

} // namespace vemi
