/*
 * Implements the file-system helpers declared in file_utils.h on top of std::filesystem and POSIX
 * calls, converting each wide path to the native narrow form through to_path/native_path and back
 * through to_wide/path_from_native. Listing, joining, splitting and deleting are thin wrappers
 * that report errors by return value rather than exceptions. replace_file saves through a private
 * temporary file: it creates it, matches its owner and mode to the old file, lets the caller fill
 * it, compares it with same_file_content, flushes it and renames it over the target. The two
 * temporary-name functions share first_number and optional_lock, so a caller's counter and lock
 * cover the whole numbered search. browse_for_folder forwards to whatever chooser
 * set_folder_chooser last stored in one function-local static.
 */
#include "core/runtime/file_utils.h"

#include "core/runtime/file.h"
#include "core/text/native_path.h"
#include "core/text/text_utils.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cwctype>
#include <filesystem>
#include <iostream>
#include <limits>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace vemi {

namespace {

fs::path to_path(const std::wstring& text)
{
    return fs::path(native_path(text));
}

std::wstring to_wide(const fs::path& path)
{
    return path_from_native(path.native());
}

// Numbers tried per search, both for numbered folders (name0000 to name9999, four digits wide) and
// for temporary names counted from *counter.
constexpr std::uint32_t name_attempts = 10000;

// The first number to try, or none when the search would leave 32 bits.
std::optional<std::uint32_t> first_number(const std::uint32_t* counter)
{
    const std::uint32_t first = counter ? *counter : 0;
    // Rejecting a start this close to the top keeps `*first + name_attempts` in the callers' loops
    // from wrapping; for example, a counter of 4294962295 (5,000 below the maximum) returns none.
    if (first > std::numeric_limits<std::uint32_t>::max() - name_attempts)
        return std::nullopt;
    return first;
}

// Holds the caller's lock, when one is given, for the whole search.
class optional_lock
{
public:
    explicit optional_lock(std::recursive_mutex* lock) : m_lock(lock)
    {
        if (m_lock)
            m_lock->lock();
    }
    ~optional_lock()
    {
        if (m_lock)
            m_lock->unlock();
    }
    optional_lock(const optional_lock&) = delete;
    optional_lock& operator=(const optional_lock&) = delete;

private:
    std::recursive_mutex* m_lock;
};

// Opens `path` for reading only when it names a regular file: checked
// before the open (opening a FIFO waits for a writer, on whatever thread
// asks), opened without waiting, and checked again to be that same file (in
// case it was swapped meanwhile).  -1 otherwise.
int open_regular_file(const std::string& path)
{
    struct stat before{};
    // stat follows links, so a link to a regular file passes here and the later fstat compares the
    // file it points to.
    if (::stat(path.c_str(), &before) != 0 || !S_ISREG(before.st_mode))
        return -1;
    // O_NONBLOCK keeps the open from waiting if a FIFO replaced the file after the stat; reads on
    // a regular file are not affected by it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return -1;
    struct stat opened{};
    // Matching device and inode proves the descriptor is the very file checked by stat, not one
    // renamed into place between the two calls.
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_dev != before.st_dev ||
        opened.st_ino != before.st_ino) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Flushes the file or folder at `path` to the disk.
bool sync_to_disk(const std::string& path)
{
    // Opened read-only so the same call works for a folder, which replace_file syncs after a
    // rename.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// Whether the user `owner` may read a file described by `info`: the
// permission class that applies to that user decides, as in the kernel.
// When the user's groups cannot be known, both the group and the others
// must be allowed.
bool user_may_read(uid_t owner, const struct stat& info)
{
    // User 0 is taken to read anything, as the kernel lets root.
    if (owner == 0)
        return true;
    if (info.st_uid == owner)
        return (info.st_mode & S_IRUSR) != 0;
    const bool group_reads = (info.st_mode & S_IRGRP) != 0;
    const bool others_read = (info.st_mode & S_IROTH) != 0;
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf may return -1 when the limit is unknown; 16384 bytes is then used for the passwd
    // entry's strings.
    std::vector<char> buffer(size > 0 ? std::size_t(size) : 16384u);
    struct passwd entry{};
    struct passwd* found = nullptr;
    if (::getpwuid_r(owner, &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return group_reads && others_read;
    bool member = found->pw_gid == info.st_gid;
    if (!member) {
        std::vector<gid_t> groups(64);
        int count = static_cast<int>(groups.size());
        // When the 64 slots are too few, getgrouplist returns -1 and sets count to the number it
        // needs, so the retry is sized from count.
        if (::getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count) < 0) {
            groups.resize(std::size_t(std::max(count, 1)));
            count = static_cast<int>(groups.size());
            if (::getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count) < 0)
                return group_reads && others_read;
        }
        // Trims the vector to the groups actually filled in, so unused slots (zero) cannot match a
        // file whose group is 0.
        groups.resize(std::size_t(std::max(count, 0)));
        member = std::find(groups.begin(), groups.end(), info.st_gid) != groups.end();
    }
    return member ? group_reads : others_read;
}

std::shared_ptr<folder_chooser>& installed_chooser()
{
    // A function-local static, made on first use, so it exists before any caller's static objects
    // need it.
    static std::shared_ptr<folder_chooser> chooser; // GUI thread only
    return chooser;
}

} // namespace

bool list_folder_files(const std::wstring& folder, const std::wstring& extension,
                       std::list<std::wstring>& out)
{
    std::error_code ec;
    const fs::path dir = to_path(folder);
    if (!fs::is_directory(dir, ec))
        return false;
    // The compare is exact and case-sensitive; for "archive.tar.gz" the extension is ".gz".
    const bool all = extension == L".*";
    // An error while iterating ends the loop but still returns true with whatever names were
    // appended so far.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code type_ec;
        if (!it->is_regular_file(type_ec))
            continue;
        const fs::path& p = it->path();
        if (all || to_wide(p.extension()) == extension)
            out.push_back(to_wide(p.filename()));
    }
    return true;
}

bool list_folders(const std::wstring& folder, std::list<std::wstring>& out)
{
    if (folder.empty()) {
        out.push_back(L"/");
        return true;
    }
    std::error_code ec;
    const fs::path dir = to_path(folder);
    if (!fs::is_directory(dir, ec))
        return false;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code type_ec;
        if (it->is_directory(type_ec))
            out.push_back(to_wide(it->path().filename()));
    }
    return true;
}

void append_path(std::wstring& path, const std::wstring& name)
{
    // std::filesystem's operator/ replaces the whole path when `name` is absolute, so appending
    // "/x" gives "/x".
    path = to_wide(to_path(path) / to_path(name));
}

// For "/a/b/c.txt" this returns "/a/b" and sets the name to "c.txt"; for "/a/b/" the name is empty
// and the parent is "/a/b".
std::wstring split_path(const std::wstring& path, std::wstring* file_name)
{
    const fs::path p = to_path(path);
    if (file_name)
        *file_name = to_wide(p.filename());
    return to_wide(p.parent_path());
}

std::wstring make_relative_path(const std::wstring& path, const std::wstring& base)
{
    auto slashed = [](std::wstring text) {
        for (auto& c : text)
            if (c == L'\\')
                c = L'/';
        return text;
    };
    const std::wstring p = slashed(path);
    std::wstring b = slashed(base);
    // Trailing slashes are dropped so "/data/" and "/data" act alike, but a lone "/" is kept as
    // the root.
    while (b.size() > 1 && b.back() == L'/')
        b.pop_back();
    if (b.empty() || p.compare(0, b.size(), b) != 0)
        return path;
    if (p.size() == b.size())
        return std::wstring();
    // The base must end at a component boundary: "/data" is no base of
    // "/database/x".
    if (b.back() == L'/')
        return path.substr(b.size());
    if (p[b.size()] != L'/')
        return path;
    // Base "/data" and path "/data/x" give "x"; the + 1 skips the separator.
    return path.substr(b.size() + 1);
}

bool create_folder(const std::wstring& path)
{
    std::error_code ec;
    const fs::path p = to_path(path);
    // Anything already at the path, even a plain file, counts as success.
    if (fs::exists(p, ec))
        return true;
    if (ec)
        return false;
    return fs::create_directories(p, ec) && !ec;
}

std::wstring create_unique_folder(const std::wstring& folder, const std::wstring& name,
                                  bool numbered)
{
    std::error_code ec;
    if (!fs::exists(to_path(folder), ec))
        return std::wstring();
    if (!numbered) {
        std::wstring candidate = folder;
        append_path(candidate, name);
        const fs::path p = to_path(candidate);
        if (fs::exists(p, ec))
            return fs::is_directory(p, ec) ? candidate : std::wstring();
        fs::create_directory(p); // throws on failure
        return candidate;
    }
    for (int i = 0; i < static_cast<int>(name_attempts); ++i) {
        wchar_t number[8];
        // "%04d" pads to four digits, so i = 7 gives "0007", and the widest value 9999 plus the
        // terminator fits the 8 characters.
        std::swprintf(number, 8, L"%04d", i);
        std::wstring candidate = folder;
        append_path(candidate, name + number);
        const fs::path p = to_path(candidate);
        if (fs::exists(p, ec))
            continue;
        // false: another process made it between the test and now.
        return fs::create_directory(p) ? candidate : std::wstring();
    }
    return std::wstring();
}

bool delete_folder(const std::wstring& path)
{
    if (path.empty())
        return false;
    std::error_code ec;
    const auto removed = fs::remove_all(to_path(path), ec);
    // remove_all returns -1 cast to uintmax_t on error and 0 when nothing was there, so a missing
    // folder gives false.
    return !ec && removed != static_cast<std::uintmax_t>(-1) && removed > 0;
}

bool delete_file(const std::wstring& path)
{
    if (path.empty())
        return false;
    std::error_code ec;
    return fs::remove(to_path(path), ec) && !ec;
}

bool copy_file_to(const std::wstring& source, const std::wstring& target)
{
    std::error_code ec;
    return fs::copy_file(to_path(source), to_path(target), fs::copy_options::overwrite_existing,
                         ec) &&
           !ec;
}

exclusive_copy copy_file_exclusive(const std::wstring& source, const std::wstring& target)
{
    const std::string from = native_path(source);
    const std::string to = native_path(target);
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return exclusive_copy::failed;
    // O_EXCL with O_CREAT never opens an existing file, and O_NOFOLLOW adds refusal of a link in
    // the last component; the mode 0666 is reduced by the umask.
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        return error == EEXIST ? exclusive_copy::target_exists : exclusive_copy::failed;
    }
    bool complete = true;
    char buffer[1 << 16];
    for (;;) {
        // A read interrupted by a signal is retried; 0 ends the copy as complete, a real error as
        // incomplete.
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            complete = got == 0;
            break;
        }
        // write may take fewer bytes than asked, so the inner loop advances `done` until the whole
        // chunk is out.
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(out, buffer + done, std::size_t(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0) {
                complete = false;
                break;
            }
            done += put;
        }
        if (!complete)
            break;
    }
    ::close(in);
    // Close can report a write error that was delayed, so its failure also counts as an incomplete
    // copy.
    if (::close(out) != 0)
        complete = false;
    if (!complete) {
        ::unlink(to.c_str());
        return exclusive_copy::failed;
    }
    return exclusive_copy::copied;
}

bool same_file_content(const std::wstring& first, const std::wstring& second)
{
    const int a = open_regular_file(native_path(first));
    // The second file is opened only when the first succeeded, so a failure leaves at most one
    // descriptor to close.
    const int b = a < 0 ? -1 : open_regular_file(native_path(second));
    bool same = a >= 0 && b >= 0;
    struct stat info_a{}, info_b{};
    // Differing sizes end the test before any byte is read.
    same = same && ::fstat(a, &info_a) == 0 && ::fstat(b, &info_b) == 0 && info_a.st_size == info_b.st_size;
    // Read in whole blocks until either ends.
    const auto read_block = [](int fd, char* buffer, std::size_t size) {
        std::size_t got = 0;
        while (got < size) {
            const ssize_t n = ::read(fd, buffer + got, size - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return n < 0 ? static_cast<ssize_t>(-1) : static_cast<ssize_t>(got);
            got += std::size_t(n);
        }
        return static_cast<ssize_t>(got);
    };
    static constexpr std::size_t block = 1 << 16;
    // The buffers are only allocated when there is something left to compare.
    std::vector<char> bytes_a(same ? block : 0), bytes_b(same ? block : 0);
    while (same) {
        const ssize_t got_a = read_block(a, bytes_a.data(), block);
        const ssize_t got_b = read_block(b, bytes_b.data(), block);
        same = got_a >= 0 && got_a == got_b && std::equal(bytes_a.begin(), bytes_a.begin() + got_a, bytes_b.begin());
        // A short block is the last one: a 100,000-byte pair is compared as 65,536 then 34,464
        // bytes and the loop stops.
        if (got_a < static_cast<ssize_t>(block))
            break;
    }
    if (a >= 0)
        ::close(a);
    if (b >= 0)
        ::close(b);
    return same;
}

file_replacement replace_file(const std::wstring& path, const file_replacement_steps& steps,
                              const char* description, unsigned new_file_mode)
{
    const std::string target = native_path(path);
    // Every failure path reports once on standard error and removes the temporary file when one
    // was made.
    const auto give_up = [&](const char* what, const std::string& temporary, file_replacement result) {
        std::cerr << "vemi: the " << description << ' ' << target << " could not be " << what
                  << "; it stays as it was\n";
        if (!temporary.empty())
            ::unlink(temporary.c_str());
        return result;
    };
    struct stat existing{};
    const bool exists = ::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
    // A temporary file of this save's own: another thread or a second running
    // copy saving at the same time saves through its own.  It is empty and
    // owner-only until its owner, group and mode are those of the old file.
    static std::atomic<unsigned> next_number{0};
    std::string temporary;
    int fd = -1;
    // An existing target gets owner-only 0600 at first, so nobody else can open the temporary file
    // before its owner and mode match the old file.
    const mode_t create_mode = exists ? mode_t(0600) : mode_t(new_file_mode & 07777);
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        // For target "/d/a.cfg" in process 1234 this makes "/d/a.cfg.1234.7.tmp"; the atomic
        // counter keeps threads of one process apart, the process id keeps processes apart.
        temporary = target + "." + std::to_string(::getpid()) + "." + std::to_string(next_number++) + ".tmp";
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, create_mode);
        // A name already taken moves on to the next number; any other error stops the search after
        // one try.
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return give_up("written", {}, file_replacement::failed);
    struct stat made{};
    bool prepared = ::fstat(fd, &made) == 0;
    if (prepared && exists) {
        // Owner and group before the mode: a change of owner clears the
        // set-id bits.  A process that may not give the file away may still
        // give it a group it belongs to.
        if ((made.st_uid != existing.st_uid || made.st_gid != existing.st_gid) &&
            ::fchown(fd, existing.st_uid, existing.st_gid) != 0 && made.st_gid != existing.st_gid)
            (void)::fchown(fd, static_cast<uid_t>(-1), existing.st_gid);
        // fstat runs again so `made` holds the final owner and mode that the owner_kept_out test
        // below reads.
        prepared = ::fchmod(fd, existing.st_mode & 07777) == 0 && ::fstat(fd, &made) == 0;
    }
    ::close(fd);
    if (!prepared)
        return give_up("written", temporary, file_replacement::failed);
    const std::wstring wide_temporary = path_from_native(temporary);
    // A missing `write` step counts as a failure.
    if (!steps.write || !steps.write(wide_temporary))
        return give_up("written", temporary, file_replacement::failed);
    // Nothing changed: the file stays as it is, untouched.
    if (exists && same_file_content(wide_temporary, path)) {
        ::unlink(temporary.c_str());
        return file_replacement::unchanged;
    }
    // Only checked when the owner could not be kept; a kept owner can read the file whenever the
    // old one could.
    if (exists && made.st_uid != existing.st_uid && !user_may_read(existing.st_uid, made))
        return give_up("replaced by this user without shutting out its owner", temporary,
                       file_replacement::owner_kept_out);
    // The data reach the disk before the rename, so a crash never leaves `path` naming an
    // unwritten file.
    if (!sync_to_disk(temporary))
        return give_up("written", temporary, file_replacement::failed);
    bool renamed = false;
    if (steps.rename) {
        // A caller's rename step replaces both the rename and the folder sync below.
        renamed = steps.rename(wide_temporary, path);
    }
    else if (::rename(temporary.c_str(), target.c_str()) == 0) {
        renamed = true;
        const std::string folder = fs::path(target).parent_path().string();
        // Syncing the folder makes the rename itself durable; a bare file name has an empty
        // parent, so the current folder "." is synced.
        sync_to_disk(folder.empty() ? std::string(".") : folder);
    }
    if (!renamed)
        return give_up("replaced", temporary, file_replacement::failed);
    return file_replacement::written;
}

bool path_exists(const std::wstring& path)
{
    std::error_code ec;
    // An error, such as a parent that may not be searched, counts as absent.
    return fs::exists(to_path(path), ec) && !ec;
}

bool folder_exists(const std::wstring& path)
{
    // Anything at the path counts, whether or not it is a folder.
    return path_exists(path);
}

bool is_temporary_file_name(const std::wstring& path)
{
    // A name of exactly ".tmp" is refused: "a.tmp" (five characters) matches, ".tmp" does not.
    if (path.size() <= 4)
        return false;
    const std::wstring_view tail(path.data() + path.size() - 4, 4);
    return tail[0] == L'.' && std::towlower(tail[1]) == L't' && std::towlower(tail[2]) == L'm' &&
           std::towlower(tail[3]) == L'p';
}

std::shared_ptr<file> create_temporary_file(const std::wstring& folder,
                                            const std::wstring& prefix,
                                            const std::wstring& extension,
                                            std::uint32_t* counter,
                                            std::recursive_mutex* lock)
{
    std::wstring base = folder;
    append_path(base, prefix.empty() ? std::wstring(L"vemi") : prefix);
    // Held from before the counter is read until it is written back, so two callers sharing a
    // counter never pick the same number.
    optional_lock guard(lock);
    const auto first = first_number(counter);
    if (!first || !path_exists(folder))
        return nullptr;
    for (std::uint32_t n = *first; n < *first + name_attempts; ++n) {
        std::wstring name = base + std::to_wstring(n);
        if (!extension.empty())
            name += L"." + extension;
        // Exclusive creation: an entry that appears after any test would
        // still make this fail rather than open somebody else's file.
        if (auto f = file::create_exclusive(name)) {
            if (counter)
                *counter = n + 1;
            return f;
        }
    }
    return nullptr;
}

std::wstring make_temporary_name(const std::wstring& folder, const std::wstring& prefix,
                                 const std::wstring& extension, std::uint32_t* counter,
                                 std::recursive_mutex* lock)
{
    const std::wstring stem = prefix.empty() ? std::wstring(L"OSTMP") : prefix;
    const std::wstring suffix = extension.empty() ? std::wstring() : L"." + extension;
    optional_lock guard(lock);
    const auto first = first_number(counter);
    if (!first)
        return std::wstring();
    for (std::uint32_t n = *first; n < *first + name_attempts; ++n) {
        const std::wstring name = stem + std::to_wstring(n) + suffix;
        std::wstring candidate = folder;
        append_path(candidate, name);
        // Only tests that the name is free; nothing is created, so another process can still take
        // it before the caller uses it.
        if (!path_exists(candidate)) {
            if (counter)
                *counter = n + 1;
            return name;
        }
    }
    return std::wstring();
}

folder_chooser::~folder_chooser() = default;

void set_folder_chooser(std::shared_ptr<folder_chooser> chooser)
{
    installed_chooser() = std::move(chooser);
}

std::wstring browse_for_folder(const std::wstring& initial_folder,
                               const std::shared_ptr<wnd>& owner)
{
    // Reads the static through a reference, so this runs on the GUI thread, the same thread that
    // installs it.
    const auto& chooser = installed_chooser();
    if (!chooser)
        return std::wstring();
    return chooser->choose_folder(L"Select a directory:", initial_folder, owner);
}

} // namespace vemi
