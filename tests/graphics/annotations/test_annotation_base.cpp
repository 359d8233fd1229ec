/*
 * Tests the annotation base class through a test type: its line elements and per-colour and width
 * default flags, how default appearance comes from viewer preferences, equality, parent and image
 * lookup, and its binary record. The record tests build bytes by hand with bytes_of, blob_of,
 * append_le_double and record, which pins each field's offset and byte order. After the item part
 * come the colour flags, each followed by three colour bytes only when the colour is the
 * annotation's own. Next come the width flag and, when set, an 8-byte width, then a 4-byte element
 * count. Each element is six doubles followed by an enabled byte and a selectable byte. Reads are
 * checked against limits, truncation and what they keep when they fail.
 */
#include "annotation_fakes.h"

#include "core/values/blob.h"
#include "core/values/property_base.h"
#include "db/preferences/preference_file.h"
#include "db/preferences/preference_set_base.h"
#include "db/preferences/property_map_base.h"
#include "db/preferences/property_set_base.h"
#include "graphics/annotation_segment.h"
#include "graphics/group.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace vemi::graphics::testing {
namespace {

struct base_fixture : ::testing::Test
{
    std::shared_ptr<container_test_app> app = std::make_shared<container_test_app>();
    std::shared_ptr<test_type> type = make_test_type(app);

    std::shared_ptr<annotation> make(const std::wstring& name = L"m1")
    {
        // Every annotation here comes from the one test type, so equality checks that need the
        // same type object pass by default.
        return type->create_annotation(L"2D", name, nullptr);
    }

    // The viewer's colour group of a new user preference set.
    std::shared_ptr<property_map_base<wchar_t>> colour_group()
    {
        return viewer_colour_group(*app);
    }
};

// ---- data model ----

TEST_F(base_fixture, a_new_annotation_is_idle_on_defaults_and_selectable)
{
    auto a = make();
    EXPECT_EQ(a->get_type_id(), item_type_annotation);
    EXPECT_EQ(a->get_line_element_count(), 0);
    EXPECT_EQ(a->get_edit_mode(), 0);
    EXPECT_EQ(a->use_default_colour, 1);
    EXPECT_EQ(a->use_default_secondary_colour, 1);
    EXPECT_EQ(a->use_default_handle_colour, 1);
    EXPECT_EQ(a->use_default_line_width, 1);
    EXPECT_EQ(a->is_selectable(), 1);
    EXPECT_EQ(a->get_support_set_name(), L"2D");
    EXPECT_EQ(a->get_type(), type);
    EXPECT_EQ(a->get_line_element(0), nullptr);
    EXPECT_EQ(a->get_line_element(-1), nullptr);
}

TEST_F(base_fixture, copy_from_replaces_the_elements_and_keeps_name_and_type)
{
    auto source = make(L"source");
    // The second element's enabled is set to 0 here, so the copy must turn it back to 1.
    source->add_line_element({0, 0, 0}, {0.1, 0, 0});
    source->add_line_element({0.1, 0, 0}, {0.1, 0.2, 0})->enabled = 0;
    source->add_line_element({0.1, 0.2, 0}, {-0.3, 0.2, 0.5});
    source->use_default_colour = 0;
    source->colour = 0xFF123456;
    source->use_default_line_width = 0;
    source->line_width = 3.5;
    auto other_type = make_test_type(app);
    auto target = other_type->create_annotation(L"2D", L"target", nullptr);
    target->add_line_element({1, 1, 1}, {2, 2, 2});
    // The copy replaces target's own element, copies the colour and width settings, and keeps
    // target's name and type.
    EXPECT_EQ(target->copy_from(source), 1);
    EXPECT_EQ(target->get_name(), L"target");
    EXPECT_EQ(target->get_type(), other_type);
    ASSERT_EQ(target->get_line_element_count(), 3);
    EXPECT_EQ(target->get_line_element(1)->enabled, 1); // flags back to 1
    EXPECT_EQ(target->get_line_element(2)->end.z, 0.5);
    // The direction is recomputed for the copy: element 1 runs from (0.1, 0) to (0.1, 0.2), so its
    // unit direction has y = 1.
    EXPECT_DOUBLE_EQ(target->get_line_element(1)->direction.y, 1.0);
    EXPECT_EQ(target->colour, 0xFF123456u);
    EXPECT_EQ(target->line_width, 3.5);
    EXPECT_EQ(target->use_default_line_width, 0);
}

TEST_F(base_fixture, equality_ignores_stored_colours_on_default_and_needs_the_same_type_object)
{
    auto a = make();
    auto b = make();
    a->add_line_element({0, 0, 0}, {0.25, 0, 0});
    b->add_line_element({0, 0, 0}, {0.25, 0, 0});
    // While use_default_colour is 1, the stored colour is not compared.
    a->colour = 0xFF0000FF; // on default: not compared
    EXPECT_EQ(a->equals(b), 1);
    a->use_default_colour = 0;
    EXPECT_EQ(a->equals(b), 0);
    b->use_default_colour = 0;
    // Once both annotations use their own colour, the values must match; here they are 0xFF0000FF
    // and 0xFF000000.
    EXPECT_EQ(a->equals(b), 0);
    b->colour = 0xFF0000FF;
    EXPECT_EQ(a->equals(b), 1);
    b->get_line_element(0)->end.x = std::nextafter(0.25, 1.0); // exact doubles
    EXPECT_EQ(a->equals(b), 0);
    b->get_line_element(0)->end.x = 0.25;
    a->use_default_line_width = 0;
    b->use_default_line_width = 0;
    b->line_width = 2;
    EXPECT_EQ(a->equals(b), 0);
    b->line_width = a->line_width;
    EXPECT_EQ(a->equals(b), 1);

    auto other_type = make_test_type(app);
    auto c = other_type->create_annotation(L"2D", L"m1", nullptr);
    c->copy_from(a);
    // c has the same elements and settings as a, but it belongs to another type object, so it
    // differs in both directions.
    EXPECT_EQ(c->equals(a), 0);
    EXPECT_EQ(a->equals(c), 0);
}

TEST_F(base_fixture, the_parent_annotation_skips_other_items_and_the_image_holds_the_root)
{
    auto line = make(L"line");
    auto holder = group::create(L"holder");
    auto marker = make(L"marker");
    holder->set_parent(line);
    marker->set_parent(holder);
    // get_parent_annotation skips the group and returns the nearest annotation above it.
    EXPECT_EQ(marker->get_parent_annotation(), line);
    EXPECT_EQ(line->get_parent_annotation(), nullptr);
    EXPECT_EQ(marker->get_root_annotation(), line);

    auto r = std::make_shared<cell_renderer>(app);
    // Neither annotation has been added to the picture yet, so no image is found.
    EXPECT_EQ(marker->find_image_in(r), nullptr);
    r->picture->add_annotation(line, nullptr);
    EXPECT_EQ(line->find_image_in(r), r->picture);
    EXPECT_EQ(line->get_parent_annotation(), nullptr); // directly under the image
    // The marker reaches the picture through its root annotation, line.
    EXPECT_EQ(marker->find_image_in(r), r->picture);
    EXPECT_EQ(marker->find_image_in(nullptr), nullptr);
}

// ---- appearance ----

TEST_F(base_fixture, defaults_come_from_the_preferences_at_every_call)
{
    auto a = make();
    std::uint32_t c = 0;
    a->get_line_colour(c);
    // With no preference set at all, the line colour falls back to 0xFF0000FF and the width to 1.
    EXPECT_EQ(c, 0xFF0000FFu); // no preference set
    EXPECT_EQ(a->get_line_width(), 1.0);

    app->preferences = db::wide_preference_set::create(); // no "PS_FONTS_COLORS"
    a->get_line_colour(c);
    EXPECT_EQ(c, 0xFF0000FFu);

    auto group = colour_group();
    group->find_property(L"LC", true, property_type::color)->set_color(0xFF00FF00u);
    // The getter reads the preference on each call, so the new colour shows without touching the
    // annotation.
    a->get_line_colour(c);
    EXPECT_EQ(c, 0xFF00FF00u);

    struct case_t
    {
        int stored;
        double expected;
    };
    // Stored widths outside 1 to 10, here 0 and 11, give 1.0, while 4 and 10 are taken as they
    // are.
    for (const case_t k : {case_t{0, 1.0}, case_t{4, 4.0}, case_t{11, 1.0}, case_t{1, 1.0}, case_t{10, 10.0}}) {
        group->set_int(L"LW", k.stored);
        EXPECT_EQ(a->get_line_width(), k.expected) << k.stored;
    }
    group->set_int(L"LW", 4);
    auto r = std::make_shared<cell_renderer>(app);
    r->display_scale = 1.5;
    // The pen width is the line width times the display scale: 4 x 1.5 = 6.
    EXPECT_EQ(a->get_pen_width(r), 6.0);
    EXPECT_EQ(a->get_handle_size(r), 12.0);
    group->set_int(L"LW", 1);
    // The handle size is 12 at width 4 and 7.5 at width 1, which is 8 and 5 before the 1.5 scale.
    EXPECT_EQ(a->get_handle_size(r), 7.5);

    std::uint32_t secondary = 0;
    std::uint32_t handle = 0;
    a->get_secondary_colour(secondary);
    a->get_handle_colour(handle);
    EXPECT_EQ(secondary, 0xFF000000u);
    EXPECT_EQ(handle, 0xFF00FF00u);
    // The getter returns a colour without writing it into the handle_colour field.
    EXPECT_EQ(a->handle_colour, 0xFF000000u);
}

TEST_F(base_fixture, the_site_set_serves_without_a_user_set)
{
    // In this app the user set is null and a site set is handed out through the out parameter.
    struct site_app final : container_test_app
    {
        std::shared_ptr<preference_set> get_preference_set(std::shared_ptr<preference_set>* site) const override
        {
            if (site)
                *site = site_set;
            return nullptr;
        }
        std::shared_ptr<preference_set> site_set;
    };
    auto own = std::make_shared<site_app>();
    auto own_type = make_test_type(own);
    own->site_set = db::wide_preference_set::create();
    // The width is looked up in the L"VIEWER_FONTS_COLORS" map of the set named
    // L"PS_FONTS_COLORS", so the site set is built with that shape.
    auto set = db::oproperty_set_base_1_0_0_0<wchar_t>::create(L"PS", L"1.0.0.0", L"PS_FONTS_COLORS", L"");
    own->site_set->groups[L"PS"].push_back(set);
    auto group = property_map_base<wchar_t>::create(L"VIEWER_FONTS_COLORS", false, -1, 0);
    set->add_group(group);
    group->set_int(L"LW", 7);
    auto a = own_type->create_annotation(L"2D", L"m1", nullptr);
    EXPECT_EQ(a->get_line_width(), 7.0);
}

TEST_F(base_fixture, set_line_colour_follows_its_table)
{
    auto group = colour_group();
    group->find_property(L"LC", true, property_type::color)->set_color(0xFF112233u);
    const std::uint32_t blue = 0xFFFF0000u;
    const std::uint32_t green = 0xFF00FF00u;
    struct case_t
    {
        int start_default;
        std::uint32_t start_colour;
        int flag;
        const std::uint32_t* colour;
        int answer;
        int flag_after;
        std::uint32_t colour_after;
    };
    // Each row gives the starting flag and colour, the two arguments, the expected return, and the
    // flag and colour afterwards. The return is 1 only when the flag or the colour changed.
    const case_t cases[] = {
        {1, 0xFF000000u, 1, &blue, 0, 1, 0xFF000000u},  // already on default
        {0, green, 1, nullptr, 1, 1, green},            // back to default, stored colour kept
        {0, green, 0, nullptr, 0, 0, green},            // own colour, none given
        {0, green, 0, &green, 0, 0, green},             // same colour
        {0, green, 0, &blue, 1, 0, blue},               // new own colour
        {1, 0xFF000000u, 0, &blue, 1, 0, blue},         // default off with a colour
        {1, 0xFF000000u, 0, nullptr, 1, 0, 0xFF112233u}, // default off freezes the preference
    };
    for (const case_t& k : cases) {
        auto a = make();
        a->use_default_colour = k.start_default;
        a->colour = k.start_colour;
        EXPECT_EQ(a->set_line_colour(k.flag, k.colour), k.answer);
        EXPECT_EQ(a->use_default_colour, k.flag_after);
        EXPECT_EQ(a->colour, k.colour_after);
    }
    auto frozen = make();
    // Turning the default off with no colour copies the current preference, 0xFF112233, into the
    // annotation.
    frozen->set_line_colour(0, nullptr);
    group->find_property(L"LC", true, property_type::color)->set_color(0xFF445566u);
    std::uint32_t c = 0;
    frozen->get_line_colour(c);
    // Later preference changes no longer reach the frozen annotation.
    EXPECT_EQ(c, 0xFF112233u);
}

// ---- record ----

std::vector<std::uint8_t> bytes_of(const core::blob& b)
{
    // Copying stops at size(), because the chunks can together hold more bytes than the blob's
    // data.
    std::vector<std::uint8_t> out;
    std::uint32_t left = b.size();
    for (std::size_t i = 0; i < b.chunk_count() && left; ++i) {
        const auto c = b.chunk(i);
        const std::uint32_t n = std::min<std::uint32_t>(left, std::uint32_t(c.size()));
        out.insert(out.end(), c.begin(), c.begin() + n);
        left -= n;
    }
    return out;
}

std::shared_ptr<core::blob> blob_of(const std::vector<std::uint8_t>& bytes, int swap = 0)
{
    auto b = core::blob::create(swap);
    // An empty input skips the write; seek_read(0) then rewinds so that read starts at the first
    // byte.
    if (!bytes.empty())
        b->write_bytes(bytes.data(), std::uint32_t(bytes.size()));
    b->seek_read(0);
    return b;
}

void append_le_double(std::vector<std::uint8_t>& out, double v)
{
    // The bytes are taken from the bit pattern, low byte first, so the order does not depend on
    // the host.
    const auto bits = std::bit_cast<std::uint64_t>(v);
    for (int i = 0; i < 8; ++i)
        out.push_back(std::uint8_t(bits >> (8 * i)));
}

TEST_F(base_fixture, a_default_record_is_spelled_out)
{
    auto a = make(L"m1");
    a->add_line_element({0.5, -0.25, 0}, {1, 2, 3});
    auto b = core::blob::create(0);
    EXPECT_EQ(a->write(*b, -1, nullptr), 1);
    auto item_part = core::blob::create(0);
    // The expected bytes start with what the base item's own write produces for a.
    a->item::write(*item_part, -1, nullptr);
    std::vector<std::uint8_t> expected = bytes_of(*item_part);
    for (const std::uint8_t v : {1, 1, 1, 1, // the three colours and the width on default
                                 1, 0, 0, 0}) // one element
        expected.push_back(v);
    // The element's start and end as six little-endian doubles, followed by its enabled and
    // selectable bytes, both 1.
    for (const double v : {0.5, -0.25, 0.0, 1.0, 2.0, 3.0})
        append_le_double(expected, v);
    expected.push_back(1);
    expected.push_back(1);
    EXPECT_EQ(bytes_of(*b), expected);
}

TEST_F(base_fixture, records_round_trip_in_both_byte_orders)
{
    for (const int swap : {0, 1}) {
        auto a = make(L"m7");
        a->add_line_element({0.125, -0.5, 0.25}, {0.375, 0.4, 0});
        a->add_line_element({0.375, 0.4, 0}, {-0.1, 0.3, 0})->selectable = 0;
        a->get_line_element(1)->enabled = 0;
        a->use_default_colour = 0;
        a->colour = 0x80123456; // alpha is not stored
        a->use_default_handle_colour = 0;
        a->handle_colour = 0xFF00AA00;
        a->use_default_line_width = 0;
        a->line_width = 2.5;
        auto b = core::blob::create(swap);
        a->write(*b, -1, nullptr);
        const auto bytes = bytes_of(*b);
        // The width (8 bytes) is swapped with the flag, the element doubles never.
        auto item_part = core::blob::create(swap);
        a->item::write(*item_part, -1, nullptr);
        // After the item part come the colour flag 0 and three colour bytes, the secondary flag 1
        // with no colour, the handle flag 0 and three bytes, and the width flag 0. The width's
        // eight bytes follow.
        const std::size_t width_at = item_part->size() + 1 + 3 + 1 + 1 + 3 + 1;
        double width = 0;
        std::uint8_t raw[8];
        std::memcpy(raw, bytes.data() + width_at, 8);
        if (swap)
            std::reverse(raw, raw + 8);
        std::memcpy(&width, raw, 8);
        EXPECT_EQ(width, 2.5) << swap;
        const std::size_t count_at = width_at + 8;
        // The count takes four bytes in the blob's order, so with swap its low byte, 2, comes
        // last.
        EXPECT_EQ(bytes[count_at + (swap ? 3 : 0)], 2) << swap;
        double first = 0;
        std::memcpy(&first, bytes.data() + count_at + 4, 8);
        EXPECT_EQ(first, 0.125) << swap; // little-endian in memory
        auto back = make(L"other");
        b->seek_read(0);
        ASSERT_EQ(back->read(*b, -1, nullptr), 1) << swap;
        EXPECT_EQ(back->get_name(), L"m7");
        // Only three colour bytes are stored, so alpha reads back as FF.
        EXPECT_EQ(back->colour, 0xFF123456u);
        // a is given the colour that was read back, so that equals compares everything else.
        a->colour = 0xFF123456;
        EXPECT_EQ(back->equals(a), 1) << swap;
        EXPECT_EQ(back->get_line_element(1)->enabled, 0);
        EXPECT_EQ(back->get_line_element(1)->selectable, 0);
        EXPECT_EQ(back->get_line_element(0)->selectable, 1);
    }
}

// A record of `count` elements with `width` as own width.
std::vector<std::uint8_t> record(std::int32_t count, double width, std::uint8_t flag = 1)
{
    // The thirteen leading bytes end with the colour, secondary and handle default flags and a
    // width flag of 0, so the width double starts at offset 13. The tests below index into this
    // layout.
    std::vector<std::uint8_t> out = {0, 0, 0, 0, 0, 0, 0, 0, 1, flag, 1, 1, 0};
    append_le_double(out, width);
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t(std::uint32_t(count) >> (8 * i)));
    for (std::int32_t i = 0; i < count; ++i) {
        // Each element takes 50 bytes: six doubles from start to end, then the enabled and
        // selectable bytes.
        for (int k = 0; k < 6; ++k)
            append_le_double(out, 0.001 * k);
        out.push_back(1);
        out.push_back(1);
    }
    return out;
}

TEST_F(base_fixture, width_and_count_limits_are_checked)
{
    struct case_t
    {
        std::int32_t count;
        double width;
        int answer;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Widths are accepted from 1 to 10 inclusive; 0.5, 10.5 and NaN fail. Counts of 0 and 10000
    // read.
    const case_t cases[] = {{2, 1.0, 1},  {2, 10.0, 1}, {2, 0.5, 0},   {2, 10.5, 0},
                            {2, nan, 0},  {0, 3.0, 1},  {10000, 1.0, 1}};
    for (const case_t& k : cases) {
        auto a = make();
        auto b = blob_of(record(k.count, k.width));
        EXPECT_EQ(a->read(*b, -1, nullptr), k.answer) << k.count << " " << k.width;
        if (k.answer) {
            EXPECT_EQ(a->get_line_element_count(), k.count);
        }
    }
    // 10001 fails before any element is read, and keeps the old elements
    // only when the record failed earlier.
    auto bytes = record(0, 2.0);
    const std::int32_t too_many = 10001;
    // The last four bytes of a zero-element record are its count, overwritten here in host byte
    // order.
    std::memcpy(bytes.data() + bytes.size() - 4, &too_many, 4);
    auto a = make();
    a->add_line_element({0, 0, 0}, {1, 1, 0});
    auto b = blob_of(bytes);
    EXPECT_EQ(a->read(*b, -1, nullptr), 0);
    // Only the count is left in this record, so failing on it leaves nothing unread.
    EXPECT_EQ(b->remaining(), 0u);
    EXPECT_EQ(a->get_line_element_count(), 0);
    // The earlier element is cleared when the count fails, while the width read before the count
    // stays at 2.0.
    EXPECT_EQ(a->line_width, 2.0);
}

TEST_F(base_fixture, partial_reads_keep_what_they_read)
{
    // A flag byte of 2 in the width: the colours read stay, the elements too.
    auto a = make();
    a->add_line_element({0, 0, 0}, {1, 1, 0});
    std::vector<std::uint8_t> bad = {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 9, 8, 7, 1, 1, 2};
    auto b = blob_of(bad);
    EXPECT_EQ(a->read(*b, -1, nullptr), 0);
    EXPECT_EQ(a->use_default_colour, 0);
    EXPECT_EQ(a->colour, 0xFF070809u);
    EXPECT_EQ(a->use_default_line_width, 1);
    EXPECT_EQ(a->get_line_element_count(), 1);

    // A bad selectable byte in the second element: the first stays.
    auto bytes = record(3, 2.0);
    // Offset 13 + 8 + 4 is the first element; adding 50 reaches the second, and its byte 49 is
    // selectable.
    bytes[13 + 8 + 4 + 50 + 49] = 2;
    auto c = make();
    auto bc = blob_of(bytes);
    EXPECT_EQ(c->read(*bc, -1, nullptr), 0);
    EXPECT_EQ(c->get_line_element_count(), 1);

    // A bad enabled byte in the third element: two stay.
    bytes = record(3, 2.0);
    bytes[13 + 8 + 4 + 100 + 48] = 2;
    auto d = make();
    auto bd = blob_of(bytes);
    EXPECT_EQ(d->read(*bd, -1, nullptr), 0);
    EXPECT_EQ(d->get_line_element_count(), 2);

    // A non-finite point fails the element.
    bytes = record(2, 2.0);
    const double inf = std::numeric_limits<double>::infinity();
    // Second element, byte 8: its start.y becomes infinite.
    std::memcpy(bytes.data() + 13 + 8 + 4 + 50 + 8, &inf, 8);
    auto e = make();
    auto be = blob_of(bytes);
    EXPECT_EQ(e->read(*be, -1, nullptr), 0);
    EXPECT_EQ(e->get_line_element_count(), 1);
}

TEST_F(base_fixture, truncated_records_fail_at_every_byte)
{
    auto a = make(L"m3");
    a->add_line_element({0.1, 0.2, 0}, {0.3, 0.4, 0});
    a->add_line_element({0.3, 0.4, 0}, {0.5, 0.1, 0});
    a->use_default_secondary_colour = 0;
    a->use_default_line_width = 0;
    a->line_width = 4;
    auto whole = core::blob::create(0);
    a->write(*whole, -1, nullptr);
    const auto bytes = bytes_of(*whole);
    // Every proper prefix, down to the empty blob, must fail.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        auto b = blob_of(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + std::ptrdiff_t(n)));
        auto target = make();
        EXPECT_EQ(target->read(*b, -1, nullptr), 0) << n;
    }
    auto target = make();
    auto b = blob_of(bytes);
    EXPECT_EQ(target->read(*b, -1, nullptr), 1);
    // The full record reads and equals the source, including its own width 4 and secondary flag 0.
    EXPECT_EQ(target->equals(a), 1);
}

TEST_F(base_fixture, reading_empties_the_segment_records)
{
    auto r = std::make_shared<cell_renderer>(app);
    auto a = make();
    a->add_line_element({0, 0, 0}, {0.2, 0, 0});
    r->picture->add_annotation(a, nullptr);
    // One segment is built per element for this renderer.
    a->update_segments(r, {});
    EXPECT_EQ(a->get_segments(r).size(), 1u);
    auto b = core::blob::create(0);
    a->write(*b, -1, nullptr);
    b->seek_read(0);
    EXPECT_EQ(a->read(*b, -1, nullptr), 1);
    // A successful read clears the segments kept for r.
    EXPECT_TRUE(a->get_segments(r).empty());
}

} // namespace
} // namespace vemi::graphics::testing
