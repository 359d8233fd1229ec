// The view-state records of a series: their bytes in both byte orders, the
// reader on good and damaged buffers, and the viewer page type handing each
// record to the view type whose key it carries.

#include "series_state_fakes.h"

#include "entities/entities_test_support.h"
#include "support/blob_bytes.h"

#include "core/values/blob.h"
#include "viewer/page/view_state_record.h"
#include "viewer/view2d/view_type_2D.h"
#include "viewer/view2d/view_type_2D_image_state.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace vemi::series_testing {
namespace {

using test::bytes;
using test::content_of;

// Appends v in the chosen byte order: 4 becomes 00 00 00 04 big-endian and 04 00 00 00
// little-endian.
void put_u32(bytes& out, std::uint32_t v, bool big_endian)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (big_endian ? 8 * (3 - i) : 8 * i)));
}

// Text is a 4-byte length followed by the characters with no terminator: "VIEWER_A" takes 4 + 8
// bytes.
void put_text(bytes& out, const char* t, bool big_endian)
{
    put_u32(out, static_cast<std::uint32_t>(std::strlen(t)), big_endian);
    out.insert(out.end(), t, t + std::strlen(t));
}

std::shared_ptr<core::blob> blob_of(const bytes& b, int swap = 0)
{
    // Test buffers use the records' own chunk size; swap 1 means big-endian, as the golden tests
    // show.
    return test::blob_of(b, swap, view_state_record::chunk_size);
}

// Two records: "VIEWER_A" with the int32 0x01020304, then "VIEWER_VIEWTYPE_2D"
// with the one byte 0x7F.
bytes golden(bool big_endian)
{
    // Each record is the key length, the key, the data size and the data. The first record is 4 +
    // 8 + 4 + 4 = 20 bytes and the second 4 + 18 + 4 + 1 = 27, so 47 in all.
    bytes out;
    put_text(out, "VIEWER_A", big_endian);
    put_u32(out, 4, big_endian);
    // The number's bytes are spelled out for each order, so that write_int32 is checked against
    // them rather than against put_u32.
    const std::uint8_t number_le[] = {0x04, 0x03, 0x02, 0x01};
    const std::uint8_t number_be[] = {0x01, 0x02, 0x03, 0x04};
    out.insert(out.end(), big_endian ? number_be : number_le, (big_endian ? number_be : number_le) + 4);
    put_text(out, "VIEWER_VIEWTYPE_2D", big_endian);
    put_u32(out, 1, big_endian);
    out.push_back(0x7F);
    return out;
}

std::shared_ptr<core::blob> write_two_records(int swap)
{
    auto b = core::blob::create(swap, view_state_record::chunk_size);
    // Each writer writes the record's data into the buffer it is given and returns true for
    // success; write reports that result.
    EXPECT_TRUE(view_state_record::write(*b, view_state_record::make_key(L"A"), [](core::blob& out) {
        out.write_int32(0x01020304);
        return true;
    }));
    EXPECT_TRUE(view_state_record::write(*b, view_state_record::make_key(L"VIEWTYPE_2D"), [](core::blob& out) {
        const std::uint8_t byte = 0x7F;
        out.write_bytes(&byte, 1);
        return true;
    }));
    return b;
}

TEST(view_state_records, the_key_is_viewer_and_the_view_type_id)
{
    // The key is "VIEWER_" followed by the id: 7 + 11 = 18 characters.
    EXPECT_EQ(view_state_record::make_key(L"VIEWTYPE_2D"), L"VIEWER_VIEWTYPE_2D");
    EXPECT_EQ(view_state_record::make_key(L"VIEWTYPE_2D").size(), 18u);
    const auto b = view_state_record::create_buffer();
    // New record buffers are little-endian (no swap) with 8192-byte chunks.
    EXPECT_EQ(b->swap_bytes(), 0);
    EXPECT_EQ(b->chunk_size(), 8192u);
}

TEST(view_state_records, two_records_little_endian_are_the_golden_bytes)
{
    EXPECT_EQ(content_of(*write_two_records(0)), golden(false));
}

TEST(view_state_records, two_records_big_endian_are_the_golden_bytes)
{
    // With swap 1 every length and the number come out big-endian.
    EXPECT_EQ(content_of(*write_two_records(1)), golden(true));
}

TEST(view_state_records, golden_buffers_read_back_in_their_byte_order)
{
    for (const int swap : {0, 1}) {
        const auto b = blob_of(golden(swap == 1), swap);
        std::vector<std::wstring> keys;
        std::vector<bytes> data;
        // Each record's data is handed over as a separate blob starting at position 0 in the
        // buffer's byte order. Answering false declines it, so the reading goes on. read returns
        // the number of records handed over, and the buffer ends fully consumed.
        EXPECT_EQ(view_state_record::read(*b,
                                          [&](const std::wstring& key, core::blob& d) {
                                              keys.push_back(key);
                                              data.push_back(content_of(d));
                                              EXPECT_EQ(d.swap_bytes(), swap);
                                              EXPECT_EQ(d.read_position(), 0u);
                                              return false;
                                          }),
                  2)
            << swap;
        EXPECT_EQ(keys, (std::vector<std::wstring>{L"VIEWER_A", L"VIEWER_VIEWTYPE_2D"}));
        ASSERT_EQ(data.size(), 2u);
        // The first record's bytes are wrapped again so the number can be read back in the same
        // byte order.
        const auto number = blob_of(data[0], swap);
        int error = 0;
        EXPECT_EQ(number->read_int32(error), 0x01020304);
        EXPECT_EQ(data[1], bytes{0x7F});
        EXPECT_EQ(b->remaining(), 0u);
    }
}

// A writer answering false still leaves its bytes in the buffer, and the size before them counts
// all 12. A null writer leaves its key and a size of 0, and write answers false in both cases.
TEST(view_state_records, the_size_counts_the_bytes_written_also_when_the_writer_fails)
{
    auto b = view_state_record::create_buffer();
    EXPECT_FALSE(view_state_record::write(*b, L"VIEWER_X", [](core::blob& out) {
        out.write_int32(7);
        out.write_int32(8);
        out.write_int32(9);
        return false;
    }));
    EXPECT_FALSE(view_state_record::write(*b, L"VIEWER_Y", nullptr));
    bytes expected;
    put_text(expected, "VIEWER_X", false);
    put_u32(expected, 12, false);
    for (std::uint32_t v : {7u, 8u, 9u})
        put_u32(expected, v, false);
    put_text(expected, "VIEWER_Y", false);
    put_u32(expected, 0, false);
    EXPECT_EQ(content_of(*b), expected);
    // Writing leaves the write position at the end of the buffer.
    EXPECT_EQ(b->write_position(), b->size());
}

// One reader case: the buffer, how the handler answers the records in turn,
// the keys handed over and where the read position ends.
struct reader_case
{
    const char* name;
    bytes buffer;
    // How the handler answers each record in turn; records past the end of this list are declined.
    std::vector<bool> answers;
    std::vector<std::wstring> keys;
    std::vector<bytes> data;
    // Where the buffer's read position must stand once read returns.
    std::uint32_t end_position;
};

// Builds one little-endian record from a key and its data.
bytes record(const char* key, const bytes& data)
{
    bytes out;
    put_text(out, key, false);
    put_u32(out, static_cast<std::uint32_t>(data.size()), false);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

bytes join(std::initializer_list<bytes> parts)
{
    bytes out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

std::vector<reader_case> reader_cases()
{
    const bytes a = record("VIEWER_A", {1, 2, 3});
    const bytes b = record("VIEWER_B", {4, 5});
    const bytes empty = record("VIEWER_E", {});
    // Declares 3 bytes of data, but only 1 follows.
    bytes size_past_end;
    put_text(size_past_end, "VIEWER_C", false);
    put_u32(size_past_end, 3, false);
    size_past_end.push_back(9);
    bytes huge_key;
    // 1048577 is one more than 1 MiB (1048576), over the key limit.
    put_u32(huge_key, 1048577, false);
    huge_key.resize(huge_key.size() + 1048577, 'K');
    put_u32(huge_key, 0, false);
    bytes max_key;
    put_u32(max_key, 1048576, false);
    max_key.resize(max_key.size() + 1048576, 'K');
    put_u32(max_key, 0, false);
    bytes short_key;
    // The key claims 10 bytes, but only 3 follow.
    put_u32(short_key, 10, false);
    short_key.insert(short_key.end(), {'V', 'I', 'E'});
    bytes short_size;
    put_text(short_size, "VIEWER_D", false);
    // Only 2 of the 4 size bytes are present.
    short_size.insert(short_size.end(), {1, 0});
    bytes wrapping_size;
    put_text(wrapping_size, "VIEWER_W", false);
    // 0xFFFFFFF0 added to the current position would overflow 32 bits.
    put_u32(wrapping_size, 0xFFFFFFF0u, false);
    wrapping_size.insert(wrapping_size.end(), {1, 2, 3, 4});
    const auto sz = [](const bytes& x) { return static_cast<std::uint32_t>(x.size()); };
    // For a damaged record the position stops after what was consumed. A size past the end stops
    // after the key length, key and size (4 + 8 + 4), leaving the data unread. An oversize or
    // truncated key stops after its 4-byte length. An accepted record is counted in the handed
    // total, and the reading ends right after it.
    return {
        {"empty buffer", {}, {}, {}, {}, 0},
        {"two records, both declined", join({a, b}), {false, false}, {L"VIEWER_A", L"VIEWER_B"}, {{1, 2, 3}, {4, 5}},
         sz(a) + sz(b)},
        {"the first accepted ends the reading", join({a, a}), {true}, {L"VIEWER_A"}, {{1, 2, 3}}, sz(a)},
        {"an empty record ends right after its size", join({empty}), {true}, {L"VIEWER_E"}, {{}}, sz(empty)},
        {"an empty record then another", join({empty, b}), {false, false}, {L"VIEWER_E", L"VIEWER_B"}, {{}, {4, 5}},
         sz(empty) + sz(b)},
        {"a size past the end stops after the good records", join({a, size_past_end}), {false}, {L"VIEWER_A"},
         {{1, 2, 3}}, sz(a) + 4 + 8 + 4},
        {"a size that would wrap stops", wrapping_size, {}, {}, {}, 4 + 8 + 4},
        {"a key longer than 1 MiB stops", huge_key, {}, {}, {}, 4},
        {"a key of exactly 1 MiB reads", max_key, {false}, {std::wstring(1048576, L'K')}, {{}}, sz(max_key)},
        {"a truncated key stops", short_key, {}, {}, {}, 4},
        {"a truncated size stops", join({a, short_size}), {false}, {L"VIEWER_A"}, {{1, 2, 3}}, sz(a) + 4 + 8},
    };
}

TEST(view_state_records, reader_cases)
{
    for (const reader_case& c : reader_cases()) {
        const auto b = blob_of(c.buffer);
        std::vector<std::wstring> keys;
        std::vector<bytes> data;
        std::size_t turn = 0;
        const int handed = view_state_record::read(*b, [&](const std::wstring& key, core::blob& d) {
            keys.push_back(key);
            data.push_back(content_of(d));
            // Answers run out after the list, and any record beyond it is declined.
            return turn < c.answers.size() ? bool(c.answers[turn++]) : false;
        });
        EXPECT_EQ(handed, static_cast<int>(c.keys.size())) << c.name;
        EXPECT_EQ(keys, c.keys) << c.name;
        EXPECT_EQ(data, c.data) << c.name;
        EXPECT_EQ(b->read_position(), c.end_position) << c.name;
    }
}

TEST(view_state_records, a_reader_cannot_run_into_the_next_record)
{
    // The first record's reader takes everything it is given: only its own
    // three bytes.
    const auto b = blob_of(join({record("VIEWER_A", {1, 2, 3}), record("VIEWER_B", {4, 5})}));
    std::vector<bytes> seen;
    view_state_record::read(*b, [&](const std::wstring&, core::blob& d) {
        // The handed blob holds only this record's data, so reading past it must set the error
        // flag.
        bytes all(d.remaining());
        int error = 0;
        // read_bytes is skipped for an empty record.
        if (!all.empty())
            d.read_bytes(all.data(), static_cast<std::uint32_t>(all.size()), error);
        seen.push_back(all);
        d.read_int32(error);
        EXPECT_EQ(error, 1);
        return false;
    });
    EXPECT_EQ(seen, (std::vector<bytes>{{1, 2, 3}, {4, 5}}));
}

// ---- the page type's restore ----

struct restore_fixture : ::testing::Test
{
    viewer_world world;
    std::shared_ptr<number_view_type> first = world.add_view_type(L"VIEWTYPE_FIRST");
    std::shared_ptr<number_view_type> second = world.add_view_type(L"VIEWTYPE_2D");
    std::shared_ptr<opened_series> series = opened_series::create();

    int restore(const bytes& buffer)
    {
        const auto b = blob_of(buffer);
        return world.type->read_series_properties(series, *b);
    }
};

TEST_F(restore_fixture, an_empty_buffer_restores_nothing_and_answers_1)
{
    // An empty buffer answers 1 without handing any view type a record.
    EXPECT_EQ(restore({}), 1);
    EXPECT_TRUE(first->reads.empty());
    EXPECT_TRUE(second->reads.empty());
}

TEST_F(restore_fixture, an_unregistered_key_is_skipped_by_its_size)
{
    second->read_answers = {true};
    // No view type has the key "VIEWER_GONE", so its five data bytes are skipped by its size and
    // the next record is read normally.
    EXPECT_EQ(restore(join({record("VIEWER_GONE", {9, 9, 9, 9, 9}), record("VIEWER_VIEWTYPE_2D", {1, 2})})), 1);
    EXPECT_TRUE(first->reads.empty());
    ASSERT_EQ(second->reads.size(), 1u);
    EXPECT_EQ(second->reads[0].first, L"VIEWER_VIEWTYPE_2D");
    EXPECT_EQ(second->reads[0].second, (bytes{1, 2}));
}

TEST_F(restore_fixture, the_first_record_read_ends_the_reading)
{
    second->read_answers = {true, true};
    // The second record of the same type, and the third of another type, are never offered,
    // because the first one was accepted.
    restore(join({record("VIEWER_VIEWTYPE_2D", {1}), record("VIEWER_VIEWTYPE_2D", {2}),
                  record("VIEWER_VIEWTYPE_FIRST", {3})}));
    ASSERT_EQ(second->reads.size(), 1u);
    EXPECT_EQ(second->reads[0].second, bytes{1});
    EXPECT_TRUE(first->reads.empty());
}

TEST_F(restore_fixture, a_record_declined_leaves_the_next_to_be_read)
{
    // The first record is declined and the second accepted. That ends the reading, so the FIRST
    // type never sees its record.
    second->read_answers = {false, true};
    first->read_answers = {true};
    restore(join({record("VIEWER_VIEWTYPE_2D", {1}), record("VIEWER_VIEWTYPE_2D", {2}),
                  record("VIEWER_VIEWTYPE_FIRST", {3})}));
    ASSERT_EQ(second->reads.size(), 2u);
    EXPECT_EQ(second->reads[1].second, bytes{2});
    EXPECT_TRUE(first->reads.empty());
}

TEST_F(restore_fixture, damaged_buffers_stop_without_reading_what_follows)
{
    bytes past_end;
    put_text(past_end, "VIEWER_VIEWTYPE_2D", false);
    // Declares 1000 bytes of data, but only 1 follows.
    put_u32(past_end, 1000, false);
    past_end.push_back(1);
    // The good first record is offered and the damaged one is not, yet restore still answers 1.
    EXPECT_EQ(restore(join({record("VIEWER_VIEWTYPE_FIRST", {5}), past_end})), 1);
    EXPECT_EQ(first->reads.size(), 1u);
    EXPECT_TRUE(second->reads.empty());
}

TEST_F(restore_fixture, the_buffer_is_read_from_its_read_position)
{
    second->read_answers = {true};
    const bytes head = {0xAA, 0xBB};
    const auto b = blob_of(join({head, record("VIEWER_VIEWTYPE_2D", {6})}));
    // Reading starts at the current read position, which skips the two head bytes.
    b->seek_read(2);
    EXPECT_EQ(world.type->read_series_properties(series, *b), 1);
    ASSERT_EQ(second->reads.size(), 1u);
    EXPECT_EQ(second->reads[0].second, bytes{6});
}

// ---- the 2D view type behind the records ----

class two_d_records : public test::entities_file_test
{
protected:
    // Registers the real 2D view type under the id VIEWTYPE_2D and makes two files that differ
    // only in their SOP instance UID.
    void SetUp() override
    {
        entities_file_test::SetUp();
        type_2d = std::make_shared<view_type_2D>(world.app, L"2D", L"VIEWTYPE_2D");
        world.manager->register_view_type(type_2d, 1);
        for (int i = 0; i < 2; ++i) {
            const std::string uid = "1.2.826.0.1.3680043.2.1143.41." + std::to_string(i + 1);
            files[i] = make_file("img" + std::to_string(i) + ".dcm", {{DCM_SOPInstanceUID, uid}});
            // An assertion failing here stops the test before its body runs.
            ASSERT_TRUE(files[i]);
        }
    }
    std::shared_ptr<opened_image> image_of(int i)
    {
        // Each call makes a new image object over the same file, so the reopened series holds
        // different objects for the same files.
        auto image = opened_image::create();
        image->set_file(files[i], 1, -1, -1, 1);
        return image;
    }

    viewer_world world;
    std::shared_ptr<view_type_2D> type_2d;
    std::shared_ptr<dicom_file> files[2];
};

TEST_F(two_d_records, key_images_saved_in_a_record_come_back_to_a_series_opened_again)
{
    const std::wstring key = L"VIEWER_VIEWTYPE_2D";
    const auto saved_series = opened_series::create();
    std::list<std::shared_ptr<image_state>> states;
    for (int i = 0; i < 2; ++i) {
        const auto image = image_of(i);
        saved_series->set_image(image, i, 2);
        auto state = make_view_type_2D_image_state(key, image);
        // Both states are marked defined, and only the second is marked as a key image.
        state->set_defined(view_type_2D_image_state::class_mask);
        state->key_image = i == 1 ? 1 : 0;
        states.push_back(state);
    }
    // A state of another view type is left out by the 2D type.
    states.push_back(std::make_shared<number_image_state>(key, image_of(0), 3));
    const auto buffer = view_state_record::create_buffer();
    // The record's data is whatever write_series_state writes; its result decides what write
    // answers.
    ASSERT_TRUE(view_state_record::write(*buffer, key, [&](core::blob& b) {
        return type_2d->write_series_state(key, b, nullptr, states);
    }));

    // The same images in a series opened again.
    const auto reopened = opened_series::create();
    // Reading starts at the read position, so it is moved back to the start of the buffer.
    buffer->seek_read(0);
    // The read happens before any image is added to the reopened series; the checks below find the
    // states on the images added afterwards.
    EXPECT_EQ(world.type->read_series_properties(reopened, *buffer), 1);
    std::shared_ptr<opened_image> again[2] = {image_of(0), image_of(1)};
    for (int i = 0; i < 2; ++i)
        reopened->set_image(again[i], i, 2);
    // The second image carries the 2D state with key_image 1 in the views list and an entry in the
    // page list; the first image has no state in the views list.
    const auto key_state =
        std::dynamic_pointer_cast<view_type_2D_image_state>(again[1]->find_state(opened_series::state_list_views, key));
    ASSERT_TRUE(key_state);
    EXPECT_EQ(key_state->key_image, 1);
    EXPECT_TRUE(again[1]->find_state(opened_series::state_list_page, key));
    EXPECT_FALSE(again[0]->find_state(opened_series::state_list_views, key));
}

} // namespace
} // namespace vemi::series_testing
