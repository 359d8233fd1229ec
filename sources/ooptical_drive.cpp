#include "sources/ooptical_drive.h"

#include "core/application.h"
#include "core/runtime/logger.h"
#include "core/text/localisation_table.h"
#include "core/text/text_utils.h"
#include "sources/disc_burn_texts.h"
#include "sources/disc_program_output.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vemi {

namespace {

namespace fs = std::filesystem;

// Starts `argv` (no shell) in a process group of its own, with the default
// handling of the stopping signals, its output in `*output_fd` when given;
// -1 when it could not start.
pid_t start_program(const std::vector<std::string>& argv, int* output_fd)
{
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    int pipe_fds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output_fd) {
        if (::pipe2(pipe_fds, O_CLOEXEC) != 0) {
            posix_spawn_file_actions_destroy(&actions);
            return -1;
        }
        posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
        posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 2);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Its own group, so that a stop reaches whatever it starts; the signals
    // that stop it are not inherited blocked or ignored.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults, none;
    sigemptyset(&defaults);
    for (const int signal_number : {SIGTERM, SIGINT, SIGHUP, SIGPIPE})
        sigaddset(&defaults, signal_number);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = -1;
    const int started = ::posix_spawn(&pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (output_fd) {
        ::close(pipe_fds[1]);
        if (started != 0)
            ::close(pipe_fds[0]);
        else
            *output_fd = pipe_fds[0];
    }
    return started == 0 ? pid : -1;
}

// How a run of the burning program ended.
enum class run_end
{
    ok,      // it ended with status 0
    failed,  // it did not start or did not end well
    late,    // it did not end within its limit and was killed
    stopped, // it was asked to stop
};

// Appends what `fd` holds now to `output` (up to 1 MiB kept); false once the
// writing end is closed.
bool read_available(int fd, std::string& output)
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            if (output.size() < (1u << 20))
                output.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return n < 0 && errno == EAGAIN;
    }
}

} // namespace

// One run of the burning program: its process group while it runs, and
// whether it was asked to stop.  Thread-safe.
struct ooptical_drive::program_run
{
    explicit program_run(bool for_burn) : burning(for_burn) {}

    // Ends the program's group politely (SIGTERM); the run's own thread
    // kills it once the grace has passed.  Does not wait.
    void stop()
    {
        std::lock_guard guard(lock);
        if (stopped)
            return;
        stopped = true;
        stopped_at = std::chrono::steady_clock::now();
        if (group > 0)
            ::kill(-group, SIGTERM);
    }
    void started(pid_t pid)
    {
        std::lock_guard guard(lock);
        group = pid;
        if (stopped)
            ::kill(-group, SIGTERM);
    }
    // Before its leader is reaped (its id may be taken again after that).
    void ended()
    {
        std::lock_guard guard(lock);
        group = -1;
    }
    bool was_stopped()
    {
        std::lock_guard guard(lock);
        return stopped;
    }
    // How long ago the stop was asked (zero when it was not).
    std::chrono::steady_clock::duration stopped_for()
    {
        std::lock_guard guard(lock);
        return stopped ? std::chrono::steady_clock::now() - stopped_at : std::chrono::steady_clock::duration::zero();
    }

    const bool burning;
    std::mutex lock;
    pid_t group = -1;                                 // guarded by lock
    bool stopped = false;                             // guarded by lock
    std::chrono::steady_clock::time_point stopped_at; // guarded by lock
};

namespace {

// Runs `argv` and collects its output.  Nothing waits without a limit: a
// program that outlives `limit` (also one that closed its output) is killed,
// a stopped one too after `grace`, and one that a kill does not end within
// `kill_wait` is left to a thread of its own.
run_end run_program(const std::vector<std::string>& argv, std::string& output, std::chrono::milliseconds limit,
                    ooptical_drive::program_run& run, std::chrono::milliseconds grace,
                    std::chrono::milliseconds kill_wait)
{
    using clock = std::chrono::steady_clock;
    int fd = -1;
    const pid_t pid = start_program(argv, &fd);
    if (pid < 0)
        return run_end::failed;
    run.started(pid);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    // Readable once the program has ended (-1 where the kernel has none:
    // the loop's wake-ups find the end then).
    const int exit_fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    const auto deadline = clock::now() + limit;
    bool late = false, exited = false, killed = false;
    clock::time_point killed_at;
    for (;;) {
        siginfo_t info{};
        if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid) {
            exited = true;
            break;
        }
        const auto now = clock::now();
        if (!killed && (now >= deadline || (run.was_stopped() && run.stopped_for() >= grace))) {
            late = now >= deadline && !run.was_stopped();
            ::kill(-pid, SIGKILL);
            killed = true;
            killed_at = now;
        } else if (killed && now - killed_at >= kill_wait) {
            break;
        }
        pollfd watched[2];
        nfds_t count = 0;
        if (fd >= 0)
            watched[count++] = {fd, POLLIN, 0};
        if (exit_fd >= 0)
            watched[count++] = {exit_fd, POLLIN, 0};
        // Short wake-ups: a stop or the limit is seen within a tenth of a second.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
        const int wait = static_cast<int>(std::clamp<long long>(left, 1, 100));
        if (::poll(watched, count, wait) > 0 && fd >= 0 && (watched[0].revents & (POLLIN | POLLHUP | POLLERR)) &&
            !read_available(fd, output)) {
            ::close(fd);
            fd = -1;
        }
    }
    if (fd >= 0) {
        read_available(fd, output);
        ::close(fd);
    }
    if (exit_fd >= 0)
        ::close(exit_fd);
    run.ended();
    int status = 0;
    if (exited) {
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    } else {
        // Killed but still in a call it cannot leave: reaped when it ends.
        std::thread([pid] {
            int ignored = 0;
            while (::waitpid(pid, &ignored, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    }
    if (run.was_stopped())
        return run_end::stopped;
    if (late || killed)
        return run_end::late;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? run_end::ok : run_end::failed;
}

std::vector<std::string> cells(const std::string& line)
{
    std::vector<std::string> out;
    const auto colon = line.find(':');
    if (colon == std::string::npos)
        return out;
    std::istringstream rest(line.substr(colon + 1));
    std::string cell;
    while (rest >> cell)
        out.push_back(cell);
    return out;
}

// On the GUI thread after a failed burn: the staged files are burnt again
// or discarded, as the user chooses.  `target` is the drive's life token and
// `user_data` the drive, used only while the token lives.
void show_burn_failure(std::shared_ptr<application>& app, std::weak_ptr<void>& target, void* user_data, int)
{
    if (!app)
        return;
    const auto& texts = app->get_localisation_table();
    // The burning program's own reason follows the failure, when it gave one.
    std::wstring failure = texts["DB_EXPORT_PROGRESS_ERROR_BURN"];
    if (const auto alive = target.lock())
        if (const std::string reason = static_cast<ooptical_drive*>(user_data)->last_burn_error(); !reason.empty())
            failure += L"\n" + from_utf8(reason);
    const int answer = app->show_message_box(nullptr, failure, texts["GEN_TRY_AGAIN"], texts["GEN_DELETE"], L"", 0);
    const auto alive = target.lock();
    if (!alive)
        return;
    auto* drive = static_cast<ooptical_drive*>(user_data);
    if (answer == 1) {
        if (drive->burn())
            return;
        // The burn could not start (the staging folder, the burning program
        // or the recorder is gone, or another burn runs): the user hears why,
        // and where the files stay (the next Create CD offers to delete
        // them; nothing burns them later).
        app->show_message_box(nullptr, burn_not_started_text(texts, *drive), L"OK", L"", L"", 0);
        return;
    }
    if (answer == 2)
        drive->clear_staging_folder();
}

// On the GUI thread once a disc check has ended: its caller gets the answer.
void deliver_media_check(std::shared_ptr<application>&, std::weak_ptr<void>& target, void* user_data, int)
{
    if (const auto alive = target.lock())
        static_cast<ooptical_drive*>(user_data)->deliver_check();
}

} // namespace

std::shared_ptr<optical_drive> ooptical_drive::create(std::shared_ptr<application> app)
{
    places where;
    if (const char* named = std::getenv("VEMI_OPTICAL_DRIVE"); named && named[0] != '\0')
        where.recorder = named;
    return std::make_shared<ooptical_drive>(std::move(app), std::move(where));
}

ooptical_drive::ooptical_drive(std::shared_ptr<application> app, places where)
    : optical_drive(std::move(app)), m_places(std::move(where))
{
}

ooptical_drive::~ooptical_drive()
{
    m_alive.reset();
    {
        // The programs still running are stopped, not waited for: a drive
        // that never answers must not hold the program's end.
        std::lock_guard guard(m_lock);
        m_ending = true;
        for (const auto& run : m_runs)
            run->stop();
    }
    wait_for_check();
    wait_for_burn();
}

std::shared_ptr<ooptical_drive::program_run> ooptical_drive::begin_run(bool burning)
{
    auto run = std::make_shared<program_run>(burning);
    std::lock_guard guard(m_lock);
    m_runs.push_back(run);
    if (m_ending)
        run->stop();
    return run;
}

void ooptical_drive::end_run(const std::shared_ptr<program_run>& run)
{
    std::lock_guard guard(m_lock);
    m_runs.erase(std::remove(m_runs.begin(), m_runs.end(), run), m_runs.end());
}

void ooptical_drive::stop_burn()
{
    std::lock_guard guard(m_lock);
    for (const auto& run : m_runs)
        if (run->burning)
            run->stop();
}

void ooptical_drive::check_media(std::function<void(bool readable, int blank)> done)
{
    std::thread finished;
    {
        std::lock_guard guard(m_lock);
        if (m_checking) {
            done(false, 0);
            return;
        }
        finished = std::move(m_check);
    }
    if (finished.joinable())
        finished.join(); // it has ended: its answer was posted
    const auto app = get_application();
    if (!app) {
        int blank = 0;
        const bool readable = is_blank_media(blank);
        done(readable, blank);
        return;
    }
    std::lock_guard guard(m_lock);
    m_checking = true;
    m_check_done = std::move(done);
    m_check = std::thread([this, token = std::weak_ptr<void>(m_alive)] {
        int blank = 0;
        const bool readable = is_blank_media(blank);
        {
            std::lock_guard inner(m_lock);
            m_check_readable = readable;
            m_check_blank = blank;
        }
        const auto held = token.lock();
        const auto owner = get_application();
        if (held && owner)
            owner->post_task(&deliver_media_check, held, this, 0, 0);
    });
}

void ooptical_drive::deliver_check()
{
    std::function<void(bool, int)> done;
    bool readable = false;
    int blank = 0;
    {
        std::lock_guard guard(m_lock);
        done = std::move(m_check_done);
        m_check_done = nullptr;
        readable = m_check_readable;
        blank = m_check_blank;
        m_checking = false;
    }
    if (done)
        done(readable, blank);
}

void ooptical_drive::wait_for_check()
{
    std::thread checking;
    {
        std::lock_guard guard(m_lock);
        checking = std::move(m_check);
    }
    if (checking.joinable())
        checking.join();
}

std::string ooptical_drive::program() const
{
    if (!m_places.program.empty())
        return ::access(m_places.program.c_str(), X_OK) == 0 ? m_places.program : std::string();
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        if (folder.empty() || folder.front() != '/')
            continue;
        const std::string candidate = folder + "/xorriso";
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

std::vector<std::string> ooptical_drive::list_recorders() const
{
    std::vector<std::string> out;
    if (program().empty())
        return out;
    if (!m_places.recorder.empty()) {
        out.push_back(m_places.recorder);
        return out;
    }
    std::ifstream table(m_places.drive_table);
    std::string line;
    std::vector<std::string> names, cd_r, dvd_r;
    while (std::getline(table, line)) {
        if (line.rfind("drive name:", 0) == 0)
            names = cells(line);
        else if (line.rfind("Can write CD-R:", 0) == 0)
            cd_r = cells(line);
        else if (line.rfind("Can write DVD-R:", 0) == 0)
            dvd_r = cells(line);
    }
    for (std::size_t k = 0; k < names.size(); ++k) {
        const bool writes = (k < cd_r.size() && cd_r[k] == "1") || (k < dvd_r.size() && dvd_r[k] == "1");
        // Names are the kernel's own ("sr0"); anything else is not a drive.
        const bool plain = names[k].find('/') == std::string::npos && names[k].find("..") == std::string::npos;
        if (writes && plain)
            out.push_back(m_places.drive_prefix + names[k]);
    }
    return out;
}

std::wstring ooptical_drive::get_staging_folder_place()
{
    if (!m_places.staging_folder.empty())
        return m_places.staging_folder;
    const char* data = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (data && data[0] == '/')
        return (fs::path(data) / "vemi" / "burn").wstring();
    if (home && home[0] == '/')
        return (fs::path(home) / ".local" / "share" / "vemi" / "burn").wstring();
    return {};
}

std::wstring ooptical_drive::get_staging_folder()
{
    const std::wstring place = get_staging_folder_place();
    if (place.empty())
        return {};
    const fs::path folder(place);
    std::error_code error;
    fs::create_directories(folder.parent_path(), error);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    struct stat st
    {
    };
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return {}; // a link or someone else's: refused
    return folder.wstring();
}

bool ooptical_drive::clear_staging_folder()
{
    // The files of a running burn are still being read.
    if (is_burning())
        return false;
    return empty_staging_folder();
}

bool ooptical_drive::empty_staging_folder()
{
    const std::wstring staging = get_staging_folder();
    if (staging.empty())
        return true;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(fs::path(staging), error)) {
        // remove_all never follows links: a link goes, not what it names.
        fs::remove_all(entry.path(), error);
        if (error)
            return false;
    }
    if (error)
        return false;
    return fs::is_empty(fs::path(staging), error) && !error;
}

bool ooptical_drive::has_recorder()
{
    return !list_recorders().empty();
}

optical_drive::burn_obstacle ooptical_drive::find_burn_obstacle()
{
    if (get_staging_folder().empty())
        return burn_obstacle::no_staging_folder;
    if (program().empty())
        return burn_obstacle::no_program;
    return list_recorders().empty() ? burn_obstacle::no_recorder : burn_obstacle::none;
}

std::string ooptical_drive::last_burn_error()
{
    std::lock_guard guard(m_lock);
    return m_burn_error;
}

bool ooptical_drive::is_blank_media(int& blank)
{
    blank = 0;
    const auto recorders = list_recorders();
    if (recorders.empty())
        return false;
    std::string output;
    const auto run = begin_run(false);
    const run_end end = run_program({program(), "-outdev", recorders.front(), "-toc"}, output, m_places.check_limit,
                                    *run, m_places.stop_grace, m_places.kill_wait);
    end_run(run);
    // The state is read from what the program wrote, also when it then
    // failed; a stopped check read nothing.
    const disc_media_state state = read_media_state(output);
    if (end == run_end::stopped || !state.readable)
        return false;
    if (state.blank)
        blank = 1;
    return true;
}

bool ooptical_drive::burn()
{
    const std::wstring staging = get_staging_folder();
    const auto recorders = list_recorders();
    if (staging.empty() || recorders.empty())
        return false;
    std::thread finished;
    // Registered before the burn counts as running: a stop asked from then
    // on reaches its program.
    const auto run = std::make_shared<program_run>(true);
    {
        // One burn at a time; a burn still running is never waited for here
        // (the caller may be the GUI thread).
        std::lock_guard guard(m_lock);
        if (m_burning)
            return false;
        finished = std::move(m_burn);
        m_burning = true;
        m_burn_ok = false;
        m_burn_error.clear();
        m_runs.push_back(run);
        if (m_ending)
            run->stop();
    }
    if (finished.joinable())
        finished.join(); // it has ended: its last step was to clear m_burning
    const std::vector<std::string> argv{program(),        "-outdev",         recorders.front(), "-volid", "VEMI",
                                        "-map",           to_utf8(staging), "/",               "-commit_eject",
                                        "all"};
    std::lock_guard guard(m_lock);
    m_burn = std::thread([this, argv, run, token = std::weak_ptr<void>(m_alive)] {
        std::string output;
        const run_end end =
            run_program(argv, output, m_places.burn_limit, *run, m_places.stop_grace, m_places.kill_wait);
        end_run(run);
        const bool ok = end == run_end::ok;
        // The disc holds the files now: the staging folder is emptied for the
        // next disc, before another burn may start.
        if (ok)
            empty_staging_folder();
        const std::string reason = ok ? std::string() : last_error_line(output);
        {
            std::lock_guard inner(m_lock);
            m_burn_ok = ok;
            m_burning = false;
            m_burn_error = reason;
        }
        if (ok)
            return;
        if (auto app = get_application()) {
            if (auto logger = app->get_logger())
                logger->write_wide(
                    nullptr, log_level_error,
                    end == run_end::stopped ? L"Burning the disc was stopped; its files stay in the staging folder."
                    : end == run_end::late  ? L"Burning the disc failed: the recorder did not answer in time."
                    : reason.empty()        ? L"Burning the disc failed."
                                            : L"Burning the disc failed: " + from_utf8(reason));
            // A stop was the user's own choice: nothing more is asked.
            if (auto held = token.lock(); held && end != run_end::stopped)
                app->post_task(&show_burn_failure, held, this, 0, 0);
        }
    });
    return true;
}

bool ooptical_drive::is_burning()
{
    std::lock_guard guard(m_lock);
    return m_burning;
}

bool ooptical_drive::wait_for_burn()
{
    std::thread burning;
    {
        std::lock_guard guard(m_lock);
        if (!m_burn.joinable())
            return false;
        burning = std::move(m_burn);
    }
    burning.join();
    std::lock_guard guard(m_lock);
    return m_burn_ok;
}

} // namespace vemi
