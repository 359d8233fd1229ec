// The in-memory stream behind the JPEG 2000 engines: a table of operations
// with the position, size and result each must give.

#include "dicom/codec/j2k_memory_stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace vemi {
namespace {

enum class op
{
    read,
    write,
    skip,
    seek
};

struct step
{
    op what;
    std::int64_t argument; // count, delta or offset
    std::int64_t result;   // bytes read (-1 past the end), written, skipped; 1 for a seek
    std::uint64_t position;
    std::uint64_t size;
};

TEST(j2k_memory_stream, operations)
{
    constexpr step steps[] = {
        {op::write, 10, 10, 10, 10},
        {op::seek, 4, 1, 4, 10},
        {op::read, 4, 4, 8, 10},
        {op::read, 5, 2, 10, 10},  // short read: the rest, then past the end
        {op::read, 1, -1, 10, 10}, // already past the end
        {op::skip, 3, 3, 3, 10},   // from 0 when past the end
        {op::skip, -2, -2, 1, 10},
        {op::seek, 20, 1, 20, 20}, // beyond the end: zero-filled
        {op::write, 8193, 8193, 8213, 8213},
        {op::seek, 0, 1, 0, 8213},
        {op::read, 8213, 8213, 8213, 8213},
    };
    j2k_memory_stream stream;
    std::vector<std::uint8_t> data(9000);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i * 7 + 1);
    std::vector<std::uint8_t> out(9000);
    int n = 0;
    for (const step& s : steps) {
        std::int64_t result = 0;
        switch (s.what) {
        case op::read: result = stream.read(out.data(), static_cast<std::size_t>(s.argument)); break;
        case op::write: result = static_cast<std::int64_t>(stream.write(data.data(), static_cast<std::size_t>(s.argument))); break;
        case op::skip: result = stream.skip(s.argument); break;
        case op::seek: result = stream.seek(static_cast<std::uint64_t>(s.argument)) ? 1 : 0; break;
        }
        EXPECT_EQ(result, s.result) << "step " << n;
        EXPECT_EQ(stream.position(), s.position) << "step " << n;
        EXPECT_EQ(stream.size(), s.size) << "step " << n;
        ++n;
    }
    // The last read returned the whole stream: the first write's bytes, the
    // zeros of the extending seek, then the second write.
    const auto bytes = stream.bytes();
    ASSERT_EQ(bytes.size(), 8213u);
    EXPECT_EQ(bytes[3], data[3]);
    EXPECT_EQ(bytes[12], 0);
    EXPECT_EQ(bytes[19], 0);
    EXPECT_EQ(bytes[20], data[0]);
    EXPECT_EQ(bytes[8212], data[8192]);
    EXPECT_EQ(out[20], data[0]);
}

// An input stream holds the received bytes only: a seek past them fails and
// neither moves the position nor invents zero bytes.
TEST(j2k_memory_stream, input_seek_past_the_end_fails)
{
    const std::vector<std::uint8_t> received{1, 2, 3, 4, 5, 6};
    j2k_memory_stream stream(received);
    EXPECT_TRUE(stream.seek(6));
    EXPECT_TRUE(stream.seek(2));
    EXPECT_FALSE(stream.seek(7));
    EXPECT_FALSE(stream.seek(std::uint64_t{1} << 40));
    EXPECT_EQ(stream.position(), 2u);
    EXPECT_EQ(stream.size(), 6u);
    std::uint8_t out[8]{};
    EXPECT_EQ(stream.read(out, sizeof out), 4);
    EXPECT_EQ(out[0], 3);
}

} // namespace
} // namespace vemi
