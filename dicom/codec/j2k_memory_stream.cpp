/*
 * An in-memory byte stream with one position over a vector that grows in 8192-byte chunks; reads,
 * writes, skips and seeks all move that position. A read that comes up short sets a past-end flag,
 * after which the next read returns -1, the next write appends at the end of the data and the next
 * skip counts from 0. The input constructor fills the buffer by an ordinary write and then
 * rewinds, so input and output streams share one storage path.
 */
#include "dicom/codec/j2k_memory_stream.h"

#include <algorithm>
#include <cstring>

namespace vemi {

j2k_memory_stream::j2k_memory_stream(std::span<const std::uint8_t> bytes)
{
    write(bytes.data(), bytes.size());
    // The write left the position at the end; reads must start at byte 0, and the input flag stops
    // any later seek from extending the data.
    m_position = 0;
    m_input = true;
}

void j2k_memory_stream::reserve_for(std::uint64_t end)
{
    if (end <= m_bytes.size())
        return;
    // Rounds up to whole chunks but at least doubles: with 16384 bytes held and end 16385, three
    // chunks give 24576, so the buffer becomes 32768.
    const std::uint64_t chunks = (end + chunk_size - 1) / chunk_size;
    m_bytes.resize(static_cast<std::size_t>(std::max<std::uint64_t>(chunks * chunk_size, m_bytes.size() * 2)));
}

std::int64_t j2k_memory_stream::read(std::uint8_t* out, std::size_t count)
{
    if (m_past_end || m_position >= m_size) {
        m_past_end = true;
        return -1;
    }
    const std::uint64_t available = m_size - m_position;
    const std::size_t copied = static_cast<std::size_t>(std::min<std::uint64_t>(available, count));
    std::memcpy(out, m_bytes.data() + m_position, copied);
    m_position += copied;
    // Past-end makes the next read return -1, which the library's callbacks take as the end of the
    // stream.
    if (copied < count)
        m_past_end = true;
    return static_cast<std::int64_t>(copied);
}

std::size_t j2k_memory_stream::write(const std::uint8_t* data, std::size_t count)
{
    // A write after a short or failed read goes to the end of the data, not to a position a skip
    // may have left beyond it.
    if (m_past_end) {
        m_position = m_size;
        m_past_end = false;
    }
    reserve_for(m_position + count);
    if (count)
        std::memcpy(m_bytes.data() + m_position, data, count);
    m_position += count;
    m_size = std::max(m_size, m_position);
    return count;
}

std::int64_t j2k_memory_stream::skip(std::int64_t delta)
{
    // Counting from 0 once past the end; the result is clamped at 0 below, while the requested
    // delta is returned unchanged.
    const std::int64_t from = m_past_end ? 0 : static_cast<std::int64_t>(m_position);
    m_past_end = false;
    const std::int64_t to = std::max<std::int64_t>(0, from + delta);
    m_position = static_cast<std::uint64_t>(to);
    return delta;
}

bool j2k_memory_stream::seek(std::uint64_t offset)
{
    if (offset > m_size) {
        if (m_input)
            return false;
        reserve_for(offset);
        // The gap between the old end and the new offset reads as zero bytes.
        std::fill(m_bytes.begin() + static_cast<std::ptrdiff_t>(m_size),
                  m_bytes.begin() + static_cast<std::ptrdiff_t>(offset), std::uint8_t{0});
        m_size = offset;
    }
    m_position = offset;
    m_past_end = false;
    return true;
}

} // namespace vemi
