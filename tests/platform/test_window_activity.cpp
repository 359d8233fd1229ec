/*
 * Tests has_active_owned_window, which reports whether a main window has a visible, enabled window
 * owned by it, directly or through another owned window. It also tests show_in_front, which
 * applies a show state to the window's host widget. A null handle gives false from the first and
 * has no effect on the second.
 */
#include "platform_test_main_env.h"
#include "test_window_recorder.h"

#include "platform/host_widget.h"
#include "platform/message.h"
#include "platform/window_activity.h"
#include "platform/window_registry.h"

#include <gtest/gtest.h>

namespace vemi::platform::testing {
namespace {

TEST(window_activity, a_visible_enabled_window_owned_by_the_main_window_makes_it_busy)
{
    // stranger is a separate top-level window owned by no one, and owned_by_owned sits two levels
    // below main.
    recording_window main, owned, owned_by_owned, stranger;
    ASSERT_TRUE(main.create(top_params({0, 0, 200, 200})));
    // Setting parent on top-level params makes the new window owned rather than a child.
    window_create_params popup = top_params({10, 10, 60, 60});
    popup.parent = main.handle();
    ASSERT_TRUE(owned.create(popup));
    popup.parent = owned.handle();
    ASSERT_TRUE(owned_by_owned.create(popup));
    ASSERT_TRUE(stranger.create(top_params({0, 0, 30, 30})));
    main.show(sw_show);
    stranger.show(sw_show);
    EXPECT_FALSE(has_active_owned_window(main.handle())) << "hidden owned windows and strangers do not count";

    owned.show(sw_show);
    EXPECT_TRUE(has_active_owned_window(main.handle()));
    owned.enable(false);
    EXPECT_FALSE(has_active_owned_window(main.handle())) << "a disabled owned window";
    owned.enable(true);
    // owned is hidden so that only the second-level window can make main busy.
    owned.show(sw_hide);
    owned_by_owned.show(sw_show);
    EXPECT_TRUE(has_active_owned_window(main.handle())) << "owned at the second level";
    owned_by_owned.destroy();
    EXPECT_FALSE(has_active_owned_window(main.handle()));
    EXPECT_FALSE(has_active_owned_window(window_handle{}));
}

TEST(window_activity, show_in_front_sets_the_show_state)
{
    recording_window main;
    ASSERT_TRUE(main.create(top_params({0, 0, 200, 200})));
    show_in_front(main.handle(), sw_show_maximized);
    EXPECT_TRUE(find_host(main.handle())->isMaximized());
    show_in_front(main.handle(), sw_show_normal);
    EXPECT_FALSE(find_host(main.handle())->isMaximized());
    EXPECT_TRUE(find_host(main.handle())->isVisible());
    show_in_front(main.handle(), sw_show_minimized);
    EXPECT_TRUE(find_host(main.handle())->isMinimized());
    show_in_front(window_handle{}, sw_show_normal); // nothing
}

} // namespace
} // namespace vemi::platform::testing
