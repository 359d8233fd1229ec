// Two views of one study working together in the real program, driven as a
// user drives them (xdotool, menus found on the screen with Tesseract):
//  1. an axial and a sagittal CT of one frame of reference side by side
//     (the user's protocol puts series 1 left and series 2 right): a click
//     on the axial draws its plane as a line across the sagittal, where the
//     geometry puts it, and Page Down, Down, Up and the wheel move the
//     line; Image > Show Scout Lines hides it and shows it again; Image >
//     Key Image marks the axial's box and ticks the item;
//  2. Image > Propagate > All Properties > All Views, then a window-level
//     drag in the axial changes the sagittal's grey too;
//  3. Image > Filter > Nearest, then Linear, changes the drawn pixels of the
//     magnified checkerboard;
//  4. a 120-slice series shows the loading bar while it arrives; with the
//     1 mm and the 4 mm series synchronized by slice position (Synchro >
//     Synchronize Mode > Slice Position - Absolute, then Synchro >
//     Synchronize in each view), paging one view moves the other to its
//     nearest slice; Annotations > Delete All in selected images takes
//     only the shown image's ruler away.
// The screenshots go to e2e_output/viewer_links_*.png; standard error may
// hold no toolkit warning.

#include <gtest/gtest.h>

#include <X11/Xutil.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

// Last: it brings Xlib, whose macros clash with other headers.
#include "journey_screen.h"

namespace viewer_links_e2e {

using namespace vemi::testing::e2e;
namespace fs = std::filesystem;

constexpr int screen_width = 1280, screen_height = 1024;
// At the stored window 40 / 400: water (0 HU) and the 100 HU square.
constexpr int water_grey = 102, square_grey = 166;
// The history bar on the left, whose thumbnails hold the same greys.
constexpr int history_width = 140;
// The two views side by side frame each with a band 3 pixels wide, blue
// (112, 146, 190) around the selected view: the columns of their left bands.
constexpr int left_view_band = 141, right_view_band = 611;

std::string study_script(const char* which)
{
    return std::string("import subprocess, sys\n"
                       "subprocess.check_call(['/usr/bin/python3', '-W', 'ignore', '") +
           VEMI_E2E_SCRIPTS_DIR + "/journey_studies.py', '" + which + "', sys.argv[1]])\n";
}

// The screen with the two readings the journey makes of a pixel.
struct picture : screen_picture
{
    explicit picture(Display* display) : screen_picture(display, screen_width, screen_height) {}
    // The grey level, -1 for a colour.
    int grey(int x, int y) const
    {
        const unsigned long p = at(x, y);
        const int r = int(p >> 16), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
        return r == g && g == b ? r : -1;
    }
    // The scout line's green.
    bool green(int x, int y) const
    {
        const unsigned long p = at(x, y);
        return ((p >> 8) & 0xFF) >= 200 && (p >> 16) <= 80 && (p & 0xFF) <= 80;
    }
};

// The bounding box of the pixels within 4 greys of `level` in the columns
// x0..x1 (the image drawn there: its edges are water).
screen_box extent_of(const picture& p, int level, int x0, int x1)
{
    screen_box box;
    for (int y = 60; y < screen_height - 40; ++y)
        for (int x = x0; x < x1; ++x) {
            const int g = p.grey(x, y);
            if (g < 0 || std::abs(g - level) > 4)
                continue;
            if (box.left < 0 || x < box.left)
                box.left = x;
            box.right = std::max(box.right, x);
            if (box.top < 0)
                box.top = y;
            box.bottom = y;
        }
    return box;
}

// The rows of the box where at least half its width is green: the scout
// line's rows.
std::vector<int> green_rows(const picture& p, const screen_box& box)
{
    std::vector<int> rows;
    for (int y = box.top; y <= box.bottom; ++y) {
        int count = 0;
        for (int x = box.left; x <= box.right; ++x)
            count += p.green(x, y) ? 1 : 0;
        if (count * 2 >= box.right - box.left)
            rows.push_back(y);
    }
    return rows;
}

// The lines of text Tesseract reads in a screenshot of the rectangle, each
// with the screen centre of its first word.
struct text_line
{
    std::string text;
    int x = 0, y = 0;
};

std::vector<text_line> lines_in(const x_display& x, const fs::path& out, int x0, int y0, int width, int height)
{
    // A name of this process's own: the file's tests run in several shards
    // at once, each reading its own screen.
    const std::string shot = (out / ("viewer_links_ocr_" + std::to_string(::getpid()) + ".png")).string();
    if (screenshot(x.name, shot) != 0)
        return {};
    const std::string crop = shot + ".crop.png";
    const std::string convert = "convert '" + shot + "' -crop " + std::to_string(width) + "x" +
                                std::to_string(height) + "+" + std::to_string(x0) + "+" + std::to_string(y0) +
                                " +repage -resize 300% -colorspace Gray '" + crop + "'";
    std::vector<text_line> lines;
    if (std::system(convert.c_str()) != 0)
        return lines;
    const std::string tsv = shot + ".tsv";
    if (std::system(("OMP_THREAD_LIMIT=1 timeout 120 tesseract '" + crop + "' '" + shot + "' --psm 11 tsv >/dev/null 2>&1").c_str()) != 0)
        return lines;
    std::istringstream rows(read_file(tsv));
    std::string row;
    std::string last_key;
    while (std::getline(rows, row)) {
        std::vector<std::string> cells;
        std::istringstream fields(row);
        std::string cell;
        while (std::getline(fields, cell, '\t'))
            cells.push_back(cell);
        if (cells.size() < 12 || cells[0] != "5" || cells[11].empty() || cells[11] == " ")
            continue;
        const std::string key = cells[2] + "." + cells[3] + "." + cells[4];
        if (key == last_key && !lines.empty()) {
            lines.back().text += " " + cells[11];
            continue;
        }
        last_key = key;
        const int left = std::atoi(cells[6].c_str()), top = std::atoi(cells[7].c_str());
        const int w = std::atoi(cells[8].c_str()), h = std::atoi(cells[9].c_str());
        lines.push_back({cells[11], x0 + (left + w / 2) / 3, y0 + (top + h / 2) / 3});
    }
    std::remove(crop.c_str());
    std::remove(tsv.c_str());
    return lines;
}

struct links_run
{
    program_folder folder;
    x_display x;
    child_process program;
    Window frame = 0;
    fs::path out = output_folder();
    int shots = 0;
    // The top-level windows mapped before the last choose() opened its menu.
    std::vector<Window> menu_base;

    bool start(const char* prefix, const char* study)
    {
        if (!folder.make(prefix, plain_settings, true, study_script(study)) || !x.open("1280x1024x24"))
            return false;
        frame = open_the_study(x, program, folder, (out / (std::string(prefix) + "_stderr.txt")).string());
        return frame != 0;
    }
    Display* display() const { return x.display.get(); }
    void shot(const std::string& name)
    {
        screenshot(x.name, (out / ("viewer_links_" + std::to_string(++shots) + "_" + name + ".png")).string());
    }
    void keys(const std::string& names) { xdo(x, "key --delay 120 " + names); }
    // Waits until the pop-up menus opened since the last choose() are gone
    // and the screen is still; false when one stayed.
    bool menus_closed()
    {
        const bool closed = poll_until(
            [&] {
                for (Window w : mapped_windows(display()))
                    if (std::find(menu_base.begin(), menu_base.end(), w) == menu_base.end())
                        return false;
                return true;
            },
            20s);
        wait_until_still(display());
        return closed;
    }
    // The toolbar's tool whose button is centred at (button_x, 37): a
    // chosen tool's button stands on a lighter grey than the bar's.
    bool tool_chosen(int button_x) const
    {
        const unsigned long p = pixel_at(display(), DefaultRootWindow(display()), button_x, 26);
        const int r = int(p >> 16), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
        return r == g && g == b && std::abs(r - 108) <= 6;
    }
    // Chooses the toolbar's tool at (button_x, 37); a click a busy machine
    // lost is made again while the button does not show it chosen (a click
    // on a chosen tool keeps it).
    bool choose_tool(int button_x)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (tool_chosen(button_x))
                break;
            click_at(x, button_x, 37);
            // The button is read without the pointer over it (a button
            // under the pointer is lit).
            xdo(x, "mousemove 700 8");
            poll_until([&] { return tool_chosen(button_x); }, 10s);
        }
        wait_until_still(display());
        return tool_chosen(button_x);
    }
    // True when the view whose frame's outer band stands at `band_x`
    // (left_view_band or right_view_band) is the selected one: the band is
    // blue.
    bool view_selected(int band_x) const
    {
        return pixel_at(display(), DefaultRootWindow(display()), band_x, screen_height / 2) == 0x7092BE;
    }
    // Selects the view under (view_x, view_y) by a click, made again while
    // its band does not turn blue (a click in a view with the pointer or
    // the window-level tool only selects it).
    bool select_view(int view_x, int view_y, int band_x)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            click_at(x, view_x, view_y);
            if (poll_until([&] { return view_selected(band_x); }, 10s))
                break;
        }
        wait_until_still(display());
        return view_selected(band_x);
    }
    // Clicks the first line of text beginning with `text` in the rectangle,
    // read once the rectangle is still; false when Tesseract reads none, or
    // when the click neither opened a sub-menu nor closed the menus.
    // `where` receives the point clicked.
    bool click_text(const std::string& text, int x0, int y0, int width, int height, text_line* where = nullptr)
    {
        // A final "$" asks for the whole line; "a|b": holding a, not b.
        const bool whole = !text.empty() && text.back() == '$';
        const std::size_t bar = text.find('|');
        const std::string wanted = whole ? text.substr(0, text.size() - 1) : text.substr(0, bar);
        const std::string unwanted = bar == std::string::npos ? std::string() : text.substr(bar + 1);
        for (int attempt = 0; attempt < 6; ++attempt) {
            wait_until_still(display(), 300ms, 10s, x0, y0, std::min(width, screen_width - x0),
                             std::min(height, screen_height - y0));
            for (text_line l : lines_in(x, out, x0, y0, width, height)) {
                // A check mark before the text reads as a stray character.
                while (!l.text.empty() && !std::isalnum(static_cast<unsigned char>(l.text.front())))
                    l.text.erase(0, l.text.find_first_not_of(' ', 1) == std::string::npos
                                        ? l.text.size()
                                        : l.text.find_first_not_of(' ', 1));
                if (whole ? l.text == wanted
                          : l.text.find(wanted) != std::string::npos &&
                                (unwanted.empty() || l.text.find(unwanted) == std::string::npos)) {
                    const std::vector<Window> shown = mapped_windows(display());
                    click_at(x, l.x, l.y);
                    if (where)
                        *where = l;
                    // An item of a sub-menu opens it, any other closes the
                    // menus: either changes the mapped windows.
                    if (!poll_until([&] { return mapped_windows(display()) != shown; }, 20s))
                        return false;
                    wait_until_still(display());
                    return true;
                }
            }
        }
        return false;
    }
    // Opens the menu bar's `menu` and chooses the items of `path` in turn,
    // each opening the next level to the right of the one before.
    // A loaded machine may read a menu before it is drawn: a miss closes
    // the menus and tries again.
    bool choose(const std::string& menu, const std::vector<std::string>& path)
    {
        menu_base = mapped_windows(display());
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (choose_once(menu, path))
                return true;
            xdo(x, "key --delay 150 Escape Escape Escape");
            menus_closed();
        }
        return false;
    }
    bool choose_once(const std::string& menu, const std::vector<std::string>& path)
    {
        // The menu bar's titles stand where the frame puts them (Tesseract
        // reads the bar as one line).
        const int bar_x = menu == "Image" ? 202 : menu == "Synchro" ? 253 : menu == "Annotations" ? 319 : -1;
        if (bar_x < 0 || open_popup_at(x, bar_x, 8) == 0)
            return false;
        text_line at{menu, bar_x, 8};
        int left = std::max(0, at.x - 60), top = 20;
        for (const std::string& item : path) {
            if (!click_text(item, left, top, std::min(450, screen_width - left), 700, &at))
                return false;
            left = at.x + 20;
            top = std::max(20, at.y - 15);
        }
        return true;
    }
    bool quit()
    {
        return quit_through_question(x, frame, program).has_value();
    }
};

TEST(viewer_links_screen, scout_lines_propagation_and_filter_between_two_views)
{
    if (!has_pydicom() || !has_tesseract())
        GTEST_SKIP() << "pydicom or tesseract is missing";
    links_run run;
    ASSERT_TRUE(run.start("vemi_e2e_links", "links")) << "the study did not open";
    Display* display = run.display();
    const int half = screen_width / 2;
    ASSERT_TRUE(poll_until(
        [&] {
            const picture p(display);
            return extent_of(p, square_grey, history_width, half).found() &&
                   extent_of(p, square_grey, half, screen_width).found();
        },
        30s))
        << "the two series are not side by side";
    wait_until_still(display);
    // Each image from its square (image rows and columns 40..87).
    double scale = 0;
    const auto image_of = [&](const picture& p, int x0, int x1) {
        // The square's longest run on the row through the views' middle,
        // then up and down its centre column (texts drawn over the image
        // hold such greys too, in short runs).
        const auto near = [&](int x, int y) { return std::abs(p.grey(x, y) - square_grey) <= 4; };
        const int y = screen_height / 2 + 20;
        screen_box square;
        for (int x = x0, start = -1; x <= x1; ++x) {
            if (x < x1 && near(x, y)) {
                start = start < 0 ? x : start;
                continue;
            }
            if (start >= 0 && x - 1 - start > square.right - square.left) {
                square.left = start;
                square.right = x - 1;
            }
            start = -1;
        }
        const int cx = (square.left + square.right) / 2;
        square.top = square.bottom = y;
        while (square.top > 0 && near(cx, square.top - 1))
            --square.top;
        scale = (square.right - square.left + 1) / 48.0;
        screen_box box;
        box.left = int(std::lround(square.left - 40 * scale));
        box.top = int(std::lround(square.top - 40 * scale));
        box.right = int(std::lround(box.left + 128 * scale)) - 1;
        box.bottom = int(std::lround(box.top + 128 * scale)) - 1;
        return box;
    };
    // The views are read once two pictures in a row place both images alike
    // (a busy machine can show them before their last layout).
    screen_box axial, sagittal;
    const auto same = [](const screen_box& a, const screen_box& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    };
    ASSERT_TRUE(poll_until(
        [&] {
            const screen_box last_axial = axial, last_sagittal = sagittal;
            const picture p(display);
            axial = image_of(p, history_width, half);
            sagittal = image_of(p, half, screen_width);
            return axial.found() && sagittal.found() && same(axial, last_axial) && same(sagittal, last_sagittal);
        },
        30s))
        << "the two images were not found in their views";

    // 1. The axial's plane across the sagittal: z = -20 + 2k is the
    // sagittal's row 84 - 2k.
    click_at(run.x, axial.centre_x(), axial.centre_y());
    // The axial shows its first image (z = -20), after Page Down the next.
    const auto line_rows = [&] { return green_rows(picture(display), sagittal); };
    std::vector<int> rows;
    EXPECT_TRUE(poll_until([&] { return !(rows = line_rows()).empty(); }, 30s)) << "no scout line";
    run.shot("scout_line");
    ASSERT_FALSE(rows.empty());
    const auto expected_row = [&](int k) { return sagittal.top + (84 - 2 * k + 0.5) * scale; };
    EXPECT_NEAR((rows.front() + rows.back()) / 2.0, expected_row(0), 1.5 + scale / 2);
    EXPECT_TRUE(green_rows(picture(display), axial).empty()) << "the reference shows no line of its own";

    run.keys("Next");
    std::vector<int> moved;
    EXPECT_TRUE(poll_until([&] { return !(moved = line_rows()).empty() && moved != rows; }, 30s));
    run.shot("scout_line_paged");
    if (!moved.empty()) {
        EXPECT_NEAR((moved.front() + moved.back()) / 2.0, expected_row(1), 1.5 + scale / 2);
    }
    // The arrow keys and the wheel page the axial as Page Down does, and the
    // line follows without a new click.  The wheel's direction follows the
    // user's setting: its first turn moves one image either way, the turn
    // back returns.
    const auto line_at = [&](double row) {
        const std::vector<int> r = line_rows();
        return !r.empty() && std::abs((r.front() + r.back()) / 2.0 - row) <= 1.5 + scale / 2;
    };
    run.keys("Down");
    EXPECT_TRUE(poll_until([&] { return line_at(expected_row(2)); }, 30s)) << "Down: the line stayed";
    run.shot("scout_line_down");
    const std::string over_axial =
        "mousemove " + std::to_string(axial.centre_x()) + " " + std::to_string(axial.centre_y()) + " ";
    xdo(run.x, over_axial + "click 5");
    EXPECT_TRUE(poll_until([&] { return line_at(expected_row(1)) || line_at(expected_row(3)); }, 30s))
        << "the wheel: the line stayed";
    run.shot("scout_line_wheel");
    xdo(run.x, over_axial + "click 4");
    EXPECT_TRUE(poll_until([&] { return line_at(expected_row(2)); }, 30s)) << "the wheel back: the line stayed";
    run.keys("Up");
    EXPECT_TRUE(poll_until([&] { return line_at(expected_row(1)); }, 30s)) << "Up: the line stayed";
    run.shot("scout_line_up");

    ASSERT_TRUE(run.choose("Image", {"Show Scout"})) << "no Show Scout Lines item";
    EXPECT_TRUE(poll_until([&] { return line_rows().empty(); }, 30s)) << "the line stayed";
    run.shot("scout_hidden");
    ASSERT_TRUE(run.choose("Image", {"Show Scout"}));
    EXPECT_TRUE(poll_until([&] { return !line_rows().empty(); }, 30s)) << "the line did not come back";

    // Image > Key Image marks the axial's image: its box reads "Key Image"
    // at the top right, and the menu item carries its tick as Show Scout
    // Lines does.
    const auto axial_top_right = [&] {
        std::string all;
        for (const text_line& l : lines_in(run.x, run.out, half - 330, 50, 330, 170))
            all += l.text + "\n";
        return all;
    };
    // The black pixels left of a menu item's text (the tick's square), or
    // -1 when the item is not found.
    const auto tick_of = [&](const std::string& item) {
        int found = -1;
        for (int attempt = 0; attempt < 3 && found < 0; ++attempt) {
            run.menu_base = mapped_windows(display);
            if (open_popup_at(run.x, 202, 8) == 0)
                continue;
            for (const text_line& l : lines_in(run.x, run.out, 142, 20, 450, 700)) {
                if (l.text.find(item) == std::string::npos)
                    continue;
                const picture p(display);
                // The black square between the menu's left edge and the text
                // (the first word's centre lies about 15 pixels right of its
                // start); the menu is light, the image left of it grey.
                found = 0;
                for (int y = l.y - 7; y <= l.y + 7; ++y)
                    for (int x = std::max(0, l.x - 45); x < l.x - 16; ++x) {
                        const unsigned long c = p.at(x, y);
                        found += (c >> 16) < 50 && ((c >> 8) & 0xFF) < 50 && (c & 0xFF) < 50 ? 1 : 0;
                    }
                break;
            }
            if (found >= 0)
                run.shot("image_menu");
            run.keys("Escape Escape");
            run.menus_closed();
        }
        return found;
    };
    EXPECT_EQ(axial_top_right().find("Key"), std::string::npos) << "marked before the command";
    const int unticked = tick_of("Key Image");
    const int scout_ticked = tick_of("Show Scout");
    EXPECT_GE(unticked, 0) << "no Key Image item";
    EXPECT_GT(scout_ticked, unticked + 8) << "Show Scout Lines shows no tick";
    ASSERT_TRUE(run.choose("Image", {"Key Image"}));
    std::string marked;
    EXPECT_TRUE(poll_until([&] { return (marked = axial_top_right()).find("Key Image") != std::string::npos; }, 60s))
        << "the box reads: " << marked;
    run.shot("key_image");
    const int ticked = tick_of("Key Image");
    EXPECT_GT(ticked, unticked + 8) << "Key Image shows no tick";

    // 2. Window level applied to both views.
    ASSERT_TRUE(run.choose("Image", {"Propagate", "All Properties", "All Views"})) << "no propagation menu";
    run.shot("propagate_all");
    ASSERT_TRUE(run.choose_tool(330)) << "the window-level tool is not chosen";
    const int x0 = axial.left + int(20 * scale), y0 = axial.top + int(20 * scale);
    xdo(run.x, "mousemove " + std::to_string(x0) + " " + std::to_string(y0) + " mousedown 1");
    for (int step = 1; step <= 4; ++step)
        xdo(run.x, "mousemove " + std::to_string(x0 + 60 * step) + " " + std::to_string(y0 + 30 * step));
    xdo(run.x, "mouseup 1");
    // Both views redrawn with the new window, then read.
    const auto changed = [&](int x, int y) {
        const int g = picture(display).grey(x, y);
        return g >= 0 && std::abs(g - water_grey) > 4;
    };
    poll_until(
        [&] {
            return changed(x0, y0 - 4) &&
                   changed(sagittal.left + int(20 * scale), sagittal.top + int(20 * scale));
        },
        30s);
    wait_until_still(display);
    run.shot("window_level_both");
    {
        const picture p(display);
        const int left_grey = p.grey(x0, y0 - 4);
        const int right_grey = p.grey(sagittal.left + int(20 * scale), sagittal.top + int(20 * scale));
        EXPECT_TRUE(left_grey >= 0 && std::abs(left_grey - water_grey) > 4) << left_grey;
        EXPECT_TRUE(right_grey >= 0 && std::abs(right_grey - water_grey) > 4)
            << "the sagittal kept its window: " << right_grey;
        EXPECT_NEAR(left_grey, right_grey, 4) << "one window on both views";
    }
    run.keys("Escape");

    // 3. The checkerboard (image rows and columns 96..111, one pixel of
    // black, one of white) magnified: nearest keeps it black and white,
    // linear draws greys between.
    // The number of grey levels drawn inside the magnified checkerboard.
    const auto greys_between = [&] {
        const picture p(display);
        std::vector<int> seen(256, 0);
        for (int y = sagittal.top + int(98 * scale); y < sagittal.top + int(110 * scale); ++y)
            for (int x = sagittal.left + int(98 * scale); x < sagittal.left + int(110 * scale); ++x)
                if (const int g = p.grey(x, y); g >= 0)
                    seen[std::size_t(g)] = 1;
        return int(std::count(seen.begin(), seen.end(), 1));
    };
    ASSERT_TRUE(run.select_view(sagittal.centre_x(), sagittal.centre_y(), right_view_band))
        << "the sagittal is not selected";
    // The sub-menu opens on its first item, Nearest; Linear is the next.
    ASSERT_TRUE(run.choose("Image", {"Filter|Convolution"}));
    run.keys("Return");
    ASSERT_TRUE(run.menus_closed()) << "Nearest: the menus stayed";
    poll_until([&] { return greys_between() <= 3; }, 30s);
    wait_until_still(display);
    run.shot("nearest");
    const int nearest = greys_between();
    ASSERT_TRUE(run.choose("Image", {"Filter|Convolution"}));
    run.keys("Down Return");
    ASSERT_TRUE(run.menus_closed()) << "Linear: the menus stayed";
    poll_until([&] { return greys_between() > 10; }, 30s);
    wait_until_still(display);
    run.shot("linear");
    const int linear = greys_between();
    EXPECT_LE(nearest, 3) << "nearest draws the checkerboard's two greys";
    EXPECT_GT(linear, 10) << "linear blends them: nearest " << nearest << ", linear " << linear;

    EXPECT_TRUE(run.quit()) << "the program did not end";
    const std::string errors = read_file((run.out / "vemi_e2e_links_stderr.txt").string());
    EXPECT_EQ(errors.find("QWidget"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("Qt"), std::string::npos) << errors;
}

// The stack study: series 1 of 120 slices at z = k, 10 k HU; series 2 of
// 30 slices at z = 4 k, 40 k HU; window 600 / 1200 puts 0 HU at black
// (the drawing truncates the level).
int stack_grey(int hu) { return hu * 255 / 1200; }

TEST(viewer_links_screen, progress_bar_while_arriving_and_synchronized_paging)
{
    if (!has_pydicom() || !has_tesseract())
        GTEST_SKIP() << "pydicom or tesseract is missing";
    links_run run;
    ASSERT_TRUE(run.folder.make("vemi_e2e_stack", plain_settings, true, study_script("stack")));
    ASSERT_TRUE(run.x.open("1280x1024x24"));
    Display* display = run.display();
    run.frame = open_the_study(run.x, run.program, run.folder, (run.out / "vemi_e2e_stack_stderr.txt").string());
    ASSERT_NE(run.frame, 0u);
    // The loading bar: orange (255, 201, 14) along the top of a view.
    bool bar = false;
    poll_until(
        [&] {
            const picture p(display);
            for (int y = 40; y < 200 && !bar; ++y) {
                int run_length = 0;
                for (int x = 0; x < screen_width; ++x) {
                    run_length = p.at(x, y) == 0xFFC90E ? run_length + 1 : 0;
                    if (run_length >= 3)
                        bar = true;
                }
            }
            if (bar)
                run.shot("loading_bar");
            return bar;
        },
        30s);
    EXPECT_TRUE(bar) << "no loading bar while the series arrived";

    // The slice a view shows, told by the grey in the middle of its image
    // (the images are of one grey): the slice whose grey is nearest, -1
    // when none is within one level.  Only the image's middle tells: the
    // black around the images would read as slice 0.
    const int half = screen_width / 2;
    const int left_x = (history_width + half) / 2, right_x = half + half / 2, view_y = screen_height / 2;
    const auto slice_of = [&](int x, int step) {
        const picture p(display);
        std::vector<int> greys;
        for (int dx = -40; dx <= 40; ++dx)
            greys.push_back(p.grey(x + dx, view_y));
        std::nth_element(greys.begin(), greys.begin() + 40, greys.end());
        const int grey = greys[40];
        int best = -1;
        for (int k = 0; k < (step == 1 ? 120 : 30); ++k)
            if (const int d = std::abs(grey - stack_grey(10 * step * k));
                d <= 1 && (best < 0 || d < std::abs(grey - stack_grey(10 * step * best))))
                best = k;
        return best;
    };
    const auto left = [&] { return slice_of(left_x, 1); };
    const auto right = [&] { return slice_of(right_x, 4); };
    ASSERT_TRUE(poll_until([&] { return left() == 0 && right() == 0; }, 60s))
        << "the 1 mm series left and the 4 mm series right, each on its first slice";
    run.shot("stack_loaded");
    ASSERT_TRUE(run.select_view(right_x, view_y, right_view_band)) << "the 4 mm view is not selected";
    ASSERT_TRUE(run.choose("Synchro", {"Synchronize Mode", "Absolute|ID"})) << "no Slice Position - Absolute item";
    for (const int view_x : {right_x, left_x}) {
        ASSERT_TRUE(run.select_view(view_x, view_y, view_x == right_x ? right_view_band : left_view_band));
        ASSERT_TRUE(run.choose("Synchro", {"Synchronize|Mode"})) << "no Synchronize item";
    }
    run.shot("synchronized");

    // Page Down twice in the 4 mm view (z = 8): the 1 mm view shows z = 8.
    ASSERT_TRUE(run.select_view(right_x, view_y, right_view_band)) << "the 4 mm view is not selected";
    run.keys("Next Next");
    EXPECT_TRUE(poll_until([&] { return right() == 2 && left() == 8; }, 30s))
        << "4 mm view at " << right() << ", 1 mm view at " << left();
    run.shot("paged_4mm");
    // End in the 1 mm view (z = 119): the 4 mm view shows its nearest, z = 116.
    ASSERT_TRUE(run.select_view(left_x, view_y, left_view_band)) << "the 1 mm view is not selected";
    run.keys("End");
    EXPECT_TRUE(poll_until([&] { return left() == 119 && right() == 29; }, 30s))
        << "1 mm view at " << left() << ", 4 mm view at " << right();
    run.shot("paged_1mm");

    // A ruler on the last two images of the 1 mm view; Annotations > Delete
    // All in selected images (answered "Delete") takes only the shown one's
    // away: in a one-image view the shown image is the selected one.
    const auto ruler_pixels = [&] {
        const picture p(display);
        int n = 0;
        for (int y = view_y + 60; y < view_y + 140; ++y)
            for (int x = left_x - 150; x < left_x + 150; ++x)
                n += p.grey(x, y) < 0 ? 1 : 0;
        return n;
    };
    EXPECT_EQ(ruler_pixels(), 0) << "something coloured before the rulers";
    ASSERT_TRUE(run.choose_tool(611)) << "the ruler tool is not chosen";
    // Each step of the drag once the view has drawn the one before.
    const auto view_still = [&] {
        wait_until_still(display, 200ms, 10s, left_x - 200, view_y - 200, 400, 400);
    };
    const auto draw_ruler = [&] {
        xdo(run.x, "mousemove " + std::to_string(left_x - 120) + " " + std::to_string(view_y + 100) + " mousedown 1");
        for (int step = 1; step <= 4; ++step) {
            view_still();
            xdo(run.x, "mousemove " + std::to_string(left_x - 120 + 60 * step) + " " + std::to_string(view_y + 100));
        }
        view_still();
        xdo(run.x, "mouseup 1");
        return poll_until([&] { return ruler_pixels() > 100; }, 30s);
    };
    EXPECT_TRUE(draw_ruler()) << "no ruler on image 120";
    run.keys("Prior");
    EXPECT_TRUE(poll_until([&] { return left() == 118 && ruler_pixels() == 0; }, 30s)) << "image 119 not shown";
    EXPECT_TRUE(draw_ruler()) << "no ruler on image 119";
    run.shot("two_rulers");
    ASSERT_TRUE(run.choose("Annotations", {"in selected"})) << "no Delete All in selected images item";
    // The question: a new window that takes the keyboard.
    Window question = 0;
    ASSERT_TRUE(poll_until(
        [&] {
            for (Window w : mapped_windows(display))
                if (std::find(run.menu_base.begin(), run.menu_base.end(), w) == run.menu_base.end() &&
                    focus_is_in(display, w)) {
                    question = w;
                    return true;
                }
            return false;
        },
        30s))
        << "no question took the keyboard";
    wait_until_still(display);
    run.shot("delete_question");
    run.keys("shift+Tab Return"); // the focus starts on "Cancel"
    EXPECT_TRUE(poll_until([&] { return !window_is_mapped(display, question); }, 30s)) << "the question stayed";
    EXPECT_TRUE(poll_until([&] { return ruler_pixels() == 0; }, 30s)) << "the shown image kept its ruler";
    run.shot("deleted_in_selected");
    // The pointer tool, then a click in the view gives it the keyboard back
    // (the view stays selected: only Next tells the click came).  Next on
    // the view's last image but one goes to the last; made again it stays.
    ASSERT_TRUE(run.choose_tool(296)) << "the pointer tool is not chosen";
    for (int attempt = 0; attempt < 3; ++attempt) {
        click_at(run.x, left_x, view_y - 100);
        wait_until_still(display);
        run.keys("Next");
        if (poll_until([&] { return left() == 119; }, 10s))
            break;
    }
    EXPECT_TRUE(poll_until([&] { return left() == 119 && ruler_pixels() > 100; }, 30s))
        << "the image not selected lost its ruler";
    run.shot("other_kept");

    EXPECT_TRUE(run.quit());
    const std::string errors = read_file((run.out / "vemi_e2e_stack_stderr.txt").string());
    EXPECT_EQ(errors.find("Qt"), std::string::npos) << errors;
}

} // namespace viewer_links_e2e
