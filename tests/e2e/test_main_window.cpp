// Runs the real program on a private X server and closes its main window the
// way a window manager does (WM_DELETE_WINDOW), with no window manager there.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

// Last: Xlib defines macros (None, Bool, Status) that clash with other headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using namespace std::chrono_literals;
using clock_type = std::chrono::steady_clock;

// A child process that is always ended and reaped, also when a test fails.
class child_process
{
public:
    child_process() = default;
    explicit child_process(pid_t pid) : m_pid(pid) {}
    child_process(const child_process&) = delete;
    child_process& operator=(const child_process&) = delete;
    ~child_process() { terminate(); }

    pid_t pid() const { return m_pid; }
    void adopt(pid_t pid)
    {
        terminate();
        m_pid = pid;
    }

    // The exit status once the process ended within `limit`.
    std::optional<int> wait_for(std::chrono::milliseconds limit)
    {
        const auto end = clock_type::now() + limit;
        while (m_pid > 0) {
            int status = 0;
            const pid_t r = ::waitpid(m_pid, &status, WNOHANG);
            if (r == m_pid) {
                m_pid = -1;
                return status;
            }
            if (r < 0 || clock_type::now() >= end)
                return std::nullopt;
            std::this_thread::sleep_for(20ms);
        }
        return std::nullopt;
    }

    void terminate()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGTERM);
        if (wait_for(3s))
            return;
        ::kill(m_pid, SIGKILL);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
};

// Starts Xvfb on a free display; answers the display name (empty on failure).
std::string start_x_server(child_process& server)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        return {};
    }
    server.adopt(pid);
    // Xvfb writes the display number it took, then a newline.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    const auto end = clock_type::now() + 15s;
    while (clock_type::now() < end && number.find('\n') == std::string::npos) {
        if (::poll(&p, 1, 200) <= 0)
            continue;
        char buffer[16];
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        number.append(buffer, std::size_t(n));
    }
    ::close(fds[0]);
    if (number.find('\n') == std::string::npos)
        return {};
    return ":" + number.substr(0, number.find('\n'));
}

pid_t start_program(const std::string& display)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("DISPLAY", display.c_str(), 1);
        // The test environment asks every test for the offscreen platform;
        // the real program must meet the X server.
        ::unsetenv("QT_QPA_PLATFORM");
        ::execl(VEMI_EXECUTABLE, VEMI_EXECUTABLE, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return pid;
}

// A mapped top-level window with exactly this name, or 0.
Window find_window(Display* display, const char* name)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        char* window_name = nullptr;
        if (XFetchName(display, children[i], &window_name) && window_name) {
            XWindowAttributes attributes;
            if (std::strcmp(window_name, name) == 0 && XGetWindowAttributes(display, children[i], &attributes) &&
                attributes.map_state == IsViewable)
                found = children[i];
            XFree(window_name);
        }
    }
    if (children)
        XFree(children);
    return found;
}

bool client_area_is_black(Display* display, Window window)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.width < 4 || attributes.height < 4)
        return false;
    const int xs[] = {1, attributes.width / 2, attributes.width - 2};
    const int ys[] = {1, attributes.height / 2, attributes.height - 2};
    for (const int x : xs)
        for (const int y : ys) {
            XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
            if (!image)
                return false;
            const unsigned long pixel = XGetPixel(image, 0, 0);
            XDestroyImage(image);
            if ((pixel & 0xFFFFFF) != 0)
                return false;
        }
    return true;
}

void ask_to_close(Display* display, Window window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

template <class F>
bool poll_until(F done, std::chrono::milliseconds limit)
{
    const auto end = clock_type::now() + limit;
    while (!done()) {
        if (clock_type::now() >= end)
            return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

struct display_closer
{
    void operator()(Display* d) const
    {
        if (d)
            XCloseDisplay(d);
    }
};

TEST(main_window, shows_a_black_window_titled_vemi_and_exits_with_0_when_closed)
{
    child_process server;
    const std::string display_name = start_x_server(server);
    ASSERT_FALSE(display_name.empty()) << "Xvfb did not start";

    std::unique_ptr<Display, display_closer> display;
    ASSERT_TRUE(poll_until(
        [&] {
            display.reset(XOpenDisplay(display_name.c_str()));
            return display != nullptr;
        },
        10s));

    child_process program(start_program(display_name));
    ASSERT_GT(program.pid(), 0);

    Window window = 0;
    ASSERT_TRUE(poll_until([&] { return (window = find_window(display.get(), "VEMI")) != 0; }, 20s))
        << "no window named VEMI appeared";
    EXPECT_TRUE(poll_until([&] { return client_area_is_black(display.get(), window); }, 10s));

    ask_to_close(display.get(), window);
    const std::optional<int> status = program.wait_for(20s);
    ASSERT_TRUE(status.has_value()) << "the program did not end after its window was closed";
    ASSERT_TRUE(WIFEXITED(*status)) << "status " << *status;
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    display.reset();
}

} // namespace
