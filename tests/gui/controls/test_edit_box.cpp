// The themed edit box: its frame by state painted around the client area and
// never over it, the disabled text drawn by the control itself (password
// characters, alignment) with the edit's own drawing clipped away, and the
// dark-theme look saved in the gallery.

#include "gui_test_env.h"

#include "../theme/gallery_support.h"
#include "gui/gui_dark_black_theme.h"
#include "gui/gui_dialog.h"
#include "gui/gui_edit_box.h"
#include "gui/owner_drawing.h"
#include "gui/skinned_control.h"
#include "platform/bitmap.h"
#include "platform/control_messages.h"
#include "platform/dc.h"
#include "platform/dialog_template.h"
#include "platform/font.h"
#include "platform/memory_dc.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vemi {
namespace {

using gallery::colour_px;
using gallery::pixel_at;
using gallery::px;
using gui_testing::pump_for;

// ws::border gives each edit a one-pixel non-client ring, which the frame test relies on.
constexpr std::uint32_t edit_style = platform::ws::child | platform::ws::visible | platform::ws::border;

// Edits 401 to 405 become edits[0] to edits[4]. "WWWW" is wide, so four password characters take
// well under half its width.
platform::dialog_template edit_template()
{
    platform::dialog_template t;
    t.style = platform::ws::popup | platform::ws::visible;
    t.cx = 200;
    t.cy = 120;
    t.controls.push_back({L"Normal", 401, L"Edit", edit_style, 10, 10, 80, 14});
    t.controls.push_back({L"Focused", 402, L"Edit", edit_style, 10, 34, 80, 14});
    t.controls.push_back({L"WWWW", 403, L"Edit", edit_style | platform::es::password, 10, 58, 80, 14});
    t.controls.push_back({L"WWWW", 404, L"Edit", edit_style | platform::es::password | platform::es::center,
                          100, 10, 80, 14});
    t.controls.push_back({L"Right", 405, L"Edit", edit_style | platform::es::right, 100, 34, 80, 14});
    return t;
}

// After construction, edit 0 is the normal case, edit 1 is focused and edits 2 to 4 are disabled.
// The tests read these states by index.
struct themed_dialog
{
    gui_dark_black_theme theme;
    gui_dialog dialog;
    std::array<gui_edit_box, 5> edits;

    explicit themed_dialog(double scale = 1.0)
    {
        EXPECT_TRUE(dialog.create_indirect(edit_template(), {}, scale));
        dialog.set_theme(theme.general_100);
        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE(edits[std::size_t(i)].subclass(dialog.item(401 + i)));
        edits[2].enable(false);
        edits[3].enable(false);
        edits[4].enable(false);
        edits[1].set_focus();
        pump_for(std::chrono::milliseconds(30));
    }
};

TEST(gui_edit_box, takes_the_dark_skin_and_picks_the_frame_by_state)
{
    for (int border_style : {0, 1}) {
        themed_dialog t;
        struct row
        {
            int index;
            const char* state;
            // Pointer to the member holding this state's image, so each row checks its own image.
            std::unique_ptr<platform::bitmap> gui_edit_box::*image;
        };
        const row rows[] = {{0, "normal", &gui_edit_box::image_normal},
                            {1, "focused", &gui_edit_box::image_focused},
                            {2, "disabled", &gui_edit_box::image_disabled}};
        for (const row& r : rows) {
            gui_edit_box& e = t.edits[std::size_t(r.index)];
            e.border_style = border_style;
            e.rebuild_skin();
            // render_frame picks the image that matches the edit's current state.
            std::unique_ptr<platform::bitmap> frame = e.render_frame();
            ASSERT_TRUE(e.skin_part) << r.state;
            EXPECT_EQ(e.back_color, 0xA2A2A2u);
            EXPECT_EQ(e.back_color_disabled, 0x646464u);
            EXPECT_EQ(e.text_color, 0u);
            EXPECT_EQ(e.text_color_disabled, 0x323232u);
            EXPECT_EQ(e.back_brush.color, 0xA2A2A2u);
            EXPECT_EQ(e.back_brush_disabled.color, 0x646464u);
            const platform::rect c = e.client_rect();
            // Border style 1 adds 4 pixels on each side, so frames are 8 wider than the client
            // area.
            const int grow = border_style ? 8 : 0;
            ASSERT_TRUE(frame && e.*r.image) << r.state;
            EXPECT_EQ(frame->width(), c.width() + grow);
            EXPECT_EQ((e.*r.image)->width(), c.width() + grow);
            // The frame is exactly the state's image over the shared background.
            std::unique_ptr<platform::bitmap> expected =
                skinned_painting::picture(e, e, c.width(), c.height(), (e.*r.image).get());
            ASSERT_TRUE(expected);
            for (int y : {0, 1, frame->height() / 2, frame->height() - 1})
                for (int x : {0, 1, 2, frame->width() / 2, frame->width() - 1})
                    EXPECT_EQ(pixel_at(*frame, x, y), pixel_at(*expected, x, y))
                        << r.state << " border " << border_style << " at " << x << "," << y;
        }
        // The states do not look alike (without the border style the
        // theme's focused frame is the normal one).
        std::unique_ptr<platform::bitmap> normal = t.edits[0].render_frame();
        std::unique_ptr<platform::bitmap> focused = t.edits[1].render_frame();
        std::unique_ptr<platform::bitmap> disabled = t.edits[2].render_frame();
        const auto differs = [&](platform::bitmap& other) {
            for (int y = 0; y < normal->height(); ++y)
                for (int x = 0; x < normal->width(); ++x)
                    if (pixel_at(*normal, x, y) != pixel_at(other, x, y))
                        return true;
            return false;
        };
        // Focus changes the frame only with the border style. Disabled always changes it.
        EXPECT_EQ(differs(*focused), border_style != 0);
        EXPECT_TRUE(differs(*disabled)) << "border " << border_style;
    }
}

TEST(gui_edit_box, frame_never_paints_over_the_client_area)
{
    themed_dialog t;
    for (int border_style : {0, 1}) {
        gui_edit_box& e = t.edits[0];
        e.border_style = border_style;
        e.rebuild_skin();
        const platform::rect c = e.client_rect();
        // The non-client ring width for this style. It is 1 here, so the client area is the
        // rectangle inset by 1.
        const int nc = platform::edit_border_width(e.style(), e.ex_style());
        ASSERT_EQ(nc, 1);
        platform::memory_dc d(c.width(), c.height());
        // Magenta marks every pixel the frame painting leaves alone.
        d.fill_rect(c, platform::brush::solid(platform::rgb(255, 0, 255)));
        e.paint_frame(d);
        std::unique_ptr<platform::bitmap> frame = e.render_frame();
        // Window pixel (0,0) is frame pixel (4,4) when the frame carries the 4-pixel border.
        const int b = border_style ? 4 : 0;
        for (int y = 0; y < c.height(); ++y)
            for (int x = 0; x < c.width(); ++x) {
                // Inside the one-pixel ring the magenta must survive. On the ring, each pixel must
                // equal the frame at the same point.
                const bool client = x >= nc && x < c.width() - nc && y >= nc && y < c.height() - nc;
                const px got = pixel_at(d.target(), x, y);
                if (client)
                    ASSERT_EQ(got, (px{255, 0, 255, 255})) << "client " << x << "," << y;
                else
                    ASSERT_EQ(got, pixel_at(*frame, x + b, y + b)) << "border " << x << "," << y;
            }
    }
}

// Text ink over the disabled background (0x64 grey): pixels toward the
// disabled text colour (0x32 grey), smoothed edges included.
bool is_ink(const px& p)
{
    // The channel limit 0x50 lies between the two greys. A pixel counts once it is about 40% of
    // the way from 0x64 to 0x32: 100 - 50*0.4 = 80.
    return p.r < 0x50 && p.g < 0x50 && p.b < 0x50;
}

// The first and last columns of a dc's image holding ink (-1 for none).
std::pair<int, int> ink_columns(platform::bitmap& img)
{
    int first = -1, last = -1;
    // Scans columns left to right and stops each one at its first ink pixel. first is set once;
    // last moves to every column with ink.
    for (int x = 0; x < img.width(); ++x)
        for (int y = 0; y < img.height(); ++y)
            if (is_ink(pixel_at(img, x, y))) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return {first, last};
}

TEST(gui_edit_box, disabled_draws_its_text_with_password_characters_and_alignment)
{
    themed_dialog t;
    struct row
    {
        int index;
        std::uint32_t align;
        bool password;
    };
    const row rows[] = {{2, platform::es::left, true}, {3, platform::es::center, true}, {4, platform::es::right, false}};
    for (const row& r : rows) {
        gui_edit_box& e = t.edits[std::size_t(r.index)];
        ASSERT_FALSE(e.is_enabled());
        const platform::rect c = e.client_rect();
        // The client area minus the one-pixel ring on each side.
        const int fw = c.width() - 2, fh = c.height() - 2;
        platform::memory_dc d(fw, fh);
        d.fill_rect({0, 0, fw, fh}, platform::brush::solid(platform::rgb(255, 0, 255)));
        // For a disabled edit, ctl_color sets the disabled colours on the dc and draws the text
        // itself. It returns the disabled brush.
        const platform::brush& answer = e.ctl_color(d);
        EXPECT_EQ(answer.color, 0x646464u);
        EXPECT_EQ(d.bk_color(), 0x646464u);
        EXPECT_EQ(d.text_color(), 0x323232u);
        // Whatever the edit would draw now is clipped away.
        d.fill_rect({0, 0, fw, fh}, platform::brush::solid(platform::rgb(0, 255, 0)));
        // Both corners still hold the disabled grey, so the green fill reached nothing.
        EXPECT_EQ(pixel_at(d.target(), 0, 0), colour_px(0x646464));
        EXPECT_EQ(pixel_at(d.target(), fw - 1, fh - 1), colour_px(0x646464));

        const auto [first, last] = ink_columns(d.target());
        ASSERT_GE(first, 0) << r.index;
        // The drawn text is as wide as the shown text, password characters
        // in place of the letters.
        platform::memory_dc probe(10, 10);
        probe.select_font(e.window_font().value_or(platform::default_gui_font()));
        // A password edit shows one '*' per character of "WWWW".
        const std::wstring shown = r.password ? std::wstring(4, L'*') : e.get_text();
        const int width = probe.text_extent(shown).cx;
        // Up to 3 pixels of slack, for smoothed edge pixels that fall above or below the ink
        // limit.
        EXPECT_NEAR(last - first + 1, width, 3) << r.index;
        if (r.password) {
            EXPECT_LT(last - first + 1, probe.text_extent(e.get_text()).cx / 2) << r.index;
        }
        if (r.align == platform::es::left) {
            // Left aligned starts about 1 pixel in. Right aligned ends about 3 pixels before fw.
            // Centred puts the ink's middle at the centre.
            EXPECT_NEAR(first, 1, 2);
        } else if (r.align == platform::es::right) {
            EXPECT_NEAR(last, fw - 3, 2);
        } else {
            EXPECT_NEAR((first + last) / 2, fw / 2, 2);
        }
    }
}

TEST(gui_edit_box, enabled_answers_the_theme_colours)
{
    themed_dialog t;
    gui_edit_box& e = t.edits[0];
    e.rebuild_skin();
    platform::memory_dc d(20, 20);
    // Enabled edits get the normal background brush and black text.
    EXPECT_EQ(e.ctl_color(d).color, 0xA2A2A2u);
    EXPECT_EQ(d.bk_color(), 0xA2A2A2u);
    EXPECT_EQ(d.text_color(), 0u);
}

TEST(gui_edit_box, dark_theme_edits_in_the_gallery)
{
    for (double scale : {1.0, 2.0}) {
        themed_dialog t(scale);
        for (gui_edit_box& e : t.edits) {
            e.border_style = 1;
            e.rebuild_skin();
            // Invalidated together with the border style change, so the pump below repaints every
            // edit with the new skin.
            e.invalidate(true);
        }
        pump_for(std::chrono::milliseconds(50));
        platform::bitmap shot = t.dialog.grab_client();
        gallery::save(shot, "edit_box_" + gallery::scale_name(scale) + ".png");
        // The fields show the theme's backgrounds: enabled and disabled.
        const platform::rect normal = owner_drawing::rect_in_parent(t.edits[0], 0);
        const platform::rect disabled = owner_drawing::rect_in_parent(t.edits[2], 0);
        // Sampled 4 pixels in from the right edge at mid-height, inside the field's background.
        EXPECT_EQ(pixel_at(shot, normal.right - 4, normal.top + normal.height() / 2), colour_px(0xA2A2A2));
        EXPECT_EQ(pixel_at(shot, disabled.right - 4, disabled.top + disabled.height() / 2), colour_px(0x646464));
        // The disabled password edit shows its characters in the disabled text colour.
        bool ink = false;
        for (int x = disabled.left; x < disabled.right && !ink; ++x)
            for (int y = disabled.top; y < disabled.bottom && !ink; ++y)
                ink = is_ink(pixel_at(shot, x, y));
        EXPECT_TRUE(ink);
    }
}

} // namespace
} // namespace vemi
