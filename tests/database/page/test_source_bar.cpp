// The source bar on its real dialog, offscreen: the rows' heights and
// colours read back, the indicators and their zones, the tree following the
// node tree's events, the areas of the nodes and the refused drops.

#include "page_window_fixture.h"

#include "core/managers/node_area.h"
#include "database/page/database_area.h"
#include "database/page/database_page_type_source_bar_tree_item_mfc.h"
#include "database/page/dial_database_page_type_source_bar.h"
#include "database/page/odatabase_page_type_source_bar_wnd.h"
#include "db/items/records.h"
#include "gui/controls/gui_tree_box.h"
#include "gui/controls/gui_tree_box_list.h"
#include "platform/bitmap.h"
#include "platform/image_list.h"
#include "sources/folder/folder_node.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vemi::page_testing {
namespace {

using item_type = database_page_type_source_bar_tree_item_mfc;

// Drives the page's source bar offscreen and checks its rows' heights and painted pixels, its
// indicator zones and clicks, its updates on node events, its areas and its drag and drop of
// records. fake_area_wnd and fake_area count the destroy, show and disconnect calls the bar makes
// on a node's area. area_makers installs the global area_maker hook, which builds one fake_area
// per request and keeps them in order. selection_view gives an area a fixed record selection for
// the transfer checks. Each test builds a sample tree of two categories with one source under the
// second, opens a page, and reads back items, zones, a screen grab or the fakes' counters.
class fake_area_wnd : public wnd
{
public:
    using wnd::wnd;
    void destroy_window() override { ++destroyed; }
    void show(bool s, bool) override { shown = s; }
    void set_position(double, double, double, double) override {}
    int destroyed = 0;
    bool shown = false;
};

// Acts as both the node's area and its database area. The window is made at construction, so a
// test can still read destroyed and shown after the bar has dropped the area. The export, CD and
// open commands do nothing here.
class fake_area : public node_area, public database_area
{
public:
    explicit fake_area(std::shared_ptr<application> app) : window(std::make_shared<fake_area_wnd>(app)) {}
    std::shared_ptr<wnd> get_area_window() override { return window; }
    std::shared_ptr<database_session_wnd> get_session_window() override { return nullptr; }
    database_view_window* get_view_window() override { return view; }
    void disconnect() override { ++disconnects; }
    void export_selection(int) override {}
    void create_cd(int) override {}
    void open_selection(int) override {}
    std::shared_ptr<fake_area_wnd> window;
    int disconnects = 0;
    // Null until a test points it at a selection_view. While it is null the area offers no view.
    database_view_window* view = nullptr;
};

// A view window with a fixed selection at every level.
class selection_view : public database_view_window
{
public:
    // The level argument is ignored, so every level gives the same answer.
    bool has_selection(int) override { return !selection.empty(); }
    bool can_export(int) override { return false; }
    bool can_burn(int) override { return false; }
    bool can_open(int) override { return false; }
    // Appends rather than replaces, so whatever the caller already put in out stays in front.
    void get_selection(int, std::list<std::shared_ptr<db::item_base<wchar_t>>>& out) override
    {
        out.insert(out.end(), selection.begin(), selection.end());
    }
    void search_studies(int) override {}
    std::list<std::shared_ptr<db::item_base<wchar_t>>> selection;
};

struct area_makers
{
    std::vector<std::shared_ptr<fake_area>> made;
    area_makers()
    {
        // The hook captures this, so the object must outlive every request made while the hook is
        // installed. The destructor clears the hook for that reason.
        area_maker() = [this](const std::shared_ptr<application>& app, const std::shared_ptr<node>&,
                              const std::shared_ptr<base_wnd>& page) -> std::shared_ptr<node_area> {
            // Fails the test if an area is requested without a page window to put it on.
            EXPECT_TRUE(page) << "made over the page";
            auto a = std::make_shared<fake_area>(app);
            made.push_back(a);
            return a;
        };
    }
    ~area_makers() { area_maker() = nullptr; }
};

struct sample
{
    std::shared_ptr<page_application> app = make_application();
    std::shared_ptr<test_node_type> type = std::make_shared<test_node_type>(app);
    std::shared_ptr<node> first = add_category(*app, L"A first");
    std::shared_ptr<node> second = add_category(*app, L"B second");
    std::shared_ptr<test_node> source = add_source(*app, type, L"Source", second);
};

// Finds the node's row among the bar's items and casts it to the tree item type. It gives null
// when the node has no row.
item_type* item_of(odatabase_page_type_source_bar_wnd& bar, const std::shared_ptr<node>& n)
{
    return dynamic_cast<item_type*>(bar.find_item(n, nullptr));
}

// Counts the pixels of exactly rgb across the full width, for rows from top up to but not
// including bottom. It is called here only between lock and unlock.
int count_colour(const platform::bitmap& image, int top, int bottom, std::uint32_t rgb)
{
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < image.width(); ++x)
            n += pixel_rgb(image, x, y) == rgb ? 1 : 0;
    return n;
}

TEST(source_bar, rows_are_24_or_30_pixels_times_the_scale)
{
    struct case_t
    {
        double scale;
        int first, second, below;
    };
    // At scale 1.5 the values 24, 30 and 22 become 36, 45 and 33. The second category's row is
    // taller, and the source under it takes the 24-pixel base.
    for (const case_t c : {case_t{1.0, 24, 30, 24}, case_t{1.5, 36, 45, 36}}) {
        sample s;
        open_page p(s.app, c.scale, 1000);
        auto& bar = *p.page->get_source_bar();
        // items() holds only the two top-level categories, so the source is reached through
        // find_item.
        ASSERT_EQ(bar.items().size(), 2u);
        EXPECT_EQ(item_of(bar, s.first)->row_height(), c.first);
        EXPECT_EQ(item_of(bar, s.second)->row_height(), c.second);
        EXPECT_EQ(item_of(bar, s.source)->row_height(), c.below);
        EXPECT_EQ(bar.get_tree_box()->default_row_height, int(22 * c.scale));
    }
}

TEST(source_bar, rows_are_painted_in_the_page_colours)
{
    sample s;
    open_page p(s.app, 1.0, 1000);
    auto& bar = *p.page->get_source_bar();
    bar.select_items({}); // no selection strip over the rows
    gui_tree_box& tree = *bar.get_tree_box();
    ASSERT_TRUE(tree.body);
    // Pumps events for 50 ms so the offscreen body has painted before the grab.
    testing::pump_for(std::chrono::milliseconds(50));
    platform::bitmap shot = tree.body->grab_client();
    // At scale 1 the three rows stack to 24 + 30 + 24 = 78 pixels. The row tops used below are 0,
    // 24 and 54.
    ASSERT_GE(shot.height(), 24 + 30 + 24);
    // Writes the grab as a PNG under the build directory. The checks read the copy in memory.
    shot.save(std::filesystem::path(VEMI_BINARY_DIR) / "source_bar_rows.png", platform::image_file_type::png);
    ASSERT_TRUE(shot.lock());
    // Every colour sample is taken three pixels in from the right edge.
    const int right = shot.width() - 3;
    // The first category: a 2-pixel grey band above its black part.
    EXPECT_EQ(pixel_rgb(shot, right, 0), 0x3C3C3Cu);
    EXPECT_EQ(pixel_rgb(shot, right, 2), 0x000000u);
    // The second: 8 pixels of grey, then black.
    EXPECT_EQ(pixel_rgb(shot, right, 24 + 7), 0x3C3C3Cu);
    EXPECT_EQ(pixel_rgb(shot, right, 24 + 8), 0x000000u);
    EXPECT_EQ(pixel_rgb(shot, right, 24 + 29), 0x000000u);
    // A source below a category: grey over the whole row.
    EXPECT_EQ(pixel_rgb(shot, right, 54), 0x3C3C3Cu);
    EXPECT_EQ(pixel_rgb(shot, right, 54 + 23), 0x3C3C3Cu);
    // Category names in bold RGB(200, 200, 200) (solid strokes reach the
    // colour), source names in white in the dialog font.
    EXPECT_GT(count_colour(shot, 0, 24, 0xC8C8C8), 5);
    // There is no white in the first row, because category names use the grey text colour.
    EXPECT_EQ(count_colour(shot, 0, 24, 0xFFFFFF), 0);
    shot.unlock();
    EXPECT_EQ(tree.get_text_color(&tree, bar.find_item(s.source, nullptr), 0), platform::rgb(255, 255, 255));
    EXPECT_EQ(tree.get_text_color(&tree, bar.find_item(s.first, nullptr), 0), platform::rgb(200, 200, 200));
    // A category gets its own font, while get_font gives nothing for a source.
    EXPECT_TRUE(tree.get_font(&tree, bar.find_item(s.first, nullptr)));
    EXPECT_FALSE(tree.get_font(&tree, bar.find_item(s.source, nullptr)));
}

TEST(source_bar, indicators_are_drawn_only_at_the_nine_scales)
{
    for (const double scale : {1.0, 1.1}) {
        sample s;
        fake_progress_makers makers;
        open_page p(s.app, scale, 1000);
        auto& bar = *p.page->get_source_bar();
        p.page->start_import(s.source, L"", {});
        // 1 processed and 3 pending give the 25% text mentioned below.
        makers.made[0]->processed = 1;
        makers.made[0]->pending = 3;
        auto* d = dynamic_cast<dial_database_page_type_source_bar*>(bar.get_dialog());
        ASSERT_TRUE(d);
        // The dialog has a bitmap for kind 1 at scale 1.0 and none at 1.1.
        EXPECT_EQ(d->indicator_bitmap(1) != nullptr, scale == 1.0);
        // The zones are read only after a forced refresh, invalidate and 80 ms of pumped events.
        bar.get_tree_box()->refresh();
        bar.get_tree_box()->body->invalidate(true);
        testing::pump_for(std::chrono::milliseconds(80));
        // zones is indexed by operation kind, and entry 1 holds the import indicator's horizontal
        // span.
        const indicator_zone zone = item_of(bar, s.source)->zones[1];
        if (scale == 1.0) {
            EXPECT_GT(zone.right - zone.left, 0);
            // The text "25%" ends 5 pixels inside the row; the image lies left of it.
            EXPECT_LT(zone.right, bar.get_tree_box()->body->client_rect().width() - 5);
        } else {
            // At 1.1 no image is drawn, so kind 1's zone keeps zero width.
            EXPECT_EQ(zone.right - zone.left, 0);
        }
        // A kind with nothing running keeps a zero zone.
        EXPECT_EQ(item_of(bar, s.source)->zones[2].right, 0) << "no export runs";
    }
}

TEST(source_bar, a_click_hits_a_zone_including_both_edges)
{
    sample s;
    fake_progress_makers makers;
    open_page p(s.app, 1.0, 1000);
    auto& bar = *p.page->get_source_bar();
    item_type* item = item_of(bar, s.source);
    // All zones are cleared first, so only the two set below can be hit.
    item->zones = {};
    item->zones[1] = {100, 0, 116, 24};
    item->zones[3] = {80, 0, 80, 24}; // zero width: never
    // Hits include both edges: 100 and 116 hit kind 1, while 99 and 117 miss. The zero-width zone
    // at 80 misses even at its own coordinate, and -1 means no indicator was hit.
    for (const auto& [x, kind] : std::vector<std::pair<int, int>>{{100, 1}, {116, 1}, {108, 1}, {99, -1}, {117, -1},
                                                                   {80, -1}})
        EXPECT_EQ(odatabase_page_type_source_bar_wnd::indicator_at(item, x), kind) << x;
    p.page->start_import(s.source, L"", {});
    // With an import running, a click at the zone's right edge shows its window and counts as
    // handled. x = 50 lies in no zone and is not handled.
    EXPECT_TRUE(bar.click_row(item, 116));
    EXPECT_EQ(makers.made[0]->shown, 1);
    EXPECT_FALSE(bar.click_row(item, 50));
}

TEST(source_bar, follows_the_node_tree_and_keeps_the_areas)
{
    sample s;
    area_makers areas;
    open_page p(s.app, 1.0, 1000);
    auto& bar = *p.page->get_source_bar();
    // Right after opening, one area exists and the source's node holds it.
    ASSERT_EQ(areas.made.size(), 1u) << "one area per node with a connection";
    EXPECT_EQ(s.source->get_area(), areas.made[0]);

    // A node attached below the source appears, with an area.
    auto child = add_source(*s.app, s.type, L"Child", s.source);
    // Attaching a child below the source gives it a row and a second area, and the application
    // records code 2554 once.
    ASSERT_TRUE(bar.find_item(child, nullptr));
    EXPECT_EQ(areas.made.size(), 2u);
    EXPECT_EQ(s.app->count(2554), 1);
    // A node attached below a node without an item is ignored.
    auto stray_parent = std::make_shared<test_node>(s.app, s.type, L"Stray", nullptr);
    // Stray has no parent and so no row, and its child must not get a row either.
    auto hidden = add_source(*s.app, s.type, L"Hidden", stray_parent);
    EXPECT_FALSE(bar.find_item(hidden, nullptr));

    // Removing the category removes its items and destroys its areas.
    s.second->set_parent(nullptr, 1);
    // Detaching the second category removes its subtree's rows and destroys both areas' windows.
    // It also clears the source's area and records code 2555 once.
    EXPECT_FALSE(bar.find_item(s.source, nullptr));
    EXPECT_FALSE(bar.find_item(child, nullptr));
    EXPECT_EQ(areas.made[0]->window->destroyed, 1);
    EXPECT_EQ(areas.made[1]->window->destroyed, 1);
    EXPECT_FALSE(s.source->get_area());
    EXPECT_EQ(s.app->count(2555), 1);
    // The last item goes.
    s.first->set_parent(nullptr, 1);
    // Detaching the other category empties the bar and records 2555 a second time.
    EXPECT_TRUE(bar.items().empty());
    EXPECT_EQ(s.app->count(2555), 2);
    // A node without an item: nothing happens.
    s.app->broadcast(2550, reinterpret_cast<std::intptr_t>(hidden.get()), 0);
    // Broadcasting 2550 for a node without a row leaves the 2555 count at two.
    EXPECT_EQ(s.app->count(2555), 2);
}

TEST(source_bar, selecting_a_row_selects_the_source_and_shows_its_area)
{
    sample s;
    area_makers areas;
    open_page p(s.app, 1.0, 1000);
    auto& bar = *p.page->get_source_bar();
    // The change handler is called right after select_items. The test then expects the page's
    // current source to be the node and its area window to be shown.
    bar.select_items({bar.find_item(s.source, nullptr)});
    bar.on_selection_changed();
    EXPECT_EQ(p.page->get_current_source(), s.source);
    EXPECT_TRUE(areas.made[0]->window->shown);
    // The session indicator's click disconnects a source with a session test.
    s.source->session_test = 1;
    // With session_test set, activating kind 0 calls the area's disconnect once.
    p.page->activate_operation(s.source, 0);
    EXPECT_EQ(areas.made[0]->disconnects, 1);
}

TEST(source_bar, a_folder_source_refuses_drops)
{
    sample s;
    auto folder_type = std::make_shared<folder_node_type>(s.app);
    auto conn = std::make_shared<named_connection>(s.app, L"/data/images");
    auto folder = folder_type->create_node(L"", L"/data/images", L"", conn);
    // The real folder node is attached under the first category before the page opens, so it gets
    // the row right below that category.
    folder->set_parent(s.first, 1);
    open_page p(s.app, 1.0, 1000);
    auto patient = db::patient_base::create();
    std::list<std::shared_ptr<db::item_base<wchar_t>>> records{patient};
    // The folder refuses records as well as an empty list, and drop_on_source reports nothing
    // dropped.
    EXPECT_FALSE(p.page->can_drop_on_source(folder, records));
    EXPECT_FALSE(p.page->can_drop_on_source(folder, {}));
    EXPECT_FALSE(p.page->drop_on_source(folder, {}));
    // Through the application's handler: over the folder's row nothing is taken.
    ASSERT_EQ(s.app->drop_handlers.size(), 1u);
    // The page registers exactly one drop handler with the application.
    auto& bar = *p.page->get_source_bar();
    auto* body = bar.get_tree_box()->body.get();
    // y = 34 lies 10 pixels into the row after the first category's 24-pixel row, and the next
    // line confirms that row is the folder's.
    const platform::point row = body->client_to_screen({20, 24 + 10}); // below "A first"
    ASSERT_EQ(bar.get_item_node(body->item_of(body->hit_test(20, 24 + 10))), folder);
    const auto& [callback, data] = s.app->drop_handlers.front();
    // The callback takes the body's handle, screen coordinates, the records and the registered
    // data. A last argument of 0 means a move, and a result of 0 means the records are not taken.
    EXPECT_EQ(callback(*s.app, body->handle(), row.x, row.y, nullptr, &records, data, 0), 0);
    // drop_row -1 means no row is highlighted.
    EXPECT_EQ(body->drop_row, -1);
}

TEST(source_bar, a_row_that_takes_the_records_is_highlighted_and_receives_the_drop)
{
    sample s;
    fake_progress_makers makers;
    auto target = add_source(*s.app, s.type, L"Target", s.first);
    target->accepts_drops = 1;
    open_page p(s.app, 1.0, 1000);
    auto& bar = *p.page->get_source_bar();
    // The dragged records come from the current source, so the transfer later starts from it.
    p.page->select_source(s.source);
    auto* body = bar.get_tree_box()->body.get();
    int target_row = -1;
    // Scans every row for the target's index, and the last match wins.
    for (int row = 0; row < body->row_count(); ++row)
        if (bar.get_item_node(body->item_of(row)) == target)
            target_row = row;
    ASSERT_GE(target_row, 0);
    const platform::rect r = body->row_rect(target_row);
    // The point is 60 pixels in from the row's left edge, at its vertical middle, turned into
    // screen coordinates for the callback.
    const platform::point over = body->client_to_screen({r.left + 60, (r.top + r.bottom) / 2});

    // A drag image is showing: it hides while the rows redraw and comes back.
    platform::image_list images(8, 8);
    // An 8 by 8 drag image is begun and entered, so the test can check that it is showing again
    // after the highlight redraws the rows.
    platform::bitmap strip(8, 8, platform::pixel_format::bgra32_premultiplied);
    ASSERT_GE(images.add(strip), 0);
    ASSERT_TRUE(images.begin_drag(0, {0, 0}));
    ASSERT_TRUE(platform::image_list::drag_enter({5, 5}));

    auto patient = db::patient_base::create();
    std::list<std::shared_ptr<db::item_base<wchar_t>>> records{patient};
    const auto& [callback, data] = s.app->drop_handlers.front();
    // A move (0) over an accepting row returns 1 and marks that row, but makes no progress window.
    EXPECT_EQ(callback(*s.app, body->handle(), over.x, over.y, nullptr, &records, data, 0), 1);
    EXPECT_EQ(body->drop_row, target_row);
    EXPECT_GT(platform::image_list::drag_image_rect().width(), 0) << "shown again";
    EXPECT_TRUE(makers.made.empty()) << "moving drops nothing";
    // A drop (1) at the same point clears the mark and starts one transfer from the current source
    // to the target.
    EXPECT_EQ(callback(*s.app, body->handle(), over.x, over.y, nullptr, &records, data, 1), 1);
    EXPECT_EQ(body->drop_row, -1);
    ASSERT_EQ(makers.made.size(), 1u);
    EXPECT_EQ(makers.made[0]->source, s.source);
    EXPECT_EQ(makers.made[0]->target, target);
    // Ends the drag begun above.
    images.end_drag();
}

TEST(source_bar, transfer_targets_of_the_views_selection)
{
    sample s;
    area_makers areas;
    auto target = add_source(*s.app, s.type, L"Target", s.first);
    target->accepts_drops = 1;
    auto refusing = add_source(*s.app, s.type, L"Refusing", s.first);
    open_page p(s.app, 1.0, 1000);
    p.page->select_source(s.source);
    // select_source made the source's area through area_makers, and the cast reaches that fake to
    // attach a view.
    auto* area = dynamic_cast<fake_area*>(s.source->get_area().get());
    ASSERT_TRUE(area);
    selection_view view;
    area->view = &view;
    database_view_page& page = *p.page;
    // can_transfer needs a view with a selection and a target that accepts drops. A null target or
    // a null view gives false.
    EXPECT_FALSE(page.can_transfer(target)) << "nothing selected";
    view.selection.push_back(db::patient_base::create());
    EXPECT_TRUE(page.can_transfer(target));
    EXPECT_FALSE(page.can_transfer(refusing));
    EXPECT_FALSE(page.can_transfer(nullptr));
    area->view = nullptr;
    EXPECT_FALSE(page.can_transfer(target)) << "no view shown";
}

} // namespace
} // namespace vemi::page_testing
