#include "platform/termination_signals.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace vemi::platform {
namespace {

constexpr int watched_signals[] = {SIGTERM, SIGINT};

// Read by the signal handler, on any thread: the pipe's write end (-1 while
// no object is installed) and the signals caught since it was installed.
// Lock-free atomics, which a handler may touch.
std::atomic<int> g_write_end{-1};
std::atomic<int> g_caught{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void on_termination_signal(int signal_number)
{
    const int saved_errno = errno;
    if (g_caught.fetch_add(1) > 0) {
        // The shut-down the first signal asked for is under way: end now.
        // The signal is blocked while its handler runs; the raised one is
        // delivered with the default action as the handler returns.
        struct sigaction default_action = {};
        default_action.sa_handler = SIG_DFL;
        sigemptyset(&default_action.sa_mask);
        sigaction(signal_number, &default_action, nullptr);
        raise(signal_number);
        errno = saved_errno;
        return;
    }
    const int fd = g_write_end.load();
    if (fd >= 0) {
        const unsigned char byte = static_cast<unsigned char>(signal_number);
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = saved_errno;
}

} // namespace

struct termination_signals::impl
{
    handler on_signal;
    int pipe_ends[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier;
    struct sigaction previous[std::size(watched_signals)] = {};
    bool installed = false;
    bool called = false;

    // GUI thread: the pipe holds the number of a caught signal.
    void on_readable()
    {
        unsigned char byte = 0;
        int signal_number = 0;
        while (::read(pipe_ends[0], &byte, 1) == 1)
            signal_number = byte;
        if (signal_number == 0 || called)
            return;
        called = true;
        if (on_signal)
            on_signal(signal_number);
    }
};

termination_signals::termination_signals(handler on_signal) : m_impl(std::make_unique<impl>())
{
    m_impl->on_signal = std::move(on_signal);
    if (g_write_end.load() >= 0)
        return; // another object holds the signals
    if (::pipe2(m_impl->pipe_ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        m_impl->pipe_ends[0] = m_impl->pipe_ends[1] = -1;
        return;
    }
    m_impl->notifier = std::make_unique<QSocketNotifier>(m_impl->pipe_ends[0], QSocketNotifier::Read);
    impl* self = m_impl.get();
    QObject::connect(m_impl->notifier.get(), &QSocketNotifier::activated, m_impl->notifier.get(),
                     [self] { self->on_readable(); });
    g_caught.store(0);
    g_write_end.store(m_impl->pipe_ends[1]);

    struct sigaction action = {};
    action.sa_handler = &on_termination_signal;
    // Neither signal interrupts the other's handler; system calls the
    // signal interrupts go on.
    sigemptyset(&action.sa_mask);
    for (const int s : watched_signals)
        sigaddset(&action.sa_mask, s);
    action.sa_flags = SA_RESTART;
    bool all = true;
    for (std::size_t i = 0; i < std::size(watched_signals); ++i)
        all = sigaction(watched_signals[i], &action, &m_impl->previous[i]) == 0 && all;
    m_impl->installed = all;
}

termination_signals::~termination_signals()
{
    if (m_impl->pipe_ends[1] < 0)
        return;
    for (std::size_t i = 0; i < std::size(watched_signals); ++i)
        sigaction(watched_signals[i], &m_impl->previous[i], nullptr);
    g_write_end.store(-1);
    m_impl->notifier.reset();
    ::close(m_impl->pipe_ends[0]);
    ::close(m_impl->pipe_ends[1]);
}

bool termination_signals::installed() const
{
    return m_impl->installed;
}

} // namespace vemi::platform
