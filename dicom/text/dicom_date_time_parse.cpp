/*
 * Parses DICOM DA and TM texts by fixed character positions, with optional dots in dates and
 * colons in times. parse_dicom_date only cuts out the year, month and day texts, and its callers
 * turn them into numbers; parse_dicom_time also checks digits and ranges. The range parsers split
 * the text at its hyphen. They hand each side to a wrapper that fills a core::date_time or a
 * dicom_time_value.
 */
#include "dicom/text/dicom_date_time_parse.h"

#include "core/values/date_time.h"

#include <algorithm>
#include <cstdlib>

namespace vemi {

namespace {

// strtol stops at the first non-digit, so a part such as "1a" reads as 1 and a part with no
// leading digit reads as 0.
int decimal(const std::string& text)
{
    return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

bool parse_date_into(std::string_view text, std::size_t position, core::date_time& out)
{
    std::string year, month, day;
    if (!parse_dicom_date(text, position, year, month, day))
        return false;
    out.set_date(decimal(year), decimal(month), decimal(day));
    return true;
}

bool parse_time_into(std::string_view text, std::size_t position, dicom_time_value& out)
{
    std::int32_t h = 0, m = 0, s = 0;
    if (!parse_dicom_time(text, position, &h, &m, &s, nullptr))
        return false;
    // set marks the value as filled; no fraction is asked for, so it is dropped.
    out = dicom_time_value{1, h, m, s};
    return true;
}

// The range forms split the text at the hyphen, so that each side is parsed
// on its own ("0800-1700" is two times, not one time followed by garbage).
template <typename Value, typename Parse>
bool parse_range(std::string_view text, Value& from, Value& to, Parse parse)
{
    if (text.empty())
        return false;
    if (text.front() == '-')
        return parse(text.substr(1), 0, to);
    if (text.back() == '-')
        return parse(text.substr(0, text.size() - 1), 0, from);
    const std::size_t hyphen = text.find('-');
    if (hyphen == std::string_view::npos) {
        // A single value is parsed into a copy, so on failure neither output changes; with A-B, a
        // failure on the second side leaves the first side already written.
        Value value = from;
        if (!parse(text, 0, value))
            return false;
        from = value;
        to = value;
        return true;
    }
    if (!parse(text.substr(0, hyphen), 0, from))
        return false;
    return parse(text.substr(hyphen + 1), 0, to);
}

} // namespace

bool parse_dicom_date(std::string_view text, std::size_t position, std::string& year, std::string& month,
                      std::string& day)
{
    year.clear();
    month.clear();
    day.clear();
    const std::size_t n = text.size();
    std::size_t p = position;
    // Four bytes must remain for the year. Each dot found shifts p by one, so later parts are read
    // one position further on: for YYYY.MM.DD the month is read at 5 and the day at 8.
    if (p + 3 >= n)
        return false;
    year.assign(text.substr(p, 4));
    if (p + 4 < n && text[p + 4] == '.')
        ++p;
    if (p + 5 >= n)
        return false;
    month.assign(text.substr(p + 4, 2));
    if (p + 6 < n && text[p + 6] == '.')
        ++p;
    if (p + 7 >= n)
        return false;
    day.assign(text.substr(p + 6, 2));
    return true;
}

bool read_dicom_date_text(std::string text, core::date_time& out)
{
    // Spaces are dropped anywhere in the text, not only at the ends, before the date is cut out.
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    if (text.empty())
        return false;
    std::string year, month, day;
    if (!parse_dicom_date(text, 0, year, month, day))
        return false;
    out.set_date(std::atoi(year.c_str()), std::atoi(month.c_str()), std::atoi(day.c_str()));
    return true;
}

bool parse_dicom_time(std::string_view text, std::size_t position, std::int32_t* hours, std::int32_t* minutes,
                      std::int32_t* seconds, std::int32_t* microseconds)
{
    const std::size_t n = text.size();
    std::size_t p = position;
    std::string hour, minute, second, fraction;
    if (p + 1 >= n)
        return false;
    hour.assign(text.substr(p, 2));
    if (p + 2 < n) {
        if (text[p + 2] == ':')
            ++p;
        if (p + 3 >= n)
            return false;
        minute.assign(text.substr(p + 2, 2));
        if (p + 4 < n) {
            if (text[p + 4] == ':')
                ++p;
            if (p + 5 >= n)
                return false;
            second.assign(text.substr(p + 4, 2));
            if (p + 6 < n) {
                // After the seconds, only a dot followed by at least one more character may come.
                // "08:00:00.5" reads hour 08, minute 00 at 3, second 00 at 6 and fraction "5",
                // which is padded to 500000 microseconds.
                if (text[p + 6] != '.' || p + 7 >= n)
                    return false;
                fraction.assign(text.substr(p + 7, 6));
                fraction.append(6 - fraction.size(), '0');
            }
        }
    }
    // Every part read must be all digits, so a sign or a space inside the text makes the parse
    // fail.
    for (const std::string* part : {&hour, &minute, &second, &fraction})
        for (char c : *part)
            if (c < '0' || c > '9')
                return false;
    // Missing parts count as zero: "08" gives 8:00:00.
    const int h = hour.empty() ? 0 : decimal(hour);
    const int m = minute.empty() ? 0 : decimal(minute);
    const int s = second.empty() ? 0 : decimal(second);
    // Only upper bounds are tested; the digit check already excludes negatives.
    if (h >= 24 || m >= 60 || s >= 60)
        return false;
    if (hours)
        *hours = h;
    if (minutes)
        *minutes = m;
    if (seconds)
        *seconds = s;
    if (microseconds)
        *microseconds = fraction.empty() ? 0 : decimal(fraction);
    return true;
}

bool parse_dicom_date_range(std::string_view text, core::date_time& from, core::date_time& to)
{
    return parse_range(text, from, to, parse_date_into);
}

bool parse_dicom_time_range(std::string_view text, dicom_time_value& from, dicom_time_value& to)
{
    return parse_range(text, from, to, parse_time_into);
}

} // namespace vemi
