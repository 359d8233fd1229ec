/*
 * Tests the shared paint buffer and OSMemDC's use of it. paint_buffer lends one bitmap at a time:
 * lend returns null while a loan is out or when a side is zero, and give_back ends the loan. The
 * second test draws the same scenes into two memory DCs, one through the shared buffer and one
 * through pixels of its own. It then compares the two targets pixel by pixel.
 */
#include "gui/os_mem_dc.h"
#include "gui/paint_buffer.h"
#include "platform/bitmap.h"
#include "platform/memory_dc.h"

#include <gtest/gtest.h>

#include <array>

namespace vemi::gui_testing {
namespace {

// Reads one pixel of the DC's target bitmap, 4 bytes per pixel in blue, green, red order, and
// returns it as {red, green, blue}. The bitmap stays locked only for the read.
std::array<int, 3> rgb_at(platform::memory_dc& d, int x, int y)
{
    platform::bitmap& b = d.target();
    EXPECT_TRUE(b.lock());
    const std::uint8_t* p = b.bits() + y * b.stride() + 4 * x;
    std::array<int, 3> out{p[2], p[1], p[0]};
    b.unlock();
    return out;
}

TEST(paint_buffer, keeps_its_pixels_while_the_width_holds_and_the_height_fits)
{
    paint_buffer buffer;
    struct step
    {
        int width, height;
        bool same_as_before;
    };
    // A bitmap comes back when the width is unchanged and the height fits the one it already has.
    // After 100 x 30 the bitmap is at least 30 tall, so 100 x 20 reuses it. Width 80 forces a new
    // one.
    const step steps[] = {{100, 20, false}, {100, 20, true}, {100, 10, true}, {100, 30, false},
                          {100, 20, true},  {80, 20, false}};
    platform::bitmap* before = nullptr;
    for (const step& s : steps) {
        platform::bitmap* lent = buffer.lend(s.width, s.height);
        ASSERT_NE(lent, nullptr);
        EXPECT_EQ(lent->width(), s.width);
        // The bitmap may be taller than asked, because a shorter request keeps the taller bitmap.
        EXPECT_GE(lent->height(), s.height);
        if (s.same_as_before)
            EXPECT_EQ(lent, before) << s.width << " x " << s.height;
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
    for (platform::memory_dc* target : {&shared, &own}) {
        // Both targets start alike, blue with a green background colour, so any difference later
        // comes from the drawing path alone.
        target->fill_solid_rect({0, 0, 60, 40}, platform::rgb(0, 0, 255));
        target->set_bk_color(platform::rgb(0, 200, 0));
    }
    // Two rows, the second one drawn where the first left its colour, then
    // a taller strip while a row still holds the shared pixels.
    const platform::rect rows[] = {{0, 0, 60, 10}, {0, 10, 60, 20}};
    for (const platform::rect& r : rows)
        for (platform::memory_dc* target : {&shared, &own}) {
            OSMemDC row(*target, &r, true, target == &shared ? &buffer : nullptr);
            row.dc().fill_solid_rect({r.left + 5, r.top + 2, r.left + 20, r.top + 5}, platform::rgb(255, 0, 0));
        }
    const platform::rect strip{0, 20, 60, 40};
    for (platform::memory_dc* target : {&shared, &own}) {
        paint_buffer* reuse = target == &shared ? &buffer : nullptr;
        // busy still holds the shared pixels while nested is drawn, which forces nested onto
        // pixels of its own.
        OSMemDC busy(*target, &rows[0], true, reuse);
        OSMemDC nested(*target, &strip, true, reuse); // on the shared side the pixels are lent: its own
        nested.dc().fill_solid_rect({30, 30, 40, 35}, platform::rgb(255, 0, 0));
        // Both OSMemDCs in this pass hold a buffer. The count falls back to 0 once the pass's
        // scope ends, as checked after the loop.
        EXPECT_EQ(OSMemDC::live_buffers(), 2);
    }
    EXPECT_EQ(OSMemDC::live_buffers(), 0);
    for (int y = 0; y < 40; y += 1)
        for (int x : {0, 6, 19, 25, 35, 59})
            EXPECT_EQ(rgb_at(shared, x, y), rgb_at(own, x, y)) << x << ", " << y;
    // The spot colours show the scenes really drew something, so the match above cannot come from
    // two blank targets.
    EXPECT_EQ(rgb_at(shared, 6, 13), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(rgb_at(shared, 6, 3), (std::array<int, 3>{0, 200, 0}));
    EXPECT_EQ(rgb_at(shared, 35, 32), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(rgb_at(shared, 25, 13), (std::array<int, 3>{0, 200, 0}));
}

} // namespace
} // namespace vemi::gui_testing
