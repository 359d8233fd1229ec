// Runs the real program, hard-linked into a folder of its own, on a private X
// server: the main frame appears titled "VEMI" and shows the database page
// (its dark background in the middle of the frame); closing it the way
// a window manager does (WM_DELETE_WINDOW, no window manager there) asks the
// quit question; Cancel keeps it running, Quit ends it with 0 after the
// ordered shut-down, which saves the local user preferences beside the
// binary.  Screenshots go to e2e_output.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// Last: it brings Xlib, whose macros clash with other headers.
#include "x_session.h"

namespace {

using namespace vemi::testing::e2e;
namespace fs = std::filesystem;

// The database page fills the frame: the selected source's area (or the
// page's own background) in the middle and at the bottom right, never the
// unpainted black of an empty frame.
bool shows_the_database_page(Display* display, Window window)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.width < 400 || attributes.height < 200)
        return false;
    // Painted, also above the monitor frame's black status strip.
    return pixel_at(display, window, attributes.width / 2, attributes.height / 2) != 0x000000 &&
           pixel_at(display, window, attributes.width - 2, attributes.height - 60) != 0x000000;
}

// A mapped top-level window of exactly this size, or 0.
Window window_of_size(Display* display, int width, int height)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable &&
            attributes.width == width && attributes.height == height)
            found = children[i];
    }
    if (children)
        XFree(children);
    return found;
}

// Light grey pixels (the splash texts) in a band of the window.
int light_pixels(Display* display, Window window, int x0, int y0, int x1, int y1)
{
    XImage* image = XGetImage(display, window, x0, y0, unsigned(x1 - x0), unsigned(y1 - y0), AllPlanes, ZPixmap);
    if (!image)
        return 0;
    int count = 0;
    for (int y = 0; y < y1 - y0; ++y)
        for (int x = 0; x < x1 - x0; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            const int r = int((p >> 16) & 0xFF), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
            if (r == g && g == b && r >= 0x80 && r <= 0xDC)
                ++count;
        }
    XDestroyImage(image);
    return count;
}

std::string read_text(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int screenshot(const std::string& display, const fs::path& file, Window window = 0)
{
    const std::string target = window ? std::to_string(window) : std::string("root");
    return std::system(("DISPLAY=" + display + " import -window " + target + " '" + file.string() + "'").c_str());
}

int key(const std::string& display, const char* keys)
{
    return std::system(("DISPLAY=" + display + " xdotool key " + keys).c_str());
}

// The start-up and shut-down steps that wait for their subsystems: none now.
const std::vector<std::string> expected_skips = {};

// `text` in the bytes, as UTF-8 or as UTF-16 little-endian.
bool contains_text(const std::string& bytes, const std::string& text)
{
    std::string wide;
    for (char c : text) {
        wide.push_back(c);
        wide.push_back('\0');
    }
    return bytes.find(text) != std::string::npos || bytes.find(wide) != std::string::npos;
}

std::vector<std::string> lines_starting_with(const std::string& text, const std::string& prefix)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0 && line.find(" skipped: ") != std::string::npos)
            out.push_back(line);
    return out;
}

TEST(main_window, frame_titled_vemi_shows_the_database_page_asks_before_quitting_and_exits_with_0)
{
    const fs::path out_dir = fs::path(VEMI_BINARY_DIR) / "e2e_output";
    fs::create_directories(out_dir);
    for (const char* old : {"splash.png", "main_frame.png", "quit_question.png", "quit_question_again.png"})
        fs::remove(out_dir / old);

    // The program in a folder of its own: what it saves lands there.
    char pattern[] = "/tmp/vemi_e2e_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const fs::path folder(pattern);
    const fs::path binary = folder / "vemi";
    std::error_code error;
    fs::create_hard_link(VEMI_EXECUTABLE, binary, error);
    if (error)
        fs::copy_file(VEMI_EXECUTABLE, binary);
    const fs::path errors = out_dir / "main_window_stderr.txt";

    x_display x;
    ASSERT_TRUE(x.open()) << "Xvfb did not start";
    const std::string& display_name = x.name;
    Display* display = x.display.get();

    child_process program(start_with_errors(binary.string(), display_name, errors.string()));
    ASSERT_GT(program.pid(), 0);

    // The splash: stopped once it maps, so that it stays for the picture.
    Window splash = 0;
    const auto splash_end = std::chrono::steady_clock::now() + 30s;
    while (!splash && std::chrono::steady_clock::now() < splash_end && !find_window(display, "VEMI")) {
        splash = window_of_size(display, 594, 320);
        if (!splash)
            std::this_thread::sleep_for(1ms);
    }
    ASSERT_NE(splash, 0u) << "no splash appeared before the frame";
    // Painted: the texts of its bottom row, on both halves.
    bool painted = false;
    const auto paint_end = std::chrono::steady_clock::now() + 10s;
    while (!painted && std::chrono::steady_clock::now() < paint_end && window_of_size(display, 594, 320) == splash) {
        painted = light_pixels(display, splash, 0, 272, 297, 320) > 10 &&
                  light_pixels(display, splash, 297, 272, 594, 320) > 10;
        if (painted)
            ::kill(program.pid(), SIGSTOP);
    }
    EXPECT_TRUE(painted) << "the splash went unpainted";
    EXPECT_EQ(screenshot(display_name, out_dir / "splash.png"), 0);
    ::kill(program.pid(), SIGCONT);

    Window frame = 0;
    ASSERT_TRUE(poll_until([&] { return (frame = find_window(display, "VEMI")) != 0; }, 30s))
        << "no window named VEMI appeared";
    EXPECT_TRUE(poll_until([&] { return window_of_size(display, 594, 320) == 0; }, 10s)) << "the splash stays";
    EXPECT_TRUE(poll_until([&] { return shows_the_database_page(display, frame); }, 10s));
    // The primary monitor frame fills the view: its menu bar runs along the
    // top in the theme's colour.
    EXPECT_NE(pixel_at(display, frame, 100, 5), 0u) << "no menu bar";
    EXPECT_GT(icon_values(display, frame), 2u) << "the application icon";
    EXPECT_EQ(screenshot(display_name, out_dir / "main_frame.png"), 0);

    // Close: the question; Return answers the focused Cancel.
    ask_to_close(display, frame);
    Window box = 0;
    ASSERT_TRUE(poll_until([&] { return (box = other_window_named(display, "VEMI", frame)) != 0; }, 20s))
        << "no quit question appeared";
    EXPECT_TRUE(wait_for_keyboard(display, box)) << "the question did not take the keyboard";
    wait_until_still(display);
    EXPECT_EQ(screenshot(display_name, out_dir / "quit_question.png"), 0);
    ASSERT_EQ(key(display_name, "Return"), 0);
    EXPECT_TRUE(poll_until([&] { return other_window_named(display, "VEMI", frame) == 0; }, 20s));
    EXPECT_FALSE(program.wait_for(1500ms).has_value()) << "Cancel ended the program";
    EXPECT_NE(find_window(display, "VEMI"), 0u);
    EXPECT_FALSE(fs::exists(folder / "local_user_preferences.cfg"));

    // Again: Shift+Tab moves the focus back to Quit (Tab goes on to the
    // box's icon, which also stops the tab).
    ask_to_close(display, frame);
    ASSERT_TRUE(poll_until([&] { return (box = other_window_named(display, "VEMI", frame)) != 0; }, 20s));
    EXPECT_TRUE(wait_for_keyboard(display, box)) << "the question did not take the keyboard";
    wait_until_still(display);
    ASSERT_EQ(key(display_name, "shift+Tab"), 0);
    wait_until_still(display);
    EXPECT_EQ(screenshot(display_name, out_dir / "quit_question_again.png"), 0);
    ASSERT_EQ(key(display_name, "Return"), 0);
    const std::optional<int> status = program.wait_for(30s);
    ASSERT_TRUE(status.has_value()) << "the program did not end after Quit";
    ASSERT_TRUE(WIFEXITED(*status)) << "status " << *status;
    EXPECT_EQ(WEXITSTATUS(*status), 0);

    // The ordered shut-down saved the preferences beside the binary.
    const std::string saved = read_text(folder / "local_user_preferences.cfg");
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(static_cast<unsigned char>(saved[0]), 1u);
    for (const char* set : {"PS_GENERAL", "PS_DB_VIEWTYPES", "PS_FONTS_COLORS", "PS_SHORTCUTS"})
        EXPECT_TRUE(contains_text(saved, set)) << set;
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();

    const std::string said = read_text(errors);
    std::vector<std::string> skips = lines_starting_with(said, "vemi: ");
    EXPECT_EQ(skips, expected_skips) << said;

    fs::remove_all(folder, error);
}

} // namespace
