#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace vemi::graphics::video {

// Reads the MPEG stream an encapsulated DICOM pixel data element holds, in
// place: the fragments are found once from their 8-byte item headers and the
// reader answers positions within the joined stream, never past its end.
// Not thread-safe: one thread reads and seeks.
class fragment_reader
{
public:
    struct fragment
    {
        std::uint64_t file_offset = 0;   // first byte of the fragment's value in the file
        std::uint64_t length = 0;        // bytes of the value
        std::uint64_t stream_offset = 0; // position of its first byte in the joined stream
    };

    fragment_reader() = default;
    ~fragment_reader();
    fragment_reader(const fragment_reader&) = delete;
    fragment_reader& operator=(const fragment_reader&) = delete;

    // Opens `utf8_path` read-only and lists the fragments from the value at
    // `first` (the first fragment's value) to `end` (one past the last value).
    // False when the file cannot be opened, the range is empty or an item
    // header is not one or runs past the file's end.
    bool open(const std::string& utf8_path, std::uint64_t first, std::uint64_t end);
    // Opens `utf8_path` read-only over the listed fragments, (file offset of
    // the value, length) in stream order; false when the file cannot be
    // opened, the list is empty or a fragment runs past the file's end.
    bool open(const std::string& utf8_path, const std::vector<std::pair<std::uint64_t, std::uint64_t>>& fragments);
    void close();
    bool is_open() const { return m_file != nullptr; }

    // Up to `count` bytes from the current stream position; the bytes read
    // (0 at the end of the stream or on a read error).
    std::size_t read(std::uint8_t* out, std::size_t count);
    // Moves to `position` within the stream; false (position unchanged) when
    // it lies outside 0 .. size().
    bool seek(std::int64_t position);
    std::int64_t position() const { return static_cast<std::int64_t>(m_position); }
    std::int64_t size() const { return static_cast<std::int64_t>(m_size); }
    const std::vector<fragment>& fragments() const { return m_fragments; }

private:
    // Opens the file read-only; its size in *size.
    bool open_file(const std::string& utf8_path, std::uint64_t* size);

    std::FILE* m_file = nullptr;
    std::vector<fragment> m_fragments;
    std::uint64_t m_size = 0;
    std::uint64_t m_position = 0;
};

} // namespace vemi::graphics::video
