// Drawing that nests: dcs and graphics drawing into an image another one
// draws into already, and a window dc made by a window's own paint handler
// (the drawing driver presents its frame that way).  The toolkit lets one
// painter at a time begin on a device; these share it.  A warning of the
// toolkit about painting fails the test (the test programs' main).
#include "platform_test_main_env.h"
#include "test_window_recorder.h"

#include "platform/bitmap_qt.h"
#include "platform/dc_qt.h"
#include "platform/graphics.h"
#include "platform/host_widget.h"
#include "platform/memory_dc.h"
#include "platform/toolkit_warnings.h"
#include "platform/window_registry.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vemi::platform::testing {
namespace {

using namespace std::chrono_literals;

QRgb pixel_of(const bitmap& b, int x, int y) { return qt::image_of(b).pixel(x, y) & 0xFFFFFF; }

TEST(shared_painters, dcs_and_graphics_nest_on_one_bitmap_each_with_its_own_origin_and_clip)
{
    bitmap picture(20, 10, pixel_format::bgra32_premultiplied);
    {
        memory_dc outer(picture);
        outer.fill_solid_rect({0, 0, 20, 10}, rgb(255, 255, 255));
        outer.set_viewport_org({10, 0});
        outer.intersect_clip_rect({0, 0, 5, 10}); // device columns 10 to 14
        {
            memory_dc inner(picture); // its own origin (none) and no clip
            inner.fill_solid_rect({0, 0, 2, 2}, rgb(255, 0, 0));
            // The outer dc draws in between with its own origin and clip.
            outer.fill_solid_rect({0, 5, 10, 6}, rgb(0, 0, 255));
            graphics g(picture);
            ASSERT_TRUE(g.is_valid());
            g.set_pixel_offset_mode(pixel_offset_mode::half); // corners: columns 2 and 3
            g.fill_rectangle(0xFF00FF00, {2, 0, 2, 2});
            inner.fill_solid_rect({4, 0, 6, 2}, rgb(0, 0, 0));
        }
        outer.fill_solid_rect({0, 8, 10, 9}, rgb(255, 0, 255));
    }
    struct pixel_case
    {
        int x, y;
        QRgb expected;
    };
    const pixel_case cases[] = {
        {0, 0, 0xFF0000},  {1, 1, 0xFF0000},  {2, 0, 0x00FF00},  {3, 1, 0x00FF00}, {4, 0, 0x000000},
        {5, 1, 0x000000},  {6, 0, 0xFFFFFF},  {10, 5, 0x0000FF}, {14, 5, 0x0000FF}, {9, 5, 0xFFFFFF},
        {15, 5, 0xFFFFFF}, {0, 5, 0xFFFFFF},  {10, 8, 0xFF00FF}, {14, 8, 0xFF00FF}, {15, 8, 0xFFFFFF},
    };
    for (const pixel_case& c : cases)
        EXPECT_EQ(pixel_of(picture, c.x, c.y), c.expected) << c.x << "," << c.y;
    // Every painter has ended: the image takes a new one.
    QPainter again(&qt::image_of(picture));
    EXPECT_TRUE(again.isActive());
}

TEST(shared_painters, a_graphics_on_a_bitmap_lends_its_painter_to_a_memory_dc)
{
    bitmap picture(8, 8, pixel_format::bgra32_premultiplied);
    {
        graphics g(picture);
        g.fill_rectangle(0xFFFFFFFF, {0, 0, 8, 8});
        {
            memory_dc d(picture);
            d.fill_solid_rect({0, 0, 4, 4}, rgb(0, 0, 255));
        }
        g.fill_rectangle(0xFFFF0000, {4, 4, 4, 4});
    }
    EXPECT_EQ(pixel_of(picture, 1, 1), 0x0000FFu);
    EXPECT_EQ(pixel_of(picture, 5, 5), 0xFF0000u);
    EXPECT_EQ(pixel_of(picture, 6, 1), 0xFFFFFFu);
}

// The paint handler draws a frame into a memory dc and presents it through
// a window dc, as the drawing driver does: the window dc draws into the back
// buffer with the paint's painter, and its end asks for no other paint (a
// paint that asked for a paint again painted for ever).
TEST(shared_painters, a_window_dc_made_by_the_paint_handler_draws_and_asks_for_no_more_paints)
{
    recording_window top;
    window_create_params p = top_params({0, 0, 40, 30});
    p.background = rgb(0, 0, 0);
    ASSERT_TRUE(top.create(p));
    int paints = 0;
    top.reply = [&](message& m) -> std::optional<lresult> {
        if (m.number != wm::paint)
            return std::nullopt;
        ++paints;
        memory_dc frame(40, 30);
        frame.fill_solid_rect({0, 0, 40, 30}, rgb(0, 200, 0));
        const std::unique_ptr<dc> client = top.get_dc();
        EXPECT_TRUE(client);
        if (client)
            client->bit_blt(0, 0, 40, 30, frame.target(), 0, 0);
        return 0;
    };
    top.show(sw_show_na);
    pump_for(50ms);
    top.invalidate_rect({0, 0, 40, 30}, false);
    top.update_now();
    pump_for(100ms);
    const int settled = paints;
    EXPECT_GE(settled, 1);
    pump_for(200ms);
    EXPECT_EQ(paints, settled) << "the window keeps painting";
    host_widget* host = find_host(top.handle());
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->back_buffer().pixelColor(0, 0), QColor(0, 200, 0));
    EXPECT_EQ(host->back_buffer().pixelColor(39, 29), QColor(0, 200, 0));
}

TEST(toolkit_warnings, drawing_and_window_warnings_are_told_apart_from_others)
{
    struct row
    {
        const char* text;
        bool drawing;
        bool headless_notice;
    };
    const row cases[] = {
        {"QPainter::begin: A paint device can only be painted by one painter at a time.", true, false},
        {"QPainter::setPen: Painter not active", true, false},
        {"QWidget::repaint: Recursive repaint detected", true, false},
        {"QPaintDevice: Cannot destroy paint device that is being painted", true, false},
        {"QBackingStore::endPaint() called with active painter; did you forget to destroy it or call QPainter::end() on it?", true, false},
        {"QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/runtime-root'", false, false},
        {"This plugin does not support propagateSizeHints()", false, true},
        {"This plugin does not support raise()", false, true},
        {"This plugin does not support grabbing the mouse", false, true},
        {"No suitable graphics backend found", false, true},
        {"a QPainter warning quoted later", false, false},
        {"Warning: This plugin does not support raise()", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_drawing_warning(c.text), c.drawing) << c.text;
        EXPECT_EQ(is_headless_display_notice(c.text), c.headless_notice) << c.text;
    }
}

TEST(toolkit_warnings, a_second_painter_on_an_image_reaches_the_watcher)
{
    std::vector<std::string> seen;
    const drawing_warning_watcher before =
        watch_drawing_warnings([&](const std::string& warning) { seen.push_back(warning); });
    {
        QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
        QPainter first(&image);
        QPainter second;
        EXPECT_FALSE(second.begin(&image));
    }
    watch_drawing_warnings(before);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], "QPainter::begin: A paint device can only be painted by one painter at a time.");
}

} // namespace
} // namespace vemi::platform::testing
