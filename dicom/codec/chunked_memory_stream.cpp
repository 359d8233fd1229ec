/*
 * Implements the chunk stream: a position is a chunk index plus an offset in it, and m_size marks
 * the end of written data. Only write allocates chunks, through chunk_at; read, skip and seek move
 * within the written bytes, so they never need a chunk that is missing.
 */
#include "dicom/codec/chunked_memory_stream.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

namespace vemi {

std::int64_t chunked_memory_stream::position() const
{
    if (m_index < 0)
        return -1;
    // Example: index 2, offset 100 give 2 * 32768 + 100 = 65636.
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(m_index) * chunk_size + m_offset);
}

std::uint8_t* chunked_memory_stream::chunk_at(std::int64_t index)
{
    // Chunks are only appended, never freed or moved, so earlier bytes keep their address.
    while (m_chunks.size() <= static_cast<std::uint64_t>(index))
        m_chunks.emplace_back(new std::uint8_t[chunk_size]);
    return m_chunks[static_cast<std::size_t>(index)].get();
}

std::uint64_t chunked_memory_stream::write(const std::uint8_t* data, std::uint64_t count)
{
    if (m_chunks.empty()) {
        chunk_at(0);
        m_index = 0;
        m_offset = 0;
    } else if (m_index < 0) {
        // After a short read the position is invalid; writing resumes at the end.
        seek(m_size);
    }
    std::uint64_t done = 0;
    while (done < count) {
        std::uint8_t* chunk = chunk_at(m_index);
        const std::uint64_t n = std::min<std::uint64_t>(count - done, chunk_size - m_offset);
        if (data)
            std::memcpy(chunk + m_offset, data + done, static_cast<std::size_t>(n));
        else
            std::memset(chunk + m_offset, 0, static_cast<std::size_t>(n));
        done += n;
        m_offset += n;
        // Allocating the next chunk at an exact boundary keeps the position on an existing chunk:
        // 32768 bytes written to an empty stream leave index 1, offset 0, with chunk 1 allocated.
        if (m_offset == chunk_size) {
            ++m_index;
            m_offset = 0;
            chunk_at(m_index);
        }
    }
    // A write after a backward seek may end inside older data, so the size only grows.
    m_size = std::max<std::uint64_t>(m_size, static_cast<std::uint64_t>(position()));
    return count;
}

std::int64_t chunked_memory_stream::read(std::uint8_t* out, std::uint64_t count)
{
    const std::int64_t at = position();
    if (at < 0)
        return -1;
    const std::uint64_t left = m_size - static_cast<std::uint64_t>(at);
    const bool short_read = count > left;
    // Example: size 100, position 90, count 20 copies 10 bytes and then invalidates the position.
    const std::uint64_t wanted = short_read ? left : count;
    std::uint64_t done = 0;
    while (done < wanted) {
        const std::uint64_t n = std::min<std::uint64_t>(wanted - done, chunk_size - m_offset);
        std::memcpy(out + done, m_chunks[static_cast<std::size_t>(m_index)].get() + m_offset,
                    static_cast<std::size_t>(n));
        done += n;
        m_offset += n;
        if (m_offset == chunk_size) {
            ++m_index;
            m_offset = 0;
        }
    }
    if (short_read) {
        m_index = -1;
        m_offset = 0;
    }
    return static_cast<std::int64_t>(done);
}

std::int64_t chunked_memory_stream::skip(std::int64_t delta)
{
    const std::int64_t from = std::max<std::int64_t>(position(), 0);
    if ((delta < 0 && -delta > from) || (delta > 0 && delta > INT64_MAX - from) || !seek(static_cast<std::uint64_t>(from + delta)))
        return -1;
    return delta;
}

bool chunked_memory_stream::seek(std::uint64_t offset)
{
    // With no chunk only offset 0 succeeds, and the position stays invalid; an offset equal to the
    // size is allowed.
    if (offset > m_size || m_chunks.empty())
        return offset == 0 && m_chunks.empty();
    m_index = static_cast<std::int64_t>(offset / chunk_size);
    m_offset = offset - static_cast<std::uint64_t>(m_index) * chunk_size;
    return true;
}

std::uint64_t chunked_memory_stream::rewind()
{
    m_offset = 0;
    m_index = m_chunks.empty() ? -1 : 0;
    return m_size;
}

} // namespace vemi
