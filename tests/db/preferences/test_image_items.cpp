/*
 * Checks four image preference items, window level, colour LUT, opacity table and convolution
 * filter, through their stored form and their editing calls. Fresh items are compared with golden
 * byte streams in both byte orders and read back through the factory; hand-built payloads then
 * show how control points become 256-entry tables, with interpolation, rounding and clamping of
 * positions past 255, which point counts are refused, and that a failed read resets a LUT or
 * opacity table to its two default points while a filter keeps its kernel. Point moves and
 * removals must leave the list unchanged when they fail.
 */
#include "byte_builder.h"
#include "db/preferences/color_lut_base.h"
#include "db/preferences/convolution_filter_base.h"
#include "db/preferences/opacity_table_base.h"
#include "db/preferences/preference_item_factory.h"
#include "db/preferences/window_level_base.h"

#include <gtest/gtest.h>

#include <bit>

namespace {

using namespace vemi;
using namespace vemi::db;
using test::blob_of;
using test::byte_builder;
using test::written;
using lut = ocolor_lut_base_1_0_0_0<wchar_t>;
using opacity = oopacity_table_base_1_0_0_0<wchar_t>;
using filter = oconvolution_filter_base_1_0_0_0<wchar_t>;
using window_level = owindow_level_base_1_0_0_0<wchar_t>;

// Doubles are compared by bit pattern so a round trip must reproduce the exact value, not merely
// one that compares equal.
std::int64_t bits(double value)
{
    return std::bit_cast<std::int64_t>(value);
}

// A new item of the kind: common fields of mask -1, then `payload`.
std::vector<std::uint8_t> new_item(bool swapped, const char* type, const byte_builder& payload)
{
    return byte_builder(swapped).new_preference_item(type).sized(payload.bytes).bytes;
}

TEST(image_items, new_items_golden_bytes_and_round_trips)
{
    for (bool swapped : {false, true}) {
        struct case_t
        {
            const char* type;
            std::shared_ptr<preference_item_base<wchar_t>> item;
            byte_builder payload;
        };
        byte_builder wl(swapped), cl(swapped), ot(swapped), cf(swapped);
        // The default window level: centre 128 and width 256.
        wl.i64(bits(128.0)).i64(bits(256.0));
        // Default LUT: two points, black at 0 and white at 255; the opacity table likewise runs
        // from 0.0 at 0 to 1.0 at 255.
        cl.i32(2).i32(0).u8(0).u8(0).u8(0).i32(255).u8(255).u8(255).u8(255);
        ot.i32(2).i32(0).i64(bits(0.0)).i32(255).i64(bits(1.0));
        // Default filter: size 3 and normalisation 1.0, then a 3 × 3 identity kernel with 1.0 at
        // entry 4, the centre.
        cf.i32(3).i64(bits(1.0));
        for (int i = 0; i < 9; ++i) // raw little-endian whatever the order
            for (int k = 0; k < 8; ++k)
                cf.u8(static_cast<std::uint8_t>(std::bit_cast<std::uint64_t>(i == 4 ? 1.0 : 0.0) >> (8 * k)));
        const case_t cases[] = {
            {"WL", window_level::create(L"WL", L"1.0.0.0", L"", L""), wl},
            {"CL", lut::create(L"CL", L"1.0.0.0", L"", L""), cl},
            {"OT", opacity::create(L"OT", L"1.0.0.0", L"", L""), ot},
            {"CF", filter::create(L"CF", L"1.0.0.0", L"", L""), cf},
        };
        for (const case_t& c : cases) {
            const auto expected = new_item(swapped, c.type, c.payload);
            EXPECT_EQ(written(*c.item, swapped), expected) << c.type << " " << swapped;
            // The two-letter type code is widened character by character to ask the factory for a
            // blank item of that kind.
            const std::wstring type(c.type, c.type + 2);
            auto back = create_preference_item<wchar_t>(type, L"1.0.0.0");
            ASSERT_NE(back, nullptr);
            ASSERT_TRUE(back->read(*blob_of(expected, swapped), -1)) << c.type;
            EXPECT_TRUE(back->same_content(*c.item)) << c.type;
            EXPECT_EQ(written(*back, swapped), expected) << c.type;
        }
    }
}

TEST(image_items, window_level_keeps_doubles_bit_for_bit)
{
    auto wl = window_level::create(L"WL", L"1.0.0.0", L"lung", L"Lung");
    wl->set_center(-600.123456789);
    wl->set_width(1e-300);
    auto back = window_level::create(L"WL", L"1.0.0.0", L"", L"");
    // Written and read in swapped order, the tiny width 1e-300 and the long centre must survive
    // unchanged.
    ASSERT_TRUE(back->read(*blob_of(written(*wl, true), true), -1));
    EXPECT_EQ(bits(back->get_center()), bits(wl->get_center()));
    EXPECT_EQ(bits(back->get_width()), bits(wl->get_width()));

    auto plain = window_level::create(L"WL", L"1.0.0.0", L"", L"");
    plain->set_field_mask(0x0F);
    EXPECT_EQ(plain->get_center(), 128.0);
    EXPECT_FALSE(plain->same_content(*window_level::create(L"WL", L"1.0.0.0", L"", L""))); // masks differ
    auto other = window_level::create(L"WL", L"1.0.0.0", L"", L"");
    other->set_field_mask(0x0F);
    other->set_center(5);
    // With both masks at 0x0F the centres differ yet the items match, so the payload is left out
    // of the comparison.
    EXPECT_TRUE(plain->same_content(*other));
}

TEST(image_items, color_lut_tables)
{
    auto l = lut::create(L"CL", L"1.0.0.0", L"", L"");
    for (int channel = 0; channel < 3; ++channel) {
        const std::uint8_t* table = l->get_table(channel);
        ASSERT_NE(table, nullptr);
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(table[i], i) << channel;
    }
    // Only channels 0 to 2 exist; other indices give a null table.
    EXPECT_EQ(l->get_table(3), nullptr);
    EXPECT_EQ(l->get_table(-1), nullptr);

    // (0, black) then (2, (3, 3, 3)): 0, 1 (1.5 rounds down), 3; the rest of
    // the table, which no pair covers, reads 0.
    byte_builder payload;
    payload.i32(2).i32(0).u8(0).u8(0).u8(0).i32(2).u8(3).u8(3).u8(3);
    auto two = lut::create(L"CL", L"1.0.0.0", L"", L"");
    ASSERT_TRUE(two->read_payload(*blob_of(payload.bytes), 0, -1));
    const std::uint8_t* red = two->get_table(0);
    EXPECT_EQ(red[0], 0);
    EXPECT_EQ(red[1], 1);
    EXPECT_EQ(red[2], 3);
    for (int i = 3; i < 256; ++i)
        ASSERT_EQ(red[i], 0) << i;

    // Both points clamp to 255: entry 255 takes the first colour.
    byte_builder high;
    // Count 3: black at 0, then points at 300 and 400, which both clamp to 255.
    high.i32(3).i32(0).u8(0).u8(0).u8(0).i32(300).u8(9).u8(9).u8(9).i32(400).u8(50).u8(50).u8(50);
    auto clamped = lut::create(L"CL", L"1.0.0.0", L"", L"");
    ASSERT_TRUE(clamped->read_payload(*blob_of(high.bytes), 0, -1));
    EXPECT_EQ(clamped->get_table(1)[255], 9);

    byte_builder single;
    // A single point reads without error but leaves get_table returning null for the channel.
    single.i32(1).i32(0).u8(1).u8(2).u8(3);
    auto one = lut::create(L"CL", L"1.0.0.0", L"", L"");
    ASSERT_TRUE(one->read_payload(*blob_of(single.bytes), 0, -1));
    EXPECT_EQ(one->get_table(0), nullptr);
}

TEST(image_items, point_count_limits_reset_to_default)
{
    // Counts of 257 and -1 are refused and 256 accepted; after a refusal both items are back to
    // their two default points.
    for (std::int32_t count : {257, -1, 256}) {
        byte_builder cl, ot;
        cl.i32(count);
        ot.i32(count);
        for (int i = 0; i < 256; ++i) {
            cl.i32(i).u8(1).u8(1).u8(1);
            ot.i32(i).i64(bits(0.5));
        }
        auto l = lut::create(L"CL", L"1.0.0.0", L"", L"");
        auto o = opacity::create(L"OT", L"1.0.0.0", L"", L"");
        const bool ok = count == 256;
        EXPECT_EQ(l->read_payload(*blob_of(cl.bytes), 0, -1), ok) << count;
        EXPECT_EQ(o->read_payload(*blob_of(ot.bytes), 0, -1), ok) << count;
        EXPECT_EQ(l->get_point_count(), ok ? 256 : 2);
        EXPECT_EQ(o->get_point_count(), ok ? 256 : 2);
    }
    // Points that run past the end of the data.
    byte_builder short_data;
    short_data.i32(3).i32(0).u8(5).u8(5).u8(5);
    auto l = lut::create(L"CL", L"1.0.0.0", L"", L"");
    EXPECT_FALSE(l->read_payload(*blob_of(short_data.bytes), 0, -1));
    std::int32_t position = -1;
    std::uint8_t r = 9, g = 9, b = 9;
    // The failed read reset the LUT, so point 1 is the default white point at 255.
    l->get_point(1, position, r, g, b);
    EXPECT_EQ(position, 255);
    EXPECT_EQ(r, 255);
}

// The point positions of a LUT, in order.
std::vector<std::int32_t> lut_positions(const lut& l)
{
    std::vector<std::int32_t> out;
    for (int i = 0; i < l.get_point_count(); ++i) {
        std::int32_t p = 0;
        std::uint8_t r, g, b;
        l.get_point(i, p, r, g, b);
        out.push_back(p);
    }
    return out;
}

// Point positions of an opacity table, in the order get_point gives them.
std::vector<std::int32_t> opacity_positions(const opacity& o)
{
    std::vector<std::int32_t> out;
    for (int i = 0; i < o.get_point_count(); ++i) {
        std::int32_t p = 0;
        double v;
        o.get_point(i, p, v);
        out.push_back(p);
    }
    return out;
}

TEST(image_items, point_edits_change_nothing_on_failure)
{
    struct case_t
    {
        const char* what;
        std::int32_t from;
        std::int32_t to;
        bool ok;
        std::vector<std::int32_t> after;
    };
    // Both kinds start from points 0, 10, 20, 255.
    const case_t cases[] = {
        {"out of range", 10, 300, false, {0, 10, 20, 255}},
        {"negative", 10, -1, false, {0, 10, 20, 255}},
        {"occupied", 10, 20, false, {0, 10, 20, 255}},
        {"absent", 11, 12, false, {0, 10, 20, 255}},
        {"in place", 10, 10, true, {0, 10, 20, 255}},
        {"move", 10, 30, true, {0, 20, 30, 255}},
        {"end point stays", 0, 5, true, {0, 5, 10, 20, 255}},
    };
    // Moving the first end point leaves it in place and adds the target as a new point, while
    // moving an inner point to a free position removes it and reinserts it in order.
    for (const case_t& c : cases) {
        auto l = lut::create(L"CL", L"1.0.0.0", L"", L"");
        auto o = opacity::create(L"OT", L"1.0.0.0", L"", L"");
        for (std::int32_t p : {10, 20}) {
            l->set_point(p, 1, 2, 3, true);
            o->set_point(p, 0.25, true);
        }
        EXPECT_EQ(l->move_point(c.from, c.to, true), c.ok) << c.what;
        EXPECT_EQ(o->move_point(c.from, c.to, true), c.ok) << c.what;
        EXPECT_EQ(lut_positions(*l), c.after) << c.what;
        EXPECT_EQ(opacity_positions(*o), c.after) << c.what;
    }

    // A target beyond the last point would be ignored after removal.
    byte_builder short_lut;
    // Points 0, 10 and 100: the last point lies below 255.
    short_lut.i32(3).i32(0).u8(0).u8(0).u8(0).i32(10).u8(1).u8(1).u8(1).i32(100).u8(2).u8(2).u8(2);
    auto l = lut::create(L"CL", L"1.0.0.0", L"", L"");
    ASSERT_TRUE(l->read_payload(*blob_of(short_lut.bytes), 0, -1));
    EXPECT_FALSE(l->move_point(10, 200, true));
    EXPECT_EQ(lut_positions(*l), (std::vector<std::int32_t>{0, 10, 100}));
    // Moving the last point onto itself keeps it, though no point lies beyond.
    EXPECT_TRUE(l->move_point(100, 100, true));
    EXPECT_EQ(lut_positions(*l), (std::vector<std::int32_t>{0, 10, 100}));

    auto ends = lut::create(L"CL", L"1.0.0.0", L"", L"");
    // Removing either end point and setting a point at 300 leave only 0 and 255.
    ends->remove_point(0, true);
    ends->remove_point(255, true);
    ends->set_point(300, 1, 1, 1, true);
    EXPECT_EQ(lut_positions(*ends), (std::vector<std::int32_t>{0, 255}));
}

TEST(image_items, opacity_table_values)
{
    auto o = opacity::create(L"OT", L"1.0.0.0", L"", L"");
    // The default ramp from 0.0 to 1.0 gives each entry its own index.
    const std::uint8_t* table = o->get_table();
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(table[i], i);

    byte_builder payload;
    // Points (0, 0.0) and (2, 0.5) map entries 0 to 2 onto 0, 0.25 × 255 and 0.5 × 255.
    payload.i32(2).i32(0).i64(bits(0.0)).i32(2).i64(bits(0.5));
    ASSERT_TRUE(o->read_payload(*blob_of(payload.bytes), 0, -1));
    table = o->get_table();
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[1], 64);  // 63.75
    EXPECT_EQ(table[2], 127); // 127.5 rounds down
    EXPECT_EQ(table[3], 0);   // not covered

    byte_builder high;
    // Positions 256 and 300 both clamp to 255, and entry 255 takes the first of them: 0.4 × 255 =
    // 102.
    high.i32(3).i32(0).i64(bits(0.0)).i32(256).i64(bits(0.4)).i32(300).i64(bits(0.9));
    ASSERT_TRUE(o->read_payload(*blob_of(high.bytes), 0, -1));
    EXPECT_EQ(o->get_table()[255], 102);

    byte_builder wild; // values far outside 0..1 clamp instead of overflowing
    wild.i32(2).i32(0).i64(bits(-1e300)).i32(255).i64(bits(1e300));
    ASSERT_TRUE(o->read_payload(*blob_of(wild.bytes), 0, -1));
    EXPECT_EQ(o->get_table()[0], 0);
    EXPECT_EQ(o->get_table()[255], 255);
}

TEST(image_items, convolution_filter)
{
    auto f = filter::create(L"CF", L"1.0.0.0", L"", L"");
    double kernel[25];
    for (int i = 0; i < 25; ++i)
        kernel[i] = i * 0.5 - 3.25;
    // Size 4 is refused and the filter keeps size 3; size 5 then uses all 25 coefficients.
    EXPECT_FALSE(f->set_kernel(4, kernel, 2.0));
    EXPECT_EQ(f->get_size(), 3);
    ASSERT_TRUE(f->set_kernel(5, kernel, 16.0));
    EXPECT_EQ(f->get_size(), 5);

    // Written in swapped order, yet the 25 coefficients of 8 bytes each still end the stream least
    // significant byte first.
    const auto bytes = written(*f, true);
    // The coefficients are the last 200 bytes, little-endian.
    const std::uint64_t first = std::bit_cast<std::uint64_t>(kernel[0]);
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(bytes[bytes.size() - 200 + k], static_cast<std::uint8_t>(first >> (8 * k)));
    auto back = filter::create(L"CF", L"1.0.0.0", L"", L"");
    ASSERT_TRUE(back->read(*blob_of(bytes, true), -1));
    double normalization = 0;
    const double* coefficients = back->get_kernel(normalization);
    EXPECT_EQ(normalization, 16.0);
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(coefficients[i], kernel[i]);

    byte_builder size_four;
    size_four.i32(4).i64(bits(1.0));
    // A size-4 payload and one whose 9 coefficients run short both fail, and the filter keeps its
    // size 5 kernel instead of resetting.
    EXPECT_FALSE(back->read_payload(*blob_of(size_four.bytes), 0, -1));
    byte_builder too_short;
    too_short.i32(3).i64(bits(1.0)).i64(0);
    EXPECT_FALSE(back->read_payload(*blob_of(too_short.bytes), 0, -1));
    EXPECT_EQ(back->get_size(), 5);
    EXPECT_EQ(back->get_kernel(normalization)[24], kernel[24]);
}

TEST(image_items, copy_payload_builds_target_tables)
{
    auto source = lut::create(L"CL", L"1.0.0.0", L"", L"");
    source->set_point(128, 255, 0, 0, false);
    auto target = lut::create(L"CL", L"1.0.0.0", L"", L"");
    // After the copy the target's colour tables show the red point at 128, so copying yields built
    // tables and not only the point list.
    ASSERT_TRUE(source->copy_to(target, copy_replace_mask));
    EXPECT_TRUE(target->same_content(*source));
    EXPECT_EQ(target->get_table(0)[128], 255);
    EXPECT_EQ(target->get_table(1)[128], 0);
}

} // namespace
