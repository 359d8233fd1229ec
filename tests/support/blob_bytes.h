#pragma once

#include "core/values/blob.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// Test helpers between blobs and plain byte vectors.
namespace vemi::test {

using bytes = std::vector<std::uint8_t>;

// The content copied out chunk by chunk, as a file writer does.
inline bytes content_of(const core::blob& b)
{
    bytes out;
    std::uint32_t left = b.size();
    for (std::size_t i = 0; i < b.chunk_count() && left > 0; ++i) {
        const auto chunk = b.chunk(i);
        const auto n = std::min<std::uint32_t>(static_cast<std::uint32_t>(chunk.size()), left);
        out.insert(out.end(), chunk.begin(), chunk.begin() + n);
        left -= n;
    }
    return out;
}

// A blob holding exactly `content`, read position at its start.
inline std::shared_ptr<core::blob> blob_of(const bytes& content, std::int32_t swap = 0,
                                           std::uint32_t chunk_size = core::blob::default_chunk_size)
{
    auto b = core::blob::create(swap, chunk_size);
    b->write_bytes(content.data(), static_cast<std::uint32_t>(content.size()));
    return b;
}

// The bytes as "34 12 " for failure messages: two upper-case hex digits and a
// space each.
inline std::string hex(const bytes& b)
{
    std::string s;
    char buf[4];
    for (auto v : b) {
        std::snprintf(buf, sizeof buf, "%02X ", v);
        s += buf;
    }
    return s;
}

} // namespace vemi::test
