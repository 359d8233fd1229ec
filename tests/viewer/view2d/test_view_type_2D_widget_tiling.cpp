// The tiling widget and its matrix popup: geometry and icons by display
// scale, and the popup driven by synthetic pointer input.

#include "gui/gui_button.h"
#include "platform/input_simulation.h"
#include "support/gui_loop.h"
#include "viewer/view2d/oview_type_2D_widget_tiling.h"
#include "viewer/view2d/oview_type_2D_widget_tiling_matrix_wnd.h"
#include "viewer/view2d/view_type_2D_widgets.h"
#include "widget_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace {

using namespace vemi;
using namespace vemi::widget_testing;
using namespace std::chrono_literals;
using tiling_wnd = on_container<oview_type_2D_widget_tiling_wnd_mfc>;
namespace sim = platform::simulate;

// Builds one widget under test: an application with its own localisation table, a host window at
// the given display scale, a widget container, and the "TILING" toolbar widget wrapped in a window
// that reports host callbacks through count_host_call. Each test makes a fresh world, so the scale
// only takes effect at creation.
struct tiling_world
{
    explicit tiling_world(double scale)
    {
        app = std::make_shared<view2d_testing::view_application>();
        // The popup's caption is built from these texts, for example "Matrix:" followed by the
        // hovered size ("Matrix: 3 X 2"), and "Cancel!" once the pointer leaves the matrix.
        app->table = localisation_table(localisation_table::map_type{
            {"GEN_CANCEL", L"Cancel!"},
            {"DIAL_VIEWTYPE_2D_WIDGET_TILING_MATRIX", L"Matrix:"},
            {"DIAL_VIEWTYPE_2D_WIDGET_TILING_TOOLTIP", L"Image tiling"},
        });
        host = make_host(app, scale);
        container = std::make_shared<widget_container>(app);
        widget = create_view_type_2D_widget(app, L"TILING");
        window = std::make_shared<tiling_wnd>(widget);
        window->container = container;
        window->set_host_callback(&count_host_call);
        // Tests assert `made` before touching the dialog, because every later call assumes
        // create_modeless returned a nonzero result.
        made = window->create_modeless(host, 0, 1) != 0;
        // The height scales with the display, so it is 34 at 1.0 and 68 at 2.0. The width is
        // whatever the widget prefers at that scale.
        window->set_position(20, 20, window->get_preferred_width(), 34 * scale);
        // The counter is reset after creation so that calls made while building the window are not
        // counted. Tests then expect 1 after the popup opens and 2 after it closes.
        host_calls = 0;
    }
    ~tiling_world()
    {
        // Any popup is destroyed before the host window.
        if (auto popup = window->get_popup())
            popup->destroy_window();
        host->destroy_window();
    }
    // The popup's client origin on the screen.
    platform::point origin() const
    {
        // Dereferences get_popup() without checking it, so this may only be called after
        // on_button_clicked has opened a popup.
        return window->get_popup()->get_dialog()->client_to_screen({0, 0});
    }
    void mouse(sim::mouse_action a, int x, int y)
    {
        // x and y are relative to the popup's client area and are turned into screen coordinates
        // here. The 5 ms pump lets the popup handle the simulated event before the caller asserts
        // on it.
        const platform::point o = origin();
        sim::mouse(a, {o.x + x, o.y + y});
        vemi::testing::pump_for(5ms);
    }

    std::shared_ptr<view2d_testing::view_application> app;
    std::shared_ptr<wnd> host;
    std::shared_ptr<widget_container> container;
    std::shared_ptr<toolbar_widget> widget;
    std::shared_ptr<tiling_wnd> window;
    bool made = false;
};

TEST(widget_tiling, geometry_and_icons_by_display_scale)
{
    struct scale_case
    {
        double scale;
        platform::rect button;
        double width;
        // These are the resource ids expected for the normal and disabled icons. A value of 0
        // means no icon is expected at that scale.
        int normal, disabled; // 0: no icon
    };
    // The preferred width is 45 times the scale, for example 1.25 × 45 = 56.25. The 1.1 case has
    // no icon set, so both icon slots must be empty.
    const scale_case cases[] = {
        {1.0, {7, 5, 40, 29}, 45, 1489, 1498},
        {1.25, {8, 6, 49, 36}, 56.25, 1490, 1499},
        {1.5, {10, 7, 59, 43}, 67.5, 1491, 1500},
        {2.0, {14, 10, 80, 58}, 90, 1493, 1502},
        {2.5, {17, 12, 99, 72}, 112.5, 1495, 1504},
        {1.1, {7, 5, 43, 31}, 49.5, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        tiling_world world(c.scale);
        ASSERT_TRUE(world.made);
        EXPECT_DOUBLE_EQ(world.window->get_preferred_width(), c.width);
        EXPECT_EQ(control_rect(*world.window, 2372), c.button);
        // Dialog item 2372 must be a gui_button. Its icons[0] and icons[2] are compared against
        // the normal and disabled ids.
        auto* b = dynamic_cast<gui_button*>(platform::window_from_handle(world.window->get_dialog()->item(2372)));
        ASSERT_TRUE(b);
        if (c.normal) {
            EXPECT_TRUE(is_resource(b->icons[0], c.normal));
            EXPECT_TRUE(is_resource(b->icons[2], c.disabled));
        } else {
            EXPECT_FALSE(b->icons[0]);
            EXPECT_FALSE(b->icons[2]);
        }
    }
}

TEST(widget_tiling, the_button_follows_the_active_container)
{
    tiling_world world(1.0);
    ASSERT_TRUE(world.made);
    auto* b = platform::window_from_handle(world.window->get_dialog()->item(2372));
    // The enabled state is only re-evaluated on update_state. Clearing `container` alone does not
    // disable the button until the next call.
    world.window->update_state();
    EXPECT_TRUE(b->is_enabled());
    world.window->container.reset();
    world.window->update_state();
    EXPECT_FALSE(b->is_enabled());
}

TEST(widget_tiling, popup_at_the_widgets_bottom_left_with_scaled_cells)
{
    for (const double scale : {1.0, 2.0}) {
        tiling_world world(scale);
        ASSERT_TRUE(world.made);
        world.window->on_button_clicked();
        EXPECT_EQ(host_calls, 1);
        const auto popup = world.window->get_popup();
        ASSERT_TRUE(popup && popup->get_dialog());
        int p = 0, c = 0, h = 0;
        // At scale 1 the three metrics are 4, 25 and 20, which gives a popup 5×25 + 6×4 + 2 = 151
        // wide and 20 + 151 = 171 high. At scale 2 they are 8, 50 and 40, giving 300 by 340.
        popup->get_metrics(p, c, h);
        EXPECT_EQ(p, int(4 * scale));
        EXPECT_EQ(c, int(25 * scale));
        EXPECT_EQ(h, int(20 * scale));
        const platform::rect widget = world.window->get_dialog()->window_rect();
        const platform::rect r = popup->get_dialog()->window_rect();
        // The popup's top-left corner sits at the widget window's bottom-left corner.
        EXPECT_EQ(r.left, widget.left);
        EXPECT_EQ(r.top, widget.bottom);
        EXPECT_EQ(r.width(), 5 * c + 6 * p + 2);
        EXPECT_EQ(r.height(), h + 5 * c + 6 * p + 2);
        EXPECT_EQ(popup->get_caption(), L"Cancel");
        EXPECT_EQ(popup->get_shown_columns(), 5);
        // One popup per widget window: a second click replaces it.
        world.window->on_button_clicked();
        EXPECT_NE(world.window->get_popup(), popup);
        EXPECT_FALSE(popup->is_window());
    }
}

TEST(widget_tiling, hover_lights_the_matrix_and_release_applies_it)
{
    tiling_world world(1.0);
    ASSERT_TRUE(world.made);
    world.window->on_button_clicked();
    const auto popup = world.window->get_popup();
    ASSERT_TRUE(popup);
    // Third column, second row: x 62..86, y 33..57.
    world.mouse(sim::mouse_action::move, 70, 40);
    // Hovering the cell in column 3, row 2 lights 3 × 2 = 6 cells. The caption names the columns
    // first.
    EXPECT_EQ(popup->get_highlighted_count(), 6);
    EXPECT_EQ(popup->get_caption(), L"Matrix: 3 X 2");
    // The extra pump lets the highlight repaint before the client area is grabbed. The PNG is kept
    // in the test temp folder for inspection.
    vemi::testing::pump_for(20ms);
    platform::bitmap shot = popup->get_dialog()->grab_client();
    shot.save(std::filesystem::path(::testing::TempDir()) / "tiling_matrix_3x2.png", platform::image_file_type::png);
    // (70, 40) is inside a lit cell. x = 100 falls in the fourth column (91..115), which lies
    // outside the 3 × 2 selection and stays white.
    EXPECT_EQ(pixel(shot, 70, 40), (rgb{0x86, 0x86, 0x86}));
    EXPECT_EQ(pixel(shot, 100, 40), (rgb{255, 255, 255}));
    // A press and a release on the same cell apply the matrix. The container records one matrix
    // with 2 rows, 3 columns and notify 0, the popup hides, and the host gets its second call.
    world.mouse(sim::mouse_action::left_down, 70, 40);
    world.mouse(sim::mouse_action::left_up, 70, 40);
    ASSERT_EQ(world.container->matrices.size(), 1u);
    EXPECT_EQ(world.container->matrices[0].rows, 2);
    EXPECT_EQ(world.container->matrices[0].columns, 3);
    EXPECT_EQ(world.container->matrices[0].notify, 0);
    EXPECT_FALSE(popup->get_dialog()->is_visible());
    EXPECT_EQ(host_calls, 2);
}

TEST(widget_tiling, leaving_without_the_button_clears_to_cancel)
{
    tiling_world world(1.0);
    ASSERT_TRUE(world.made);
    world.window->on_button_clicked();
    const auto popup = world.window->get_popup();
    world.mouse(sim::mouse_action::move, 70, 40);
    EXPECT_EQ(popup->get_highlighted_count(), 6);
    // x = 400 is past the 151-pixel-wide client area, so the highlight clears and the caption
    // falls back to "Cancel!". The grid keeps its 5 columns.
    world.mouse(sim::mouse_action::move, 400, 40);
    EXPECT_EQ(popup->get_highlighted_count(), 0);
    EXPECT_EQ(popup->get_caption(), L"Cancel!");
    EXPECT_EQ(popup->get_shown_columns(), 5);
}

TEST(widget_tiling, dragging_right_and_down_grows_to_ten)
{
    tiling_world world(1.0);
    ASSERT_TRUE(world.made);
    world.window->on_button_clicked();
    const auto popup = world.window->get_popup();
    // (10, 10) lies inside the first cell (4..28 on both axes). Pressing there starts the drag.
    world.mouse(sim::mouse_action::move, 10, 10);
    world.mouse(sim::mouse_action::left_down, 10, 10);
    int previous = popup->get_shown_columns();
    for (int step = 0; step < 12; ++step) {
        const platform::rect client = popup->get_dialog()->client_rect();
        // The client rect is re-read on every step because the popup widens as it grows. Each move
        // just past the right edge adds exactly one column: from 5, it takes five steps to reach
        // the cap of 10, and the remaining seven steps stay at 10.
        world.mouse(sim::mouse_action::move, client.width() + 2, 10);
        const int now = popup->get_shown_columns();
        EXPECT_TRUE(now == previous + 1 || now == 10) << step << ": " << previous << " -> " << now;
        previous = now;
    }
    EXPECT_EQ(popup->get_shown_columns(), 10);
    for (int step = 0; step < 12; ++step) {
        const platform::rect client = popup->get_dialog()->client_rect();
        // Moving just below the bottom edge grows the rows the same way, while the columns stay at
        // their maximum of 10.
        world.mouse(sim::mouse_action::move, 10, client.height() + 2);
    }
    EXPECT_EQ(popup->get_shown_rows(), 10);
    EXPECT_EQ(popup->get_shown_columns(), 10);
}

TEST(widget_tiling, release_outside_or_in_the_spacing_applies_nothing)
{
    struct release_case
    {
        const char* what;
        int x, y;
    };
    // Cells begin at 4 on both axes, so x = 2 and y = 2 fall in the spacing before the first
    // column or row. (400, 400) is outside the popup.
    const release_case cases[] = {
        {"outside", 400, 400},
        {"spacing left of the first column", 2, 40},
        {"spacing above the first row", 40, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tiling_world world(1.0);
        ASSERT_TRUE(world.made);
        world.window->on_button_clicked();
        const auto popup = world.window->get_popup();
        world.mouse(sim::mouse_action::move, c.x, c.y);
        // A release with no cell under it still hides the popup and makes the closing host call,
        // but no matrix reaches the container.
        world.mouse(sim::mouse_action::left_up, c.x, c.y);
        EXPECT_TRUE(world.container->matrices.empty());
        EXPECT_FALSE(popup->get_dialog()->is_visible());
        EXPECT_EQ(host_calls, 2);
    }
}

} // namespace
