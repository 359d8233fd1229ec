#pragma once

// A private X server for end-to-end tests, and the processes they run on it.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

// Last: Xlib defines macros (None, Bool, Status) that clash with other headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace vemi::testing::e2e {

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

// One attempt of start_x_server.
inline std::string start_x_server_once(child_process& server, const char* screen)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        // Xvfb tries display numbers from 0 up and names on standard error
        // each one whose socket another server holds (with several tests
        // starting servers at once, most of them): its notes go to a log
        // of their own beside the screenshots.
        const std::string log = std::string(VEMI_BINARY_DIR) + "/e2e_output/xvfb.log";
        const int log_fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (log_fd >= 0)
            ::dup2(log_fd, STDERR_FILENO);
        const std::string fd = std::to_string(fds[1]);
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-noreset", "-screen", "0", screen, "-nolisten", "tcp",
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

// Starts Xvfb on a free display with one screen of the given size; answers
// the display name (empty on failure).  Xvfb picks the first display number
// whose lock it can take; another X server starting at the same moment may
// take it first, and this Xvfb then ends: it is started again, a few times.
inline std::string start_x_server(child_process& server, const char* screen = "1280x1024x24")
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        std::string name = start_x_server_once(server, screen);
        if (!name.empty())
            return name;
        server.terminate();
        std::this_thread::sleep_for(std::chrono::milliseconds(200 * (attempt + 1)));
    }
    return {};
}

// Starts `program` on the display (without the offscreen platform the test
// environment asks for), its standard output into `output` when given.
inline pid_t start_on_display(const char* program, const std::string& display, const char* output = nullptr)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("DISPLAY", display.c_str(), 1);
        ::unsetenv("QT_QPA_PLATFORM");
        if (output) {
            FILE* f = std::freopen(output, "w", stdout);
            (void)f;
        }
        ::execl(program, program, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return pid;
}

// The mapped top-level windows of any name (menus and pop-up lists
// included), in stacking order.
inline std::vector<Window> mapped_windows(Display* display)
{
    std::vector<Window> found;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return found;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable)
            found.push_back(children[i]);
    }
    if (children)
        XFree(children);
    return found;
}

// The mapped top-level windows with exactly this name, in stacking order.
inline std::vector<Window> windows_named(Display* display, const char* name)
{
    std::vector<Window> found;
    for (Window w : mapped_windows(display)) {
        char* window_name = nullptr;
        if (XFetchName(display, w, &window_name) && window_name) {
            if (std::strcmp(window_name, name) == 0)
                found.push_back(w);
            XFree(window_name);
        }
    }
    return found;
}

// A mapped top-level window with exactly this name, or 0.
inline Window find_window(Display* display, const char* name)
{
    const std::vector<Window> found = windows_named(display, name);
    return found.empty() ? 0 : found.front();
}

// Asks a top-level window to close the way a window manager does
// (WM_DELETE_WINDOW).
inline void ask_to_close(Display* display, Window window)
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

// A mapped top-level window with this name that is not among `before`, or 0.
inline Window new_window_named(Display* display, const char* name, const std::vector<Window>& before)
{
    for (Window w : windows_named(display, name))
        if (std::find(before.begin(), before.end(), w) == before.end())
            return w;
    return 0;
}

// A mapped top-level window with this name other than `except`, or 0.
inline Window other_window_named(Display* display, const char* name, Window except)
{
    return new_window_named(display, name, {except});
}

// Starts `program` on `display` with its standard error going to `errors`.
inline pid_t start_with_errors(const std::string& program, const std::string& display, const std::string& errors)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("DISPLAY", display.c_str(), 1);
        ::unsetenv("QT_QPA_PLATFORM");
        const int fd = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0)
            ::dup2(fd, 2);
        ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return pid;
}

// The whole text of a file; empty when it does not read.
inline std::string read_file(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The colour of one pixel of a window, as 0xRRGGBB (0xFFFFFFFF when it
// cannot be read).
inline unsigned long pixel_at(Display* display, Window window, int x, int y)
{
    XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return 0xFFFFFFFF;
    const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return pixel;
}

// The number of 32-bit values of the window's _NET_WM_ICON (0: no icon).
inline unsigned long icon_values(Display* display, Window window)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom icon = XInternAtom(display, "_NET_WM_ICON", False);
    if (XGetWindowProperty(display, window, icon, 0, 1 << 20, False, AnyPropertyType, &type, &format, &count,
                           &after, &data) != Success)
        return 0;
    if (data)
        XFree(data);
    return count;
}

// Runs a shell command; answers its wait status.
inline int run_shell(const std::string& command)
{
    return std::system(command.c_str());
}

// Runs a shell command with DISPLAY set to `display`; answers its wait status.
inline int run(const std::string& display, const std::string& command)
{
    return run_shell("DISPLAY=" + display + " " + command);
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

// True while `window` exists and is mapped.
inline bool window_is_mapped(Display* display, Window window)
{
    const std::vector<Window> mapped = mapped_windows(display);
    return std::find(mapped.begin(), mapped.end(), window) != mapped.end();
}

// Waits until a top-level window not among `before` is mapped (the menu or
// pop-up list a click opens); it, or 0 when none came within `limit`.
inline Window wait_for_new_window(Display* display, const std::vector<Window>& before,
                                  std::chrono::milliseconds limit = 10s)
{
    Window found = 0;
    poll_until(
        [&] {
            for (Window w : mapped_windows(display))
                if (std::find(before.begin(), before.end(), w) == before.end()) {
                    found = w;
                    return true;
                }
            return false;
        },
        limit);
    return found;
}

// The pixels of a rectangle of the screen (empty when it cannot be read).
inline std::vector<unsigned long> screen_pixels(Display* display, int x, int y, int width, int height)
{
    std::vector<unsigned long> out;
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, unsigned(width), unsigned(height),
                              AllPlanes, ZPixmap);
    if (!image)
        return out;
    out.reserve(std::size_t(width) * std::size_t(height));
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            out.push_back(XGetPixel(image, column, row) & 0xFFFFFF);
    XDestroyImage(image);
    return out;
}

// Waits until a rectangle of the screen (the whole screen by default) stays
// the same over `quiet`: what an action set off has been drawn, so that a
// screenshot or a reading shows its end and not a picture half drawn. False
// when it kept changing for `limit`.
inline bool wait_until_still(Display* display, std::chrono::milliseconds quiet = 400ms,
                             std::chrono::milliseconds limit = 20s, int x = 0, int y = 0, int width = 0,
                             int height = 0)
{
    if (width <= 0 || height <= 0) {
        width = DisplayWidth(display, DefaultScreen(display)) - x;
        height = DisplayHeight(display, DefaultScreen(display)) - y;
    }
    const auto end = clock_type::now() + limit;
    std::vector<unsigned long> last = screen_pixels(display, x, y, width, height);
    auto since = clock_type::now();
    while (clock_type::now() < end) {
        std::this_thread::sleep_for(100ms);
        std::vector<unsigned long> now = screen_pixels(display, x, y, width, height);
        if (now != last) {
            last = std::move(now);
            since = clock_type::now();
        } else if (clock_type::now() - since >= quiet) {
            return true;
        }
    }
    return false;
}

struct display_closer
{
    void operator()(Display* d) const
    {
        if (d)
            XCloseDisplay(d);
    }
};

// A private X server and a connection to it, closed before the server ends.
struct x_display
{
    child_process server;
    std::string name;
    std::unique_ptr<Display, display_closer> display;

    ~x_display() { display.reset(); }

    // Starts the server (one screen of that size) and connects; false when
    // either fails.
    bool open(const char* screen = "1280x1024x24")
    {
        // A window the program destroys between listing and asking its
        // name is no failure of the test: Xlib's default handler would end
        // the test process (and leave the program and server behind).
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        // A server that took a display another one answers on is started
        // again on the next free one.
        for (int attempt = 0; attempt < 3; ++attempt) {
            name = start_x_server(server, screen);
            if (name.empty())
                return false;
            if (poll_until(
                    [&] {
                        display.reset(XOpenDisplay(name.c_str()));
                        return display != nullptr;
                    },
                    10s))
                return true;
            server.terminate();
        }
        return false;
    }
};

// Waits until a program started on `x` has written `ready` to its output
// file and shows a top-level window named `title`; answers the window (0 when
// either did not come) and its client area's top-left on the screen.
inline Window wait_for_program_window(const x_display& x, const std::string& output, const char* ready,
                                      const char* title, int& origin_x, int& origin_y)
{
    if (!poll_until([&] { return read_file(output).find(ready) != std::string::npos; }, 30s))
        return 0;
    Window window = 0;
    if (!poll_until([&] { return (window = find_window(x.display.get(), title)) != 0; }, 20s))
        return 0;
    Window child = 0;
    XTranslateCoordinates(x.display.get(), window, DefaultRootWindow(x.display.get()), 0, 0, &origin_x, &origin_y,
                          &child);
    return window;
}

// Saves the whole screen of `display` into the picture file `file`
// (ImageMagick's import); the command's wait status.
inline int screenshot(const std::string& display, const std::string& file)
{
    return std::system(("DISPLAY=" + display + " import -window root '" + file + "'").c_str());
}

// Runs a Python program with the system Python, written into `folder` for
// the run, with `argument`; true when it ended with status 0.
inline bool run_python(const std::string& program, const std::string& folder, const std::string& argument)
{
    const std::string file = folder + "/vemi_e2e_script.py";
    std::ofstream(file) << program;
    const bool ok = std::system(("/usr/bin/python3 '" + file + "' '" + argument + "'").c_str()) == 0;
    std::remove(file.c_str());
    return ok;
}

// True when the keyboard focus of `display` is in `window` or one of its
// descendants.
inline bool focus_is_in(Display* display, Window window)
{
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    const Window root = DefaultRootWindow(display);
    while (focus != 0 && focus != PointerRoot && focus != root) {
        if (focus == window)
            return true;
        Window parent = 0, top = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, focus, &top, &parent, &children, &count))
            return false;
        if (children)
            XFree(children);
        focus = parent;
    }
    return false;
}

// Waits until `window`, a dialog just shown, holds the keyboard focus, so
// that the keys sent next reach it; false when it did not within `limit`.
inline bool wait_for_keyboard(Display* display, Window window, std::chrono::milliseconds limit = 10s)
{
    return poll_until([&] { return focus_is_in(display, window); }, limit);
}

// The page strip along the bottom of a frame (the pages' buttons).
constexpr int page_strip_height = 30;

// Double-clicks the screen's (sx, sy), a row of the database page of
// `frame`, to open what the row lists; true once the page strip along the
// frame's bottom changed to show the viewer's page. A double click a held
// xdotool split into two single clicks only selects the row: it is made
// again, and only then (while the page strip is as it was), since a second
// opening of the study would open it again.
inline bool double_click_to_open(const x_display& x, Window frame, int sx, int sy)
{
    Display* display = x.display.get();
    XWindowAttributes a{};
    if (!XGetWindowAttributes(display, frame, &a))
        return false;
    int strip_x = 0, strip_y = 0;
    Window child = 0;
    XTranslateCoordinates(display, frame, DefaultRootWindow(display), 0, a.height - page_strip_height, &strip_x,
                          &strip_y, &child);
    const auto page_strip = [&] { return screen_pixels(display, strip_x, strip_y, a.width, page_strip_height); };
    const std::vector<unsigned long> before = page_strip();
    for (int attempt = 0; attempt < 3; ++attempt) {
        run_shell("DISPLAY=" + x.name + " xdotool mousemove " + std::to_string(sx) + " " + std::to_string(sy) +
                  " click --repeat 2 --delay 50 1");
        if (poll_until([&] { return page_strip() != before; }, 30s))
            return true;
    }
    return false;
}

// Right-clicks the screen's (sx, sy) and waits for the menu it pops up to
// be drawn (a window of its own, or drawn over the screen there); the right
// click is made again when no menu came. True once a menu shows.
inline bool open_context_menu(const x_display& x, int sx, int sy)
{
    Display* display = x.display.get();
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::vector<Window> before = mapped_windows(display);
        const std::vector<unsigned long> under = screen_pixels(display, sx, sy, 200, 200);
        run_shell("DISPLAY=" + x.name + " xdotool mousemove " + std::to_string(sx) + " " + std::to_string(sy) +
                  " click 3");
        if (poll_until(
                [&] {
                    return wait_for_new_window(display, before, 100ms) != 0 ||
                           screen_pixels(display, sx, sy, 200, 200) != under;
                },
                10s)) {
            wait_until_still(display);
            return true;
        }
    }
    return false;
}

// Quits the program through the quit question its frame asks when told to
// close (Shift+Tab moves to Quit, Return presses it); its exit status, or
// nothing when it did not end. The keys go only once the question holds the
// keyboard focus: on a busy machine they could otherwise reach the frame
// before the question is shown. A question that went away with the program
// still running (a key lost, or a quit slower than the wait) is asked again.
inline std::optional<int> quit_through_question(const x_display& x, Window frame, child_process& program)
{
    Display* display = x.display.get();
    for (int attempt = 0; attempt < 3; ++attempt) {
        ask_to_close(display, frame);
        Window question = 0;
        if (!poll_until([&] { return (question = other_window_named(display, "VEMI", frame)) != 0; }, 20s))
            return attempt == 0 ? std::nullopt : program.wait_for(30s); // a slow quit asks nothing more
        wait_for_keyboard(display, question);
        std::this_thread::sleep_for(500ms);
        run_shell("DISPLAY=" + x.name + " xdotool key shift+Tab");
        std::this_thread::sleep_for(300ms);
        run_shell("DISPLAY=" + x.name + " xdotool key Return");
        if (const std::optional<int> status = program.wait_for(attempt == 2 ? 30s : 15s))
            return status;
        if (other_window_named(display, "VEMI", frame) != 0)
            return std::nullopt;
    }
    return std::nullopt;
}

} // namespace vemi::testing::e2e
