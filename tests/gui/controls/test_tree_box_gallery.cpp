// The gallery's tree box in the dark theme, offscreen: its rows in the
// theme's stripes, the selection strip over the selected row and the
// header strip, saved under <build>/gallery.

#include "gui_test_env.h"

#include "../theme/gallery_support.h"
#include "e2e_programs/gallery/tree_gallery.h"
#include "gui/gui_dark_black_theme.h"
#include "gui/gui_dialog.h"
#include "platform/dialog_template.h"

#include <gtest/gtest.h>

namespace vemi {
namespace {

using gallery::colour_px;
using gallery::pixel_at;
using gallery::px;
using gui_testing::pump_for;

TEST(tree_box_gallery, the_source_tree_in_the_black_theme)
{
    gui_dark_black_theme theme;
    ASSERT_EQ(theme.name, L"BLACK");
    gui_theme_dialog* part = theme.database->dialog_part;
    ASSERT_TRUE(part);
    gui_dialog dialog;
    platform::dialog_template t;
    t.style = platform::ws::popup | platform::ws::visible;
    t.cx = 200;
    t.cy = 200;
    t.controls.push_back({L"", 500, L"ListBox", platform::ws::child | platform::ws::visible, 8, 8, 150, 180});
    ASSERT_TRUE(dialog.create_indirect(t, {}));
    dialog.set_theme(part);
    tree_gallery::sample_tree samples;
    gui_tree_box tree;
    ASSERT_TRUE(tree_gallery::attach(tree, dialog.item(500), samples, part));
    samples.network->expand();
    tree.refresh();
    tree.body->select_row(3);
    pump_for(std::chrono::milliseconds(50));
    platform::bitmap shot = dialog.grab_client();
    gallery::save(shot, "tree_box_black_1.0.png");

    // Rows: Local database, Today, Last 7 days, Network (selected), ...
    const platform::rect body = tree.body->window_rect();
    const platform::point origin = dialog.screen_to_client({body.left, body.top});
    const int right = origin.x + tree.body->width - 3;
    EXPECT_EQ(pixel_at(shot, right, origin.y + 12), colour_px(tree.even_row_color));
    EXPECT_EQ(pixel_at(shot, right, origin.y + 24 + 12), colour_px(tree.odd_row_color));
    // The selection strip, not the plain selected colour.
    EXPECT_NE(pixel_at(shot, right, origin.y + 3 * 24 + 12), colour_px(tree.selected_back_color));
    EXPECT_NE(pixel_at(shot, right, origin.y + 3 * 24 + 12), colour_px(tree.odd_row_color));
    // The border around the control.
    const platform::rect box = tree.window_rect();
    const platform::point corner = dialog.screen_to_client({box.left, box.top});
    EXPECT_EQ(pixel_at(shot, corner.x, corner.y + 40), colour_px(tree.border_color));
}

} // namespace
} // namespace vemi
