#pragma once

// What the first-session journey reads off the screen: the texts of a part
// of the screen (Tesseract over a screenshot, enlarged and turned black on
// white), the extent of a grey, and the clicks and keys of xdotool.

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <optional>
#include <utility>
#include <string>
#include <vector>

// Last: it brings Xlib (through x_session.h), whose macros clash with other headers.
#include "viewer_study_folder.h"

namespace vemi::testing::e2e {

struct screen_box
{
    int left = -1, top = -1, right = -1, bottom = -1;
    bool found() const { return left >= 0; }
    int centre_x() const { return (left + right) / 2; }
    int centre_y() const { return (top + bottom) / 2; }
};

inline bool has_tesseract()
{
    return std::system("tesseract --version >/dev/null 2>&1") == 0;
}

// What a journey that writes its study with pydicom and reads the screen's
// texts with Tesseract lacks on this machine (the test's skip reason), or
// empty when it can run.
inline std::string missing_study_writer_or_reader()
{
    if (!has_pydicom())
        return "pydicom is missing";
    if (!has_tesseract())
        return "tesseract is not installed";
    return {};
}

// The text Tesseract reads in the screen's rectangle (x, y, width, height):
// the screenshot `shot` is cropped, enlarged three times, reduced to its red
// channel (the program's texts are white, yellow or red on dark), negated
// and thresholded.  `layout` is Tesseract's page segmentation mode: 6 for a
// block of text, 11 for texts scattered over a picture.  `filter` (the
// ImageMagick steps after the enlargement) replaces the red channel's for
// other pictures, such as dark and greyed texts on a light menu.
inline std::string read_screen_text(const std::string& shot, int x, int y, int width, int height, int layout = 6,
                                    const std::string& filter = "-channel R -separate +channel -negate -threshold 50%")
{
    const std::string crop = shot + ".crop.png";
    const std::string convert = "convert '" + shot + "' -crop " + std::to_string(width) + "x" +
                                std::to_string(height) + "+" + std::to_string(x) + "+" + std::to_string(y) +
                                " +repage -resize 300% " + filter + " '" + crop + "'";
    if (std::system(convert.c_str()) != 0)
        return {};
    const std::string text_file = shot + ".ocr";
    // One thread: Tesseract's worker threads wait for each other by
    // spinning, which on a machine whose cores are all busy turns a
    // fraction of a second into minutes.  A read that still hangs ends.
    const std::string ocr = "OMP_THREAD_LIMIT=1 timeout 120 tesseract '" + crop + "' '" + text_file + "' --psm " +
                            std::to_string(layout) + " >/dev/null 2>&1";
    const int status = std::system(ocr.c_str());
    std::remove(crop.c_str());
    if (status != 0)
        return {};
    std::string text = read_file(text_file + ".txt");
    std::remove((text_file + ".txt").c_str());
    return text;
}

// The text Tesseract reads in `window` on the screenshot `shot`, lower case
// with its white space made single spaces.
inline std::string window_text(Display* display, Window window, const std::string& shot)
{
    XWindowAttributes a{};
    if (!XGetWindowAttributes(display, window, &a))
        return {};
    int left = 0, top = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &left, &top, &child);
    const std::string raw = read_screen_text(shot, left, top, a.width, a.height);
    std::string text;
    for (const char c : raw) {
        const bool space = std::isspace(static_cast<unsigned char>(c)) != 0;
        if (space && (text.empty() || text.back() == ' '))
            continue;
        text.push_back(space ? ' ' : char(std::tolower(static_cast<unsigned char>(c))));
    }
    return text;
}

// The number that follows `label` in `text` (digits, a point and a sign),
// or `fallback`.
inline double number_after(const std::string& text, const std::string& label, double fallback = -1e300)
{
    const std::size_t at = text.find(label);
    if (at == std::string::npos)
        return fallback;
    std::size_t i = at + label.size();
    while (i < text.size() && (text[i] == ' ' || text[i] == ':' || text[i] == '='))
        ++i;
    std::size_t end = i;
    while (end < text.size() && (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '.' ||
                                 (end == i && text[end] == '-')))
        ++end;
    if (end == i)
        return fallback;
    return std::strtod(text.substr(i, end - i).c_str(), nullptr);
}

// The grey (r = g = b) of a screen pixel, or -1.
inline int grey_at(Display* display, int x, int y)
{
    const unsigned long p = pixel_at(display, DefaultRootWindow(display), x, y) & 0xFFFFFF;
    const int r = int(p >> 16), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
    return r == g && g == b ? r : -1;
}

// Moves the sides of a square of grey `level` out to where the grey crosses
// half the way to the grey around it: the image filter blurs edges, and that
// crossing is where the edge lies.  `grey(x, y)` reads the screen (-1 for a
// pixel that is not grey).
template <typename Grey>
void widen_to_half_level(int& left, int& top, int& right, int& bottom, int level, Grey grey)
{
    constexpr int blur = 6;
    const auto widen = [&](int& side, int step, auto grey_at_offset) {
        const int outside = grey_at_offset(side + step * blur);
        const auto inside = [&](int g) { return g >= 0 && std::abs(g - level) < std::abs(g - outside); };
        for (int i = 0; i < blur && inside(grey_at_offset(side + step)); ++i)
            side += step;
    };
    const int column = (left + right) / 2, row = (top + bottom) / 2;
    widen(left, -1, [&](int x) { return grey(x, row); });
    widen(right, 1, [&](int x) { return grey(x, row); });
    widen(top, -1, [&](int y) { return grey(column, y); });
    widen(bottom, 1, [&](int y) { return grey(column, y); });
}

inline void widen_to_half_level(Display* display, screen_box& box, int level)
{
    widen_to_half_level(box.left, box.top, box.right, box.bottom, level,
                        [display](int x, int y) { return grey_at(display, x, y); });
}

// The box of the screen's greys within 4 of `level` along row `y` (the
// longest run) and then down and up its middle column.
inline screen_box grey_extent(Display* display, int y, int level, int x0, int x1, int height)
{
    const std::vector<int> row = grey_row(display, y, x0, x1);
    int best_start = -1, best_length = 0, start = -1;
    for (int i = 0; i <= int(row.size()); ++i) {
        const bool in = i < int(row.size()) && row[std::size_t(i)] >= 0 && std::abs(row[std::size_t(i)] - level) <= 4;
        if (in && start < 0)
            start = i;
        if (!in && start >= 0) {
            if (i - start > best_length) {
                best_length = i - start;
                best_start = start;
            }
            start = -1;
        }
    }
    screen_box box;
    if (best_length < 20)
        return box;
    box.left = x0 + best_start;
    box.right = x0 + best_start + best_length - 1;
    const int column = box.centre_x();
    const auto matches = [&](int yy) {
        const int g = grey_at(display, column, yy);
        return g >= 0 && std::abs(g - level) <= 4;
    };
    box.top = box.bottom = y;
    while (box.top > 0 && matches(box.top - 1))
        --box.top;
    while (box.bottom + 1 < height && matches(box.bottom + 1))
        ++box.bottom;
    return box;
}

// The database page at display scale 1: the studies list inside the
// selected source's area, as the database view tests read it.
constexpr int listed_row_height = 20;
constexpr int listed_name_left = 355, listed_name_right = 640;

// Light text (the lists' and buttons' texts on their dark greys).
inline bool is_light_text(unsigned long p)
{
    return ((p >> 16) & 0xFF) >= 0xB0 && ((p >> 8) & 0xFF) >= 0xB0 && (p & 0xFF) >= 0xB0;
}

// The rows of the studies list that draw a name (frame coordinates).
inline int listed_rows(Display* display, Window frame)
{
    int rows = 0;
    for (; rows < 20; ++rows) {
        const int y = first_row_top + rows * listed_row_height + listed_row_height / 2;
        bool text = false;
        for (int x = listed_name_left; x < listed_name_right && !text; ++x)
            text = is_light_text(pixel_at(display, frame, x, y));
        if (!text)
            break;
    }
    return rows;
}

// The left column lies at the left end of the monitor frame's status strip
// along the bottom (below the source bar's scroll bar); its "+" button near
// the column's top-left corner.  Answers the middle of the light pixels of
// the button's "+" in the frame's bottom-left corner, or nothing.
inline std::optional<std::pair<int, int>> left_column_plus(Display* display, Window frame)
{
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, frame, &a))
        return std::nullopt;
    int left = a.width, right = -1, upper = a.height, lower = -1;
    for (int y = a.height - 30; y < a.height; ++y)
        for (int x = 0; x < 60; ++x)
            if (is_light_text(pixel_at(display, frame, x, y))) {
                left = std::min(left, x);
                right = std::max(right, x);
                upper = std::min(upper, y);
                lower = std::max(lower, y);
            }
    if (right < 0)
        return std::nullopt;
    return std::make_pair((left + right) / 2, (upper + lower) / 2);
}

// The text Tesseract reads on a button of `window` centred at (button_x,
// button_y) (window coordinates, a button about 90 x 22 pixels), from a
// screenshot of the whole screen saved as `shot`.
inline std::string button_text(const x_display& x, Window window, int button_x, int button_y,
                               const std::string& shot)
{
    int sx = 0, sy = 0;
    Window child = 0;
    XTranslateCoordinates(x.display.get(), window, DefaultRootWindow(x.display.get()), button_x, button_y, &sx,
                          &sy, &child);
    if (screenshot(x.name, shot) != 0)
        return {};
    return read_screen_text(shot, sx - 45, sy - 11, 90, 22, 7);
}

inline int xdo(const x_display& x, const std::string& arguments)
{
    return run_shell("DISPLAY=" + x.name + " xdotool " + arguments);
}

// Clicks `times` times at the screen's (sx, sy), in one xdotool run (a
// double click's two clicks 50 ms apart).
inline void click_at(const x_display& x, int sx, int sy, int times = 1)
{
    xdo(x, "mousemove " + std::to_string(sx) + " " + std::to_string(sy) + " click --repeat " + std::to_string(times) +
               " --delay 50 1");
}

// A progress window whose one button reads Cancel while its work runs and
// Close once the work ended ("Export Images"): waits for Close (a click
// before it would cancel the work and leave the window open), then clicks
// it, again while the window stays (a click a busy machine lost: once the
// work ended, each click can only close). `shot` keeps the screenshot of
// the window at its end. False when the work did not end or the window
// stayed open.
inline bool close_once_ended(const x_display& x, Window window, int button_x, int button_y, const std::string& shot)
{
    if (!poll_until([&] { return button_text(x, window, button_x, button_y, shot).find("Close") != std::string::npos; },
                    60s))
        return false;
    int sx = 0, sy = 0;
    Window child = 0;
    XTranslateCoordinates(x.display.get(), window, DefaultRootWindow(x.display.get()), button_x, button_y, &sx, &sy,
                          &child);
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!window_is_mapped(x.display.get(), window))
            return true;
        click_at(x, sx, sy);
        if (poll_until([&] { return !window_is_mapped(x.display.get(), window); }, 10s))
            return true;
    }
    return false;
}

// Clicks at the screen's (sx, sy) to open a menu or a pop-up list, and waits
// until it is mapped and drawn; clicks once more when none came (a click a
// busy machine lost: on a closed menu's title or a choice button, a click
// opens). The pop-up window, or 0.
inline Window open_popup_at(const x_display& x, int sx, int sy, int times = 1)
{
    Display* display = x.display.get();
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::vector<Window> before = mapped_windows(display);
        click_at(x, sx, sy, times);
        if (const Window popup = wait_for_new_window(display, before, 10s)) {
            XWindowAttributes a;
            if (XGetWindowAttributes(display, popup, &a))
                wait_until_still(display, 200ms, 5s, std::max(a.x, 0), std::max(a.y, 0), a.width, a.height);
            return popup;
        }
    }
    return 0;
}

// Chooses an entry of a menu or pop-up list opened by a click at (sx, sy)
// (`times` clicks: 2 for a cell whose double click opens its choices):
// opens it, moves over the entry's way (`path`, screen points, the last the
// entry) and clicks the last; true once the pop-ups the choice closes are
// gone.
inline bool choose_from_popup(const x_display& x, int sx, int sy, const std::vector<std::pair<int, int>>& path,
                              int times = 1)
{
    Display* display = x.display.get();
    std::vector<Window> opened{open_popup_at(x, sx, sy, times)};
    if (opened.front() == 0 || path.empty())
        return false;
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        // A sub-menu opens under the pointer's stop.
        const std::vector<Window> shown = mapped_windows(display);
        xdo(x, "mousemove " + std::to_string(path[i].first) + " " + std::to_string(path[i].second));
        if (const Window sub = wait_for_new_window(display, shown, 3s))
            opened.push_back(sub);
    }
    click_at(x, path.back().first, path.back().second);
    // The pop-ups close; a window the choice opens may come meanwhile.
    return poll_until(
        [&] {
            return std::none_of(opened.begin(), opened.end(), [&](Window w) { return window_is_mapped(display, w); });
        },
        10s);
}

// True when the check box centred at (bx, by) of `window` (window
// coordinates) is ticked: its box filled with the theme's blue.
inline bool box_is_ticked(Display* display, Window window, int bx, int by)
{
    int blue = 0;
    for (int dy = -5; dy <= 5; ++dy)
        for (int dx = -5; dx <= 5; ++dx) {
            const unsigned long p = pixel_at(display, window, bx + dx, by + dy);
            const int r = int((p >> 16) & 0xFF), b = int(p & 0xFF);
            blue += b > r + 60 ? 1 : 0;
        }
    return blue > 20;
}

// Sets the check box centred at (bx, by) of `window` ticked (or unticked):
// clicks it while it shows otherwise (a click a busy machine lost is made
// again; the box is clicked only while it is not as wanted). True once it
// shows as wanted.
inline bool tick_box(const x_display& x, Window window, int bx, int by, bool ticked = true)
{
    Display* display = x.display.get();
    int sx = 0, sy = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), bx, by, &sx, &sy, &child);
    const auto as_wanted = [&] { return box_is_ticked(display, window, bx, by) == ticked; };
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (as_wanted())
            return true;
        click_at(x, sx, sy);
        if (poll_until(as_wanted, 10s))
            return true;
    }
    return false;
}

// The database page's "Preferences" (its toolbar's button at display scale
// 1), reached through the page strip's Database button at (database_x,
// strip_y): the window "User Preferences - Local computer" once drawn, or 0.
// A click a busy machine lost is made again: the strip's button shows the
// page it shows already, and the preferences window is modal.
inline Window open_local_preferences(const x_display& x, int database_x, int strip_y)
{
    constexpr int preferences_x = 107, preferences_y = 50;
    Display* display = x.display.get();
    Window preferences = 0;
    for (int attempt = 0; attempt < 3 && preferences == 0; ++attempt) {
        click_at(x, database_x, strip_y);
        wait_until_still(display);
        click_at(x, preferences_x, preferences_y);
        poll_until([&] { return (preferences = find_window(display, "User Preferences - Local computer")) != 0; },
                   20s);
    }
    if (preferences != 0)
        wait_until_still(display);
    return preferences;
}

} // namespace vemi::testing::e2e

