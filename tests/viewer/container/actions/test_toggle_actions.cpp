// The display toggles: key-image marks, joining and leaving the
// synchronization group, scout lines, and the zoomed view of the current
// viewer page on a monitor configuration made for the test.
#include "action_fixture.h"
#include "viewer/view2d/view2d_test_files.h"
#include "support/temp_folder.h"

#include "core/pages/page.h"
#include "core/pages/viewer_page_frame.h"
#include "graphics/container_action.h"
#include "graphics/view_layout_node.h"
#include "viewer/container/actions/container_toggle_actions.h"
#include "viewer/view2d/view_type_2D.h"
#include "viewer/view2d/view_type_2D_wnd.h"

#include <gtest/gtest.h>

namespace vemi::viewer::testing {
namespace {

// Both box renderers are selected before each test, so the actions under test see two boxes.
struct toggles : ::testing::Test
{
    std::shared_ptr<action_app> app = std::make_shared<action_app>();
    std::shared_ptr<fake_action_container> container = std::make_shared<fake_action_container>(app);
    std::shared_ptr<box_renderer> first = std::make_shared<box_renderer>(app);
    std::shared_ptr<box_renderer> second = std::make_shared<box_renderer>(app);

    void SetUp() override { container->selected = {first, second}; }
};

// Only the first box's mark decides the new state: starting from 1 and 0, one run sets both boxes
// to 0 and the next run sets both to 1.
TEST_F(toggles, KeyImageGivesEveryBoxTheFirstOnesMarkInverted)
{
    const auto key = create_container_action_key(app, L"KEY_IMAGE", L"Key");
    first->set_key_mark(1);
    second->set_key_mark(0);
    ASSERT_EQ(key->is_enabled(container), 1);
    EXPECT_EQ(key->execute(container, 0), 1);
    EXPECT_EQ(first->get_key_mark(), 0);
    EXPECT_EQ(second->get_key_mark(), 0);
    EXPECT_EQ(key->execute(container, 0), 1);
    EXPECT_EQ(first->get_key_mark(), 1);
    EXPECT_EQ(second->get_key_mark(), 1);
    // Each run shows the page again exactly once, which gives one entry per run.
    EXPECT_EQ(container->redisplays, (std::vector<int>{1, 1})) << "the page shown again each time";
    container->selected.clear();
    EXPECT_EQ(key->is_enabled(container), 0) << "nothing selected";
    EXPECT_EQ(key->is_enabled(nullptr), 0);
}

TEST_F(toggles, SynchroStopsTheCineAndJoinsThenLeaves)
{
    const auto sync = create_container_action_sync(app, L"SYNCHRO", L"Sync");
    // The container receives a group for the 2D view type, and the action joins and leaves that
    // group.
    container->synchro = graphics::create_container_synchro_item(app, L"VIEWTYPE_2D");
    container->playing = 1;
    ASSERT_EQ(sync->is_enabled(container), 1);
    // Joining a group stops the container's cine: `playing` drops to 0 and `stops` counts one
    // call.
    EXPECT_EQ(sync->execute(container, 0), 1);
    EXPECT_EQ(container->playing, 0);
    EXPECT_EQ(container->stops, 1);
    const auto entry = container->synchro->find_entry(container);
    ASSERT_NE(entry, nullptr) << "joined";
    EXPECT_FALSE(container->redisplays.empty()) << "the changed container shown again";
    EXPECT_EQ(sync->execute(container, 0), 1);
    EXPECT_EQ(container->synchro->find_entry(container), nullptr) << "left";
    // Leaving the group does not add another stop.
    EXPECT_EQ(container->stops, 1) << "leaving stops nothing";
    container->synchro.reset();
    EXPECT_EQ(sync->execute(container, 0), 1) << "without a group nothing happens";
}

// The scout item the 2D view type makes for a page reaches the view's own
// container through the page's layout; SCOUT on that container turns the
// item's lines off and on again, as the container reports it.
TEST(ScoutAction, TwiceComesBackOnTheItemTheViewInstalls)
{
    view2d_testing::view_world w;
    test::temp_folder folder;
    // The factory passed to `make_view` returns this same item for any layout and name, so the
    // item the container reports can be compared by identity.
    const auto item = w.type->create_scout_item();
    ASSERT_TRUE(item);
    const auto view = w.make_view(L"SCOUT", {}, {}, [item](const std::shared_ptr<graphics::view_layout>&,
                                                          const std::wstring&) { return item; });
    ASSERT_TRUE(view);
    const auto container = view->get_active_container();
    ASSERT_TRUE(container);
    std::shared_ptr<graphics::container_scout_item> installed;
    container->get_scout_item(installed);
    EXPECT_EQ(installed, item) << "the view handed the page's item to its container";
    EXPECT_NE(item->find_registered(container), nullptr) << "and the container joined it";

    const auto scout = create_container_action_scout(w.app, L"SCOUT", L"Scout");
    // The item is installed, but with no image shown the scout action is still off.
    EXPECT_EQ(scout->is_enabled(container), 0) << "no image shown yet";
    const auto path = folder / "one.dcm";
    test::write_dicom_file(path.string(), {{DCM_Modality, "OT"}, {DCM_Columns, "8"}, {DCM_Rows, "8"}}, {}, true,
                           [](DcmDataset& data) {
                               // The file holds 64 pixels, all of grey level 100, which is enough
                               // for an 8 x 8 image to show.
                               std::vector<Uint8> pixels(64, 100);
                               data.putAndInsertUint8Array(DCM_PixelData, pixels.data(), 64);
                           });
    const auto image = w.open_image(path);
    ASSERT_TRUE(image);
    auto series = opened_series::create();
    series->set_image(image, 0, 1);
    view->show_series({series});
    ASSERT_EQ(scout->is_enabled(container), 1);

    // The lambda answers -1 when the container has no scout item, which keeps a missing item apart
    // from mode 0 (lines off).
    const auto mode = [&container] {
        std::shared_ptr<graphics::container_scout_item> shown;
        container->get_scout_item(shown);
        return shown ? shown->get_mode() : -1;
    };
    EXPECT_EQ(mode(), 1) << "lines start on";
    EXPECT_EQ(scout->execute(container, 0), 1);
    EXPECT_EQ(mode(), 0);
    EXPECT_EQ(scout->execute(container, 0), 1);
    EXPECT_EQ(mode(), 1);
}

TEST_F(toggles, ScoutIsDisabledWithoutAScoutItem)
{
    const auto scout = create_container_action_scout(app, L"SCOUT", L"Scout");
    EXPECT_EQ(scout->is_enabled(container), 0) << "no scout item";
    // Without an item `execute` still answers 1, the same value it gives when it does toggle the
    // lines.
    EXPECT_EQ(scout->execute(container, 0), 1) << "nothing to turn, nothing fails";
}

// A viewer page's main window as the zoom asks for it.
class frame_window final : public page_window, public viewer_page_frame
{
public:
    // Window creation always reports success without creating anything.
    int create_modeless(const std::shared_ptr<page_window>&, int, int) override { return 1; }
    void destroy_window() override {}
    // The page is held weakly, so the frame reports no page once the page is gone.
    std::shared_ptr<page> get_frame_page() override { return shown.lock(); }
    std::shared_ptr<graphics::view_layout> get_frame_view_layout() override { return layout; }
    std::weak_ptr<page> shown;
    std::shared_ptr<graphics::view_layout> layout;
};

class frame_page_type final : public page_type
{
public:
    // The id serves as both of the first two constructor arguments.
    frame_page_type(std::shared_ptr<application> app, std::wstring id)
        : page_type(std::move(app), id, id, 0, 0)
    {
    }
    // Each main window gets the page it belongs to and the type's shared layout; this is how the
    // zoom action reaches the layout of the current page.
    void create_main_window(std::shared_ptr<page_window>& out, const std::shared_ptr<page>& p,
                            const std::shared_ptr<page_host>&) override
    {
        auto w = std::make_shared<frame_window>();
        w->shown = p;
        w->layout = layout;
        out = w;
    }
    std::shared_ptr<graphics::view_layout> layout;
};

// Whatever name it is asked for, it hands back the current page.
class screen_window final : public monitor_wnd
{
public:
    int create_modeless(const std::shared_ptr<page_window>&, int, int) override { return 1; }
    void destroy_window() override {}
    std::shared_ptr<page_window> get_side_area() override { return nullptr; }
    std::shared_ptr<page> find_page(const std::wstring&) override { return current; }
    std::shared_ptr<page> get_current_page() override { return current; }
    std::shared_ptr<page> current;
};

class screen final : public monitor
{
public:
    std::shared_ptr<monitor_wnd> get_window() override { return window; }
    std::shared_ptr<screen_window> window = std::make_shared<screen_window>();
};

// A single monitor makes up the configuration. After `current` is reset, `get_monitors` still
// returns a one-element list, but that element is null.
class screens final : public monitor_config
{
public:
    std::vector<std::shared_ptr<monitor>> get_monitors() override { return {current}; }
    void assign_page_types() override {}
    std::shared_ptr<monitor> get_current_monitor() override { return current; }
    std::shared_ptr<screen> current = std::make_shared<screen>();
};

struct zoom_fixture : toggles
{
    std::vector<std::shared_ptr<cell_window>> cells;
    // A single cell layout is shared by every page type the fixture makes.
    std::shared_ptr<graphics::view_layout> layout = make_cell_layout(app, cells);
    std::shared_ptr<screens> config = std::make_shared<screens>();
    std::shared_ptr<graphics::container_action> zoom = create_container_action_view_zoom(app, L"ZOOM_VIEW", L"Zoom");

    // It registers a new type under `id`, creates a page on the monitor's window and makes that
    // page current, which is the page the zoom looks at.
    std::shared_ptr<page> show_page_of_type(const std::wstring& id)
    {
        auto type = std::make_shared<frame_page_type>(app, id);
        type->layout = layout;
        // `types` keeps each type alive for the rest of the test.
        types.push_back(type);
        std::shared_ptr<page> p;
        type->create_page(p, config->current->window);
        config->current->window->current = p;
        return p;
    }
    std::shared_ptr<graphics::view_layout_node> maximized()
    {
        std::shared_ptr<graphics::view_layout_node> n;
        // The result is null when no node is maximized.
        layout->get_maximized_node(n);
        return n;
    }
    std::vector<std::shared_ptr<frame_page_type>> types;
};

TEST_F(zoom_fixture, ZoomShowsTheCurrentViewAloneThenAllFour)
{
    // The monitor configuration is attached to the application before the zoom runs; without it
    // the zoom does nothing.
    app->monitors = config;
    layout->set_grid(2, 2);
    std::shared_ptr<graphics::view_layout_node> active;
    layout->get_active_node(active);
    ASSERT_NE(active, nullptr);
    ASSERT_NE(show_page_of_type(L"VIEWER"), nullptr);
    // The zoom depends only on the current page, not on the container it is given, so it is
    // enabled even for a null container.
    EXPECT_EQ(zoom->is_enabled(nullptr), 1) << "enabled without a container";
    EXPECT_EQ(zoom->execute(nullptr, 0), 1);
    // With four views in a 2 x 2 grid, the first run maximizes the active node.
    EXPECT_EQ(maximized(), active);
    // The second run restores the grid, whichever container it is given.
    EXPECT_EQ(zoom->execute(container, 0), 1);
    EXPECT_EQ(maximized(), nullptr) << "the four views again";
}

TEST_F(zoom_fixture, ZoomLeavesOtherPagesAndMissingPartsAlone)
{
    layout->set_grid(2, 2);
    // Every case below answers 1 and leaves the layout unchanged: no configuration, no page, a
    // page that is not a viewer page, and no current monitor.
    EXPECT_EQ(zoom->execute(nullptr, 0), 1) << "no monitor configuration";
    app->monitors = config;
    EXPECT_EQ(zoom->execute(nullptr, 0), 1) << "no page shown";
    show_page_of_type(L"DATABASE");
    EXPECT_EQ(zoom->execute(nullptr, 0), 1);
    EXPECT_EQ(maximized(), nullptr) << "the database page is left alone";
    config->current.reset();
    EXPECT_EQ(zoom->execute(nullptr, 0), 1) << "no current monitor";
}

} // namespace
} // namespace vemi::viewer::testing
