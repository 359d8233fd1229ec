// The idle pass: the graphic manager's pending container redraws shown once
// each, at the requested or the current position, released containers
// dropped.

#include "app_test_support.h"

#include "app/message_hooks.h"
#include "graphics/container_wnd.h"
#include "graphics/containers/container_synchro_item.h"
#include "graphics/graphic_manager.h"
#include "platform/dc.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace vemi::test {
namespace {

// A container whose position is a plain int: set_position stores the value and appends it to
// shown, so shown lists every position the idle pass displayed. get_synchro_item hands out
// whatever group the test set.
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
    void get_synchro_item(std::shared_ptr<graphics::container_synchro_item>& out) override { out = group; }

    std::vector<int> shown;
    std::shared_ptr<graphics::container_synchro_item> group;

private:
    int m_current;
};

// A synchronization group that records who asked it to bring the others
// into line, and after which position was shown.
class recording_group final : public graphics::container_synchro_item
{
public:
    using container_synchro_item::container_synchro_item;
    // Records the source, its position when update runs (-100 if the source is not a
    // position_container), and whether a list was given and was empty.
    void update(const container_ptr& source, container_list* list) override
    {
        const auto shown = std::dynamic_pointer_cast<position_container>(source);
        updates.push_back({source.get(), shown ? shown->get_position() : -100, list != nullptr && list->empty()});
    }
    // One update call, compared with the defaulted == so a whole list of calls is checked at once.
    struct call
    {
        const void* source;
        int position;
        bool fresh_list;
        bool operator==(const call&) const = default;
    };
    std::vector<call> updates;
};

TEST(idle_redraws, a_request_with_its_flag_brings_the_containers_group_into_line)
{
    temp_folder folder;
    auto app = make_app(folder.path());
    const auto manager = app->get_graphic_manager();
    ASSERT_TRUE(manager);
    const auto group = std::make_shared<recording_group>(app, L"SYNC");
    auto asks = std::make_shared<position_container>(app, 4);
    auto quiet = std::make_shared<position_container>(app, 6);
    auto alone = std::make_shared<position_container>(app, 8); // no group
    asks->group = quiet->group = group;
    // Of the three requests only this one both carries flag 1 and has a group; quiet has the group
    // but flag 0, and alone has flag 1 but no group.
    manager->request_container_redraw(asks, 9, 1);
    manager->request_container_redraw(quiet, -1, 0);
    manager->request_container_redraw(alone, -1, 1);
    // One idle pass handles all three pending requests.
    run_idle_redraws(app.get());
    // Once, from the container that asked, after it moved.
    EXPECT_EQ(group->updates, (std::vector<recording_group::call>{{asks.get(), 9, true}}));
    // Requested with -1, alone is shown at its current position 8.
    EXPECT_EQ(alone->shown, std::vector<int>{8});
    asks.reset();
    quiet.reset();
    alone.reset();
    app->shutdown();
}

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
    // The weak pointer expiring shows the pending request does not keep the container alive, so
    // the idle pass meets a released container.
    std::weak_ptr<position_container> gone = released;
    released.reset();
    ASSERT_TRUE(gone.expired());

    run_idle_redraws(app.get());
    // first was requested twice yet is shown once, at 5; second, requested with -1, is shown at
    // its current 7.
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
