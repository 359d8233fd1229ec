/*
 * Tests the monitor frame window. It covers the layout of the menu bar, the current page and the
 * status strip at a given scale, and page buttons that follow page-type registration and the
 * localisation table. It also covers activation making the monitor current, and the menu bar's
 * buttons being made, reused, hidden and slid over. Each test builds a frame_fixture with one 1000
 * x 700 display and a monitor holding DATABASE and VIEWER pages. open_window then creates the
 * frame, and page types registered afterwards fill the status strip's button group. Geometry is
 * compared in the parent's client coordinates through the in_parent helpers.
 */
#include "viewer_test_support.h"

#include "core/text/builtin_localisation.h"
#include "core/text/text_utils.h"
#include "gui/gui_button_group.h"
#include "platform/dc.h"
#include "platform/font.h"
#include "support/message_pump.h"
#include "viewer/page/monitor_menu_bar_dialog.h"
#include "viewer/page/monitor_menu_button.h"
#include "viewer/page/omonitor.h"
#include "viewer/page/omonitor_menu_wnd.h"
#include "viewer/page/omonitor_status_wnd.h"
#include "viewer/page/omonitor_wnd.h"

#include <gtest/gtest.h>

namespace vemi::test {
namespace {

using test::in_parent;

// A page window's rectangle in its parent's client coordinates.
platform::rect in_parent(const std::shared_ptr<page_window>& w)
{
    // Only base_wnd exposes a dialog, so any other page window, or one without a dialog, yields an
    // empty rectangle.
    const auto logic = std::dynamic_pointer_cast<base_wnd>(w);
    return logic && logic->get_dialog() ? in_parent(*logic->get_dialog()) : platform::rect{};
}

bool visible(const std::shared_ptr<page_window>& w)
{
    const auto logic = std::dynamic_pointer_cast<base_wnd>(w);
    // Counts as visible only when the window is a base_wnd whose dialog exists and is shown.
    return logic && logic->get_dialog() && logic->get_dialog()->is_visible();
}

struct frame_fixture
{
    // Builds a themed application with one display. The configuration is linked to the application
    // and refreshed so that its single real monitor exists.
    explicit frame_fixture(double scale)
    {
        app = std::make_shared<viewer_application>();
        app->theme = new gui_dark_black_theme();
        app->make_page_types();
        config = create_monitor_config(app, fixed_displays({{0, 0, 1000, 700}}));
        app->config1 = config;
        config->refresh();
        m = config->get_real_monitors().front();
        // The scale and pages are set before any window opens, so open_window lays the frame out
        // with them.
        m->set_scale(scale);
        m->add_page(L"DATABASE");
        m->add_page(L"VIEWER");
    }
    ~frame_fixture()
    {
        // The test's references to monitor and configuration are dropped before the application is
        // released.
        m.reset();
        config.reset();
        app->release();
    }
    // Null until open_window has created the monitor's window.
    std::shared_ptr<omonitor_wnd> frame() const { return std::dynamic_pointer_cast<omonitor_wnd>(m->get_window()); }

    std::shared_ptr<viewer_application> app;
    std::shared_ptr<omonitor_config> config;
    std::shared_ptr<omonitor> m;
};

TEST(monitor_frame, secondary_frame_at_scale_two_stacks_bar_page_and_strip)
{
    frame_fixture f(2.0);
    // open_window answers 1 the first time and 0 when the window already exists.
    ASSERT_EQ(f.m->open_window(1), 1);
    EXPECT_EQ(f.m->open_window(1), 0) << "a monitor opens its window once";
    const auto frame = f.frame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->get_monitor(), f.m);
    EXPECT_EQ(frame->get_text(), L"VEMI 3.0");
    EXPECT_EQ(frame->get_scale(), 2.0);
    // At scale 2: font 16 (8 x 2), menu bar 40 (the menu bar metric 20 x 2) and status strip 70.
    EXPECT_EQ(frame->get_font_size(), 16);
    EXPECT_EQ(frame->get_menu_height(), 40.0);
    EXPECT_EQ(frame->get_status_height(), 70.0);
    // The frame stands on the work rectangle.
    const platform::rect outer = frame->get_dialog()->window_rect();
    EXPECT_EQ(outer.width(), 1000);
    EXPECT_EQ(outer.height(), 700);

    // Two page types registered while the frame is open.
    f.app->page_types->set(std::make_shared<watched_page_type>(f.app, L"DATABASE", L"Database", 1, 1, 0), 1);
    f.app->page_types->set(std::make_shared<watched_page_type>(f.app, L"VIEWER", L"Viewer", 0, 1, 4), 1);
    const auto strip = frame->get_status_wnd();
    ASSERT_EQ(strip->pages().size(), 2u);
    gui_button_group* group = strip->get_button_group();
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->items.size(), 2u);
    EXPECT_EQ(group->items[0]->caption, L"Database");
    EXPECT_EQ(group->items[1]->caption, L"Viewer");
    EXPECT_TRUE(group->is_visible());
    const auto database = frame->get_current_page();
    ASSERT_TRUE(database);
    EXPECT_EQ(database->get_type()->get_id(), L"DATABASE") << "the first page added is current";

    const platform::rect client = frame->get_dialog()->client_rect();
    const int W = client.width();
    const int H = client.height();
    // Rectangles are left, top, right, bottom. The menu bar spans the top 40 pixels, the strip the
    // bottom 70, and the current page the space between them.
    EXPECT_EQ(in_parent(*frame->get_menu_wnd()->get_dialog()), (platform::rect{0, 0, W, 40}));
    EXPECT_EQ(in_parent(*strip->get_dialog()), (platform::rect{0, H - 70, W, H}));
    EXPECT_EQ(in_parent(database->get_main_window()), (platform::rect{0, 40, W, H - 70}));
    // The space on each side of the centred buttons. For a client width of 1000 and buttons 300
    // wide, it is 350, and the third window starts at 650.
    const int side = int((W - strip->get_buttons_width()) * 0.5);
    // The buttons' width is the group's width plus 100.
    EXPECT_EQ(strip->get_buttons_width(), group->window_rect().width() + 100.0);
    EXPECT_EQ(in_parent(database->get_second_window()), (platform::rect{0, 0, side, 70}));
    EXPECT_EQ(in_parent(database->get_third_window()).left, int(W - (W - strip->get_buttons_width()) * 0.5));
    // The database page offers no menus: the application's menu alone.
    EXPECT_EQ(frame->get_menu_wnd()->bar()->controller.visible.size(), 1u);

    // Pressing the second button shows the viewer page and its menus.
    group->select_item(1);
    // The group's selection is set first, then the strip's handler is called with the same index.
    strip->on_button(1);
    const auto viewer = frame->get_current_page();
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->get_type()->get_id(), L"VIEWER");
    EXPECT_TRUE(visible(viewer->get_main_window()));
    EXPECT_FALSE(visible(database->get_main_window()));
    EXPECT_FALSE(visible(database->get_second_window()));
    // The viewer's main window records each show with its argument; it was shown once, with 1.
    EXPECT_EQ(std::dynamic_pointer_cast<watched_page_wnd>(viewer->get_main_window())->shown_with,
              (std::vector<int>{1}));
    // Five buttons: the application's menu plus the viewer's four.
    EXPECT_EQ(frame->get_menu_wnd()->bar()->controller.visible.size(), 5u);

    // Without the status strip the page reaches the bottom; side windows
    // become 0 high.
    frame->show_status(0, 1);
    EXPECT_EQ(in_parent(viewer->get_main_window()), (platform::rect{0, 40, W, H}));
    EXPECT_EQ(in_parent(viewer->get_second_window()).height(), 0);
    frame->show_status(1, 1);

    // Removing a page type takes its page and button; removing the last one
    // hides the group.
    f.app->page_types->set(f.app->page_types->find_by_id(L"VIEWER"), 0);
    ASSERT_EQ(group->items.size(), 1u);
    EXPECT_EQ(strip->pages().size(), 1u);
    EXPECT_EQ(frame->find_page(L"VIEWER"), nullptr);
    f.app->page_types->set(f.app->page_types->find_by_id(L"DATABASE"), 0);
    EXPECT_TRUE(group->items.empty());
    EXPECT_FALSE(group->is_visible());
    // Once its type is gone, the page can no longer be shown and the call gives null.
    EXPECT_EQ(frame->show_page(L"DATABASE", 0), nullptr);
}

// The page buttons speak the user's language; a table without their texts
// leaves the types' own names (the test above).
TEST(monitor_frame, page_buttons_are_captioned_in_the_table_language)
{
    struct language_case
    {
        const wchar_t* language;
        const wchar_t* database;
        const wchar_t* viewer;
    };
    // The captions each built-in table must give the two page types; EN matches the types' own
    // names.
    static constexpr language_case cases[] = {
        {L"EN", L"Database", L"Viewer"},
        {L"FR", L"Base de donn\u00e9es", L"Visionneuse"},
        {L"JP", L"\u30c7\u30fc\u30bf\u30d9\u30fc\u30b9", L"\u30d3\u30e5\u30fc\u30a2"},
    };
    for (const language_case& c : cases) {
        SCOPED_TRACE(to_utf8(c.language));
        frame_fixture f(1.0);
        // The table is replaced before the page types are registered, so their buttons take their
        // captions from it.
        f.app->table = core::load_builtin_localisation_table(c.language);
        ASSERT_EQ(f.m->open_window(1), 1);
        f.app->page_types->set(std::make_shared<watched_page_type>(f.app, L"DATABASE", L"Database", 1, 1, 0), 1);
        f.app->page_types->set(std::make_shared<watched_page_type>(f.app, L"VIEWER", L"Viewer", 0, 1, 4), 1);
        gui_button_group* group = f.frame()->get_status_wnd()->get_button_group();
        ASSERT_NE(group, nullptr);
        ASSERT_EQ(group->items.size(), 2u);
        EXPECT_EQ(group->items[0]->caption, c.database);
        EXPECT_EQ(group->items[1]->caption, c.viewer);
        // Each case ends with both types unregistered, as the first test does, before its fixture
        // releases the application.
        f.app->page_types->set(f.app->page_types->find_by_id(L"VIEWER"), 0);
        f.app->page_types->set(f.app->page_types->find_by_id(L"DATABASE"), 0);
    }
}

TEST(monitor_frame, activation_makes_the_monitor_current)
{
    frame_fixture f(1.0);
    // Another monitor is made current first, so the change made by activation can be seen.
    auto other = create_monitor(f.app, L"1");
    f.config->set_current_monitor(other);
    ASSERT_EQ(f.m->open_window(1), 1);
    // Sends an activate message to the frame's dialog; afterwards its monitor must be the
    // configuration's current one.
    platform::send_message(f.frame()->get_dialog()->handle(), platform::wm::activate, platform::wa_active, 0);
    EXPECT_EQ(f.config->get_current_monitor(), f.m);
}

TEST(monitor_menu_bar, buttons_are_made_on_demand_reused_and_slid_over)
{
    frame_fixture f(2.0);
    ASSERT_EQ(f.m->open_window(1), 1);
    auto four = std::make_shared<watched_page_type>(f.app, L"VIEWER", L"Viewer", 0, 1, 4);
    auto two = std::make_shared<watched_page_type>(f.app, L"DATABASE", L"Database", 1, 1, 2);
    four->set_menu_count(4, false);
    f.app->page_types->set(four, 1);
    f.app->page_types->set(two, 1);
    const auto frame = f.frame();
    monitor_menu_bar_dialog* bar = frame->get_menu_wnd()->bar();
    ASSERT_NE(bar, nullptr);

    frame->show_page(L"VIEWER", 0);
    // After the application's button come the viewer's four, with control ids running on from
    // 46000.
    ASSERT_EQ(bar->buttons.size(), 5u);
    ASSERT_EQ(bar->controller.visible.size(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(bar->buttons[std::size_t(i)]->control_id(), 46000 + i);
    EXPECT_EQ(bar->buttons[0]->get_text(), L"VEMI") << "the application's menu first";
    EXPECT_EQ(bar->buttons[1]->get_text(), L"Menu 0");
    // Width: the caption in the button's font plus 12 x scale; height: the
    // menu bar metric (20) x scale.
    int x = 0;
    for (const auto& b : bar->buttons) {
        const platform::rect r = in_parent(*b);
        auto d = b->get_dc();
        d->select_font(*b->window_font());
        // The 24 is 12 x scale 2 of padding added to the caption's width in the button's own font.
        EXPECT_EQ(r.width(), d->text_extent(b->get_text()).cx + 24);
        EXPECT_EQ(r.height(), 40);
        // The buttons sit left to right with no gap between them.
        EXPECT_EQ(r.left, x);
        x += r.width();
    }

    frame->show_page(L"DATABASE", 0);
    EXPECT_EQ(bar->buttons.size(), 5u) << "buttons are kept";
    // DATABASE offers two menus, so three buttons stay visible. The two beyond are hidden but kept
    // for reuse.
    EXPECT_EQ(bar->controller.visible.size(), 3u);
    EXPECT_TRUE(bar->buttons[2]->is_visible());
    EXPECT_FALSE(bar->buttons[3]->is_visible());
    EXPECT_FALSE(bar->buttons[4]->is_visible());

    // One tick while the first button's menu is open, the pointer strictly
    // inside the third button: a press is posted there.
    frame->show_page(L"VIEWER", 0);
    monitor_menu_button* first = bar->buttons[0].get();
    monitor_menu_button* third = bar->buttons[2].get();
    // Setting pressed stands for the first button's menu being open; slide answers the button the
    // pointer moved into.
    first->pressed = 1;
    const platform::rect target = third->window_rect();
    // A point on the third button's left edge counts as outside it.
    EXPECT_EQ(first->slide({target.left, target.top + 5}), nullptr) << "the edge is not inside";
    EXPECT_EQ(first->slide({target.left + 3, target.top + 5}), third);
    first->pressed = 0;
    // The press is posted as a message rather than made directly, so messages are pumped until it
    // arrives. Only the third button receives it.
    EXPECT_TRUE(vemi::testing::pump_until([&] { return third->press_count == 1; }));
    EXPECT_EQ(bar->buttons[1]->press_count, 0);
    // Not pressed: a tick does nothing.
    EXPECT_EQ(first->slide({target.left + 3, target.top + 5}), nullptr);

    // No page: no button.
    frame->get_menu_wnd()->rebuild(nullptr);
    // Rebuilding with no page leaves no visible button, not even the application's.
    EXPECT_TRUE(bar->controller.visible.empty());
}

} // namespace
} // namespace vemi::test
