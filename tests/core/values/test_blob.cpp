/*
 * Tests a chunked byte buffer that keeps separate read and write positions, a byte-order flag and
 * a chunk size; every reader takes an int error flag by reference. Each value form is written with
 * the blob's writers and compared byte for byte with tables for both byte orders, using the hex
 * and content_of helpers. The same forms are then read back across several chunk sizes, and cut
 * short to show that truncation sets the flag. Further tests cover a flag that is already set,
 * seeking, growth by chunks, patching a count in place, comparison, copying between blobs and
 * cloning.
 */
#include "core/values/blob.h"
#include "support/blob_bytes.h"
#include "support/date_values.h"
#include "core/values/date_time.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using vemi::core::blob;
using vemi::core::date_time;
using vemi::test::blob_of;
using vemi::test::bytes;
using vemi::test::content_of;
using vemi::test::hex;
using vemi::test::make_date;
using vemi::test::make_date_time;

// One value form: how to write it, its bytes in both orders (from the layout
// table of the format), and how to check that a reader gets the value back.
struct form_case
{
    // Label passed to SCOPED_TRACE, so a failure names the form and byte order.
    const char* name;
    std::function<void(blob&)> write;
    // Expected bytes when the blob is created with swap 0; big holds the bytes for swap 1.
    bytes little;
    bytes big;
    // Reads one value from the current read position and reports whether it matches what write
    // stored; the error flag is passed through so the truncation test can inspect it.
    std::function<bool(blob&, int&)> read_back;
};

// Read tests replay these cases in this order, so they consume exactly what the write loop
// appended.
std::vector<form_case> form_cases()
{
    std::vector<form_case> cases;
    cases.push_back({"int16 0x1234", [](blob& b) { b.write_int16(0x1234); }, {0x34, 0x12}, {0x12, 0x34},
                     [](blob& b, int& e) { return b.read_int16(e) == 0x1234; }});
    // 0x12345 does not fit in 16 bits, so the writer keeps only 0x2345 and drops the top nibble.
    cases.push_back({"int16 keeps low 16 bits", [](blob& b) { b.write_int16(0x12345); }, {0x45, 0x23}, {0x23, 0x45},
                     [](blob& b, int& e) { return b.read_int16(e) == 0x2345; }});
    cases.push_back({"int16 -2", [](blob& b) { b.write_int16(-2); }, {0xFE, 0xFF}, {0xFF, 0xFE},
                     [](blob& b, int& e) { return b.read_int16(e) == -2; }});
    cases.push_back({"int32 1", [](blob& b) { b.write_int32(1); }, {1, 0, 0, 0}, {0, 0, 0, 1},
                     [](blob& b, int& e) { return b.read_int32(e) == 1; }});
    cases.push_back({"int32 0x80000000", [](blob& b) { b.write_int32(INT32_MIN); }, {0, 0, 0, 0x80},
                     {0x80, 0, 0, 0}, [](blob& b, int& e) { return b.read_int32(e) == INT32_MIN; }});
    cases.push_back({"int64", [](blob& b) { b.write_int64(0x0102030405060708LL); },
                     {8, 7, 6, 5, 4, 3, 2, 1}, {1, 2, 3, 4, 5, 6, 7, 8},
                     [](blob& b, int& e) { return b.read_int64(e) == 0x0102030405060708LL; }});
    // 1.0f has the IEEE-754 single pattern 0x3F800000, and -2.5 below has the double pattern
    // 0xC004000000000000.
    cases.push_back({"float 1.0", [](blob& b) { b.write_float(1.0f); }, {0, 0, 0x80, 0x3F}, {0x3F, 0x80, 0, 0},
                     [](blob& b, int& e) { return b.read_float(e) == 1.0f; }});
    cases.push_back({"double -2.5", [](blob& b) { b.write_double(-2.5); }, {0, 0, 0, 0, 0, 0, 0x04, 0xC0},
                     {0xC0, 0x04, 0, 0, 0, 0, 0, 0}, [](blob& b, int& e) { return b.read_double(e) == -2.5; }});
    cases.push_back({"single byte is never swapped", [](blob& b) { const std::uint8_t v = 0x80; b.write_bytes(&v, 1); },
                     {0x80}, {0x80}, [](blob& b, int& e) {
                         std::uint8_t v = 0;
                         b.read_bytes(&v, 1, e);
                         return v == 0x80;
                     }});
    // An empty text is only a zero 4-byte count, and reading it must clear the "old" content
    // rather than leave it.
    cases.push_back({"empty wide text", [](blob& b) { b.write_wstring(L""); }, {0, 0, 0, 0}, {0, 0, 0, 0},
                     [](blob& b, int& e) {
                         std::wstring s = L"old";
                         b.read_wstring(s, e);
                         return s.empty();
                     }});
    // The count is in UTF-8 bytes: A takes 1, é takes 2 and the emoji takes 4, giving 7. Only the
    // count is byte-swapped; the text bytes are the same in both orders.
    cases.push_back({"wide text as UTF-8", [](blob& b) { b.write_wstring(L"A\u00E9\U0001F600"); },
                     {7, 0, 0, 0, 0x41, 0xC3, 0xA9, 0xF0, 0x9F, 0x98, 0x80},
                     {0, 0, 0, 7, 0x41, 0xC3, 0xA9, 0xF0, 0x9F, 0x98, 0x80}, [](blob& b, int& e) {
                         std::wstring s;
                         b.read_wstring(s, e);
                         return s == L"A\u00E9\U0001F600";
                     }});
    // The embedded NUL cuts the text, so the count is 2 and "cd" is never written.
    cases.push_back({"wide text ends at NUL", [](blob& b) { b.write_wstring(std::wstring(L"ab\0cd", 5)); },
                     {2, 0, 0, 0, 'a', 'b'}, {0, 0, 0, 2, 'a', 'b'}, [](blob& b, int& e) {
                         std::wstring s;
                         b.read_wstring(s, e);
                         return s == L"ab";
                     }});
    cases.push_back({"narrow text mode 1 as is", [](blob& b) { b.write_string("x\xC3\xA9", 1); },
                     {3, 0, 0, 0, 'x', 0xC3, 0xA9}, {0, 0, 0, 3, 'x', 0xC3, 0xA9},
                     [](blob& b, int& e) { return b.read_string(e) == "x\xC3\xA9"; }});
    // Mode 0 stops at the first NUL and mode 1 above keeps the bytes as given; both prefix a
    // 4-byte count.
    cases.push_back({"narrow text mode 0 ends at NUL", [](blob& b) { b.write_string(std::string("abc\0d", 5), 0); },
                     {3, 0, 0, 0, 'a', 'b', 'c'}, {0, 0, 0, 3, 'a', 'b', 'c'}, [](blob& b, int& e) {
                         std::string s;
                         b.read_string_as_ansi(s, 0, e);
                         return s == "abc";
                     }});
    // A date takes 32 bytes, as the 2020-03-01 23:05:09 row shows: a valid flag, a time-valid
    // flag, then year, month, day, hour, minute and second, each 4 bytes. A date alone leaves the
    // time flag and the time fields zero; 2024 is 0x07E8.
    cases.push_back({"date only", [](blob& b) { b.write_date_time(make_date(2024, 2, 29)); },
                     {1, 0, 0, 0, 0, 0, 0, 0, 0xE8, 0x07, 0, 0, 2, 0, 0, 0, 29, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                     {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0x07, 0xE8, 0, 0, 0, 2, 0, 0, 0, 29, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                     [](blob& b, int& e) {
                         date_time v;
                         b.read_date_time(v, e);
                         return !v.differs(make_date(2024, 2, 29));
                     }});
    cases.push_back({"date and time", [](blob& b) { b.write_date_time(make_date_time(2020, 3, 1, 23, 5, 9)); },
                     {1, 0, 0, 0, 1, 0, 0, 0, 0xE4, 0x07, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 23, 0, 0, 0, 5, 0, 0, 0, 9, 0, 0, 0},
                     {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0x07, 0xE4, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 23, 0, 0, 0, 5, 0, 0, 0, 9},
                     [](blob& b, int& e) {
                         date_time v;
                         b.read_date_time(v, e);
                         return !v.differs(make_date_time(2020, 3, 1, 23, 5, 9));
                     }});
    // An unset value is 32 zero bytes. Reading them leaves the target at 2001-01-01, so a zero
    // valid flag assigns nothing.
    cases.push_back({"unset date and time", [](blob& b) { b.write_date_time(date_time{}); }, bytes(32, 0), bytes(32, 0),
                     [](blob& b, int& e) {
                         date_time v = make_date(2001, 1, 1);
                         b.read_date_time(v, e);
                         return !v.differs(make_date(2001, 1, 1));
                     }});
    return cases;
}

TEST(blob, value_forms_are_byte_exact_in_both_orders)
{
    for (const auto& c : form_cases()) {
        for (std::int32_t swap : {0, 1}) {
            SCOPED_TRACE(std::string(c.name) + (swap ? " big-endian" : " little-endian"));
            // Each form goes into a fresh blob whose 8192-byte chunk holds it whole, so only the
            // byte order is under test here.
            auto b = blob::create(swap, 8192);
            c.write(*b);
            EXPECT_EQ(hex(content_of(*b)), hex(swap ? c.big : c.little));
            // The writer appends, so the write position must end exactly at the size.
            EXPECT_EQ(b->write_position(), b->size());
        }
    }
}

TEST(blob, value_forms_read_back_across_chunk_sizes)
{
    const auto cases = form_cases();
    // Chunks of 1, 3, 5 and 8 bytes force multi-byte values across chunk ends; 8192 keeps
    // everything in one chunk.
    for (std::uint32_t chunk : {1u, 3u, 5u, 8u, 8192u}) {
        for (std::int32_t swap : {0, 1}) {
            SCOPED_TRACE("chunk " + std::to_string(chunk) + " swap " + std::to_string(swap));
            // All forms one after another, so that values straddle chunk ends.
            auto b = blob::create(swap, chunk);
            bytes expected;
            for (const auto& c : cases) {
                c.write(*b);
                const auto& form = swap ? c.big : c.little;
                expected.insert(expected.end(), form.begin(), form.end());
            }
            EXPECT_EQ(hex(content_of(*b)), hex(expected));
            // One flag serves every read, so the first failure would also stop every later read,
            // as the set-flag test shows.
            int error = 0;
            for (const auto& c : cases) {
                SCOPED_TRACE(c.name);
                EXPECT_TRUE(c.read_back(*b, error));
                EXPECT_EQ(error, 0);
            }
            EXPECT_EQ(b->read_position(), b->size());
        }
    }
}

TEST(blob, truncated_forms_set_the_error_flag)
{
    for (const auto& c : form_cases()) {
        // Every proper prefix of the form, from 0 bytes up to one short of the whole, is tried.
        // The little-endian table is enough because both orders have the same length.
        for (std::size_t keep = 0; keep < c.little.size(); ++keep) {
            SCOPED_TRACE(std::string(c.name) + " keeping " + std::to_string(keep));
            auto b = blob_of(bytes(c.little.begin(), c.little.begin() + keep));
            int error = 0;
            c.read_back(*b, error);
            EXPECT_EQ(error, 1);
            EXPECT_LE(b->read_position(), b->size());
        }
    }
}

TEST(blob, failed_reads_leave_targets_unchanged)
{
    // The two flags and two bytes of the year are present, 22 bytes short of the 32-byte form.
    auto b = blob_of({1, 0, 0, 0, 1, 0, 0, 0, 0xE4, 0x07}); // a cut date and time
    int error = 0;
    date_time target = make_date(1999, 9, 9);
    b->read_date_time(target, error);
    EXPECT_EQ(error, 1);
    EXPECT_FALSE(target.differs(make_date(1999, 9, 9)));

    // The count says 5, but only 2 bytes follow.
    auto text = blob_of({5, 0, 0, 0, 'a', 'b'});
    error = 0;
    std::wstring wide = L"keep";
    text->read_wstring(wide, error);
    EXPECT_EQ(error, 1);
    EXPECT_EQ(wide, L"keep");
    std::string narrow = "keep";
    error = 0;
    // Rewinds so the narrow reader sees the same count of 5, whatever position the failed wide
    // read left behind.
    text->seek_read(0);
    text->read_string_as_ansi(narrow, 1, error);
    EXPECT_EQ(error, 1);
    EXPECT_EQ(narrow, "keep");
}

TEST(blob, set_error_flag_stops_every_reader)
{
    // The flag starts at 1. Each reader must return zero or empty, or leave its target alone, and
    // the read position must stay at 0.
    auto b = blob_of({1, 0, 0, 0, 2, 0, 0, 0});
    int error = 1;
    std::uint8_t byte = 7;
    std::wstring wide = L"keep";
    date_time target = make_date(2000, 1, 1);
    auto other = blob::create();

    EXPECT_EQ(b->read_int32(error), 0);
    EXPECT_EQ(b->read_int16(error), 0);
    EXPECT_EQ(b->read_int64(error), 0);
    EXPECT_EQ(b->read_double(error), 0.0);
    EXPECT_EQ(b->read_string(error), "");
    b->read_bytes(&byte, 1, error);
    b->read_wstring(wide, error);
    b->read_date_time(target, error);
    b->read_blob(*other, 4, error);

    EXPECT_EQ(byte, 7);
    EXPECT_EQ(wide, L"keep");
    EXPECT_FALSE(target.differs(make_date(2000, 1, 1)));
    EXPECT_EQ(other->size(), 0u);
    EXPECT_EQ(b->read_position(), 0u);
    EXPECT_EQ(error, 1);
}

TEST(blob, text_length_limit)
{
    struct case_t
    {
        std::uint32_t length;
        bool accepted;
    };
    // Exactly max_text_bytes is accepted. One more is refused with an empty text, and the read
    // position stays just past the 4-byte count.
    constexpr case_t cases[] = {{blob::max_text_bytes, true}, {blob::max_text_bytes + 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        auto b = blob::create();
        b->write_string(std::string(c.length, 'a'), 1);
        int error = 0;
        const std::string text = b->read_string(error);
        EXPECT_EQ(error, c.accepted ? 0 : 1);
        EXPECT_EQ(text.size(), c.accepted ? c.length : 0u);
        EXPECT_EQ(b->read_position(), c.accepted ? b->size() : 4u);
    }

    // A negative count is refused like a long one, without reading on.
    auto negative = blob_of({0xFF, 0xFF, 0xFF, 0xFF, 'a'});
    int error = 0;
    EXPECT_EQ(negative->read_string(error), "");
    EXPECT_EQ(error, 1);
    EXPECT_EQ(negative->read_position(), 4u);
}

TEST(blob, zero_byte_reads)
{
    auto b = blob_of({1, 2});
    int error = 0;
    b->read_bytes(nullptr, 0, error);
    EXPECT_EQ(error, 0);
    // A null destination with a nonzero count moves the position without copying.
    b->read_bytes(nullptr, 2, error); // skip to the end
    EXPECT_EQ(error, 0);
    // At the end of content even a zero-byte read fails, while the same read at position 0
    // succeeded.
    b->read_bytes(nullptr, 0, error);
    EXPECT_EQ(error, 1);
}

TEST(blob, date_time_form_with_other_valid_flag_is_consumed)
{
    // The valid flag is 2, neither 0 nor 1, and the fields hold 2020-01-01. One extra byte, 0x2A,
    // follows the form.
    bytes form(32, 0);
    form[0] = 2;
    form[8] = 0xE4;
    form[9] = 0x07;
    form[12] = 1;
    form[16] = 1;
    form.push_back(0x2A);
    auto b = blob_of(form);
    int error = 0;
    date_time target = make_date(1999, 9, 9);
    b->read_date_time(target, error);
    EXPECT_EQ(error, 0);
    EXPECT_FALSE(target.differs(make_date(1999, 9, 9)));
    // All 32 bytes are consumed without error and the target is untouched, leaving the extra byte
    // for the next read.
    EXPECT_EQ(b->read_position(), 32u);
}

TEST(blob, date_time_form_keeps_flags_of_a_failed_set)
{
    date_time failed;
    failed.set_date_and_time(2023, 2, 29, 10, 0, 0); // refused: valid 0, time valid 1
    auto b = blob::create();
    b->write_date_time(failed);
    bytes expected(32, 0);
    // Only the time-valid flag at offset 4 is set; every date and time field is stored as zero.
    expected[4] = 1;
    EXPECT_EQ(hex(content_of(*b)), hex(expected));
}

TEST(blob, growth_adds_a_chunk_when_the_last_one_fills)
{
    struct case_t
    {
        std::uint32_t chunk;
        std::vector<std::uint32_t> writes;
        std::size_t chunks;
    };
    // With 8192-byte chunks, 8191 bytes fit in one chunk, while exactly 8192 fills it and opens a
    // second, empty one. With 16-byte chunks, 40 bytes take 16, 16 and 8 bytes across three.
    const case_t cases[] = {
        {8192, {8191}, 1},      {8192, {8192}, 2},          {8192, {100, 8092}, 2},
        {8192, {8193}, 2},      {8192, {100, 8092 + 8192}, 2}, {16, {4, 4, 4, 4}, 2},
        {16, {40}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("chunk " + std::to_string(c.chunk) + " writes " + std::to_string(c.writes.size()));
        auto b = blob::create(0, c.chunk);
        bytes expected;
        for (auto n : c.writes) {
            bytes part(n);
            for (std::uint32_t i = 0; i < n; ++i)
                part[i] = static_cast<std::uint8_t>(expected.size() + i);
            b->write_bytes(part.data(), n);
            expected.insert(expected.end(), part.begin(), part.end());
        }
        EXPECT_EQ(b->chunk_count(), c.chunks);
        EXPECT_EQ(b->size(), expected.size());
        EXPECT_EQ(content_of(*b), expected);
        // Writing goes on at the end, wherever the position stands.
        b->write_int32(0x01020304);
        EXPECT_EQ(b->size(), expected.size() + 4);
    }
}

TEST(blob, reading_goes_on_into_appended_content)
{
    // Chunks of 8 bytes, which two int32 values fill exactly.
    auto b = blob::create(0, 8);
    b->write_int32(11);
    b->write_int32(22); // fills the chunk: position at the next one
    int error = 0;
    EXPECT_EQ(b->read_int32(error), 11);
    EXPECT_EQ(b->read_int32(error), 22);
    // A read past the end returns 0 and sets the flag.
    EXPECT_EQ(b->read_int32(error), 0);
    EXPECT_EQ(error, 1);

    // The failed read did not block the buffer: content written afterwards is read from position 8
    // onwards.
    error = 0;
    b->write_int64(33);
    b->write_wstring(L"more text");
    EXPECT_EQ(b->read_int64(error), 33);
    std::wstring s;
    b->read_wstring(s, error);
    EXPECT_EQ(s, L"more text");
    EXPECT_EQ(error, 0);
}

TEST(blob, seeking)
{
    struct case_t
    {
        std::uint32_t position;
        bool accepted;
        std::uint32_t result;
    };
    // Content of 10 bytes in chunks of 4.
    constexpr case_t cases[] = {
        {0, true, 0}, {4, true, 4}, {10, true, 10}, {11, false, 3}, {blob::end_position, true, 10},
    };
    // Both positions start at 3. Position 11 is past the 10-byte size, so it is refused and both
    // stay at 3. Position 10 and end_position both land at the size.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        auto b = blob_of(bytes(10, 0xAB), 0, 4);
        ASSERT_TRUE(b->seek_write(3));
        ASSERT_TRUE(b->seek_read(3));
        EXPECT_EQ(b->seek_write(c.position), c.accepted);
        EXPECT_EQ(b->seek_read(c.position), c.accepted);
        EXPECT_EQ(b->write_position(), c.result);
        EXPECT_EQ(b->read_position(), c.result);
    }
}

TEST(blob, overwriting_keeps_the_size)
{
    auto b = blob_of({1, 2, 3, 4, 5, 6});
    ASSERT_TRUE(b->seek_write(1));
    // Inside the content the write replaces bytes 1 and 2, and the size stays 6.
    b->write_int16(0x0A0B);
    EXPECT_EQ(content_of(*b), (bytes{1, 0x0B, 0x0A, 4, 5, 6}));
    ASSERT_TRUE(b->seek_write(5));
    // Starting at 5, the second byte runs past the end, so the content grows by that one byte to
    // 7.
    b->write_int16(0x0C0D);
    EXPECT_EQ(content_of(*b), (bytes{1, 0x0B, 0x0A, 4, 5, 0x0D, 0x0C}));
}

TEST(blob, write_size_at_patches_the_count)
{
    struct case_t
    {
        std::uint32_t chunk;
        std::uint32_t lead; // bytes before the placeholder
        std::uint32_t block;
        std::int32_t swap;
    };
    // Chunk 4 with a lead of 2 makes the placeholder straddle a chunk end. A block of 0 patches a
    // count of zero, and swap 1 stores the count big-endian.
    constexpr case_t cases[] = {{8192, 0, 10, 0}, {8192, 3, 10, 1}, {4, 2, 10, 0}, {8192, 5, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE("chunk " + std::to_string(c.chunk) + " lead " + std::to_string(c.lead));
        auto b = blob::create(c.swap, c.chunk);
        const bytes lead(c.lead, 0xEE);
        b->write_bytes(lead.data(), c.lead);
        const std::uint32_t p = b->write_position();
        b->write_int32(0);
        const bytes block(c.block, 0x5A);
        b->write_bytes(block.data(), c.block);
        const std::uint32_t end = b->write_position();
        // Stores the number of bytes written after the 4-byte field at p, which is end - p - 4,
        // e.g. 10 for a block of 10. The write position goes back to end.
        b->write_size_at(p);
        EXPECT_EQ(b->write_position(), end);
        EXPECT_EQ(b->size(), end);
        bytes expected = lead;
        // Each block here is under 256 bytes, so its count fits in the low byte of the 4-byte
        // field.
        const auto n = static_cast<std::uint8_t>(c.block);
        const bytes count = c.swap ? bytes{0, 0, 0, n} : bytes{n, 0, 0, 0};
        expected.insert(expected.end(), count.begin(), count.end());
        expected.insert(expected.end(), block.begin(), block.end());
        EXPECT_EQ(hex(content_of(*b)), hex(expected));
    }
}

TEST(blob, differs)
{
    auto base = blob_of({1, 2, 3, 4, 5, 6, 7, 8, 9});
    struct case_t
    {
        const char* name;
        std::shared_ptr<blob> other;
        bool differs;
    };
    auto changed = blob_of({1, 2, 3, 4, 5, 6, 7, 8, 0});
    // Comparison treats a null blob as different and ignores the byte-order flag, but the same
    // bytes in 4-byte chunks still count as different.
    const case_t cases[] = {
        {"absent", nullptr, true},
        {"itself", base, false},
        {"same bytes", blob_of({1, 2, 3, 4, 5, 6, 7, 8, 9}), false},
        {"same bytes, other byte order flag", blob_of({1, 2, 3, 4, 5, 6, 7, 8, 9}, 1), false},
        {"same bytes, other chunk size", blob_of({1, 2, 3, 4, 5, 6, 7, 8, 9}, 0, 4), true},
        {"shorter", blob_of({1, 2, 3, 4, 5, 6, 7, 8}), true},
        {"last byte differs", changed, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(base->differs(c.other), c.differs);
    }
    // Five bytes in 2-byte chunks put the changed byte alone in the third chunk, so the last,
    // partly filled chunk is compared too.
    EXPECT_TRUE(blob_of({1, 2, 3, 4, 5}, 0, 2)->differs(blob_of({1, 2, 3, 4, 6}, 0, 2)));
    EXPECT_FALSE(blob::create()->differs(blob::create()));
}

TEST(blob, write_blob_appends_exactly_the_content)
{
    auto source = blob::create();
    const bytes first(100, 0x11), second(8092, 0x22);
    source->write_bytes(first.data(), 100);
    source->write_bytes(second.data(), 8092);
    ASSERT_EQ(source->size(), 8192u);
    ASSERT_EQ(source->chunk_count(), 2u); // an empty last chunk

    // The target uses 1000-byte chunks, unlike the source's 8192, so the bytes are copied
    // regardless of chunk layout. The source's empty last chunk adds nothing.
    auto target = blob_of({0xAA, 0xBB}, 0, 1000);
    target->write_blob(*source);
    EXPECT_EQ(target->size(), 8194u);
    bytes expected{0xAA, 0xBB};
    expected.insert(expected.end(), first.begin(), first.end());
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(content_of(*target), expected);

    // Appending a blob to itself doubles it.
    auto self = blob_of({1, 2, 3}, 0, 2);
    // Only the three bytes present when the call starts are copied, not the content as it grows.
    self->write_blob(*self);
    EXPECT_EQ(content_of(*self), (bytes{1, 2, 3, 1, 2, 3}));
}

TEST(blob, read_blob_copies_runs)
{
    struct case_t
    {
        std::uint32_t skip;
        std::uint32_t count;
        int error;
        std::uint32_t copied;
    };
    // 20 bytes in chunks of 3.
    constexpr case_t cases[] = {
        {0, 20, 0, 20}, {5, 10, 0, 10}, {5, 0, 0, 0}, {20, 0, 1, 0}, {15, 6, 1, 0}, {0, 21, 1, 0},
    };
    bytes content(20);
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<std::uint8_t>(i);
    for (const auto& c : cases) {
        SCOPED_TRACE("skip " + std::to_string(c.skip) + " count " + std::to_string(c.count));
        auto source = blob_of(content, 0, 3);
        ASSERT_TRUE(source->seek_read(c.skip));
        auto target = blob::create(0, 4);
        int error = 0;
        source->read_blob(*target, c.count, error);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(target->size(), c.copied);
        EXPECT_EQ(content_of(*target), bytes(content.begin() + c.skip, content.begin() + c.skip + c.copied));
        // A refused copy leaves the read position at skip.
        EXPECT_EQ(source->read_position(), c.skip + c.copied);
    }
}

TEST(blob, clone_is_an_independent_copy)
{
    // Big-endian with 5-byte chunks: the int64 is stored as bytes 01 to 08, followed by the text
    // with its count. The read position moves to 4 and the write position is set to 6.
    auto source = blob::create(1, 5);
    source->write_int64(0x0102030405060708LL);
    source->write_wstring(L"twelve bytes");
    int error = 0;
    source->read_int32(error);
    source->seek_write(6);

    auto copy = source->clone();
    EXPECT_FALSE(source->differs(copy));
    EXPECT_EQ(copy->swap_bytes(), 1);
    EXPECT_EQ(copy->chunk_size(), 5u);
    EXPECT_EQ(copy->read_position(), 4u);
    EXPECT_EQ(copy->write_position(), 6u);
    // The copy reads from its own position 4, and big-endian bytes 05 06 07 08 give 0x05060708.
    EXPECT_EQ(copy->read_int32(error), 0x05060708);

    // Overwriting bytes 6 and 7 of the copy keeps the sizes equal, and the source still reads
    // 0x0708 there.
    copy->write_int16(0x7777);
    EXPECT_TRUE(source->differs(copy));
    EXPECT_EQ(source->size(), copy->size());
    error = 0;
    source->seek_read(6);
    EXPECT_EQ(source->read_int16(error), 0x0708);
}

TEST(blob, creation_flags)
{
    struct case_t
    {
        std::int32_t swap;
        std::uint32_t chunk;
        std::int32_t stored_swap;
        std::uint32_t stored_chunk;
    };
    // A chunk size of 0 becomes default_chunk_size. Every fresh blob has one empty chunk.
    constexpr case_t cases[] = {{0, 8192, 0, 8192}, {1, 16, 1, 16}, {0, 0, 0, blob::default_chunk_size}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chunk);
        auto b = blob::create(c.swap, c.chunk);
        EXPECT_EQ(b->swap_bytes(), c.stored_swap);
        EXPECT_EQ(b->chunk_size(), c.stored_chunk);
        EXPECT_EQ(b->chunk_count(), 1u);
        EXPECT_EQ(b->size(), 0u);
        b->write_int32(5);
        int error = 0;
        EXPECT_EQ(b->read_int32(error), 5);
    }
}

} // namespace
