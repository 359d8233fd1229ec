// The themed small controls: the shared skinned painting read back over a
// known tiled background, the strip rule, progress bar and group frame,
// radio and colour buttons; their pictures go into <build>/gallery.

#include "gui_test_env.h"
#include "theme/gallery_support.h"

#include "gui/bitmap.h"
#include "gui/gui_check_box.h"
#include "gui/gui_color_button.h"
#include "gui/gui_dark_black_theme.h"
#include "gui/gui_dialog.h"
#include "gui/gui_group.h"
#include "gui/gui_progress_bar.h"
#include "gui/gui_radio_button.h"
#include "gui/gui_slider.h"
#include "gui/gui_theme_database.h"
#include "gui/gui_theme_datagrid.h"
#include "gui/gui_theme_dialog.h"
#include "gui/owner_drawing.h"
#include "gui/skinned_control.h"
#include "gui/strip_target.h"
#include "platform/bitmap.h"
#include "platform/control_messages.h"
#include "platform/dc.h"
#include "platform/dialog_template.h"
#include "platform/font.h"
#include "platform/memory_dc.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vemi {
namespace {

using gui_testing::pump_for;

using gallery::save;

// (red, green, blue) of a 32-bit bitmap's pixel.
std::array<int, 3> rgb_of(platform::bitmap& b, int x, int y)
{
    EXPECT_TRUE(b.lock());
    const std::uint8_t* p = b.bits() + y * b.stride() + 4 * x;
    std::array<int, 3> out{p[2], p[1], p[0]};
    b.unlock();
    return out;
}

std::array<int, 3> rgb_of(platform::colorref c)
{
    return {int(platform::get_r(c)), int(platform::get_g(c)), int(platform::get_b(c))};
}

// A 4 x 4 background whose pixel (x, y) is (10 x + 100, 10 y + 100, 7).
std::unique_ptr<platform::bitmap> known_tile()
{
    auto b = std::make_unique<platform::bitmap>(4, 4, platform::pixel_format::bgr24);
    EXPECT_TRUE(b->lock());
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            std::uint8_t* p = b->bits() + y * b->stride() + 3 * x;
            p[0] = 7;
            p[1] = std::uint8_t(10 * y + 100);
            p[2] = std::uint8_t(10 * x + 100);
        }
    b->unlock();
    return b;
}

std::array<int, 3> tile_at(int x, int y)
{
    if (x < 0 || y < 0)
        return {0, 0, 0};
    return {10 * (x % 4) + 100, 10 * (y % 4) + 100, 7};
}

// A part that only answers its border width and counts skins built.
class counting_part final : public gui_theme_dialog
{
public:
    int builds = 0;
    int get_border_width(int = 0) const override { return 4; }
    void build_skin(gui_radio_button*) override { ++builds; }
};

// A control that paints with the shared routine.
class probe_control final : public platform::control, public skinned_control
{
public:
    int builds = 0;
    using skinned_control::take_skin_part;

protected:
    void build_skin_from_part(gui_theme_dialog&) override { ++builds; }
};

platform::dialog_template probe_template()
{
    platform::dialog_template t;
    t.style = platform::ws::popup | platform::ws::visible;
    t.cx = 200;
    t.cy = 120;
    const std::uint32_t child = platform::ws::child | platform::ws::visible;
    t.controls.push_back({L"", 100, L"Button", child | platform::bs::owner_draw, 0, 0, 40, 12});
    t.controls.push_back({L"", 101, L"Button", child | platform::bs::owner_draw, 30, 30, 40, 12});
    t.controls.push_back({L"Choice", 102, L"Button", child | platform::bs::owner_draw, 10, 50, 60, 12});
    t.controls.push_back({L"", 103, L"msctls_progress32", child, 10, 70, 100, 10});
    t.controls.push_back({L"Frame", 104, L"Static", child, 120, 10, 70, 60});
    t.controls.push_back({L"", 105, L"Button", child | platform::bs::owner_draw, 80, 50, 30, 14});
    t.controls.push_back({L"", 106, L"msctls_trackbar32", child, 10, 85, 100, 20});
    return t;
}

TEST(skinned_painting, piece_image_and_border_read_back_over_a_tiled_background)
{
    counting_part part;
    gui_dialog d;
    ASSERT_TRUE(d.create_indirect(probe_template(), {}));
    d.set_background_bitmap(known_tile(), 1, false);
    for (int id : {100, 101}) {
        probe_control c;
        ASSERT_TRUE(c.subclass(d.item(id)));
        c.border_style = 1;
        c.skin_part = &part;
        const platform::rect at_parent = owner_drawing::rect_in_parent(c, 4);
        const int w = c.client_rect().width(), h = c.client_rect().height();
        platform::memory_dc target(w + 40, h + 40);
        const platform::rect paint_rect{20, 20, 20 + w, 20 + h};
        // A 2 x 2 opaque green image over the piece.
        platform::bitmap image(2, 2, platform::pixel_format::bgra32_premultiplied);
        {
            platform::memory_dc id(image);
            id.fill_solid_rect({0, 0, 2, 2}, platform::rgb(0, 255, 0));
        }
        skinned_painting::paint(c, c, target, paint_rect, &image);
        platform::bitmap& out = target.target();
        EXPECT_EQ(rgb_of(out, 16, 16), (std::array<int, 3>{0, 255, 0})); // the image at (left - 4, top - 4)
        EXPECT_EQ(rgb_of(out, 17, 17), (std::array<int, 3>{0, 255, 0}));
        for (auto [x, y] : {std::pair{18, 18}, std::pair{30, 22}, std::pair{19 + w + 4, 19 + h + 4}})
            EXPECT_EQ(rgb_of(out, x, y), tile_at(at_parent.left + x - 16, at_parent.top + y - 16)) << id;
        EXPECT_EQ(rgb_of(out, 15, 15), (std::array<int, 3>{0, 0, 0})); // nothing beyond the 4 pixels
        EXPECT_TRUE(c.background_piece); // asked once, kept
        if (id == 100) {
            EXPECT_LT(at_parent.left, 0); // at the dialog's corner: black where negative
            EXPECT_EQ(rgb_of(out, 18, 18), (std::array<int, 3>{0, 0, 0}));
        }
        // An empty rectangle draws nothing.
        platform::memory_dc untouched(10, 10);
        skinned_painting::paint(c, c, untouched, {5, 5, 5, 9}, &image);
        EXPECT_EQ(rgb_of(untouched.target(), 1, 5), (std::array<int, 3>{0, 0, 0}));
        EXPECT_EQ(skinned_painting::picture(c, c, 0, 5, &image), nullptr);
    }
}

TEST(skinned_painting, without_a_piece_the_parent_colour_and_without_a_dialog_the_face_grey)
{
    gui_dialog d;
    ASSERT_TRUE(d.create_indirect(probe_template(), {}));
    d.set_background_color(platform::rgb(1, 2, 3), false); // stretched: no tiled piece
    probe_control c;
    ASSERT_TRUE(c.subclass(d.item(101)));
    auto p = skinned_painting::picture(c, c, 10, 10, nullptr);
    ASSERT_TRUE(p);
    EXPECT_EQ(rgb_of(*p, 5, 5), (std::array<int, 3>{1, 2, 3}));

    // A control inside a plain window: no part taken, the dialog-face grey.
    platform::window plain;
    platform::window_create_params params;
    params.kind = platform::window_kind::popup;
    params.position = {0, 0, 100, 100};
    ASSERT_TRUE(plain.create(params));
    probe_control orphan;
    ASSERT_TRUE(orphan.create_control(L"Button", L"", platform::ws::child | platform::bs::owner_draw,
                                      {10, 10, 40, 30}, plain.handle(), 7));
    EXPECT_FALSE(orphan.take_skin_part(orphan));
    EXPECT_EQ(orphan.skin_part, nullptr);
    orphan.border_style = 1;
    orphan.rebuild_skin(); // only drops the cache
    EXPECT_EQ(orphan.builds, 0);
    auto q = skinned_painting::picture(orphan, orphan, 6, 6, nullptr);
    ASSERT_TRUE(q);
    EXPECT_EQ(q->width(), 6); // no part: no border
    EXPECT_EQ(rgb_of(*q, 3, 3), (std::array<int, 3>{240, 240, 240}));
}

TEST(theme_parts, the_part_is_taken_from_a_gui_dialog_parent_once)
{
    counting_part part;
    gui_dialog d;
    ASSERT_TRUE(d.create_indirect(probe_template(), {}));
    d.set_theme(&part);
    probe_control c;
    ASSERT_TRUE(c.subclass(d.item(101)));
    EXPECT_TRUE(c.take_skin_part(c));
    EXPECT_TRUE(c.take_skin_part(c));
    EXPECT_EQ(c.skin_part, &part);
    EXPECT_EQ(c.builds, 1);
    c.border_style = 1;
    EXPECT_EQ(c.border_pixels(), 4);
}

TEST(theme_parts, strip_target_rules)
{
    strip_target t;
    t.set_strip_bitmap(std::make_unique<platform::bitmap>(4, 22, platform::pixel_format::bgr24));
    EXPECT_EQ(t.strip_flag, 1);
    EXPECT_EQ(t.strip_width, 4);
    EXPECT_EQ(t.strip_height, 22);
    // A bitmap whose size cannot be read replaces the old one with none.
    t.set_strip_bitmap(std::make_unique<platform::bitmap>());
    EXPECT_EQ(t.strip_bitmap, nullptr);
    EXPECT_EQ(t.strip_width, 0);
    EXPECT_EQ(t.strip_height, 0);
    t.set_strip_bitmap(nullptr);
    EXPECT_EQ(t.strip_flag, 1);
    EXPECT_EQ(t.strip_bitmap, nullptr);
}

TEST(theme_parts, base_answers_and_defaults)
{
    gui_theme_dialog base;
    EXPECT_EQ(base.get_border_width(), 0);
    for (int i : {-1, 0, 29, 30})
        EXPECT_EQ(base.get_color(i), 0u) << i;
    gui_theme_datagrid grid;
    EXPECT_EQ(grid.row_height, 25);
    EXPECT_EQ(grid.colors[3], 0x0000FFu);
    EXPECT_EQ(grid.colors[17], 0x555555u);
    int w = -1, h = -1;
    EXPECT_EQ(grid.build_selection_bitmap(&w, &h), nullptr);
    EXPECT_EQ(w, -1);
    gui_theme_database db;
    EXPECT_EQ(db.get_button_images(0, 1.0), nullptr);
    gui_dark_black_theme theme;
    std::unique_ptr<std::shared_ptr<bitmap>[]> off(theme.database->get_button_images(0, 1.1));
    ASSERT_TRUE(off);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(off[std::size_t(i)]) << i;
    EXPECT_EQ(theme.database->get_button_images(99, 1.0), nullptr);
}

// A caption broken at its spaces: each line takes the words that fit the
// width, a word wider than the width stands alone, the spaces at the
// breaks go; a caption that fits stays one line and an empty one has none.
TEST(owner_drawing, wrap_at_spaces_keeps_the_words_that_fit)
{
    platform::memory_dc d(10, 10);
    d.select_font(platform::default_gui_font());
    const auto width = [&](const wchar_t* text) { return d.text_extent(text).cx; };
    const struct
    {
        const char* what;
        const wchar_t* text;
        int width;
        std::vector<std::wstring> lines;
    } cases[] = {
        {"fits", L"-1024.000 / 3071.000", width(L"-1024.000 / 3071.000"), {L"-1024.000 / 3071.000"}},
        {"two lines", L"-1024.000 / 3071.000", width(L"-1024.000 /"), {L"-1024.000 /", L"3071.000"}},
        {"a word a line", L"-1024.000 / 3071.000", width(L"-1024.000"), {L"-1024.000", L"/", L"3071.000"}},
        {"words wider than the width", L"12.5 cm2", 1, {L"12.5", L"cm2"}},
        {"runs of spaces", L"54.02  /  90.10 mm", width(L"90.10 mm"), {L"54.02 /", L"90.10 mm"}},
        {"empty", L"", 100, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(owner_drawing::wrap_at_spaces(d, c.text, c.width), c.lines);
    }
}

TEST(gui_progress_bar, filled_widths)
{
    struct row
    {
        int position, lower, upper, width, filled;
    };
    const row table[] = {
        {50, 0, 100, 201, 100},                   // the plain case
        {0, 0, 0, 200, 0},                        // an empty range shows only the rest
        {60, 10, 110, 200, 100},                  // a range from 10
        {10, 10, 110, 200, 0},
        {110, 10, 110, 200, 200},
        {2000000000, 0, 2100000000, 1000, 952},   // 64-bit product
        {500, 0, 100, 80, 80},                    // clamped
        {-5, 0, 100, 80, 0},
        {5, 10, 0, 80, 0},                        // reversed range
    };
    for (const row& r : table)
        EXPECT_EQ(gui_progress_bar::filled_width(r.position, r.lower, r.upper, r.width), r.filled)
            << r.position << " in " << r.lower << ".." << r.upper;
}

TEST(gui_color_button, image_fallbacks)
{
    using b = gui_color_button;
    const std::array<bool, 6> all{true, true, true, true, true, true};
    const std::array<bool, 6> normal_only{true, false, false, false, false, false};
    const std::array<bool, 6> plain_focus{true, false, true, false, false, false};
    struct row
    {
        std::array<bool, 6> present;
        bool disabled, pressed, hover, focus;
        int expected;
    };
    const row table[] = {
        {all, true, true, true, true, b::image_hover},
        {normal_only, true, false, false, false, b::image_normal},
        {all, false, true, false, false, b::image_pressed},
        {{true, false, false, false, true, false}, false, true, false, false, b::image_focused},
        {normal_only, false, true, false, false, b::image_normal},
        {all, false, false, true, true, b::image_hover_focused},
        {{true, false, false, false, true, false}, false, false, true, true, b::image_focused},
        {normal_only, false, false, true, true, b::image_normal},
        {all, false, false, true, false, b::image_hover},
        {normal_only, false, false, true, false, b::image_normal},
        {all, false, false, false, true, b::image_focused},
        {plain_focus, false, false, false, true, b::image_focus_plain},
        {normal_only, false, false, false, true, -1}, // nothing over the piece
        {all, false, false, false, false, b::image_normal},
    };
    int n = 0;
    for (const row& r : table)
        EXPECT_EQ(b::choose_image(r.present, r.disabled, r.pressed, r.hover, r.focus), r.expected) << "row " << n++;
}

class command_scroll_dialog final : public gui_dialog
{
public:
    struct command
    {
        platform::wparam w;
        platform::lparam l;
    };
    std::vector<command> commands;
    int scrolls = 0;
    platform::lresult on_message(platform::message& msg) override
    {
        if (msg.number == platform::wm::command)
            commands.push_back({msg.w, msg.l});
        if (msg.number == platform::wm::hscroll)
            ++scrolls;
        return gui_dialog::on_message(msg);
    }
};

// A progress bar that counts the paints it is asked for.
class counting_progress_bar final : public gui_progress_bar
{
public:
    int paints = 0;
    platform::lresult on_message(platform::message& msg) override
    {
        if (msg.number == platform::wm::paint)
            ++paints;
        return gui_progress_bar::on_message(msg);
    }
};

// The bar's pixel (x, y) of w x h filled to f, as its one-pixel edge lines
// step it: the light line up the left side (its bottom pixel included, the
// top one left to the next line) and along the top (its last pixel left
// out), then the dark one down the right side and back along the bottom,
// again each without its end point.
platform::colorref expected_bar_pixel(const gui_progress_bar& b, int x, int y, int w, int h, int f)
{
    if ((x == w - 1 && y <= h - 2) || (y == h - 1 && x >= 1))
        return b.dark_line_color;
    if ((y == 0 && x <= w - 2) || (x == 0 && y >= 1))
        return b.light_line_color;
    return x < f ? b.fill_color : b.rest_color;
}

// Every pixel of the bar, at sizes down to one pixel and shares from none to
// all: the filled part, the rest and the two-coloured edge, read back.
TEST(gui_progress_bar, every_pixel_of_the_bar_read_back)
{
    counting_part part;
    command_scroll_dialog d;
    ASSERT_TRUE(d.create_indirect(probe_template(), {}, 1.0));
    gui_progress_bar bar;
    ASSERT_TRUE(bar.subclass(d.item(103)));
    // Four colours told apart; the part keeps the skin from being built.
    bar.skin_part = &part;
    bar.fill_color = platform::rgb(10, 20, 200);
    bar.rest_color = platform::rgb(230, 220, 30);
    bar.light_line_color = platform::rgb(40, 240, 40);
    bar.dark_line_color = platform::rgb(200, 30, 160);
    struct row
    {
        int width, height, position;
    };
    const row table[] = {
        {150, 14, 37}, {150, 14, 0}, {150, 14, 100}, {37, 9, 50}, {2, 2, 50},
        {1, 1, 100},   {1, 6, 100},  {6, 1, 50},     {5, 3, 99},
    };
    for (const row& r : table) {
        ASSERT_TRUE(bar.resize(r.width, r.height));
        bar.send_message(platform::pbm::set_range32, 0, 100);
        bar.send_message(platform::pbm::set_pos, platform::wparam(r.position));
        pump_for(std::chrono::milliseconds(30));
        platform::bitmap shot = d.grab_client();
        ASSERT_FALSE(shot.is_null());
        const platform::rect p = owner_drawing::rect_in_parent(bar, 0);
        ASSERT_EQ(p.width(), r.width);
        ASSERT_EQ(p.height(), r.height);
        const int f = gui_progress_bar::filled_width(r.position, 0, 100, r.width);
        int wrong = 0;
        for (int y = 0; y < r.height; ++y)
            for (int x = 0; x < r.width; ++x)
                if (rgb_of(shot, p.left + x, p.top + y) !=
                    rgb_of(expected_bar_pixel(bar, x, y, r.width, r.height, f)))
                    ADD_FAILURE() << r.width << " x " << r.height << " at " << r.position << ": pixel (" << x << ", "
                                  << y << ")" << (++wrong > 5 ? " (and more)" : "");
        if (r.width == 150 && r.position == 37)
            save(shot, "progress_bar_pixels.png");
    }
}

// A step that moves the filled end by less than a pixel, or not at all,
// paints nothing; one that moves it by a pixel paints once; a new range
// paints.
TEST(gui_progress_bar, paints_only_when_the_filled_end_moves_a_pixel)
{
    command_scroll_dialog d;
    ASSERT_TRUE(d.create_indirect(probe_template(), {}, 1.0));
    counting_progress_bar bar;
    ASSERT_TRUE(bar.subclass(d.item(103)));
    ASSERT_TRUE(bar.resize(150, 10));
    bar.send_message(platform::pbm::set_range32, 0, 1000);
    bar.send_message(platform::pbm::set_pos, 0);
    pump_for(std::chrono::milliseconds(40));
    ASSERT_GT(bar.paints, 0);
    struct step
    {
        int position;
        bool paints;
    };
    // 150 pixels for 1000 steps: the end moves at 7, 14, 20 ...
    const step steps[] = {{1, false}, {6, false}, {7, true}, {7, false}, {13, false},
                          {14, true}, {20, true}, {1000, true}, {994, true}, {999, false}, {0, true}};
    for (const step& s : steps) {
        const int before = bar.paints;
        bar.send_message(platform::pbm::set_pos, platform::wparam(s.position));
        pump_for(std::chrono::milliseconds(30));
        EXPECT_EQ(bar.paints > before, s.paints) << "to " << s.position;
        EXPECT_EQ(int(bar.send_message(platform::pbm::get_pos)), s.position);
    }
    const int before = bar.paints;
    bar.send_message(platform::pbm::set_range32, 0, 500);
    pump_for(std::chrono::milliseconds(30));
    EXPECT_GT(bar.paints, before);
}

TEST(small_controls, in_the_dark_theme_read_back_and_saved)
{
    for (double scale : {1.0, 2.0}) {
        gui_dark_black_theme theme;
        command_scroll_dialog d;
        ASSERT_TRUE(d.create_indirect(probe_template(), {}, scale));
        d.set_theme(theme.general_100);
        gui_radio_button radio;
        gui_progress_bar progress;
        gui_group group;
        gui_color_button colour;
        ASSERT_TRUE(radio.subclass(d.item(102)));
        ASSERT_TRUE(progress.subclass(d.item(103)));
        ASSERT_TRUE(group.subclass(d.item(104)));
        ASSERT_TRUE(colour.subclass(d.item(105)));
        colour.set_skin_part(theme.preference_panel->dialog_part);
        colour.set_color(platform::rgb(200, 40, 40));
        progress.send_message(platform::pbm::set_range32, 10, 110);
        progress.send_message(platform::pbm::set_pos, 60);
        pump_for(std::chrono::milliseconds(40));

        platform::bitmap shot = d.grab_client();
        ASSERT_FALSE(shot.is_null());
        save(shot, "small_controls_" + std::string(scale == 1.0 ? "1.0" : "2.0") + ".png");

        // Progress: half filled with the theme's colour, the rest grey 100.
        const platform::rect p = owner_drawing::rect_in_parent(progress, 0);
        EXPECT_EQ(rgb_of(shot, p.left + p.width() / 4, p.top + p.height() / 2), rgb_of(0x646400));
        EXPECT_EQ(rgb_of(shot, p.left + 3 * p.width() / 4, p.top + p.height() / 2), rgb_of(0x646464));
        // Group: its left line in the theme's line colour.
        const platform::rect g = owner_drawing::rect_in_parent(group, 0);
        EXPECT_EQ(rgb_of(shot, g.left, g.top + g.height() / 2), rgb_of(0x6E6E6E));
        EXPECT_EQ(group.line_color, 0x6E6E6Eu);
        // Radio: the skin came from the part; the text is drawn right of the image.
        EXPECT_EQ(radio.text_color, 0xE6E6E6u);
        ASSERT_TRUE(radio.image_unchecked);
        // Colour button: its colour fills its middle.
        const platform::rect c = owner_drawing::rect_in_parent(colour, 0);
        EXPECT_EQ(rgb_of(shot, c.left + c.width() / 2, c.top + c.height() / 2), (std::array<int, 3>{200, 40, 40}));

        // Radio clicks: two toggles, two WM_COMMANDs with lParam 0.
        d.commands.clear();
        for (int i = 0; i < 2; ++i)
            platform::notify_parent(radio.handle(), platform::wm::command,
                                    platform::wparam(102 | (platform::bn::clicked << 16)),
                                    platform::lparam(radio.handle().value));
        EXPECT_EQ(radio.checked, 0);
        ASSERT_EQ(d.commands.size(), 2u);
        for (const auto& cmd : d.commands) {
            EXPECT_EQ(cmd.w, platform::wparam(102));
            EXPECT_EQ(cmd.l, 0);
        }
    }
}

// A template's check boxes and radio buttons, taken over by the themed
// controls, show the state the controls keep: the checked picture (blue box,
// white dot) after set_check(1), the unchecked one (grey 62) after 0, and a
// click still toggles once.
TEST(small_controls, template_check_boxes_and_radios_show_the_state_their_controls_keep)
{
    platform::dialog_template t;
    t.style = platform::ws::popup | platform::ws::visible;
    t.cx = 120;
    t.cy = 60;
    const std::uint32_t child = platform::ws::child | platform::ws::visible | platform::ws::tab_stop;
    t.controls.push_back({L"", 110, L"Button", child | platform::bs::auto_check_box, 10, 10, 16, 10});
    t.controls.push_back({L"", 111, L"Button", child | platform::bs::auto_radio_button, 10, 30, 16, 10});
    struct state_case
    {
        int state;
        std::array<int, 3> box_fill;  // the check box's picture at (11, 11)
        std::array<int, 3> radio_mid; // the radio's picture at (7, 7)
    };
    const state_case cases[] = {
        {1, {54, 110, 180}, {255, 255, 255}},
        {0, {62, 62, 62}, {62, 62, 62}},
    };
    for (const state_case& c : cases) {
        gui_dark_black_theme theme;
        command_scroll_dialog d;
        ASSERT_TRUE(d.create_indirect(t, {}));
        d.set_theme(theme.general_100);
        gui_check_box check;
        gui_radio_button radio;
        ASSERT_TRUE(check.subclass(d.item(110)));
        ASSERT_TRUE(radio.subclass(d.item(111)));
        EXPECT_EQ(check.style() & platform::bs::type_mask, platform::bs::owner_draw);
        EXPECT_EQ(radio.style() & platform::bs::type_mask, platform::bs::owner_draw);
        check.set_check(c.state);
        radio.set_check(c.state);
        pump_for(std::chrono::milliseconds(40));
        platform::bitmap shot = d.grab_client();
        ASSERT_FALSE(shot.is_null());
        const platform::rect cb = owner_drawing::rect_in_parent(check, 0);
        const platform::rect rb = owner_drawing::rect_in_parent(radio, 0);
        EXPECT_EQ(rgb_of(shot, cb.left + 11, cb.top + cb.height() / 2 - 8 + 11), c.box_fill) << c.state;
        EXPECT_EQ(rgb_of(shot, rb.left + 7, rb.top + rb.height() / 2 - 8 + 7), c.radio_mid) << c.state;

        d.commands.clear();
        platform::notify_parent(check.handle(), platform::wm::command,
                                platform::wparam(110 | (platform::bn::clicked << 16)),
                                platform::lparam(check.handle().value));
        EXPECT_EQ(check.get_check(), c.state == 1 ? 0 : 1);
        EXPECT_EQ(d.commands.size(), 1u);
    }
}

TEST(gui_slider, custom_draw_paints_the_skin_and_a_resize_keeps_the_position)
{
    for (double scale : {1.0, 2.0}) {
        gui_dark_black_theme theme;
        command_scroll_dialog d;
        ASSERT_TRUE(d.create_indirect(probe_template(), {}, scale));
        d.set_theme(theme.general_100);
        gui_slider slider;
        ASSERT_TRUE(slider.subclass(d.item(106)));
        slider.send_message(platform::tbm::set_range, 1, platform::make_lparam(0, 100));
        slider.send_message(platform::tbm::set_pos, 1, 70);
        pump_for(std::chrono::milliseconds(30));
        ASSERT_TRUE(slider.skin_part);
        ASSERT_TRUE(slider.channel_images[0]);
        ASSERT_TRUE(slider.thumb_images[0]);
        platform::bitmap shot = d.grab_client();
        save(shot, std::string("slider_") + (scale == 1.0 ? "1.0" : "2.0") + ".png");
        const platform::rect s = owner_drawing::rect_in_parent(slider, 0);
        platform::rect channel, thumb;
        slider.send_message(platform::tbm::get_channel_rect, 0, platform::lparam(&channel));
        slider.send_message(platform::tbm::get_thumb_rect, 0, platform::lparam(&thumb));
        // The channel's grey 128 where it is not under the thumb, the thumb's
        // black edge, the dialog's grey 60 around them (not the trackbar's own).
        EXPECT_EQ(rgb_of(shot, s.left + channel.left + 2, s.top + (channel.top + channel.bottom) / 2),
                  (std::array<int, 3>{128, 128, 128}));
        EXPECT_EQ(rgb_of(shot, s.left + thumb.left + 1, s.top + thumb.top), (std::array<int, 3>{0, 0, 0}));
        EXPECT_EQ(rgb_of(shot, s.left + 1, s.top + 1), (std::array<int, 3>{60, 60, 60}));

        // A resize rebuilds the skin and repaints; nothing is clicked.
        d.scrolls = 0;
        slider.resize(s.width() + 40, s.height());
        pump_for(std::chrono::milliseconds(20));
        EXPECT_EQ(slider.send_message(platform::tbm::get_pos), 70);
        EXPECT_EQ(d.scrolls, 0);
        platform::rect wider;
        slider.send_message(platform::tbm::get_channel_rect, 0, platform::lparam(&wider));
        ASSERT_TRUE(slider.channel_images[0]);
        EXPECT_EQ(slider.channel_images[0]->width(), wider.width());
    }
}

} // namespace
} // namespace vemi
