#pragma once

#include <cstdint>
#include <string>

namespace vemi::core {

// A date with an optional time of day, to the microsecond, on the proleptic
// Gregorian calendar.  The value carries two flags: `valid` (it holds a date)
// and `time valid` (it also holds a time of day).  Every accessor looks at the
// flags first and answers 0 for a part the value does not hold.
//
// The time is a signed count of microseconds from 1970-01-01 00:00:00 of the
// local wall clock (no time zone is attached); a value that was never set holds
// the special "not a date-time" count.
//
// A plain value: copy it freely; it has no lock.
class date_time
{
public:
    date_time() = default;

    // The current local wall-clock time to the whole second; both flags 1.
    void set_now();

    // Sets the date at 00:00:00 with `time valid` 0.  The parts are taken as
    // 16-bit unsigned numbers; the year must lie in 1400..10000, the month in
    // 1..12 and the day must exist in that month.  A refused date makes the
    // value unset (`valid` 0) and leaves the time and `time valid` as they were.
    void set_date(int year, int month, int day);

    // Sets `time valid` to 1 first, then checks the date as set_date does.  The
    // time of day is not range-checked: hour, minute and second carry into the
    // next unit and into the next or previous day (hour 25 is 01:00 of the next
    // day, second -1 is 23:59:59 of the day before).
    void set_date_and_time(int year, int month, int day, int hour, int minute, int second);

    int year() const;
    int month() const;
    int day() const;
    int hour() const;
    int minute() const;
    int second() const;

    // 1 with the three parts when the value holds a date (a time of day for
    // get_time); else 0 and the outputs are untouched.
    int get_date(int& year, int& month, int& day) const;
    int get_time(int& hour, int& minute, int& second) const;

    // 0 (Sunday) to 6 (Saturday); 0 when the value holds no date.
    int day_of_week() const;

    // True when the value holds a date and its time is an ordinary point in time.
    bool is_valid() const;

    // The raw flags, 0 or 1 each, as the binary form stores them.
    std::int32_t valid_flag() const { return m_valid; }
    std::int32_t time_valid_flag() const { return m_time_valid; }

    // Both do nothing when the value holds no date.
    void add_days(int days);
    void subtract_ten_seconds();

    // Whole seconds of (this - other), truncated toward zero; 0 when this value
    // holds no date.  The other value's flags are not looked at: pass a set one
    // (an unset one gives 0).
    std::int64_t elapsed(const date_time& other) const;

    // False when both values hold no date, or both hold a date with the same
    // `time valid` flag and the same time; true otherwise.
    bool differs(const date_time& other) const;

    // The date in the user's locale short form (the C library's locale from the
    // environment, LC_TIME), followed by a space and the locale's time of day
    // when `with_time` is non-zero and the value holds a time.  Empty when the
    // value holds no date.
    std::wstring format(int with_time) const;

    // How a time of day is written: 24-hour, or 12-hour with its "AM"/"PM"
    // designator after or before the time.
    enum class time_layout
    {
        hour_24,          // "09:15:00"
        designator_after, // "9:15:00 AM"
        designator_before // "AM 9:15:00"
    };
    // The user's clock (LC_TIME, read once per process): 12-hour when the
    // locale's time format has a designator, else 24-hour; a format of
    // another shape counts as 24-hour.
    static time_layout user_time_layout();
    // The layout of a locale time format text (strftime conversions).
    static time_layout layout_of(const std::string& time_format);
    // The time of day alone, always with ":" and "AM"/"PM" (12 AM is
    // midnight, 12 PM noon); empty when the value holds no date.
    std::wstring format_time(time_layout layout) const;
    std::wstring format_time() const { return format_time(user_time_layout()); }
    // A time of day as the time controls keep it: on 1899-12-30.
    static date_time at_time_of_day(int hour, int minute, int second);

private:
    static constexpr std::int64_t not_a_date_time = INT64_MIN;

    std::int64_t m_time = not_a_date_time; // microseconds, see the class comment
    std::int32_t m_valid = 0;
    std::int32_t m_time_valid = 0;
};

} // namespace vemi::core
