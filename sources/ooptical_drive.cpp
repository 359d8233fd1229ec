#include "sources/ooptical_drive.h"

#include "core/application.h"
#include "core/runtime/logger.h"
#include "core/text/localisation_table.h"
#include "core/text/text_utils.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vemi {

namespace {

namespace fs = std::filesystem;

// Starts `argv` (no shell) with its output in `*output_fd` when given;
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
    pid_t pid = -1;
    const int started = ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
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

// Waits for the program to end; false when it did not end well.
bool wait_ok(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs `argv` and returns its output; false when it did not end well or did
// not end within `limit` (then it is killed, and `timed_out` is set).
bool run_program(const std::vector<std::string>& argv, std::string& output, std::chrono::milliseconds limit,
                 bool* timed_out = nullptr)
{
    if (timed_out)
        *timed_out = false;
    int fd = -1;
    const pid_t pid = start_program(argv, &fd);
    if (pid < 0)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    char buffer[4096];
    bool late = false;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            late = true;
            break;
        }
        pollfd watched{fd, POLLIN, 0};
        const int ready = ::poll(&watched, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
        if (ready < 0 && errno != EINTR)
            break;
        if (ready <= 0)
            continue;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            break;
        if (output.size() < (1u << 20))
            output.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (late) {
        // A drive that never answers: the program is stopped, not waited for.
        ::kill(pid, SIGKILL);
        wait_ok(pid);
        if (timed_out)
            *timed_out = true;
        return false;
    }
    return wait_ok(pid);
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
    const int answer = app->show_message_box(nullptr, texts["DB_EXPORT_PROGRESS_ERROR_BURN"], texts["GEN_TRY_AGAIN"],
                                             texts["GEN_DELETE"], L"", 0);
    const auto alive = target.lock();
    if (!alive)
        return;
    auto* drive = static_cast<ooptical_drive*>(user_data);
    if (answer == 1 && drive->burn())
        return;
    if (answer == 1 || answer == 2)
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
    wait_for_check();
    wait_for_burn();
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

std::wstring ooptical_drive::get_staging_folder()
{
    fs::path folder;
    if (!m_places.staging_folder.empty()) {
        folder = fs::path(m_places.staging_folder);
    } else {
        const char* data = std::getenv("XDG_DATA_HOME");
        const char* home = std::getenv("HOME");
        if (data && data[0] == '/')
            folder = fs::path(data) / "vemi" / "burn";
        else if (home && home[0] == '/')
            folder = fs::path(home) / ".local" / "share" / "vemi" / "burn";
        else
            return {};
    }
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

bool ooptical_drive::is_blank_media(int& blank)
{
    blank = 0;
    const auto recorders = list_recorders();
    if (recorders.empty())
        return false;
    std::string output;
    if (!run_program({program(), "-outdev", recorders.front(), "-toc"}, output, m_places.check_limit) &&
        output.find("Media status :") == std::string::npos)
        return false;
    if (output.find("Media status :") == std::string::npos)
        return false;
    if (output.find("Media status : is blank") != std::string::npos)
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
    {
        // One burn at a time; a burn still running is never waited for here
        // (the caller may be the GUI thread).
        std::lock_guard guard(m_lock);
        if (m_burning)
            return false;
        finished = std::move(m_burn);
        m_burning = true;
        m_burn_ok = false;
    }
    if (finished.joinable())
        finished.join(); // it has ended: its last step was to clear m_burning
    const std::vector<std::string> argv{program(),        "-outdev",         recorders.front(), "-volid", "VEMI",
                                        "-map",           to_utf8(staging), "/",               "-commit_eject",
                                        "all"};
    std::lock_guard guard(m_lock);
    m_burn = std::thread([this, argv, token = std::weak_ptr<void>(m_alive)] {
        std::string output;
        bool timed_out = false;
        const bool ok = run_program(argv, output, m_places.burn_limit, &timed_out);
        // The disc holds the files now: the staging folder is emptied for the
        // next disc, before another burn may start.
        if (ok)
            empty_staging_folder();
        {
            std::lock_guard inner(m_lock);
            m_burn_ok = ok;
            m_burning = false;
        }
        if (ok)
            return;
        if (auto app = get_application()) {
            if (auto logger = app->get_logger())
                logger->write_wide(nullptr, log_level_error,
                                   timed_out ? L"Burning the disc failed: the recorder did not answer in time."
                                             : L"Burning the disc failed.");
            if (auto held = token.lock())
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
