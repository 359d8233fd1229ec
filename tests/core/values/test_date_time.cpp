/*
 * Exercises the date and time value. It covers setting a calendar date within the accepted year
 * range, rolling out-of-range hours, minutes and seconds into neighbouring days, weekday
 * numbering, adding days, differences in seconds, comparison and text formatting. A value keeps
 * two flags, one for a valid date and one for a time of day, and the cases check how these flags
 * and the fields agree after each call. Text formatting depends on the process locale, so that
 * case pins the environment to the POSIX locale while it runs.
 */
#include "core/values/date_time.h"
#include "support/date_values.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

using vemi::core::date_time;
using vemi::test::make_date;
using vemi::test::make_date_time;

struct ymd
{
    int year, month, day;
};

struct ymdhms
{
    int year, month, day, hour, minute, second;
};

// Prints both flags and then every field, so a failing case shows exactly what the value holds.
std::string describe(const date_time& value)
{
    return std::to_string(value.valid_flag()) + "/" + std::to_string(value.time_valid_flag()) + " " +
           std::to_string(value.year()) + "-" + std::to_string(value.month()) + "-" + std::to_string(value.day()) +
           " " + std::to_string(value.hour()) + ":" + std::to_string(value.minute()) + ":" +
           std::to_string(value.second());
}

TEST(date_time, starts_unset)
{
    // An untouched value has both flags at zero, reads every field as zero and formats to empty
    // text.
    const date_time value;
    EXPECT_EQ(value.valid_flag(), 0);
    EXPECT_EQ(value.time_valid_flag(), 0);
    EXPECT_FALSE(value.is_valid());
    EXPECT_EQ(value.year(), 0);
    EXPECT_EQ(value.day_of_week(), 0);
    EXPECT_EQ(value.format(1), L"");
}

TEST(date_time, set_date_range_and_calendar)
{
    struct case_t
    {
        ymd in;
        bool accepted;
    };
    // Years 1400 through 10000 are accepted. 2000 is a leap year as a multiple of 400 while 2100
    // is not. Day counts follow each month, so April rejects 31.
    constexpr case_t cases[] = {
        {{2023, 2, 29}, false}, {{2024, 2, 29}, true},   {{2000, 2, 29}, true},   {{2100, 2, 29}, false},
        {{1399, 12, 31}, false}, {{1400, 1, 1}, true},   {{10000, 12, 31}, true}, {{10001, 1, 1}, false},
        {{2000, 13, 1}, false},  {{2000, 0, 1}, false},  {{2000, 1, 0}, false},   {{2000, 1, 32}, false},
        {{2000, 4, 31}, false},  {{2000, 4, 30}, true},  {{2000, 1, -1}, false},  {{-2000, 1, 1}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.in.year) + "-" + std::to_string(c.in.month) + "-" + std::to_string(c.in.day));
        date_time value;
        value.set_date(c.in.year, c.in.month, c.in.day);
        EXPECT_EQ(value.is_valid(), c.accepted);
        EXPECT_EQ(value.valid_flag(), c.accepted ? 1 : 0);
        EXPECT_EQ(value.time_valid_flag(), 0);
        // The outputs start at -7 so a rejected date can be seen to leave them unwritten, while
        // get_date returns 0.
        int y = -7, m = -7, d = -7;
        EXPECT_EQ(value.get_date(y, m, d), c.accepted ? 1 : 0);
        if (c.accepted) {
            EXPECT_EQ(y, c.in.year);
            EXPECT_EQ(m, c.in.month);
            EXPECT_EQ(d, c.in.day);
            EXPECT_EQ(value.hour(), 0);
        } else {
            EXPECT_EQ(y, -7);
            // A rejected date also clears the stored year, month and day to zero.
            EXPECT_EQ(value.year(), 0);
            EXPECT_EQ(value.month(), 0);
            EXPECT_EQ(value.day(), 0);
        }
    }
}

TEST(date_time, failed_set_keeps_time_and_flag)
{
    date_time value = make_date_time(2020, 5, 6, 7, 8, 9);
    // Setting an impossible date clears the date flag but keeps the time flag at 1, while the hour
    // reads 0, so the two flags can disagree.
    value.set_date(2023, 2, 29);
    EXPECT_EQ(value.valid_flag(), 0);
    EXPECT_EQ(value.time_valid_flag(), 1);
    EXPECT_EQ(value.hour(), 0);

    date_time other;
    // 1399 is below the accepted range, so the same split shows through set_date_and_time.
    // get_time then returns 0 and leaves its outputs alone.
    other.set_date_and_time(1399, 1, 1, 10, 0, 0);
    EXPECT_EQ(other.valid_flag(), 0);
    EXPECT_EQ(other.time_valid_flag(), 1);
    EXPECT_EQ(other.hour(), 0);
    int h = -1, m = -1, s = -1;
    EXPECT_EQ(other.get_time(h, m, s), 0);
    EXPECT_EQ(h, -1);
}

TEST(date_time, time_of_day_carries_over)
{
    struct case_t
    {
        ymdhms in;
        ymdhms out;
    };
    // Out-of-range hours, minutes and seconds carry into the date. Second -1 at midnight becomes
    // 23:59:59 of the previous day, minute 90 becomes 01:30 and hour 25 becomes 01:00 the next
    // day. A carry may leave the 1400 to 10000 range that set_date enforces.
    constexpr case_t cases[] = {
        {{2020, 1, 1, 10, 20, 30}, {2020, 1, 1, 10, 20, 30}},
        {{2020, 1, 1, 25, 0, 0}, {2020, 1, 2, 1, 0, 0}},
        {{2020, 1, 1, 0, 0, -1}, {2019, 12, 31, 23, 59, 59}},
        {{2020, 1, 1, 0, -1, 0}, {2019, 12, 31, 23, 59, 0}},
        {{2020, 1, 1, -25, 0, 0}, {2019, 12, 30, 23, 0, 0}},
        {{2020, 2, 28, 23, 59, 60}, {2020, 2, 29, 0, 0, 0}},
        {{2020, 12, 31, 24, 0, 0}, {2021, 1, 1, 0, 0, 0}},
        {{2020, 1, 1, 0, 0, 86400 * 2}, {2020, 1, 3, 0, 0, 0}},
        {{2020, 1, 1, 0, 90, 0}, {2020, 1, 1, 1, 30, 0}},
        {{1400, 1, 1, 0, 0, -1}, {1399, 12, 31, 23, 59, 59}},
        {{10000, 12, 31, 24, 0, 0}, {10001, 1, 1, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        const auto& i = c.in;
        date_time value = make_date_time(i.year, i.month, i.day, i.hour, i.minute, i.second);
        SCOPED_TRACE(describe(value));
        ASSERT_TRUE(value.is_valid());
        EXPECT_EQ(value.time_valid_flag(), 1);
        int y, mo, d, h, mi, s;
        ASSERT_EQ(value.get_date(y, mo, d), 1);
        ASSERT_EQ(value.get_time(h, mi, s), 1);
        EXPECT_EQ(y, c.out.year);
        EXPECT_EQ(mo, c.out.month);
        EXPECT_EQ(d, c.out.day);
        EXPECT_EQ(h, c.out.hour);
        EXPECT_EQ(mi, c.out.minute);
        EXPECT_EQ(s, c.out.second);
    }
}

TEST(date_time, day_of_week)
{
    // Expected days from Python's proleptic Gregorian datetime (isoweekday % 7).
    struct case_t
    {
        ymd in;
        int weekday;
    };
    constexpr case_t cases[] = {
        {{1970, 1, 1}, 4}, {{2024, 2, 29}, 4}, {{2000, 1, 1}, 6}, {{1400, 1, 1}, 3}, {{9999, 12, 31}, 5},
    };
    // isoweekday gives Sunday 7, so modulo 7 the week counts from Sunday as 0 and a Thursday gives
    // 4.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.in.year));
        EXPECT_EQ(make_date(c.in.year, c.in.month, c.in.day).day_of_week(), c.weekday);
    }
}

TEST(date_time, arithmetic)
{
    struct case_t
    {
        ymdhms start;
        int add_days;
        bool minus_ten_seconds;
        ymdhms expected;
    };
    constexpr case_t cases[] = {
        {{2024, 3, 1, 0, 0, 0}, -1, false, {2024, 2, 29, 0, 0, 0}},
        {{2023, 12, 31, 12, 0, 0}, 1, false, {2024, 1, 1, 12, 0, 0}},
        {{2024, 1, 1, 0, 0, 0}, 366, false, {2025, 1, 1, 0, 0, 0}},
        {{2020, 1, 1, 0, 0, 5}, 0, true, {2019, 12, 31, 23, 59, 55}},
    };
    for (const auto& c : cases) {
        const auto& s = c.start;
        date_time value = make_date_time(s.year, s.month, s.day, s.hour, s.minute, s.second);
        // Days are added first and ten seconds taken away after. The result is compared through
        // differs, which also looks at the time flag.
        value.add_days(c.add_days);
        if (c.minus_ten_seconds)
            value.subtract_ten_seconds();
        SCOPED_TRACE(describe(value));
        EXPECT_FALSE(value.differs(make_date_time(c.expected.year, c.expected.month, c.expected.day,
                                                  c.expected.hour, c.expected.minute, c.expected.second)));
    }

    // Arithmetic on an unset value leaves it unset and equal to a fresh one.
    date_time unset;
    unset.add_days(3);
    unset.subtract_ten_seconds();
    EXPECT_FALSE(unset.is_valid());
    EXPECT_FALSE(unset.differs(date_time{}));
}

TEST(date_time, elapsed)
{
    struct case_t
    {
        ymdhms a;
        ymdhms b;
        std::int64_t seconds;
    };
    // elapsed gives the first value minus the second in seconds: midnight of a day minus 23:00:01
    // of the day before is 3599, and reversing the pair flips the sign.
    constexpr case_t cases[] = {
        {{2020, 1, 1, 10, 0, 0}, {2020, 1, 1, 10, 1, 30}, -90},
        {{2020, 1, 1, 10, 1, 30}, {2020, 1, 1, 10, 0, 0}, 90},
        {{2020, 1, 2, 0, 0, 0}, {2020, 1, 1, 23, 0, 1}, 3599},
        {{2021, 1, 1, 0, 0, 0}, {2020, 1, 1, 0, 0, 0}, 366LL * 86400},
        {{1400, 1, 1, 0, 0, 0}, {9999, 12, 31, 0, 0, 0}, -3141084LL * 86400},
    };
    for (const auto& c : cases) {
        const date_time a = make_date_time(c.a.year, c.a.month, c.a.day, c.a.hour, c.a.minute, c.a.second);
        const date_time b = make_date_time(c.b.year, c.b.month, c.b.day, c.b.hour, c.b.minute, c.b.second);
        SCOPED_TRACE(describe(a) + " - " + describe(b));
        EXPECT_EQ(a.elapsed(b), c.seconds);
    }
    // An unset value yields 0 rather than a difference.
    EXPECT_EQ(date_time{}.elapsed(make_date(2020, 1, 1)), 0);
}

TEST(date_time, differs)
{
    date_time unset_with_time;
    unset_with_time.set_date_and_time(2023, 2, 29, 1, 0, 0);
    const date_time date_only = make_date(2020, 3, 1);
    const date_time midnight = make_date_time(2020, 3, 1, 0, 0, 0);
    const date_time later = make_date_time(2020, 3, 1, 0, 0, 1);

    struct case_t
    {
        const char* name;
        date_time a;
        date_time b;
        bool differs;
    };
    // Unset values compare equal whatever their time flags. A date without a time differs from the
    // same date at midnight because their time flags differ. Hour 24 and second 1 on 29 February
    // normalise to the first second of 1 March.
    const case_t cases[] = {
        {"both unset", date_time{}, date_time{}, false},
        {"unset, one with time flag", date_time{}, unset_with_time, false},
        {"unset and set", date_time{}, date_only, true},
        {"same date", date_only, make_date(2020, 3, 1), false},
        {"date only vs midnight", date_only, midnight, true},
        {"one second apart", midnight, later, true},
        {"same date and time", later, make_date_time(2020, 2, 29, 24, 0, 1), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a.differs(c.b), c.differs);
        EXPECT_EQ(c.b.differs(c.a), c.differs);
    }
    EXPECT_FALSE(later.differs(later));
}

// Restores an environment variable when the test ends.
class scoped_env
{
public:
    // Keeps the old value, if there is one, so the destructor can put it back; otherwise the
    // destructor removes the variable.
    scoped_env(const char* name, const char* value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        setenv(name, value, 1);
    }
    ~scoped_env()
    {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    // Points at the caller's string, which must outlive this object; the literal passed below
    // does.
    const char* m_name;
    std::optional<std::string> m_old;
};

TEST(date_time, format_in_posix_locale)
{
    // The POSIX locale's short forms are %m/%d/%y and %H:%M:%S.
    const scoped_env env("LC_ALL", "C");
    struct case_t
    {
        date_time value;
        int with_time;
        const wchar_t* text;
    };
    // With flag 1 the time is added only when the value holds one, so a date-only value prints
    // just the date. With flag 0 the time is left out even when present.
    const case_t cases[] = {
        {make_date(2024, 2, 29), 1, L"02/29/24"},
        {make_date(2024, 2, 29), 0, L"02/29/24"},
        {make_date_time(2020, 3, 1, 10, 5, 9), 1, L"03/01/20 10:05:09"},
        {make_date_time(2020, 3, 1, 10, 5, 9), 0, L"03/01/20"},
        {make_date_time(2020, 3, 1, 0, 0, 0), 1, L"03/01/20 00:00:00"},
        {date_time{}, 1, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(describe(c.value));
        EXPECT_EQ(c.value.format(c.with_time), c.text);
    }
}

TEST(date_time, set_now_holds_date_and_time)
{
    date_time first;
    first.set_now();
    date_time second;
    second.set_now();
    EXPECT_TRUE(first.is_valid());
    EXPECT_EQ(first.time_valid_flag(), 1);
    EXPECT_GE(first.year(), 2024);
    // The two values are taken one after the other, so the second is at most one second later than
    // the first.
    const auto gap = second.elapsed(first);
    EXPECT_GE(gap, 0);
    EXPECT_LE(gap, 1);
}

} // namespace
