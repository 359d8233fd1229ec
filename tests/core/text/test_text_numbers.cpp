// Number parsing and the validators of typed-in numbers.

#include "core/text/text_utils.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using namespace std::string_view_literals;

std::string narrow(std::wstring_view text)
{
    return vemi::to_utf8(text);
}

// A text and what one function answers for it.
template <typename T>
struct text_case
{
    std::wstring_view text;
    T expected;
};

// Every case of `cases` through `answer`, the text printed with a failure.
template <typename T, std::size_t N, typename Answer>
void expect_answers(const text_case<T> (&cases)[N], Answer answer)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(narrow(c.text));
        EXPECT_EQ(answer(c.text), c.expected);
    }
}

constexpr text_case<int> int_cases[] = {
    {L"42"sv, 42},
    {L"  -17xyz"sv, -17},
    {L"\t+8"sv, 8},
    {L"007"sv, 7},
    {L""sv, 0},
    {L"abc"sv, 0},
    {L"-"sv, 0},
    {L"1.9"sv, 1},
    {L"2147483647"sv, INT_MAX},
    {L"2147483648"sv, INT_MAX},
    {L"-2147483648"sv, INT_MIN},
    {L"-99999999999999999999"sv, INT_MIN},
};

TEST(text_numbers, wstring_to_int)
{
    expect_answers(int_cases, vemi::wstring_to_int);
}

constexpr text_case<unsigned> uint_cases[] = {
    {L"42"sv, 42u},
    {L" 4294967295"sv, 4294967295u},
    {L"4294967296"sv, 4294967295u},
    {L"-1"sv, 4294967295u},   // negated modulo 2^32, as the C library does
    {L"-5"sv, 4294967291u},
    {L"x1"sv, 0u},
};

TEST(text_numbers, wstring_to_uint)
{
    expect_answers(uint_cases, vemi::wstring_to_uint);
}

struct double_case
{
    std::string_view text;
    double value;
};

constexpr double_case double_cases[] = {
    {"1.5"sv, 1.5},
    {"  -2.25e2mm"sv, -225.0},
    {"+.5"sv, 0.5},
    {"1,5"sv, 1.0},           // a comma is never a decimal separator
    {"3."sv, 3.0},
    {""sv, 0.0},
    {"abc"sv, 0.0},
    {"0.1\\0.2"sv, 0.1},      // a multi-valued DICOM text gives its first value
};

TEST(text_numbers, decimal_parsing)
{
    for (const auto& c : double_cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(vemi::string_to_double(c.text), c.value);
        EXPECT_FLOAT_EQ(vemi::string_to_float(c.text), static_cast<float>(c.value));
        EXPECT_DOUBLE_EQ(vemi::wstring_to_double(vemi::from_utf8(c.text)), c.value);
    }
}

// One row per text: what each validator says of it.
struct validator_case
{
    std::wstring_view text;
    bool digits;
    bool port;
    bool integer;
    bool integer_16_to_4096;
};

constexpr validator_case validator_cases[] = {
    // text         digits port   integer 16..4096
    {L""sv,          false, false, false, false},
    {L"0"sv,         true,  true,  true,  false},
    {L"80"sv,        true,  true,  true,  true},
    {L"65535"sv,     true,  true,  true,  false},
    {L"65536"sv,     true,  false, true,  false},   // one past the largest port
    {L"65537"sv,     true,  false, true,  false},
    {L"99999999999999999999"sv, true, false, true, false},
    {L"+80"sv,       false, false, false, false},
    {L" 80"sv,       false, false, false, false},
    {L"-12"sv,       false, false, true,  false},
    {L"-"sv,         false, false, false, false},   // a lone sign is no integer
    {L"1-2"sv,       false, false, false, false},
    {L"--1"sv,       false, false, false, false},
    {L"15"sv,        true,  true,  true,  false},
    {L"16"sv,        true,  true,  true,  true},
    {L"4096"sv,      true,  true,  true,  true},
    {L"4097"sv,      true,  true,  true,  false},
    {L"-16"sv,       false, false, true,  false},
    {L"1.0"sv,       false, false, false, false},
    {L"\x0661"sv,    false, false, false, false},   // Arabic-Indic digit one
};

TEST(text_numbers, integer_validators)
{
    for (const auto& c : validator_cases) {
        SCOPED_TRACE(narrow(c.text));
        EXPECT_EQ(vemi::is_digits(c.text), c.digits);
        EXPECT_EQ(vemi::is_port_number(c.text), c.port);
        EXPECT_EQ(vemi::is_integer(c.text), c.integer);
        EXPECT_EQ(vemi::is_integer_16_to_4096(c.text), c.integer_16_to_4096);
    }
}

constexpr text_case<bool> float_cases[] = {
    {L"1"sv, true},
    {L"1.5e-3"sv, true},
    {L"1e5"sv, true},
    {L"-.5"sv, true},
    {L"5."sv, true},
    {L"+2.5E+07"sv, true},
    {L"0.75"sv, true},
    {L""sv, false},
    {L"-"sv, false},     // a sign, a point or an exponent alone is no number
    {L"+"sv, false},
    {L"."sv, false},
    {L"-."sv, false},
    {L"1e"sv, false},
    {L"1e+"sv, false},
    {L"+e5"sv, false},
    {L"e5"sv, false},
    {L"-e5"sv, false},
    {L".e1"sv, false},
    {L"1.2.3"sv, false},
    {L"1e5.0"sv, false},
    {L"1e5e3"sv, false},
    {L"1-2"sv, false},
    {L" 1"sv, false},
    {L"1 "sv, false},
    {L"1,5"sv, false},
    {L"inf"sv, false},
};

TEST(text_numbers, float_validators)
{
    for (const auto& c : float_cases) {
        const std::string text = narrow(c.text);
        SCOPED_TRACE(text);
        EXPECT_EQ(vemi::is_float(c.text), c.expected);
        EXPECT_EQ(vemi::is_float_narrow(text), c.expected);
        // Every accepted text parses whole: a check that the validator
        // promises no more than the parser keeps.
        if (c.expected) {
            char* end = nullptr;
            std::strtod(text.c_str(), &end);
            EXPECT_EQ(*end, '\0');
        }
    }
}

constexpr text_case<bool> ipv4_cases[] = {
    {L"192.168.0.1"sv, true},
    {L"0.0.0.0"sv, true},
    {L"255.255.255.255"sv, true},
    {L"010.1.1.1"sv, true},
    {L"999.0.0.1"sv, false},     // groups are bytes
    {L"256.0.0.1"sv, false},
    {L"1.2.3.256"sv, false},
    {L"1.2.3"sv, false},
    {L"1.2.3.4."sv, false},
    {L".1.2.3"sv, false},
    {L"1..2.3"sv, false},
    {L"1234.1.1.1"sv, false},
    {L"1.2.3.4.5"sv, false},
    {L"1.2.3.a"sv, false},
    {L"1.2.3.-4"sv, false},
    {L" 1.2.3.4"sv, false},
    {L""sv, false},
};

TEST(text_numbers, ipv4_address_validator)
{
    expect_answers(ipv4_cases, vemi::is_ipv4_address);
}

// A user locale with a decimal comma changes neither parsing nor validation.
// The locale is compiled into a temporary folder for this test alone.
TEST(text_numbers, parsing_ignores_the_user_locale)
{
    const vemi::test::temp_folder folder;
    const std::string command =
        "localedef -i de_DE -f UTF-8 '" + (folder.path() / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
    const int built = std::system(command.c_str());
    setenv("LOCPATH", folder.path().c_str(), 1);
    const char* set = built == 0 ? std::setlocale(LC_ALL, "de_DE.UTF-8") : nullptr;
    if (!set)
        GTEST_SKIP() << "no de_DE locale could be built (localedef and its sources are needed)";
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    ASSERT_DOUBLE_EQ(std::strtod("1,5", nullptr), 1.5);   // the C library now reads commas

    for (const auto& c : double_cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(vemi::string_to_double(c.text), c.value);
        EXPECT_DOUBLE_EQ(vemi::wstring_to_double(vemi::from_utf8(c.text)), c.value);
    }
    EXPECT_TRUE(vemi::is_float(L"1.5"));
    EXPECT_FALSE(vemi::is_float(L"1,5"));

    std::setlocale(LC_ALL, "C");
    unsetenv("LOCPATH");
}

} // namespace
