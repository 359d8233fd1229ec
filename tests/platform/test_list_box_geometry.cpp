// The owner-draw list box answers item rectangles, the item under a point
// and the largest top index from its heights without walking the items:
// the answers must equal a plain walk over the same heights, with equal
// heights and with mixed ones, after insertions and deletions anywhere.

#include "platform_test_main_env.h"
#include "test_window_recorder.h"

#include "platform/bitmap.h"
#include "platform/control.h"
#include "platform/control_messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

namespace vemi::platform {
namespace {

using testing::recording_window;
using testing::top_params;

struct walked
{
    std::vector<int> heights;
    int top = 0;
    rect item(int i, int width) const
    {
        int y = 0;
        for (int k = top; k < i; ++k)
            y += heights[std::size_t(k)];
        for (int k = i; k < top; ++k)
            y -= heights[std::size_t(k)];
        return {0, y, width, y + heights[std::size_t(i)]};
    }
    int at(int y) const
    {
        int t = 0;
        for (int i = top; i < int(heights.size()); ++i) {
            if (y >= t && y < t + heights[std::size_t(i)])
                return i;
            t += heights[std::size_t(i)];
        }
        return -1;
    }
};

void expect_same_geometry(control& list, const walked& model, int width)
{
    ASSERT_EQ(list.send_message(lb::get_count), lresult(model.heights.size()));
    for (int i = 0; i < int(model.heights.size()); i += 7) {
        rect r;
        ASSERT_EQ(list.send_message(lb::get_item_rect, wparam(i), lparam(&r)), 0);
        EXPECT_EQ(r, model.item(i, width)) << "item " << i;
    }
    for (int y = -3; y < 400; y += 5) {
        const lresult hit = list.send_message(lb::item_from_point, 0, make_lparam(4, y));
        const int expected = model.at(y);
        if (expected < 0)
            EXPECT_EQ(hiword(std::uintptr_t(hit)), 1) << "y " << y;
        else
            EXPECT_EQ(int(loword(std::uintptr_t(hit))), expected) << "y " << y;
    }
}

TEST(list_box_geometry, equal_and_mixed_heights_answer_as_a_walk_would)
{
    recording_window parent;
    ASSERT_TRUE(parent.create(top_params({0, 0, 300, 300})));
    control list;
    ASSERT_TRUE(list.create_control(L"ListBox", L"", ws::child | ws::visible | lbs::owner_draw_variable,
                                    {0, 0, 200, 200}, parent.handle(), 41));
    walked model;
    std::mt19937 random(7);
    for (int i = 0; i < 300; ++i) {
        list.send_message(lb::add_string, 0, lparam(i));
        list.send_message(lb::set_item_height, wparam(i), 20);
        model.heights.push_back(20);
    }
    expect_same_geometry(list, model, 200);
    // Mixed heights, then insertions and deletions in the middle and at the end.
    for (int i = 0; i < 300; i += 3) {
        const int h = 5 + int(random() % 40);
        list.send_message(lb::set_item_height, wparam(i), h);
        model.heights[std::size_t(i)] = h;
    }
    list.send_message(lb::set_top_index, 17);
    model.top = 17;
    expect_same_geometry(list, model, 200);
    for (int step = 0; step < 40; ++step) {
        const int at = int(random() % model.heights.size());
        if (step % 3 == 0) {
            list.send_message(lb::delete_string, wparam(at));
            model.heights.erase(model.heights.begin() + at);
        } else {
            list.send_message(lb::insert_string, wparam(at), 0);
            const int h = 8 + step;
            list.send_message(lb::set_item_height, wparam(at), h);
            model.heights.insert(model.heights.begin() + at, h);
        }
        expect_same_geometry(list, model, 200);
    }
    while (model.heights.size() > 250) {
        list.send_message(lb::delete_string, wparam(model.heights.size() - 1));
        model.heights.pop_back();
    }
    expect_same_geometry(list, model, 200);
}

TEST(list_box_geometry, top_index_stops_where_the_last_rows_fill_the_view)
{
    recording_window parent;
    ASSERT_TRUE(parent.create(top_params({0, 0, 300, 300})));
    control list;
    ASSERT_TRUE(list.create_control(L"ListBox", L"",
                                    ws::child | ws::visible | ws::vscroll | lbs::owner_draw_variable,
                                    {0, 0, 200, 100}, parent.handle(), 41));
    for (int i = 0; i < 10; ++i) {
        list.send_message(lb::add_string, 0, lparam(i));
        list.send_message(lb::set_item_height, wparam(i), 20);
    }
    // Five rows fit: the wheel and the bar stop at top index 5.
    message wheel = make_message(list.handle(), wm::mouse_wheel, 0, 0);
    wheel.wheel = -10 * wheel_delta;
    list.on_message(wheel);
    EXPECT_EQ(list.send_message(lb::get_top_index), 5);
    scroll_info info;
    ASSERT_TRUE(get_scroll_info(list.handle(), sb_vert, info));
    EXPECT_EQ(info.max, 5);
    EXPECT_EQ(info.pos, 5);
    list.send_message(wm::vscroll, sb::top);
    EXPECT_EQ(list.send_message(lb::get_top_index), 0);
    list.send_message(wm::vscroll, sb::page_down);
    EXPECT_EQ(list.send_message(lb::get_top_index), 5);
    // Without the vertical style there is no bar to ask.
    control plain;
    ASSERT_TRUE(plain.create_control(L"ListBox", L"", ws::child | lbs::owner_draw_variable, {0, 0, 50, 50},
                                     parent.handle(), 42));
    EXPECT_FALSE(get_scroll_info(plain.handle(), sb_vert, info));
}

// The horizontal bar follows the extent even while the list's window is not
// shown yet: a bar no longer needed when the window first shows stays hidden.
TEST(list_box_geometry, a_bar_dropped_before_the_window_shows_stays_hidden)
{
    struct bar_case
    {
        int extent;     // horizontal extent once the list is 400 wide
        bool bar_shown; // at the bottom of the list once it shows
    };
    constexpr bar_case cases[] = {{300, false}, {600, true}};
    for (const bar_case& c : cases) {
        recording_window parent;
        ASSERT_TRUE(parent.create(top_params({0, 0, 500, 300}))); // not shown yet
        control list;
        ASSERT_TRUE(list.create_control(L"ListBox", L"", ws::child | ws::visible | ws::hscroll | lbs::owner_draw_variable,
                                        {0, 0, 100, 100}, parent.handle(), 41));
        list.send_message(lb::set_horizontal_extent, 300); // the bar is needed at 100 wide
        list.resize(400, 100);
        list.send_message(lb::set_horizontal_extent, wparam(c.extent));
        parent.show(sw_show_na);
        testing::pump_for(std::chrono::milliseconds(20));
        bitmap shot = list.grab_client();
        ASSERT_TRUE(shot.lock());
        auto pixel = [&](int x, int y) {
            const std::uint8_t* p = shot.bits() + std::ptrdiff_t(y) * shot.stride() + std::ptrdiff_t(x) * 4;
            return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16;
        };
        // Where the bar of the 100-pixel list was, and where a bar of the
        // 400-pixel list is, the bottom differs from the empty list above.
        const bool differs = pixel(90, 97) != pixel(90, 50);
        shot.unlock();
        EXPECT_EQ(differs, c.bar_shown) << "extent " << c.extent;
    }
}

// The horizontal bar's thumb takes the share of its track that the list's
// width is of its extent, so that a list twice as wide as its window reads
// as half seen; a thumb never gets shorter than the bar is thick.
TEST(list_box_geometry, the_thumb_shows_how_much_of_the_list_is_seen)
{
    constexpr int width = 400, height = 100;
    constexpr int extents[] = {800, 1600, 40000};
    for (const int extent : extents) {
        recording_window parent;
        ASSERT_TRUE(parent.create(top_params({0, 0, 500, 300})));
        control list;
        ASSERT_TRUE(list.create_control(L"ListBox", L"", ws::child | ws::visible | ws::hscroll | lbs::owner_draw_variable,
                                        {0, 0, width, height}, parent.handle(), 41));
        list.send_message(lb::set_horizontal_extent, wparam(extent));
        parent.show(sw_show_na);
        testing::pump_for(std::chrono::milliseconds(20));
        bitmap shot = list.grab_client();
        ASSERT_TRUE(shot.lock());
        // The bar's thickness: the rows above it are the list's background.
        const auto pixel = [&](int x, int y) {
            const std::uint8_t* p = shot.bits() + std::ptrdiff_t(y) * shot.stride() + std::ptrdiff_t(x) * 4;
            return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16;
        };
        int thickness = 0;
        while (thickness < height && pixel(width / 2, height - 1 - thickness) != pixel(width / 2, 5))
            ++thickness;
        // The thumb: the run of its colour along the bar's middle row.
        const std::uint32_t thumb_colour = 0xCDCDCD;
        int thumb = 0;
        for (int x = 0; x < width; ++x)
            thumb += pixel(x, height - 1 - thickness / 2) == thumb_colour;
        shot.unlock();
        ASSERT_GT(thickness, 4) << "no bar at extent " << extent;
        const int track = width - 2 * thickness;
        const int expected = std::max(std::max(8, thickness), track * width / extent);
        EXPECT_NEAR(thumb, expected, 2) << "extent " << extent;
    }
}

} // namespace
} // namespace vemi::platform
