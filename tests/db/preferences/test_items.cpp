/*
 * Tests of the preference item base classes, mostly through byte comparisons. Each test builds
 * items with create, writes them with the written helper and compares the result with bytes built
 * by byte_builder, or reads bytes back through blob_of and read. They cover the header checks on
 * read, the field mask that chooses which common fields are written and copied, the copy modes,
 * parent and child links, tree clones, comparisons and narrow against wide text. The builder's
 * flag picks swapped byte order, and both sides of a comparison must use the same flag.
 */
#include "byte_builder.h"
#include "db/preferences/preference_item_base.h"
#include "db/preferences/preference_set_base.h"

#include <gtest/gtest.h>

namespace {

using namespace vemi;
using namespace vemi::db;
using test::blob_of;
using test::byte_builder;
using test::written;
using unknown = unknown_preference_item_base<wchar_t>;

TEST(items, new_unknown_item_golden_bytes_in_both_orders)
{
    // Each case runs once in native and once in swapped order; a new item writes the builder's
    // new-item header followed by one 32-bit zero.
    for (bool swapped : {false, true}) {
        auto item = unknown::create(L"ZZ", L"1.0.0.0");
        auto expected = byte_builder(swapped).new_preference_item("ZZ").i32(0);
        EXPECT_EQ(written(*item, swapped), expected.bytes) << swapped;
    }
}

TEST(items, header_type_and_version_must_match)
{
    auto wl = unknown::create(L"WL", L"1.0.0.0");
    wl->header().id = L"my id";
    const auto bytes = written(*wl);

    auto cl = unknown::create(L"CL", L"1.0.0.0");
    // A reader created for another type or another version refuses the header.
    EXPECT_FALSE(cl->read(*blob_of(bytes), -1));
    auto other_version = unknown::create(L"WL", L"2.0.0.0");
    EXPECT_FALSE(other_version->read(*blob_of(bytes), -1));

    // An item created with an empty type and version accepts any header and takes its type and id
    // from it.
    auto open = unknown::create(L"", L"");
    ASSERT_TRUE(open->read(*blob_of(bytes), -1));
    EXPECT_EQ(open->type(), L"WL");
    EXPECT_EQ(open->id(), L"my id");

    // Another kind in the header.
    auto wrong_kind = byte_builder().header(5, "", "", "", 0).bytes;
    // Items write 6 as the header's first value; a header carrying 5 is refused even by this open
    // reader.
    EXPECT_FALSE(unknown::create(L"", L"")->read(*blob_of(wrong_kind), -1));
}

TEST(items, mask_selects_common_fields)
{
    auto item = unknown::create(L"ZZ", L"1.0.0.0");
    item->set_field_mask(preference_field::name);
    item->name = L"N\u00e9";
    item->active = 0;
    item->description = L"d";
    item->shortcut_key = 65;
    const auto bytes = written(*item);
    // The header's last value is the mask, 1, and only the name follows, in UTF-8, so é takes two
    // bytes; active, description and shortcut key are left out.
    EXPECT_EQ(bytes, byte_builder().header(6, "", "ZZ", "1.0.0.0", 1).text("N\xC3\xA9").bytes);
    auto back = unknown::create(L"ZZ", L"1.0.0.0");
    ASSERT_TRUE(back->read(*blob_of(bytes), -1));
    EXPECT_EQ(back->name, L"N\u00e9");
    // Fields outside the mask are not read back, so they keep their defaults: active 1, an empty
    // description, key -1 and modifiers 0.
    EXPECT_EQ(back->active, 1);
    EXPECT_EQ(back->description, L"");
    EXPECT_EQ(back->shortcut_key, -1);
    EXPECT_EQ(back->shortcut_modifiers, 0);
}

TEST(items, payload_length_counts_payload_bytes_in_both_orders)
{
    for (bool swapped : {false, true}) {
        auto set = oproperty_set_base_1_0_0_0<wchar_t>::create(L"PS", L"1.0.0.0", L"PS_GENERAL", L"General");
        auto group = property_map_base<wchar_t>::create(L"VIEWER", true, -1, 0);
        group->set_int(L"B", 5);
        group->set_string(L"A", L"x");
        set->add_group(group);

        byte_builder payload(swapped);
        // One group named VIEWER, flag byte 1, two properties in name order, A before B although B
        // was set first: A with code 15 and text "x", then B with code 2 and the int 5.
        payload.i32(1).text("VIEWER").u8(1).i32(2).text("A").i32(15).text("x").text("B").i32(2).i32(5);
        byte_builder expected(swapped);
        expected.header(6, "PS_GENERAL", "PS", "1.0.0.0", -1).text("General").i32(1).text("").i32(-1).u8(0);
        // The 32-bit length before the payload equals the payload's byte count in either byte
        // order.
        expected.i32(static_cast<std::int32_t>(payload.bytes.size())).append(payload.bytes);
        EXPECT_EQ(written(*set, swapped), expected.bytes) << swapped;

        auto back = oproperty_set_base_1_0_0_0<wchar_t>::create(L"PS", L"1.0.0.0", L"", L"");
        ASSERT_TRUE(back->read(*blob_of(expected.bytes, swapped), -1));
        EXPECT_TRUE(back->same_content(*set));
        EXPECT_EQ(back->id(), L"PS_GENERAL");
        // Writing the read set again gives the same bytes, so no field is lost or reordered.
        EXPECT_EQ(written(*back, swapped), expected.bytes);
    }
}

TEST(items, copy_modes)
{
    struct case_t
    {
        std::int32_t mode;
        std::int32_t source_mask;
        std::int32_t target_mask;
        bool name_copied;
        bool active_copied;
        std::int32_t mask_after;
    };
    // present_only copies only the fields in both masks and keeps the target's mask; replace_mask
    // copies the source's fields and takes its mask; merge_mask ORs the masks, 0x03 | 0x04 = 0x07;
    // an unknown mode, 7, copies nothing, yet copy_to still succeeds.
    const case_t cases[] = {
        {copy_present_only, 0x03, 0x01, true, false, 0x01},
        {copy_replace_mask, 0x03, 0x01, true, true, 0x03},
        {copy_merge_mask, 0x03, 0x04, true, true, 0x07},
        {copy_replace_mask, 0x02, 0x05, false, true, 0x02},
        {7, 0x03, 0x03, false, false, 0x03},
    };
    for (const case_t& c : cases) {
        auto source = unknown::create(L"ZZ", L"1.0.0.0");
        source->set_field_mask(c.source_mask);
        source->name = L"source";
        source->active = 0;
        source->header().id = L"not copied";
        auto target = unknown::create(L"ZZ", L"1.0.0.0");
        target->set_field_mask(c.target_mask);
        target->name = L"target";
        ASSERT_TRUE(source->copy_to(target, c.mode));
        EXPECT_EQ(target->name, c.name_copied ? L"source" : L"target") << c.mode;
        EXPECT_EQ(target->active, c.active_copied ? 0 : 1) << c.mode;
        EXPECT_EQ(target->field_mask(), c.mask_after) << c.mode;
        // The header id is never copied, in any mode.
        EXPECT_EQ(target->id(), L"");
    }
    // A target of another kind is refused.
    std::shared_ptr<custom_property_value> set = preference_set_base<wchar_t>::create();
    // copy_to returns false for a target that is not a preference item.
    EXPECT_FALSE(unknown::create(L"ZZ", L"1.0.0.0")->copy_to(set, copy_replace_mask));
}

TEST(items, links_refuse_cycles_and_duplicates)
{
    auto root = unknown::create(L"", L"");
    auto child = unknown::create(L"", L"");
    auto grandchild = unknown::create(L"", L"");
    ASSERT_TRUE(child->set_parent(root));
    ASSERT_TRUE(grandchild->set_parent(child));
    // Setting the parent an item already has fails instead of adding it twice.
    EXPECT_FALSE(child->set_parent(root));        // already there
    EXPECT_FALSE(root->set_parent(grandchild));   // would be a cycle
    EXPECT_FALSE(root->set_parent(root));
    EXPECT_EQ(grandchild->get_root_item(), root);
    EXPECT_TRUE(grandchild->is_descendant_of(*root));
    EXPECT_EQ(root->children().size(), 1u);

    // Moving under another parent leaves the old one.
    auto other = unknown::create(L"", L"");
    // Moving an item under a new parent removes it from the old parent's children.
    ASSERT_TRUE(grandchild->set_parent(other));
    EXPECT_TRUE(child->children().empty());
    EXPECT_EQ(grandchild->get_parent(), other);

    EXPECT_TRUE(child->remove_parent_at(0));
    // The second removal finds no parent left at index 0 and fails.
    EXPECT_FALSE(child->remove_parent_at(0));
    EXPECT_TRUE(root->children().empty());

    other->remove_children();
    // remove_children also clears each child's parent link.
    EXPECT_EQ(grandchild->get_parent(), nullptr);
    EXPECT_TRUE(other->children().empty());
}

TEST(items, clone_tree_with_children_and_ancestors)
{
    auto study = unknown::create(L"", L"");
    study->header().id = L"study";
    std::shared_ptr<unknown> series[2];
    for (auto& s : series) {
        s = unknown::create(L"", L"");
        s->set_parent(study);
    }
    series[1]->header().id = L"second";
    study->set_children_loaded(1);

    // This call clones the children as new objects that point back to the copy; the loaded count
    // is copied too.
    auto copy = study->clone_tree(false, true);
    ASSERT_EQ(copy->children().size(), 2u);
    EXPECT_EQ(copy->children_loaded(), 1);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_NE(copy->children()[i], series[i]);
        EXPECT_EQ(copy->children()[i]->get_parent(), copy);
    }
    EXPECT_EQ(copy->children()[1]->header().id, L"second");
    EXPECT_EQ(study->children()[0], series[0]); // the original is unchanged

    // This call clones the ancestors instead, and each ancestor copy holds only the child on the
    // path down.
    auto chain = series[1]->clone_tree(true, false);
    EXPECT_EQ(chain->header().id, L"study");
    ASSERT_EQ(chain->children().size(), 1u);
    EXPECT_EQ(chain->children()[0]->header().id, L"second");
}

TEST(items, same_header_ignores_mask_same_content_does_not)
{
    auto a = unknown::create(L"ZZ", L"1.0.0.0");
    auto b = unknown::create(L"ZZ", L"1.0.0.0");
    b->set_field_mask(0x01);
    // same_header ignores the field mask, but it compares the header value; same_content compares
    // the mask.
    EXPECT_TRUE(a->same_header(*b));
    EXPECT_FALSE(a->same_content(*b));
    b->set_field_mask(-1);
    b->header().value = 4;
    EXPECT_FALSE(a->same_header(*b));
}

TEST(items, assign_and_unknown_copy_round_trip)
{
    auto set = oproperty_set_base_1_0_0_0<wchar_t>::create(L"PS", L"1.0.0.0", L"PS_X", L"X");
    auto group = property_map_base<wchar_t>::create(L"G", false, -1, 0);
    group->set_int64(L"n", -3);
    set->add_group(group);
    set->shortcut_key = 70;
    // The unknown copy holds the set's bytes unparsed, so writing it gives the same bytes.
    auto raw = set->make_unknown_copy(-1);
    EXPECT_EQ(raw->type(), L"PS");
    EXPECT_EQ(written(*raw), written(*set));

    auto parsed = oproperty_set_base_1_0_0_0<wchar_t>::create(L"PS", L"1.0.0.0", L"", L"");
    ASSERT_TRUE(parsed->assign(*raw, -1));
    EXPECT_TRUE(parsed->same_content(*set));
    EXPECT_EQ(parsed->id(), L"PS_X");

    auto wrong = unknown::create(L"WL", L"1.0.0.0");
    // assign refuses an item whose type differs.
    EXPECT_FALSE(parsed->assign(*wrong, -1));
}

TEST(items, narrow_items_write_the_same_bytes)
{
    auto wide = unknown::create(L"ZZ", L"1.0.0.0");
    wide->name = L"abc";
    auto narrow = unknown_preference_item_base<char>::create("ZZ", "1.0.0.0");
    narrow->name = "abc";
    // Text is written in one encoding whatever the character width.
    EXPECT_EQ(written(*wide), written(*narrow));
}

} // namespace
