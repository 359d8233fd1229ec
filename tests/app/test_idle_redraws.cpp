// The idle pass: the graphic manager's pending container redraws shown once
// each, at the requested or the current position, released containers
// dropped.

#include "app_test_support.h"

#include "app/message_hooks.h"
#include "graphics/container_wnd.h"
#include "graphics/graphic_manager.h"
#include "platform/dc.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace vemi::test {
namespace {

class position_container final : public graphics::container_wnd
{
public:
    position_container(std::shared_ptr<application> app, int current)
        : container_wnd(std::move(app)), m_current(current)
    {
    }
    int get_client_rect(double& x, double& y, double& w, double& h) const override
    {
        x = y = 0;
        w = h = 10;
        return 1;
    }
    std::unique_ptr<platform::dc> get_dc() override { return nullptr; }
    void on_tool_press(int, double, double, int, int, int) override {}
    int release_tool(int) override { return 0; }
    int get_position() override { return m_current; }
    void set_position(int position) override
    {
        m_current = position;
        shown.push_back(position);
    }

    std::vector<int> shown;

private:
    int m_current;
};

TEST(idle_redraws, each_live_container_is_shown_once_at_its_requested_or_current_position)
{
    temp_folder folder;
    auto app = make_app(folder.path());
    const auto manager = app->get_graphic_manager();
    ASSERT_TRUE(manager);
    auto first = std::make_shared<position_container>(app, 2);
    auto second = std::make_shared<position_container>(app, 7);
    auto released = std::make_shared<position_container>(app, 1);
    manager->request_container_redraw(first, 5, 0);
    manager->request_container_redraw(second, -1, 1);
    manager->request_container_redraw(released, 3, 0);
    manager->request_container_redraw(first, -1, 0); // merged: keeps 5
    std::weak_ptr<position_container> gone = released;
    released.reset();
    ASSERT_TRUE(gone.expired());

    run_idle_redraws(app.get());
    EXPECT_EQ(first->shown, std::vector<int>{5});
    EXPECT_EQ(second->shown, std::vector<int>{7});
    // The requests were taken: a second pass shows nothing.
    run_idle_redraws(app.get());
    EXPECT_EQ(first->shown.size(), 1u);
    EXPECT_EQ(second->shown.size(), 1u);
    // Without an application nothing happens.
    manager->request_container_redraw(first, 9, 0);
    run_idle_redraws(nullptr);
    EXPECT_EQ(first->shown.size(), 1u);
    first.reset();
    second.reset();
    app->shutdown();
}

} // namespace
} // namespace vemi::test
