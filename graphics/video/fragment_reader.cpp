/*
 * Maps one joined stream onto ranges of a single open file, found either by walking 8-byte item
 * headers or from a given list. Each fragment records where its value sits in the file and where
 * it starts in the stream. read finds the fragment holding the current position by binary search
 * and may cross several fragments in one call. seek only moves the position.
 */
#include "graphics/video/fragment_reader.h"

#include <algorithm>

namespace vemi::graphics::video {

namespace {

// Little-endian 32-bit value.
std::uint32_t little32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

bool seek_file(std::FILE* file, std::uint64_t offset)
{
    return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
}

} // namespace

fragment_reader::~fragment_reader()
{
    close();
}

bool fragment_reader::open_file(const std::string& utf8_path, std::uint64_t* size)
{
    m_file = std::fopen(utf8_path.c_str(), "rb");
    if (!m_file)
        return false;
    if (fseeko(m_file, 0, SEEK_END) != 0) {
        close();
        return false;
    }
    *size = static_cast<std::uint64_t>(ftello(m_file));
    return true;
}

bool fragment_reader::open(const std::string& utf8_path, std::uint64_t first, std::uint64_t end)
{
    close();
    // first must leave room for the 8-byte header that precedes it.
    if (first < 8 || end <= first)
        return false;
    std::uint64_t file_size = 0;
    if (!open_file(utf8_path, &file_size))
        return false;
    end = std::min(end, file_size);
    // Every fragment is an item (FFFE,E000) with a 32-bit length.
    std::uint64_t header = first - 8;
    // The walk ends quietly at an unreadable header or another tag. Example: first 100 with items
    // of 10 and 20 bytes gives fragments (100, 10, 0) and (118, 20, 10) and a stream size of 30.
    while (header + 8 <= end) {
        std::uint8_t bytes[8];
        if (!seek_file(m_file, header) || std::fread(bytes, 1, 8, m_file) != 8)
            break;
        const std::uint32_t tag = little32(bytes);
        if (tag != 0xE000FFFEu)
            break;
        const std::uint64_t length = little32(bytes + 4);
        // An undefined length, or a value running past the file, fails the whole open instead of
        // ending the list.
        if (length == 0xFFFFFFFFu || header + 8 + length > file_size) {
            close();
            return false;
        }
        // Empty fragments add no entry and no bytes, so the first entry always starts at stream
        // offset 0, which read relies on.
        if (length > 0)
            m_fragments.push_back({header + 8, length, m_size});
        m_size += length;
        header += 8 + length;
    }
    if (m_fragments.empty()) {
        close();
        return false;
    }
    m_position = 0;
    return true;
}

bool fragment_reader::open(const std::string& utf8_path,
                           const std::vector<std::pair<std::uint64_t, std::uint64_t>>& fragments)
{
    close();
    std::uint64_t file_size = 0;
    if (!open_file(utf8_path, &file_size))
        return false;
    for (const auto& [offset, length] : fragments) {
        // Comparing against file_size - offset, once offset is known to be in range, keeps a large
        // length from wrapping the sum.
        if (offset > file_size || length > file_size - offset) {
            close();
            return false;
        }
        if (length > 0)
            m_fragments.push_back({offset, length, m_size});
        m_size += length;
    }
    if (m_fragments.empty()) {
        close();
        return false;
    }
    m_position = 0;
    return true;
}

void fragment_reader::close()
{
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
    m_fragments.clear();
    m_size = 0;
    m_position = 0;
}

std::size_t fragment_reader::read(std::uint8_t* out, std::size_t count)
{
    std::size_t done = 0;
    while (m_file && done < count && m_position < m_size) {
        // The last fragment starting at or before the position holds it; in the example above,
        // position 15 lies 5 bytes into the second fragment, at file offset 123, and at most 15
        // bytes are taken.
        auto it = std::upper_bound(m_fragments.begin(), m_fragments.end(), m_position,
                                   [](std::uint64_t p, const fragment& f) { return p < f.stream_offset; });
        const fragment& f = *(it - 1);
        const std::uint64_t within = m_position - f.stream_offset;
        const std::size_t take =
            static_cast<std::size_t>(std::min<std::uint64_t>(count - done, f.length - within));
        if (!seek_file(m_file, f.file_offset + within))
            break;
        const std::size_t got = std::fread(out + done, 1, take, m_file);
        done += got;
        m_position += got;
        if (got != take)
            break;
    }
    return done;
}

bool fragment_reader::seek(std::int64_t position)
{
    // The position may equal the size, where the next read returns 0.
    if (!m_file || position < 0 || static_cast<std::uint64_t>(position) > m_size)
        return false;
    m_position = static_cast<std::uint64_t>(position);
    return true;
}

} // namespace vemi::graphics::video
