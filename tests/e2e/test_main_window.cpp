// Runs the real program on a private X server and closes its main window the
// way a window manager does (WM_DELETE_WINDOW), with no window manager there.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

// Last: it brings Xlib, whose macros clash with other headers.
#include "x_session.h"

namespace {

using namespace vemi::testing::e2e;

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

TEST(main_window, shows_a_black_window_titled_vemi_and_exits_with_0_when_closed)
{
    x_display x;
    ASSERT_TRUE(x.open()) << "Xvfb did not start";
    const std::string& display_name = x.name;
    auto& display = x.display;

    child_process program(start_on_display(VEMI_EXECUTABLE, display_name));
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
}

} // namespace
