/*
 * Finds the executable's folder and builds per-user and per-process temporary folders. The user
 * folder vemi-<uid> is used only when it is private; otherwise a mkdtemp folder serves for this
 * run. Each process makes proc-XXXXXX inside the user folder and keeps a flock on the .lock file
 * in it for its whole life. A separate flock on the user folder's own .lock keeps the making of
 * process folders apart from the sweeping of abandoned ones, so a sweep never meets a folder
 * between its creation and its locking. The destructor removes the process folder before giving up
 * its lock.
 */
#include "app/data_folders.h"

#include "core/text/text_utils.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vemi {

namespace fs = std::filesystem;

std::wstring executable_folder()
{
    std::error_code ec;
    // On Linux, /proc/self/exe links to the running executable; any error gives an empty result.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return {};
    return from_utf8(exe.parent_path().string());
}

namespace {

// True when `path` is a folder (not a link) owned by this user and closed to
// group and others; `why` says what is wrong otherwise.
bool is_private_folder(const std::string& path, std::string& why)
{
    struct stat st{};
    // lstat rather than stat, so a link is seen as a link and not as its target.
    if (::lstat(path.c_str(), &st) != 0) {
        why = std::strerror(errno);
        return false;
    }
    if (S_ISLNK(st.st_mode)) {
        why = "it is a symbolic link";
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        why = "it is not a folder";
        return false;
    }
    if (st.st_uid != ::geteuid()) {
        why = "it belongs to another user";
        return false;
    }
    // 077 covers every group and other bit: mode 0700 passes and 0750 is refused.
    if ((st.st_mode & 077) != 0) {
        why = "it is open to other users";
        return false;
    }
    return true;
}

std::string fresh_folder(const std::string& prefix)
{
    // mkdtemp rewrites the six X characters in place, so it needs a writable buffer ending in a
    // null character.
    std::string pattern = prefix + "-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr)
        return {};
    return std::string(buffer.data());
}

} // namespace

std::wstring prepare_private_temporary_folder(const std::wstring& base, bool* fresh)
{
    if (fresh)
        *fresh = false;
    std::string base_path = to_utf8(base);
    if (base_path.empty()) {
        std::error_code ec;
        base_path = fs::temp_directory_path(ec).string();
        if (ec || base_path.empty())
            base_path = "/tmp";
    }
    // With euid 1000 and base /tmp this gives /tmp/vemi-1000.
    const std::string prefix = (fs::path(base_path) / ("vemi-" + std::to_string(::geteuid()))).string();

    // A path that already exists is accepted here; the privacy check that follows decides whether
    // it is used.
    if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
        std::cerr << "vemi: cannot create the temporary folder " << prefix << ": " << std::strerror(errno) << '\n';
        return {};
    }
    std::string why;
    if (is_private_folder(prefix, why))
        return from_utf8(prefix);

    // The fallback is made beside the refused folder, with prefix vemi-<uid>-, and mkdtemp creates
    // it with mode 0700.
    const std::string made = fresh_folder(prefix);
    std::cerr << "vemi: the temporary folder " << prefix << " is refused (" << why << ")";
    if (made.empty()) {
        std::cerr << "; no private folder could be made\n";
        return {};
    }
    std::cerr << "; using " << made << " for this run\n";
    if (fresh)
        *fresh = true;
    return from_utf8(made);
}

namespace {

constexpr const char* process_folder_prefix = "proc-";
constexpr const char* lock_file_name = ".lock";

int open_lock_file(const std::string& path, int flags)
{
    return ::open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, 0600);
}

// Holds the user's folder's own lock: making a process folder and sweeping
// the abandoned ones never overlap, so a sweep never meets a folder whose
// owner has not locked it yet.
class user_folder_lock
{
public:
    explicit user_folder_lock(const std::string& user_folder)
        : m_fd(open_lock_file((fs::path(user_folder) / lock_file_name).string(), O_RDWR | O_CREAT))
    {
        // Waits for the exclusive lock, retrying only when a signal interrupts the wait.
        if (m_fd >= 0)
            while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~user_folder_lock()
    {
        if (m_fd >= 0)
            ::close(m_fd); // closing lets the lock go
    }
    user_folder_lock(const user_folder_lock&) = delete;
    user_folder_lock& operator=(const user_folder_lock&) = delete;

    bool held() const { return m_fd >= 0; }

private:
    int m_fd;
};

bool is_process_folder_name(const std::string& name)
{
    // Needs the prefix plus at least one more character, so a name of just proc- does not count.
    return name.rfind(process_folder_prefix, 0) == 0 && name.size() > std::strlen(process_folder_prefix);
}

// Whether the process that made `folder` has ended: its lock file is
// missing (it died before locking, which the user's lock rules out for a
// living one) or nobody holds its lock.
bool is_abandoned(const std::string& folder)
{
    // No O_CREAT and a non-blocking open, so the check never creates a lock file and never waits.
    const int fd = open_lock_file((fs::path(folder) / lock_file_name).string(), O_RDONLY | O_NONBLOCK);
    // Any failure other than a missing file, such as a denied permission, counts as in use and
    // keeps the folder.
    if (fd < 0)
        return errno == ENOENT;
    // A non-blocking exclusive lock succeeds only when no process holds it; closing at once
    // releases it again.
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

} // namespace

std::unique_ptr<process_temporary_folder> process_temporary_folder::create(const std::wstring& base)
{
    bool fresh = false;
    const std::wstring user = prepare_private_temporary_folder(base, &fresh);
    if (user.empty())
        return nullptr;
    const std::string user_path = to_utf8(user);
    std::unique_ptr<process_temporary_folder> made(new process_temporary_folder());
    made->m_base = base;
    made->m_user_folder = user;
    made->m_fresh_user_folder = fresh;

    // Held until create returns, so making the process folder and locking its .lock form one step
    // for any sweep.
    const user_folder_lock guard(user_path);
    if (!guard.held()) {
        std::cerr << "vemi: the temporary folder " << user_path << " cannot be locked: " << std::strerror(errno)
                  << '\n';
        // rmdir removes the fresh fallback folder only while it is still empty.
        if (fresh)
            ::rmdir(user_path.c_str());
        return nullptr;
    }
    // "proc" and the "-XXXXXX" of mkdtemp.
    const std::string folder = fresh_folder((fs::path(user_path) / "proc").string());
    if (folder.empty()) {
        std::cerr << "vemi: no temporary folder could be made in " << user_path << ": " << std::strerror(errno)
                  << '\n';
        return nullptr; // the destructor removes a fresh user folder
    }
    made->m_path = from_utf8(folder);
    // O_EXCL works here because the folder was just made, so its lock file cannot exist yet.
    made->m_lock = open_lock_file((fs::path(folder) / lock_file_name).string(), O_RDWR | O_CREAT | O_EXCL);
    // Returning null destroys made, and its destructor removes the folder already recorded in
    // m_path.
    if (made->m_lock < 0 || ::flock(made->m_lock, LOCK_EX | LOCK_NB) != 0) {
        std::cerr << "vemi: the temporary folder " << folder << " cannot be locked: " << std::strerror(errno) << '\n';
        return nullptr;
    }
    return made;
}

process_temporary_folder::~process_temporary_folder()
{
    std::error_code ec;
    // Removed while still locked: no sweep of another process touches it.
    if (!m_path.empty())
        fs::remove_all(fs::path(to_utf8(m_path)), ec);
    if (m_lock >= 0)
        ::close(m_lock);
    // The whole fresh user folder is removed, together with anything else it contains.
    if (m_fresh_user_folder && !m_user_folder.empty())
        fs::remove_all(fs::path(to_utf8(m_user_folder)), ec);
}

bool is_process_temporary_folder(const std::wstring& folder)
{
    // Judged only by the last component's name; nothing on disk is checked.
    return !folder.empty() && is_process_folder_name(fs::path(to_utf8(folder)).filename().string());
}

int remove_abandoned_process_folders(const std::wstring& user_folder)
{
    if (user_folder.empty())
        return 0;
    const std::string user_path = to_utf8(user_folder);
    const user_folder_lock guard(user_path);
    if (!guard.held())
        return 0;
    std::vector<fs::path> abandoned;
    std::error_code ec;
    // The scan stops at the first iteration error, but entries found before it are still removed.
    for (fs::directory_iterator it(user_path, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code type_error;
        // Links and non-folders are skipped even when their names start with proc-; an error in a
        // type test counts as not a folder.
        if (is_process_folder_name(it->path().filename().string()) && !it->is_symlink(type_error) &&
            it->is_directory(type_error) && is_abandoned(it->path().string()))
            abandoned.push_back(it->path());
    }
    // Removal comes after the scan so the folder is not changed under the iterator; a failed
    // removal is not counted.
    int removed = 0;
    for (const fs::path& folder : abandoned) {
        std::error_code remove_error;
        fs::remove_all(folder, remove_error);
        if (!remove_error)
            ++removed;
    }
    return removed;
}

} // namespace vemi
