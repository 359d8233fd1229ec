// The button group: layouts, hit tests and clicks driven by simulated
// mouse input, its dark-theme skin read back and saved in the gallery.

#include "gui_test_env.h"

#include "gui/gui_button_group.h"
#include "gui/gui_dark_black_theme.h"
#include "gui/gui_dialog.h"
#include "gui/owner_drawing.h"
#include "platform/bitmap.h"
#include "platform/control_messages.h"
#include "platform/dialog_template.h"
#include "platform/input_simulation.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vemi {
namespace {

using gui_testing::pump_for;

using logging_dialog = gui_testing::command_log_dialog;

// Builds a 400 x 100 popup dialog holding one visible owner-drawn button with control id 300 at
// 10,10, 100 x 14; every test subclasses that button as the group, so the button's template
// rectangle is where the group sits until a layout moves it.
platform::dialog_template group_template()
{
    platform::dialog_template t;
    t.style = platform::ws::popup | platform::ws::visible;
    t.cx = 400;
    t.cy = 100;
    t.controls.push_back({L"", 300, L"Button",
                          platform::ws::child | platform::ws::visible | platform::bs::owner_draw, 10, 10, 100, 14});
    return t;
}

// Each row gives the layout mode, the alignment, the item count, the item width and the layout
// rectangle, then the item widths, the group's left edge in the dialog and its total width that
// should follow.
TEST(gui_button_group, layouts)
{
    struct row
    {
        int mode, alignment, items, item_width;
        platform::rect layout;
        std::vector<int> widths;
        int x0, total;
    };
    // Worked rows: mode 0 splits 100 into three shares of 33, total 99, the remainder dropped;
    // mode 1 wants 4 x 150 = 600 in 500 and falls back to shares of 125; with two items of 150 in
    // 20..520 the total is 300, so right puts x0 at 520 - 300 = 220, centred at 20 + (500 - 300) /
    // 2 = 120 and left at 20; in mode 2 the width of 10 gives three shares of 3.
    const row table[] = {
        {0, 2, 3, 150, {0, 0, 100, 30}, {33, 33, 33}, 0, 99},                 // equal shares, at the left
        {1, 2, 4, 150, {0, 0, 500, 30}, {125, 125, 125, 125}, 0, 500},        // 600 does not fit
        {1, 1, 2, 150, {20, 5, 520, 35}, {150, 150}, 220, 300},               // right
        {1, 2, 2, 150, {20, 5, 520, 35}, {150, 150}, 120, 300},               // centred
        {1, 0, 2, 150, {20, 5, 520, 35}, {150, 150}, 20, 300},                // left
        {2, 0, 3, 150, {0, 0, 10, 30}, {3, 3, 3}, 0, 9},                      // captions overflow: shares
    };
    for (const row& r : table) {
        logging_dialog d;
        ASSERT_TRUE(d.create_indirect(group_template(), {}));
        gui_button_group g;
        ASSERT_TRUE(g.subclass(d.item(300)));
        g.layout_rect = r.layout;
        g.layout_mode = r.mode;
        g.alignment = r.alignment;
        g.item_width = r.item_width;
        for (int i = 0; i < r.items; ++i)
            g.add_item(L"Item", nullptr, i);
        // Item rectangles are relative to the group: each item starts where the previous one
        // ended, and every item spans the full layout height.
        int x = 0;
        for (int i = 0; i < r.items; ++i) {
            const platform::rect& ir = g.items[std::size_t(i)]->rect;
            EXPECT_EQ(ir, (platform::rect{x, 0, x + r.widths[std::size_t(i)], r.layout.height()}))
                << "mode " << r.mode << " item " << i;
            x += r.widths[std::size_t(i)];
        }
        // The group's own rectangle in the dialog is expected to be x0..x0 + total wide and to
        // take the layout rectangle's top and bottom.
        const platform::rect placed = owner_drawing::rect_in_parent(g, 0);
        EXPECT_EQ(placed, (platform::rect{r.x0, r.layout.top, r.x0 + r.total, r.layout.bottom})) << "mode " << r.mode;
    }
}

// Without items a layout leaves the control where the template placed it; after that, two items
// share the 300-pixel layout as 150 each.
TEST(gui_button_group, no_items_keeps_place_and_hit_test_is_half_open)
{
    logging_dialog d;
    ASSERT_TRUE(d.create_indirect(group_template(), {}));
    gui_button_group g;
    ASSERT_TRUE(g.subclass(d.item(300)));
    const platform::rect before = owner_drawing::rect_in_parent(g, 0);
    g.layout_rect = {0, 0, 300, 20};
    g.layout_items();
    EXPECT_EQ(owner_drawing::rect_in_parent(g, 0), before);
    g.layout_mode = 0;
    g.add_item(L"A", nullptr, 0);
    g.add_item(L"B", nullptr, 1);
    // Hit tests are half open: the left and top edges belong to an item, the right and bottom
    // edges do not, so x 150 is already item 1 and x 300, y 20 or a negative x answer -1.
    const struct
    {
        int x, y, hit;
    } hits[] = {{0, 0, 0}, {149, 19, 0}, {150, 0, 1}, {299, 19, 1}, {300, 0, -1}, {0, 20, -1}, {-1, 5, -1}};
    for (const auto& h : hits)
        EXPECT_EQ(g.hit_test(h.x, h.y), h.hit) << h.x << "," << h.y;
    // An index past the end removes nothing and leaves both items.
    g.remove_item(5); // nothing
    EXPECT_EQ(g.items.size(), 2u);
    g.select_item(1);
    EXPECT_EQ(g.get_selected_item(), 1);
    g.select_item(7); // outside: clears every selection
    EXPECT_EQ(g.get_selected_item(), -1);
    // Removing item 0 shifts B down to index 0 and lays it out again over the whole 300 pixels.
    g.remove_item(0);
    ASSERT_EQ(g.items.size(), 1u);
    EXPECT_EQ(g.items[0]->caption, L"B");
    EXPECT_EQ(g.items[0]->rect.width(), 300);
}

// Clicks go through simulated system mouse input in screen coordinates, so the dialog must be
// shown and pumped before the first move.
TEST(gui_button_group, clicks_select_and_notify_the_owner)
{
    gui_dark_black_theme theme;
    logging_dialog d;
    ASSERT_TRUE(d.create_indirect(group_template(), {}));
    // The dialog's theme is set before the group is subclassed, as in the gallery test.
    d.set_theme(theme.general_100);
    gui_button_group g;
    ASSERT_TRUE(g.subclass(d.item(300)));
    g.layout_rect = {10, 10, 310, 40};
    for (const wchar_t* c : {L"One", L"Two", L"Three"})
        g.add_item(c, nullptr, 0);
    pump_for(std::chrono::milliseconds(30));
    // Takes the centre of an item's client rectangle and converts it to screen coordinates for the
    // simulated mouse.
    auto at_item = [&](int i) {
        const platform::rect& r = g.items[std::size_t(i)]->rect;
        return g.client_to_screen({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    };
    using platform::simulate::mouse;
    using platform::simulate::mouse_action;
    // Press on item 1, release on item 2: nothing selected (the button still
    // reports its own click, as a release inside it always does).
    mouse(mouse_action::move, at_item(1));
    mouse(mouse_action::left_down, at_item(1));
    // The press records the pressed item at once; the release elsewhere then clears it without
    // selecting.
    EXPECT_EQ(g.pressed_item, 1);
    mouse(mouse_action::move, at_item(2));
    mouse(mouse_action::left_up, at_item(2));
    pump_for(std::chrono::milliseconds(10));
    EXPECT_EQ(g.pressed_item, -1);
    EXPECT_EQ(g.get_selected_item(), -1);
    // One command is still logged for the release over a different item.
    EXPECT_EQ(d.commands.size(), 1u);
    d.commands.clear();
    // Press and release on item 2: item 2 alone, then BN_CLICKED.
    platform::simulate::click(at_item(2));
    pump_for(std::chrono::milliseconds(10));
    EXPECT_EQ(g.get_selected_item(), 2);
    // Selected flags of items 0 and 1 add up to zero, so item 2 is the only selected item.
    EXPECT_EQ(g.items[0]->selected + g.items[1]->selected, 0);
    ASSERT_EQ(d.commands.size(), 1u);
    // The command carries the group's control id 300 in its first value.
    EXPECT_EQ(d.commands[0].first, platform::wparam(300));
    // Without selection mode a click still notifies but selects nothing.
    g.selection_mode = 0;
    d.commands.clear();
    platform::simulate::click(at_item(0));
    pump_for(std::chrono::milliseconds(10));
    EXPECT_EQ(g.get_selected_item(), -1);
    EXPECT_EQ(d.commands.size(), 1u);
}

TEST(gui_button_group, dark_theme_skin_in_the_gallery)
{
    // Pictures go to a gallery folder under the build directory, created first so the saves can
    // succeed.
    const std::filesystem::path dir = std::filesystem::path(VEMI_BINARY_DIR) / "gallery";
    std::filesystem::create_directories(dir);
    // The same group is rendered at scale 1 and 2; the layout rectangle is scaled by hand to match
    // the dialog's scale.
    for (double scale : {1.0, 2.0}) {
        gui_dark_black_theme theme;
        logging_dialog d;
        ASSERT_TRUE(d.create_indirect(group_template(), {}, scale));
        d.set_theme(theme.general_100);
        gui_button_group g;
        ASSERT_TRUE(g.subclass(d.item(300)));
        g.border_style = 1;
        // At scale 2 the layout runs from 20,20 to 740,80.
        g.layout_rect = {int(10 * scale), int(10 * scale), int(370 * scale), int(40 * scale)};
        for (const wchar_t* c : {L"Studies", L"Series", L"Images"})
            g.add_item(c, nullptr, 0);
        // Item 1 is selected before pumping so its selected state is drawn in the saved picture.
        g.select_item(1);
        pump_for(std::chrono::milliseconds(30));
        // After the pump the skin part and the state-1 image of the selected item exist, and its
        // state-1 text colour equals the constant the theme is expected to set.
        ASSERT_TRUE(g.skin_part);
        ASSERT_TRUE(g.items[1]->state_images[1]);
        EXPECT_EQ(g.items[1]->text_colors[1], 0x45A1DAu);
        // The first group image is expected to be 8 pixels wider than the control's client area.
        EXPECT_EQ(g.group_images[0]->width(), g.client_rect().width() + 8);
        platform::bitmap shot = d.grab_client();
        // File names carry the scale as 1.0 or 2.0 so the two pictures do not overwrite each
        // other.
        EXPECT_TRUE(shot.save(dir / (std::string("button_group_") + (scale == 1.0 ? "1.0" : "2.0") + ".png"),
                              platform::image_file_type::png));
    }
}

} // namespace
} // namespace vemi
