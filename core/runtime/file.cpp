/*
 * Implements file over a POSIX descriptor. The factories make an unopened file, or open one and
 * answer empty when the open fails. Each open first closes what the object held, so a failed open
 * leaves it closed. Reads and writes loop over partial transfers and retry calls interrupted by a
 * signal.
 */
#include "core/runtime/file.h"

#include "core/text/native_path.h"
#include "core/text/text_utils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vemi {

file::~file() = default;

namespace {

// The file on a POSIX descriptor.
class ofile final : public file
{
public:
    ~ofile() override { close(); }

    bool open(const std::wstring& path, unsigned flags) override
    {
        close();
        int oflags = O_CLOEXEC;
        // Read-write wins over write when both flags are set; with neither, the file opens
        // read-only. O_CLOEXEC keeps the descriptor out of programs started by exec.
        if (flags & flag_read_write)
            oflags |= O_RDWR;
        else if (flags & flag_write)
            oflags |= O_WRONLY;
        else
            oflags |= O_RDONLY;
        // Without flag_create a missing file fails the open. With it the file is made (mode 0644
        // before the umask) and emptied, unless flag_keep is set, which also puts the position at
        // the end.
        if (flags & flag_create) {
            oflags |= O_CREAT;
            if (!(flags & flag_keep))
                oflags |= O_TRUNC;
        }
        return adopt(::open(native_path(path).c_str(), oflags, 0644), path, flags & flag_keep);
    }

    bool create_new(const std::wstring& path)
    {
        close();
        // O_EXCL fails when the path already exists, so the caller only gets a file it made
        // itself, readable and writable by its owner only.
        return adopt(::open(native_path(path).c_str(), O_CLOEXEC | O_RDWR | O_CREAT | O_EXCL, 0600),
                     path, false);
    }

    void close() override
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        m_path.clear();
    }

    std::size_t read(void* buffer, std::size_t count) override
    {
        if (m_fd < 0)
            return 0;
        std::size_t done = 0;
        while (done < count) {
            const ssize_t n = ::read(m_fd, static_cast<char*>(buffer) + done, count - done);
            if (n < 0 && errno == EINTR)
                continue;
            // A return of 0 is end of file; other errors end the loop too, so a short count means
            // end of file or an error.
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        return done;
    }

    std::size_t write(const void* buffer, std::size_t count) override
    {
        if (m_fd < 0)
            return 0;
        std::size_t done = 0;
        while (done < count) {
            const ssize_t n = ::write(m_fd, static_cast<const char*>(buffer) + done, count - done);
            if (n < 0 && errno == EINTR)
                continue;
            // All or nothing: a failed write answers 0 even when some bytes already went out.
            if (n <= 0)
                return 0;
            done += static_cast<std::size_t>(n);
        }
        return count;
    }

    void flush() override
    {
        if (m_fd >= 0)
            ::fsync(m_fd);
    }

    std::uint64_t seek(std::int64_t offset, int origin) override
    {
        int whence;
        switch (origin) {
        case seek_begin: whence = SEEK_SET; break;
        case seek_current: whence = SEEK_CUR; break;
        case seek_end: whence = SEEK_END; break;
        // An unknown origin answers 0 without moving, and a failed lseek answers 0 too, which
        // looks the same as position 0.
        default: return 0;
        }
        if (m_fd < 0)
            return 0;
        const off_t at = ::lseek(m_fd, static_cast<off_t>(offset), whence);
        return at < 0 ? 0 : static_cast<std::uint64_t>(at);
    }

    std::uint64_t seek_to_begin() override { return seek(0, seek_begin); }
    std::uint64_t seek_to_end() override { return seek(0, seek_end); }
    std::uint64_t get_position() override { return seek(0, seek_current); }
    bool is_open() const override { return m_fd >= 0; }
    std::wstring get_path() const override { return m_path; }

private:
    bool adopt(int fd, const std::wstring& path, bool to_end)
    {
        if (fd < 0)
            return false;
        m_fd = fd;
        m_path = path;
        if (to_end)
            seek_to_end();
        return true;
    }

    int m_fd = -1;
    std::wstring m_path;
};

} // namespace

std::shared_ptr<file> file::create_file()
{
    return std::make_shared<ofile>();
}

std::shared_ptr<file> file::open_file(const std::wstring& path, unsigned flags)
{
    auto f = std::make_shared<ofile>();
    if (!f->open(path, flags))
        return nullptr;
    return f;
}

std::shared_ptr<file> file::create_exclusive(const std::wstring& path)
{
    auto f = std::make_shared<ofile>();
    if (!f->create_new(path))
        return nullptr;
    return f;
}

} // namespace vemi
