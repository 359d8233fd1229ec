/*
 * Holds a date with an optional time of day as microseconds since 1970-01-01, plus a valid flag
 * and a time flag. The setters check the date through checked_day_number and clear the valid flag
 * when it is refused. The getters turn the count back into civil fields through std::chrono and
 * answer 0 for parts the flags mark as absent. Formatting reads the user's LC_TIME locale: format
 * reads it at every call, while user_time_layout reads it once to choose between 24-hour and AM/PM
 * placement.
 */
#include "core/values/date_time.h"

#include <algorithm>
#include <chrono>
#include <clocale>
#include <ctime>
#include <cwchar>
#include <iterator>
#include <string>
#include <langinfo.h>
#include <locale.h>

namespace vemi::core {

namespace {

constexpr std::int64_t us_per_second = 1'000'000;
constexpr std::int64_t us_per_minute = 60 * us_per_second;
constexpr std::int64_t us_per_hour = 60 * us_per_minute;
constexpr std::int64_t us_per_day = 24 * us_per_hour;

std::int64_t floor_div(std::int64_t a, std::int64_t b)
{
    // Rounds toward negative infinity instead of toward zero. For example, -1 microsecond divided
    // by a day gives -1, so that instant falls on 1969-12-31 and time_of_day gives 86,399,999,999.
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Days since 1970-01-01 of the time, and microseconds into that day (0 and up).
std::int64_t day_number(std::int64_t time) { return floor_div(time, us_per_day); }
std::int64_t time_of_day(std::int64_t time) { return time - day_number(time) * us_per_day; }

std::chrono::year_month_day civil(std::int64_t time)
{
    return std::chrono::year_month_day{std::chrono::sys_days{std::chrono::days{day_number(time)}}};
}

// The date's day number, or false when the date is refused (see set_date).
bool checked_day_number(int year, int month, int day, std::int64_t& days)
{
    // Casting to 16-bit unsigned turns negative inputs into large numbers that the bounds refuse;
    // month -1 becomes 65535.
    const auto y = static_cast<std::uint16_t>(year);
    const auto m = static_cast<std::uint16_t>(month);
    const auto d = static_cast<std::uint16_t>(day);
    if (d < 1 || d > 31 || m < 1 || m > 12 || y < 1400 || y > 10000)
        return false;
    const std::chrono::year_month_day ymd{std::chrono::year{y}, std::chrono::month{m}, std::chrono::day{d}};
    // ok() refuses days the month lacks, such as February 30, or February 29 in a non-leap year.
    if (!ymd.ok())
        return false;
    days = std::chrono::sys_days{ymd}.time_since_epoch().count();
    return true;
}

// The user's LC_TIME locale, read from the environment at each call so that a
// change of the environment is seen; falls back to the C locale.
class user_time_locale
{
public:
    user_time_locale()
    {
        // The empty name takes LC_TIME from the environment. If that locale cannot be made, the C
        // locale is tried, and get() stays null only if both fail.
        m_locale = newlocale(LC_TIME_MASK, "", nullptr);
        if (!m_locale)
            m_locale = newlocale(LC_TIME_MASK, "C", nullptr);
    }
    ~user_time_locale()
    {
        if (m_locale)
            freelocale(m_locale);
    }
    user_time_locale(const user_time_locale&) = delete;
    user_time_locale& operator=(const user_time_locale&) = delete;

    locale_t get() const { return m_locale; }

private:
    locale_t m_locale = nullptr;
};

} // namespace

void date_time::set_now()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::chrono::year_month_day ymd{std::chrono::year{local.tm_year + 1900},
                                          std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)},
                                          std::chrono::day{static_cast<unsigned>(local.tm_mday)}};
    const std::int64_t days = std::chrono::sys_days{ymd}.time_since_epoch().count();
    // The local wall-clock fields are stored with no offset applied, so the value counts local
    // time as if it were UTC.
    m_time = days * us_per_day + local.tm_hour * us_per_hour + local.tm_min * us_per_minute +
             // a leap second (60) is kept as the last second of the minute
             std::min(local.tm_sec, 59) * us_per_second;
    m_valid = 1;
    m_time_valid = 1;
}

void date_time::set_date(int year, int month, int day)
{
    std::int64_t days = 0;
    if (!checked_day_number(year, month, day, days)) {
        m_valid = 0;
        return;
    }
    // Midnight of the day, with the time flag cleared so the time accessors answer 0.
    m_time = days * us_per_day;
    m_time_valid = 0;
    m_valid = 1;
}

void date_time::set_date_and_time(int year, int month, int day, int hour, int minute, int second)
{
    m_time_valid = 1;
    std::int64_t days = 0;
    if (!checked_day_number(year, month, day, days)) {
        m_valid = 0;
        return;
    }
    // Hour, minute and second are added without range checks, so hour 25 lands at 01:00 of the
    // next day.
    m_time = days * us_per_day + std::int64_t(hour) * us_per_hour + std::int64_t(minute) * us_per_minute +
             std::int64_t(second) * us_per_second;
    m_valid = 1;
}

int date_time::year() const
{
    // Date parts need the valid flag, and time parts also need the time flag; otherwise each
    // accessor answers 0.
    return m_valid ? int(civil(m_time).year()) : 0;
}

int date_time::month() const
{
    return m_valid ? int(unsigned(civil(m_time).month())) : 0;
}

int date_time::day() const
{
    return m_valid ? int(unsigned(civil(m_time).day())) : 0;
}

int date_time::hour() const
{
    // time_of_day is never negative because of floor_div, so these give 0 to 23, 0 to 59 and 0 to
    // 59.
    return m_valid && m_time_valid ? int(time_of_day(m_time) / us_per_hour) : 0;
}

int date_time::minute() const
{
    return m_valid && m_time_valid ? int((time_of_day(m_time) / us_per_minute) % 60) : 0;
}

int date_time::second() const
{
    return m_valid && m_time_valid ? int((time_of_day(m_time) / us_per_second) % 60) : 0;
}

int date_time::get_date(int& year, int& month, int& day) const
{
    if (!m_valid)
        return 0;
    const auto ymd = civil(m_time);
    year = int(ymd.year());
    month = int(unsigned(ymd.month()));
    day = int(unsigned(ymd.day()));
    return 1;
}

int date_time::get_time(int& hour, int& minute, int& second) const
{
    if (!m_valid || !m_time_valid)
        return 0;
    hour = this->hour();
    minute = this->minute();
    second = this->second();
    return 1;
}

int date_time::day_of_week() const
{
    if (!m_valid)
        return 0;
    // c_encoding numbers Sunday 0 through Saturday 6; an invalid value also answers 0.
    return int(std::chrono::weekday{std::chrono::sys_days{std::chrono::days{day_number(m_time)}}}.c_encoding());
}

bool date_time::is_valid() const
{
    return m_valid == 1 && m_time != not_a_date_time;
}

void date_time::add_days(int days)
{
    if (m_valid)
        m_time += std::int64_t(days) * us_per_day;
}

void date_time::subtract_ten_seconds()
{
    if (m_valid)
        m_time -= 10 * us_per_second;
}

std::int64_t date_time::elapsed(const date_time& other) const
{
    if (!m_valid || m_time == not_a_date_time || other.m_time == not_a_date_time)
        return 0;
    // The divisions truncate toward zero, so the sum is the span in whole seconds with the
    // fraction dropped. For example, 3,725,500,000 microseconds gives 1 hour, 2 minutes and 5
    // seconds, returned as 3725; a negative span gives -3725 the same way.
    const std::int64_t span = m_time - other.m_time;
    const std::int64_t hours = span / us_per_hour;
    const std::int64_t minutes = (span / us_per_minute) % 60;
    const std::int64_t seconds = (span / us_per_second) % 60;
    return seconds + 60 * minutes + 3600 * hours;
}

bool date_time::differs(const date_time& other) const
{
    if (this == &other)
        return false;
    if (m_valid && other.m_valid)
        return !(m_time_valid == other.m_time_valid && m_time == other.m_time);
    return m_valid != other.m_valid;
}

std::wstring date_time::format(int with_time) const
{
    if (!m_valid)
        return {};
    const auto ymd = civil(m_time);
    std::tm parts{};
    parts.tm_year = int(ymd.year()) - 1900;
    parts.tm_mon = int(unsigned(ymd.month())) - 1;
    parts.tm_mday = int(unsigned(ymd.day()));
    parts.tm_wday = day_of_week();
    // Day of the year counted from 0, as struct tm expects; February 1 gives 31.
    parts.tm_yday = int((std::chrono::sys_days{ymd} -
                         std::chrono::sys_days{ymd.year() / std::chrono::January / 1})
                            .count());
    parts.tm_isdst = -1;
    const bool show_time = with_time != 0 && m_time_valid;
    if (show_time) {
        const std::int64_t us = time_of_day(m_time);
        parts.tm_hour = int(us / us_per_hour);
        parts.tm_min = int((us / us_per_minute) % 60);
        parts.tm_sec = int((us / us_per_second) % 60);
    }

    const user_time_locale locale;
    if (!locale.get())
        return {};
    wchar_t text[256];
    // %x and %X are the locale's date and time forms. wcsftime_l answers 0 when the result does
    // not fit in 256 characters, which yields an empty text.
    const std::size_t length = wcsftime_l(text, std::size(text), show_time ? L"%x %X" : L"%x", &parts, locale.get());
    return std::wstring(text, length);
}

date_time::time_layout date_time::layout_of(const std::string& time_format)
{
    const std::size_t designator = time_format.find("%p") != std::string::npos ? time_format.find("%p")
                                                                                : time_format.find("%P");
    const std::size_t twelve = time_format.find("%I") != std::string::npos ? time_format.find("%I")
                                                                           : time_format.find("%l");
    // %r is the 12-hour time with its designator at the end, so it decides the layout before the
    // other searches are looked at.
    if (time_format.find("%r") != std::string::npos)
        return time_layout::designator_after;
    if (designator == std::string::npos || twelve == std::string::npos)
        return time_layout::hour_24;
    // Example: "%I:%M:%S %p" has the designator at 9 and the hour at 0, which gives
    // designator_after; a format lacking either one gives hour_24.
    return designator < twelve ? time_layout::designator_before : time_layout::designator_after;
}

date_time::time_layout date_time::user_time_layout()
{
    // Computed once on the first call and kept for the whole process, so later changes of the
    // environment are not seen here, unlike in format.
    static const time_layout layout = [] {
        const user_time_locale locale;
        if (!locale.get())
            return time_layout::hour_24;
        const char* text = nl_langinfo_l(T_FMT, locale.get());
        return layout_of(text ? std::string(text) : std::string());
    }();
    return layout;
}

std::wstring date_time::format_time(time_layout layout) const
{
    int h = 0, m = 0, sec = 0;
    if (!get_time(h, m, sec))
        return {};
    wchar_t text[32];
    if (layout == time_layout::hour_24) {
        std::swprintf(text, std::size(text), L"%02d:%02d:%02d", h, m, sec);
        return text;
    }
    const wchar_t* designator = h < 12 ? L"AM" : L"PM";
    // Hour 0 shows as 12 AM and hour 13 as 1 PM; in the 12-hour forms the hour is not padded.
    const int h12 = h % 12 == 0 ? 12 : h % 12;
    if (layout == time_layout::designator_before)
        std::swprintf(text, std::size(text), L"%ls %d:%02d:%02d", designator, h12, m, sec);
    else
        std::swprintf(text, std::size(text), L"%d:%02d:%02d %ls", h12, m, sec, designator);
    return text;
}

date_time date_time::at_time_of_day(int hour, int minute, int second)
{
    date_time t;
    // The date is fixed at 1899-12-30, so values made here differ only in their time of day, and
    // both flags end up 1.
    t.set_date_and_time(1899, 12, 30, hour, minute, second);
    return t;
}

} // namespace vemi::core
