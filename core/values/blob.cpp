/*
 * Implements the chunked buffer. Writers make room with grow_for, copy in pieces split at chunk
 * ends, step positions with advance and raise the size through update_size. Readers check can_read
 * first, then copy with read_raw or an in-chunk fast path. Multi-byte numbers pass through
 * to_bytes and from_bytes, which reverse them when the stored order differs from this machine's.
 * Texts are an int32 count followed by UTF-8 bytes, converted by the text helpers on the way in
 * and out. clone, write_blob and read_blob move content between blobs chunk by chunk.
 */
#include "core/values/blob.h"

#include "core/values/date_time.h"
#include "core/text/text_utils.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace vemi::core {

namespace {

template <std::size_t N>
void reverse_bytes(std::uint8_t (&bytes)[N])
{
    std::reverse(bytes, bytes + N);
}

// Copies the value's bytes in machine order, then reverses them when the stored order differs;
// int32 1 on a little-endian machine with reverse set becomes the bytes 00 00 00 01.
template <typename T>
void to_bytes(T value, std::uint8_t (&bytes)[sizeof(T)], bool reverse)
{
    std::memcpy(bytes, &value, sizeof(T));
    if (reverse)
        reverse_bytes(bytes);
}

template <typename T>
T from_bytes(std::uint8_t (&bytes)[sizeof(T)], bool reverse)
{
    if (reverse)
        reverse_bytes(bytes);
    T value;
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}

std::string_view up_to_nul(std::string_view text)
{
    const auto nul = text.find('\0');
    return nul == std::string_view::npos ? text : text.substr(0, nul);
}

} // namespace

std::shared_ptr<blob> blob::create(std::int32_t swap_bytes, std::uint32_t chunk_size)
{
    return std::make_shared<blob>(private_tag{}, swap_bytes, chunk_size);
}

// swap_bytes is kept as 0 or 1, so clone passes on a normalised value. On a little-endian machine,
// swap 1 gives m_reverses true and swap 0 gives false. The first chunk is left uninitialised, and
// only bytes below the size count as content.
blob::blob(private_tag, std::int32_t swap_bytes, std::uint32_t chunk_size)
    : m_chunk_size(chunk_size ? chunk_size : default_chunk_size), m_swap_bytes(swap_bytes == 1 ? 1 : 0),
      // Stored order is little-endian unless swap bytes is 1.
      m_reverses((m_swap_bytes == 1) != (std::endian::native == std::endian::big))
{
    m_chunks.push_back(std::make_unique_for_overwrite<std::uint8_t[]>(m_chunk_size));
}

blob::~blob() = default;

bool blob::reverses() const
{
    return m_reverses;
}

std::shared_ptr<blob> blob::clone() const
{
    // Writing from the copy's start reproduces the content; the positions are set afterwards and
    // always lie within the copied size.
    auto copy = create(m_swap_bytes, m_chunk_size);
    copy->write_blob(*this);
    copy->seek_read(read_position());
    copy->seek_write(write_position());
    return copy;
}

bool blob::differs(const std::shared_ptr<const blob>& other) const
{
    if (!other)
        return true;
    if (other.get() == this)
        return false;
    // Equal content held in chunks of different sizes still counts as differing.
    if (other->m_size != m_size || other->m_chunk_size != m_chunk_size)
        return true;
    std::uint32_t left = m_size;
    for (std::size_t i = 0; left > 0; ++i) {
        if (i >= m_chunks.size() || i >= other->m_chunks.size())
            return true;
        // Only the first size bytes are compared. With size 10000 and chunk size 8192, that is
        // 8192 bytes of chunk 0, then 1808 of chunk 1; bytes after the size are ignored.
        const std::uint32_t n = std::min(m_chunk_size, left);
        if (std::memcmp(m_chunks[i].get(), other->m_chunks[i].get(), n) != 0)
            return true;
        left -= n;
    }
    return false;
}

bool blob::seek(std::uint32_t position, std::uint32_t& index, std::uint32_t& offset) const
{
    if (position == end_position)
        position = m_size;
    if (position > m_size)
        return false;
    // With chunk size 8192, position 10000 gives index 1, offset 1808. Position 8192 on a
    // one-chunk blob gives index 1, the end of the list.
    index = position / m_chunk_size;
    offset = position % m_chunk_size;
    return true;
}

void blob::advance(std::uint32_t n, std::uint32_t& index, std::uint32_t& offset) const
{
    // Callers keep n within the rest of the chunk, so the offset can reach the chunk size only
    // exactly, never pass it.
    offset += n;
    if (offset == m_chunk_size) {
        ++index;
        offset = 0;
    }
}

bool blob::seek_write(std::uint32_t position)
{
    return seek(position, m_write_index, m_write_offset);
}

bool blob::seek_read(std::uint32_t position)
{
    return seek(position, m_read_index, m_read_offset);
}

// Growth rule: with room = capacity - write position, nothing is added when
// count < room; otherwise (also when count equals room) ceil((count - room) /
// chunk size) chunks are appended, and at least one.  A write that ends
// exactly on a chunk end therefore always finds a fresh chunk behind it, except
// when it also ended exactly on the appended capacity; then the write position
// stands at the end of the list and the next write appends again.
void blob::grow_for(std::uint32_t count)
{
    const std::uint64_t capacity = std::uint64_t(m_chunks.size()) * m_chunk_size;
    const std::uint64_t room = capacity - write_position();
    if (count < room)
        return;
    // Example with chunk size 8192, one chunk and write position 8000: count 100 adds nothing,
    // count 192 fills the chunk exactly and adds one, and count 500 adds (308 + 8191) / 8192 = 1.
    std::uint64_t add = (count - room + m_chunk_size - 1) / m_chunk_size;
    if (add == 0)
        add = 1;
    for (; add > 0; --add)
        m_chunks.push_back(std::make_unique_for_overwrite<std::uint8_t[]>(m_chunk_size));
}

void blob::update_size()
{
    // Taking the maximum means overwriting earlier bytes after a seek never shrinks the content.
    m_size = std::max(m_size, write_position());
}

void blob::write_raw(const std::uint8_t* data, std::uint32_t count)
{
    // Growing first makes sure every chunk the loop reaches exists; the loop then splits the copy
    // at each chunk end.
    grow_for(count);
    while (count > 0) {
        const std::uint32_t n = std::min(count, m_chunk_size - m_write_offset);
        std::memcpy(m_chunks[m_write_index].get() + m_write_offset, data, n);
        data += n;
        count -= n;
        advance(n, m_write_index, m_write_offset);
    }
    update_size();
}

template <std::size_t N>
void blob::write_fixed(const std::uint8_t (&bytes)[N])
{
    // Fast path: the value fits in the current chunk without reaching its end,
    // so the growth rule adds nothing and the position stays in the chunk.
    if (m_write_index < m_chunks.size() && m_write_offset + N < m_chunk_size) {
        std::memcpy(m_chunks[m_write_index].get() + m_write_offset, bytes, N);
        m_write_offset += N;
        update_size();
        return;
    }
    write_raw(bytes, N);
}

void blob::write_bytes(const void* data, std::uint32_t count)
{
    write_raw(static_cast<const std::uint8_t*>(data), count);
}

template <typename T>
void blob::write_number_in_turn(T value)
{
    std::uint8_t bytes[sizeof(T)];
    to_bytes(value, bytes, reverses());
    write_fixed(bytes);
}

// Instantiated here for each type that the header's inline write_number and read_number fall back
// to.
template void blob::write_number_in_turn(std::int16_t);
template void blob::write_number_in_turn(std::int32_t);
template void blob::write_number_in_turn(std::int64_t);
template void blob::write_number_in_turn(float);
template void blob::write_number_in_turn(double);

void blob::write_string(std::string_view text, int mode)
{
    text = up_to_nul(text);
    if (mode == 1) {
        write_int32(static_cast<std::int32_t>(text.size()));
        write_raw(reinterpret_cast<const std::uint8_t*>(text.data()), static_cast<std::uint32_t>(text.size()));
        return;
    }
    // For modes other than 1, the count is the length of the converted UTF-8, which can differ
    // from the input's length.
    const std::string utf8 = ansi_to_utf8(text);
    write_int32(static_cast<std::int32_t>(utf8.size()));
    write_raw(reinterpret_cast<const std::uint8_t*>(utf8.data()), static_cast<std::uint32_t>(utf8.size()));
}

void blob::write_wstring(std::wstring_view text)
{
    const std::string utf8 = to_utf8(text);
    write_int32(static_cast<std::int32_t>(utf8.size()));
    write_raw(reinterpret_cast<const std::uint8_t*>(utf8.data()), static_cast<std::uint32_t>(utf8.size()));
}

void blob::write_date_time(const date_time& value)
{
    // Eight int32 values, 32 bytes in all, whatever the flags say; read_date_time reads them back
    // in the same order.
    write_int32(value.valid_flag());
    write_int32(value.time_valid_flag());
    // The accessors answer 0 for the parts the flags say are absent.
    write_int32(value.year());
    write_int32(value.month());
    write_int32(value.day());
    write_int32(value.hour());
    write_int32(value.minute());
    write_int32(value.second());
}

void blob::write_blob(const blob& other)
{
    // Taken first: `other` may be this blob.
    std::uint32_t left = other.m_size;
    // Each copy length follows the other blob's own chunk size, so the two chunk sizes may differ.
    // The bytes go to this blob's write position, not necessarily its end.
    for (std::size_t i = 0; left > 0 && i < other.m_chunks.size(); ++i) {
        const std::uint32_t n = std::min(other.m_chunk_size, left);
        write_raw(other.m_chunks[i].get(), n);
        left -= n;
    }
}

void blob::write_size_at(std::uint32_t position)
{
    const std::uint32_t here = write_position();
    if (!seek_write(position))
        return;
    // Example: a placeholder at 100 with write position 140 gets 140 - 104 = 36. A position beyond
    // the size writes nothing.
    write_int32(static_cast<std::int32_t>(here - (position + 4)));
    seek_write(here);
}

bool blob::can_read(std::uint32_t count, int& error) const
{
    if (error)
        return false;
    const std::uint32_t left = remaining();
    // With bytes remaining, a count of 0 succeeds; with nothing remaining, every count fails.
    if (left == 0 || left < count) {
        error = 1;
        return false;
    }
    return true;
}

void blob::read_raw(std::uint8_t* destination, std::uint32_t count)
{
    while (count > 0) {
        const std::uint32_t n = std::min(count, m_chunk_size - m_read_offset);
        // A null destination only moves the read position, which is how read_bytes skips bytes.
        if (destination) {
            std::memcpy(destination, m_chunks[m_read_index].get() + m_read_offset, n);
            destination += n;
        }
        count -= n;
        advance(n, m_read_index, m_read_offset);
    }
}

template <std::size_t N>
bool blob::read_fixed(std::uint8_t (&bytes)[N], int& error)
{
    if (!can_read(N, error))
        return false;
    // The comparison is strict, so a value ending exactly at the chunk end goes through read_raw,
    // whose advance moves on to the next chunk.
    if (m_read_offset + N < m_chunk_size) {
        std::memcpy(bytes, m_chunks[m_read_index].get() + m_read_offset, N);
        m_read_offset += N;
    } else {
        read_raw(bytes, N);
    }
    return true;
}

void blob::read_bytes(void* destination, std::uint32_t count, int& error)
{
    if (can_read(count, error))
        read_raw(static_cast<std::uint8_t*>(destination), count);
}

template <typename T>
T blob::read_number_in_turn(int& error)
{
    std::uint8_t bytes[sizeof(T)];
    return read_fixed(bytes, error) ? from_bytes<T>(bytes, reverses()) : T(0);
}

template std::int16_t blob::read_number_in_turn(int&);
template std::int32_t blob::read_number_in_turn(int&);
template std::int64_t blob::read_number_in_turn(int&);
template float blob::read_number_in_turn(int&);
template double blob::read_number_in_turn(int&);

bool blob::read_text(std::string_view& text, std::string& scratch, int& error)
{
    text = {};
    if (error)
        return false;
    // The count is taken unsigned: a negative one is refused as too long.
    const auto count = static_cast<std::uint32_t>(read_int32(error));
    if (error)
        return false;
    if (count > max_text_bytes) {
        error = 1;
        return false;
    }
    if (count == 0)
        return true;
    if (!can_read(count, error))
        return false;
    // Less-or-equal here: a text ending exactly at the chunk end is still taken in place. Chunks
    // are never moved, so the view points into memory the blob keeps until it is destroyed.
    if (m_read_offset + count <= m_chunk_size) {
        // In place: the text lies within the current chunk.
        text = {reinterpret_cast<const char*>(m_chunks[m_read_index].get() + m_read_offset), count};
        advance(count, m_read_index, m_read_offset);
    } else {
        // Across a chunk end the bytes are gathered into scratch and the view refers to it, so
        // callers keep scratch alive while they use text.
        scratch.resize(count);
        read_raw(reinterpret_cast<std::uint8_t*>(scratch.data()), count);
        text = scratch;
    }
    return true;
}

std::string blob::read_string(int& error)
{
    std::string scratch;
    std::string_view text;
    if (!read_text(text, scratch, error))
        return {};
    if (text.data() == scratch.data())
        return scratch;
    return std::string(text);
}

void blob::read_string_as_ansi(std::string& out, int mode, int& error)
{
    std::string scratch;
    std::string_view text;
    if (!read_text(text, scratch, error))
        return;
    if (mode == 1)
        out.assign(text);
    else
        utf8_to_ansi(text, out);
}

void blob::read_wstring(std::wstring& out, int& error)
{
    std::string scratch;
    std::string_view text;
    if (read_text(text, scratch, error))
        utf8_to_wide(text, out);
}

void blob::read_date_time(date_time& out, int& error)
{
    std::int32_t parts[8];
    for (auto& part : parts)
        part = read_int32(error);
    if (error || parts[0] != 1)
        return;
    // With time flag 0 only the date is set, and the hour, minute and second just read are
    // ignored.
    if (parts[1] != 0)
        out.set_date_and_time(parts[2], parts[3], parts[4], parts[5], parts[6], parts[7]);
    else
        out.set_date(parts[2], parts[3], parts[4]);
}

void blob::read_blob(blob& target, std::uint32_t count, int& error)
{
    // A count of 0 succeeds and copies nothing when bytes remain, and fails when nothing remains.
    if (!can_read(count, error))
        return;
    while (count > 0) {
        const std::uint32_t n = std::min(count, m_chunk_size - m_read_offset);
        // Index again each run: when target is this blob its chunk list grows.
        target.write_raw(m_chunks[m_read_index].get() + m_read_offset, n);
        count -= n;
        advance(n, m_read_index, m_read_offset);
    }
}

} // namespace vemi::core
