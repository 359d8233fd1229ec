/*
 * Tests property sets, which hold named groups of property maps in a binary payload, and
 * preference sets, which hold groups of items keyed by type code plus unknown items. Payloads are
 * hand-built with byte_builder, wrapped with blob_of and read. written serialises an item in
 * native or swapped byte order, so its bytes can be compared with an expected builder. The tests
 * cover count limits, payload reading rules, byte-exact round trips of content no reader
 * understands, group add, merge and copy, the order entries are written in, resolving unknown
 * items through create_preference_item, and replace-copying.
 */
#include "byte_builder.h"
#include "db/preferences/preference_item_factory.h"
#include "db/preferences/preference_set_base.h"

#include <gtest/gtest.h>

namespace {

using namespace vemi;
using namespace vemi::db;
using test::blob_of;
using test::byte_builder;
using test::written;
using property_set = oproperty_set_base_1_0_0_0<wchar_t>;
using preference_set = preference_set_base<wchar_t>;
using unknown = unknown_preference_item_base<wchar_t>;
using map = property_map_base<wchar_t>;

std::shared_ptr<property_set> new_property_set(const wchar_t* id = L"")
{
    return property_set::create(L"PS", L"1.0.0.0", id, L"");
}

// A payload announcing `groups` groups; with `one_group_count` one group
// announcing that many properties, else `groups` empty groups.
std::vector<std::uint8_t> payload_with_counts(std::int32_t groups, bool one_group, std::int32_t property_count)
{
    // Each group written here is a text name, a byte of 1 and an i32 property count, with no
    // property bytes following.
    byte_builder b;
    b.i32(groups);
    if (one_group)
        b.text("G").u8(1).i32(property_count);
    else
        for (std::int32_t g = 0; g < groups; ++g)
            b.text("").u8(1).i32(0);
    return b.bytes;
}

TEST(property_set, count_limits)
{
    struct case_t
    {
        std::int32_t groups;
        bool one_group;
        std::int32_t property_count;
        bool ok;
    };
    // Up to 20000 groups are accepted, while 20001 or a negative count is refused. Inside a group,
    // 20001 properties or a negative count is refused, and 0 is accepted.
    const case_t cases[] = {
        {20000, false, 0, true}, {20001, false, 0, false}, {-1, false, 0, false},
        {1, true, 20001, false}, {1, true, -5, false},     {1, true, 0, true},
    };
    for (const case_t& c : cases) {
        auto blob = blob_of(payload_with_counts(c.groups, c.one_group, c.property_count));
        EXPECT_EQ(new_property_set()->read_payload(*blob, blob->size(), -1), c.ok)
            << c.groups << " " << c.property_count;
    }
}

TEST(property_set, payload_reading_rules)
{
    byte_builder b;
    // Sorted byte 2 reads as an ordered group; an empty property name fails.
    b.i32(2).text("O").u8(2).i32(2).text("z").i32(2).i32(1).text("a").i32(2).i32(2);
    // Group "S" holds one property with an empty name, which makes the whole read fail.
    b.text("S").u8(1).i32(1).text("").i32(2).i32(3);
    auto set = new_property_set();
    auto blob = blob_of(b.bytes);
    EXPECT_FALSE(set->read_payload(*blob, blob->size(), -1));
    std::list<std::shared_ptr<map>> groups;
    // Both groups were kept, the failed one too.
    set->list_groups(groups);
    ASSERT_EQ(groups.size(), 2u);
    // Byte 2 produced an ordered group, so the names keep payload order z, a.
    EXPECT_FALSE(groups.front()->is_sorted());
    std::vector<std::wstring> names;
    groups.front()->for_each([&](const std::wstring& n, const auto&) { names.push_back(n); });
    EXPECT_EQ(names, (std::vector<std::wstring>{L"z", L"a"}));

    // A type code without a reader fails.
    byte_builder unknown_type;
    // Property "k" carries type code 10, for which there is no reader.
    unknown_type.i32(1).text("G").u8(1).i32(1).text("k").i32(10);
    auto blob2 = blob_of(unknown_type.bytes);
    EXPECT_FALSE(new_property_set()->read_payload(*blob2, blob2->size(), -1));
}

TEST(property_set, custom_values_of_unknown_kinds_survive_byte_for_byte)
{
    // The swap flag goes to both blob_of and blob::create, so reading and writing use the same
    // byte order as the builder.
    for (bool swapped : {false, true}) {
        byte_builder payload(swapped);
        payload.i32(1).text("G").u8(1).i32(2);
        // Type code 16 with a length of 6 and six raw bytes is content no reader interprets; it
        // must be written back exactly.
        payload.text("item").i32(16).i32(6).u8(1).u8(2).u8(3).u8(4).u8(5).u8(6);
        payload.text("n").i32(2).i32(42);
        auto set = new_property_set();
        auto blob = blob_of(payload.bytes, swapped);
        ASSERT_TRUE(set->read_payload(*blob, blob->size(), -1));
        auto out = core::blob::create(swapped ? 1 : 0, core::blob::default_chunk_size);
        set->write_payload(*out, -1);
        // The rewritten payload must equal the input bytes exactly, in the same byte order.
        EXPECT_EQ(test::content_of(*out), payload.bytes);
    }
}

TEST(property_set, groups_add_find_merge_copy)
{
    auto set = new_property_set();
    auto viewer = map::create(L"VIEWER", true, -1, 0);
    viewer->set_int(L"a", 1);
    EXPECT_TRUE(set->add_group(viewer));
    // A second "VIEWER" is refused even in the other mode, and a null group is refused too.
    EXPECT_FALSE(set->add_group(map::create(L"VIEWER", false, -1, 0)));
    EXPECT_FALSE(set->add_group(nullptr));
    EXPECT_EQ(set->find_group(L"VIEWER"), viewer);
    // Group names match case-sensitively.
    EXPECT_EQ(set->find_group(L"viewer"), nullptr);
    EXPECT_EQ(set->get_property(L"OTHER", L"a"), nullptr);

    auto other = new_property_set();
    auto other_viewer = map::create(L"VIEWER", true, -1, 0);
    other_viewer->set_int(L"a", 9);
    other_viewer->set_int(L"b", 2);
    other->add_group(other_viewer);
    other->add_group(map::create(L"EXTRA", true, -1, 0));

    for (bool overwrite : {false, true}) {
        auto target = new_property_set();
        other->copy_payload_to(*target); // start from a copy, not shared
        EXPECT_FALSE(target->groups_differ(*other));
        target->find_group(L"VIEWER")->set_int(L"a", 1);
        target->remove_group(L"EXTRA");
        // Without overwrite the target keeps a=1; with overwrite it takes 9. The removed "EXTRA"
        // is added back in both cases as an object distinct from other's.
        target->merge(*other, overwrite);
        int error = 0;
        EXPECT_EQ(target->find_group(L"VIEWER")->get_int(L"a", error, nullptr), overwrite ? 9 : 1);
        EXPECT_NE(target->find_group(L"EXTRA"), nullptr);
        EXPECT_NE(target->find_group(L"EXTRA"), other->find_group(L"EXTRA"));
    }
    int error = 0;
    EXPECT_EQ(other_viewer->get_int(L"a", error, nullptr), 9);
    // set's only group is VIEWER with a=1, so it differs from other; two fresh sets do not differ.
    EXPECT_TRUE(set->groups_differ(*other));
    EXPECT_FALSE(new_property_set()->groups_differ(*new_property_set()));
}

TEST(preference_set, empty_set_golden_bytes)
{
    for (bool swapped : {false, true}) {
        auto set = preference_set::create();
        byte_builder expected(swapped);
        // An empty set writes its header, an empty text and an entry count of 0.
        expected.header(5, "", "", "", -1).text("").i32(0);
        EXPECT_EQ(written(*set, swapped), expected.bytes);
    }
}

TEST(preference_set, entries_in_type_code_order_then_unknown)
{
    auto set = preference_set::create();
    // Two "WL" items are inserted around one "CF"; groups is keyed by type code.
    for (const wchar_t* type : {L"WL", L"CF", L"WL"}) {
        auto item = unknown::create(type, L"1.0.0.0");
        set->groups[type].push_back(item);
    }
    set->unknown_items.push_back(unknown::create(L"ZZ", L"1.0.0.0"));
    // operator[] creates the empty "AA" group, and it adds no entry to the output.
    set->groups[L"AA"]; // an empty group writes nothing

    byte_builder expected;
    expected.header(5, "", "", "", -1).text("").i32(4);
    // Entries are written with groups in ascending type code (CF before WL, with duplicates in
    // insertion order), then the unknown items, for a count of 4.
    for (const char* type : {"CF", "WL", "WL", "ZZ"}) {
        expected.text(type).text("1.0.0.0");
        expected.new_preference_item(type).i32(0);
    }
    EXPECT_EQ(written(*set), expected.bytes);

    auto back = preference_set::create();
    // Reading keeps every entry as unknown: groups stays empty until resolution, yet rewriting
    // gives the same bytes.
    ASSERT_TRUE(back->read(*blob_of(expected.bytes), -1));
    EXPECT_TRUE(back->groups.empty());
    EXPECT_EQ(back->unknown_items.size(), 4u);
    EXPECT_EQ(written(*back), expected.bytes);
}

TEST(preference_set, unknown_kinds_survive_resolution_byte_for_byte)
{
    for (bool swapped : {false, true}) {
        auto set = preference_set::create();
        auto ps = new_property_set(L"PS_GENERAL");
        auto group = map::create(L"VIEWER", true, -1, 0);
        group->set_string(L"k", L"v");
        ps->add_group(group);
        set->groups[L"PS"].push_back(ps);
        auto raw = unknown::create(L"ZZ", L"9.9");
        raw->name = L"strange";
        auto payload = core::blob::create(swapped ? 1 : 0, core::blob::default_chunk_size);
        // The payload contents are arbitrary and are never interpreted.
        payload->write_int32(0x01020304);
        payload->write_string("opaque", 1);
        raw->set_payload(payload);
        set->unknown_items.push_back(raw);
        const auto bytes = written(*set, swapped);

        auto back = preference_set::create();
        ASSERT_TRUE(back->read(*blob_of(bytes, swapped), -1));
        // Only the PS entry is of a kind the factory builds, so 1 entry is resolved and ZZ stays
        // unknown.
        EXPECT_EQ(back->resolve_unknown_items(&create_preference_item<wchar_t>), 1);
        ASSERT_EQ(back->groups[L"PS"].size(), 1u);
        ASSERT_EQ(back->unknown_items.size(), 1u);
        EXPECT_EQ(back->unknown_items[0]->type(), L"ZZ");
        auto found = back->find_property_set(L"PS_GENERAL");
        ASSERT_NE(found, nullptr);
        // The resolved set equals the original in content, and the whole set still rewrites byte
        // for byte.
        EXPECT_TRUE(found->same_content(*ps));
        EXPECT_EQ(written(*back, swapped), bytes);
    }
}

TEST(preference_set, find_property_set_leaves_empty_group)
{
    auto set = preference_set::create();
    const auto before = written(*set);
    // The failed look-up creates an empty "PS" group, which changes nothing written because empty
    // groups write nothing.
    EXPECT_EQ(set->find_property_set(L"PS_GENERAL"), nullptr);
    EXPECT_EQ(set->groups.count(L"PS"), 1u);
    EXPECT_EQ(written(*set), before);
    EXPECT_EQ(set->get_property(L"PS_GENERAL", L"VIEWER", L"x"), nullptr);
}

TEST(preference_set, copy_replace_clones_items)
{
    auto source = preference_set::create();
    source->name = L"source";
    source->groups[L"PS"].push_back(new_property_set(L"A"));
    source->unknown_items.push_back(unknown::create(L"ZZ", L"1"));
    auto target = preference_set::create();
    target->groups[L"WL"].push_back(unknown::create(L"WL", L"1.0.0.0"));
    // The mask is 0x01 before the copy. After copying with copy_replace_mask it is -1, the
    // target's WL group is gone, and every item is a clone.
    target->set_field_mask(0x01);
    ASSERT_TRUE(source->copy_to(target, copy_replace_mask));
    EXPECT_EQ(target->field_mask(), -1);
    EXPECT_EQ(target->groups.count(L"WL"), 0u);
    ASSERT_EQ(target->groups[L"PS"].size(), 1u);
    // The items are distinct objects with equal content; renaming the clone then breaks
    // same_content, so the two are independent.
    EXPECT_NE(target->groups[L"PS"][0], source->groups[L"PS"][0]);
    EXPECT_TRUE(target->groups[L"PS"][0]->same_content(*source->groups[L"PS"][0]));
    ASSERT_EQ(target->unknown_items.size(), 1u);
    EXPECT_NE(target->unknown_items[0], source->unknown_items[0]);
    EXPECT_TRUE(target->same_content(*source));
    target->groups[L"PS"][0]->name = L"changed";
    EXPECT_FALSE(target->same_content(*source));
}

TEST(preference_set, reading_another_kind_fails)
{
    // These bytes are a serialised ZZ item, and the preference set reader refuses another kind.
    auto item = written(*unknown::create(L"ZZ", L"1"));
    EXPECT_FALSE(preference_set::create()->read(*blob_of(item), -1));
}

} // namespace
