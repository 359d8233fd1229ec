// The wheel over an image container that does not have the focus focuses
// it first; over the focused one, or over any other window, nothing changes
// and the message goes on to the window under the cursor.

#include "app/message_hooks.h"
#include "viewer/container/host_fixture.h"

#include "support/message_pump.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace vemi::test {
namespace {

using namespace vemi::viewer::testing;

TEST(wheel_focus, the_container_under_the_wheel_takes_the_focus)
{
    host_setup s(400, 100, 1);
    ASSERT_TRUE(s.made);
    // A second container beside the first, in the same window.
    auto other = std::make_shared<recording_host>(s.app, s.controller, s.parent);
    other->set_self(other);
    other->create_window(s.parent, true);
    ASSERT_TRUE(other->get_container_dialog());
    s.dialog()->set_position(0, 0, 200, 100, platform::swp_no_zorder);
    other->get_container_dialog()->set_position(200, 0, 200, 100, platform::swp_no_zorder);

    s.dialog()->set_focus();
    ASSERT_TRUE(vemi::testing::pump_until([&] { return s.container->has_focus() == 1; }, std::chrono::seconds(5)));

    // Over a window that is no container: nothing.
    EXPECT_FALSE(forward_wheel_to_container(s.parent->get_dialog()->handle()));
    EXPECT_EQ(s.container->has_focus(), 1);
    // Over the other container: it takes the focus; the message is not
    // swallowed.
    EXPECT_FALSE(forward_wheel_to_container(other->get_container_dialog()->handle()));
    EXPECT_TRUE(vemi::testing::pump_until([&] { return other->has_focus() == 1; }, std::chrono::seconds(5)));
    EXPECT_EQ(s.container->has_focus(), 0);
    // Over the focused one: nothing changes.
    EXPECT_FALSE(forward_wheel_to_container(other->get_container_dialog()->handle()));
    EXPECT_EQ(other->has_focus(), 1);
    other->destroy_window();
}

} // namespace
} // namespace vemi::test
