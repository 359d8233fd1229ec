// Applying a hanging protocol over the monitor windows with viewer pages:
// the choice of the layout, the monitor descriptions, the cells' views and
// viewports, propagation and synchronization, and the refresh of the
// current container, as one table of cases over fakes.

#include "series_state_fakes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vemi::series_testing {
namespace {

using protocol_ptr = std::shared_ptr<db::hanging_protocol_base<wchar_t>>;
using layout_ptr = std::shared_ptr<db::hp_layout_base<wchar_t>>;
using monitor_ptr = std::shared_ptr<db::hp_monitor_base<wchar_t>>;

// Fixture for one application of a hanging protocol: a viewer world, the view types "VT_A" and
// "VT_B", an opened study and protocol "P1". A case's setup edits these members, apply() runs the
// call under test, and the check reads the monitors, cells and logs afterwards. Each case builds a
// fresh instance, so nothing carries over between cases.
struct hp_world
{
    viewer_world world;
    // The checks expect this first type in cell (0, 0) when that cell has no viewport, and in
    // every cell the temporary protocol fills.
    std::shared_ptr<number_view_type> first = world.add_view_type(L"VT_A");
    std::shared_ptr<number_view_type> second = world.add_view_type(L"VT_B");
    std::shared_ptr<opened_study> study = opened_study::create();
    // A case may swap this for another protocol before apply(), as the temporary-protocol case
    // does. Layouts must then be added to whichever protocol apply() receives.
    protocol_ptr protocol = db::ohanging_protocol_base_1_0_0_0<wchar_t>::create(L"HP", L"1.0.0.0", L"P1", L"One");
    // What apply_hanging_protocol is given.
    layout_ptr requested;
    // Handed unchanged to every viewport the call applies. The logs show it as "flag 1" by default
    // and as "flag 7" in the case that changes it.
    int flag = 1;

    // Layouts are appended in call order. With no usable requested layout, the checks expect the
    // first active one in that order to win; active = 0 adds one that is passed over.
    layout_ptr add_layout(const wchar_t* name, int active = 1)
    {
        auto l = protocol->create_layout(name);
        l->set_active(active);
        protocol->add_layout(l);
        return l;
    }
    // The viewport shares its type's log. Applying viewport 11 of "VT_A" therefore shows up as
    // "apply 11 flag 1 study" in first->log.
    std::shared_ptr<number_viewport> viewport(const std::shared_ptr<number_view_type>& type, int number)
    {
        auto v = std::make_shared<number_viewport>();
        v->type_name = type->id;
        v->number = number;
        v->log = type->log;
        return v;
    }
    // A viewport read while its type was unknown: the raw int32.
    std::shared_ptr<db::hp_viewport_base<wchar_t>> raw_viewport(const std::wstring& type_name, int number)
    {
        // The blob holds exactly the four bytes of the number, and seek_read(0) rewinds so read()
        // takes them from the start with the size 4 it is given. The type name is assigned
        // afterwards, so the case decides whether it names a registered type ("VT_B") or not
        // ("VT_GONE").
        auto data = core::blob::create();
        data->write_int32(number);
        data->seek_read(0);
        auto raw = std::make_shared<db::hp_unknown_viewport_base<wchar_t>>();
        EXPECT_TRUE(raw->read(*data, 4, -1));
        raw->type_name = type_name;
        return raw;
    }
    // A description of rows x columns with the bars given.
    static monitor_ptr describe(const layout_ptr& l, int count, int index, int rows, int columns, int toolbar = 1,
                                int info_box = 1, int history = 1)
    {
        // get_monitor(count, index) gives the description of monitor index when count monitors are
        // in use. For example, describe(l, 2, 1, 1, 3) describes the second of two monitors as one
        // row of three cells. Repeated calls with the same count and index reach the same
        // description. Each bar value reappears as the first number of the page window's
        // "toolbar", "info box" or "history" call.
        auto m = l->get_monitor(count, index);
        m->set_rows(rows);
        m->set_columns(columns);
        m->set_show_toolbar(toolbar);
        m->set_show_inspector(info_box);
        m->set_show_history(history);
        return m;
    }
    // requested stays null unless a case sets it. The study and flag are read at call time, so a
    // setup may reset or change them first.
    void apply() { world.type->apply_hanging_protocol(protocol, requested, study, flag); }
    // A synchronization item "VT_A" in mode 3 that every view of the first
    // type made from now on joins.
    std::shared_ptr<graphics::container_synchro_item> synchro_item()
    {
        // The prepare hook runs for each first-type view created afterwards, so the item must
        // exist before apply() fills the cells. Mode 3 is a starting value: a group without a mode
        // leaves it, and groups with a mode overwrite it.
        auto item = std::make_shared<graphics::container_synchro_item>(world.app, L"VT_A");
        item->set_mode(3);
        first->prepare = [item](recording_view& v) { v.container->synchro = item; };
        return item;
    }
    // The synchronizations of the first type's viewports, in order.
    std::vector<std::wstring> synchronizations() const
    {
        // rfind(prefix, 0) == 0 is a prefix test. Only entries beginning with "sync" are kept, and
        // the "apply ..." entries of the same log are dropped.
        std::vector<std::wstring> out;
        for (const auto& entry : *first->log)
            if (entry.rfind(L"sync", 0) == 0)
                out.push_back(entry);
        return out;
    }

    std::shared_ptr<recording_cell> cell(std::size_t monitor, int row, int column)
    {
        return world.cell(monitor, row, column);
    }
    // The view type id each cell of the monitor shows ("-" for none), row 0
    // (the lowest) first.
    std::vector<std::wstring> cell_types(std::size_t monitor)
    {
        // Cells are listed row by row, left to right within a row. A 2 x 1 grid gives {row 0, row
        // 1}, which is bottom first and then top.
        std::vector<std::wstring> out;
        int rows = 0, columns = 0;
        world.monitors[monitor].layout->get_grid(rows, columns);
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < columns; ++j) {
                std::shared_ptr<graphics::view_type> t;
                // A cell with no view type leaves t empty and contributes "-".
                cell(monitor, i, j)->get_view_type(t, 0);
                std::wstring id = L"-";
                if (t)
                    t->get_id(id);
                out.push_back(id);
            }
        return out;
    }
    std::pair<int, int> grid(std::size_t monitor)
    {
        int rows = 0, columns = 0;
        world.monitors[monitor].layout->get_grid(rows, columns);
        return {rows, columns};
    }
    std::shared_ptr<recording_view> view_at(std::size_t monitor, int row, int column)
    {
        // Null when the cell shows nothing or shows a view that is not a recording_view.
        return std::dynamic_pointer_cast<recording_view>(cell(monitor, row, column)->current);
    }
    // Makes cell (0, 0) of monitor 0 active with a view of the first type.
    std::shared_ptr<recording_view> active_view()
    {
        // The view is placed before its node is made active, so the first case's refresh check
        // finds a container to read.
        const auto c = cell(0, 0, 0);
        const auto v = world.view_in(c, first);
        std::shared_ptr<graphics::view_layout_node> node;
        c->get_node(node);
        world.monitors[0].layout->set_active_node(node, 0);
        return v;
    }
};

// setup runs before apply() and check after it, both on the same hp_world. name labels any failure
// through SCOPED_TRACE.
struct hp_case
{
    const char* name;
    std::function<void(hp_world&)> setup;
    std::function<void(hp_world&)> check;
};

std::vector<hp_case> hp_cases()
{
    return {
        {"only inactive layouts: nothing filled, no current layout, the current container refreshed",
         [](hp_world& w) {
             w.world.add_monitor(0);
             // Monitor 0 becomes the current one. The check expects its active container to be
             // refreshed once, even though no layout is used.
             w.world.config->current = w.world.monitors[0].monitor;
             w.add_layout(L"off", 0);
             w.active_view();
         },
         [](hp_world& w) {
             std::shared_ptr<db::hanging_protocol_base<wchar_t>> p;
             layout_ptr l;
             // The protocol is recorded as current even though no layout was chosen.
             w.world.type->get_current_hanging_protocol(p, l);
             EXPECT_EQ(p, w.protocol);
             EXPECT_FALSE(l);
             EXPECT_TRUE(w.world.monitors[0].page_window->calls.empty());
             EXPECT_TRUE(w.first->log->empty());
             EXPECT_EQ(w.view_at(0, 0, 0)->container->refreshed, 1);
         }},
        {"a requested layout of another protocol is ignored for the first active one",
         [](hp_world& w) {
             w.world.add_monitor(0);
             w.add_layout(L"off", 0);
             // "used" is the first active layout. "later" is also active but comes after it, so
             // choosing it would fail the 1 x 2 grid check.
             const auto used = w.add_layout(L"used");
             w.describe(used, 1, 0, 1, 2);
             w.add_layout(L"later");
             // A second protocol, "P2", owns the requested layout. apply() must fall back to this
             // protocol's own layouts.
             auto other = db::ohanging_protocol_base_1_0_0_0<wchar_t>::create(L"HP", L"1.0.0.0", L"P2", L"Two");
             w.requested = other->create_layout(L"foreign");
             other->add_layout(w.requested);
         },
         [](hp_world& w) {
             std::shared_ptr<db::hanging_protocol_base<wchar_t>> p;
             layout_ptr l;
             w.world.type->get_current_hanging_protocol(p, l);
             ASSERT_TRUE(l);
             EXPECT_EQ(l->get_name(), L"used");
             EXPECT_EQ(w.grid(0), std::make_pair(1, 2));
         }},
        {"a requested layout of the protocol is used even when inactive",
         [](hp_world& w) {
             w.world.add_monitor(0);
             w.add_layout(L"first");
             // This layout is requested and belongs to the protocol, so its 3 x 1 grid wins over
             // the active "first" layout despite being inactive.
             w.requested = w.add_layout(L"asked", 0);
             w.describe(w.requested, 1, 0, 3, 1);
         },
         [](hp_world& w) {
             EXPECT_EQ(w.grid(0), std::make_pair(3, 1));
             EXPECT_EQ(w.world.type->get_monitor_count(), 1);
         }},
        {"the temporary protocol: every viewer monitor shows its bars and one cell of the first type",
         [](hp_world& w) {
             w.world.add_monitor(0);
             // Monitor 1 is set up showing its database page, and monitor 2 without a viewer page
             // window. Only the first two count as viewer monitors, as the count of 2 shows.
             w.world.add_monitor(1, true, true);
             w.world.add_monitor(2, false);
             // Every bar starts hidden, so the "1" values in the window calls show the temporary
             // layout turning them on.
             for (auto& m : w.world.monitors)
                 if (m.page_window)
                     m.page_window->toolbar = m.page_window->info_box = m.page_window->history = 0;
             // Protocol "TMP" with a single layout "tmp" that has no monitor descriptions at all.
             w.protocol = db::ohanging_protocol_base_1_0_0_0<wchar_t>::create(L"HP", L"1.0.0.0", L"TMP", L"tmp");
             w.protocol->add_layout(w.protocol->create_layout(L"tmp"));
         },
         [](hp_world& w) {
             EXPECT_EQ(w.world.type->get_monitor_count(), 2);
             for (std::size_t m : {0u, 1u}) {
                 EXPECT_EQ(w.world.monitors[m].page_window->calls,
                           (std::vector<std::wstring>{L"toolbar 1 1", L"info box 1 1", L"history 1 1"}))
                     << m;
                 EXPECT_EQ(w.grid(m), std::make_pair(1, 1)) << m;
                 EXPECT_EQ(w.cell_types(m), std::vector<std::wstring>{L"VT_A"}) << m;
             }
             // The monitor that showed its database page shows its viewer page.
             EXPECT_EQ(w.world.monitors[1].window->shown_pages, std::vector<std::wstring>{L"VIEWER 0"});
             EXPECT_TRUE(w.world.monitors[0].window->shown_pages.empty());
             // One "apply 0" per viewer monitor: each single cell gets a first-type viewport
             // numbered 0.
             EXPECT_EQ(*w.first->log, (std::vector<std::wstring>{L"apply 0 flag 1 study", L"apply 0 flag 1 study"}));
         }},
        {"a monitor whose label is not below the count keeps what it shows",
         [](hp_world& w) {
             w.world.add_monitor(0);
             // Monitors are labelled 0 and 2 with a count of 2. Label 0 is filled with the 2 x 2
             // description. Label 2 is not below 2, so the 1 x 3 description of index 1 goes
             // unused and that monitor keeps its 1 x 1 grid.
             w.world.add_monitor(2);
             const auto l = w.add_layout(L"two");
             w.describe(l, 2, 0, 2, 2);
             w.describe(l, 2, 1, 1, 3);
         },
         [](hp_world& w) {
             EXPECT_EQ(w.world.type->get_monitor_count(), 2);
             EXPECT_EQ(w.grid(0), std::make_pair(2, 2));
             EXPECT_EQ(w.grid(1), std::make_pair(1, 1));
             EXPECT_TRUE(w.world.monitors[1].page_window->calls.empty());
         }},
        {"nine viewer monitors: none is filled",
         [](hp_world& w) {
             // Nine monitors and a layout without descriptions. The check expects no page-window
             // call and no viewport applied, while the count still reports 9.
             for (int i = 0; i < 9; ++i)
                 w.world.add_monitor(i);
             w.add_layout(L"any");
         },
         [](hp_world& w) {
             EXPECT_EQ(w.world.type->get_monitor_count(), 9);
             for (const auto& m : w.world.monitors)
                 EXPECT_TRUE(m.page_window->calls.empty());
             EXPECT_TRUE(w.first->log->empty());
         }},
        {"the description's rows are taken bottom up; the bars follow the description",
         [](hp_world& w) {
             w.world.add_monitor(0);
             const auto l = w.add_layout(L"rows");
             // Toolbar 0, info box 1, history 0. Each bar differs from its neighbour, so swapped
             // bars would show in the calls.
             const auto d = w.describe(l, 1, 0, 2, 1, 0, 1, 0);
             d->set_viewport(0, 0, w.viewport(w.second, 10)); // the top row
             d->set_viewport(1, 0, w.viewport(w.first, 11));  // the bottom row
         },
         [](hp_world& w) {
             EXPECT_EQ(w.world.monitors[0].page_window->calls,
                       (std::vector<std::wstring>{L"toolbar 0 1", L"info box 1 0", L"history 0 1"}));
             // Row 0 is the bottom. The "VT_A" viewport set on description row 1 lands in cell row
             // 0, which is listed first.
             EXPECT_EQ(w.cell_types(0), (std::vector<std::wstring>{L"VT_A", L"VT_B"}));
             EXPECT_EQ(*w.first->log, std::vector<std::wstring>{L"apply 11 flag 1 study"});
             EXPECT_EQ(*w.second->log, std::vector<std::wstring>{L"apply 10 flag 1 study"});
         }},
        {"an empty cell (0, 0) gets the first type's viewport; other empty cells stay empty",
         [](hp_world& w) {
             w.world.add_monitor(0);
             const auto l = w.add_layout(L"gaps");
             // One row of three cells, with only the middle cell described.
             const auto d = w.describe(l, 1, 0, 1, 3);
             d->set_viewport(0, 1, w.viewport(w.second, 20));
         },
         [](hp_world& w) {
             // (The layout itself gives new cells the first type's view.)
             EXPECT_EQ(w.cell_types(0), (std::vector<std::wstring>{L"VT_A", L"VT_B", L"VT_A"}));
             // Only cell (0, 0) had a viewport applied.
             EXPECT_EQ(*w.first->log, std::vector<std::wstring>{L"apply 0 flag 1 study"});
             EXPECT_EQ(*w.second->log, std::vector<std::wstring>{L"apply 20 flag 1 study"});
             // The made viewport is not stored in the protocol.
             EXPECT_FALSE(w.protocol->get_layouts()[0]->get_monitor(1, 0)->get_viewport(0, 0));
         }},
        {"a raw viewport is converted, stored in its place and applied",
         [](hp_world& w) {
             w.world.add_monitor(0);
             const auto l = w.add_layout(L"raw");
             // Both calls reach the same monitor description. Cell (0, 1) gets a raw viewport of
             // the registered "VT_B" type, and cell (0, 0) one of an unregistered type.
             w.describe(l, 1, 0, 1, 2)->set_viewport(0, 1, w.raw_viewport(L"VT_B", 33));
             w.describe(l, 1, 0, 1, 2)->set_viewport(0, 0, w.raw_viewport(L"VT_GONE", 34));
         },
         [](hp_world& w) {
             const auto d = w.protocol->get_layouts()[0]->get_monitor(1, 0);
             // The stored object is now a number_viewport built from the raw bytes: the int32 33
             // became its number.
             const auto converted = std::dynamic_pointer_cast<number_viewport>(d->get_viewport(0, 1));
             ASSERT_TRUE(converted);
             EXPECT_EQ(converted->number, 33);
             EXPECT_EQ(converted->type_name, L"VT_B");
             // A type still unknown stays raw and is not applied.
             EXPECT_TRUE(std::dynamic_pointer_cast<db::hp_unknown_viewport_base<wchar_t>>(d->get_viewport(0, 0)));
             EXPECT_EQ(*w.second->log, std::vector<std::wstring>{L"apply 33 flag 1 study"});
             // Cell (0, 0) shows no view. A raw viewport left unconverted there is not replaced by
             // a first-type viewport, unlike the empty cell (0, 0) of the previous case.
             EXPECT_EQ(w.cell_types(0), (std::vector<std::wstring>{L"-", L"VT_B"}));
         }},
        {"no study: the layout is chosen but no monitor is filled",
         [](hp_world& w) {
             w.world.add_monitor(0);
             w.add_layout(L"any");
             // apply() receives a null study.
             w.study.reset();
         },
         [](hp_world& w) {
             std::shared_ptr<db::hanging_protocol_base<wchar_t>> p;
             layout_ptr l;
             w.world.type->get_current_hanging_protocol(p, l);
             EXPECT_TRUE(l);
             EXPECT_TRUE(w.world.monitors[0].page_window->calls.empty());
         }},
        {"a cell showing another type changes type; the flag reaches the viewport",
         [](hp_world& w) {
             w.world.add_monitor(0);
             // Cell (0, 0) already shows a first-type view before the description asks for "VT_B".
             w.world.view_in(w.cell(0, 0, 0), w.first);
             w.describe(w.add_layout(L"b"), 1, 0, 1, 1)->set_viewport(0, 0, w.viewport(w.second, 5));
             w.flag = 7;
         },
         [](hp_world& w) {
             // The cell's type was changed exactly once.
             EXPECT_EQ(w.cell(0, 0, 0)->set_types.size(), 1u);
             EXPECT_EQ(w.cell_types(0), std::vector<std::wstring>{L"VT_B"});
             EXPECT_EQ(*w.second->log, std::vector<std::wstring>{L"apply 5 flag 7 study"});
         }},
    };
}

TEST(apply_hanging_protocol, cases)
{
    // Cases run one after another within one test. An ASSERT inside a check returns from that
    // lambda only, so the remaining cases still run.
    for (const hp_case& c : hp_cases()) {
        SCOPED_TRACE(c.name);
        hp_world w;
        c.setup(w);
        w.apply();
        c.check(w);
    }
}

// Synchronization groups by mode: the items' mode and option, and the
// passes the group's viewports are synchronized with.
struct sync_case
{
    // The group's mode as given to set_sync_setting. log holds the "sync" entries expected in
    // order, and item_mode is the mode the item must end with.
    int mode;
    std::vector<std::wstring> log;
    int item_mode;
};

TEST(apply_hanging_protocol, synchronization_groups_by_mode)
{
    // Modes 2 and 4 synchronize both viewports twice, pass 0 and then pass 1, in cell order within
    // each pass. Modes 1 and 3 synchronize each viewport once with pass -1. In every row,
    // item_mode equals the group's mode.
    const std::vector<sync_case> cases = {
        {2, {L"sync 1 pass 0", L"sync 2 pass 0", L"sync 1 pass 1", L"sync 2 pass 1"}, 2},
        {4, {L"sync 1 pass 0", L"sync 2 pass 0", L"sync 1 pass 1", L"sync 2 pass 1"}, 4},
        {1, {L"sync 1 pass -1", L"sync 2 pass -1"}, 1},
        {3, {L"sync 1 pass -1", L"sync 2 pass -1"}, 3},
    };
    for (const sync_case& c : cases) {
        SCOPED_TRACE(c.mode);
        hp_world w;
        w.world.add_monitor(0);
        // Made before apply(), so both first-type views that apply() creates join this item.
        const auto item = w.synchro_item();
        const auto l = w.add_layout(L"sync");
        const auto d = w.describe(l, 1, 0, 1, 2);
        d->set_viewport(0, 0, w.viewport(w.first, 1));
        d->set_viewport(0, 1, w.viewport(w.first, 2));
        // Group "VT_A" for one monitor, with the case's mode and option 1. The check expects the
        // item's option to be 1 afterwards.
        ASSERT_TRUE(l->set_sync_setting(L"VT_A", 1, c.mode, 1));
        w.apply();
        const auto syncs = w.synchronizations();
        EXPECT_EQ(syncs, c.log);
        EXPECT_EQ(item->get_option(), 1);
        EXPECT_EQ(item->get_mode(), c.item_mode);
    }
}

TEST(apply_hanging_protocol, a_group_without_a_mode_leaves_the_items_and_synchronizes_once)
{
    hp_world w;
    w.world.add_monitor(0);
    const auto item = w.synchro_item();
    const auto l = w.add_layout(L"sync");
    w.describe(l, 1, 0, 1, 1)->set_viewport(0, 0, w.viewport(w.first, 1));
    // The group is listed for one monitor with no mode.
    ASSERT_TRUE(l->set_sync_setting(L"VT_A", 1, -1, 0));
    // get_sync_setting returns the stored mode, here -1.
    ASSERT_EQ(l->get_sync_setting(L"VT_A", 1, nullptr), -1);
    w.apply();
    const auto syncs = w.synchronizations();
    EXPECT_EQ(syncs, std::vector<std::wstring>{L"sync 1 pass -1"});
    // The item keeps its starting mode 3 because the group has none.
    EXPECT_EQ(item->get_mode(), 3);
}

TEST(apply_hanging_protocol, propagation_values_set_the_properties_in_order)
{
    hp_world w;
    w.world.add_monitor(0);
    auto item = graphics::container_propagate_item::create(w.world.app, L"VT_A");
    // The hook captures item by reference. That is sound here because item lives until the end of
    // the test body, after apply() has run.
    w.first->prepare = [&](recording_view& v) { v.container->propagate = item; };
    const auto l = w.add_layout(L"propagation");
    const auto d = w.describe(l, 1, 0, 1, 2);
    d->set_viewport(0, 0, w.viewport(w.first, 1));
    d->set_viewport(0, 1, w.viewport(w.first, 2));
    // Three values for group "VT_A" over one monitor.
    ASSERT_TRUE(l->set_propagation(L"VT_A", 1, {0, 2, 4}));
    w.apply();
    std::vector<int> flags;
    // get_properties yields the eight properties in a fixed order, so their flags can be compared
    // position by position.
    for (const auto& p : item->get_properties())
        flags.push_back(p->flags);
    // POS, ROT, FOV take the three values; the rest keep their 17.
    EXPECT_EQ(flags, (std::vector<int>{0, 2, 4, 17, 17, 17, 17, 17}));
}

TEST(apply_hanging_protocol, the_application_open_reaches_it)
{
    hp_world w;
    w.world.add_monitor(0);
    w.describe(w.add_layout(L"open"), 1, 0, 2, 2);
    // Calls through the entity_page_opener base. The 2 x 2 grid shows that the generic open
    // reached the protocol's layout.
    entity_page_opener& opener = *w.world.type;
    opener.open_entities(w.protocol, nullptr, w.study, 1, {});
    EXPECT_EQ(w.grid(0), std::make_pair(2, 2));
}

TEST(apply_hanging_protocol, the_viewer_page_windows_in_monitor_order)
{
    hp_world w;
    w.world.add_monitor(0);
    // Monitor 1 has no viewer page window, so the list holds the windows of monitors 0 and 2 only,
    // in monitor order.
    w.world.add_monitor(1, false);
    w.world.add_monitor(2);
    oviewer_page_type::page_window_list windows;
    w.world.type->collect_viewer_page_windows(windows);
    EXPECT_EQ(windows, (oviewer_page_type::page_window_list{w.world.monitors[0].page_window,
                                                            w.world.monitors[2].page_window}));
}

} // namespace
} // namespace vemi::series_testing
