/*
 * Watches one command folder on a worker thread and feeds its *.xml files to the GUI thread, one
 * at a time and oldest first. start_xml_control checks and opens the folder, registers the worker
 * in the process-wide control_state and starts it. on_start arms a 30-second timer and an inotify
 * watcher thread, and every wake-up ends in scan(). scan() lists the folder, appends new names to
 * the shared pending queue and sorts it; next_file() waits until the front file has stopped
 * changing, then posts open_next_command_file, which creates the xml_control_process on the GUI
 * thread. The queue, the worker and the running command are shared by both threads and touched
 * only under control_state().lock.
 */
#include "sources/xml_control_thread.h"

#include "core/application.h"
#include "core/runtime/logger.h"
#include "core/text/text_utils.h"
#include "sources/control_password.h"
#include "sources/xml_control.h"
#include "sources/xml_control_process.h"

#include <algorithm>
#include <set>
#include <cerrno>
#include <cstring>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vemi {

namespace {

// Bound on the queue length: names beyond it are not queued by this scan and are picked up by a
// later scan once entries leave.
constexpr std::size_t max_pending = 1000;
// How long a file's size and modification time must stay unchanged before next_file hands it over.
constexpr auto settle_time = std::chrono::seconds(1);

// Only names longer than the suffix count, so ".xml" alone is refused while "a.xml" passes; the
// comparison is case-sensitive.
bool ends_with_xml(const std::string& name)
{
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".xml") == 0;
}

struct file_times
{
    std::int64_t birth_ns = -1; // -1 when the file system does not tell
    std::int64_t changed_ns = -1;
    std::int64_t size = -1;
    bool regular = false;
};

// Runs statx on the entry itself (AT_SYMLINK_NOFOLLOW), so a link reports its own times and leaves
// regular false. False when the entry cannot be examined, which next_file treats as gone. Example:
// an mtime of 2 s and 5 ns gives changed_ns 2000000005.
bool read_times(int dir_fd, const std::string& name, file_times& out)
{
    struct statx sx
    {
    };
    if (::statx(dir_fd, name.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME | STATX_MTIME | STATX_SIZE | STATX_TYPE,
                &sx) != 0)
        return false;
    // The birth time is used only when the kernel sets STATX_BTIME in the mask; otherwise birth_ns
    // stays -1 and the sort falls back to changed_ns.
    if (sx.stx_mask & STATX_BTIME)
        out.birth_ns = std::int64_t{sx.stx_btime.tv_sec} * 1000000000 + sx.stx_btime.tv_nsec;
    out.changed_ns = std::int64_t{sx.stx_mtime.tv_sec} * 1000000000 + sx.stx_mtime.tv_nsec;
    out.size = static_cast<std::int64_t>(sx.stx_size);
    out.regular = S_ISREG(sx.stx_mode);
    return true;
}

// The folder's own checks: a directory of the running user that nobody else
// may write into.
bool folder_is_sound(const struct stat& st, std::string& reason)
{
    if (!S_ISDIR(st.st_mode)) {
        reason = "not a directory";
        return false;
    }
    if (st.st_uid != ::geteuid()) {
        reason = "owned by another user";
        return false;
    }
    if (st.st_mode & (S_IWGRP | S_IWOTH)) {
        reason = "writable by group or others";
        return false;
    }
    return true;
}

// GUI thread: starts the first pending file when no command runs.
void open_next_command_file(std::shared_ptr<application>& app, std::weak_ptr<void>& target, void*, int)
{
    // The target is the worker that posted this task. If stop_xml_control or a later start has
    // replaced state.worker, the two no longer match and nothing is started.
    auto worker = std::static_pointer_cast<xml_control_thread>(target.lock());
    auto& state = control_state();
    std::shared_ptr<xml_control_thread> current;
    {
        // The lock is recursive and held across run(), so the worker's scan cannot reorder or
        // clear the queue while the command starts, and a nested lock taken on this thread does
        // not block.
        std::lock_guard guard(state.lock);
        current = state.worker;
        if (worker && worker == current && !state.command && !state.pending.empty() &&
            !state.pending.front().name.empty()) {
            auto command = std::make_shared<xml_control_process>(app, worker, state.pending.front().name);
            state.command = command;
            command->run();
        }
        // A command still set is running and moves the queue on itself. With none, a scan is
        // posted below so that the queue is looked at again.
        if (state.command)
            return;
    }
    if (current)
        current->post_message(xml_control_thread::message_kind, xml_control_thread::scan_message, 0);
}

} // namespace

// A function-local static, built on first call (thread-safe since C++11) and shared by the worker
// and the GUI thread.
xml_control_state& control_state()
{
    static xml_control_state state;
    return state;
}

// The password setting is decoded once here and kept for the worker's life.
xml_control_thread::xml_control_thread(std::shared_ptr<application> app, std::wstring folder,
                                       const std::wstring& password_setting, std::shared_ptr<command_file_host> host)
    : core::thread(std::move(app)), m_folder(std::move(folder)), m_password(decode_control_password(password_setting)),
      m_host(std::move(host))
{
}

// The watcher thread is joined before the descriptors it polls are closed. The inotify descriptor
// is left to the watcher, which closes it when it leaves its loop. The password is overwritten
// with zeros before the string is freed.
xml_control_thread::~xml_control_thread()
{
    if (m_watcher.joinable())
        m_watcher.join();
    if (m_stop_fd >= 0)
        ::close(m_stop_fd);
    if (m_folder_fd >= 0)
        ::close(m_folder_fd);
    std::fill(m_password.begin(), m_password.end(), L'\0');
}

std::string escaped_log_text(const std::wstring& text)
{
    // A file name may hold a line feed or any other control character: each
    // is written as \xNN (a backslash as \\), so that one message stays one
    // line and no name can forge another.
    const std::string raw = to_utf8(text);
    std::string out;
    out.reserve(raw.size());
    static const char digits[] = "0123456789abcdef";
    for (const char c : raw) {
        const auto byte = static_cast<unsigned char>(c);
        // Example: a name holding x, a line feed and a backslash is logged as x\x0a\\. Bytes of
        // 0x80 and above, the parts of multi-byte UTF-8, pass unchanged.
        if (byte == '\\') {
            out += "\\\\";
        }
        else if (byte < 0x20 || byte == 0x7F) {
            out += "\\x";
            // The high nibble picks the first hex digit and the low nibble the second, so 0x1B
            // gives "1b".
            out += digits[byte >> 4];
            out += digits[byte & 15];
        }
        else {
            out += c;
        }
    }
    return out;
}

void xml_control_thread::log(int level, const std::wstring& text) const
{
    // Nothing is written when the application or its logger is gone. The "XML control: " prefix
    // stays outside the escaped text.
    if (auto app = get_application())
        if (auto logger = app->get_logger())
            logger->write(nullptr, level, "XML control: " + escaped_log_text(text), true);
}

bool xml_control_thread::open_folder(std::string& reason)
{
    const std::string path = to_utf8(m_folder);
    // Relative paths are refused, so the result never depends on the process's working directory.
    if (path.empty() || path.front() != '/') {
        reason = "not an absolute path";
        return false;
    }
    // O_NOFOLLOW makes a symbolic link at the last component fail with ELOOP, and O_DIRECTORY
    // makes a plain file fail with ENOTDIR; those two errors get their own reasons below.
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        reason = errno == ELOOP ? "a symbolic link" : errno == ENOTDIR ? "not a directory" : "cannot be opened";
        return false;
    }
    struct stat st
    {
    };
    // The checks run on the opened descriptor rather than on the path, so they describe exactly
    // the directory that is kept. folder_is_sound leaves reason empty only when fstat itself
    // failed.
    if (::fstat(fd, &st) != 0 || !folder_is_sound(st, reason)) {
        if (reason.empty())
            reason = "cannot be examined";
        ::close(fd);
        return false;
    }
    // The descriptor is kept for the worker's life: scan lists it, and read_times resolves names
    // relative to it.
    m_folder_fd = fd;
    return true;
}

void xml_control_thread::on_start()
{
    // Timer 2 fires every 30000 ms and is the fallback when no watcher runs.
    set_timer(2, 30000);
    // The eventfd only serves to wake the watcher's poll at exit.
    m_stop_fd = ::eventfd(0, EFD_CLOEXEC);
    // The folder is watched before the first scan: a file written between
    // the two is never left for the 30-second timer.
    if (m_folder_fd >= 0 && m_stop_fd >= 0 && start_watching())
        m_watcher = std::thread([this] { watch(); });
    post_message(message_kind, scan_message, 0);
}

void xml_control_thread::on_exit()
{
    // The base exit runs first. Then one write makes the eventfd readable, so the watcher's poll
    // returns and the join can finish.
    core::thread::on_exit();
    if (m_stop_fd >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto n = ::write(m_stop_fd, &one, sizeof one);
    }
    if (m_watcher.joinable())
        m_watcher.join();
    kill_timer(2);
}

bool xml_control_thread::start_watching()
{
    // Non-blocking, so watch() can drain all queued events by reading until read returns -1.
    const int notify = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (notify < 0)
        return false;
    // The path was checked when the folder was opened; IN_DONT_FOLLOW refuses
    // it should it have become a link since.
    const std::string path = to_utf8(m_folder);
    // Creation, moves in or out, writes, attribute changes and deletions all wake the watcher;
    // IN_ONLYDIR refuses the path if it is no longer a directory.
    const std::uint32_t mask = IN_ONLYDIR | IN_DONT_FOLLOW | IN_CREATE | IN_MOVED_TO | IN_CLOSE_WRITE | IN_MODIFY |
                               IN_ATTRIB | IN_DELETE | IN_MOVED_FROM;
    if (::inotify_add_watch(notify, path.c_str(), mask) < 0) {
        log(log_level_warning, L"the folder cannot be watched; it is scanned every 30 seconds");
        ::close(notify);
        return false;
    }
    m_notify_fd = notify;
    return true;
}

void xml_control_thread::watch()
{
    // Runs on m_watcher. poll waits on both descriptors with no timeout; an interrupted poll is
    // retried, and any other poll error ends the watcher.
    const int notify = m_notify_fd;
    pollfd fds[2] = {{notify, POLLIN, 0}, {m_stop_fd, POLLIN, 0}};
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        fds[0].revents = fds[1].revents = 0;
        if (::poll(fds, 2, -1) < 0 && errno != EINTR)
            break;
        // The stop descriptor is checked first, so a stop wins over pending folder events.
        if (fds[1].revents)
            break;
        if (fds[0].revents) {
            // The events are read only to empty the descriptor and are never inspected. A burst of
            // changes becomes one scan message, and scan itself finds what changed.
            while (::read(notify, buffer, sizeof buffer) > 0) {
            }
            post_message(message_kind, scan_message, 0);
        }
    }
    ::close(notify);
}

void xml_control_thread::on_timer(int timer_id)
{
    // Only timer 2, the 30-second rescan, is handled.
    if (timer_id == 2)
        scan();
}

void xml_control_thread::on_message(int id, std::intptr_t wparam, std::intptr_t)
{
    // Ids and values other than scan and next-file are ignored.
    if (id != message_kind)
        return;
    if (wparam == scan_message)
        scan();
    else if (wparam == next_file_message)
        next_file();
}

void xml_control_thread::scan()
{
    // Without a held folder, because open_folder was not called or refused it, there is nothing to
    // scan.
    if (m_folder_fd < 0)
        return;
    struct stat st
    {
    };
    std::string reason;
    // The held directory is checked again on every scan, since its owner or mode may change after
    // start. The refusal is logged once, and logged again only after a scan has found the folder
    // sound in between.
    if (::fstat(m_folder_fd, &st) != 0 || !folder_is_sound(st, reason)) {
        if (!m_folder_refused_logged)
            log(log_level_error, L"the folder is no longer safe (" + from_utf8(reason) + L"); nothing is read");
        m_folder_refused_logged = true;
        return;
    }
    m_folder_refused_logged = false;
    // The listing works on a duplicate because closedir closes the descriptor it was given, while
    // m_folder_fd must stay open. The duplicate shares its read position with m_folder_fd, so the
    // stream is rewound before reading.
    const int listing = ::dup(m_folder_fd);
    DIR* dir = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!dir) {
        if (listing >= 0)
            ::close(listing);
        return;
    }
    ::rewinddir(dir);
    std::vector<std::string> names;
    std::set<std::string> not_files;
    while (dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        // Hidden names, names without the suffix and entries reported as directories are skipped;
        // DT_UNKNOWN entries go on to the checks below.
        if (name.empty() || name[0] == '.' || !ends_with_xml(name) || entry->d_type == DT_DIR)
            continue;
        // A socket named like a command file can be neither read nor taken
        // away as one: said once, then left alone.
        struct stat st{};
        // d_type can be DT_UNKNOWN on some file systems, so the socket test falls back to fstatat
        // on the entry itself.
        if ((entry->d_type == DT_SOCK || entry->d_type == DT_UNKNOWN) &&
            ::fstatat(m_folder_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISSOCK(st.st_mode)) {
            not_files.insert(name);
            if (!m_not_files.count(name))
                log(log_level_warning, L"command file " + from_utf8(name) + L" skipped: a socket");
            continue;
        }
        names.push_back(name);
    }
    ::closedir(dir);
    // Replacing the set keeps only sockets still present, so a socket that is removed and created
    // again is logged again.
    m_not_files = std::move(not_files);

    bool appended = false;
    auto& state = control_state();
    {
        std::lock_guard guard(state.lock);
        for (const auto& name : names) {
            if (state.pending.size() >= max_pending)
                break;
            // A name already queued, including the one being handled, is not added twice.
            const bool known = std::any_of(state.pending.begin(), state.pending.end(),
                                           [&](const auto& p) { return p.name == name; });
            if (!known) {
                xml_control_state::pending_file p;
                p.name = name;
                state.pending.push_back(p);
                appended = true;
            }
        }
        // The queue is reordered only when this scan added something and there are at least two
        // entries to order.
        if (appended && state.pending.size() >= 2) {
            // Oldest first (birth time, else modification time, then name);
            // the file being handled stays first.
            const bool busy = static_cast<bool>(state.command);
            auto begin = state.pending.begin() + (busy ? 1 : 0);
            std::vector<std::pair<file_times, xml_control_state::pending_file>> keyed;
            for (auto it = begin; it != state.pending.end(); ++it) {
                file_times t;
                // A file whose times cannot be read keeps -1 and so sorts ahead of the rest.
                read_times(m_folder_fd, it->name, t);
                keyed.emplace_back(t, *it);
            }
            // Example: a.xml born at 5 s, and b.xml with no birth time but modified at 3 s, sort
            // as b.xml then a.xml. Equal times fall back to the name.
            std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
                const std::int64_t ta = a.first.birth_ns >= 0 ? a.first.birth_ns : a.first.changed_ns;
                const std::int64_t tb = b.first.birth_ns >= 0 ? b.first.birth_ns : b.first.changed_ns;
                if (ta != tb)
                    return ta < tb;
                return a.second.name < b.second.name;
            });
            // The sorted tail replaces the old one. With a command running, the front entry is not
            // in keyed and keeps its place.
            state.pending.erase(begin, state.pending.end());
            for (auto& k : keyed)
                state.pending.push_back(std::move(k.second));
        }
    }
    // next_file is called only when something was appended; otherwise it runs from its own
    // reposted messages.
    if (appended)
        next_file();
}

void xml_control_thread::next_file()
{
    auto& state = control_state();
    bool settle = false;
    {
        std::lock_guard guard(state.lock);
        // Nothing is checked while a command runs, since the front entry is then the file being
        // handled.
        if (!state.pending.empty() && !state.command) {
            auto& first = state.pending.front();
            file_times t;
            // An entry that can no longer be examined is taken off the queue.
            if (!read_times(m_folder_fd, first.name, t)) {
                state.pending.pop_front();
            } else if (t.regular) {
                // No lock tells that a writer is still at work: take the file
                // once its size and time held for a second.
                const auto now = std::chrono::steady_clock::now();
                // The first look always differs from the stored -1 values, so the clock starts
                // then. Example: a file checked at 0 ms and found unchanged at 100 ms, 200 ms and
                // so on is handed over at the first check at or past 1000 ms; any change in
                // between restarts the second.
                if (t.size != first.size || t.changed_ns != first.changed_ns) {
                    first.size = t.size;
                    first.changed_ns = t.changed_ns;
                    first.steady_since = now;
                }
                settle = now - first.steady_since < settle_time;
            }
        }
    }
    // An entry that exists but is not a regular file goes straight to the GUI task without the
    // wait. So do an empty queue and a running command; the task then decides what, if anything,
    // to start.
    if (settle) {
        // The worker sleeps 100 ms and reposts itself instead of blocking for the whole second, so
        // messages queued meanwhile, such as scans, still run between checks.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        post_message(message_kind, next_file_message, 0);
        return;
    }
    // The worker is passed as the task's weak target, so open_next_command_file can check that it
    // is still the registered worker.
    if (auto app = get_application())
        app->post_task(&open_next_command_file, std::static_pointer_cast<xml_control_thread>(shared_from_this()),
                       nullptr, 0, 0);
}

bool start_xml_control(const std::shared_ptr<application>& app, const std::wstring& folder,
                       const std::wstring& password_setting, const std::shared_ptr<command_file_host>& host)
{
    // The worker is built and its folder checked before anything is registered, so a refused
    // folder leaves control_state untouched.
    auto worker = std::make_shared<xml_control_thread>(app, folder, password_setting, host);
    std::string reason;
    if (!worker->open_folder(reason)) {
        worker->log(log_level_error, L"the folder " + folder + L" is refused: " + from_utf8(reason));
        return false;
    }
    auto& state = control_state();
    {
        std::lock_guard guard(state.lock);
        // Only one worker can be registered; a second start returns false without replacing it.
        if (state.worker)
            return false;
        state.worker = worker;
    }
    // A thread that fails to start is unregistered again, so a later start_xml_control can try.
    if (!worker->start()) {
        std::lock_guard guard(state.lock);
        state.worker.reset();
        return false;
    }
    return true;
}

void stop_xml_control()
{
    auto& state = control_state();
    std::shared_ptr<xml_control_thread> worker;
    {
        std::lock_guard guard(state.lock);
        // Pending names are cleared, but a command already running on the GUI thread stays in
        // state.command.
        state.pending.clear();
        worker = std::move(state.worker);
    }
    // Stopped outside the lock: the worker's scan takes it.
    if (worker)
        worker->stop();
}

} // namespace vemi
