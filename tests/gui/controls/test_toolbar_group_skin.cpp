// The toolbar-style group skin: the parts that offer it (viewer, source bar,
// 2D view type) build the group's frame and its items' four images; the
// general parts leave both empty.

#include "gui_test_env.h"

#include "../theme/gallery_support.h"
#include "gui/gui_button_group.h"
#include "gui/gui_dark_black_theme.h"
#include "gui/gui_dialog.h"
#include "gui/gui_theme_dialog.h"
#include "platform/bitmap.h"
#include "platform/dialog_template.h"

#include <gtest/gtest.h>

namespace vemi {
namespace {

using gallery::pixel_at;
using gallery::px;
using gui_testing::pump_for;

TEST(toolbar_group_skin, built_by_the_parts_that_offer_it_only)
{
    gui_dark_black_theme theme;
    platform::dialog_template t;
    t.style = platform::ws::popup | platform::ws::visible;
    t.cx = 300;
    t.cy = 60;
    t.controls.push_back({L"", 300, L"Button",
                          platform::ws::child | platform::ws::visible | platform::bs::owner_draw, 10, 10, 200, 14});
    gui_dialog d; // no part: the group keeps the skins built below
    ASSERT_TRUE(d.create_indirect(t, {}));
    gui_button_group g;
    ASSERT_TRUE(g.subclass(d.item(300)));
    g.layout_rect = {10, 10, 310, 40};
    for (const wchar_t* c : {L"One", L"Two"})
        g.add_item(c, nullptr, 0);
    pump_for(std::chrono::milliseconds(20));
    struct row
    {
        gui_theme_dialog* part;
        bool builds;
    };
    const row rows[] = {{theme.viewer->viewer, true},        {theme.viewer->toolbar, true},
                        {theme.viewer->source_bar->bar, true}, {theme.view_type_2D->toolbar, true},
                        {theme.general_100, false},            {theme.database->dialog_part, false}};
    for (const row& r : rows) {
        for (int border : {0, 1}) {
            g.group_images = {};
            for (auto& item : g.items)
                item->state_images = {};
            g.border_style = border;
            r.part->build_toolbar_group_skin(&g);
            ASSERT_EQ(bool(g.group_images[0]), r.builds);
            if (!r.builds)
                continue;
            EXPECT_EQ(g.group_images[0]->width(), g.client_rect().width() + 8 * border);
            EXPECT_EQ(g.group_images[0]->height(), g.client_rect().height() + 8 * border);
            for (auto& item : g.items)
                for (std::size_t k = 0; k < 4; ++k) {
                    ASSERT_TRUE(item->state_images[k]);
                    EXPECT_EQ(item->state_images[k]->width(), item->rect.width());
                }
            // The normal item image: a dark line on the left, then the
            // gradient from (198, 199, 210) at the top.
            platform::bitmap& normal = *g.items[0]->state_images[0];
            EXPECT_EQ(pixel_at(normal, 0, 0), (px{30, 30, 30, 255}));
            EXPECT_EQ(pixel_at(normal, 5, 0), (px{210, 199, 198, 255}));
        }
    }
}

} // namespace
} // namespace vemi
