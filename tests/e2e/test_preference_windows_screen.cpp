// The preference windows in the real program on a 1280 x 800 screen, driven
// with xdotool as a user would, each screenshot kept in e2e_output:
// - Preferences > Hanging protocols > "+" > the layouts' "+": the Layout
//   window opens inside the screen; one click on the Columns box's field
//   opens its list; "2", the right cell, the wheel down to the 2D viewport
//   editor: each of its five tabs shows whole above OK and Cancel.
// - Under a window manager, Preferences > Window Levels: a row dragged onto
//   the first row of the personal list moves there, and the preference file
//   the program saves when it quits holds the new order.
// - Preferences > Annotations, the personal "Image Texts": the container
//   area's scroll bar brings its bottom corner containers into view.
// - Under a window manager, the preferences window is the transient window
//   of the program's frame and stays above it when the frame is clicked.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

// Last: they bring Xlib, whose macros clash with other headers.
#include "journey_screen.h"
#include "viewer_study_folder.h"

namespace {

using namespace vemi::testing::e2e;
namespace fs = std::filesystem;

constexpr int prefs_screen_width = 1280, prefs_screen_height = 800;

// A window's place on the screen.
struct placed_window
{
    Window id = 0;
    int left = 0, top = 0, width = 0, height = 0;
};

placed_window place_of_window(Display* display, Window window)
{
    placed_window p;
    p.id = window;
    XWindowAttributes attributes{};
    if (!window || !XGetWindowAttributes(display, window, &attributes))
        return p;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &p.left, &p.top, &child);
    p.width = attributes.width;
    p.height = attributes.height;
    return p;
}

// A mapped window with this name at most `depth` levels below `under` (a
// window manager puts the program's windows inside its own frames).
Window mapped_window_below(Display* display, Window under, const std::string& name, Window except = 0,
                           int depth = 3)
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
            if (name == window_name && children[i] != except && XGetWindowAttributes(display, children[i], &attributes) &&
                attributes.map_state == IsViewable)
                found = children[i];
            XFree(window_name);
        }
        if (!found)
            found = mapped_window_below(display, children[i], name, except, depth - 1);
    }
    if (children)
        XFree(children);
    return found;
}

placed_window wait_for_named(Display* display, const std::string& name)
{
    Window w = 0;
    if (!poll_until([&] { return (w = mapped_window_below(display, DefaultRootWindow(display), name)) != 0; }, 20s))
        return {};
    wait_until_still(display);
    return place_of_window(display, w);
}

// The root's child that holds `window` (the window manager's frame, or the
// window itself without one).
Window top_of(Display* display, Window window)
{
    for (Window w = window;;) {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, w, &root, &parent, &children, &count))
            return 0;
        if (children)
            XFree(children);
        if (parent == root || parent == 0)
            return w;
        w = parent;
    }
}

// The position of a root's child in the stacking order (bottom first), -1
// when it is none.
int stacking_index(Display* display, Window top)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return -1;
    int index = -1;
    for (unsigned int i = 0; i < count; ++i)
        if (children[i] == top)
            index = int(i);
    if (children)
        XFree(children);
    return index;
}

// The WM_TRANSIENT_FOR of a window, 0 when it has none.
Window transient_for(Display* display, Window window)
{
    Window owner = 0;
    return XGetTransientForHint(display, window, &owner) ? owner : 0;
}

// The pixels of a screen rectangle brighter than the dialogs' greys and the
// fields' backgrounds in all three channels: texts, boxes, check marks.
int bright_pixels(const screen_picture& screen, int x0, int y0, int x1, int y1)
{
    int bright = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const unsigned long p = screen.at(x, y);
            bright += ((p >> 16) & 0xFF) > 0x90 && ((p >> 8) & 0xFF) > 0x90 && (p & 0xFF) > 0x90 ? 1 : 0;
        }
    return bright;
}

// The program in a folder of its own, on a 1280 x 800 screen, optionally
// under a window manager; its frame found.
struct preferences_session
{
    program_folder folder;
    x_display x;
    child_process manager;
    child_process program;
    placed_window frame;
    std::string errors;

    bool start(const char* prefix, bool with_manager)
    {
        if (!folder.make(prefix, plain_settings, false, "pass\n"))
            return false;
        if (!x.open("1280x800x24"))
            return false;
        if (with_manager) {
            if (::access("/usr/bin/openbox", X_OK) != 0)
                return false;
            manager.adopt(start_on_display("/usr/bin/openbox", x.name));
            // The window manager names itself on the root window once it
            // manages the screen.
            Display* display = x.display.get();
            const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
            const bool managing = poll_until(
                [&] {
                    Atom type = 0;
                    int format = 0;
                    unsigned long count = 0, after = 0;
                    unsigned char* data = nullptr;
                    const bool found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                                          AnyPropertyType, &type, &format, &count, &after,
                                                          &data) == Success &&
                                       count > 0;
                    if (data)
                        XFree(data);
                    return found;
                },
                20s);
            if (!managing)
                return false;
        }
        errors = (output_folder() / (std::string(prefix) + "_stderr.txt")).string();
        program.adopt(start_with_errors((folder.bin / "vemi").string(), x.name, errors));
        Window w = 0;
        if (!poll_until([&] { return (w = mapped_window_below(x.display.get(), DefaultRootWindow(x.display.get()),
                                                                "VEMI")) != 0; },
                        30s))
            return false;
        wait_until_still(x.display.get(), 1000ms);
        frame = place_of_window(x.display.get(), w);
        return true;
    }

    void shot(const std::string& name) { EXPECT_EQ(screenshot(x.name, (output_folder() / name).string()), 0); }

    // Quits through the frame's quit question (Shift+Tab to Quit, Return).
    std::optional<int> quit()
    {
        Display* display = x.display.get();
        ask_to_close(display, frame.id);
        if (!poll_until([&] { return mapped_window_below(display, DefaultRootWindow(display), "VEMI", frame.id) != 0; },
                        20s))
            return std::nullopt;
        wait_for_keyboard(display, mapped_window_below(display, DefaultRootWindow(display), "VEMI", frame.id));
        wait_until_still(display);
        // The keys reach the question in their order.
        xdo(x, "key shift+Tab");
        xdo(x, "key Return");
        return program.wait_for(30s);
    }
};

// The database page's "Preferences" (frame coordinates).
constexpr int open_preferences_dx = 107, open_preferences_dy = 50;

TEST(preference_windows_screen, the_viewport_editor_shows_each_tab_whole_in_the_layout_window)
{
    preferences_session s;
    ASSERT_TRUE(s.start("vemi_e2e_layout_window", false));
    Display* display = s.x.display.get();
    click_at(s.x, s.frame.left + open_preferences_dx, s.frame.top + open_preferences_dy);
    const placed_window prefs = wait_for_named(display, "User Preferences - Local computer");
    ASSERT_GT(prefs.width, 0) << "the preferences window did not open";
    // At this width the page bar takes two rows: "Hanging protocols" ends the
    // first; the personal list's "+".
    click_at(s.x, prefs.left + 544, prefs.top + 26);
    wait_until_still(display);
    click_at(s.x, prefs.left + 34, prefs.top + 476);
    const placed_window protocol = wait_for_named(display, "Hanging Protocol");
    ASSERT_GT(protocol.width, 0) << "the protocol editor did not open";
    click_at(s.x, protocol.left + 48, protocol.top + 514); // the layouts' "+"
    const placed_window layout = wait_for_named(display, "Layout");
    ASSERT_GT(layout.width, 0) << "the layout editor did not open";
    s.shot("preference_windows_1_layout.png");
    // The window lies on the screen, OK and Cancel with it.
    EXPECT_GE(layout.top, 0);
    EXPECT_LE(layout.top + layout.height, prefs_screen_height);
    EXPECT_LE(layout.left + layout.width, prefs_screen_width);

    // One click on the Columns box's field (not its arrow) opens the list
    // of numbers over the dark window.
    const int list_x = layout.left + 300, list_y = layout.top + 340;
    EXPECT_EQ(bright_pixels(screen_picture(display, prefs_screen_width, prefs_screen_height), list_x, list_y,
                            list_x + 10, list_y + 10),
              0);
    click_at(s.x, layout.left + 308, layout.top + 440);
    EXPECT_TRUE(poll_until(
        [&] {
            const screen_picture screen(display, prefs_screen_width, prefs_screen_height);
            return bright_pixels(screen, list_x, list_y, list_x + 10, list_y + 10) == 100;
        },
        5s))
        << "the Columns list did not open at the first click";
    s.shot("preference_windows_2_columns_list.png");
    xdo(s.x, "key Down Down Return"); // 2
    wait_until_still(display);
    click_at(s.x, layout.left + 378, layout.top + 540); // the right cell
    wait_until_still(display);
    // The window scrolls to its end: the viewport editor below Type.
    click_at(s.x, layout.left + 108, layout.top + 200);
    xdo(s.x, "click --repeat 80 --delay 20 5");
    wait_until_still(display);

    // OK and Cancel lie at the window's bottom, a line above them: the strip
    // over that line shows no part of a control (nothing is cut there),
    // while the tab shows its controls between its tab row and that strip.
    const int tab_row_y = layout.top + 51;
    const int strip_bottom = layout.top + layout.height - 47;
    const char* names[] = {"general", "study", "series", "images", "appearance"};
    for (int tab = 0; tab < 5; ++tab) {
        SCOPED_TRACE(names[tab]);
        click_at(s.x, layout.left + 73 + 93 * tab, tab_row_y);
        wait_until_still(display);
        s.shot(std::string("preference_windows_3_tab_") + names[tab] + ".png");
        const screen_picture screen(display, prefs_screen_width, prefs_screen_height);
        EXPECT_GT(bright_pixels(screen, layout.left + 20, tab_row_y + 20, layout.left + layout.width - 40,
                                strip_bottom - 40),
                  200)
            << "the tab shows no controls";
        EXPECT_EQ(bright_pixels(screen, layout.left + 20, strip_bottom - 40, layout.left + layout.width - 40,
                                strip_bottom),
                  0)
            << "a control lies at the window's bottom edge";
    }
    const std::string errors = read_file(s.errors);
    EXPECT_EQ(errors.find("Qt"), std::string::npos) << errors.substr(0, 2000);
}

TEST(preference_windows_screen, a_dragged_window_level_moves_to_the_row_it_is_dropped_on_and_stays_there)
{
    preferences_session s;
    ASSERT_TRUE(s.start("vemi_e2e_preset_reorder", true)) << "the program or the window manager did not start";
    Display* display = s.x.display.get();
    click_at(s.x, s.frame.left + open_preferences_dx, s.frame.top + open_preferences_dy);
    const placed_window prefs = wait_for_named(display, "User Preferences - Local computer");
    ASSERT_GT(prefs.width, 0) << "the preferences window did not open";
    click_at(s.x, prefs.left + 179, prefs.top + 26); // "Window Levels"
    wait_until_still(display);
    s.shot("preference_windows_4_window_levels.png");
    // The personal list's third row ("Stroke") dragged onto the top half
    // of its first ("Brain"), in small steps as a hand moves.
    struct list_case
    {
        const char* file;
        int first_row_dy;
    };
    const list_case lists[] = {{"local_user_preferences.cfg", 344}};
    for (const list_case& list : lists) {
        const int x = prefs.left + 70, third = prefs.top + list.first_row_dy + 40;
        xdo(s.x, "mousemove " + std::to_string(x) + " " + std::to_string(third) + " mousedown 1");
        for (int y = third - 4; y >= third - 46; y -= 6) {
            std::this_thread::sleep_for(60ms);
            xdo(s.x, "mousemove " + std::to_string(x) + " " + std::to_string(y));
        }
        std::this_thread::sleep_for(300ms);
        xdo(s.x, "mouseup 1");
        wait_until_still(display);
    }
    s.shot("preference_windows_5_reordered.png");
    const std::optional<int> status = s.quit();
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    EXPECT_EQ(*status, 0);
    for (const list_case& list : lists) {
        SCOPED_TRACE(list.file);
        const std::string listing = (output_folder() / "preference_windows_names.txt").string();
        ASSERT_EQ(run_shell(std::string("'") + VEMI_WINDOW_LEVEL_PREFERENCES_PROGRAM + "' names '" +
                            (s.folder.bin / list.file).string() + "' WL > '" + listing + "'"),
                  0);
        const std::string names = read_file(listing);
        EXPECT_EQ(names.rfind("Stroke\nBrain\nSubdural\n", 0), 0u) << names;
    }
    const std::string errors = read_file(s.errors);
    EXPECT_EQ(errors.find("Qt"), std::string::npos) << errors.substr(0, 2000);
}

// The "+" elements' orange in a screen rectangle.
int orange_pixels(const screen_picture& screen, int x0, int y0, int x1, int y1)
{
    int orange = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const unsigned long p = screen.at(x, y);
            const int r = int(p >> 16), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
            orange += r > 0xC0 && g > 0x60 && g < 0xC0 && b < 0x70 ? 1 : 0;
        }
    return orange;
}

TEST(preference_windows_screen, the_annotation_set_editor_scrolls_its_bottom_containers_into_view)
{
    preferences_session s;
    ASSERT_TRUE(s.start("vemi_e2e_annotation_containers", false));
    Display* display = s.x.display.get();
    click_at(s.x, s.frame.left + open_preferences_dx, s.frame.top + open_preferences_dy);
    const placed_window prefs = wait_for_named(display, "User Preferences - Local computer");
    ASSERT_GT(prefs.width, 0) << "the preferences window did not open";
    click_at(s.x, prefs.left + 95, prefs.top + 26); // "Annotations"
    wait_until_still(display);
    click_at(s.x, prefs.left + 69, prefs.top + 344, 2); // the personal "Image Texts"
    const placed_window editor = wait_for_named(display, "Annotation Set Edition");
    ASSERT_GT(editor.width, 0) << "the annotation set editor did not open";
    EXPECT_LE(editor.top + editor.height, prefs_screen_height);
    s.shot("preference_windows_7_annotation_set.png");
    // The bottom-left container's "+" lies below the area at the opening
    // size; a click on the scroll bar's lower part brings it in.
    const int x0 = editor.left + 30, y0 = editor.top + 455, x1 = x0 + 30, y1 = y0 + 30;
    EXPECT_EQ(orange_pixels(screen_picture(display, prefs_screen_width, prefs_screen_height), x0, y0, x1, y1), 0);
    click_at(s.x, editor.left + 756, editor.top + 473);
    EXPECT_TRUE(poll_until(
        [&] {
            return orange_pixels(screen_picture(display, prefs_screen_width, prefs_screen_height), x0, y0, x1, y1) > 5;
        },
        5s))
        << "the bottom containers did not scroll into view";
    s.shot("preference_windows_8_annotation_set_scrolled.png");
    const std::string errors = read_file(s.errors);
    EXPECT_EQ(errors.find("Qt"), std::string::npos) << errors.substr(0, 2000);
}

TEST(preference_windows_screen, the_preferences_window_stays_above_the_frame_it_belongs_to)
{
    preferences_session s;
    ASSERT_TRUE(s.start("vemi_e2e_owned_window", true)) << "the program or the window manager did not start";
    Display* display = s.x.display.get();
    click_at(s.x, s.frame.left + open_preferences_dx, s.frame.top + open_preferences_dy);
    const placed_window prefs = wait_for_named(display, "User Preferences - Local computer");
    ASSERT_GT(prefs.width, 0) << "the preferences window did not open";
    EXPECT_EQ(transient_for(display, prefs.id), s.frame.id) << "the window manager does not know its owner";
    // A click on the frame's left column, beside the preferences window.
    click_at(s.x, s.frame.left + 100, s.frame.top + 480);
    wait_until_still(display);
    s.shot("preference_windows_6_frame_clicked.png");
    EXPECT_GT(stacking_index(display, top_of(display, prefs.id)), stacking_index(display, top_of(display, s.frame.id)))
        << "the preferences window went behind the frame";
    // Its own list still answers: the page bar's "Window Levels" is drawn
    // on the screen where the window lies.
    const screen_picture screen(display, prefs_screen_width, prefs_screen_height);
    EXPECT_GT(bright_pixels(screen, prefs.left + 140, prefs.top + 20, prefs.left + 220, prefs.top + 32), 20);
    const std::string errors = read_file(s.errors);
    EXPECT_EQ(errors.find("Qt"), std::string::npos) << errors.substr(0, 2000);
}

} // namespace
