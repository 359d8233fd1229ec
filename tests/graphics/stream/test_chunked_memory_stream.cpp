/*
 * Tests of chunked_memory_stream, a byte stream kept in fixed chunks of 32 KiB. They cover writes
 * that cross chunk boundaries, reads that stop at the written size and leave the position invalid
 * (-1), and seeks and skips that may not go past that size. They also check writes with null data,
 * which store zeros without growing the stream. Each test builds its own stream, writes to it,
 * then positions it with seek, skip or rewind before reading.
 */
#include "dicom/codec/chunked_memory_stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace vemi::test {
namespace {

// Byte i is (i * 31 + seed) mod 256, so blocks written with different seeds differ; seed 2 starts
// 2, 33, 64.
std::vector<std::uint8_t> ramp(std::size_t count, int seed)
{
    std::vector<std::uint8_t> out(count);
    for (std::size_t i = 0; i < count; ++i)
        out[i] = static_cast<std::uint8_t>((i * 31 + static_cast<std::size_t>(seed)) & 0xFF);
    return out;
}

constexpr std::uint64_t chunk = chunked_memory_stream::chunk_size;

TEST(chunked_memory_stream, chunk_is_32_kib)
{
    EXPECT_EQ(chunk, 32768u);
}

TEST(chunked_memory_stream, writes_across_chunk_boundaries_read_back_whole)
{
    // Blocks of 8,192 and an odd size cross the boundaries at every offset.
    struct step
    {
        std::size_t block;
        std::size_t blocks;
    };
    // 8,192 x 9 is 73,728 bytes, ending inside the third chunk; 32,768 x 2 ends exactly on a
    // boundary; 40,000 one-byte writes cross the first boundary a byte at a time.
    for (const step s : {step{8192, 9}, step{5000, 20}, step{32768, 2}, step{1, 40000}}) {
        chunked_memory_stream stream;
        std::vector<std::uint8_t> all;
        for (std::size_t b = 0; b < s.blocks; ++b) {
            const auto data = ramp(s.block, static_cast<int>(b));
            EXPECT_EQ(stream.write(data.data(), data.size()), data.size());
            all.insert(all.end(), data.begin(), data.end());
        }
        ASSERT_EQ(stream.size(), all.size());
        // Data ending exactly on a boundary has its next chunk already.
        EXPECT_EQ(stream.chunk_count(), all.size() / chunk + 1) << s.block;
        // rewind returns the number of bytes held, here the total written.
        EXPECT_EQ(stream.rewind(), all.size());
        std::vector<std::uint8_t> back(all.size());
        EXPECT_EQ(stream.read(back.data(), back.size()), static_cast<std::int64_t>(back.size()));
        EXPECT_EQ(back, all) << s.block;
    }
}

TEST(chunked_memory_stream, short_read_invalidates_the_position)
{
    chunked_memory_stream stream;
    const auto data = ramp(chunk + 100, 3);
    stream.write(data.data(), data.size());
    // Starting 10 bytes before the first boundary of chunk + 100 bytes leaves 110 readable, so the
    // 200-byte read returns 110.
    ASSERT_TRUE(stream.seek(chunk - 10));
    std::vector<std::uint8_t> back(200);
    EXPECT_EQ(stream.read(back.data(), 200), 110);
    EXPECT_TRUE(std::equal(back.begin(), back.begin() + 110, data.begin() + (chunk - 10)));
    EXPECT_EQ(stream.position(), -1);
    EXPECT_EQ(stream.read(back.data(), 1), -1);
    // A skip from an invalid position counts from 0.
    EXPECT_EQ(stream.skip(5), 5);
    EXPECT_EQ(stream.position(), 5);
    // At the end exactly: 0 bytes and invalid.
    ASSERT_TRUE(stream.seek(stream.size()));
    EXPECT_EQ(stream.read(back.data(), 1), 0);
    EXPECT_EQ(stream.position(), -1);
}

TEST(chunked_memory_stream, seek_past_the_received_bytes_fails_and_adds_nothing)
{
    chunked_memory_stream stream;
    const auto data = ramp(1000, 1);
    stream.write(data.data(), data.size());
    // With 1,000 bytes and position 400, a skip of 601 would reach 1,001 and a skip of -401 would
    // reach -1. Both fail and keep 400; a skip of 600 lands exactly on the size, which is allowed.
    ASSERT_TRUE(stream.seek(400));
    EXPECT_FALSE(stream.seek(1001));
    EXPECT_FALSE(stream.seek(5 * chunk));
    EXPECT_EQ(stream.size(), 1000u);
    EXPECT_EQ(stream.chunk_count(), 1u);
    EXPECT_EQ(stream.position(), 400);
    EXPECT_EQ(stream.skip(601), -1);
    EXPECT_EQ(stream.skip(-401), -1);
    EXPECT_EQ(stream.position(), 400);
    EXPECT_EQ(stream.skip(600), 600);
    EXPECT_EQ(stream.skip(-1000), -1000);
    EXPECT_EQ(stream.position(), 0);
    EXPECT_TRUE(stream.seek(1000));
}

TEST(chunked_memory_stream, null_data_writes_zeros_and_overwrites_keep_the_size)
{
    chunked_memory_stream stream;
    const auto data = ramp(chunk * 2, 9);
    stream.write(data.data(), data.size());
    // The four zero bytes run from chunk - 2 to chunk + 1, so the null write straddles the first
    // boundary.
    ASSERT_TRUE(stream.seek(chunk - 2));
    stream.write(nullptr, 4);
    EXPECT_EQ(stream.size(), data.size());
    stream.rewind();
    std::vector<std::uint8_t> back(data.size());
    ASSERT_EQ(stream.read(back.data(), back.size()), static_cast<std::int64_t>(back.size()));
    for (std::size_t i = 0; i < back.size(); ++i) {
        const bool zeroed = i >= chunk - 2 && i < chunk + 2;
        ASSERT_EQ(back[i], zeroed ? 0 : data[i]) << i;
    }
}

TEST(chunked_memory_stream, empty_stream_has_no_position)
{
    // Nothing written: rewind reports 0, there is no valid position, a read fails with -1 and any
    // seek beyond 0 is refused.
    chunked_memory_stream stream;
    std::uint8_t byte = 0;
    EXPECT_EQ(stream.rewind(), 0u);
    EXPECT_EQ(stream.position(), -1);
    EXPECT_EQ(stream.read(&byte, 1), -1);
    EXPECT_FALSE(stream.seek(1));
}

} // namespace
} // namespace vemi::test
