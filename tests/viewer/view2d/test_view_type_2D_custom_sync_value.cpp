// The custom synchronization offset's text and checks.

#include "viewer/view2d/view_type_2D_custom_sync_value.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>

namespace {

using namespace vemi;

TEST(custom_sync_offset, text_of_the_value)
{
    // Each row gives a value, whether it counts whole slices, and the expected text. Millimetres
    // keep three decimals: 2.5004 gives "2.500" and -0.0625 gives "-0.062". Slices drop the
    // fraction toward zero: 3.9 gives "3" and -3.9 gives "-3". DBL_MAX as slices prints as
    // 2147483647, the largest 32-bit int.
    struct format_case
    {
        double value;
        bool whole;
        const wchar_t* text;
    };
    const format_case cases[] = {
        {2.5, false, L"2.500"},   {2.5004, false, L"2.500"}, {-0.0625, false, L"-0.062"},
        {-3.0, true, L"-3"},      {3.9, true, L"3"},         {-3.9, true, L"-3"},
        {DBL_MAX, true, L"2147483647"}, {0.0, false, L"0.000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(format_custom_sync_offset(c.value, c.whole), c.text) << c.value << " " << c.whole;
}

TEST(custom_sync_offset, entries_accepted_and_refused)
{
    // Each row gives an entry, its mode, the value before, whether the entry is accepted, and the
    // value after. A refused entry must leave `before` untouched.
    struct read_case
    {
        const char* what;
        const wchar_t* text;
        bool whole;
        double before;
        bool accepted;
        double after;
    };
    // The text "2.500" equals what is shown for 2.5004, so the unrounded value survives, while
    // "2.501" replaces it. Slices refuse a fraction. At 100000 the limit is accepted, and
    // -100000.001 just past it is refused. Starting from DBL_MAX, typing its full decimal is
    // refused and the value stays DBL_MAX.
    const read_case cases[] = {
        {"millimetres", L"2.25", false, 0.0, true, 2.25},
        {"unchanged text keeps the full value", L"2.500", false, 2.5004, true, 2.5004},
        {"changed text replaces it", L"2.501", false, 2.5004, true, 2.501},
        {"exponent", L"1.5e2", false, 0.0, true, 150.0},
        {"slices", L"-3", true, 0.0, true, -3.0},
        {"decimal for slices", L"1.5", true, 7.0, false, 7.0},
        {"letters", L"abc", false, 7.0, false, 7.0},
        {"empty", L"", false, 7.0, false, 7.0},
        {"overflow to infinity", L"1e400", false, 7.0, false, 7.0},
        {"too many slices", L"99999999999", true, 7.0, false, 7.0},
        {"the none value", L"179769313486231570000000000000000000000000000000000000000000000000000000000000000000000"
                           L"000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                           L"000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                           L"00000000000000000000000000000000000000000000000000.000",
         false, DBL_MAX, false, DBL_MAX},
        {"the limit itself", L"100000", true, 0.0, true, 100000.0},
        {"just beyond the limit", L"-100000.001", false, 0.0, false, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        double value = c.before;
        EXPECT_EQ(read_custom_sync_offset(c.text, c.whole, value), c.accepted);
        EXPECT_EQ(value, c.after);
    }
}

} // namespace
