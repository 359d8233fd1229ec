// The view layout tree offscreen: node windows are fakes that record where
// the layout puts them, so events, grid order and placement can be read back.
#include "graphics_app.h"
#include "named_view_type.h"
#include "settings_container.h"

#include "graphics/ographic_manager.h"
#include "graphics/view_layout.h"
#include "graphics/view_layout_node.h"
#include "graphics/view_layout_node_wnd.h"
#include "graphics/view_type.h"
#include "graphics/view_wnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace vemi::graphics {
namespace {

using testing::named_view_type;
using testing::recording_application;

// A node window without a dialog: it keeps the rectangle and visibility the
// layout gives it.
class fake_node_wnd final : public view_layout_node_wnd
{
public:
    // serial is the window's index in made at the moment the fixture's factory creates it.
    fake_node_wnd(std::shared_ptr<application> app, int serial) : view_layout_node_wnd(std::move(app)), serial(serial)
    {
    }
    void show(bool s, bool) override { shown = s; }
    void set_position(double x, double y, double cx, double cy) override { rect = {x, y, cx, cy}; }
    // Returns the last rectangle the layout set, and always succeeds.
    int get_window_rect(wnd_rect& out) const override
    {
        out = rect;
        return 1;
    }
    // Destruction is only counted; made keeps the object alive, so tests can still inspect it
    // after the layout has dropped it.
    void destroy_window() override { ++destroyed; }
    void set_view_type(const std::shared_ptr<view_type>& t, int) override { type = t; }
    void get_view_type(std::shared_ptr<view_type>& out, int) override { out = type; }
    void get_view(std::shared_ptr<view_wnd>& out) override { out.reset(); }
    view_list& get_views() override { return views; }
    // Releasing clears has_content and counts the call; the removal test expects exactly one
    // release when a window is parked.
    void release_views_content() override
    {
        content = 0;
        ++released;
    }
    int has_content() override { return content; }
    void set_active_look(int active, int) override { look = active; }
    void activate_node() override {}

    int serial;
    bool shown = false;
    wnd_rect rect;
    int destroyed = 0;
    int released = 0;
    // Tests set content to mark a window as holding content, which the grid test expects to be
    // reused first.
    int content = 0;
    int look = 0;
    std::shared_ptr<view_type> type;
    view_list views;
};

struct layout_fixture : ::testing::Test
{
    void SetUp() override
    {
        app = std::make_shared<recording_application>();
        manager = std::make_shared<ographic_manager>(app, graphic_manager_factories{});
        app->manager = manager;
        // Every node window the layout asks for comes from this factory, which appends it to made,
        // so creation order can be checked.
        layout = make_view_layout(
            app, nullptr,
            [this](const std::shared_ptr<view_layout>&, const std::shared_ptr<view_layout_node>&) {
                auto w = std::make_shared<fake_node_wnd>(app, static_cast<int>(made.size()));
                made.push_back(w);
                return w;
            },
            nullptr, nullptr, nullptr);
    }
    // The odd-widths test also calls TearDown and SetUp by hand for each row, so TearDown must
    // leave the fixture ready for another SetUp.
    void TearDown() override
    {
        layout.reset();
        app->manager.reset();
    }

    std::shared_ptr<view_layout_node> root()
    {
        std::shared_ptr<view_layout_node> r;
        layout->get_root_node(r);
        return r;
    }
    static std::shared_ptr<view_layout_node> child(const std::shared_ptr<view_layout_node>& n, int i)
    {
        std::shared_ptr<view_layout_node> c;
        n->get_child(c, i);
        return c;
    }
    // The static_cast relies on every window having come from the fixture's factory.
    static fake_node_wnd* window_of(const std::shared_ptr<view_layout_node>& n)
    {
        std::shared_ptr<view_layout_node_wnd> w;
        n->get_window(w);
        return static_cast<fake_node_wnd*>(w.get());
    }
    // get_window_at counts rows from the bottom, so row 0 is the lowest row, as the grid tests
    // show.
    fake_node_wnd* window_at(int row, int col)
    {
        std::shared_ptr<view_layout_node_wnd> w;
        layout->get_window_at(w, row, col);
        return static_cast<fake_node_wnd*>(w.get());
    }
    // Event payloads carry raw pointers, so nodes and the layout are identified by address, and 0
    // means no node.
    std::intptr_t id_of(const std::shared_ptr<view_layout_node>& n) const { return reinterpret_cast<std::intptr_t>(n.get()); }
    std::intptr_t layout_id() const { return reinterpret_cast<std::intptr_t>(layout.get()); }
    // The ids of the layout events (3000..3003) in order.
    std::vector<std::pair<int, std::intptr_t>> layout_events() const
    {
        std::vector<std::pair<int, std::intptr_t>> out;
        for (const auto& e : app->events)
            if (std::get<0>(e) >= 3000 && std::get<0>(e) <= 3003) {
                // The second field of each layout event must be the layout itself; the third field
                // is kept for comparison.
                EXPECT_EQ(std::get<1>(e), layout_id());
                out.emplace_back(std::get<0>(e), std::get<2>(e));
            }
        return out;
    }

    std::shared_ptr<recording_application> app;
    std::shared_ptr<ographic_manager> manager;
    std::shared_ptr<view_layout> layout;
    std::vector<std::shared_ptr<fake_node_wnd>> made;
};

TEST_F(layout_fixture, a_new_layout_is_one_leaf_and_a_one_by_one_grid)
{
    ASSERT_TRUE(root());
    // A new layout has exactly one window, for its single leaf, and reports a 1 by 1 grid that
    // cannot be maximized.
    EXPECT_EQ(root()->is_leaf(), 1);
    int rows = 0, cols = 0;
    EXPECT_EQ(layout->get_grid(rows, cols), 1);
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(cols, 1);
    EXPECT_EQ(layout->can_maximize_node(), 0);
    EXPECT_EQ(made.size(), 1u);
}

TEST_F(layout_fixture, splitting_the_active_leaf_moves_the_mark_then_announces_the_split)
{
    layout->set_rect({0, 0, 200, 100});
    layout->activate_first_leaf(1);
    const auto n = root();
    auto* old_window = window_of(n);
    app->events.clear();

    // A vertical split at 0.5 keeps the old window on child 0 and gives child 1 a fresh one.
    ASSERT_NE(n->split(1, 0.5, 1), 0);

    const auto c0 = child(n, 0);
    const auto c1 = child(n, 1);
    ASSERT_TRUE(c0 && c1);
    EXPECT_EQ(window_of(c0), old_window);
    ASSERT_NE(window_of(c1), nullptr);
    EXPECT_NE(window_of(c1), old_window);
    // Expected order: 3002 with 0, then 3002 with the first child, then 3000 with the parent that
    // was split.
    const std::vector<std::pair<int, std::intptr_t>> expected{{3002, 0}, {3002, id_of(c0)}, {3000, id_of(n)}};
    EXPECT_EQ(layout_events(), expected);
    EXPECT_EQ(c0->is_active(), 1);
    // With a width of 200 split at 0.5, the second cell starts at x 100.
    EXPECT_EQ(window_of(c1)->rect.x, 100);
    EXPECT_TRUE(window_of(c1)->shown);
    int rows = 0, cols = 0;
    // A manual split leaves no grid, so get_grid returns 0.
    EXPECT_EQ(layout->get_grid(rows, cols), 0);

    // Same orientation on the inner node: nothing; the other one turns it.
    EXPECT_EQ(n->split(1, 0.3, 1), 0);
    EXPECT_NE(n->split(0, 0.5, 1), 0);
    // After the turn the cells are stacked: the second moves to y 50 of the 100 height and back to
    // x 0.
    EXPECT_EQ(window_of(c1)->rect.y, 50);
    EXPECT_EQ(window_of(c1)->rect.x, 0);
}

TEST_F(layout_fixture, odd_widths_leave_no_bare_pixel_between_or_after_cells)
{
    struct row
    {
        double width;
        double w0, x1, w1;
    };
    // Each row gives the width, then the first cell's width and the second cell's x and width; for
    // 101 the split gives 50 and 51, and for 7 it gives 3 and 4, so the cells meet with no gap and
    // end exactly at the width.
    for (const row& r : {row{101, 50, 50, 51}, row{100, 50, 50, 50}, row{7, 3, 3, 4}}) {
        SCOPED_TRACE(r.width);
        // SetUp is rerun for each row so that every width starts from a fresh single-leaf layout.
        SetUp();
        layout->set_rect({0, 0, r.width, 40});
        root()->split(1, 0.5, 1);
        const auto* a = window_of(child(root(), 0));
        const auto* b = window_of(child(root(), 1));
        EXPECT_EQ(a->rect.x, 0);
        EXPECT_EQ(a->rect.width, r.w0);
        EXPECT_EQ(b->rect.x, r.x1);
        EXPECT_EQ(b->rect.width, r.w1);
        EXPECT_EQ(b->rect.x + b->rect.width, r.width);
        TearDown();
    }
}

TEST_F(layout_fixture, a_grid_rebuild_sends_one_active_event_and_fills_column_zero_first)
{
    auto type_a = std::make_shared<named_view_type>(L"A");
    auto type_b = std::make_shared<named_view_type>(L"B");
    manager->register_view_type(type_a, 1);
    manager->register_view_type(type_b, 1);
    layout->set_rect({0, 0, 300, 200});
    layout->activate_first_leaf(1);
    auto* first = made[0].get();
    app->events.clear();

    // A 2 by 3 grid built over the single leaf keeps the first window and makes five more.
    layout->set_grid(2, 3);

    // Only one 3002 event is sent, naming child 0 of child 0 of the root.
    const std::vector<std::pair<int, std::intptr_t>> expected{{3002, id_of(child(child(root(), 0), 0))}};
    EXPECT_EQ(layout_events(), expected);
    ASSERT_EQ(made.size(), 6u);
    // Windows are handed out: column 0 top to bottom, then row 0, then row 1.
    // (row 0 of get_window_at is the lowest row)
    EXPECT_EQ(window_at(1, 0), first);
    EXPECT_EQ(window_at(0, 0), made[1].get());
    EXPECT_EQ(window_at(1, 1), made[2].get());
    EXPECT_EQ(window_at(1, 2), made[3].get());
    EXPECT_EQ(window_at(0, 1), made[4].get());
    EXPECT_EQ(window_at(0, 2), made[5].get());
    // A row or column outside the grid yields no window.
    EXPECT_EQ(window_at(2, 0), nullptr);
    EXPECT_EQ(window_at(0, 3), nullptr);
    // The old cell keeps its type; new cells get the first registered type.
    EXPECT_EQ(first->type, nullptr);
    for (std::size_t i = 1; i < made.size(); ++i)
        EXPECT_EQ(made[i]->type, type_a);
    // The first window keeps the active look it received from activate_first_leaf.
    EXPECT_EQ(first->look, 1);
    for (const auto& w : made)
        EXPECT_TRUE(w->shown);
    int rows = 0, cols = 0;
    EXPECT_EQ(layout->get_grid(rows, cols), 1);
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(cols, 3);

    // The same grid again rebuilds nothing.
    app->events.clear();
    layout->set_grid(2, 3);
    EXPECT_TRUE(layout_events().empty());
    EXPECT_EQ(made.size(), 6u);
}

TEST_F(layout_fixture, grids_outside_one_to_ten_change_nothing)
{
    // A zero, negative or above-ten count in either dimension is ignored: the root stays a single
    // leaf and no window is made.
    for (auto [r, c] : {std::pair{0, 3}, std::pair{11, 1}, std::pair{3, 0}, std::pair{1, 11}, std::pair{-1, 2}}) {
        layout->set_grid(r, c);
        EXPECT_EQ(root()->is_leaf(), 1);
        EXPECT_EQ(made.size(), 1u);
    }
}

TEST_F(layout_fixture, two_by_two_get_window_at_counts_rows_from_the_bottom)
{
    layout->set_rect({10, 20, 200, 100});
    layout->set_grid(2, 2);
    // Placement: top-left made[0], bottom-left made[1], top-right made[2], bottom-right made[3].
    EXPECT_EQ(window_at(0, 0), made[1].get());
    EXPECT_EQ(window_at(0, 1), made[3].get());
    EXPECT_EQ(window_at(1, 0), made[0].get());
    EXPECT_EQ(window_at(1, 1), made[2].get());
    // With rect x 10, y 20 and size 200 by 100, the right column starts at 10 + 100 = 110, the top
    // row at y 20 and the bottom row at 20 + 50 = 70.
    EXPECT_EQ(made[2]->rect.x, 110);
    EXPECT_EQ(made[2]->rect.y, 20);
    EXPECT_EQ(made[1]->rect.y, 70);
    // Turning an inner division keeps the grid; splitting a leaf clears it.
    root()->split(1, 0.5, 1);
    EXPECT_NE(window_at(0, 0), nullptr);
    root()->split(0, 0.5, 1);
    std::shared_ptr<view_layout_node> leaf;
    // get_node leads from a window back to its leaf in the tree.
    made[3]->get_node(leaf);
    leaf->split(1, 0.5, 1);
    EXPECT_EQ(window_at(0, 0), nullptr);
}

TEST_F(layout_fixture, removal_announces_first_parks_the_window_and_the_sibling_fills_the_area)
{
    layout->set_rect({0, 0, 200, 100});
    layout->activate_first_leaf(1);
    const auto n = root();
    n->split(1, 0.5, 1);
    const auto c0 = child(n, 0);
    auto* kept = window_of(child(n, 1));
    app->events.clear();

    c0->remove(1);

    ASSERT_GE(layout_events().size(), 1u);
    // The first event after the removal is 3001, naming the removed node.
    EXPECT_EQ(layout_events().front(), (std::pair<int, std::intptr_t>{3001, id_of(c0)}));
    EXPECT_EQ(root()->is_leaf(), 1);
    // The sibling's window moves up to the root and spans the full width of 200.
    EXPECT_EQ(window_of(root()), kept);
    EXPECT_EQ(kept->rect.x, 0);
    EXPECT_EQ(kept->rect.width, 200);
    EXPECT_EQ(root()->is_active(), 1);
    // The removed window is hidden and released but not destroyed, which leaves it parked for
    // reuse.
    EXPECT_FALSE(made[0]->shown);
    EXPECT_EQ(made[0]->destroyed, 0);
    EXPECT_EQ(made[0]->released, 1);

    // The root stays.
    root()->remove(1);
    EXPECT_TRUE(root());

    // The parked window is reused by the next grid, before a new one is made
    // (it was parked first, so it comes first).
    const std::size_t count = made.size();
    layout->set_grid(1, 2);
    // made does not grow: the grid takes the parked window before asking the factory for a new
    // one.
    EXPECT_EQ(made.size(), count);
    EXPECT_EQ(window_at(0, 0), made[0].get());
    EXPECT_EQ(window_at(0, 1), kept);
}

TEST_F(layout_fixture, the_seventeenth_removal_destroys_the_window)
{
    layout->set_rect({0, 0, 400, 400});
    // Each pass splits the newest window's leaf, alternating the orientation, so 17 splits give 18
    // leaves and 18 windows.
    for (int i = 0; i < 17; ++i) {
        std::shared_ptr<view_layout_node> leaf;
        made.back()->get_node(leaf);
        leaf->split(i % 2, 0.5, 0);
    }
    ASSERT_EQ(made.size(), 18u);
    for (int i = 0; i < 17; ++i) {
        // Always remove the window made most recently still in the tree.
        auto* w = made[made.size() - 1 - static_cast<std::size_t>(i)].get();
        {
            std::shared_ptr<view_layout_node> node;
            w->get_node(node);
            ASSERT_TRUE(node);
            node->remove(0);
        }
        // The first 16 removed windows are parked and kept; the 17th is destroyed.
        EXPECT_EQ(w->destroyed, i < 16 ? 0 : 1) << i;
    }
}

TEST_F(layout_fixture, a_grid_keeps_at_most_sixteen_parked_windows_and_prefers_content)
{
    layout->set_rect({0, 0, 400, 400});
    layout->set_grid(5, 4); // 20 windows
    ASSERT_EQ(made.size(), 20u);
    made[7]->content = 1;
    // Shrinking to one cell: 20 - 1 reused = 19 windows leave the grid, and with room for 16, 19 -
    // 16 = 3 of them are destroyed.
    layout->set_grid(1, 1);
    // The cell with content is the one reused; 19 are parked, 3 destroyed.
    EXPECT_EQ(window_at(0, 0), made[7].get());
    int destroyed = 0;
    for (const auto& w : made)
        destroyed += w->destroyed;
    EXPECT_EQ(destroyed, 3);
    EXPECT_EQ(made[0]->destroyed, 1);
    EXPECT_EQ(made[7]->destroyed, 0);
}

TEST_F(layout_fixture, maximizing_a_leaf_hides_the_others_and_restoring_shows_them)
{
    layout->set_rect({0, 0, 200, 100});
    layout->set_grid(1, 2);
    const auto right = child(root(), 1);
    app->events.clear();

    // Maximizing the root does nothing and sends no event.
    layout->set_maximized_node(root(), 1);
    EXPECT_TRUE(layout_events().empty());

    // Maximizing the right leaf hides the left one, stretches the right one to the full 200, makes
    // it active and ends with a 3003 event naming it.
    layout->set_maximized_node(right, 1);
    EXPECT_FALSE(made[0]->shown);
    EXPECT_TRUE(made[1]->shown);
    EXPECT_EQ(made[1]->rect.width, 200);
    EXPECT_EQ(right->is_active(), 1);
    EXPECT_EQ(layout_events().back(), (std::pair<int, std::intptr_t>{3003, id_of(right)}));

    // Passing null restores the grid: both windows show again at 100 each, and 3003 carries 0.
    layout->set_maximized_node(nullptr, 1);
    EXPECT_TRUE(made[0]->shown);
    EXPECT_EQ(made[1]->rect.width, 100);
    EXPECT_EQ(layout_events().back(), (std::pair<int, std::intptr_t>{3003, 0}));
}

TEST_F(layout_fixture, own_view_types_apply_only_when_not_all_are_offered)
{
    auto a = std::make_shared<named_view_type>(L"A");
    manager->register_view_type(a, 1);
    ASSERT_NE(layout->get_view_types(), nullptr);
    EXPECT_EQ(layout->get_view_types()->size(), 1u);
    // By default the layout offers every registered type, so add_view_type refuses with 0; once
    // set_all_view_types(0) is called, its own list starts empty, a repeated add keeps a single
    // entry, and remove empties it again.
    EXPECT_EQ(layout->add_view_type(a), 0);
    layout->set_all_view_types(0);
    EXPECT_TRUE(layout->get_view_types()->empty());
    EXPECT_EQ(layout->add_view_type(a), 1);
    EXPECT_EQ(layout->add_view_type(a), 1);
    EXPECT_EQ(layout->get_view_types()->size(), 1u);
    EXPECT_EQ(layout->remove_view_type(a), 1);
    EXPECT_TRUE(layout->get_view_types()->empty());
}

TEST_F(layout_fixture, settings_and_the_current_tool_reach_every_container_of_every_cached_view)
{
    ASSERT_EQ(root()->split(1, 0.5, 0), 1);
    // Leaf 0: a shown view and a cached one; leaf 1: one view with two containers.
    std::vector<std::shared_ptr<testing::settings_container>> containers;
    auto support = std::make_shared<testing::tool_record_set>();
    auto zoom = std::make_shared<testing::named_tool>(L"IMGTOOL_ZOOM");
    support->records[L"VIEWER_PGT"] = zoom;
    // Three views in order: two on leaf 0 with one container each, then one on leaf 1 with two,
    // giving four containers.
    const std::vector<std::pair<int, int>> views_per_leaf{{0, 1}, {0, 1}, {1, 2}}; // (leaf, containers)
    for (const auto& [leaf, count] : views_per_leaf) {
        auto view = std::make_shared<testing::container_view>(app);
        for (int k = 0; k < count; ++k) {
            auto c = std::make_shared<testing::settings_container>(app);
            c->support = support;
            view->containers.push_back(c);
            containers.push_back(c);
        }
        window_of(child(root(), leaf))->views.push_back(view);
    }
    // A container without a record of that name keeps its tool.
    auto other_set = std::make_shared<testing::tool_record_set>();
    // The last container gets a record set that has no VIEWER_PGT entry.
    containers.back()->support = other_set;

    // Each setter takes two values, and every container logs both of them; the getters return the
    // first value.
    layout->set_show_rulers(0, 1);
    layout->set_show_dicom_info(0, 0);
    layout->set_show_annotations(1, 1);
    layout->set_show_overlays(0, 0);
    layout->set_current_tool_name(L"VIEWER_PGT");
    layout->apply_current_tool();

    EXPECT_EQ(layout->get_show_rulers(), 0);
    EXPECT_EQ(layout->get_show_dicom_info(), 0);
    EXPECT_EQ(layout->get_show_overlays(), 0);
    ASSERT_EQ(containers.size(), 4u);
    for (std::size_t i = 0; i < containers.size(); ++i) {
        std::vector<std::wstring> expected{L"rulers 0 1", L"info 0 0", L"annotations 1 1", L"overlays 0 0"};
        // Every container except the last logs tool 1 1; the last one, lacking the record, logs no
        // tool call and keeps a null tool.
        if (i + 1 < containers.size())
            expected.push_back(L"tool 1 1");
        EXPECT_EQ(containers[i]->calls, expected) << i;
    }
    // The tool applied is the zoom record found under the current tool name.
    EXPECT_EQ(containers[0]->tool, zoom);
    EXPECT_EQ(containers.back()->tool, nullptr);
}

} // namespace
} // namespace vemi::graphics
