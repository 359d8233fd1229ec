// Key and modifier names of shortcuts.

#include "core/text/key_names.h"

#include <gtest/gtest.h>

#include <set>
#include <string_view>
#include <vector>

namespace {

using namespace std::string_view_literals;

// Pairs a key code with the name expected for it; an empty name marks a code that cannot be named
// or assigned as a shortcut key.
struct virtual_key_case
{
    int key_code;
    std::wstring_view name;
};

// Named codes sit at the ends of each range (48 and 57, 65 and 90, 96 and 105, 112 and 131), and
// the unnamed ones sit just outside them (47, 58, 64, 91, 106, 132). The case 65 + 256 = 321
// expects an empty name, not "A", so bits above the low byte are not masked off.
constexpr virtual_key_case virtual_key_cases[] = {
    {8, L"VK_BACK"sv},    {13, L"VK_RETURN"sv}, {27, L"VK_ESCAPE"sv}, {37, L"VK_LEFT"sv},
    {38, L"VK_UP"sv},     {39, L"VK_RIGHT"sv},  {40, L"VK_DOWN"sv},   {46, L"Del"sv},
    {48, L"0"sv},         {57, L"9"sv},         {65, L"A"sv},         {77, L"M"sv},
    {90, L"Z"sv},         {96, L"NUMPAD0"sv},   {105, L"NUMPAD9"sv},  {112, L"F1"sv},
    {121, L"F10"sv},      {131, L"F20"sv},
    // Keys that cannot be named or assigned.
    {32, L""sv},          {-1, L""sv},          {0, L""sv},           {47, L""sv},
    {58, L""sv},          {64, L""sv},          {91, L""sv},          {133, L""sv},
    {106, L""sv},         {132, L""sv},         {9, L""sv},           {16, L""sv},
    {65 + 256, L""sv},
};

TEST(key_names, virtual_key_name)
{
    for (const auto& c : virtual_key_cases) {
        // Puts the key code into each failure message, so a mismatch can be traced to its table
        // row.
        SCOPED_TRACE(c.key_code);
        EXPECT_EQ(vemi::virtual_key_name(c.key_code), c.name);
    }
}

// Bit 1 is Shift, 2 is Ctrl and 4 is Alt, and names always join in the order Alt, Ctrl, Shift.
struct modifier_case
{
    int mask;
    std::wstring_view name;
};

// A mask with any of bits 8 to 128 set yields an empty name (8, 255), while bit 0x100 is ignored:
// 0x106 reads as 6, "Alt+Ctrl".
constexpr modifier_case modifier_cases[] = {
    {0, L""sv},         {1, L"Shift"sv},     {2, L"Ctrl"sv},          {3, L"Ctrl+Shift"sv},
    {4, L"Alt"sv},      {5, L"Alt+Shift"sv}, {6, L"Alt+Ctrl"sv},      {7, L"Alt+Ctrl+Shift"sv},
    {8, L""sv},         {255, L""sv},        {0x106, L"Alt+Ctrl"sv},  {0x100, L""sv},
};

TEST(key_names, modifier_keys_name)
{
    for (const auto& c : modifier_cases) {
        SCOPED_TRACE(c.mask);
        EXPECT_EQ(vemi::modifier_keys_name(c.mask), c.name);
    }
}

TEST(key_names, list_shortcut_keys_appends_the_assignable_keys_in_name_order)
{
    // The leading -5 shows that list_shortcut_keys appends after existing content instead of
    // clearing the vector.
    std::vector<int> expected{-5};
    for (int k = 65; k <= 90; ++k) expected.push_back(k);
    for (int k = 48; k <= 57; ++k) expected.push_back(k);
    expected.insert(expected.end(), {8, 46, 40, 27});
    for (int k = 112; k <= 131; ++k) expected.push_back(k);
    expected.push_back(37);
    for (int k = 96; k <= 105; ++k) expected.push_back(k);
    expected.insert(expected.end(), {13, 39, 38});

    std::vector<int> keys{-5};
    vemi::list_shortcut_keys(keys);
    EXPECT_EQ(keys, expected);
    // 26 letters + 10 digits + 4 + 20 function keys + 1 + 10 numpad keys + 3 = 74 keys, plus the
    // leading -5 makes 75.
    ASSERT_EQ(keys.size(), 75u);
    EXPECT_EQ(keys[1], 65);
    EXPECT_EQ(keys.back(), 38);

    // Every assignable key has a name, and every named key is assignable.
    const std::set<int> assignable(keys.begin() + 1, keys.end());
    // The set has as many elements as the list has keys, which proves that no key is listed twice.
    EXPECT_EQ(assignable.size(), 74u);
    // Checks every code from -1 to 511, including codes above 255 such as 321: a code has a
    // non-empty name exactly when it is in the list.
    for (int code = -1; code < 512; ++code) {
        SCOPED_TRACE(code);
        EXPECT_EQ(!vemi::virtual_key_name(code).empty(), assignable.count(code) == 1);
    }
}

} // namespace
