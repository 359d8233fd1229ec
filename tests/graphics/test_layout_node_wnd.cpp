// Layout cells on real dialogs, offscreen: view placement under the optional
// toolbar strip, one view per type reused with its content, the fallback when
// a type leaves the graphic manager, and the active look.
#include "graphics_app.h"
#include "fake_container.h"
#include "settings_container.h"
#include "named_view_type.h"
#include "support/message_pump.h"
#include "../gui/theme/gallery_support.h"

#include "graphics/oview_layout_node_wnd_mfc.h"
#include "graphics/oview_layout_toolbar_wnd.h"
#include "graphics/ographic_manager.h"
#include "graphics/view_layout.h"
#include "graphics/view_layout_node.h"
#include "graphics/view_type.h"
#include "graphics/view_wnd.h"
#include "gui/gui_dark_black_theme.h"
#include "gui/gui_dialog.h"
#include "gui/mfc_dialog.h"
#include "platform/window.h"
#include "platform/input_simulation.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace vemi::graphics {
namespace {

// An application with a real listener table on top of the recording one.
class listening_application final : public testing::recording_application
{
public:
    // Listeners are keyed by event id and data pointer, so adding the same pair again replaces the
    // callback.
    int add_listener(int id, void* data, event_listener callback) override
    {
        listeners[{id, data}] = callback;
        return 1;
    }
    void remove_listener(int id, void* data) override { listeners.erase({id, data}); }
    int broadcast(int id, std::intptr_t a, std::intptr_t b) override
    {
        // The base records the event before any listener runs.
        recording_application::broadcast(id, a, b);
        std::shared_ptr<application> self = shared_from_this();
        // The loop runs over a copy, so callbacks may add or remove listeners; the count check
        // skips a listener that an earlier callback in the same broadcast removed.
        const auto copy = listeners;
        for (const auto& [key, callback] : copy)
            if (key.first == id && listeners.count(key))
                callback(self, id, key.second, a, b);
        // Answers 0 whatever the listeners do.
        return 0;
    }
    // The dark theme is current, as in the program.
    gui_theme* get_current_theme() const override { return const_cast<gui_dark_black_theme*>(&theme); }

    std::map<std::pair<int, void*>, event_listener> listeners;
    gui_dark_black_theme theme;
};

// A view without a dialog: records what the cell does to it, and shows a
// plain grey surface in the cell where it is placed.
class fake_view final : public view_wnd
{
public:
    fake_view(std::shared_ptr<application> app, std::shared_ptr<view_type> type)
        : view_wnd(std::move(app)), type(std::move(type))
    {
    }
    // The grey surface, a child of `parent` (nothing without a parent).
    void make_surface(platform::window_handle parent)
    {
        if (!parent)
            return;
        // A 1 x 1 window until set_position sizes it; its background is surface_colour, the grey
        // that the screenshot tests probe for.
        surface = std::make_unique<platform::window>();
        platform::window_create_params params;
        params.parent = parent;
        params.position = {0, 0, 1, 1};
        params.background = surface_colour;
        surface->create(params);
    }
    // Records the state and shows or hides the surface when one exists.
    void show(bool s, bool) override
    {
        shown = s;
        if (surface)
            surface->show(s ? platform::sw_show : platform::sw_hide);
    }
    // Keeps the rect in doubles for exact checks and truncates to ints for the real window.
    void set_position(double x, double y, double cx, double cy) override
    {
        rect = {x, y, cx, cy};
        if (surface)
            surface->set_position(int(x), int(y), int(cx), int(cy), platform::swp_no_zorder);
    }
    void destroy_window() override { ++destroyed; }
    // type is weak, so the view does not keep its type alive; a type that is gone gives null.
    void get_view_type(std::shared_ptr<view_type>& out, int) override { out = type.lock(); }
    void get_containers(container_list& out) override { out.insert(out.end(), containers.begin(), containers.end()); }
    void activate() override { ++activated; }
    void notify_shown(int) override { ++reshown; }
    // release_content and clear_content both empty the list and set_content copies it, so moves of
    // content between views show up here.
    void release_content() override { content.clear(); }
    int has_content() override { return content.empty() ? 0 : 1; }
    void get_content(content_list& out) override { out.insert(out.end(), content.begin(), content.end()); }
    void set_content(content_list& list) override { content = list; }
    void clear_content() override { content.clear(); }
    // Stays -1 until the cell calls set_current.
    void set_current(int c) override { current = c; }

    std::weak_ptr<view_type> type;
    bool shown = false;
    wnd_rect rect;
    int destroyed = 0;
    int activated = 0;
    int reshown = 0;
    int current = -1;
    content_list content;
    container_list containers;
    std::unique_ptr<platform::window> surface;
    static constexpr platform::colorref surface_colour = 0x404040;
};

class making_type final : public testing::named_view_type
{
public:
    using named_view_type::named_view_type;
    // Makes a fake_view that refers back to this type; the view gets a real surface only when the
    // parent has a dialog, and starts with a copy of containers_of_new_views; each view is kept in
    // made so tests can count and inspect them.
    void create_view(std::shared_ptr<view_wnd>& out, const std::shared_ptr<wnd>& parent, int) override
    {
        auto v = std::make_shared<fake_view>(nullptr, shared_from_this());
        if (parent && parent->get_dialog())
            v->make_surface(parent->get_dialog()->handle());
        v->containers = containers_of_new_views;
        made.push_back(v);
        out = v;
    }
    std::vector<std::shared_ptr<fake_view>> made;
    view_wnd::container_list containers_of_new_views;
};

// The owner of the layout: a visible top-level dialog.
class owner_wnd final : public wnd
{
public:
    explicit owner_wnd(std::shared_ptr<application> app) : wnd(std::move(app)) {}
};

struct cell_fixture : ::testing::Test
{
    // The manager is stored in the application before the types are registered, and the owner
    // dialog exists before the layout is built with create_layout_node_wnd as its cell factory.
    void SetUp() override
    {
        app = std::make_shared<listening_application>();
        manager = std::make_shared<ographic_manager>(app, graphic_manager_factories{});
        app->manager = manager;
        two_d = std::make_shared<making_type>(L"VIEWTYPE_2D");
        other = std::make_shared<making_type>(L"OTHER");
        manager->register_view_type(two_d, 1);
        manager->register_view_type(other, 1);
        owner = std::make_shared<owner_wnd>(app);
        ASSERT_TRUE(owner->create_in(nullptr, std::make_unique<gui_dialog>(1256), 0, false, nullptr, 1256));
        layout = make_view_layout(app, owner, &create_layout_node_wnd, nullptr, nullptr, nullptr);
    }
    void TearDown() override
    {
        // The layout goes first while its owner window still exists, then the window, and last the
        // application's reference to the manager.
        layout.reset();
        if (owner)
            owner->destroy_window();
        owner.reset();
        app->manager.reset();
    }
    // The root node's window, the single cell of a fresh layout.
    std::shared_ptr<view_layout_node_wnd> root_window()
    {
        std::shared_ptr<view_layout_node> root;
        layout->get_root_node(root);
        std::shared_ptr<view_layout_node_wnd> w;
        root->get_window(w);
        return w;
    }

    std::shared_ptr<listening_application> app;
    std::shared_ptr<ographic_manager> manager;
    std::shared_ptr<making_type> two_d;
    std::shared_ptr<making_type> other;
    std::shared_ptr<owner_wnd> owner;
    std::shared_ptr<view_layout> layout;
};

TEST_F(cell_fixture, a_new_cell_shows_a_2d_view_placed_inside_its_margin_and_strip)
{
    const auto cell = root_window();
    ASSERT_TRUE(cell);
    ASSERT_EQ(two_d->made.size(), 1u);
    const auto view = two_d->made[0];
    // In a 200 x 100 layout the view sits 3 pixels in from each edge: 200 - 6 = 194 wide and 100 -
    // 6 = 94 high.
    layout->set_rect({0, 0, 200, 100});
    cell->update_layout();
    struct row
    {
        int toolbars;
        wnd_rect expected;
    };
    // Turning the strips on moves the view 20 pixels down (3 + 20 = 23) and takes 20 from its
    // height (94 - 20 = 74); turning them off must restore the first rect.
    for (const row& r : {row{0, {3, 3, 194, 94}}, row{1, {3, 23, 194, 74}}, row{0, {3, 3, 194, 94}}}) {
        SCOPED_TRACE(r.toolbars);
        layout->set_show_node_toolbars(r.toolbars, 1);
        EXPECT_EQ(view->rect.x, r.expected.x);
        EXPECT_EQ(view->rect.y, r.expected.y);
        EXPECT_EQ(view->rect.width, r.expected.width);
        EXPECT_EQ(view->rect.height, r.expected.height);
    }
}

TEST_F(cell_fixture, switching_types_reuses_each_view_and_moves_the_content)
{
    const auto cell = root_window();
    const auto a = two_d->made.at(0);
    // One content object lets the test follow it from view to view; events are cleared so only the
    // switches below are counted.
    auto content = std::make_shared<object>();
    a->content = {content};
    app->events.clear();

    cell->set_view_type(other, 0);
    ASSERT_EQ(other->made.size(), 1u);
    const auto b = other->made[0];
    // The switch moves the content from the 2D view to the new one and marks which view is
    // current.
    EXPECT_TRUE(a->content.empty());
    ASSERT_EQ(b->content.size(), 1u);
    EXPECT_EQ(b->content.front(), content);
    EXPECT_EQ(a->current, 0);
    EXPECT_EQ(b->current, 1);
    EXPECT_FALSE(a->shown);
    EXPECT_TRUE(b->shown);

    // Switching back reuses the cached 2D view and tells it once that it is shown again, instead
    // of making a new view.
    cell->set_view_type(two_d, 0);
    EXPECT_EQ(two_d->made.size(), 1u);
    EXPECT_EQ(a->reshown, 1);
    ASSERT_EQ(a->content.size(), 1u);
    EXPECT_EQ(a->content.front(), content);
    EXPECT_TRUE(a->shown);
    EXPECT_FALSE(b->shown);
    // Each of the two switches broadcast one event 3004, and both views stay cached in the cell.
    EXPECT_EQ(app->of(3004).size(), 2u);
    EXPECT_EQ(cell->get_views().size(), 2u);
}

TEST_F(cell_fixture, removing_the_current_type_falls_back_to_2d_and_destroys_its_view)
{
    const auto cell = root_window();
    cell->set_view_type(other, 0);
    const auto b = other->made.at(0);
    // Registering with 0 takes the type out of the manager; the cell showing it falls back to the
    // 2D type and destroys the view it had made.
    manager->register_view_type(other, 0);
    std::shared_ptr<view_type> now;
    cell->get_view_type(now, 0);
    EXPECT_EQ(now, two_d);
    EXPECT_EQ(b->destroyed, 1);
    EXPECT_EQ(cell->get_views().size(), 1u);
}

TEST_F(cell_fixture, a_type_the_layout_does_not_offer_leaves_the_cell_empty)
{
    const auto cell = root_window();
    // The layout now offers only the 2D type.
    layout->set_all_view_types(0);
    layout->add_view_type(two_d);
    // A type outside that list gets no view made and leaves the cell with no current view at all.
    cell->set_view_type(other, 0);
    std::shared_ptr<view_wnd> view;
    cell->get_view(view);
    EXPECT_FALSE(view);
    EXPECT_TRUE(other->made.empty());
}

TEST_F(cell_fixture, the_active_cell_activates_its_view_and_a_split_keeps_it_on_child_zero)
{
    layout->set_rect({0, 0, 200, 100});
    // activate_first_leaf activates the root's view once.
    layout->activate_first_leaf(1);
    EXPECT_EQ(two_d->made.at(0)->activated, 1);
    std::shared_ptr<view_layout_node> root;
    layout->get_root_node(root);
    // The split makes two children, and the second child's cell makes its own 2D view.
    root->split(1, 0.5, 1);
    ASSERT_EQ(two_d->made.size(), 2u);
    // The new cell's window activates its own node when asked (a click).
    std::shared_ptr<view_layout_node> right;
    root->get_child(right, 1);
    std::shared_ptr<view_layout_node_wnd> w;
    right->get_window(w);
    // activate_node makes the right node the layout's active node and activates its view.
    w->activate_node();
    std::shared_ptr<view_layout_node> active;
    layout->get_active_node(active);
    EXPECT_EQ(active, right);
    EXPECT_EQ(two_d->made[1]->activated, 1);
}

TEST_F(cell_fixture, a_container_of_the_current_view_becoming_current_activates_the_cell_once)
{
    layout->set_rect({0, 0, 200, 100});
    // Two cells side by side; made[1] is the right cell's view, which is given the container.
    layout->set_grid(1, 2);
    std::shared_ptr<view_layout_node_wnd> right;
    layout->get_window_at(right, 0, 1);
    ASSERT_TRUE(right);
    auto container = std::make_shared<testing::fake_container>(app, 10, 10);
    auto stranger = std::make_shared<testing::fake_container>(app, 10, 10);
    two_d->made.at(1)->containers.push_back(container);
    app->events.clear();

    // Event 2821 carries a container pointer in its first argument; a container that no view holds
    // leaves the active node alone.
    app->broadcast(2821, reinterpret_cast<std::intptr_t>(stranger.get()), 0);
    EXPECT_TRUE(app->of(3002).empty());
    // The right view's container makes the right cell active and causes exactly one event 3002.
    app->broadcast(2821, reinterpret_cast<std::intptr_t>(container.get()), 0);
    std::shared_ptr<view_layout_node> active, node;
    layout->get_active_node(active);
    right->get_node(node);
    EXPECT_EQ(active, node);
    EXPECT_EQ(app->of(3002).size(), 1u);
    // Already active: nothing more.
    app->broadcast(2821, reinterpret_cast<std::intptr_t>(container.get()), 0);
    EXPECT_EQ(app->of(3002).size(), 1u);
}

TEST_F(cell_fixture, a_two_by_three_grid_frames_the_active_cell_and_a_click_moves_the_frame)
{
    owner->set_position(0, 0, 300, 200);
    owner->show(true, false);
    layout->set_rect({0, 0, 300, 200});
    layout->set_grid(2, 3);
    layout->set_show_node_toolbars(1, 1);
    std::shared_ptr<view_layout_node_wnd> second;
    layout->get_window_at(second, 1, 1); // top row, second cell
    ASSERT_TRUE(second);
    second->activate_node();
    // The pause lets pending paint messages run before the capture.
    vemi::testing::pump_for(std::chrono::milliseconds(50));

    platform::bitmap shot = owner->get_dialog()->grab_client();
    ASSERT_EQ(shot.width(), 300);
    ASSERT_EQ(shot.height(), 200);
    gallery::save(shot, "layout_grid_2x3_second_active.png");
    // strip_line has the same components as grey; the two are told apart only by where they are
    // probed.
    const gallery::px blue{190, 146, 112, 255};
    const gallery::px black{0, 0, 0, 255};
    const gallery::px grey{0x40, 0x40, 0x40, 255};
    const gallery::px strip_line{64, 64, 64, 255};
    // Cells are 100 x 100: the 20-pixel strip on top (its bottom row a grey
    // line), then a 3-pixel frame (blue when active) around the view, which
    // fills the rest; probe the frame at its three edges below the strip,
    // the view just inside it and in the middle, and the strip's line.
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col) {
            SCOPED_TRACE(row * 3 + col);
            // Only the top row's middle cell is active; the frame probes at x 1, x 98 and y 98 of
            // every cell expect blue there and black elsewhere.
            const bool active = row == 0 && col == 1;
            const int x = col * 100, y = row * 100;
            for (auto [dx, dy] : {std::pair{1, 50}, std::pair{98, 50}, std::pair{50, 98}, std::pair{1, 98}})
                EXPECT_EQ(gallery::pixel_at(shot, x + dx, y + dy), active ? blue : black);
            // The view probes start at (3, 23), just inside the frame and below the 20-pixel
            // strip.
            for (auto [dx, dy] : {std::pair{3, 23}, std::pair{50, 50}, std::pair{96, 96}})
                EXPECT_EQ(gallery::pixel_at(shot, x + dx, y + dy), grey);
            EXPECT_EQ(gallery::pixel_at(shot, x + 40, y + 19), strip_line);
        }

    // A click into the bottom-left cell moves the frame there.
    std::shared_ptr<view_layout_node_wnd> first;
    // Row 0 of get_window_at is the bottom row on screen, which is why its frame is probed at y
    // 150.
    layout->get_window_at(first, 0, 0);
    wnd_rect r;
    ASSERT_TRUE(first->get_window_rect(r));
    // The click uses screen coordinates, 40 pixels inside the cell's window.
    platform::simulate::click(platform::point{static_cast<int>(r.x) + 40, static_cast<int>(r.y) + 40});
    vemi::testing::pump_for(std::chrono::milliseconds(50));
    shot = owner->get_dialog()->grab_client();
    // The bottom-left cell's left frame is now blue and the top-middle cell's is black.
    EXPECT_EQ(gallery::pixel_at(shot, 1, 150), blue);
    EXPECT_EQ(gallery::pixel_at(shot, 101, 50), black);
}

} // namespace
} // namespace vemi::graphics

namespace vemi::graphics {
namespace {

TEST_F(cell_fixture, a_view_made_current_gets_the_layout_settings_and_tool_quietly)
{
    const auto cell = root_window();
    // The container's support maps the tool name "VIEWER_PGT" to the pan tool, and every view of
    // other will hold this container.
    auto support = std::make_shared<testing::tool_record_set>();
    auto pan = std::make_shared<testing::named_tool>(L"IMGTOOL_PAN");
    support->records[L"VIEWER_PGT"] = pan;
    auto container = std::make_shared<testing::settings_container>(app);
    container->support = support;
    other->containers_of_new_views = {container};
    layout->set_current_tool_name(L"VIEWER_PGT");
    layout->set_show_rulers(0, 1);
    layout->set_show_overlays(0, 1);
    // Settings changed while no view of other exists reach no container yet.
    EXPECT_TRUE(container->calls.empty());

    cell->set_view_type(other, 0);
    // The first switch gives the new view's container the current settings in this order; rulers
    // and overlays carry the 0 set above, and the tool is found through the container's support.
    const std::vector<std::wstring> once{L"rulers 0 0", L"info 1 0", L"annotations 1 0", L"overlays 0 0",
                                         L"tool 1 0"};
    EXPECT_EQ(container->calls, once);
    EXPECT_EQ(container->tool, pan);

    // Back to 2D and again to the cached view: the settings are given again.
    container->calls.clear();
    cell->set_view_type(two_d, 0);
    // Switching to 2D sends nothing to the other view's container.
    EXPECT_TRUE(container->calls.empty());
    // Info is changed while other's view is hidden, so the next switch must carry the new value.
    layout->set_show_dicom_info(0, 0);
    container->calls.clear();
    cell->set_view_type(other, 0);
    const std::vector<std::wstring> again{L"rulers 0 0", L"info 0 0", L"annotations 1 0", L"overlays 0 0",
                                          L"tool 1 0"};
    EXPECT_EQ(container->calls, again);
}

// After a leaf is split every container gets the four settings again, without
// redraw, so the new cell's containers have them before event 3000.
TEST_F(cell_fixture, a_split_gives_the_settings_to_every_container_again)
{
    layout->set_rect({0, 0, 200, 100});
    layout->set_show_rulers(0, 1);
    auto fresh = std::make_shared<testing::settings_container>(app);
    two_d->containers_of_new_views = {fresh};
    std::shared_ptr<view_layout_node> root;
    layout->get_root_node(root);
    app->events.clear();
    // The split makes a new 2D view that holds fresh; its last four calls are the settings sent
    // again, with the rulers 0 set before the split, and exactly one event 3000 is broadcast.
    ASSERT_EQ(root->split(1, 0.5, 1), 1);
    ASSERT_GE(fresh->calls.size(), 4u);
    const std::vector<std::wstring> tail(fresh->calls.end() - 4, fresh->calls.end());
    const std::vector<std::wstring> resent{L"info 1 0", L"annotations 1 0", L"rulers 0 0", L"overlays 1 0"};
    EXPECT_EQ(tail, resent);
    EXPECT_EQ(app->of(3000).size(), 1u);
}

} // namespace
} // namespace vemi::graphics

namespace vemi::graphics {
namespace {

TEST(layout_toolbar, controls_sit_where_the_strip_puts_them)
{
    struct row
    {
        int id, width, height;
        wnd_rect expected;
    };
    // In a 200 x 20 strip two 15-pixel buttons sit at x 6 and 24, y (20 - 15) / 2 = 2; the third
    // control is 50 wide at the right edge (200 - 50 = 150) and 2 taller than the strip, from y
    // -1. At heights 16 and 24 the button y becomes 0 and 4, and at width 90 the wide control
    // starts at 40.
    const row rows[] = {
        {2050, 200, 20, {6, 2, 15, 15}},   {2051, 200, 20, {24, 2, 15, 15}}, {2062, 200, 20, {150, -1, 50, 22}},
        {2050, 90, 16, {6, 0, 15, 15}},    {2051, 90, 24, {24, 4, 15, 15}},  {2062, 90, 24, {40, -1, 50, 26}},
    };
    for (const row& r : rows) {
        // id * 1000 + height gives each row its own trace number.
        SCOPED_TRACE(r.id * 1000 + r.height);
        wnd_rect got;
        ASSERT_TRUE(oview_layout_toolbar_wnd::control_rect(r.id, r.width, r.height, got));
        EXPECT_EQ(got.x, r.expected.x);
        EXPECT_EQ(got.y, r.expected.y);
        EXPECT_EQ(got.width, r.expected.width);
        EXPECT_EQ(got.height, r.expected.height);
    }
    wnd_rect none;
    // Id 2052 has no rect, so the call answers false.
    EXPECT_FALSE(oview_layout_toolbar_wnd::control_rect(2052, 200, 20, none));
}

TEST_F(cell_fixture, the_strip_draws_its_line_and_its_buttons_maximize_and_close_the_cell)
{
    owner->set_position(0, 0, 200, 100);
    owner->show(true, false);
    layout->set_rect({0, 0, 200, 100});
    ASSERT_EQ(layout->get_show_node_toolbars(), 0);
    auto* cell = dynamic_cast<oview_layout_node_wnd*>(root_window().get());
    ASSERT_NE(cell, nullptr);
    ASSERT_TRUE(cell->get_toolbar());
    // Strips start hidden: the toolbar object exists but is not a shown window.
    EXPECT_FALSE(cell->get_toolbar()->is_window() && cell->get_toolbar_shown());

    std::shared_ptr<view_layout_node> root;
    layout->get_root_node(root);
    ASSERT_EQ(root->split(1, 0.5, 1), 1); // two cells side by side, 100 x 100 each
    // With strips on, each 100 x 100 cell gets a 100 x 20 strip.
    layout->set_show_node_toolbars(1, 1);
    vemi::testing::pump_for(std::chrono::milliseconds(50));

    std::shared_ptr<view_layout_node> first_child;
    root->get_child(first_child, 0);
    ASSERT_TRUE(first_child);
    std::shared_ptr<view_layout_node_wnd> left;
    first_child->get_window(left);
    auto* left_cell = dynamic_cast<oview_layout_node_wnd*>(left.get());
    ASSERT_NE(left_cell, nullptr);
    const auto strip = left_cell->get_toolbar();
    ASSERT_TRUE(strip);
    wnd_rect strip_rect;
    ASSERT_TRUE(strip->get_client_rect(strip_rect));
    EXPECT_EQ(strip_rect.width, 100);
    EXPECT_EQ(strip_rect.height, 20);

    platform::bitmap shot = owner->get_dialog()->grab_client();
    gallery::save(shot, "layout_cells_with_strips.png");
    const gallery::px line{64, 64, 64, 255};
    // The bottom row of both strips, left of the caption buttons.
    for (int x : {0, 45, 100, 145})
        EXPECT_EQ(gallery::pixel_at(shot, x, 19), line) << x;
    // The close button's cross: its centre is drawn, a corner of the picture is not.
    const gallery::px ink{200, 200, 200, 255};
    // The button at (6, 2) is 15 pixels square; its centre (13, 9) carries ink and a point near
    // its top edge (13, 3) does not.
    EXPECT_EQ(gallery::pixel_at(shot, 6 + 7, 2 + 7), ink);
    EXPECT_NE(gallery::pixel_at(shot, 6 + 7, 2 + 1), ink);

    // The maximize button twice: maximized, then restored.
    std::shared_ptr<view_layout_node> left_node;
    left->get_node(left_node);
    wnd_rect on_screen;
    ASSERT_TRUE(strip->get_window_rect(on_screen));
    // The centre of the button at x 24 in the left strip, in screen coordinates.
    const platform::point maximize{static_cast<int>(on_screen.x) + 24 + 7, static_cast<int>(on_screen.y) + 2 + 7};
    platform::simulate::click(maximize);
    vemi::testing::pump_for(std::chrono::milliseconds(50));
    std::shared_ptr<view_layout_node> maximized;
    layout->get_maximized_node(maximized);
    EXPECT_EQ(maximized, left_node);
    // The strip's screen rect is read again because maximizing can move it.
    ASSERT_TRUE(strip->get_window_rect(on_screen));
    platform::simulate::click({static_cast<int>(on_screen.x) + 24 + 7, static_cast<int>(on_screen.y) + 2 + 7});
    vemi::testing::pump_for(std::chrono::milliseconds(50));
    layout->get_maximized_node(maximized);
    EXPECT_EQ(maximized, nullptr);

    // The close button removes the cell: the root is one leaf again.
    ASSERT_TRUE(strip->get_window_rect(on_screen));
    // The button at x 6 closes the left cell; its sibling becomes the root leaf, a different node
    // from left_node.
    platform::simulate::click({static_cast<int>(on_screen.x) + 6 + 7, static_cast<int>(on_screen.y) + 2 + 7});
    vemi::testing::pump_for(std::chrono::milliseconds(50));
    layout->get_root_node(root);
    EXPECT_TRUE(root->is_leaf());
    EXPECT_NE(root.get(), left_node.get());
}

// With 16 windows parked, the close button's own cell is the 17th removal:
// its window and strip are destroyed while the strip handles the click.
TEST_F(cell_fixture, the_close_button_of_a_cell_that_is_destroyed_ends_cleanly)
{
    owner->set_position(0, 0, 400, 400);
    owner->show(true, false);
    layout->set_rect({0, 0, 400, 400});
    // The larger grid is built first so that shrinking it has windows to park.
    layout->set_grid(4, 5);
    layout->set_grid(2, 2); // 16 of the 20 windows are parked
    layout->set_show_node_toolbars(1, 1);
    vemi::testing::pump_for(std::chrono::milliseconds(50));
    std::shared_ptr<view_layout_node_wnd> cell;
    layout->get_window_at(cell, 0, 0);
    ASSERT_TRUE(cell);
    // The weak pointer watches the cell without keeping it alive; cell.reset below drops the
    // test's own strong reference before the click.
    std::weak_ptr<view_layout_node_wnd> watched = cell;
    auto* concrete = dynamic_cast<oview_layout_node_wnd*>(cell.get());
    ASSERT_NE(concrete, nullptr);
    const auto strip = concrete->get_toolbar();
    ASSERT_TRUE(strip);
    wnd_rect on_screen;
    ASSERT_TRUE(strip->get_window_rect(on_screen));
    cell.reset();
    platform::simulate::click({static_cast<int>(on_screen.x) + 6 + 7, static_cast<int>(on_screen.y) + 2 + 7});
    vemi::testing::pump_for(std::chrono::milliseconds(50));
    // Three cells are left, and the closed cell's window is gone.
    int cells = 0;
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 2; ++col) {
            std::shared_ptr<view_layout_node_wnd> w;
            layout->get_window_at(w, row, col);
            cells += w ? 1 : 0;
        }
    // At most three of the four positions still have a window after the close.
    EXPECT_LE(cells, 3);
    // If anything still holds the closed cell's object, its window must already be destroyed.
    if (auto still = watched.lock()) {
        EXPECT_FALSE(still->is_window());
    }
}

} // namespace
} // namespace vemi::graphics

namespace vemi::graphics {
namespace {

TEST_F(cell_fixture, the_graphic_manager_makes_a_layout_of_real_cells_with_its_lookups)
{
    auto item = std::make_shared<object>();
    std::vector<std::wstring> asked;
    // The synchro lookup records each name it is asked for and always returns item.
    auto synchro = [&](const std::shared_ptr<view_layout>&, const std::wstring& name) {
        asked.push_back(name);
        return item;
    };
    // nullptr for the propagate lookup, so find_propagate_item answers null below.
    const auto made = manager->create_view_layout(owner, nullptr, synchro, nullptr);
    ASSERT_TRUE(made);
    std::shared_ptr<view_layout_node> root;
    made->get_root_node(root);
    ASSERT_TRUE(root);
    std::shared_ptr<view_layout_node_wnd> cell;
    root->get_window(cell);
    // The manager builds real cells that show the 2D type.
    ASSERT_TRUE(dynamic_cast<oview_layout_node_wnd*>(cell.get()));
    EXPECT_TRUE(cell->is_window());
    std::shared_ptr<view_type> type;
    cell->get_view_type(type, 0);
    EXPECT_EQ(type, two_d);
    EXPECT_EQ(made->find_synchro_item(L"VIEWTYPE_2D"), item);
    // The lookup was asked exactly once, for the name passed to find_synchro_item.
    EXPECT_EQ(asked, std::vector<std::wstring>{L"VIEWTYPE_2D"});
    EXPECT_EQ(made->find_propagate_item(L"VIEWTYPE_2D"), nullptr);
}

} // namespace
} // namespace vemi::graphics
