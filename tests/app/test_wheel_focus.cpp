// The wheel over an image container that does not have the focus focuses
// it first; over the focused one, or over any other window, nothing changes
// and the message goes on to the window under the cursor.

#include "app/message_hooks.h"
#include "viewer/container/host_fixture.h"

#include "support/message_pump.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

namespace vemi::test {
namespace {

using namespace vemi::viewer::testing;

// The fixture's parent window, shown without raising it (which the
// offscreen platform does not support).
class quiet_parent final : public top_wnd
{
public:
    using top_wnd::top_wnd;
    bool make_quietly(int width, int height)
    {
        if (!create_in(nullptr, std::make_unique<gui_dialog>(1256), 0, false, nullptr, 1256))
            return false;
        get_dialog()->set_position(0, 0, width, height, platform::swp_no_zorder);
        get_dialog()->show(platform::sw_show_normal);
        return true;
    }
};

struct two_containers
{
    two_containers() : app(std::make_shared<host_application>()), controller(std::make_shared<fake_controller>())
    {
        app->manager = std::make_shared<ographic_manager>(nullptr, graphic_manager_factories{});
        app->manager->register_driver(graphics::create_gdi_driver(app), 1);
        items = controller->fill(1);
        parent = std::make_shared<quiet_parent>(app);
        made = parent->make_quietly(400, 100);
        for (int k = 0; k < 2; ++k) {
            containers[k] = std::make_shared<recording_host>(app, controller, parent);
            containers[k]->set_self(containers[k]);
            containers[k]->create_window(parent, true);
            if (auto* d = containers[k]->get_container_dialog())
                d->set_position(200 * k, 0, 200, 100, platform::swp_no_zorder);
        }
    }
    ~two_containers()
    {
        for (auto& c : containers)
            c->destroy_window();
        parent->destroy_window();
    }
    std::shared_ptr<host_application> app;
    std::shared_ptr<fake_controller> controller;
    std::vector<std::shared_ptr<recording_renderer>> items;
    std::shared_ptr<quiet_parent> parent;
    bool made = false;
    std::shared_ptr<recording_host> containers[2];
};

TEST(wheel_focus, the_container_under_the_wheel_takes_the_focus)
{
    two_containers s;
    ASSERT_TRUE(s.made);
    auto& first = s.containers[0];
    auto& other = s.containers[1];
    ASSERT_TRUE(first->get_container_dialog() && other->get_container_dialog());

    first->get_container_dialog()->set_focus();
    ASSERT_TRUE(vemi::testing::pump_until([&] { return first->has_focus() == 1; }, std::chrono::seconds(5)));

    // Over a window that is no container: nothing.
    EXPECT_FALSE(forward_wheel_to_container(s.parent->get_dialog()->handle()));
    EXPECT_EQ(first->has_focus(), 1);
    // Over the other container: it takes the focus; the message is not
    // swallowed.
    EXPECT_FALSE(forward_wheel_to_container(other->get_container_dialog()->handle()));
    EXPECT_TRUE(vemi::testing::pump_until([&] { return other->has_focus() == 1; }, std::chrono::seconds(5)));
    EXPECT_EQ(first->has_focus(), 0);
    // Over the focused one: nothing changes.
    EXPECT_FALSE(forward_wheel_to_container(other->get_container_dialog()->handle()));
    EXPECT_EQ(other->has_focus(), 1);
}

} // namespace
} // namespace vemi::test
