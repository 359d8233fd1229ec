// Shortcut entries of a category group: lookup and removal.

#include "db/preferences/property_map_base.h"
#include "db/preferences/shortcut_entries.h"

#include <gtest/gtest.h>

namespace vemi::db {
namespace {

TEST(shortcut_entries, lookup_reports_found_missing_and_foreign_entries)
{
    // The ordered group gives the look-up a real shortcut ("ZOOM"), a non-shortcut ("NUMBER") and,
    // by omission, an absent id.
    auto group = property_map_base<wchar_t>::create(L"IMGTOOL", false, -1, 0);
    shortcut_base<wchar_t> bound;
    bound.key = 0x5A;
    bound.modifiers = 2;
    bound.mouse_buttons = 1;
    group->find_property(L"ZOOM", true, property_type::shortcut)->set_shortcut(bound);
    group->set_int(L"NUMBER", 4);

    struct lookup_case
    {
        const wchar_t* id;
        int status_in;
        int key;
        int status;
        int not_found;
    };
    // Rows are id, status on entry, expected key, status after, not_found after. out.key starts at
    // 77, so 77 means nothing was copied.
    const lookup_case cases[] = {
        {L"ZOOM", 0, 0x5A, 0, 0},   // copied
        {L"PAN", 0, 77, 0, 1},      // missing: the out value is left alone
        {L"NUMBER", 0, 77, 1, 0},   // not a shortcut: error
        {L"ZOOM", 1, 77, 1, 0},     // an error already set: nothing happens
    };
    for (const auto& c : cases) {
        shortcut_base<wchar_t> out;
        out.key = 77;
        int status = c.status_in;
        int not_found = 0;
        find_shortcut_in_property_set(*group, c.id, out, status, not_found);
        // The id's length labels a failing row.
        EXPECT_EQ(out.key, c.key) << std::wstring(c.id).size();
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(not_found, c.not_found);
    }
}

TEST(shortcut_entries, removal_in_both_modes)
{
    for (bool sorted : {false, true}) {
        auto group = property_map_base<wchar_t>::create(L"G", sorted, -1, 0);
        group->set_int(L"A", 1);
        group->set_int(L"B", 2);
        group->set_int(L"C", 3);
        // Removing a missing name changes nothing, so only B disappears in both modes.
        remove_property_set_item(*group, L"B");
        remove_property_set_item(*group, L"missing");
        std::vector<std::wstring> names;
        group->for_each([&](const std::wstring& name, const auto&) { names.push_back(name); });
        EXPECT_EQ(names, (std::vector<std::wstring>{L"A", L"C"})) << sorted;
        // B was already removed by remove_property_set_item, so this returns false.
        EXPECT_FALSE(group->remove_property(L"B"));
        EXPECT_TRUE(group->remove_property(L"A"));
        EXPECT_EQ(group->count(), 1u);
    }
}

} // namespace
} // namespace vemi::db
