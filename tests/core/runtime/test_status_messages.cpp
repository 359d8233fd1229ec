// Status messages, results messages and the small date and version helpers.

#include "core/runtime/status_messages.h"

#include "core/application.h"
#include "core/values/date_time.h"
#include "core/text/localisation_table.h"
#include "core/runtime/status_codes.h"
#include "core/text/text_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace std::string_view_literals;

// English texts of the keys these tests use, as the localisation tables
// hold them.
constexpr std::wstring_view english_block =
    L"~~GEN_ERR_FORMAT;Error %d:~~GEN_ERR_FILE_FORMAT;Wrong file format.~~"
    L"GEN_ERR_FILE_OPEN;Failed to open the file.~~GEN_ERR_UNKNOWN;Unknow error.~~"
    L"GEN_ERR_FAILED_TO_EXTRACT_IMAGE;Failed to extract an image.~~"sv;

// An application with only a localisation table; its status text marks the
// status so the tests can see where it was used.
class fake_application : public vemi::application
{
public:
    // The table is moved in and is the only state the fake keeps, so every text lookup in these
    // tests reads the block the case built.
    explicit fake_application(vemi::localisation_table table) : m_table(std::move(table)) {}

    const vemi::localisation_table& get_localisation_table() const override { return m_table; }
    // Wrapping the number, as in "[status 0]", lets a results case tell a line taken from the
    // application's status text from one the response carried itself.
    std::wstring get_status_text(int status) const override
    {
        return L"[status " + std::to_wstring(status) + L"]";
    }

private:
    vemi::localisation_table m_table;
};

// Loads the given block alone under the code "EN", with the other two parts of the source left
// empty, so a test controls every key the table holds.
vemi::localisation_table table_from(std::wstring_view block)
{
    return vemi::load_localisation_table({block, {}, {}}, L"EN");
}

struct key_case
{
    int code;
    std::string_view key;
};

// Codes with a key of their own map to it. Codes outside the key table, here 100, 0, 303, -1 and
// 707, all fall back to GEN_ERR_UNKNOWN.
constexpr key_case key_cases[] = {
    {1, "GEN_ERR_PARAM"sv},
    {529, "GEN_ERR_FILE_FORMAT"sv},
    {717, "GEN_ERR_CREATE_DICOM_FILE"sv},
    {801, "GEN_ERR_DESTINATION"sv},
    {902, "GEN_ERR_FAILED_TO_EXTRACT_IMAGE"sv},
    {100, "GEN_ERR_UNKNOWN"sv},
    {0, "GEN_ERR_UNKNOWN"sv},
    {303, "GEN_ERR_UNKNOWN"sv},
    {-1, "GEN_ERR_UNKNOWN"sv},
    {707, "GEN_ERR_UNKNOWN"sv},
};

TEST(status_messages, find_status_key)
{
    for (const auto& c : key_cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(vemi::find_status_key(c.code), c.key);
    }
    // The table must hold exactly 64 entries, and each entry's code must lead back to its own key.
    // This also fails if two entries share a code but have different keys, since only one of them
    // can be found.
    EXPECT_EQ(std::size(vemi::status_code_keys), 64u);
    for (const auto& entry : vemi::status_code_keys)
        EXPECT_EQ(vemi::find_status_key(entry.code), entry.key);
}

struct error_message_case
{
    // std::nullopt leaves the "GEN_ERR_FORMAT" entry out of the block entirely. An empty view
    // keeps the entry but gives it no text.
    std::optional<std::wstring_view> format;   // the "GEN_ERR_FORMAT" entry, if any
    int code;
    std::wstring_view message;
};

// With "Error %d:" and code 529, the code fills the format, then a space, then the key's text:
// "Error 529: Wrong file format.". A code with no key still gets the prefix and space. A missing
// or empty format falls back to "Error %d:". "%1%" and "%05d" also take the code, giving -7 and
// 00529.
const error_message_case error_message_cases[] = {
    {L"Error %d:"sv, 529, L"Error 529: Wrong file format."sv},
    {L"Error %d:"sv, 303, L"Error 303: Unknow error."sv},
    {L"Error %d:"sv, 0, L"Error 0: Unknow error."sv},
    {L"Error %d:"sv, 530, L"Error 530: "sv},                                   // key missing
    {std::nullopt, 529, L"Error 529: Wrong file format."sv},                  // no format entry
    {L""sv, 902, L"Error 902: Failed to extract an image."sv},                // empty format text
    {L"Erreur %d:"sv, 529, L"Erreur 529: Wrong file format."sv},
    {L"\x30a8\x30e9\x30fc %d"sv, 529, L"\x30a8\x30e9\x30fc 529 Wrong file format."sv},
    {L"Error %1%:"sv, -7, L"Error -7: Unknow error."sv},
    {L"Error %05d:"sv, 529, L"Error 00529: Wrong file format."sv},
    // Faulty translations are shown as written, never failing.
    {L"Error %d %d:"sv, 529, L"Error 529 %d: Wrong file format."sv},
    {L"Error:"sv, 529, L"Error: Wrong file format."sv},
    {L"100%% %d"sv, 529, L"100% 529 Wrong file format."sv},
    {L"50% %d"sv, 529, L"50% 529 Wrong file format."sv},
    {L"%x %2% %"sv, 529, L"%x %2% % Wrong file format."sv},
    {L"%s"sv, 529, L"529 Wrong file format."sv},
};

TEST(status_messages, format_error_message)
{
    for (const auto& c : error_message_cases) {
        // The English block without its format entry, and the case's format.
        std::wstring block(english_block);
        // Cutting exactly the first entry's length leaves the block starting at
        // "~~GEN_ERR_FILE_FORMAT", and still ending in "~~". The case's format can then be
        // appended as one more entry and closed with its own "~~".
        block.erase(0, std::wstring_view(L"~~GEN_ERR_FORMAT;Error %d:").size());
        if (c.format)
            block += L"GEN_ERR_FORMAT;" + std::wstring(*c.format) + L"~~";
        SCOPED_TRACE(vemi::to_utf8(block));

        const fake_application app(table_from(block));
        // contains reports the key even when its text is empty, as in the empty-format case. This
        // check shows the block was built as meant before the message itself is judged.
        EXPECT_EQ(app.get_localisation_table().contains("GEN_ERR_FORMAT"), c.format.has_value());
        // Both sides go through UTF-8 so a mismatch, including the wide characters of one case,
        // prints readably.
        EXPECT_EQ(vemi::to_utf8(vemi::format_error_message(c.code, app)), vemi::to_utf8(c.message));
    }
}

// Records what the logic window was asked to show.
class recording_sink : public vemi::message_box_sink
{
public:
    // Every argument is kept for the test to inspect, and the answer 2 is fixed so the test can
    // see format_results_message hand the sink's answer back unchanged.
    int show_message_with_details(const std::wstring& text, const std::wstring& details, int default_button,
                                  const std::wstring& button1, const std::wstring& button2,
                                  const std::wstring& button3) override
    {
        calls.push_back({text, details, default_button, button1, button2, button3});
        return 2;
    }

    struct call
    {
        std::wstring text, details;
        int default_button;
        std::wstring button1, button2, button3;
    };
    std::vector<call> calls;
};

struct results_case
{
    std::vector<vemi::response_outcome> responses;
    std::wstring details;
};

// As traced from these cases, lines are joined with "\n". An empty response text is replaced by
// the formatted error for a non-zero status, or by the application's status text for status 0, as
// the third case shows. The first, fifth and sixth cases show that not every response reaches the
// details. An empty list gives empty details.
const results_case results_cases[] = {
    {{{0, L""}, {528, L""}}, L"Error 528: Failed to open the file."},
    {{{528, L"A"}, {0, L"B"}}, L"A\nB"},
    {{{528, L""}, {0, L""}}, L"Error 528: Failed to open the file.\n[status 0]"},
    {{{528, L"A"}, {0, L""}}, L"A\n[status 0]"},
    {{{0, L"x"}, {5, L"partial"}, {529, L"bad"}, {0, L"end"}}, L"partial\nend"},
    {{{0, L"first"}, {0, L"done"}}, L"done"},
    {{{0, L""}}, L"[status 0]"},
    {{{529, L""}}, L"Error 529: Wrong file format."},
    {{}, L""},
};

TEST(status_messages, format_results_message)
{
    const fake_application app(table_from(english_block));
    for (const auto& c : results_cases) {
        SCOPED_TRACE(vemi::to_utf8(c.details));
        // A fresh sink per case makes the single-call check meaningful for each case.
        recording_sink sink;
        const int answer =
            vemi::format_results_message(sink, app, L"Import", c.responses, L"OK", L"Retry", L"");
        EXPECT_EQ(answer, 2);
        ASSERT_EQ(sink.calls.size(), 1u);
        const auto& call = sink.calls.front();
        EXPECT_EQ(call.text, L"Import");
        EXPECT_EQ(vemi::to_utf8(call.details), vemi::to_utf8(c.details));
        // The title text, default button 0 and the three button labels pass through unchanged, the
        // empty third label included.
        EXPECT_EQ(call.default_button, 0);
        EXPECT_EQ(call.button1, L"OK");
        EXPECT_EQ(call.button2, L"Retry");
        EXPECT_EQ(call.button3, L"");
    }
}

struct leap_case
{
    int year;
    bool leap;
};

// The Gregorian rule is extended to year 0 and below: divisible by 4, except centuries not
// divisible by 400. So 0, -4 and -400 are leap years, and -100 is not.
constexpr leap_case leap_cases[] = {
    {1900, false}, {2000, true}, {2024, true}, {2023, false}, {2100, false},
    {1600, true},  {0, true},    {-4, true},   {-100, false}, {-400, true}, {1, false},
};

TEST(status_messages, is_leap_year)
{
    for (const auto& c : leap_cases) {
        SCOPED_TRACE(c.year);
        EXPECT_EQ(vemi::is_leap_year(c.year), c.leap);
    }
}

// A date-time from six parts; year 0 gives a value that holds no date.
vemi::core::date_time make(int year, int month = 1, int day = 1, int hour = -1, int minute = 0,
                           int second = 0)
{
    vemi::core::date_time t;
    if (year == 0)
        return t;
    // With the default hour of -1 only the date is set, leaving no time. This is what the "no time
    // reads as midnight" case compares against a 00:00:00 value.
    if (hour < 0)
        t.set_date(year, month, day);
    else
        t.set_date_and_time(year, month, day, hour, minute, second);
    return t;
}

struct compare_case
{
    vemi::core::date_time a;
    vemi::core::date_time b;
    int result;
};

// Each result is the sign of comparing a with b. A value holding no date counts as later than any
// dated one, and two such values are equal. The test also checks the swapped order gives the
// negated result.
const compare_case compare_cases[] = {
    {make(0), make(2019, 11, 1), 1},
    {make(2019, 11, 1), make(0), -1},
    {make(0), make(0), 0},
    {make(2019, 11, 1, 0, 0, 0), make(2019, 11, 1, 0, 0, 1), -1},
    {make(2019, 11, 1, 0, 0, 1), make(2019, 11, 1, 0, 0, 0), 1},
    {make(2019, 11, 1, 12, 30, 5), make(2019, 11, 1, 12, 30, 5), 0},
    {make(2019, 11, 1), make(2019, 11, 1, 0, 0, 0), 0},       // no time reads as midnight
    {make(2018, 12, 31, 23, 59, 59), make(2019, 1, 1), -1},
    {make(2019, 2, 1), make(2019, 1, 31), 1},
    {make(2019, 1, 1, 10, 0, 0), make(2019, 1, 1, 9, 59, 59), 1},
};

TEST(status_messages, compare_date_times)
{
    for (std::size_t i = 0; i < std::size(compare_cases); ++i) {
        SCOPED_TRACE(i);
        const auto& c = compare_cases[i];
        EXPECT_EQ(vemi::compare_date_times(c.a, c.b), c.result);
        EXPECT_EQ(vemi::compare_date_times(c.b, c.a), -c.result);
    }
}

TEST(status_messages, sorting_by_compare_date_times_puts_unset_values_last)
{
    // Expected order: the date-only 2019-01-01 first, because a missing time reads as midnight and
    // hour() then reports 0. Next the same day at 08:00, then 2020. The two values without a date
    // come last.
    std::vector<vemi::core::date_time> values{make(2020, 5, 1), make(0), make(2019, 1, 1), make(0),
                                              make(2019, 1, 1, 8, 0, 0)};
    std::sort(values.begin(), values.end(), [](const auto& a, const auto& b) {
        return vemi::compare_date_times(a, b) < 0;
    });
    EXPECT_EQ(values[0].year(), 2019);
    EXPECT_EQ(values[0].hour(), 0);
    EXPECT_EQ(values[1].hour(), 8);
    EXPECT_EQ(values[2].year(), 2020);
    EXPECT_FALSE(values[3].valid_flag());
    EXPECT_FALSE(values[4].valid_flag());
}

struct date_parse_case
{
    std::wstring_view text;
    bool accepted;
    // untouched: out kept its starting value. set: the date was stored with no time. unset: out
    // was cleared.
    enum { untouched, set, unset } out;
    int year, month, day;   // when `out` is set
};

// Only the first eight characters are read, so a range or a trailing time is accepted and the time
// dropped. A bad calendar date clears out, even after the digits were stored. A year beyond the
// parser's range is refused, yet still stored. Too few digits, or any non-digit among the first
// eight, leave out untouched.
constexpr date_parse_case date_parse_cases[] = {
    {L"20000229"sv, true, date_parse_case::set, 2000, 2, 29},
    {L"20191101\\20191102"sv, true, date_parse_case::set, 2019, 11, 1},   // later characters ignored
    {L"19991231235959"sv, true, date_parse_case::set, 1999, 12, 31},
    {L"19000229"sv, false, date_parse_case::unset, 0, 0, 0},              // 1900 is no leap year
    {L"20001301"sv, false, date_parse_case::unset, 0, 0, 0},              // month 13
    {L"20000100"sv, false, date_parse_case::unset, 0, 0, 0},              // day 00
    {L"20000140"sv, false, date_parse_case::unset, 0, 0, 0},              // set first, then refused
    {L"20000431"sv, false, date_parse_case::unset, 0, 0, 0},
    {L"50000101"sv, false, date_parse_case::set, 5000, 1, 1},             // out of this parser's years
    {L"2000010"sv, false, date_parse_case::untouched, 0, 0, 0},           // seven digits
    {L"2000-01-01"sv, false, date_parse_case::untouched, 0, 0, 0},
    {L"2000010a"sv, false, date_parse_case::untouched, 0, 0, 0},
    {L" 20000101"sv, false, date_parse_case::untouched, 0, 0, 0},
    {L""sv, false, date_parse_case::untouched, 0, 0, 0},
};

TEST(status_messages, parse_dicom_date)
{
    for (const auto& c : date_parse_cases) {
        SCOPED_TRACE(vemi::to_utf8(c.text));
        // Starting from a full date and time tells all three outcomes apart: set clears the time
        // flag, unset clears the whole value, and untouched keeps both.
        vemi::core::date_time out = make(2001, 2, 3, 4, 5, 6);
        EXPECT_EQ(vemi::parse_dicom_date(c.text, out), c.accepted);
        switch (c.out) {
        case date_parse_case::untouched:
            EXPECT_EQ(vemi::compare_date_times(out, make(2001, 2, 3, 4, 5, 6)), 0);
            EXPECT_TRUE(out.time_valid_flag());
            break;
        case date_parse_case::set:
            ASSERT_TRUE(out.valid_flag());
            EXPECT_EQ(out.year(), c.year);
            EXPECT_EQ(out.month(), c.month);
            EXPECT_EQ(out.day(), c.day);
            EXPECT_FALSE(out.time_valid_flag());
            break;
        case date_parse_case::unset:
            EXPECT_FALSE(out.valid_flag());
            break;
        }
    }
}

struct build_date_case
{
    std::string_view compile_date;
    std::wstring_view build_date;
};

// The input follows the standard __DATE__ layout, with the day padded by a space. An unknown month
// name gives the input back wrapped in parentheses.
constexpr build_date_case build_date_cases[] = {
    {"Nov  1 2019"sv, L"20191101"sv},
    {"Jan 31 2024"sv, L"20240131"sv},
    {"Dec 25 1999"sv, L"19991225"sv},
    {"Sep  9 2026"sv, L"20260909"sv},
    {"Foo  1 2019"sv, L"(Foo  1 2019)"sv},
};

TEST(status_messages, build_date)
{
    for (const auto& c : build_date_cases) {
        SCOPED_TRACE(c.compile_date);
        EXPECT_EQ(vemi::format_build_date(c.compile_date), c.build_date);
    }
    const std::wstring date = vemi::get_build_date();
    // An eight-digit string compares like a yyyymmdd number, so EXPECT_GE acts as a lower bound on
    // the build date.
    ASSERT_EQ(date.size(), 8u);
    EXPECT_TRUE(std::all_of(date.begin(), date.end(), [](wchar_t ch) { return ch >= L'0' && ch <= L'9'; }));
    EXPECT_GE(date, L"20260101");
}

struct version_case
{
    std::wstring_view resource;
    std::wstring_view version;
};

// Commas followed by spaces become dots. An already dotted version passes through unchanged, and
// empty stays empty.
constexpr version_case version_cases[] = {
    {L"1, 2, 3, 4"sv, L"1.2.3.4"sv},
    {L"1.0.0.7"sv, L"1.0.0.7"sv},
    {L""sv, L""sv},
};

TEST(status_messages, file_version_text)
{
    for (const auto& c : version_cases) {
        SCOPED_TRACE(vemi::to_utf8(c.resource));
        EXPECT_EQ(vemi::normalise_file_version(c.resource), c.version);
    }
}

} // namespace
