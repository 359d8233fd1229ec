/*
 * Checks person-name handling: formatting and splitting one caret-separated group of five
 * components, joining and splitting the three '='-separated groups, display text, the per-group
 * length limit, equality, and the character-set checks. Plain functions are tested with tables;
 * the last two tests use the dicom_test fixture for its charset manager and datasets. Dataset
 * tests store raw bytes first, then call set_string and read the raw value back to see whether it
 * was rewritten.
 */
#include "dicom_test_support.h"

#include "core/text/text_utils.h"
#include "dicom/text/person_name.h"

namespace vemi::test {
namespace {

// Trailing empty components are dropped but inner ones keep their carets: {"Smith","","","Dr",""}
// gives "Smith^^^Dr".
TEST(person_name, format_group_keeps_inner_separators_only)
{
    struct row { person_name_group group; const wchar_t* expected; };
    const row rows[] = {
        {{L"Smith", L"", L"", L"Dr", L""}, L"Smith^^^Dr"},
        {{L"Smith", L"John", L"", L"", L""}, L"Smith^John"},
        {{L"", L"John", L"", L"", L""}, L"^John"},
        {{L"", L"", L"", L"", L""}, L""},
        {{L"A", L"B", L"C", L"D", L"E"}, L"A^B^C^D^E"},
    };
    for (const row& r : rows)
        EXPECT_EQ(format_person_name_group(r.group), r.expected) << to_utf8(r.expected);
}

TEST(person_name, split_group)
{
    struct row { const wchar_t* text; person_name_group expected; };
    // Text past the fourth caret stays in the fifth component, so "A^B^C^D^E^F" ends with "E^F".
    const row rows[] = {
        {L"A^B^C^D^E^F", {L"A", L"B", L"C", L"D", L"E^F"}},
        {L"Smith^John", {L"Smith", L"John", L"", L"", L""}},
        {L"", {L"", L"", L"", L"", L""}},
        {L"^^Mid", {L"", L"", L"Mid", L"", L""}},
        {L"Smith^", {L"Smith", L"", L"", L"", L""}},
    };
    for (const row& r : rows) {
        // Presetting every component to "x" shows that the split overwrites all five, even with
        // empty strings.
        person_name_group group{L"x", L"x", L"x", L"x", L"x"};
        split_person_name_group(r.text, group);
        EXPECT_EQ(group, r.expected) << to_utf8(r.text);
    }
}

TEST(person_name, format_and_join_groups)
{
    const person_name_group smith{L"Smith", L"John"};
    const person_name_group none{};
    struct row { person_name_group a, b, c; const wchar_t* expected; };
    // Trailing empty groups are dropped, while an empty middle group still leaves its separator,
    // as in "Smith^John==Yamada".
    const row rows[] = {
        {smith, none, none, L"Smith^John"},
        {smith, none, {L"Yamada"}, L"Smith^John==Yamada"},
        {smith, {L"\u5c71\u7530"}, none, L"Smith^John=\u5c71\u7530"},
        {smith, {L"\u5c71\u7530"}, {L"Yamada"}, L"Smith^John=\u5c71\u7530=Yamada"},
        {none, none, {L"Yamada"}, L"==Yamada"},
    };
    for (const row& r : rows)
        EXPECT_EQ(format_person_name(r.a, r.b, r.c), r.expected) << to_utf8(r.expected);
    EXPECT_EQ(join_person_name_groups(L"A", L"", L"C"), L"A==C");
}

TEST(person_name, split_groups_and_parse)
{
    struct row { const wchar_t* value; const wchar_t* a; const wchar_t* b; const wchar_t* c; };
    // Splitting stops at three groups, so "A=B=C=D" leaves "C=D" in the third, and trailing carets
    // and equals signs are trimmed: "Smith^John^^=" gives "Smith^John" and two empty groups.
    const row rows[] = {
        {L"Smith^John^^=", L"Smith^John", L"", L""},
        {L"A=B=C=D", L"A", L"B", L"C=D"},
        {L"A^^", L"A", L"", L""},
        {L"^^=^^", L"", L"", L""},
        {L"", L"", L"", L""},
        {L"=B", L"", L"B", L""},
    };
    for (const row& r : rows) {
        std::wstring a = L"x", b = L"x", c = L"x";
        split_person_name_groups(r.value, a, b, c);
        EXPECT_EQ(a, r.a) << to_utf8(r.value);
        EXPECT_EQ(b, r.b) << to_utf8(r.value);
        EXPECT_EQ(c, r.c) << to_utf8(r.value);
    }
    person_name_group a, b, c;
    // parse_person_name splits the groups and then each group, so the third group's extra caret
    // survives as "S^X".
    parse_person_name(L"Smith^John^^=^Taro=Y^T^M^P^S^X", a, b, c);
    EXPECT_EQ(a, (person_name_group{L"Smith", L"John", L"", L"", L""}));
    EXPECT_EQ(b, (person_name_group{L"", L"Taro", L"", L"", L""}));
    EXPECT_EQ(c, (person_name_group{L"Y", L"T", L"M", L"P", L"S^X"}));
    person_name_group_utf8 ua, ub, uc;
    // The UTF-8 form splits on the byte '^' and keeps the multi-byte family name intact.
    parse_person_name_utf8("\xe5\xb1\xb1^a", ua, ub, uc);
    EXPECT_EQ(ua[0], "\xe5\xb1\xb1");
    EXPECT_EQ(ua[1], "a");
}

TEST(person_name, display_text)
{
    struct row { const wchar_t* value; const wchar_t* expected; };
    // Display text turns carets into spaces, skips empty components and joins non-empty groups
    // with " = "; an empty first group before a later one leaves a leading " = ".
    const row rows[] = {
        {L"Smith^John==Yamada", L"Smith John = Yamada"},
        {L"Smith^John^^Dr", L"Smith John Dr"},
        {L"Smith^John=\u5c71\u7530=Yamada", L"Smith John = \u5c71\u7530 = Yamada"},
        {L"", L""},
        {L"=Yamada", L" = Yamada"},
        {L"==Yamada", L" = Yamada"},
        {L"A^B^C^D^E^F", L"A B C D E^F"},
        {L"^^Mid^^", L"Mid"},
        {L"^^=^^=^", L""},
        {L"A=^^=B", L"A = B"},
    };
    for (const row& r : rows)
        EXPECT_EQ(format_person_name_for_display(r.value), r.expected) << to_utf8(r.value);
    // A patient record's three group fields, as the studies list sorts them.
    EXPECT_EQ(format_person_name_groups_for_display(L"", L"^Taro", L"^^"), L" = Taro");
    // "Smith^" loses its trailing caret and "S^J" becomes "S J".
    EXPECT_EQ(format_person_name_groups_for_display(L"Smith^", L"", L"S^J"), L"Smith = S J");
}

TEST(person_name, length_limit_per_group)
{
    const person_name_group none{};
    struct row { std::size_t family_length; int group; int expected; };
    // Each group allows 64 characters in its family component: 64 passes with result 1, and 65
    // fails with result 0 in whichever group holds it.
    const row rows[] = {{64, 0, 1}, {65, 0, 0}, {65, 1, 0}, {65, 2, 0}, {10, 2, 1}};
    for (const row& r : rows) {
        person_name_group groups[3] = {none, none, none};
        groups[r.group][0] = std::wstring(r.family_length, L'A');
        // index stays -1 on success and names the failing group otherwise.
        int index = -1;
        EXPECT_EQ(check_person_name_length(groups[0], groups[1], groups[2], &index), r.expected)
            << r.family_length << " in group " << r.group;
        EXPECT_EQ(index, r.expected ? -1 : r.group);
    }
}

TEST(person_name, equality_of_all_components)
{
    const person_name_group a[3] = {{L"Smith", L"John"}, {}, {}};
    const person_name_group b[3] = {{L"Smith", L"John"}, {}, {}};
    const person_name_group c[3] = {{L"Smith", L"John"}, {}, {L"", L"", L"", L"", L"x"}};
    // Equality compares all fifteen components, so one differing fifth component in the third
    // group gives 0, and the UTF-8 comparison tells "Smith" from "smith".
    EXPECT_EQ(person_names_equal(a, b), 1);
    EXPECT_EQ(person_names_equal(a, c), 0);
    const person_name_group_utf8 ua[3] = {{"Smith"}, {}, {}};
    const person_name_group_utf8 ub[3] = {{"smith"}, {}, {}};
    EXPECT_EQ(person_names_equal_utf8(ua, ub), 0);
}

using person_name_charset_test = dicom_test;

TEST_F(person_name_charset_test, charset_checks)
{
    struct row
    {
        // expected is 0 when every component fits; the rows give -1 for non-default text with no
        // set or DEFAULT, -2 for kanji in the first group under JAPANESE, and -3 for Greek under
        // LATIN1; group and component locate the failing component.
        const wchar_t* charset; // null: no charset
        person_name_group groups[3];
        int expected;
        int group;
        int component;
    };
    const row rows[] = {
        {nullptr, {{L"Smith", L"John"}, {}, {}}, 0, -1, -1},
        {L"DEFAULT", {{L"Smith", L"J\u00e9r\u00f4me"}, {}, {}}, -1, 0, 1},
        {nullptr, {{L"Smith"}, {}, {L"", L"", L"\u00e9"}}, -1, 2, 2},
        {L"JAPANESE", {{L"\u5c71\u7530"}, {}, {}}, -2, 0, 0},
        {L"JAPANESE", {{L"Yamada"}, {L"\u5c71\u7530"}, {L"\uff94\uff8f\uff80\uff9e"}}, 0, -1, -1},
        {L"LATIN1", {{L"Smith"}, {L"\u0394\u03b9"}, {}}, -3, 1, 0},
        {L"LATIN1", {{L"J\u00e9r\u00f4me"}, {}, {}}, 0, -1, -1},
        {L"GREEK", {{L"\u0394\u03b9"}, {}, {}}, 0, -1, -1},
    };
    for (const row& r : rows) {
        const dicom_charset* charset = r.charset ? manager().find_charset(r.charset) : nullptr;
        int group = -1, component = -1;
        EXPECT_EQ(check_person_name_charset(app(), charset, r.groups, &group, &component), r.expected)
            << (r.charset ? to_utf8(r.charset) : "null");
        EXPECT_EQ(group, r.group);
        EXPECT_EQ(component, r.component);

        // The same rows, converted to UTF-8, must give the same result through the UTF-8 check,
        // here with null location pointers.
        person_name_group_utf8 utf8[3];
        for (int g = 0; g < 3; ++g)
            for (int c = 0; c < 5; ++c)
                utf8[g][c] = to_utf8(r.groups[g][c]);
        EXPECT_EQ(check_person_name_charset_utf8(app(), charset, utf8, nullptr, nullptr), r.expected);
    }
}

TEST_F(person_name_charset_test, storing_a_person_name_equal_to_the_current_one_stores_nothing)
{
    auto dataset = new_dataset();
    // The stored "Smith^John=^" trims to the new "Smith^John", so set_string returns 0 and the raw
    // bytes stay as they were.
    ASSERT_TRUE(dataset->set_raw_string(0x00100010, "PN", "Smith^John=^", 1));
    EXPECT_EQ(dataset->set_string(0x00100010, "PN", "Smith^John", L"LATIN1"), 0);
    std::string raw;
    ASSERT_TRUE(dataset->get_raw_string(raw, 0x00100010, "PN"));
    EXPECT_EQ(raw, "Smith^John=^");
    // A different name replaces the stored value, and under DEFAULT it is stored without escapes.
    EXPECT_EQ(dataset->set_string(0x00100010, "PN", "Smith^Jane", L"DEFAULT"), 0);
    ASSERT_TRUE(dataset->get_raw_string(raw, 0x00100010, "PN"));
    EXPECT_EQ(raw, "Smith^Jane");
}

} // namespace
} // namespace vemi::test
