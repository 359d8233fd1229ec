/*
 * Checks the two custom property values, raw bytes and unknown content, against a blob. Each value
 * is written as a 32-bit count in the blob's byte order, followed by its bytes unswapped. Reads go
 * into a value that already holds other data, so it is clear that the read replaces it. Damaged or
 * cut counts must fail, leave the reader's bytes as they were and keep the read position inside
 * the content. Equality, deep copying, cloning and the packing of grid column settings into one
 * 32-bit value are also checked case by case.
 */
#include "core/values/binary_property_value.h"
#include "support/blob_bytes.h"
#include "core/values/blob.h"
#include "core/values/grid_column_info.h"
#include "core/values/unknown_custom_property_value.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using vemi::binary_property_value;
using vemi::custom_property_value;
using vemi::unknown_custom_property_value;
using vemi::core::blob;
using vemi::test::blob_of;
using vemi::test::bytes;
using vemi::test::content_of;

// Builds a raw-bytes value by assigning straight into its byte vector, so count() follows the
// vector's size.
std::shared_ptr<binary_property_value> binary_of(const bytes& content)
{
    auto value = binary_property_value::create();
    value->bytes() = content;
    return value;
}

// Builds an unknown value whose content is a blob holding the given bytes; create() alone leaves
// it with no content at all, which equals() treats differently from empty content.
std::shared_ptr<unknown_custom_property_value> unknown_of(const bytes& content)
{
    auto value = unknown_custom_property_value::create();
    value->set_content(blob_of(content));
    return value;
}

TEST(binary_property_value, forms)
{
    struct case_t
    {
        bytes content;
        std::int32_t swap;
        bytes form;
    };
    // Swap 1 reverses the count's bytes, so 3 becomes 0,0,0,3, while the payload keeps its order;
    // an empty value is only its zero count in either order.
    const case_t cases[] = {
        {{0xAA, 0xBB, 0xCC}, 0, {3, 0, 0, 0, 0xAA, 0xBB, 0xCC}},
        {{0xAA, 0xBB, 0xCC}, 1, {0, 0, 0, 3, 0xAA, 0xBB, 0xCC}},
        {{}, 0, {0, 0, 0, 0}},
        {{}, 1, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.content.size()) + " bytes, swap " + std::to_string(c.swap));
        auto b = blob::create(c.swap);
        binary_of(c.content)->write(*b, 2);
        EXPECT_EQ(content_of(*b), c.form);

        // The five nines show that read replaces the old bytes rather than appending to them:
        // after the first case count() is 3, not 8.
        auto back = binary_of({9, 9, 9, 9, 9});
        EXPECT_TRUE(back->read(*b, 2));
        EXPECT_EQ(back->bytes(), c.content);
        EXPECT_EQ(back->count(), c.content.size());
        // The read must consume exactly the count and the payload, leaving nothing behind in the
        // blob.
        EXPECT_EQ(b->read_position(), b->size());
    }
}

TEST(binary_property_value, damaged_counts_fail_without_taking_memory)
{
    struct case_t
    {
        const char* name;
        bytes form;
        std::uint32_t position_after;
    };
    // Position 0 means the count itself could not be read. Position 4 means the count was read but
    // rejected: one more than the three bytes present, far larger than what is left, or negative
    // when all four bytes are 0xFF.
    const case_t cases[] = {
        {"no count", {}, 0},
        {"cut count", {3, 0}, 0},
        {"count beyond the bytes left", {4, 0, 0, 0, 1, 2, 3}, 4},
        {"huge count", {0xFF, 0xFF, 0xFF, 0x7F, 1}, 4},
        {"negative count", {0xFF, 0xFF, 0xFF, 0xFF, 1}, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto b = blob_of(c.form);
        auto value = binary_of({7, 8});
        EXPECT_FALSE(value->read(*b, 2));
        // A failed read leaves the earlier bytes untouched.
        EXPECT_EQ(value->bytes(), (bytes{7, 8}));
        EXPECT_EQ(b->read_position(), c.position_after);
    }
}

TEST(custom_values, empty_values_written_last_read_back)
{
    // Three values are written back to back and read in the same order, showing that a zero count
    // still takes four bytes and the next value starts right after it.
    auto b = blob::create();
    binary_of({1, 2})->write(*b, 2);
    binary_property_value::create()->write(*b, 2);
    unknown_custom_property_value::create()->write(*b, 2);

    auto first = binary_property_value::create();
    auto empty = binary_of({5});
    auto unknown = unknown_of({6});
    EXPECT_TRUE(first->read(*b, 2));
    EXPECT_TRUE(empty->read(*b, 2));
    EXPECT_EQ(empty->count(), 0u);
    EXPECT_TRUE(unknown->read(*b, 2));
    // An unknown value read from a zero count holds a content blob of size 0, not a missing one.
    ASSERT_TRUE(unknown->content());
    EXPECT_EQ(unknown->content()->size(), 0u);
    EXPECT_EQ(b->read_position(), b->size());
}

TEST(unknown_custom_property_value, writes_back_what_it_read)
{
    struct case_t
    {
        std::int32_t swap;
        bytes form;
    };
    // The same swap builds the source and the output blob, so the count's byte order survives the
    // round trip unchanged.
    const case_t cases[] = {
        {0, {5, 0, 0, 0, 0x10, 0x20, 0x30, 0x40, 0x50}},
        {1, {0, 0, 0, 5, 0x10, 0x20, 0x30, 0x40, 0x50}},
        {0, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form.size());
        auto source = blob_of(c.form, c.swap);
        auto value = unknown_custom_property_value::create();
        EXPECT_TRUE(value->read(*source, 2));
        auto out = blob::create(c.swap);
        value->write(*out, 2);
        EXPECT_EQ(content_of(*out), c.form);
    }

    // Having read nothing, the value has no content and still writes a zero count.
    auto none = blob::create();
    unknown_custom_property_value::create()->write(*none, 2);
    EXPECT_EQ(content_of(*none), (bytes{0, 0, 0, 0}));
}

TEST(unknown_custom_property_value, truncated_forms_fail)
{
    // Each form is short of what it promises: no bytes, half a count, five bytes promised with two
    // present, or a negative count.
    const bytes cases[] = {{}, {5, 0}, {5, 0, 0, 0, 1, 2}, {0xFF, 0xFF, 0xFF, 0xFF, 1}};
    for (const auto& form : cases) {
        SCOPED_TRACE(form.size());
        auto b = blob_of(form);
        auto value = unknown_of({1});
        EXPECT_FALSE(value->read(*b, 2));
        EXPECT_LE(b->read_position(), b->size());
    }
}

TEST(custom_values, equals)
{
    auto shared = binary_of({1, 2});
    auto unknown = unknown_of({1, 2});
    struct case_t
    {
        const char* name;
        std::shared_ptr<custom_property_value> a;
        std::shared_ptr<custom_property_value> b;
        bool equal;
    };
    // Each case is compared both ways and differs is checked as the negation. An unknown value
    // with no content and one with empty content are unequal. The two kinds are unequal even with
    // the same bytes.
    const case_t cases[] = {
        {"binary itself", shared, shared, true},
        {"binary same bytes", binary_of({1, 2}), binary_of({1, 2}), true},
        {"binary other bytes", binary_of({1, 2}), binary_of({1, 3}), false},
        {"binary other count", binary_of({1, 2}), binary_of({1, 2, 0}), false},
        {"binary both empty", binary_of({}), binary_of({}), true},
        {"unknown itself", unknown, unknown, true},
        {"unknown same bytes", unknown_of({1, 2}), unknown_of({1, 2}), true},
        {"unknown other bytes", unknown_of({1, 2}), unknown_of({2, 2}), false},
        {"unknown both without content", unknown_custom_property_value::create(),
         unknown_custom_property_value::create(), true},
        {"unknown without and with content", unknown_custom_property_value::create(), unknown_of({}), false},
        {"unknown and binary", unknown_of({1, 2}), binary_of({1, 2}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a->equals(*c.b), c.equal);
        EXPECT_EQ(c.b->equals(*c.a), c.equal);
        EXPECT_EQ(c.a->differs(*c.b), !c.equal);
    }
}

TEST(custom_values, copy_to_and_clone)
{
    auto target = binary_of(bytes(10, 0x44));
    // Copying an empty value clears the ten bytes of the target.
    EXPECT_TRUE(binary_property_value::create()->copy_to(target));
    EXPECT_EQ(std::static_pointer_cast<binary_property_value>(target)->count(), 0u);

    auto source = binary_of({1, 2, 3});
    EXPECT_TRUE(source->copy_to(target));
    EXPECT_EQ(target->bytes(), (bytes{1, 2, 3}));
    // Changing the target afterwards leaves the source's first byte at 1, so copy_to copies the
    // bytes rather than sharing them.
    target->bytes()[0] = 9;
    EXPECT_EQ(source->bytes()[0], 1);

    // copy_to refuses a null target and a target of the other kind, returning false.
    EXPECT_FALSE(source->copy_to(nullptr));
    EXPECT_FALSE(source->copy_to(unknown_of({})));
    EXPECT_FALSE(unknown_of({1})->copy_to(binary_of({})));
    EXPECT_FALSE(unknown_of({1})->copy_to(nullptr));

    auto binary_copy = std::dynamic_pointer_cast<binary_property_value>(source->clone());
    ASSERT_TRUE(binary_copy);
    EXPECT_TRUE(binary_copy->equals(*source));
    binary_copy->bytes().push_back(4);
    EXPECT_EQ(source->count(), 3u);

    auto unknown = unknown_of({1, 2, 3});
    auto unknown_copy = std::dynamic_pointer_cast<unknown_custom_property_value>(unknown->clone());
    ASSERT_TRUE(unknown_copy);
    EXPECT_TRUE(unknown_copy->equals(*unknown));
    // Writing an int32 into the clone's content grows only that blob, so the clone owns its own
    // content and stops being equal to the original.
    unknown_copy->content()->write_int32(77);
    EXPECT_EQ(unknown->content()->size(), 3u);
    EXPECT_FALSE(unknown_copy->equals(*unknown));

    auto empty_target = unknown_of({5});
    // Copying a value with no content takes the target's content away rather than keeping its old
    // bytes.
    EXPECT_TRUE(unknown_custom_property_value::create()->copy_to(empty_target));
    EXPECT_FALSE(std::static_pointer_cast<unknown_custom_property_value>(empty_target)->content());
}

TEST(grid_column_info, packs_width_position_and_shown)
{
    struct case_t
    {
        std::uint16_t width;
        std::uint8_t position;
        std::uint8_t shown;
        std::uint32_t value;
    };
    // Width sits in the low 16 bits, position in the next byte and shown in the top byte: width
    // 0x0102, position 3 and shown 1 pack to 0x01030102.
    constexpr case_t cases[] = {
        {50, 0, 1, 0x01000032}, {0xFFFF, 0xFF, 0, 0x00FFFFFF}, {0x0102, 3, 1, 0x01030102}, {0, 0, 0, 0},
    };
    // A default column has width 50 (0x32), position 0 and shown 1.
    EXPECT_EQ(vemi::grid_column_info{}.value, 0x01000032u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        vemi::grid_column_info g;
        g.set_width(c.width);
        g.set_position(c.position);
        g.set_shown(c.shown);
        EXPECT_EQ(g.value, c.value);
        EXPECT_EQ(g.width(), c.width);
        EXPECT_EQ(g.position(), c.position);
        EXPECT_EQ(g.shown(), c.shown);
    }
}

} // namespace
