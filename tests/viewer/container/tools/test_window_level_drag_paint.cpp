// A window level drag over a 2 x 2 container of real renderers: each move
// shows the dragged box's image at its new window on the surface, and
// prepares and draws that box alone; the boxes it did not change keep
// their pixels.

#include "tool_test_support.h"

#include "viewer/container/tools/container_tools.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace vemi::viewer::testing {
namespace {

// The surface's pixels of one box as the last paint presented them (no
// paint made here).
std::vector<std::uint8_t> box_pixels(real_container& c, int box)
{
    double x = 0, y = 0, w = 0, h = 0;
    c.container->get_box_rect(box, x, y, w, h);
    std::vector<std::uint8_t> out;
    if (!c.target->lock())
        return out;
    for (int row = int(y); row < int(y + h); ++row) {
        const std::uint8_t* p = c.target->bits() + std::ptrdiff_t(row) * c.target->stride() + 4 * int(x);
        out.insert(out.end(), p, p + 4 * int(w));
    }
    c.target->unlock();
    return out;
}

struct drag_case
{
    int box;
    int dx, dy; // one move's step, box pixels
};

constexpr drag_case drag_cases[] = {
    {0, 20, 10},  // wider and brighter
    {3, -15, -8}, // narrower and darker
    {1, 0, 12},   // the level alone
};

TEST(window_level_drag_paint, each_move_shows_the_dragged_box_at_its_new_window_and_draws_it_alone)
{
    for (const drag_case& k : drag_cases) {
        SCOPED_TRACE(::testing::Message() << "box " << k.box << " step " << k.dx << ", " << k.dy);
        real_container c;
        std::set<int> prepared;
        c.container->set_box_callback(
            17,
            [&](ocontainer_wnd&, std::intptr_t box, const std::shared_ptr<object>&) {
                prepared.insert(int(box));
                return 0;
            },
            std::weak_ptr<object>());
        // The container holds its current tool weakly: the test keeps it.
        const auto tool = create_container_tool_window_level(c.app, L"IMGTOOL_WINDOW_LEVEL", L"Window Level");
        c.container->set_current_tool(tool, 0);
        std::vector<std::vector<std::uint8_t>> before;
        for (int box = 0; box < 4; ++box)
            before.push_back(box_pixels(c, box));
        const auto image = c.items[std::size_t(k.box)]->get_current_image();
        ASSERT_TRUE(image);
        double centre = 0, width = 0;
        ASSERT_TRUE(image->get_window(centre, width));

        c.container->dispatch_left_down(k.box, 0, 0, 20, 20);
        prepared.clear();
        c.container->dispatch_mouse_move(k.box, 0, 0, 20 + k.dx, 20 + k.dy);

        double moved_centre = 0, moved_width = 0;
        ASSERT_TRUE(image->get_window(moved_centre, moved_width));
        EXPECT_NE(std::make_pair(moved_centre, moved_width), std::make_pair(centre, width)) << "the window moved";
        EXPECT_EQ(prepared, std::set<int>{k.box}) << "the move prepares the dragged box alone";
        for (int box = 0; box < 4; ++box) {
            SCOPED_TRACE(::testing::Message() << "box " << box << " on the surface");
            const std::vector<std::uint8_t> after = box_pixels(c, box);
            ASSERT_FALSE(after.empty());
            if (box == k.box)
                EXPECT_NE(after, before[std::size_t(box)]) << "the dragged box shows its new window";
            else
                EXPECT_EQ(after, before[std::size_t(box)]);
        }
        // The surface after the move is the one a whole paint makes.
        const std::vector<std::uint8_t> dragged = box_pixels(c, k.box);
        EXPECT_TRUE(c.save("window_level_drag_box" + std::to_string(k.box) + ".png")); // paints the whole
        EXPECT_EQ(box_pixels(c, k.box), dragged);
        c.container->dispatch_left_up(k.box, 0, 0, 20 + k.dx, 20 + k.dy);
    }
}

} // namespace
} // namespace vemi::viewer::testing
