// Splitting, sorting and GUID texts.

#include "core/text/text_utils.h"

#include <gtest/gtest.h>

#include <list>
#include <set>
#include <string>
#include <vector>

namespace {

// A text, the set of characters it is split at, and the tokens expected once empty runs are
// dropped.
struct split_case
{
    std::string text;
    std::string separators;
    std::vector<std::string> tokens;
};

// Each separator character splits on its own. ";a;;b;" loses its leading, doubled and trailing
// empty pieces. An empty separator set leaves the text whole, and "\\." splits at both the
// backslash and the dot.
const split_case split_cases[] = {
    {";a;;b;", ";", {"a", "b"}},
    {"a b\tc", " \t", {"a", "b", "c"}},
    {"abc", ";", {"abc"}},
    {";;;", ";", {}},
    {"", ";", {}},
    {"a;b", "", {"a;b"}},
    {"1.2.840\\3", "\\.", {"1", "2", "840", "3"}},
};

TEST(text_lists, split_appends_non_empty_tokens)
{
    for (const auto& c : split_cases) {
        SCOPED_TRACE("\"" + c.text + "\" at \"" + c.separators + "\"");

        // Seeded with "kept" so the test shows that split_string appends to the vector instead of
        // replacing it.
        std::vector<std::string> narrow{"kept"};
        vemi::split_string(narrow, c.separators, c.text);
        std::vector<std::string> expected{"kept"};
        expected.insert(expected.end(), c.tokens.begin(), c.tokens.end());
        EXPECT_EQ(narrow, expected);

        std::vector<std::wstring> expected_wide{L"kept"};
        for (const auto& token : c.tokens)
            expected_wide.push_back(vemi::from_utf8(token));
        std::vector<std::wstring> wide{L"kept"};
        vemi::split_wstring(wide, vemi::from_utf8(c.separators), vemi::from_utf8(c.text));
        EXPECT_EQ(wide, expected_wide);

        // Without the seed only the tokens remain, which is what the returning overload must give.
        expected_wide.erase(expected_wide.begin());
        EXPECT_EQ(vemi::split_wstring(vemi::from_utf8(c.text), vemi::from_utf8(c.separators)), expected_wide);
    }
}

struct sort_case
{
    std::list<std::wstring> input;
    std::list<std::wstring> sorted;
};

// Ordering is by raw code: "B" (0x42) sorts before "a" (0x61), é (0xE9) after "z", and duplicates
// are kept.
const sort_case sort_cases[] = {
    {{}, {}},
    {{L"z"}, {L"z"}},
    {{L"a", L"B"}, {L"B", L"a"}},                    // by character code
    {{L"ab", L"a"}, {L"a", L"ab"}},                  // prefix first
    {{L"\xe9", L"z", L"e", L"a"}, {L"a", L"e", L"z", L"\xe9"}},
    {{L"b", L"a", L"b", L"a"}, {L"a", L"a", L"b", L"b"}},
};

TEST(text_lists, sort_string_list)
{
    for (const auto& c : sort_cases) {
        std::list<std::wstring> list = c.input;
        vemi::sort_string_list(list);
        EXPECT_EQ(list, c.sorted);
    }
}

bool is_lower_hex(wchar_t c)
{
    return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f');
}

TEST(text_lists, guid_texts_have_the_36_character_form_and_differ)
{
    std::set<std::wstring> seen;
    for (int i = 0; i < 64; ++i) {
        const std::wstring guid = vemi::create_guid_string();
        SCOPED_TRACE(vemi::to_utf8(guid));
        ASSERT_EQ(guid.size(), 36u);
        for (std::size_t k = 0; k < guid.size(); ++k) {
            // Dashes at offsets 8, 13, 18 and 23 give groups of 8, 4, 4, 4 and 12 lowercase hex
            // digits.
            if (k == 8 || k == 13 || k == 18 || k == 23)
                EXPECT_EQ(guid[k], L'-');
            else
                EXPECT_TRUE(is_lower_hex(guid[k]));
        }
        EXPECT_EQ(guid[14], L'4');                                      // random version
        EXPECT_NE(std::wstring(L"89ab").find(guid[19]), std::wstring::npos);  // RFC 4122 variant
        seen.insert(guid);
    }
    // All 64 strings must be distinct, so the set keeps every one.
    EXPECT_EQ(seen.size(), 64u);
}

} // namespace
