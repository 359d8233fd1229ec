/*
 * Turns a cell's stored value into display text according to its column's kind, and orders two
 * cells of one column for sorting. Floats and doubles print through the column's printf format
 * only when it holds exactly one floating conversion, otherwise through a fixed fallback. They
 * print in the C locale when one can be created, so the decimal point ignores the process locale.
 * Date, time and date-time cells without a value sort after those with one. Text compares
 * case-insensitively. Descending order is the ascending result negated.
 */
#include "gui/controls/gui_datagrid_cells.h"

#include <clocale>
#include <cstdio>
#include <cwctype>
#include <locale.h>
#include <string>

namespace vemi {
namespace {

// A printf format for one float or double: flags, width, precision, an
// optional 'l' and one of f F e E g G, with any text around it.  Anything
// else (another conversion, two of them, a '*') is refused.
bool is_float_format(const std::string& f)
{
    // Literal %% pairs are skipped. Example: "%8.2lf kg" passes, while "%d", "%f%f", "%*f" and a
    // format with no conversion all fail.
    int conversions = 0;
    for (std::size_t i = 0; i < f.size(); ++i) {
        if (f[i] != '%')
            continue;
        if (i + 1 < f.size() && f[i + 1] == '%') {
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        while (j < f.size() && std::string_view("-+ #0").find(f[j]) != std::string_view::npos)
            ++j;
        while (j < f.size() && f[j] >= '0' && f[j] <= '9')
            ++j;
        if (j < f.size() && f[j] == '.') {
            ++j;
            while (j < f.size() && f[j] >= '0' && f[j] <= '9')
                ++j;
        }
        if (j < f.size() && f[j] == 'l')
            ++j;
        if (j >= f.size() || std::string_view("fFeEgG").find(f[j]) == std::string_view::npos)
            return false;
        ++conversions;
        i = j;
    }
    return conversions == 1;
}

// printf in the C locale, whatever the process's LC_NUMERIC says.
std::wstring format_number(const std::wstring& column_format, const char* fallback, double value)
{
    std::string f;
    for (wchar_t c : column_format)
        f.push_back(c > 0 && c < 0x80 ? char(c) : '?');
    if (f.empty() || !is_float_format(f))
        f = fallback;
    // Created once. If creation fails, printing uses the current locale.
    static locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    const locale_t previous = c_locale ? uselocale(c_locale) : locale_t(0);
    char buffer[512];
    const int n = std::snprintf(buffer, sizeof buffer, f.c_str(), value);
    if (c_locale)
        uselocale(previous);
    if (n < 0)
        return {};
    // snprintf reports the length it wanted, so longer output is cut to the 511 characters held in
    // the buffer.
    return std::wstring(buffer, buffer + std::min<std::size_t>(std::size_t(n), sizeof buffer - 1));
}

std::wstring format_int(long long v)
{
    const std::string s = std::to_string(v);
    return std::wstring(s.begin(), s.end());
}

// A date-type cell is missing when marked empty or when its date_time is invalid.
bool missing(const datagrid_item_info& c) { return c.empty || !c.date_time.is_valid(); }

int three_way(long long a, long long b) { return a < b ? -1 : (a > b ? 1 : 0); }
int three_way(double a, double b) { return a < b ? -1 : (a > b ? 1 : 0); }

// Compares character by character after towlower. With an equal prefix the shorter string sorts
// first, e.g. "abc" before "ABCd".
int compare_text(const std::wstring& a, const std::wstring& b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = std::towlower(std::wint_t(a[i]));
        const auto y = std::towlower(std::wint_t(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return three_way((long long)a.size(), (long long)b.size());
}

// Missing values after present ones; 0 and `both_present` set when both
// are present.
int missing_last(bool a_missing, bool b_missing, bool& both_present)
{
    both_present = !a_missing && !b_missing;
    if (a_missing && b_missing)
        return 0;
    if (a_missing)
        return 1;
    if (b_missing)
        return -1;
    return 0;
}

} // namespace

datagrid_item_info::datagrid_item_info(gui_datagrid_col_info* c) : column(c)
{
    date_time.set_date(1899, 12, 30);
}

// Text cells show their text even when marked empty. Every other kind gives empty text when there
// is no column or the cell is empty.
std::wstring datagrid_item_info::format() const
{
    if (!column)
        return {};
    if (column->kind == cell_text)
        return text;
    if (empty)
        return {};
    switch (column->kind) {
    case cell_int:
        return format_int(int_value);
    case cell_uint:
        return format_int(int(uint_value)); // "%d", as the column has always shown it
    case cell_float:
        return format_number(column->format, "%f", double(float_value));
    case cell_double:
        return format_number(column->format, "%lf", double_value);
    case cell_date:
        return date_time.is_valid() ? date_time.format(0) : std::wstring();
    case cell_time:
        return date_time.is_valid() ? date_time.format_time() : std::wstring();
    // Shows the date alone when has_time is off or the time text is empty; otherwise the date, a
    // space, then the time.
    case cell_date_time: {
        if (!date_time.is_valid())
            return {};
        const std::wstring date = date_time.format(0);
        if (date.empty())
            return {};
        std::wstring time;
        // The time is rebuilt from hour, minute and second alone, so only the time of day is
        // formatted.
        if (has_time)
            time = core::date_time::at_time_of_day(date_time.hour(), date_time.minute(), date_time.second())
                       .format_time();
        return time.empty() ? date : date + L" " + time;
    }
    default:
        return {};
    }
}

datagrid_item_info* gui_datagrid_row::find(const gui_datagrid_col_info* column) const
{
    for (const auto& c : cells)
        if (c->column == column)
            return c.get();
    return nullptr;
}

// The column comes from a; b's column is not checked. Numeric kinds compare stored values without
// looking at empty.
int compare_cells_ascending(const datagrid_item_info& a, const datagrid_item_info& b)
{
    const gui_datagrid_col_info* column = a.column;
    if (!column)
        return 0;
    bool present = false;
    switch (column->kind) {
    case cell_text:
        return compare_text(a.text, b.text);
    case cell_int:
        return three_way((long long)a.int_value, (long long)b.int_value);
    case cell_uint:
        return three_way((long long)a.uint_value, (long long)b.uint_value);
    case cell_float:
        return three_way(double(a.float_value), double(b.float_value));
    case cell_double:
        return three_way(a.double_value, b.double_value);
    case cell_date: {
        const int m = missing_last(missing(a), missing(b), present);
        if (!present)
            return m;
        int r = three_way((long long)a.date_time.year(), (long long)b.date_time.year());
        if (r == 0)
            r = three_way((long long)a.date_time.month(), (long long)b.date_time.month());
        if (r == 0)
            r = three_way((long long)a.date_time.day(), (long long)b.date_time.day());
        return r;
    }
    case cell_time: {
        const int m = missing_last(missing(a), missing(b), present);
        if (!present)
            return m;
        int r = three_way((long long)a.date_time.hour(), (long long)b.date_time.hour());
        if (r == 0)
            r = three_way((long long)a.date_time.minute(), (long long)b.date_time.minute());
        if (r == 0)
            r = three_way((long long)a.date_time.second(), (long long)b.date_time.second());
        return r;
    }
    // Three steps. A missing cell sorts last, then a cell whose date cannot be read sorts last.
    // Equal dates then compare by time, and a cell without has_time or a readable time goes after
    // one that has it. Example: same day, one at 10:00 and one without time: the timed cell comes
    // first.
    case cell_date_time: {
        const int m = missing_last(missing(a), missing(b), present);
        if (!present)
            return m;
        int ay = 0, am = 0, ad = 0, by = 0, bm = 0, bd = 0;
        const bool a_date = a.date_time.get_date(ay, am, ad) != 0;
        const bool b_date = b.date_time.get_date(by, bm, bd) != 0;
        const int md = missing_last(!a_date, !b_date, present);
        if (!present)
            return md;
        int r = three_way((long long)ay, (long long)by);
        if (r == 0)
            r = three_way((long long)am, (long long)bm);
        if (r == 0)
            r = three_way((long long)ad, (long long)bd);
        if (r != 0)
            return r;
        int ah = 0, ai = 0, as = 0, bh = 0, bi = 0, bs = 0;
        const bool a_time = a.has_time && a.date_time.get_time(ah, ai, as) != 0;
        const bool b_time = b.has_time && b.date_time.get_time(bh, bi, bs) != 0;
        const int mt = missing_last(!a_time, !b_time, present);
        if (!present)
            return mt;
        r = three_way((long long)ah, (long long)bh);
        if (r == 0)
            r = three_way((long long)ai, (long long)bi);
        if (r == 0)
            r = three_way((long long)as, (long long)bs);
        return r;
    }
    default:
        return 0;
    }
}

// Negating also moves missing values to the front.
int compare_cells_descending(const datagrid_item_info& a, const datagrid_item_info& b)
{
    return -compare_cells_ascending(a, b);
}

} // namespace vemi
