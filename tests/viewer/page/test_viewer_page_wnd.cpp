/*
 * Checks the viewer page's geometry at three levels: the pure placement function on a 1000 by 800
 * page, the splitter hit test and drag clamp, and a real page window built by
 * viewer_pages_fixture. The pure cases use a toolbar 70 high, a history bar 140 wide and an info
 * box 200 wide. In the window tests these sizes are multiplied by the fixture's scale and read
 * back after refresh_page. Toggling the column buttons and dragging through the page dialog's
 * message handler drive the same layout, and each step's effect is checked right after the call.
 */
#include "viewer_page_type_fixture.h"

#include "gui/mfc_dialog.h"
#include "viewer/page/dial_viewer_page_type.h"
#include "viewer/page/oviewer_page_type_left_wnd.h"
#include "viewer/page/oviewer_page_type_right_wnd.h"
#include "viewer/page/oviewer_page_wnd_mfc.h"
#include "viewer/page/viewer_history_bar_wnd.h"
#include "viewer/page/viewer_page_layout.h"
#include "viewer/page/viewer_page_type_toolbar_wnd.h"

#include <gtest/gtest.h>

namespace vemi::test {
namespace {

// Exact equality of all four fields, kept separate so a failing case can print the actual
// rectangle through text().
bool same(const wnd_rect& a, const wnd_rect& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// Formats a rectangle as "(x, y, width, height)" for failure messages.
std::string text(const wnd_rect& r)
{
    return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) + ", " +
           std::to_string(r.height) + ")";
}

// Each case's rectangles follow from a 1000 by 800 page with toolbar height 70, history bar width
// 140 and info box width 200. In the defaults the views get x 140 and width 1000 - 140 - 200 =
// 660, and everything below the toolbar is 800 - 70 = 730 high.
TEST(viewer_page_layout, places_the_parts_by_visibility_and_position)
{
    // One expected placement; an empty rectangle ({}) stands for a part that is not placed.
    struct layout_case
    {
        const char* name;
        viewer_page_parts parts;
        wnd_rect toolbar, history, info, views;
    };
    viewer_page_parts all;
    all.toolbar = all.history_bar = all.info_box = true;
    viewer_page_parts no_toolbar = all;
    no_toolbar.toolbar = false;
    viewer_page_parts history_top = all;
    // Position 0 puts the history bar across the full width below the toolbar, 140 high, so the
    // info box and views start at y 210 and are 800 - 210 = 590 high; position 2 puts it at y 800
    // - 140 = 660 and shortens them to 590 from y 70.
    history_top.history_bar_position = 0;
    viewer_page_parts history_right = all;
    // On the right the history bar takes x 860, and the info box moves to its left at 660, leaving
    // the views 0 to 660.
    history_right.history_bar_position = 1;
    viewer_page_parts history_bottom = all;
    history_bottom.history_bar_position = 2;
    viewer_page_parts info_left = all;
    // Position 3 puts the info box on the left next to the history bar (x 140), so the views start
    // at 140 + 200 = 340.
    info_left.info_box_position = 3;
    // A default-built viewer_page_parts places nothing, so the views take the whole page.
    viewer_page_parts nothing;
    const layout_case cases[] = {
        {"defaults", all, {0, 0, 1000, 70}, {0, 70, 140, 730}, {800, 70, 200, 730}, {140, 70, 660, 730}},
        {"toolbar hidden", no_toolbar, {}, {0, 0, 140, 800}, {800, 0, 200, 800}, {140, 0, 660, 800}},
        {"history bar on top", history_top, {0, 0, 1000, 70}, {0, 70, 1000, 140}, {800, 210, 200, 590},
         {0, 210, 800, 590}},
        {"history bar right", history_right, {0, 0, 1000, 70}, {860, 70, 140, 730}, {660, 70, 200, 730},
         {0, 70, 660, 730}},
        {"history bar at the bottom", history_bottom, {0, 0, 1000, 70}, {0, 660, 1000, 140}, {800, 70, 200, 590},
         {0, 70, 800, 590}},
        {"info box left", info_left, {0, 0, 1000, 70}, {0, 70, 140, 730}, {140, 70, 200, 730},
         {340, 70, 660, 730}},
        {"no parts", nothing, {}, {}, {}, {0, 0, 1000, 800}},
    };
    for (const auto& c : cases) {
        // Every offset in the expectations is relative to the page's top left corner.
        const viewer_page_placement p = place_viewer_page_parts(c.parts, 1000, 800);
        EXPECT_TRUE(same(p.toolbar, c.toolbar)) << c.name << " toolbar " << text(p.toolbar);
        EXPECT_TRUE(same(p.history_bar, c.history)) << c.name << " history " << text(p.history_bar);
        EXPECT_TRUE(same(p.info_box, c.info)) << c.name << " info " << text(p.info_box);
        EXPECT_TRUE(same(p.views, c.views)) << c.name << " views " << text(p.views);
    }
    // Side parts wider than the page leave a negative width, unclamped.
    viewer_page_parts wide = all;
    // 1000 - 140 - 950 gives -90 for the views.
    wide.info_box_width = 950;
    EXPECT_EQ(place_viewer_page_parts(wide, 1000, 800).views.width, -90);
}

// The hit test gets the page width, the info box width, the toolbar height and a point. The drag
// computes a new info box width from the stored width, the horizontal move, the client width and
// the history bar width.
TEST(viewer_page_layout, splitter_band_and_drag_bounds)
{
    // W 1000, IW 200.7 (truncated 200): the band is x 801 .. 804 below y 70.
    struct hit_case
    {
        int x, y;
        bool on;
    };
    // The info box edge is at 1000 - 200 = 800; the band starts one pixel to its right and is four
    // pixels wide, so 800 and 805 miss. The y bound is strict: y 70, the toolbar height, misses
    // and 71 hits.
    const hit_case hits[] = {{800, 100, false}, {801, 100, true}, {804, 100, true}, {805, 100, false},
                             {802, 70, false},  {802, 71, true},  {802, 10, false}};
    for (const auto& h : hits)
        EXPECT_EQ(on_viewer_page_splitter(1000, 200.7, 70, h.x, h.y), h.on) << h.x << ", " << h.y;

    struct drag_case
    {
        double width;
        int dx;
        double client, history;
        double expected;
    };
    // A drag to the left (negative dx) widens the box by that amount. The result is clamped
    // between 100 and client - 100 - history, e.g. 600 - 100 - 140 = 360 in the third case. In the
    // last case 200.9 becomes 200 before 10 is added.
    const drag_case drags[] = {
        {200, -50, 1000, 140, 250},  // 50 px to the left widens it
        {200, 150, 1000, 140, 100},  // never below 100
        {200, -400, 600, 140, 360},  // never beyond W - 100 - history bar
        {200.9, -10, 1000, 140, 210}, // the stored width is truncated first
    };
    for (const auto& d : drags)
        EXPECT_EQ(dragged_info_box_width(d.width, d.dx, d.client, d.history), d.expected) << d.dx;
}

TEST(viewer_page_wnd, sizes_follow_the_scale_and_columns_toggle_the_side_parts)
{
    // One page at scale 1.5: the toolbar is 70 * 1.5 = 105 high, the history bar 140 * 1.5 = 210
    // wide and the info box 200 * 1.5 = 300 wide.
    viewer_pages_fixture f(1, 1.5);
    ASSERT_TRUE(f.type);
    const auto w = f.window(0);
    ASSERT_TRUE(w) << "the viewer page window was not made";
    EXPECT_EQ(w->get_toolbar_height(), 105.0);
    EXPECT_EQ(w->get_history_bar_width(), 210.0);
    EXPECT_EQ(w->get_info_box_width(), 300.0);
    ASSERT_TRUE(w->get_history_bar());
    ASSERT_TRUE(w->get_info_box());
    std::shared_ptr<graphics::view_layout> layout;
    w->get_view_layout(layout);
    EXPECT_TRUE(layout);

    // The toolbar across the top (105 high); the side parts below it.
    ASSERT_TRUE(w->get_toolbar());
    EXPECT_TRUE(w->get_toolbar()->get_dialog()->is_visible());
    // The rectangles below are read after this relayout through the monitor's window.
    f.monitor(0)->get_window()->refresh_page();
    wnd_rect client, bar, box, views;
    w->get_client_rect(client);
    w->get_history_bar()->get_window_rect(bar);
    w->get_info_box()->get_window_rect(box);
    wnd_rect page;
    w->get_window_rect(page);
    EXPECT_EQ(bar.x - page.x, 0);
    EXPECT_EQ(bar.y - page.y, 105);
    EXPECT_EQ(bar.width, 210);
    EXPECT_EQ(bar.height, client.height - 105);
    wnd_rect strip;
    w->get_toolbar()->get_window_rect(strip);
    EXPECT_EQ(strip.y - page.y, 0);
    EXPECT_EQ(strip.width, client.width);
    EXPECT_EQ(strip.height, 105);
    // The info box sits flush with the client area's right edge.
    EXPECT_EQ(box.x - page.x, client.width - 300);
    EXPECT_EQ(box.width, 300);
    if (layout) {
        layout->get_rect(views);
        EXPECT_EQ(views.x, 210);
        // The views fill what the side parts leave: client width - 210 - 300.
        EXPECT_EQ(views.width, client.width - 510);
    }

    // The columns: notice and buttons.
    const auto left = std::dynamic_pointer_cast<oviewer_page_type_left_wnd>(f.viewer_page(0)->get_second_window());
    const auto right = std::dynamic_pointer_cast<oviewer_page_type_right_wnd>(f.viewer_page(0)->get_third_window());
    ASSERT_TRUE(left);
    ASSERT_TRUE(right);
    EXPECT_EQ(left->get_item_text(oviewer_page_type_left_wnd::notice_item), L"Uncertified");
    EXPECT_EQ(left->get_item_text(oviewer_page_type_left_wnd::button_item), L"<");
    EXPECT_EQ(right->get_item_text(oviewer_page_type_right_wnd::button_item), L">");
    // Hiding the history bar relays out at once, so the views reach x 0 without another
    // refresh_page.
    left->on_button();
    EXPECT_EQ(w->is_history_bar_visible(), 0);
    EXPECT_FALSE(w->get_history_bar()->get_dialog()->is_visible());
    EXPECT_EQ(left->get_item_text(oviewer_page_type_left_wnd::button_item), L">");
    if (layout) {
        layout->get_rect(views);
        EXPECT_EQ(views.x, 0) << "the freed width goes to the views at once";
    }
    left->on_button();
    EXPECT_EQ(left->get_item_text(oviewer_page_type_left_wnd::button_item), L"<");
    right->on_button();
    EXPECT_EQ(w->is_info_box_visible(), 0);
    EXPECT_EQ(right->get_item_text(oviewer_page_type_right_wnd::button_item), L"<");
    // Hidden info box: no splitter.
    EXPECT_FALSE(w->on_splitter(int(client.width - 300 + 2), 200));
    right->on_button();
    // x is two pixels into the band to the right of the info box edge, as in the pure hit test; y
    // 200 is below the toolbar.
    EXPECT_TRUE(w->on_splitter(int(client.width - 300 + 2), 200));
    // Not below the (hidden-or-not) toolbar's height: no splitter.
    EXPECT_FALSE(w->on_splitter(int(client.width - 300 + 2), 105));

    // A setter with the same value and no relayout changes nothing; without
    // relayout a change is not laid out yet.
    w->show_history_bar(1, 0);
    EXPECT_EQ(w->is_history_bar_visible(), 1);
}

TEST(viewer_page_wnd, dragging_the_splitter_resizes_the_info_box)
{
    // Scale 1.0 keeps the info box at its default 200 px.
    viewer_pages_fixture f(1, 1.0);
    const auto w = std::dynamic_pointer_cast<oviewer_page_wnd_mfc>(f.window(0));
    ASSERT_TRUE(w);
    f.monitor(0)->get_window()->refresh_page();
    dial_viewer_page_type* d = w->page_dialog();
    ASSERT_NE(d, nullptr);
    wnd_rect client;
    w->get_client_rect(client);
    // The info box's left edge in client coordinates; the splitter band begins one pixel to its
    // right.
    const int edge = int(client.width) - 200;
    EXPECT_FALSE(d->press(edge, 100)) << "the info box's first column is no splitter";
    // A press inside the band starts a drag in the page dialog.
    ASSERT_TRUE(d->press(edge + 2, 100));
    EXPECT_TRUE(d->dragging());
    // A left button release 60 px left of the press ends the drag. dx -60 widens the box to 200 +
    // 60 = 260.
    platform::message up;
    up.target = d->handle();
    up.number = platform::wm::left_button_up;
    up.position = {edge + 2 - 60, 100};
    d->on_message(up);
    EXPECT_FALSE(d->dragging());
    EXPECT_EQ(w->get_info_box_width(), 260.0);
    wnd_rect box, page;
    w->get_info_box()->get_window_rect(box);
    w->get_window_rect(page);
    EXPECT_EQ(box.width, 260);
    // The box keeps its right edge at the client's right edge and grows leftwards.
    EXPECT_EQ(box.x - page.x, client.width - 260);
}

} // namespace
} // namespace vemi::test
