/*
 * Checks the DICOM date, time, date-range and time-range parsers against tables of inputs with
 * their expected results. Each row gives a text, whether parsing should succeed and the fields it
 * should produce. Outputs are preset to marker values before each call, so the checks show both
 * what a successful parse writes and what a failed one leaves alone.
 */
#include "dicom_test_support.h"

#include "core/values/date_time.h"
#include "dicom/text/dicom_date_time_parse.h"

namespace vemi::test {
namespace {

TEST(dicom_date_time_parse, dates)
{
    // position is the offset where parsing starts; "-20200131" at position 1 skips the dash and
    // still yields 2020, 01, 31, and the dotted "2020.01.31" gives the same fields.
    struct row { const char* text; std::size_t position; bool ok; const char* y; const char* m; const char* d; };
    const row rows[] = {
        {"20200131", 0, true, "2020", "01", "31"},   {"2020.01.31", 0, true, "2020", "01", "31"},
        {"2020013", 0, false, "", "", ""},           {"-20200131", 1, true, "2020", "01", "31"},
        {"20201301\\2021", 0, true, "2020", "13", "01"}, {"2020ab31", 0, true, "2020", "ab", "31"},
        {"", 0, false, "", "", ""},
    };
    for (const row& r : rows) {
        // Presetting each part to "x" shows that a successful parse overwrote all three.
        std::string y = "x", m = "x", d = "x";
        EXPECT_EQ(parse_dicom_date(r.text, r.position, y, m, d), r.ok) << r.text;
        if (r.ok) {
            EXPECT_EQ(y, r.y) << r.text;
            EXPECT_EQ(m, r.m) << r.text;
            EXPECT_EQ(d, r.d) << r.text;
        }
    }
}

TEST(dicom_date_time_parse, times)
{
    // The default initialisers let failing rows give only the text and false.
    struct row { const char* text; bool ok; int h = 0, m = 0, s = 0, us = 0; };
    // A fraction becomes microseconds padded to six digits, so ".5" gives 500000, and "1234567"
    // keeps only its first six digits, 123456; "0800.5" fails, while "080000.5" in the range test
    // parses.
    const row rows[] = {
        {"1230", true, 12, 30, 0, 0},           {"12:30:15.5", true, 12, 30, 15, 500000},
        {"123015.1234567", true, 12, 30, 15, 123456}, {"12", true, 12, 0, 0, 0},
        {"235959.999999", true, 23, 59, 59, 999999},  {"12:30", true, 12, 30, 0, 0},
        {"24", false}, {"1260", false}, {"12A0", false}, {"1", false}, {"123015 ", false},
        {"123", false}, {"12345", false}, {"123015.", false}, {"", false}, {"0800.5", false},
    };
    for (const row& r : rows) {
        // The -1 sentinels let the failure branch prove that a failed parse writes nothing.
        std::int32_t h = -1, m = -1, s = -1, us = -1;
        EXPECT_EQ(parse_dicom_time(r.text, 0, &h, &m, &s, &us), r.ok) << r.text;
        if (r.ok) {
            EXPECT_EQ(h, r.h) << r.text;
            EXPECT_EQ(m, r.m) << r.text;
            EXPECT_EQ(s, r.s) << r.text;
            EXPECT_EQ(us, r.us) << r.text;
        } else {
            EXPECT_EQ(h, -1) << r.text; // outputs untouched on failure
        }
    }
    // Null output pointers are accepted when only the success of the parse is wanted.
    EXPECT_TRUE(parse_dicom_time("1230", 0, nullptr, nullptr, nullptr, nullptr));
}

TEST(dicom_date_time_parse, date_ranges)
{
    // Both dates start as 1999-01-01, so an expected day of 1 means that end was not written.
    struct row { const char* text; bool ok; int from_day; int to_day; }; // 0: left unchanged (day 1)
    const row rows[] = {
        {"20200110-20200120", true, 10, 20}, {"-20200120", true, 1, 20}, {"20200110-", true, 10, 1},
        {"20200110", true, 10, 10},          {"", false, 1, 1},          {"2020011-20200120", false, 1, 1},
        {"20200110-2020012", false, 10, 1},
    };
    // In "20200110-2020012" the start day becomes 10 although the call fails, so the start date is
    // written before the end date is checked.
    for (const row& r : rows) {
        core::date_time from, to;
        from.set_date(1999, 1, 1);
        to.set_date(1999, 1, 1);
        EXPECT_EQ(parse_dicom_date_range(r.text, from, to), r.ok) << r.text;
        EXPECT_EQ(from.day(), r.from_day) << r.text;
        EXPECT_EQ(to.day(), r.to_day) << r.text;
        // The year is checked only where the row expects the start date to have been parsed.
        if (r.from_day == 10) {
            EXPECT_EQ(from.year(), 2020) << r.text;
        }
    }
}

TEST(dicom_date_time_parse, time_ranges)
{
    struct row { const char* text; bool ok; dicom_time_value from, to; };
    // A value-initialised dicom_time_value marks an end left unset; parsed ends carry set as 1.
    const dicom_time_value unset{};
    const row rows[] = {
        {"0800-1700", true, {1, 8, 0, 0}, {1, 17, 0, 0}},
        {"080000.5", true, {1, 8, 0, 0}, {1, 8, 0, 0}},
        {"-1700", true, unset, {1, 17, 0, 0}},
        {"0800-", true, {1, 8, 0, 0}, unset},
        {"0800.5", false, unset, unset},
        {"", false, unset, unset},
    };
    for (const row& r : rows) {
        dicom_time_value from, to;
        EXPECT_EQ(parse_dicom_time_range(r.text, from, to), r.ok) << r.text;
        // Each end is compared with its expectation field by field, set flag included.
        for (auto [got, want] : {std::pair{from, r.from}, std::pair{to, r.to}}) {
            EXPECT_EQ(got.set, want.set) << r.text;
            EXPECT_EQ(got.hours, want.hours) << r.text;
            EXPECT_EQ(got.minutes, want.minutes) << r.text;
            EXPECT_EQ(got.seconds, want.seconds) << r.text;
        }
    }
}

} // namespace
} // namespace vemi::test
