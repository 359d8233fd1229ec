/*
 * Tests the property map's typed setters and getters with their error and missing flags, its two
 * modes (sorted by name or kept in insertion order), and its copying, cloning, comparing, merging,
 * look-ups, removal and fetching ahead. Every map comes from map::create(name, sorted, version,
 * user value). Order is checked through names_of, which records names in the order for_each visits
 * them. A getter takes an int error flag by reference: it sets the flag on a type mismatch and
 * does nothing at all while the flag is already set, so tests reset it between reads.
 */
#include "db/preferences/property_map_base.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using map = vemi::property_map_base<wchar_t>;

// The vector keeps for_each's visiting order and any repeated names, so comparing it against a
// list checks both the mode's order and duplicates.
std::vector<std::wstring> names_of(const map& m)
{
    std::vector<std::wstring> names;
    m.for_each([&](const std::wstring& name, const auto&) { names.push_back(name); });
    return names;
}

TEST(property_map, setter_refuses_other_type_and_getter_reports_it)
{
    // Runs once per mode so that type refusal is checked for sorted and ordered maps alike.
    for (bool sorted : {true, false}) {
        auto m = map::create(L"", sorted, -1, 0);
        ASSERT_TRUE(m->set_string(L"X", L"text"));
        // "X" already holds a string, so the int setter returns false and the string stays.
        EXPECT_FALSE(m->set_int(L"X", 5));
        int error = 0, missing = -1;
        // Asking for an int from a string property returns 0, sets error to 1, and writes 0 to
        // missing because the name does exist.
        EXPECT_EQ(m->get_int(L"X", error, &missing), 0);
        EXPECT_EQ(error, 1);
        EXPECT_EQ(missing, 0);
        // Without this reset the earlier error would make the string getter do nothing.
        error = 0;
        EXPECT_EQ(m->get_string(L"X", error), L"text");
    }
}

TEST(property_map, getter_flags)
{
    auto m = map::create(L"", true, -1, 0);
    m->set_int(L"N", 7);
    struct case_t
    {
        const wchar_t* name;
        int error_in;
        int value;
        int error_out;
        int missing_out;
    };
    // Rows are name, error on entry, value, error after, missing after. In the second row error is
    // already 1, so the getter returns 0 and never writes missing, which stays -1. An absent name
    // gives 0, no error and missing 1.
    const case_t cases[] = {
        {L"N", 0, 7, 0, 0},
        {L"N", 1, 0, 1, -1}, // an error already set: nothing looked at
        {L"absent", 0, 0, 0, 1},
    };
    for (const case_t& c : cases) {
        int error = c.error_in, missing = -1;
        EXPECT_EQ(m->get_int(c.name, error, &missing), c.value) << c.name;
        EXPECT_EQ(error, c.error_out) << c.name;
        EXPECT_EQ(missing, c.missing_out) << c.name;
    }
    int error = 0;
    // A null missing pointer is accepted for an absent name, and the result is still 0.
    EXPECT_EQ(m->get_int(L"absent", error, nullptr), 0);
}

TEST(property_map, modes_order_and_copy)
{
    auto ordered = map::create(L"o", false, -1, 0);
    ordered->set_int(L"b", 1);
    ordered->set_int(L"A", 2);
    // Passing true creates an entry of the given type without a value, and it is visited in its
    // insertion place.
    ordered->find_property(L"N", true, vemi::property_type::string);
    EXPECT_EQ(names_of(*ordered), (std::vector<std::wstring>{L"b", L"A", L"N"}));

    auto sorted = map::create(L"s", true, -1, 0);
    sorted->set_int(L"b", 1);
    sorted->set_int(L"A", 2);
    // "A" comes before "b" because L'A' is a smaller code unit than L'b'.
    EXPECT_EQ(names_of(*sorted), (std::vector<std::wstring>{L"A", L"b"}));

    // Ordered into ordered appends without looking.
    auto target = map::create(L"t", false, -1, 0);
    target->set_int(L"A", 99);
    ordered->copy_to(*target);
    // An ordered source copied into an ordered target is appended, so "A" now appears twice.
    EXPECT_EQ(names_of(*target), (std::vector<std::wstring>{L"A", L"b", L"A", L"N"}));
    int error = 0;
    // The look-up finds the target's own first "A" (99), not the copied 2.
    EXPECT_EQ(target->get_int(L"A", error, nullptr), 99);

    // A sorted source clears the target first, whatever its mode.
    sorted->copy_to(*target);
    // Only the sorted source's two entries remain; the four earlier ones are gone.
    EXPECT_EQ(names_of(*target), (std::vector<std::wstring>{L"A", L"b"}));
}

TEST(property_map, clone_is_deep)
{
    // Name "G", sorted, version 7 and user value 3 must all carry over to the clone.
    auto m = map::create(L"G", true, 7, 3);
    m->set_string(L"k", L"v");
    auto copy = m->clone();
    EXPECT_EQ(copy->get_name(), L"G");
    EXPECT_TRUE(copy->is_sorted());
    EXPECT_EQ(copy->version(), 7);
    EXPECT_EQ(copy->user_value(), 3u);
    // Equal right after cloning. Changing the copy leaves m at "v", so the clone shares no
    // property objects.
    EXPECT_FALSE(copy->is_different(*m));
    copy->set_string(L"k", L"changed");
    int error = 0;
    EXPECT_EQ(m->get_string(L"k", error), L"v");
    EXPECT_TRUE(copy->is_different(*m));
    // A version argument of -1 gives version 2 on the new map.
    EXPECT_EQ(map::create(L"", true, -1, 0)->version(), 2);
}

TEST(property_map, is_different_cases)
{
    auto empty_a = map::create(L"", true, -1, 0);
    auto empty_b = map::create(L"", false, -1, 0);
    // The two empty maps differ only in mode, and they still compare equal.
    EXPECT_FALSE(empty_a->is_different(*empty_b));
    auto a = map::create(L"", true, -1, 0);
    auto b = map::create(L"", true, -1, 0);
    a->set_int(L"x", 1);
    b->set_int(L"y", 1);
    // Same count, type and value but different names count as different.
    EXPECT_TRUE(a->is_different(*b));
}

TEST(property_map, merge_from_with_and_without_overwrite)
{
    auto source = map::create(L"", true, -1, 0);
    source->set_int(L"shared", 2);
    source->set_string(L"typed", L"text");
    source->set_int(L"new", 3);
    // Without overwrite, "shared" keeps 1; with overwrite it takes 2. In both cases "typed" keeps
    // int 5, because a source entry of a different type is not merged. "new" is added either way.
    for (bool overwrite : {false, true}) {
        auto m = map::create(L"", false, -1, 0);
        m->set_int(L"shared", 1);
        m->set_int(L"typed", 5);
        m->merge_from(*source, overwrite);
        int error = 0;
        EXPECT_EQ(m->get_int(L"shared", error, nullptr), overwrite ? 2 : 1);
        EXPECT_EQ(m->get_int(L"typed", error, nullptr), 5); // type codes disagree
        EXPECT_EQ(m->get_int(L"new", error, nullptr), 3);
        // The error stays 0 across all three getters, so each name exists with int type after the
        // merge.
        EXPECT_EQ(error, 0);
    }
}

TEST(property_map, narrow_instantiation_behaves_alike)
{
    // The char instantiation follows the same type-refusal rule as the wide map.
    auto m = vemi::property_map_base<char>::create("n", true, -1, 0);
    EXPECT_TRUE(m->set_string("k", "v"));
    EXPECT_FALSE(m->set_int("k", 1));
    int error = 0;
    EXPECT_EQ(m->get_string("k", error), "v");
}

} // namespace

// Sorted maps of a few names and of many (past the length up to which a
// look-up compares every name) find, replace and remove by name, keep name
// order, and lend the same property get_property shares.
TEST(property_map, sorted_lookups_short_and_long)
{
    // Zero, sizes below the full-compare length and sizes above it.
    for (int count : {0, 1, 3, 8, 9, 40}) {
        auto m = map::create(L"", true, -1, 0);
        std::vector<std::wstring> names;
        for (int i = 0; i < count; ++i) {
            // Inserted out of order, names of several lengths.
            const int k = (i * 7) % count;
            // The name is 1 + k%4 copies of 'a' (k even) or 'b' (k odd), then k's digits. For
            // example, k=5 gives "bb5". The digits keep every name unique.
            const std::wstring name = std::wstring(std::size_t(1 + k % 4), L"ab"[k % 2]) + std::to_wstring(k);
            names.push_back(name);
            ASSERT_TRUE(m->set_int(name, k)) << count;
        }
        std::vector<std::wstring> sorted_names = names;
        std::sort(sorted_names.begin(), sorted_names.end());
        // The visiting order must match std::sort, that is, plain wstring comparison.
        EXPECT_EQ(names_of(*m), sorted_names) << count;
        EXPECT_EQ(m->count(), std::size_t(count));
        for (int i = 0; i < count; ++i) {
            const int k = (i * 7) % count;
            int error = 0;
            EXPECT_EQ(m->get_int(names[std::size_t(i)], error, nullptr), k) << count;
            EXPECT_EQ(error, 0);
            // property_at's raw pointer is the same object that get_property's shared pointer
            // holds.
            EXPECT_EQ(m->property_at(names[std::size_t(i)]), m->get_property(names[std::size_t(i)]).get());
            // Setting again replaces; no second entry.
            ASSERT_TRUE(m->set_int(names[std::size_t(i)], k + 100));
        }
        // Setting each name a second time left the count unchanged.
        EXPECT_EQ(m->count(), std::size_t(count));
        // The absent names include the empty string and names that sort before, among and after
        // the present ones.
        for (const wchar_t* absent : {L"", L"a", L"zz", L"b999"})
            EXPECT_EQ(m->property_at(absent), nullptr) << count << absent;
        for (int i = 0; i < count; i += 2) {
            EXPECT_TRUE(m->remove_property(names[std::size_t(i)]));
            // A second removal of the same name returns false.
            EXPECT_FALSE(m->remove_property(names[std::size_t(i)]));
        }
        for (int i = 0; i < count; ++i) {
            int error = 0;
            // Removed names are read too, but for them only the null property_at is checked.
            const int value = m->get_int(names[std::size_t(i)], error, nullptr);
            if (i % 2 == 0)
                EXPECT_EQ(m->property_at(names[std::size_t(i)]), nullptr);
            else
                EXPECT_EQ(value, (i * 7) % count + 100);
        }
        // Even indices were removed. For example, count 9 loses 5 names and keeps 9/2 = 4.
        EXPECT_EQ(m->count(), std::size_t(count / 2));
    }
}

// Fetching ahead, at every level, reads the values of every kind of map
// and changes none of them.
TEST(property_map, fetching_ahead_changes_nothing)
{
    for (bool sorted : {true, false}) {
        for (int count : {0, 2, 12}) {
            auto m = map::create(L"", sorted, -1, 0);
            // i%4 cycles through int, string, valueless custom and empty unknown_custom, so count
            // 2 covers the first two kinds and count 12 covers all four several times.
            for (int i = 0; i < count; ++i) {
                const std::wstring name = L"value " + std::to_wstring(i);
                if (i % 4 == 0)
                    m->set_int(name, i);
                else if (i % 4 == 1)
                    m->set_string(name, L"text " + std::to_wstring(i));
                else if (i % 4 == 2)
                    m->find_property(name, true, vemi::property_type::custom); // no value
                else
                    m->find_property(name, true, vemi::property_type::unknown_custom); // an empty value
            }
            // The clone is the reference state taken before any fetching.
            const auto before = m->clone();
            // Levels run from one below zero up to and including fetch_levels.
            for (int level = -1; level <= map::fetch_levels; ++level)
                m->fetch_ahead(level);
            EXPECT_FALSE(m->is_different(*before)) << sorted << count;
            // The names and their order are checked as well as the values.
            EXPECT_EQ(names_of(*m), names_of(*before));
        }
    }
}
