#pragma once

// A growable in-memory byte stream for the JPEG 2000 engines: the compressed
// bytes of one frame on the way into or out of OpenJPEG.  One object per
// frame and per thread; not thread-safe.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vemi {

class j2k_memory_stream
{
public:
    // Chunk size in which the stream grows (bytes).
    static constexpr std::size_t chunk_size = 8192;

    // An output stream, empty and growing.
    j2k_memory_stream() = default;
    // An input stream over a copy of `bytes`: it never grows by a seek.
    explicit j2k_memory_stream(std::span<const std::uint8_t> bytes);

    // Copies up to `count` bytes from the position.  Returns the number
    // copied, or -1 when the position is already past the end; a short read
    // leaves the position past the end.
    std::int64_t read(std::uint8_t* out, std::size_t count);
    // Writes at the position, growing the stream; returns `count`.
    std::size_t write(const std::uint8_t* data, std::size_t count);
    // Moves the position by `delta` (from 0 when past the end); returns delta.
    std::int64_t skip(std::int64_t delta);
    // Moves the position to `offset`.  An output stream is first extended
    // with zero bytes when the offset lies beyond its end; on an input stream
    // such a seek fails and leaves the position.
    bool seek(std::uint64_t offset);

    std::uint64_t size() const { return m_size; }
    std::uint64_t position() const { return m_position; }
    bool past_end() const { return m_past_end; }
    // The bytes written so far, from the start.
    std::span<const std::uint8_t> bytes() const { return {m_bytes.data(), static_cast<std::size_t>(m_size)}; }

private:
    void reserve_for(std::uint64_t end);

    std::vector<std::uint8_t> m_bytes; // capacity grows in whole chunks
    std::uint64_t m_size = 0;
    std::uint64_t m_position = 0;
    bool m_past_end = false;
    bool m_input = false;
};

} // namespace vemi
