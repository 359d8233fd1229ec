// Two `vemi` processes of one user over the same temporary folder keep each
// other's files: each runs in a folder of its own under the user's, the
// start-up removes only the folders whose process has ended, and each
// process's folder goes with it.  The main frame opens on the whole work
// area of its screen, the page strip at its bottom in view, at 1920x1080 as
// at 1024x768, under a window manager when one is installed.  Screenshots go to e2e_output.

#include <gtest/gtest.h>

#include <csignal>
#include <iostream>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

// Last: it brings Xlib, whose macros clash with other headers.
#include "viewer_study_folder.h"

namespace {

using namespace vemi::testing::e2e;

// The process folders inside the user's temporary folder.
std::vector<fs::path> process_folders(const fs::path& user)
{
    std::vector<fs::path> out;
    std::error_code error;
    for (fs::directory_iterator it(user, error), end; !error && it != end; it.increment(error))
        if (it->path().filename().string().rfind("proc-", 0) == 0)
            out.push_back(it->path());
    return out;
}

// A viewable window of this name at any depth below `under` (a window
// manager reparents the top-level windows into its frames), or 0.
Window window_named_below(Display* display, Window under, const char* name, int depth = 3)
{
    Window root = 0, parent = 0, found = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (depth < 0 || !XQueryTree(display, under, &root, &parent, &children, &count))
        return 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        char* window_name = nullptr;
        XWindowAttributes attributes{};
        if (XFetchName(display, children[i], &window_name) && window_name) {
            if (std::string(window_name) == name && XGetWindowAttributes(display, children[i], &attributes) &&
                attributes.map_state == IsViewable)
                found = children[i];
            XFree(window_name);
        }
        if (!found)
            found = window_named_below(display, children[i], name, depth - 1);
    }
    if (children)
        XFree(children);
    return found;
}

// The frame's outer rectangle on the root window, and the screen's size.
struct frame_place
{
    int x = 0, y = 0, width = 0, height = 0;
    int screen_width = 0, screen_height = 0;
};

frame_place place_of(Display* display, Window frame)
{
    frame_place p;
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, frame, &attributes);
    Window child = 0;
    XTranslateCoordinates(display, frame, DefaultRootWindow(display), 0, 0, &p.x, &p.y, &child);
    p.width = attributes.width;
    p.height = attributes.height;
    p.screen_width = DisplayWidth(display, DefaultScreen(display));
    p.screen_height = DisplayHeight(display, DefaultScreen(display));
    return p;
}

// True once a window manager runs on the display: it owns the selection
// WM_S0 from the moment it manages the screen.
bool window_manager_runs(Display* display)
{
    return XGetSelectionOwner(display, XInternAtom(display, "WM_S0", False)) != None;
}

// The reddish pixels (the page buttons "Database" and "Viewer" of the page
// strip) in the frame's 40 bottom rows, on a grid of 8 by 4 pixels.
int red_pixels_along_the_bottom(Display* display, Window frame, const frame_place& p)
{
    int red = 0;
    for (int dy = 40; dy > 0; dy -= 4)
        for (int dx = 0; dx < p.width; dx += 8) {
            const unsigned long c = pixel_at(display, frame, dx, p.height - dy);
            red += ((c >> 16) & 0xFF) > 0xC0 && ((c >> 8) & 0xFF) < 0x60 && (c & 0xFF) < 0x60;
        }
    return red;
}

// Ends `program` with SIGTERM (the ordinary shut-down); true when it exited
// with 0.
bool end_with_sigterm(child_process& program)
{
    if (::kill(program.pid(), SIGTERM) != 0)
        return false;
    const std::optional<int> status = program.wait_for(30s);
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
}

std::string settings_with_temporary(const fs::path& folder)
{
    return "<?xml version='1.0' encoding='UTF-8'?>\n<root><key>System</key><dict><key>Folders</key><dict>"
           "<key>Temporary</key><string>" +
           folder.string() + "</string></dict></dict></root>\n";
}

TEST(instances_screen, two_instances_keep_each_others_temporary_files)
{
    char pattern[] = "/tmp/vemi_e2e_instances_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const fs::path shared = fs::path(pattern) / "tmp";
    fs::create_directories(shared);
    program_folder folder;
    ASSERT_TRUE(folder.make("vemi_e2e_instances", settings_with_temporary(shared), false, "pass\n"));
    const fs::path user = shared / ("vemi-" + std::to_string(::geteuid()));
    const fs::path out_dir = output_folder();

    x_display x;
    ASSERT_TRUE(x.open("1920x1080x24")) << "Xvfb did not start";
    Display* display = x.display.get();
    const std::string binary = (folder.bin / "vemi").string();
    child_process first(start_with_errors(binary, x.name, (out_dir / "instances_first_stderr.txt").string()));
    Window frame = 0;
    ASSERT_TRUE(poll_until([&] { return (frame = find_window(display, "VEMI")) != 0; }, 30s));
    ASSERT_EQ(process_folders(user).size(), 1u);
    const fs::path first_folder = process_folders(user).front();
    // An image the first instance downloaded and holds.
    std::ofstream(first_folder / "VEMI1.tmp") << "image";

    // The second instance starts (its start-up cleans the temporary folder)
    // and ends.
    child_process second(start_with_errors(binary, x.name, (out_dir / "instances_second_stderr.txt").string()));
    ASSERT_TRUE(poll_until([&] { return windows_named(display, "VEMI").size() >= 2; }, 30s)) << "no second frame";
    EXPECT_EQ(process_folders(user).size(), 2u);
    EXPECT_TRUE(fs::exists(first_folder / "VEMI1.tmp")) << "the second start-up took the first one's file";
    EXPECT_EQ(screenshot(x.name, (out_dir / "instances_two.png").string()), 0);
    EXPECT_TRUE(end_with_sigterm(second));
    EXPECT_EQ(process_folders(user), std::vector<fs::path>{first_folder}) << "the second one's folder went with it";
    EXPECT_TRUE(fs::exists(first_folder / "VEMI1.tmp"));

    // The first instance is killed: its folder stays until a later start-up
    // finds its lock free.
    ASSERT_EQ(::kill(first.pid(), SIGKILL), 0);
    first.wait_for(10s);
    EXPECT_TRUE(fs::exists(first_folder / "VEMI1.tmp"));
    child_process third(start_with_errors(binary, x.name, (out_dir / "instances_third_stderr.txt").string()));
    ASSERT_TRUE(poll_until([&] { return find_window(display, "VEMI") != 0; }, 30s));
    EXPECT_TRUE(poll_until([&] { return !fs::exists(first_folder); }, 10s)) << "the killed one's folder stayed";
    EXPECT_TRUE(end_with_sigterm(third));
    EXPECT_TRUE(process_folders(user).empty());
    std::error_code error;
    fs::remove_all(pattern, error);
}

TEST(instances_screen, the_frame_opens_on_the_screens_work_area_with_its_page_strip_in_view)
{
    for (const char* screen : {"1920x1080x24", "1024x768x24"}) {
        SCOPED_TRACE(screen);
        program_folder folder;
        ASSERT_TRUE(folder.make("vemi_e2e_placement", plain_settings, false, "pass\n"));
        x_display x;
        ASSERT_TRUE(x.open(screen)) << "Xvfb did not start";
        Display* display = x.display.get();
        const fs::path out_dir = output_folder();
        // Under a window manager (setup installs one), whose title bar
        // pushes a screen-sized window's bottom off the screen.
        child_process manager;
        if (::access("/usr/bin/openbox", X_OK) == 0) {
            manager.adopt(start_on_display("/usr/bin/openbox", x.name));
            ASSERT_TRUE(poll_until([&] { return window_manager_runs(display); }, 30s)) << "openbox did not start";
        } else {
            std::cerr << "no window manager: the frame is placed by the bare X server\n";
        }
        child_process program(start_with_errors((folder.bin / "vemi").string(), x.name,
                                                (out_dir / (std::string("placement_") + screen + ".txt")).string()));
        Window frame = 0;
        ASSERT_TRUE(poll_until(
            [&] { return (frame = window_named_below(display, DefaultRootWindow(display), "VEMI")) != 0; }, 30s));
        // The frame is judged once it is drawn: its place the same at two
        // looks in a row and the page strip's buttons along its bottom (a
        // busy machine maps the frame well before it paints it).
        frame_place p;
        int red = 0;
        poll_until(
            [&] {
                const frame_place now = place_of(display, frame);
                const bool settled = now.x == p.x && now.y == p.y && now.width == p.width && now.height == p.height;
                p = now;
                red = red_pixels_along_the_bottom(display, frame, p);
                return settled && red > 10;
            },
            30s);
        EXPECT_GE(p.x, 0);
        EXPECT_GE(p.y, 0);
        EXPECT_LE(p.x + p.width, p.screen_width);
        EXPECT_LE(p.y + p.height, p.screen_height) << "the bottom of the frame lies off the screen";
        EXPECT_GE(p.width * 10, p.screen_width * 9) << "the frame does not fill the screen";
        EXPECT_GE(p.height * 10, p.screen_height * 9);
        // The page strip along the frame's bottom shows its page buttons
        // ("Database", "Viewer": red in the theme).
        EXPECT_GT(red, 10) << "no page button along the frame's bottom";
        EXPECT_EQ(screenshot(x.name, (out_dir / (std::string("placement_") + screen + ".png")).string()), 0);
        EXPECT_TRUE(end_with_sigterm(program));
    }
}

} // namespace
