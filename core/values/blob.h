#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vemi::core {

class date_time;

// The binary serialisation buffer behind every binary persistent form.
//
// Content is kept in fixed-size chunks that are never moved once allocated;
// the blob grows by appending chunks.  A write position and an independent read
// position walk the content; writers overwrite at the write position and
// extend the size, readers consume at the read position.
//
// Byte layout of the value forms (all multi-byte values least significant byte
// first, or reversed when the blob was created with swap bytes 1; single bytes
// are never swapped):
//   byte 1, int16 2, int32 4, int64 8, float 4, double 8 bytes;
//   text: int32 byte count N, then N bytes of UTF-8, no terminating zero;
//   date and time: eight int32 (valid flag, time flag, year, month, day,
//   hour, minute, second);
//   block: the raw content of another blob, without prefix.
//
// Readers take the caller's error flag (0 = no error).  Any failed read sets
// it to 1; once set, every later read with it does nothing and yields 0, an
// empty text or an unchanged target.  Readers never clear it.
//
// Not thread-safe: one thread uses a blob at a time.
class blob : public std::enable_shared_from_this<blob>
{
    struct private_tag
    {
    };

public:
    static constexpr std::uint32_t default_chunk_size = 8192;
    // The longest text a reader accepts, in UTF-8 bytes.
    static constexpr std::uint32_t max_text_bytes = 1048576;
    // Passed to seek_write / seek_read: the end of the content.
    static constexpr std::uint32_t end_position = 0xFFFFFFFFu;

    // A new empty blob with one chunk.  swap_bytes 1 stores every multi-byte
    // value big-endian; any other value little-endian.  A chunk size of 0 is
    // taken as the default chunk size (chunks without room cannot hold data).
    static std::shared_ptr<blob> create(std::int32_t swap_bytes = 0, std::uint32_t chunk_size = default_chunk_size);

    // Use create(); the constructor is public only for std::make_shared.
    blob(private_tag, std::int32_t swap_bytes, std::uint32_t chunk_size);
    virtual ~blob();

    blob(const blob&) = delete;
    blob& operator=(const blob&) = delete;

    // An independent copy: same swap bytes, chunk size, content and positions.
    std::shared_ptr<blob> clone() const;

    // False when `other` is this blob or holds the same content in chunks of
    // the same size; true otherwise (also when `other` is empty).
    bool differs(const std::shared_ptr<const blob>& other) const;

    std::uint32_t size() const { return m_size; }
    std::uint32_t chunk_size() const { return m_chunk_size; }
    std::int32_t swap_bytes() const { return m_swap_bytes; }
    std::uint32_t write_position() const { return m_write_index * m_chunk_size + m_write_offset; }
    std::uint32_t read_position() const { return m_read_index * m_chunk_size + m_read_offset; }
    // Content bytes between the read position and the end.
    std::uint32_t remaining() const { return m_size - read_position(); }

    // The chunks in order, each of chunk_size() bytes capacity.  Only the first
    // size() bytes of their concatenation are content: copy out min(capacity,
    // bytes still to copy) from each.
    std::size_t chunk_count() const { return m_chunks.size(); }
    std::span<const std::uint8_t> chunk(std::size_t index) const
    {
        return {m_chunks[index].get(), m_chunk_size};
    }

    // end_position means size(); a position beyond size() answers false and
    // leaves the position unchanged.
    bool seek_write(std::uint32_t position);
    bool seek_read(std::uint32_t position);

    // ---- writers: at the write position, overwriting, extending the size ----
    void write_bytes(const void* data, std::uint32_t count);
    // The numbers' writers and readers copy a value that lies within one chunk
    // in this machine's order here, inline, and leave the rest (a chunk's end,
    // bytes to swap, a read that fails) to the .cpp.
    void write_int16(std::int32_t value) { write_number(static_cast<std::int16_t>(value & 0xFFFF)); } // the low 16 bits
    void write_int32(std::int32_t value) { write_number(value); }
    void write_int64(std::int64_t value) { write_number(value); }
    void write_float(float value) { write_number(value); }
    void write_double(double value) { write_number(value); }
    // mode 1: the bytes are UTF-8 already and written as they are; any other
    // mode converts from the ANSI code page.  The text ends at its first NUL.
    void write_string(std::string_view text, int mode);
    // Written as UTF-8, up to the first NUL character.
    void write_wstring(std::wstring_view text);
    void write_date_time(const date_time& value);
    // Appends the content of `other` (no count prefix).
    void write_blob(const blob& other);
    // Patches an int32 placeholder at `position` with the number of bytes
    // between position + 4 and the write position, then returns the write
    // position to where it was.
    void write_size_at(std::uint32_t position);

    // ---- readers: at the read position, see the class comment for `error` ----
    // Copies `count` bytes into `destination`, or skips them when it is null.
    // Fails when nothing remains (also for a count of 0) or fewer than `count`
    // bytes remain.
    void read_bytes(void* destination, std::uint32_t count, int& error);
    std::int16_t read_int16(int& error) { return read_number<std::int16_t>(error); }
    std::int32_t read_int32(int& error) { return read_number<std::int32_t>(error); }
    std::int64_t read_int64(int& error) { return read_number<std::int64_t>(error); }
    float read_float(int& error) { return read_number<float>(error); }
    double read_double(int& error) { return read_number<double>(error); }
    // The raw UTF-8 bytes.  A count above max_text_bytes fails after the four
    // count bytes were consumed.
    std::string read_string(int& error);
    // mode 1 stores the bytes as they are, any other mode converts them to the
    // ANSI code page.  `out` is assigned only when the read succeeded.
    void read_string_as_ansi(std::string& out, int mode, int& error);
    // `out` is assigned only when the read succeeded.
    void read_wstring(std::wstring& out, int& error);
    // Consumes 32 bytes.  `out` is set only when all of them were read and the
    // valid flag read is exactly 1: with a time flag other than 0 to date and
    // time, else to the date alone.
    void read_date_time(date_time& out, int& error);
    // Copies `count` bytes from the read position to the target's write
    // position.  Fails as read_bytes does.
    void read_blob(blob& target, std::uint32_t count, int& error);

private:
    // Makes room for `count` bytes at the write position (see the growth rule
    // in the .cpp).
    void grow_for(std::uint32_t count);
    // Moves one position (chunk index and offset) to `position`, end_position
    // meaning the size; false, with nothing moved, beyond the size.
    bool seek(std::uint32_t position, std::uint32_t& index, std::uint32_t& offset) const;
    // Moves one position `n` bytes on within its chunk, to the next chunk's
    // start when it reaches the chunk's end.
    void advance(std::uint32_t n, std::uint32_t& index, std::uint32_t& offset) const;
    void write_raw(const std::uint8_t* data, std::uint32_t count);
    template <std::size_t N>
    void write_fixed(const std::uint8_t (&bytes)[N]);
    // Checks the error flag and the bytes left; sets the flag on failure.
    bool can_read(std::uint32_t count, int& error) const;
    // Copies without checking; the caller made sure `count` bytes remain.
    void read_raw(std::uint8_t* destination, std::uint32_t count);
    template <std::size_t N>
    bool read_fixed(std::uint8_t (&bytes)[N], int& error);
    template <typename T>
    void write_number(T value)
    {
        // Within the chunk without reaching its end: the growth rule adds
        // nothing and the position stays in the chunk.
        if (!m_reverses && m_write_index < m_chunks.size() && m_write_offset + sizeof(T) < m_chunk_size) {
            std::memcpy(m_chunks[m_write_index].get() + m_write_offset, &value, sizeof(T));
            m_write_offset += sizeof(T);
            if (write_position() > m_size)
                m_size = write_position();
            return;
        }
        write_number_in_turn(value);
    }
    template <typename T>
    T read_number(int& error)
    {
        if (!m_reverses && !error && m_read_offset + sizeof(T) < m_chunk_size && remaining() >= sizeof(T)) {
            T value;
            std::memcpy(&value, m_chunks[m_read_index].get() + m_read_offset, sizeof(T));
            m_read_offset += sizeof(T);
            return value;
        }
        return read_number_in_turn<T>(error);
    }
    // The same, for every case: across chunks, swapped, failing.
    template <typename T>
    void write_number_in_turn(T value);
    template <typename T>
    T read_number_in_turn(int& error);
    // Reads a text into a view of the chunk (when it lies within one) or of
    // `scratch`; false when the read failed.
    bool read_text(std::string_view& text, std::string& scratch, int& error);
    void update_size();

    // Whether multi-byte values are stored reversed from this machine's order.
    bool reverses() const;

    const std::uint32_t m_chunk_size;
    std::vector<std::unique_ptr<std::uint8_t[]>> m_chunks;
    // Positions as chunk index and offset within it; the offset is always below
    // the chunk size.  An index equal to the chunk count stands at the end of
    // the list; the next write appends chunks first.
    std::uint32_t m_write_index = 0;
    std::uint32_t m_write_offset = 0;
    std::uint32_t m_read_index = 0;
    std::uint32_t m_read_offset = 0;
    std::uint32_t m_size = 0;
    const std::int32_t m_swap_bytes;
    // Whether multi-byte values are stored reversed from this machine's order.
    const bool m_reverses;
};

} // namespace vemi::core
