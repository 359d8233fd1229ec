/*
 * Tests the binary content of the 2D viewport: its defaults, writing in both byte orders against
 * byte sequences built by hand in the layout order, reading them back, version handling, failed
 * reads, tag counts, clone, reset, list operations, and a trip through the preference file. The
 * builders default_bytes, full_bytes and with_tags lay out each field as the viewport writes it.
 * written turns a viewport into bytes, and read_bytes feeds bytes back through a blob of the
 * chosen order. Every failed read is checked to leave each field at the constructor's defaults
 * with the type name kept, never a half-read viewport.
 */
#include "core/values/blob.h"
#include "db/byte_builder.h"
#include "db/preferences/hanging_protocol_base.h"
#include "db/preferences/hp_dicom_tag_base.h"
#include "db/preferences/preference_file.h"
#include "db/preferences/preference_item_factory.h"
#include "db/preferences/preference_set_base.h"
#include "support/temp_folder.h"
#include "viewer/view2d/view_type_2D_hp_viewport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>

namespace {

using namespace vemi;
using test::blob_of;
using test::byte_builder;
using test::hex;
using test::written;
using viewport = view_type_2D_hp_viewport;
using bytes = std::vector<std::uint8_t>;

// Writes a double as its 64-bit pattern through i64, so it takes the builder's byte order like any
// integer and fills 8 bytes.
void f64(byte_builder& b, double value)
{
    b.i64(std::bit_cast<std::int64_t>(value));
}

// The content of a viewport at its defaults, by the layout table, with the
// given version text; "1.0" has no last byte.
bytes default_bytes(bool swapped, const std::string& version = "1.1")
{
    // The swapped builder writes every multi-byte value in the other byte order. As the start
    // bytes in the defaults test show, a text is a 4-byte length followed by its characters.
    byte_builder b(swapped);
    // Running offsets: "1.1" takes 7 bytes, the flag 1, study selection 4, study criteria count 4
    // (ends at 16), series selection and count 8, tiling 4, then rows at 28 and columns at 29 as
    // single bytes, image mode, page and tag count. The tag count ends at offset 42, which
    // with_tags relies on.
    b.text(version).u8(1).i32(2).i32(0).i32(2).i32(0).i32(7).u8(2).u8(2).i32(8).i32(0).i32(0);
    // A set reference byte means the offset double is left out, so the default content carries no
    // sync_offset.
    b.u8(1); // the reference: no offset follows
    // Window/level block: mode, from-site flag, then preset name, then centre 50 and width 100 as
    // doubles.
    b.i32(0).u8(0).text("");
    f64(b, 50.0);
    f64(b, 100.0);
    // Three blocks of the same shape, for colour lookup, ot and cf: mode, site flag and empty
    // name, 9 bytes each.
    b.i32(0).u8(0).text("").i32(0).u8(0).text("").i32(0).u8(0).text("");
    // Horizontal flip, vertical flip and rotation mode, followed by the rotation angle double.
    b.i32(0).i32(0).i32(0);
    f64(b, 0.0);
    // Zoom 5, the overlays, rulers and annotations flags, the annotation set's site flag, then its
    // name. This brings the total to 127 bytes.
    b.i32(5).u8(1).u8(1).u8(1).u8(0).text("");
    // Only versions other than "1.0" end with the reserved flag byte, making the default content
    // 128 bytes.
    if (version != "1.0")
        b.u8(0);
    return b.bytes;
}

// A viewport with every field away from its default.
std::shared_ptr<viewport> full_viewport()
{
    auto v = create_view_type_2D_hp_viewport(L"VIEWTYPE_2D");
    // Every value differs from its default, so a field the reader skipped or mixed up shows in
    // expect_same.
    v->use_primary_study = 0;
    v->study_selection = 61;
    v->add_study_criterion(L"MODALITY", L"CT");
    v->add_study_criterion(L"ACCNUM", L"A1");
    v->study_criteria.back()->op = 3;
    v->series_selection = 110;
    v->add_series_criterion(L"SERIESDESC", L"AX \u00e9");
    v->tiling_mode = 3;
    v->tile_rows = 4;
    v->tile_columns = 5;
    v->image_mode = 9;
    v->image_page = -1;
    // The arguments go in the order tag, label, dictionary name, value. The written entry in
    // full_bytes puts the value before the dictionary name.
    v->add_image_tag(0x00200013, L"[0020:0013] ", L"InstanceNumber", L"3");
    v->add_image_tag(0x00080060, L"[0008:0060] ", L"Modality", L"CT");
    v->sync_offset_is_reference = 0;
    v->sync_offset = 2.5;
    v->wl_mode = 2;
    v->wl_name = L"WL1";
    v->wl_from_site = 1;
    v->wl_center = 40.0;
    v->wl_width = 400.0;
    v->cl_mode = 2;
    v->cl_name = L"CL1";
    v->ot_mode = 2;
    v->ot_name = L"OT1";
    v->ot_from_site = 1;
    v->cf_mode = 2;
    v->cf_name = L"CF1";
    v->flip_horizontal = 4;
    v->flip_vertical = 4;
    v->rotation_mode = 3;
    v->rotation_angle = 90.0;
    v->zoom_mode = 6;
    v->show_overlays = 0;
    v->show_annotations = 0;
    v->annotation_set_name = L"AS1";
    v->annotation_set_from_site = 1;
    v->reserved_flag = 1;
    return v;
}

// full_viewport's content by the layout table.
bytes full_bytes(bool swapped)
{
    // Same layout as default_bytes, with flag 0 and study selection 61.
    byte_builder b(swapped);
    b.text("1.1").u8(0).i32(61);
    // Each criterion is its name, its value, then its operator; ACCNUM carries operator 3.
    b.i32(2).text("MODALITY").text("CT").i32(0).text("ACCNUM").text("A1").i32(3);
    // The é is written as its two UTF-8 bytes, so wide text is stored as UTF-8.
    b.i32(110).i32(1).text("SERIESDESC").text("AX \xC3\xA9").i32(0);
    // Tiling 3, rows 4 and columns 5 as single bytes, image mode 9 and page -1.
    b.i32(3).u8(4).u8(5).i32(9).i32(-1);
    b.i32(2);
    // A tag entry is a reserved integer (0), the tag number, label, value, then dictionary name.
    b.i32(0).i32(0x00200013).text("[0020:0013] ").text("3").text("InstanceNumber");
    b.i32(0).i32(0x00080060).text("[0008:0060] ").text("CT").text("Modality");
    // The reference byte is 0, so the 2.5 offset double follows.
    b.u8(0);
    f64(b, 2.5);
    b.i32(2).u8(1).text("WL1");
    f64(b, 40.0);
    f64(b, 400.0);
    b.i32(2).u8(0).text("CL1").i32(2).u8(1).text("OT1").i32(2).u8(0).text("CF1");
    b.i32(4).i32(4).i32(3);
    f64(b, 90.0);
    // Zoom 6, overlays 0, rulers 1 (the default), annotations 0, then the annotation set's site
    // flag 1 with "AS1", and the reserved flag 1.
    b.i32(6).u8(0).u8(1).u8(0).u8(1).text("AS1").u8(1);
    return b.bytes;
}

// Field by field; tag conditions compare their reserved value too.
void expect_same(const viewport& a, const viewport& b)
{
    EXPECT_EQ(a.type_name, b.type_name);
    EXPECT_EQ(a.use_primary_study, b.use_primary_study);
    EXPECT_EQ(a.study_selection, b.study_selection);
    // An ASSERT inside this void lambda returns only from the lambda. A size mismatch stops the
    // per-item checks, but the remaining field comparisons still run.
    auto same_criteria = [](const viewport::criteria_list& x, const viewport::criteria_list& y) {
        ASSERT_EQ(x.size(), y.size());
        for (std::size_t i = 0; i < x.size(); ++i) {
            EXPECT_EQ(x[i]->name, y[i]->name);
            EXPECT_EQ(x[i]->value, y[i]->value);
            EXPECT_EQ(x[i]->op, y[i]->op);
        }
    };
    same_criteria(a.study_criteria, b.study_criteria);
    EXPECT_EQ(a.series_selection, b.series_selection);
    same_criteria(a.series_criteria, b.series_criteria);
    EXPECT_EQ(a.tiling_mode, b.tiling_mode);
    EXPECT_EQ(a.tile_rows, b.tile_rows);
    EXPECT_EQ(a.tile_columns, b.tile_columns);
    EXPECT_EQ(a.image_mode, b.image_mode);
    EXPECT_EQ(a.image_page, b.image_page);
    EXPECT_EQ(a.sync_offset_is_reference, b.sync_offset_is_reference);
    EXPECT_EQ(a.sync_offset, b.sync_offset);
    ASSERT_EQ(a.image_tags.size(), b.image_tags.size());
    for (std::size_t i = 0; i < a.image_tags.size(); ++i) {
        EXPECT_EQ(a.image_tags[i]->tag, b.image_tags[i]->tag);
        EXPECT_EQ(a.image_tags[i]->label, b.image_tags[i]->label);
        EXPECT_EQ(a.image_tags[i]->dictionary_name, b.image_tags[i]->dictionary_name);
        EXPECT_EQ(a.image_tags[i]->value, b.image_tags[i]->value);
        EXPECT_EQ(a.image_tags[i]->reserved, b.image_tags[i]->reserved);
    }
    EXPECT_EQ(a.wl_mode, b.wl_mode);
    EXPECT_EQ(a.wl_name, b.wl_name);
    EXPECT_EQ(a.wl_from_site, b.wl_from_site);
    EXPECT_EQ(a.wl_center, b.wl_center);
    EXPECT_EQ(a.wl_width, b.wl_width);
    EXPECT_EQ(a.cl_mode, b.cl_mode);
    EXPECT_EQ(a.cl_name, b.cl_name);
    EXPECT_EQ(a.cl_from_site, b.cl_from_site);
    EXPECT_EQ(a.ot_mode, b.ot_mode);
    EXPECT_EQ(a.ot_name, b.ot_name);
    EXPECT_EQ(a.ot_from_site, b.ot_from_site);
    EXPECT_EQ(a.cf_mode, b.cf_mode);
    EXPECT_EQ(a.cf_name, b.cf_name);
    EXPECT_EQ(a.cf_from_site, b.cf_from_site);
    EXPECT_EQ(a.flip_horizontal, b.flip_horizontal);
    EXPECT_EQ(a.flip_vertical, b.flip_vertical);
    EXPECT_EQ(a.rotation_mode, b.rotation_mode);
    EXPECT_EQ(a.rotation_angle, b.rotation_angle);
    EXPECT_EQ(a.zoom_mode, b.zoom_mode);
    EXPECT_EQ(a.show_overlays, b.show_overlays);
    EXPECT_EQ(a.show_rulers, b.show_rulers);
    EXPECT_EQ(a.show_annotations, b.show_annotations);
    EXPECT_EQ(a.annotation_set_name, b.annotation_set_name);
    EXPECT_EQ(a.annotation_set_from_site, b.annotation_set_from_site);
    EXPECT_EQ(a.reserved_flag, b.reserved_flag);
}

void expect_defaults(const viewport& v)
{
    // Compares against a fresh viewport with the same type name, so only the non-type fields are
    // checked against the constructor's defaults.
    expect_same(v, viewport(v.type_name));
}

// Reads `content` from a blob of that byte order holding exactly it.
bool read_bytes(viewport& v, const bytes& content, bool swapped)
{
    // The blob holds exactly the content in the given byte order (1 for swapped). The size passed
    // is the content's full length.
    return v.read(*blob_of(content, swapped ? 1 : 0), static_cast<std::uint32_t>(content.size()), -1);
}

TEST(view_type_2D_hp_viewport, defaults_and_default_content_is_128_bytes)
{
    viewport v(L"VIEWTYPE_2D");
    EXPECT_EQ(v.use_primary_study, 1);
    EXPECT_EQ(v.study_selection, 2);
    EXPECT_EQ(v.series_selection, 2);
    EXPECT_EQ(v.tiling_mode, 7);
    EXPECT_EQ(v.tile_rows, 2);
    EXPECT_EQ(v.tile_columns, 2);
    EXPECT_EQ(v.image_mode, 8);
    EXPECT_EQ(v.sync_offset_is_reference, 1);
    EXPECT_EQ(v.wl_center, 50.0);
    EXPECT_EQ(v.wl_width, 100.0);
    EXPECT_EQ(v.zoom_mode, 5);
    EXPECT_EQ(v.show_overlays + v.show_rulers + v.show_annotations, 3);
    for (bool swapped : {false, true}) {
        const bytes content = written(v, swapped);
        EXPECT_EQ(content, default_bytes(swapped)) << hex(content);
        EXPECT_EQ(content.size(), 128u);
    }
    // A length of 3 with its low byte first, then "1.1", the flag 1 and selection 2: unswapped
    // content has its low bytes first.
    const bytes start{0x03, 0x00, 0x00, 0x00, 0x31, 0x2E, 0x31, 0x01, 0x02, 0x00, 0x00, 0x00};
    const bytes content = written(v);
    EXPECT_TRUE(std::equal(start.begin(), start.end(), content.begin()));
}

TEST(view_type_2D_hp_viewport, golden_contents_read_back_and_write_identical)
{
    for (bool swapped : {false, true}) {
        SCOPED_TRACE(swapped);
        const auto source = full_viewport();
        const bytes expected = full_bytes(swapped);
        EXPECT_EQ(written(*source, swapped), expected) << hex(written(*source, swapped));
        viewport back(L"VIEWTYPE_2D");
        ASSERT_TRUE(read_bytes(back, expected, swapped));
        expect_same(back, *source);
        // Rewriting what was read must give the same bytes, so nothing is lost or normalised on
        // the way.
        EXPECT_EQ(written(back, swapped), expected);

        viewport fresh(L"VIEWTYPE_2D");
        ASSERT_TRUE(read_bytes(fresh, default_bytes(swapped), swapped));
        expect_defaults(fresh);
        EXPECT_EQ(written(fresh, swapped), default_bytes(swapped));
    }
}

TEST(view_type_2D_hp_viewport, reading_drops_the_stored_reserved_value)
{
    byte_builder b;
    b.text("1.1").u8(1).i32(2).i32(0).i32(2).i32(0).i32(7).u8(2).u8(2).i32(9).i32(0).i32(1);
    // The reserved integer 77 is stored on purpose; the reader discards it and the tag reads back
    // with reserved 0.
    b.i32(77).i32(0x00100010).text("label").text("value").text("PatientName");
    bytes content = b.bytes;
    const bytes tail = default_bytes(false);
    // Offset 42 in the default content is just past the tag count, so the tail supplies every
    // field after the tags.
    content.insert(content.end(), tail.begin() + 42, tail.end());
    viewport v(L"X");
    ASSERT_TRUE(read_bytes(v, content, false));
    ASSERT_EQ(v.image_tags.size(), 1u);
    EXPECT_EQ(v.image_tags[0]->reserved, 0);
    EXPECT_EQ(v.image_tags[0]->tag, 0x00100010);
    EXPECT_EQ(v.image_tags[0]->label, L"label");
    EXPECT_EQ(v.image_tags[0]->value, L"value");
    EXPECT_EQ(v.image_tags[0]->dictionary_name, L"PatientName");
}

TEST(view_type_2D_hp_viewport, versions_1_0_reads_and_1_2_fails_to_defaults)
{
    for (bool swapped : {false, true}) {
        const bytes old = default_bytes(swapped, "1.0");
        EXPECT_EQ(old.size(), 127u);
        viewport v(L"VIEWTYPE_2D");
        v.reserved_flag = 1;
        ASSERT_TRUE(read_bytes(v, old, swapped));
        // The flag is reset even though it was set before the read, so a 1.0 read does not keep
        // the earlier value.
        EXPECT_EQ(v.reserved_flag, 0) << "content without the flag reads it as not set";

        // 1.0 content of a full viewport: everything but the last byte.
        bytes full_old = full_bytes(swapped);
        full_old.pop_back();
        // Offset 6 is the last character of the version text (bytes 0-3 are its length, 4-5 are
        // "1."). This holds in both byte orders, since only the length is swapped.
        full_old[6] = '0'; // "1.0"
        viewport w(L"VIEWTYPE_2D");
        ASSERT_TRUE(read_bytes(w, full_old, swapped));
        auto expected = full_viewport();
        expected->reserved_flag = 0;
        expect_same(w, *expected);

        // A full read first, so the failed 1.2 read must actively reset the fields, not merely
        // leave them untouched.
        ASSERT_TRUE(read_bytes(v, full_bytes(swapped), swapped));
        EXPECT_FALSE(read_bytes(v, default_bytes(swapped, "1.2"), swapped));
        expect_defaults(v);
        EXPECT_EQ(v.type_name, L"VIEWTYPE_2D");
    }
}

// The default content with `count` written as the tag count and `tags`
// conditions after it.
bytes with_tags(std::int32_t count, const std::vector<std::int32_t>& tags)
{
    byte_builder b;
    // Image mode is 9 here, not the default 8, so a successful read can be told apart from
    // defaults; count is written as given even when it disagrees with the entries.
    b.text("1.1").u8(1).i32(2).i32(0).i32(2).i32(0).i32(7).u8(2).u8(2).i32(9).i32(0).i32(count);
    for (std::size_t i = 0; i < tags.size(); ++i)
        b.i32(0).i32(tags[i]).text("l").text(std::to_string(i)).text("d");
    bytes content = b.bytes;
    const bytes tail = default_bytes(false);
    content.insert(content.end(), tail.begin() + 42, tail.end());
    return content;
}

TEST(view_type_2D_hp_viewport, tag_counts_and_repeated_tags)
{
    std::vector<std::int32_t> thousand(1000);
    for (int i = 0; i < 1000; ++i)
        thousand[std::size_t(i)] = 0x00090000 + i;
    viewport v(L"V");
    // 1000 conditions is the largest count shown to read; 1001 fails.
    ASSERT_TRUE(read_bytes(v, with_tags(1000, thousand), false));
    EXPECT_EQ(v.image_tags.size(), 1000u);
    EXPECT_EQ(v.image_mode, 9);

    auto more = thousand;
    more.push_back(0x000A0000);
    EXPECT_FALSE(read_bytes(v, with_tags(1001, more), false));
    expect_defaults(v);

    // Image mode is set away from default just before the failing read, so the test sees that the
    // failure resets it.
    v.image_mode = 10;
    EXPECT_FALSE(read_bytes(v, with_tags(-1, {}), false));
    expect_defaults(v);

    // Three conditions are read, but the repeated 0x00200013 is dropped, leaving two; the kept one
    // has value "0", from index 0.
    ASSERT_TRUE(read_bytes(v, with_tags(3, {0x00200013, 0x00080060, 0x00200013}), false));
    ASSERT_EQ(v.image_tags.size(), 2u);
    EXPECT_EQ(v.image_tags[0]->value, L"0") << "the first condition of a tag stays";
    EXPECT_EQ(v.image_tags[1]->tag, 0x00080060);

    // Reading replaces the conditions held before.
    ASSERT_TRUE(read_bytes(v, with_tags(1, {0x00100020}), false));
    ASSERT_EQ(v.image_tags.size(), 1u);
    EXPECT_EQ(v.image_tags[0]->tag, 0x00100020);
}

TEST(view_type_2D_hp_viewport, reference_byte_set_reads_no_offset_and_keeps_it)
{
    viewport v(L"V");
    v.sync_offset = 7.5;
    // The set reference byte skips the offset, so the earlier 7.5 survives the read instead of
    // being reset.
    ASSERT_TRUE(read_bytes(v, default_bytes(false), false));
    EXPECT_EQ(v.sync_offset, 7.5);
    EXPECT_EQ(v.sync_offset_is_reference, 1);

    // The byte 0 brings the double: 8 more bytes.
    auto w = full_viewport();
    const bytes with_offset = written(*w);
    w->sync_offset_is_reference = 1;
    // Setting the reference drops the 8-byte double from the written content.
    EXPECT_EQ(written(*w).size() + 8, with_offset.size());
}

TEST(view_type_2D_hp_viewport, rows_and_columns_keep_their_low_byte)
{
    viewport v(L"V");
    // 300 is kept as its low byte: 300 - 256 = 44, at offset 28, while 255 still fits at offset
    // 29.
    v.tile_rows = 300;
    v.tile_columns = 255;
    const bytes content = written(v);
    EXPECT_EQ(content[28], 44);
    EXPECT_EQ(content[29], 255);
    viewport back(L"V");
    ASSERT_TRUE(read_bytes(back, content, false));
    EXPECT_EQ(back.tile_rows, 44);
    EXPECT_EQ(back.tile_columns, 255);
}

TEST(view_type_2D_hp_viewport, a_negative_criteria_count_reads_an_empty_list)
{
    for (bool swapped : {false, true}) {
        bytes content = default_bytes(swapped);
        // The study criteria count follows version (7), flag (1), selection (4).
        const bytes minus_one{0xFF, 0xFF, 0xFF, 0xFF};
        // -1 is all 0xFF bytes in either order, so the same patch works for both. The read
        // succeeds with an empty list, replacing the criterion added before.
        std::copy(minus_one.begin(), minus_one.end(), content.begin() + 12);
        viewport v(L"V");
        v.add_study_criterion(L"MODALITY", L"MR");
        ASSERT_TRUE(read_bytes(v, content, swapped));
        EXPECT_TRUE(v.study_criteria.empty());
        expect_defaults(v);
    }
}

TEST(view_type_2D_hp_viewport, every_truncation_fails_to_defaults)
{
    for (bool swapped : {false, true}) {
        const bytes full = full_bytes(swapped);
        for (std::size_t n = 0; n < full.size(); ++n) {
            SCOPED_TRACE(n);
            // Every prefix shorter than the full content, including empty, must fail and reset to
            // defaults.
            const bytes cut(full.begin(), full.begin() + std::ptrdiff_t(n));
            auto v = full_viewport();
            EXPECT_FALSE(read_bytes(*v, cut, swapped));
            expect_defaults(*v);
            // The whole content in the blob but a shorter size: nothing past
            // the size is read.
            auto w = full_viewport();
            // The blob holds everything, but only n bytes are allowed, so the reader must stop at
            // the given size.
            EXPECT_FALSE(w->read(*blob_of(full, swapped ? 1 : 0), std::uint32_t(n), -1));
            expect_defaults(*w);
        }
    }
}

TEST(view_type_2D_hp_viewport, the_read_position_moves_past_the_content)
{
    bytes content = default_bytes(false);
    content.push_back(0xAB);
    auto blob = blob_of(content);
    viewport v(L"V");
    // Reading exactly 128 bytes must leave the blob's position at the extra 0xAB byte.
    ASSERT_TRUE(v.read(*blob, 128, -1));
    int error = 0;
    std::uint8_t next = 0;
    blob->read_bytes(&next, 1, error);
    EXPECT_FALSE(error);
    EXPECT_EQ(next, 0xAB);
}

TEST(view_type_2D_hp_viewport, flipped_bytes_never_leave_a_half_read_viewport)
{
    // A fixed seed makes the 2000 rounds of 1 to 3 flipped bits the same on every run.
    std::mt19937 random(40);
    const bytes full = full_bytes(false);
    for (int round = 0; round < 2000; ++round) {
        bytes changed = full;
        const int flips = 1 + int(random() % 3);
        for (int i = 0; i < flips; ++i)
            changed[random() % changed.size()] ^= std::uint8_t(1u << (random() % 8));
        viewport v(L"V");
        if (!read_bytes(v, changed, false)) {
            expect_defaults(v);
            continue;
        }
        // What was read writes itself and reads back the same.
        viewport again(L"V");
        // Whatever a damaged content read as must be consistent enough to write and read again
        // unchanged.
        ASSERT_TRUE(read_bytes(again, written(v), false));
        expect_same(again, v);
    }
}

TEST(view_type_2D_hp_viewport, clone_is_deep_and_keeps_order)
{
    auto source = full_viewport();
    source->add_study_criterion(L"STUDYDESC", L"HEAD");
    auto copy = std::dynamic_pointer_cast<viewport>(source->clone());
    ASSERT_TRUE(copy);
    expect_same(*copy, *source);
    ASSERT_EQ(copy->study_criteria.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NE(copy->study_criteria[i], source->study_criteria[i]);
    EXPECT_NE(copy->series_criteria[0], source->series_criteria[0]);
    EXPECT_NE(copy->image_tags[0], source->image_tags[0]);
    copy->study_criteria[0]->value = L"MR";
    copy->image_tags[0]->value = L"9";
    copy->study_criteria.pop_back();
    EXPECT_EQ(source->study_criteria[0]->value, L"CT");
    EXPECT_EQ(source->image_tags[0]->value, L"3");
    EXPECT_EQ(source->study_criteria.size(), 3u);
}

TEST(view_type_2D_hp_viewport, reset_keeps_the_type)
{
    auto v = full_viewport();
    v->type_name = L"OTHER";
    // Reset restores every field's default but keeps the type name, even one changed after
    // construction.
    v->reset();
    expect_defaults(*v);
    EXPECT_EQ(v->type_name, L"OTHER");
}

TEST(view_type_2D_hp_viewport, list_operations)
{
    viewport v(L"V");
    EXPECT_TRUE(v.add_study_criterion(L"MODALITY", L"CT"));
    // A second criterion with the same name is refused, and the first value stays. Names compare
    // with case, and find needs the whole name.
    EXPECT_FALSE(v.add_study_criterion(L"MODALITY", L"MR"));
    EXPECT_TRUE(v.add_study_criterion(L"modality", L"MR")) << "names compare with case";
    EXPECT_EQ(v.find_study_criterion(L"MODALITY")->value, L"CT");
    EXPECT_EQ(v.find_study_criterion(L"MODALITY")->op, 0);
    EXPECT_FALSE(v.find_study_criterion(L"MODALIT"));
    v.remove_study_criterion(L"MODALITY");
    // Removing a name that is not present changes nothing.
    v.remove_study_criterion(L"absent");
    ASSERT_EQ(v.study_criteria.size(), 1u);
    EXPECT_EQ(v.study_criteria[0]->name, L"modality");

    EXPECT_TRUE(v.add_series_criterion(L"SERIESDESC", L"AX"));
    EXPECT_FALSE(v.add_series_criterion(L"SERIESDESC", L""));
    EXPECT_TRUE(v.study_criteria.size() == 1 && v.series_criteria.size() == 1) << "the lists are apart";
    EXPECT_EQ(v.find_series_criterion(L"SERIESDESC")->value, L"AX");
    v.remove_series_criterion(L"SERIESDESC");
    EXPECT_TRUE(v.series_criteria.empty());

    EXPECT_TRUE(v.add_image_tag(0x00200013, L"[0020:0013] ", L"InstanceNumber", L"3"));
    // Image tags are keyed by tag number, so a second condition for 0x00200013 is refused whatever
    // its label.
    EXPECT_FALSE(v.add_image_tag(0x00200013, L"other", L"other", L"4"));
    EXPECT_TRUE(v.add_image_tag(0x00200012, L"[0020:0012] ", L"AcquisitionNumber", L"1"));
    EXPECT_EQ(v.find_image_tag(0x00200013)->value, L"3");
    EXPECT_EQ(v.find_image_tag(0x00200013)->reserved, 0);
    v.remove_image_tag(0x00200013);
    EXPECT_FALSE(v.find_image_tag(0x00200013));
    ASSERT_EQ(v.image_tags.size(), 1u);

    int site = -1;
    auto full = full_viewport();
    // Each preset getter returns the stored name and writes that block's site flag through the
    // pointer; the cf getter is called here without one.
    EXPECT_EQ(full->get_wl_preset(&site), L"WL1");
    EXPECT_EQ(site, 1);
    EXPECT_EQ(full->get_cl_preset(&site), L"CL1");
    EXPECT_EQ(site, 0);
    EXPECT_EQ(full->get_ot_preset(&site), L"OT1");
    EXPECT_EQ(site, 1);
    EXPECT_EQ(full->get_cf_preset(), L"CF1");
    EXPECT_EQ(full->get_annotation_set(&site), L"AS1");
    EXPECT_EQ(site, 1);
}

TEST(view_type_2D_hp_viewport, a_protocol_cell_survives_the_preference_file)
{
    test::temp_folder folder;
    auto set = db::preference_set_base<wchar_t>::create();
    auto protocol = db::ohanging_protocol_base_1_0_0_0<wchar_t>::create(L"HP", L"1.0.0.0", L"HP1", L"Chest");
    auto layout = protocol->create_layout(L"L1");
    protocol->add_layout(layout);
    auto monitor = layout->get_monitor(1, 0);
    ASSERT_TRUE(monitor);
    const auto source = full_viewport();
    ASSERT_TRUE(monitor->set_viewport(0, 0, source));
    set->groups[L"HP"].push_back(protocol);
    ASSERT_TRUE(db::save_preference_set_file(*set, folder.path()));

    // The set is read back from the file the save wrote in the folder.
    const auto loaded = db::load_preference_set_file(folder.path() / db::local_preferences_file,
                                                     &db::create_preference_item<wchar_t>);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->groups[L"HP"].size(), 1u);
    auto back = std::dynamic_pointer_cast<db::hanging_protocol_base<wchar_t>>(loaded->groups[L"HP"][0]);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->get_layouts().size(), 1u);
    const auto cell = back->get_layouts()[0]->get_monitor(1, 0)->get_viewport(0, 0);
    // The loaded cell is kept as an unknown viewport with its raw content as payload. A 2D
    // viewport is then made from the type name and reads that payload to compare with the source.
    auto unknown = std::dynamic_pointer_cast<db::hp_unknown_viewport_base<wchar_t>>(cell);
    ASSERT_TRUE(unknown && unknown->payload());
    EXPECT_EQ(unknown->type_name, L"VIEWTYPE_2D");

    auto converted = create_view_type_2D_hp_viewport(unknown->type_name);
    auto payload = unknown->payload()->clone();
    ASSERT_TRUE(converted->read(*payload, payload->size(), -1));
    expect_same(*converted, *source);
}

} // namespace
