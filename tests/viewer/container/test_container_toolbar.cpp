/*
 * Tests the toolbar's SYNC and CLOSE items. The sync icon comes from a table keyed by the group's
 * mode and a waiting flag, and shows only once the container is a member of a synchro group. The
 * close item shows while the view layout that holds the container's owner window is split and no
 * cell is maximised; releasing it over itself queues the cell's close as an application task.
 * layout_setup chains application, owner window, view layout, a view window in the root cell and
 * the container, and adds a bitmap render request for prepare.
 */
#include "host_fixture.h"
#include "paint_fixture.h"

#include "graphics/container_toolbar.h"
#include "graphics/containers/container_synchro_item.h"
#include "graphics/oview_layout_node_wnd_mfc.h"
#include "graphics/render_request.h"
#include "graphics/view_layout.h"
#include "graphics/view_layout_node.h"
#include "graphics/view_layout_node_wnd.h"
#include "viewer/container/container_toolbar_close_item.h"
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
    // Traced from the table: mode 1 gives icon 0 either way, mode 2 gives 1 or, when waiting, 4,
    // mode 3 gives 2 either way, and mode 4 gives 3 or 5. Modes 0 and 5 give -1, no icon.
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

    // Setting the group on the container is not enough: the icon stays -1 until add_container
    // makes the container a member, then mode 3 gives icon 2.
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

// A container whose owner is a window inside the root cell of a view
// layout, drawing into a bitmap.
struct layout_setup
{
    // The manager goes onto the application before the owner window and layout are made. The view
    // is only created when the root node and its window exist, and the container takes that view
    // as its owner while drawing through the fixed 100 x 100 window.
    layout_setup() : app(std::make_shared<host_application>()), owner(std::make_shared<top_wnd>(app))
    {
        app->manager = std::make_shared<ographic_manager>(app, graphic_manager_factories{});
        made = owner->make(400, 300);
        layout = graphics::make_view_layout(app, owner, &graphics::create_layout_node_wnd, nullptr, nullptr, nullptr);
        std::shared_ptr<graphics::view_layout_node> root;
        layout->get_root_node(root);
        std::shared_ptr<graphics::view_layout_node_wnd> cell;
        if (root)
            root->get_window(cell);
        view = std::make_shared<top_wnd>(app);
        if (cell)
            view->create_in(cell, std::make_unique<gui_dialog>(2025), 0, true, nullptr, 2025);
        container = std::make_shared<test_container>(app, std::make_shared<fake_controller>(), view);
        container->set_self(container);
        container->set_host(&window);
        container->on_init();
        close = std::dynamic_pointer_cast<container_toolbar_close_item>(container->get_toolbar()->find_item(L"CLOSE"));
        // The bitmap, the request size and the fixed window are all 100 x 100, so positions given
        // to the item match rows of the target.
        target = std::make_shared<platform::bitmap>(100, 100, platform::pixel_format::bgra32_premultiplied);
        driver = graphics::create_gdi_driver(nullptr);
        graphics::render_target t;
        t.bitmap = target;
        request.context = driver->create_context(t);
        request.width = request.height = 100;
    }
    // Teardown runs against construction: the container leaves while its view and layout still
    // exist, the layout is dropped before the windows are destroyed, and the manager goes last.
    ~layout_setup()
    {
        container->on_destroy();
        layout.reset();
        view->destroy_window();
        owner->destroy_window();
        app->manager.reset();
    }
    // Asks the layout for its root node afresh on every call, so the split and close steps below
    // are observed through the current tree.
    std::shared_ptr<graphics::view_layout_node> root()
    {
        std::shared_ptr<graphics::view_layout_node> node;
        layout->get_root_node(node);
        return node;
    }

    std::shared_ptr<host_application> app;
    std::shared_ptr<top_wnd> owner;
    int made = 0;
    std::shared_ptr<graphics::view_layout> layout;
    std::shared_ptr<top_wnd> view;
    fixed_window window{100, 100};
    std::shared_ptr<test_container> container;
    std::shared_ptr<container_toolbar_close_item> close;
    std::shared_ptr<platform::bitmap> target;
    std::shared_ptr<graphics::driver> driver;
    graphics::render_request request;
};

TEST(ContainerToolbar, TheCloseItemShowsOnlyInASplitLayoutWithoutAMaximisedCell)
{
    layout_setup s;
    ASSERT_TRUE(s.made);
    ASSERT_TRUE(s.close);
    EXPECT_EQ(s.close->get_alignment(), 0);
    EXPECT_EQ(s.close->get_width(), 20);
    // visible, enabled and the icons are only brought up to date by prepare, so each layout change
    // below is followed by a prepare before anything is checked.
    s.close->prepare(s.request, 1);
    EXPECT_EQ(s.close->visible, 0); // one cell: the root holds the window
    EXPECT_EQ(s.close->enabled, 0);
    EXPECT_FALSE(s.close->get_icons().get(0));

    // After the split the root no longer holds the window itself, and the item shows and loads its
    // icon.
    ASSERT_TRUE(s.root()->split(0, 0.5, 1));
    s.close->prepare(s.request, 1);
    EXPECT_EQ(s.close->visible, 1);
    EXPECT_TRUE(s.close->get_icons().get(0)); // the icon of resource 1410 is loaded

    std::shared_ptr<graphics::view_layout_node> first;
    s.root()->get_child(first, 0);
    // Maximising the first child hides the item again; clearing the maximised node brings it back.
    s.layout->set_maximized_node(first, 1);
    s.close->prepare(s.request, 1);
    EXPECT_EQ(s.close->visible, 0);
    s.layout->set_maximized_node(nullptr, 1);
    s.close->prepare(s.request, 1);
    EXPECT_EQ(s.close->visible, 1);
}

TEST(ContainerToolbar, ReleasingTheCloseItemOverItselfClosesTheCellLater)
{
    layout_setup s;
    ASSERT_TRUE(s.made);
    ASSERT_TRUE(s.root()->split(0, 0.5, 1));
    s.close->prepare(s.request, 1);
    ASSERT_EQ(s.close->visible, 1);
    // The toolbar places the item; here it is centred at (13, 50) with y up,
    // that is row 49 from the top of the 100-high window.
    s.close->translation = {13, 50, 0};
    // The matrix is rebuilt from the new translation so that press and the button handlers test
    // against the placed item.
    s.close->update_matrix();

    // Pressed, dragged out and released outside: nothing closes.
    EXPECT_EQ(s.close->press(s.container, 0, 13, 49, 0, 0, 0), 1);
    s.close->on_left_button_down(s.container, 0, 13, 49, 0, 0);
    EXPECT_EQ(s.close->get_icon_index(), 1);
    s.close->prepare(s.request, 1);
    EXPECT_TRUE(s.close->get_icons().get(1)); // 1411, the pressed icon
    // x 60 lies far right of the item centred at x 13: the icon returns to 0, the press is dropped
    // and no task is queued.
    s.close->on_left_button_up(s.container, 0, 60, 49, 0, 0);
    EXPECT_EQ(s.close->get_icon_index(), 0);
    EXPECT_EQ(s.close->is_pressed(), 0);
    EXPECT_TRUE(s.app->tasks.empty());

    // Released over itself: the close runs as a task after the message.
    s.close->press(s.container, 0, 13, 49, 0, 0, 0);
    s.close->on_left_button_down(s.container, 0, 13, 49, 0, 0);
    // (14, 50) is one pixel from the centre, still over the item, so exactly one task is queued.
    // The split only disappears once run_tasks runs it, and after that the item hides.
    s.close->on_left_button_up(s.container, 0, 14, 50, 0, 0);
    ASSERT_EQ(s.app->tasks.size(), 1u);
    std::shared_ptr<graphics::view_layout_node> child;
    s.root()->get_child(child, 0);
    EXPECT_TRUE(child); // still split until the task runs
    s.app->run_tasks();
    s.root()->get_child(child, 0);
    EXPECT_FALSE(child);
    s.close->prepare(s.request, 1);
    EXPECT_EQ(s.close->visible, 0);
}

TEST(ContainerToolbar, TheSyncItemLoadsTheIconOfItsState)
{
    painted p(100, 100);
    auto sync = std::dynamic_pointer_cast<container_toolbar_sync_item>(p.setup.container->get_toolbar()->find_item(L"SYNC"));
    ASSERT_TRUE(sync);
    graphics::render_request request;
    request.context = p.context;
    sync->prepare(request, 1);
    // Six slots are checked because the icon table above uses indices 0 to 5.
    for (int i = 0; i < 6; ++i)
        EXPECT_FALSE(sync->get_icons().get(i)) << i; // no group: no icon
    auto group = std::make_shared<graphics::container_synchro_item>(nullptr, L"group");
    group->set_mode(3);
    p.setup.container->set_synchro_item(group);
    group->add_container(p.setup.container, 1, 1, 0, nullptr, 0.0);
    sync->prepare(request, 1);
    const int icon = sync->get_icon_index();
    ASSERT_GE(icon, 0);
    EXPECT_TRUE(sync->get_icons().get(icon));
    // Resource id is 1396 plus the index: mode 3 gives icon 2 in either waiting state, so the
    // loaded id is 1398.
    EXPECT_EQ(sync->get_icons().get_resource_id(icon), 1396 + icon);
}

} // namespace
} // namespace vemi::viewer::testing
