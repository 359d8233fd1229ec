#pragma once

// A growable byte stream in memory made of fixed chunks, so that appending
// never moves earlier data: the code stream of a streamed image is assembled
// in it from its part files, then read by OpenJPEG.  Not thread-safe.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace vemi {

class chunked_memory_stream
{
public:
    static constexpr std::size_t chunk_size = 0x8000;

    chunked_memory_stream() = default;
    chunked_memory_stream(const chunked_memory_stream&) = delete;
    chunked_memory_stream& operator=(const chunked_memory_stream&) = delete;

    // Writes `count` bytes from `data` (zeros when null) at the position and
    // moves past them, allocating chunks as needed (also the next one when
    // the data ends exactly at a chunk boundary).  Without a valid position
    // the bytes go to the end.  Returns `count`.
    std::uint64_t write(const std::uint8_t* data, std::uint64_t count);
    // Copies up to `count` bytes from the position.  Returns the number
    // copied; when fewer than `count` remain it copies what remains (0 at the
    // end) and the position becomes invalid.  -1 when the position is invalid.
    std::int64_t read(std::uint8_t* out, std::uint64_t count);
    // Moves the position by `delta` (from 0 when the position is invalid).
    // Returns `delta`, or -1 when the target lies before 0 or past the end.
    std::int64_t skip(std::int64_t delta);
    // Moves the position to `offset`.  False, leaving the position, when
    // `offset` lies past the received bytes (they are never zero-filled).
    bool seek(std::uint64_t offset);
    // Back to 0 (invalid without any chunk); returns the size.
    std::uint64_t rewind();

    // The end of the written data.
    std::uint64_t size() const { return m_size; }
    // The position, or -1 when it is invalid.
    std::int64_t position() const;
    std::size_t chunk_count() const { return m_chunks.size(); }

private:
    std::uint8_t* chunk_at(std::int64_t index);

    std::vector<std::unique_ptr<std::uint8_t[]>> m_chunks;
    std::uint64_t m_size = 0;
    std::uint64_t m_offset = 0; // inside the current chunk
    std::int64_t m_index = -1;  // current chunk; -1: no valid position
};

} // namespace vemi
