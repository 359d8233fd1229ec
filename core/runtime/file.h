#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace vemi {

// The system's file: a path opened with the flag bits below.  Made by the
// file factory (vemi::file::create_file, vemi::file::open_file).  Not
// thread-safe: one owner at a time (the logger keeps its own lock around it).
class file
{
public:
    // Open flags.  Without `write` or `read_write` the file opens for reading;
    // 0x02 has no effect.
    static constexpr unsigned flag_create = 0x01;     // create, truncating unless keep
    static constexpr unsigned flag_write = 0x04;      // write only
    static constexpr unsigned flag_read_write = 0x08;
    static constexpr unsigned flag_text = 0x10;       // no translation on this platform
    static constexpr unsigned flag_binary = 0x20;
    static constexpr unsigned flag_keep = 0x40;       // no truncation; position at the end
    static constexpr unsigned flag_share_all = 0x80;  // other processes may read and write

    // Seek origins.
    static constexpr int seek_begin = 1;
    static constexpr int seek_current = 2;
    static constexpr int seek_end = 3;

    virtual bool open(const std::wstring& path, unsigned flags) = 0;
    // Closes when open; the path becomes empty.
    virtual void close() = 0;
    // Bytes read, 0 at the end or on error.
    virtual std::size_t read(void* buffer, std::size_t count) = 0;
    // `count`, or 0 when the write fails.
    virtual std::size_t write(const void* buffer, std::size_t count) = 0;
    virtual void flush() = 0;
    // New position; any other origin than the three above returns 0 and
    // leaves the position.
    virtual std::uint64_t seek(std::int64_t offset, int origin) = 0;
    virtual std::uint64_t seek_to_begin() = 0;
    virtual std::uint64_t seek_to_end() = 0;
    virtual std::uint64_t get_position() = 0;
    virtual bool is_open() const = 0;
    virtual std::wstring get_path() const = 0;
    virtual ~file();

    // File factory.  A new, closed file.
    static std::shared_ptr<file> create_file();
    // A file opened with `flags`; empty when the open fails.
    static std::shared_ptr<file> open_file(const std::wstring& path, unsigned flags);
    // A new file that must not exist yet, created with owner-only access
    // (0600) for reading and writing; empty when something exists at the path
    // or it cannot be made.  Temporary files are made this way.
    static std::shared_ptr<file> create_exclusive(const std::wstring& path);
};

} // namespace vemi
