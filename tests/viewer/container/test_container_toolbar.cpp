#include "container_fixture.h"

#include "graphics/container_toolbar.h"
#include "graphics/containers/container_synchro_item.h"
#include "viewer/container/container_toolbar_sync_item.h"

#include <gtest/gtest.h>

namespace vemi::viewer::testing {
namespace {

TEST(ContainerToolbar, SyncIconTable)
{
    struct icon_case
    {
        int mode, waiting, icon;
    };
    const icon_case cases[] = {{1, 0, 0}, {1, 1, 0}, {2, 0, 1}, {2, 1, 4}, {3, 0, 2},
                               {3, 1, 2}, {4, 0, 3}, {4, 1, 5}, {0, 0, -1}, {5, 1, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(container_toolbar_sync_item::icon_for(c.mode, c.waiting), c.icon) << c.mode << " " << c.waiting;
}

TEST(ContainerToolbar, TheSyncItemFollowsTheContainersGroup)
{
    container_setup s(300, 300, 2);
    auto toolbar = s.container->get_toolbar();
    ASSERT_TRUE(toolbar);
    EXPECT_EQ(toolbar->visible, 0);
    auto sync = std::dynamic_pointer_cast<container_toolbar_sync_item>(toolbar->find_item(L"SYNC"));
    ASSERT_TRUE(sync);
    EXPECT_EQ(sync->get_alignment(), 2);
    EXPECT_EQ(sync->get_width(), 20);
    EXPECT_EQ(sync->get_icon_index(), -1); // no group

    auto group = std::make_shared<graphics::container_synchro_item>(nullptr, L"group");
    group->set_mode(3);
    s.container->set_synchro_item(group);
    EXPECT_EQ(sync->get_icon_index(), -1); // not a member yet
    group->add_container(s.container, 1, 1, 0, nullptr, 0.0);
    EXPECT_EQ(sync->get_icon_index(), 2);

    // Leaving on destroy: no entry, no group link.
    s.container->on_destroy();
    EXPECT_FALSE(group->find_entry(s.container));
    std::shared_ptr<graphics::container_synchro_item> linked;
    s.container->get_synchro_item(linked);
    EXPECT_FALSE(linked);
}

} // namespace
} // namespace vemi::viewer::testing
