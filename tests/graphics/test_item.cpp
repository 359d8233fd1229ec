/*
 * Tests the byte record of a graphics item, its transform matrix and its place in a parent/child
 * tree, using group items as the concrete items. As the byte-level tests show, a record holds a
 * four-byte length and the bytes of the name, the same for the text, a byte that says whether a
 * transform follows, a rotation order byte, three flag bytes and nine blocks of three
 * little-endian doubles. A truncated record always makes read answer 0. Neither setting fields nor
 * read rebuilds local_matrix; update_matrix does, and it is checked against an independent product
 * from matrix_oracle.h. Further tests cover copying, cloning with relinking through an
 * item_clone_map, selection per renderer and the indexed item list.
 */
#include "matrix_oracle.h"

#include "graphics/annotation.h"
#include "graphics/group.h"
#include "graphics/indexed_item_list.h"
#include "graphics/item.h"
#include "graphics/item_clone_map.h"
#include "graphics/renderer.h"
#include "support/blob_bytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace vemi::graphics {
namespace {

using test::bytes;

// Used only as an identity: a selection owner and the renderer passed down by
// propagate_to_children.
class test_renderer final : public renderer
{
public:
    test_renderer() : renderer(nullptr) {}
};

// A child annotation that records the links it was asked to follow, and a
// clone whose relink looks its source's clone up.
class linked_marker final : public annotation
{
public:
    explicit linked_marker(const std::wstring& name) : annotation(name) {}
    // The clone takes the item state through copy_from and then the weak source, so a fresh clone
    // still points at the original source until relink_clones runs.
    std::shared_ptr<item> clone() override
    {
        auto copy = std::make_shared<linked_marker>(name);
        copy->copy_from(shared_from_this());
        copy->source = source;
        return copy;
    }
    // Replaces source with its clone from the map and answers 1 if there is one; otherwise source
    // becomes empty and the answer is 0.
    int relink_clones(const item_clone_map& map) override
    {
        const auto clone = map.find_clone(source.lock());
        source = clone;
        return clone ? 1 : 0;
    }
    // Records each value and the last renderer so the propagation test can see which items were
    // reached.
    void update_links(const std::shared_ptr<renderer>& r, int value) override
    {
        followed.push_back(value);
        last_renderer = r;
    }
    std::weak_ptr<item> source; // weak: the marker is its source's child
    std::vector<int> followed;
    std::shared_ptr<renderer> last_renderer;
};

// Appends the raw eight bytes of v, used to build expected records by hand.
void append_double(bytes& out, double v)
{
    std::uint8_t raw[8];
    std::memcpy(raw, &v, 8); // the test machine is little-endian, as the record
    out.insert(out.end(), raw, raw + 8);
}

// Writes i into a fresh blob, checks that write answers 1, and returns the bytes.
bytes written(item& i)
{
    auto b = core::blob::create();
    EXPECT_EQ(i.write(*b, -1, nullptr), 1);
    return test::content_of(*b);
}

TEST(item, fresh_item_record_byte_for_byte)
{
    auto g = group::create(L"Item");
    // Name "Item" and empty text: length 4 and the name's bytes, a zero text length, the default
    // byte 0 (a transform follows), the order byte 0 and the three flags, each 1 on a fresh item.
    bytes expected = {4, 0, 0, 0, 'I', 't', 'e', 'm', 0, 0, 0, 0, /*default*/ 0, /*order*/ 0, 1, 1, 1};
    // Nine blocks of three doubles, 216 bytes, 233 in the whole record; only the third block holds
    // 1.0 and every other component is 0.
    for (int block = 0; block < 9; ++block)
        for (int c = 0; c < 3; ++c)
            append_double(expected, block == 2 ? 1.0 : 0.0);
    EXPECT_EQ(written(*g), expected);
}

TEST(item, records_are_not_byte_swapped)
{
    // With empty name and text the first double sits at offset 8 + 5: two four-byte lengths, then
    // the default, order and three flag bytes.
    auto g = group::create(L"");
    g->translation = {1.5, 0, 0};
    // The blob is made with argument 1, yet translation.x must still read back as plain
    // little-endian bytes at that offset.
    auto swapped = core::blob::create(1);
    g->write(*swapped, -1, nullptr);
    const bytes content = test::content_of(*swapped);
    double x = 0;
    std::memcpy(&x, content.data() + 8 + 5, 8);
    EXPECT_EQ(x, 1.5);
}

// Fills every transform vector with values in [-1000, 1000), each flag with 0 or 1, a valid
// rotation order 0..5, a name with non-ASCII characters and a text of 0 to 39 'x's, so round trips
// cover varied lengths.
void randomise(item& i, std::mt19937& rng)
{
    std::uniform_real_distribution<double> value(-1000, 1000);
    for (point3* v : {&i.translation, &i.rotation, &i.scale, &i.rotation_center, &i.scale_center, &i.pre_offset,
                      &i.post_offset, &i.shear, &i.extra_rotation})
        *v = {value(rng), value(rng), value(rng)};
    i.enabled = int(rng() % 2);
    i.visible = int(rng() % 2);
    i.extra_flag = int(rng() % 2);
    i.set_rotation_order(int(rng() % 6));
    i.name = L"name " + std::to_wstring(rng() % 1000) + L" \u00e9\u4e2d";
    i.text = std::wstring(rng() % 40, L'x');
}

TEST(item, random_round_trips)
{
    std::mt19937 rng(7);
    for (int round = 0; round < 200; ++round) {
        auto source = group::create(L"");
        randomise(*source, rng);
        auto b = core::blob::create();
        source->write(*b, -1, nullptr);
        auto target = group::create(L"other");
        // The target starts with a different name, so equality after read shows the record
        // overwrote it.
        ASSERT_EQ(target->read(*b, -1, nullptr), 1);
        EXPECT_EQ(target->equals(source), 1) << round;
        // The read must use up exactly the bytes that were written.
        EXPECT_EQ(b->remaining(), 0u);
    }
}

TEST(item, default_transform_record_reads_only_the_strings)
{
    // Name "A", empty text, then default byte 1: read answers 1 but stops there, so translation
    // and visible keep their earlier values.
    auto b = test::blob_of({1, 0, 0, 0, 'A', 0, 0, 0, 0, 1});
    auto g = group::create(L"");
    g->translation = {5, 6, 7};
    g->visible = 0;
    EXPECT_EQ(g->read(*b, -1, nullptr), 1);
    EXPECT_EQ(g->name, L"A");
    EXPECT_EQ(g->translation.x, 5);
    EXPECT_EQ(g->visible, 0);
}

// One corrupted form of a record: either one byte patched or the record cut short.
struct read_error_case
{
    const char* what;
    std::size_t patch_at; // index in the full record, or npos to cut the record
    std::uint8_t value;
    std::size_t cut;      // bytes kept when cutting
};

TEST(item, read_errors_leave_later_fields)
{
    auto source = group::create(L"AB");
    source->translation = {1, 2, 3};
    source->set_rotation_order(2);
    const bytes full = written(*source);
    // For name "AB" this puts the order byte at index 11 and the three flags at 12, 13 and 14.
    const std::size_t order_at = 4 + 2 + 4 + 1; // after name, text and the default byte
    // Each case must fail before any transform block is stored: orders 6 and 255 are outside 0..5,
    // a flag of 2 is neither 0 nor 1, and the cuts keep 13 bytes (inside the flags), 25 (ten bytes
    // into the first block) and 3 (inside the name length).
    const read_error_case cases[] = {
        {"order 6", order_at, 6, 0},
        {"order 255", order_at, 255, 0},
        {"flag 2", order_at + 2, 2, 0},
        {"cut in the flags", std::string::npos, 0, order_at + 2},
        {"cut in the first block", std::string::npos, 0, order_at + 4 + 10},
        {"cut in the name", std::string::npos, 0, 3},
    };
    for (const auto& c : cases) {
        bytes record = full;
        if (c.patch_at != std::string::npos)
            record[c.patch_at] = c.value;
        else
            record.resize(c.cut);
        // These values differ from the source's, so a partial read that went too far would show.
        auto target = group::create(L"before");
        target->translation = {9, 9, 9};
        target->extra_flag = 1;
        target->visible = 1;
        auto b = test::blob_of(record);
        EXPECT_EQ(target->read(*b, -1, nullptr), 0) << c.what;
        // translation and extra_flag keep 9 and 1, so a failed read has not reached them.
        EXPECT_EQ(target->translation.x, 9) << c.what;
        EXPECT_EQ(target->extra_flag, 1) << c.what;
    }
    // A flag byte 2 stops at the visible flag: enabled (before it) is read.
    bytes record = full;
    // Index 12, the enabled flag, becomes 0; index 13, the visible flag, becomes the invalid 2.
    record[order_at + 1] = 0;
    record[order_at + 2] = 2;
    auto target = group::create(L"");
    auto b = test::blob_of(record);
    EXPECT_EQ(target->read(*b, -1, nullptr), 0);
    EXPECT_EQ(target->enabled, 0);
    // The order byte 2 and enabled 0, both before the bad byte, were already stored when read
    // failed.
    EXPECT_EQ(target->get_rotation_order(), 2);
}

TEST(item, strings_over_one_mebibyte_are_refused)
{
    // The little-endian prefix 0x00100001 is 1048577, one past 1 MiB, and that many 'a's follow,
    // so only the size limit can fail the read.
    bytes record = {0x01, 0x00, 0x10, 0x00}; // 1 MiB + 1
    record.resize(record.size() + 0x100001, 'a');
    auto target = group::create(L"kept");
    auto b = test::blob_of(record);
    // The string is refused before it is assigned, so the name stays "kept".
    EXPECT_EQ(target->read(*b, -1, nullptr), 0);
    EXPECT_EQ(target->name, L"kept");
}

TEST(item, every_truncation_of_a_record_fails_cleanly)
{
    auto source = group::create(L"name");
    source->text = L"text";
    // A NaN checks that read keeps a stored double as it is.
    source->rotation = {std::nan(""), 1, 2};
    const bytes full = written(*source);
    // Every proper prefix, from 0 bytes up to one byte short, must give 0.
    for (std::size_t n = 0; n < full.size(); ++n) {
        auto target = group::create(L"");
        auto b = test::blob_of(bytes(full.begin(), full.begin() + std::ptrdiff_t(n)));
        EXPECT_EQ(target->read(*b, -1, nullptr), 0) << n;
    }
    auto target = group::create(L"");
    auto b = test::blob_of(full);
    EXPECT_EQ(target->read(*b, -1, nullptr), 1);
    EXPECT_TRUE(std::isnan(target->rotation.x)); // doubles are read as stored
}

using testing::full_product;
// Short names so the reference composition below reads like a formula.
matrix4 T(const point3& t) { return testing::translation(t); }
matrix4 R(int axis, double d) { return testing::rotation(axis, d); }

TEST(item, update_matrix_matches_an_independent_composition)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> v(-5, 5);
    for (int round = 0; round < 50; ++round) {
        auto g = group::create(L"");
        for (point3* p : {&g->translation, &g->rotation, &g->scale, &g->rotation_center, &g->scale_center,
                          &g->pre_offset, &g->post_offset, &g->shear, &g->extra_rotation})
            *p = {v(rng) * 10, v(rng) * 10, v(rng) * 10};
        g->set_rotation_order(int(rng() % 6));
        g->update_matrix();

        const auto& i = *g;
        // Axis indices (0 x, 1 y, 2 z) multiplied left to right for each rotation order value;
        // order 0 applies z, then y, then x.
        const int orders[6][3] = {{2, 1, 0}, {1, 2, 0}, {2, 0, 1}, {0, 2, 1}, {1, 0, 2}, {0, 1, 2}};
        const double angle[3] = {i.rotation.x, i.rotation.y, i.rotation.z};
        // Reference product: translation, pre-offset and rotation centre; the ordered rotation;
        // the extra rotation as z, y, x; back from the rotation centre; post-offset; then shear
        // and scale about scale_center.
        matrix4 m = full_product(full_product(T(i.translation), T(i.pre_offset)), T(i.rotation_center));
        for (int axis : orders[i.get_rotation_order()])
            m = full_product(m, R(axis, angle[axis]));
        m = full_product(m, R(2, i.extra_rotation.z));
        m = full_product(m, R(1, i.extra_rotation.y));
        m = full_product(m, R(0, i.extra_rotation.x));
        m = full_product(m, T({-i.rotation_center.x, -i.rotation_center.y, -i.rotation_center.z}));
        m = full_product(m, T(i.post_offset));
        m = full_product(m, T(i.scale_center));
        matrix4 h = identity_matrix4();
        // Shear fills elements 4, 8 and 9, and scale fills the diagonal.
        h[4] = i.shear.x, h[8] = i.shear.y, h[9] = i.shear.z;
        m = full_product(m, h);
        matrix4 s = identity_matrix4();
        s[0] = i.scale.x, s[5] = i.scale.y, s[10] = i.scale.z;
        m = full_product(m, s);
        m = full_product(m, T({-i.scale_center.x, -i.scale_center.y, -i.scale_center.z}));
        // The tolerance grows with each element, since the vectors reach ±50 and the products get
        // large.
        for (int k = 0; k < 16; ++k)
            EXPECT_NEAR(i.local_matrix[k], m[k], 1e-9 * (1 + std::fabs(m[k]))) << round << " element " << k;
    }
}

TEST(item, tiny_scales_are_replaced_and_stored)
{
    auto g = group::create(L"");
    // 0 and -1e-13 are below the cut-off, while 2 is not.
    g->scale = {0, 2, -1e-13};
    g->update_matrix();
    // Both tiny values become the same positive constant, and update_matrix writes it back into
    // scale, not only into the matrix.
    EXPECT_EQ(g->scale.x, 9.999999960041972e-13);
    EXPECT_EQ(g->scale.y, 2);
    EXPECT_EQ(g->scale.z, 9.999999960041972e-13);
}

TEST(item, nothing_recomputes_the_matrix_implicitly)
{
    auto g = group::create(L"");
    // Changing fields and the order leaves local_matrix alone; element 12 holds the x translation
    // once update_matrix runs.
    g->translation = {4, 0, 0};
    g->set_rotation_order(3);
    EXPECT_EQ(g->local_matrix[12], 0);
    auto source = group::create(L"");
    source->translation = {8, 0, 0};
    auto b = core::blob::create();
    source->write(*b, -1, nullptr);
    // read takes translation 8 from the record but does not rebuild the matrix.
    g->read(*b, -1, nullptr);
    EXPECT_EQ(g->local_matrix[12], 0);
    g->update_matrix();
    // update_matrix uses the read value 8, not the earlier 4.
    EXPECT_EQ(g->local_matrix[12], 8);
}

TEST(item, rotation_order_bounds)
{
    auto g = group::create(L"");
    // After the out-of-range values 6 and -1 the order reads 0, as on a fresh item; 5 is the
    // highest valid value.
    g->set_rotation_order(6);
    g->set_rotation_order(-1);
    EXPECT_EQ(g->get_rotation_order(), 0);
    g->set_rotation_order(5);
    EXPECT_EQ(g->get_rotation_order(), 5);
}

TEST(item, copy_from_skips_enabled_parent_children_and_selection)
{
    auto r = std::make_shared<test_renderer>();
    auto parent = group::create(L"parent");
    auto source = group::create(L"source");
    // The source gets a parent, a child, a selection owned by r and its own enabled, visible,
    // label and translation, so each copied or skipped part can be checked.
    source->set_parent(parent);
    group::create(L"child")->set_parent(source);
    source->enabled = 0;
    source->visible = 0;
    source->selectable = 1;
    source->set_selected(1, r);
    source->label = L"RCC";
    source->translation = {3, 0, 0};
    auto target = group::create(L"target");
    // copy_from answers 1 and brings over visible, name, label and the transform, with
    // local_matrix[12] already 3 although update_matrix was never called.
    ASSERT_EQ(target->copy_from(source), 1);
    // enabled, parent, children and selection stay the target's own.
    EXPECT_EQ(target->enabled, 1);
    EXPECT_EQ(target->visible, 0);
    EXPECT_EQ(target->name, L"source");
    EXPECT_EQ(target->label, L"RCC");
    EXPECT_EQ(target->local_matrix[12], 3);
    EXPECT_EQ(target->get_parent(), nullptr);
    EXPECT_TRUE(target->get_children().empty());
    EXPECT_EQ(target->is_selected(), 0);
    // clone follows the same copy rules, so the differing enabled flag alone makes equals answer
    // 0.
    auto cloned = source->clone();
    EXPECT_EQ(cloned->equals(source), 0); // enabled differs
    cloned->enabled = 0;
    EXPECT_EQ(cloned->equals(source), 1);
}

TEST(item, set_parent_keeps_order_and_refuses_cycles)
{
    auto a = group::create(L"a"), b = group::create(L"b");
    auto c1 = group::create(L"1"), c2 = group::create(L"2"), c3 = group::create(L"3");
    // Children are listed in the order they were attached.
    for (auto& c : {c1, c2, c3})
        EXPECT_EQ(c->set_parent(a), 1);
    EXPECT_EQ(c1->set_parent(a), 1); // the same parent: the position is kept
    EXPECT_EQ(a->get_children().front(), c1);
    auto grandchild = group::create(L"g");
    grandchild->set_parent(c2);
    // b is appended after c3; moving c1 under b takes it out of a, which leaves c2, c3, b.
    b->set_parent(a);
    c1->set_parent(b);
    ASSERT_EQ(a->get_children().size(), 3u);
    EXPECT_EQ(a->get_children().back(), b);
    EXPECT_EQ(c1->get_parent(), b);

    // Each refused call would make a its own ancestor: directly, through c2 to the grandchild, and
    // through b to c1.
    EXPECT_EQ(a->set_parent(a), 0);
    EXPECT_EQ(a->set_parent(grandchild), 0);
    EXPECT_EQ(a->set_parent(c1), 0);
    EXPECT_EQ(a->get_parent(), nullptr);
    // Detaching c2 leaves a with c3 and b.
    EXPECT_EQ(c2->set_parent(nullptr), 1);
    EXPECT_EQ(c2->get_parent(), nullptr);
    EXPECT_EQ(a->get_children().size(), 2u);

    std::list<std::shared_ptr<item>> all;
    // With 0 and 0 the collection goes down the tree: c3, b and b's child c1 give "3b1".
    a->collect_children(all, 0, 0);
    std::wstring order;
    for (const auto& i : all)
        order += i->name;
    EXPECT_EQ(order, L"3b1");
    std::list<std::shared_ptr<item>> direct;
    // Only direct children of the group type: c3 and b.
    a->collect_children(direct, item_type_group, 1);
    EXPECT_EQ(direct.size(), 2u);
}

TEST(item, world_matrix_walks_the_parents)
{
    auto root = group::create(L"root"), child = group::create(L"child");
    child->set_parent(root);
    // The root maps x to 10 + 2x, and the child adds (1, 1, 0).
    root->translation = {10, 0, 0};
    root->scale = {2, 2, 2};
    root->update_matrix();
    child->translation = {1, 1, 0};
    child->update_matrix();
    point3 world;
    // Child point (1, 0, 0) becomes (2, 1, 0) in root space, then 2 * 2 + 10 = 14 and 2 * 1 = 2.
    ASSERT_EQ(child->local_to_world({1, 0, 0}, world), 1);
    EXPECT_DOUBLE_EQ(world.x, 14);
    EXPECT_DOUBLE_EQ(world.y, 2);
    point3 local;
    // The inverse walk gets back (1, 0, 0) up to rounding.
    ASSERT_EQ(child->world_to_local(world, local), 1);
    EXPECT_NEAR(local.x, 1, 1e-12);
    EXPECT_NEAR(local.y, 0, 1e-12);
}

TEST(item, selection_is_per_owner)
{
    auto r1 = std::make_shared<test_renderer>(), r2 = std::make_shared<test_renderer>();
    auto g = group::create(L"");
    // set_selected answers 1 only when the state changes: not selectable, a null owner and a
    // repeat by r1 all answer 0.
    EXPECT_EQ(g->set_selected(1, r1), 0); // not selectable
    g->set_selectable(1);
    EXPECT_EQ(g->set_selected(1, nullptr), 0);
    EXPECT_EQ(g->set_selected(1, r1), 1);
    EXPECT_EQ(g->set_selected(1, r1), 0);
    EXPECT_EQ(g->is_selected_by(r1), 1);
    // A second owner takes the selection without r1 releasing it.
    EXPECT_EQ(g->set_selected(1, r2), 1); // taken over
    EXPECT_EQ(g->is_selected_by(r1), 0);
    // A deselect from an owner who does not hold the selection is ignored.
    EXPECT_EQ(g->set_selected(0, r1), 0); // another owner's selection stays
    g->set_selectable(0);
    // A deselect with a null owner clears the selection whoever holds it; a second clear changes
    // nothing and answers 0.
    EXPECT_EQ(g->set_selected(0, nullptr), 1); // clears whatever owner
    EXPECT_EQ(g->is_selected(), 0);
    EXPECT_EQ(g->set_selected(0, nullptr), 0);
}

TEST(item, clone_map_relinks_a_child_marker)
{
    auto line = group::create(L"line");
    auto mark = std::make_shared<linked_marker>(L"marker");
    // The weak source and the parent link both point at line.
    mark->source = line;
    mark->set_parent(line);

    item_clone_map map;
    // The two vectors run in parallel: clone i belongs to source i.
    map.sources = {line, mark};
    for (const auto& s : map.sources)
        map.clones.push_back(s->clone());
    for (std::size_t i = 0; i < map.sources.size(); ++i) {
        // Each clone is put under its parent's clone when the parent was cloned too, and then
        // relinked; current names the source being handled.
        map.current = map.sources[i];
        const auto parent = map.sources[i]->get_parent();
        if (const auto parent_clone = parent ? map.find_clone(parent) : nullptr)
            map.clones[i]->set_parent(parent_clone);
        EXPECT_EQ(map.clones[i]->relink_clones(map), 1);
    }
    auto mark_clone = std::dynamic_pointer_cast<linked_marker>(map.clones[1]);
    ASSERT_TRUE(mark_clone);
    // After relinking, the marker clone points at the line's clone and hangs under it, not under
    // the original line.
    EXPECT_EQ(mark_clone->source.lock(), map.clones[0]);
    EXPECT_EQ(mark_clone->get_parent(), map.clones[0]);
    EXPECT_EQ(map.find_clone(group::create(L"stranger")), nullptr);

    // A clone whose source is not in the map fails to relink.
    item_clone_map partial;
    partial.sources = {mark};
    partial.clones = {mark->clone()};
    // The partial map lacks line, so the marker cannot find its source's clone and relink answers
    // 0.
    EXPECT_EQ(partial.clones[0]->relink_clones(partial), 0);
}

TEST(item, propagate_to_children_carries_the_renderer)
{
    auto r = std::make_shared<test_renderer>();
    auto root = std::make_shared<linked_marker>(L"root");
    auto child = std::make_shared<linked_marker>(L"child");
    auto grandchild = std::make_shared<linked_marker>(L"grandchild");
    child->set_parent(root);
    grandchild->set_parent(child);
    // update_links runs on every descendant but not on the item itself, and each call gets the
    // renderer and the value.
    root->propagate_to_children(r, 7);
    EXPECT_TRUE(root->followed.empty());
    EXPECT_EQ(child->followed, std::vector<int>{7});
    EXPECT_EQ(grandchild->followed, std::vector<int>{7});
    EXPECT_EQ(grandchild->last_renderer, r);
}

TEST(item, indexed_item_list)
{
    indexed_item_list list;
    auto a = group::create(L"a"), b = group::create(L"b");
    // Two items under key 1, and b under key 2 as well.
    list.add(1, a);
    list.add(1, b);
    list.add(2, b);
    // find returns the first item added under a key.
    EXPECT_EQ(list.find(1), a);
    // Removing a drops its entry, so key 1 now finds b; removing a again does nothing.
    list.remove(a);
    EXPECT_EQ(list.find(1), b);
    list.remove(a);
    // size counts entries, so b under keys 1 and 2 counts twice.
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(list.find(3), nullptr);
}

} // namespace
} // namespace vemi::graphics

namespace vemi::graphics {
namespace {

// Mutated and cut records of view states and annotations: read answers 0 or 1
// and never reads out of bounds (run under AddressSanitizer too).
TEST(item, fuzzed_records_never_crash)
{
    auto source = group::create(L"fuzz");
    source->text = L"record";
    source->translation = {1, 2, 3};
    auto b = core::blob::create();
    source->write(*b, -1, nullptr);
    const test::bytes valid = test::content_of(*b);
    std::mt19937 rng(1234);
    int accepted = 0;
    // Each round makes one to four random edits to the valid record: overwrite a byte, truncate,
    // insert a byte, or overwrite a byte of the leading name length.
    for (int round = 0; round < 3000; ++round) {
        test::bytes record = valid;
        const int edits = 1 + int(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            switch (rng() % 4) {
            case 0:
                record[rng() % record.size()] = std::uint8_t(rng());
                break;
            case 1:
                record.resize(rng() % (record.size() + 1));
                break;
            case 2:
                record.insert(record.begin() + std::ptrdiff_t(rng() % (record.size() + 1)), std::uint8_t(rng()));
                break;
            default:
                if (record.size() >= 4) // a wild length prefix
                    record[rng() % 4] = std::uint8_t(rng());
                break;
            }
            // Editing stops on an empty record, where the overwrite case would compute rng() % 0.
            if (record.empty())
                break;
        }
        auto target = group::create(L"");
        auto in = test::blob_of(record);
        const int answer = target->read(*in, -1, nullptr);
        EXPECT_TRUE(answer == 0 || answer == 1);
        accepted += answer;
        target->update_matrix(); // whatever was read, computing the matrix is safe
    }
    // At least one mutated record must still be accepted, so successful reads are exercised too.
    EXPECT_GT(accepted, 0);
}

} // namespace
} // namespace vemi::graphics
