/*
 * Tests the two helpers that natural sorting uses. pop_natural_sort_token removes the leading
 * maximal run of digits, or of any other characters, from a string, returns it, and sets its out
 * parameter to 0 for digits and 1 for text. The split test calls it in a loop until the string is
 * empty, and compares the tokens and kinds collected. compare_digit_runs returns -1, 0 or 1 by the
 * numeric value of two digit strings of any length.
 */
#include "core/text/natural_sort.h"

#include <gtest/gtest.h>

#include <cwchar>

#include <string>
#include <vector>

namespace vemi {
namespace {

struct split_case
{
    const wchar_t* text;
    std::vector<std::wstring> tokens;
    // Has one entry for each token: 1 for a run of non-digits and 0 for a run of digits.
    std::vector<int> is_text;
};

TEST(natural_sort, tokens_are_maximal_runs_of_digits_or_other_characters)
{
    // Punctuation and spaces count as text, so "1.2.840" splits into five tokens and "x-007 y"
    // into three; non-ASCII letters such as "é" are text too.
    const split_case cases[] = {
        {L"", {}, {}},
        {L"12", {L"12"}, {0}},
        {L"abc", {L"abc"}, {1}},
        {L"A10b", {L"A", L"10", L"b"}, {1, 0, 1}},
        {L"2a", {L"2", L"a"}, {0, 1}},
        {L"1.2.840", {L"1", L".", L"2", L".", L"840"}, {0, 1, 0, 1, 0}},
        {L"x-007 y", {L"x-", L"007", L" y"}, {1, 0, 1}},
        {L"\u00e9\u00e9", {L"\u00e9\u00e9"}, {1}},
    };
    for (const auto& c : cases) {
        std::wstring text = c.text;
        std::vector<std::wstring> tokens;
        std::vector<int> kinds;
        while (!text.empty()) {
            // Reset to -1 before each call, so a call that never writes its kind shows up as -1 in
            // the collected kinds.
            int is_text = -1;
            tokens.push_back(pop_natural_sort_token(text, is_text));
            kinds.push_back(is_text);
        }
        EXPECT_EQ(tokens, c.tokens) << "text " << std::string(c.text, c.text + std::wcslen(c.text));
        EXPECT_EQ(kinds, c.is_text);
    }
}

// Popping from an empty string returns an empty token and leaves the string empty.
TEST(natural_sort, empty_text_gives_empty_token)
{
    std::wstring text;
    int is_text = 0;
    EXPECT_EQ(pop_natural_sort_token(text, is_text), L"");
    EXPECT_TRUE(text.empty());
}

TEST(natural_sort, digit_runs_compare_by_value_at_any_length)
{
    struct digit_case
    {
        const wchar_t* a;
        const wchar_t* b;
        int expected;
    };
    // Leading zeros do not change the value (007 equals 7, and 0 equals 000). The cases straddle
    // the signed 64-bit maximum 9223372036854775807 and go many digits past it, so a correct
    // result cannot depend on converting a run to a 64-bit integer.
    const digit_case cases[] = {
        {L"9", L"10", -1},
        {L"10", L"9", 1},
        {L"007", L"7", 0},
        {L"0", L"000", 0},
        {L"9223372036854775807", L"9223372036854775808", -1},
        {L"99999999999999999999999999", L"100000000000000000000000000", -1},
        {L"123456789012345678901234567890", L"123456789012345678901234567890", 0},
        {L"00000000000000000000000000001", L"2", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(compare_digit_runs(c.a, c.b), c.expected)
            << std::string(c.a, c.a + std::wcslen(c.a)) << " vs " << std::string(c.b, c.b + std::wcslen(c.b));
}

} // namespace
} // namespace vemi
