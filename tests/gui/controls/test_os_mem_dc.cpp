/*
 * Checks OSMemDC, which routes drawing for an area of a target dc. For a memory target it buffers
 * the area in a bitmap, with the window origin at the area's top-left, so drawing uses target
 * coordinates and reaches the target only when the buffer is destroyed. Passing no area buffers
 * the clip box, and the flag fills the buffer with the target's background colour. An empty area
 * allocates nothing, and a printing Qt dc is drawn on directly. paint_buffer lends one reusable
 * bitmap to one user at a time; when it is already lent, OSMemDC makes its own. live_buffers
 * counts the bitmaps alive.
 */
#include "gui/os_mem_dc.h"
#include "gui/paint_buffer.h"
#include "platform/bitmap.h"
#include "platform/dc_qt.h"
#include "platform/memory_dc.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace vemi::gui_testing {
namespace {

// (red, green, blue) of a pixel of a memory dc's own image.
std::array<int, 3> rgb_at(platform::memory_dc& d, int x, int y)
{
    // The bitmap is locked before its bits are read and unlocked after. Its pixels are stored as
    // blue, green, red, so they are reordered here.
    platform::bitmap& b = d.target();
    EXPECT_TRUE(b.lock());
    const std::uint8_t* p = b.bits() + y * b.stride() + 4 * x;
    std::array<int, 3> out{p[2], p[1], p[0]};
    b.unlock();
    return out;
}

TEST(os_mem_dc, buffers_a_rectangle_partly_outside_whole_and_copies_it_at_once)
{
    platform::memory_dc target(20, 20);
    target.fill_solid_rect({0, 0, 20, 20}, platform::rgb(0, 0, 255));
    // Only x 10..20 and y 0..15 of the area lie on the 20x20 target.
    const platform::rect area{10, -5, 30, 15}; // reaches beyond right and top
    {
        // false: the buffer's background is not filled, so undrawn buffer pixels stay black.
        OSMemDC buffer(target, &area, false);
        ASSERT_TRUE(buffer.is_memory());
        EXPECT_EQ(buffer.dc().window_org(), (platform::point{10, -5}));
        buffer.dc().fill_solid_rect({12, -5, 30, 5}, platform::rgb(255, 0, 0));
        // Drawing stays in the buffer until it is destroyed.
        EXPECT_EQ(rgb_at(target, 15, 2), (std::array<int, 3>{0, 0, 255})); // not yet
    }
    EXPECT_EQ(rgb_at(target, 15, 2), (std::array<int, 3>{255, 0, 0}));
    // The whole buffer is copied back, including its undrawn black pixels.
    EXPECT_EQ(rgb_at(target, 11, 2), (std::array<int, 3>{0, 0, 0}));   // the buffer's own black
    EXPECT_EQ(rgb_at(target, 15, 12), (std::array<int, 3>{0, 0, 0}));  // inside, below the red
    EXPECT_EQ(rgb_at(target, 5, 5), (std::array<int, 3>{0, 0, 255}));  // outside, untouched
    // y 17 is below the area's bottom edge at 15.
    EXPECT_EQ(rgb_at(target, 15, 17), (std::array<int, 3>{0, 0, 255}));
}

TEST(os_mem_dc, without_a_rectangle_covers_the_clip_box_and_fills_the_background)
{
    platform::memory_dc target(20, 20);
    target.fill_solid_rect({0, 0, 20, 20}, platform::rgb(0, 0, 255));
    target.set_bk_color(platform::rgb(0, 200, 0));
    target.intersect_clip_rect({4, 4, 8, 9});
    {
        // With no area, the buffer covers the clip box set above. true fills it with the target's
        // background colour.
        OSMemDC buffer(target, nullptr, true);
        EXPECT_EQ(buffer.area(), (platform::rect{4, 4, 8, 9}));
    }
    EXPECT_EQ(rgb_at(target, 4, 4), (std::array<int, 3>{0, 200, 0}));
    EXPECT_EQ(rgb_at(target, 7, 8), (std::array<int, 3>{0, 200, 0}));
    // x 8 is the clip box's exclusive right edge.
    EXPECT_EQ(rgb_at(target, 8, 8), (std::array<int, 3>{0, 0, 255}));
}

TEST(os_mem_dc, an_empty_rectangle_allocates_and_draws_nothing)
{
    platform::memory_dc target(10, 10);
    target.fill_solid_rect({0, 0, 10, 10}, platform::rgb(0, 0, 255));
    // Zero width, then zero height.
    for (const platform::rect area : {platform::rect{3, 3, 3, 8}, platform::rect{3, 3, 8, 3}}) {
        OSMemDC buffer(target, &area, true);
        EXPECT_EQ(OSMemDC::live_buffers(), 0);
        // The fill over the whole target is dropped, so (3,3) keeps its blue.
        buffer.dc().fill_solid_rect({0, 0, 10, 10}, platform::rgb(255, 0, 0));
    }
    EXPECT_EQ(rgb_at(target, 3, 3), (std::array<int, 3>{0, 0, 255}));
}

TEST(os_mem_dc, a_printing_target_is_drawn_straight_through)
{
    QImage page(20, 20, QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::white);
    QPainter painter(&page);
    std::unique_ptr<platform::dc> printer = platform::qt::make_dc(painter, true);
    const platform::rect area{2, 2, 12, 12};
    {
        // The printing dc gets no buffer.
        OSMemDC direct(*printer, &area, false);
        EXPECT_FALSE(direct.is_memory());
        EXPECT_EQ(OSMemDC::live_buffers(), 0);
        direct.dc().fill_solid_rect({2, 2, 4, 4}, platform::rgb(0, 255, 0));
        // The fill is visible on the page while the buffer object still exists.
        EXPECT_EQ(page.pixel(3, 3) & 0xFFFFFF, 0x00FF00u); // there before the buffer goes
        EXPECT_EQ(page.pixel(8, 8) & 0xFFFFFF, 0xFFFFFFu);
    }
    // The lent painter ends after the dc that borrowed it.
    printer.reset();
    painter.end();
}

TEST(os_mem_dc, ten_thousand_row_buffers_leave_no_live_bitmap)
{
    platform::memory_dc target(200, 40);
    for (int i = 0; i < 10000; ++i) {
        // Alternates between the rows y 0..20 and y 20..40, creating and destroying one buffer per
        // pass.
        const platform::rect row{0, (i % 2) * 20, 200, (i % 2) * 20 + 20};
        OSMemDC buffer(target, &row, true);
        EXPECT_EQ(OSMemDC::live_buffers(), 1);
        buffer.dc().fill_solid_rect(row, platform::rgb(i % 256, 0, 0));
    }
    EXPECT_EQ(OSMemDC::live_buffers(), 0);
    // The last pass, i = 9999, is odd, so it drew the lower row in red 9999 % 256 = 15.
    EXPECT_EQ(rgb_at(target, 100, 30), (std::array<int, 3>{9999 % 256, 0, 0}));
}

TEST(paint_buffer, keeps_its_pixels_while_the_width_holds_and_the_height_fits)
{
    paint_buffer buffer;
    struct step
    {
        int width, height;
        bool same_as_before;
    };
    // Width 100 height 20 allocates. Height 10 fits in it, but 30 does not, so a new bitmap is
    // made. Then 20 fits in the 30-high bitmap. Width 80 replaces it, because a width change never
    // reuses.
    const step steps[] = {{100, 20, false}, {100, 20, true}, {100, 10, true}, {100, 30, false},
                          {100, 20, true},  {80, 20, false}};
    platform::bitmap* before = nullptr;
    for (const step& s : steps) {
        platform::bitmap* lent = buffer.lend(s.width, s.height);
        ASSERT_NE(lent, nullptr);
        EXPECT_EQ(lent->width(), s.width);
        EXPECT_GE(lent->height(), s.height);
        if (s.same_as_before) {
            EXPECT_EQ(lent, before) << s.width << " x " << s.height;
        }
        // While lent, a second lend fails until give_back.
        EXPECT_EQ(buffer.lend(s.width, s.height), nullptr) << "one user at a time";
        buffer.give_back();
        before = lent;
    }
    // A zero width or height lends nothing.
    EXPECT_EQ(buffer.lend(0, 5), nullptr);
    EXPECT_EQ(buffer.lend(5, 0), nullptr);
}

TEST(paint_buffer, rows_drawn_through_it_reach_the_target_as_through_pixels_of_their_own)
{
    paint_buffer buffer;
    platform::memory_dc shared(60, 40), own(60, 40);
    // Both targets start the same. shared draws through the paint_buffer and own through bitmaps
    // of its own, so any difference between them comes from the reuse.
    for (platform::memory_dc* target : {&shared, &own}) {
        target->fill_solid_rect({0, 0, 60, 40}, platform::rgb(0, 0, 255));
        target->set_bk_color(platform::rgb(0, 200, 0));
    }
    // Two rows, the second one drawn where the first left its colour, then
    // a taller strip while a row still holds the shared pixels.
    const platform::rect rows[] = {{0, 0, 60, 10}, {0, 10, 60, 20}};
    for (const platform::rect& r : rows)
        for (platform::memory_dc* target : {&shared, &own}) {
            // The second row gets the lent bitmap still holding the first row's red. The
            // background fill must cover it.
            OSMemDC row(*target, &r, true, target == &shared ? &buffer : nullptr);
            row.dc().fill_solid_rect({r.left + 5, r.top + 2, r.left + 20, r.top + 5}, platform::rgb(255, 0, 0));
        }
    const platform::rect strip{0, 20, 60, 40};
    for (platform::memory_dc* target : {&shared, &own}) {
        paint_buffer* reuse = target == &shared ? &buffer : nullptr;
        // busy keeps the paint_buffer lent, so nested has to make its own bitmap.
        OSMemDC busy(*target, &rows[0], true, reuse);
        OSMemDC nested(*target, &strip, true, reuse); // on the shared side the pixels are lent: its own
        nested.dc().fill_solid_rect({30, 30, 40, 35}, platform::rgb(255, 0, 0));
        // Two bitmaps are alive on both sides: one lent or own for busy, and one own for nested.
        EXPECT_EQ(OSMemDC::live_buffers(), 2);
    }
    EXPECT_EQ(OSMemDC::live_buffers(), 0);
    // Every sampled pixel agrees between the two targets, so reuse leaves no trace.
    for (int y = 0; y < 40; y += 1)
        for (int x : {0, 6, 19, 25, 35, 59})
            EXPECT_EQ(rgb_at(shared, x, y), rgb_at(own, x, y)) << x << ", " << y;
    EXPECT_EQ(rgb_at(shared, 6, 13), (std::array<int, 3>{255, 0, 0}));
    // busy draws nothing but its background fill. When it is destroyed, after nested, it covers
    // the first row's red with green.
    EXPECT_EQ(rgb_at(shared, 6, 3), (std::array<int, 3>{0, 200, 0}));
    EXPECT_EQ(rgb_at(shared, 35, 32), (std::array<int, 3>{255, 0, 0}));
    // The second row's red spans x 5..20 only; the rest is its background green.
    EXPECT_EQ(rgb_at(shared, 25, 13), (std::array<int, 3>{0, 200, 0}));
}

} // namespace
} // namespace vemi::gui_testing
