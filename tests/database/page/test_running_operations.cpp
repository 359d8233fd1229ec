// The page's running imports, transfers and exports: the 500 ms refresh
// timer, the indicators' applicability and progress texts, and the stops
// when a node leaves the tree.

#include "page_window_fixture.h"

#include <gtest/gtest.h>

namespace vemi::page_testing {
namespace {

// Tests how the page tracks the progress windows of imports, transfers and exports. The fake
// progress makers record each window in start order, so makers.made[i] is the i-th operation
// started, whatever its kind. Each test builds a fresh tree with sources A and B under Group and C
// under Other, then opens the page and starts operations. It then changes the fakes' counters or
// flags to steer what the page reads back. The refresh timer, the progress texts, whether each
// indicator kind applies to a node, and the cancels on broadcasts are all checked against those
// fake states.
struct tree
{
    std::shared_ptr<page_application> app = make_application();
    std::shared_ptr<test_node_type> type = std::make_shared<test_node_type>(app);
    std::shared_ptr<node> group = add_category(*app, L"Group");
    std::shared_ptr<test_node> a = add_source(*app, type, L"A", group);
    std::shared_ptr<test_node> b = add_source(*app, type, L"B", group);
    std::shared_ptr<node> other_group = add_category(*app, L"Other");
    std::shared_ptr<test_node> c = add_source(*app, type, L"C", other_group);
};

TEST(running_operations, the_refresh_timer_runs_only_while_a_window_runs)
{
    tree t;
    fake_progress_makers makers;
    open_page p(t.app, 1.0, 800);
    EXPECT_EQ(p.page->get_refresh_timer(), 0u);
    EXPECT_TRUE(p.page->is_idle());
    // The newest fake is the window this import made, and it holds the two paths the page handed
    // over.
    const auto w = p.page->start_import(t.a, L"s", {L"/x/1.dcm", L"/x/2.dcm"});
    ASSERT_TRUE(w);
    EXPECT_EQ(makers.made.back()->files.size(), 2u) << "the list is handed over";
    EXPECT_NE(p.page->get_refresh_timer(), 0u);
    EXPECT_TRUE(p.page->is_source_busy(t.a));
    EXPECT_FALSE(p.page->is_source_busy(t.b));
    // A refresh tick finds the fake still running and keeps the timer. Only a refresh tick that
    // finds nothing running kills it.
    p.page->on_timer(odatabase_page_type_wnd::refresh_timer_id);
    EXPECT_NE(p.page->get_refresh_timer(), 0u) << "still running";
    makers.made.back()->running = false;
    // The only window is marked finished, but a tick with an unrelated id must not trigger the
    // check.
    p.page->on_timer(5);
    EXPECT_NE(p.page->get_refresh_timer(), 0u) << "other ids are ignored";
    p.page->on_timer(odatabase_page_type_wnd::refresh_timer_id);
    EXPECT_EQ(p.page->get_refresh_timer(), 0u);
    // An export with no selection and default options still counts as a start, so the timer comes
    // back.
    ASSERT_TRUE(p.page->start_export(t.b, {}, export_options{}));
    EXPECT_NE(p.page->get_refresh_timer(), 0u) << "the next start starts it again";
}

TEST(running_operations, a_window_that_cannot_be_created_is_dropped)
{
    tree t;
    fake_progress_makers makers;
    open_page p(t.app, 1.0, 800);
    // With next_fails set, the fake maker gives no window for the next request. The start fails
    // and leaves no entry and no timer.
    makers.next_fails = true;
    EXPECT_FALSE(p.page->start_import(t.a, L"s", {L"/x"}));
    EXPECT_TRUE(p.page->import_windows().empty());
    EXPECT_EQ(p.page->get_refresh_timer(), 0u);
    // With the factory list emptied there is no maker at all, and a transfer start fails too.
    progress_factories() = {};
    EXPECT_FALSE(p.page->start_transfer(t.a, L"", t.b, L"", {}));
}

TEST(running_operations, closed_windows_are_pruned_at_the_next_start_of_their_kind)
{
    tree t;
    fake_progress_makers makers;
    open_page p(t.app, 1.0, 800);
    p.page->start_import(t.a, L"", {});
    p.page->start_import(t.a, L"", {});
    // Marking the first import destroyed does not remove it. The export start that follows leaves
    // the import list at two, because a list is pruned only by a start of its own kind.
    makers.made[0]->destroyed = true;
    p.page->start_export(t.a, {}, {});
    EXPECT_EQ(p.page->import_windows().size(), 2u);
    // This third import prunes the destroyed window and adds itself, so the count stays at two.
    p.page->start_import(t.b, L"", {});
    EXPECT_EQ(p.page->import_windows().size(), 2u);
}

TEST(running_operations, progress_texts_sum_the_windows_of_a_node)
{
    tree t;
    fake_progress_makers makers;
    open_page p(t.app, 1.0, 800);
    // Two imports at 3 of 10 and 5 of 10 files: 8 of 20.
    p.page->start_import(t.a, L"", {});
    p.page->start_import(t.a, L"", {});
    // The text sums processed over processed plus pending across all of a node's import windows.
    // It shows 40% because 8 / 20 = 0.4. B runs no import and gets an empty text.
    makers.made[0]->processed = 3;
    makers.made[0]->pending = 7;
    makers.made[1]->processed = 5;
    makers.made[1]->pending = 5;
    EXPECT_EQ(p.page->get_operation_progress_text(t.a, 1), L"40%");
    EXPECT_EQ(p.page->get_operation_progress_text(t.b, 1), L"");
    // Exports: item 2 of 2 half done (1 done + 1 failed of 4 images).
    p.page->start_export(t.a, {}, {});
    // The fake export starts with zero items. The page returns an empty text for it rather than
    // dividing by a zero total.
    auto& e = *makers.made[2];
    EXPECT_EQ(p.page->get_operation_progress_text(t.a, 2), L"") << "a total of 0 gives no text";
    e.items = 2;
    e.finished = 1;
    e.done = 1;
    e.failed = 1;
    e.remaining = 2;
    // There are 2 items and 1 is finished. The unfinished item has 4 images, of which 1 is done, 1
    // failed and 2 remain, so progress is (1 + (1 + 1) / 4) / 2 = 0.75.
    EXPECT_EQ(p.page->get_operation_progress_text(t.a, 2), L"75%");
    // With every image counter at zero the current item adds nothing, so 1 of 2 items gives 50%.
    e.remaining = 0;
    e.done = 0;
    e.failed = 0;
    EXPECT_EQ(p.page->get_operation_progress_text(t.a, 2), L"50%") << "no images: only finished items";
    // A transfer shows on its source node only.
    p.page->start_transfer(t.b, L"", t.c, L"", {});
    auto& tr = *makers.made[3];
    // A transfer with 1 of 3 items finished shows 33%. It counts on B, its source, and not on C,
    // its target.
    tr.items = 3;
    tr.finished = 1;
    EXPECT_TRUE(p.page->operation_applies(t.b, 3));
    EXPECT_FALSE(p.page->operation_applies(t.c, 3));
    EXPECT_EQ(p.page->get_operation_progress_text(t.b, 3), L"33%");
    // Applicability is per node and per kind. A runs imports (kind 1) and an export (kind 2),
    // while B runs no import.
    EXPECT_TRUE(p.page->operation_applies(t.a, 1));
    EXPECT_TRUE(p.page->operation_applies(t.a, 2));
    EXPECT_FALSE(p.page->operation_applies(t.b, 1));
    // A click shows the running windows of the kind.
    p.page->activate_operation(t.a, 1);
    // Activating kind 1 on A shows each import window once and does not show the export window.
    EXPECT_EQ(makers.made[0]->shown, 1);
    EXPECT_EQ(makers.made[1]->shown, 1);
    EXPECT_EQ(makers.made[2]->shown, 0);
}

TEST(running_operations, the_session_indicator_needs_a_session_and_no_open_ancestor)
{
    tree t;
    open_page p(t.app, 1.0, 800);
    // No progress makers are involved here. Kind 0 turns on for A once session_test is set, and
    // kind 4 stays off.
    EXPECT_FALSE(p.page->operation_applies(t.a, 0));
    t.a->session_test = 1;
    EXPECT_TRUE(p.page->operation_applies(t.a, 0));
    EXPECT_FALSE(p.page->operation_applies(t.a, 4)) << "no node-defined indicator here";
}

TEST(running_operations, a_node_leaving_the_tree_stops_its_windows_and_those_below_it)
{
    tree t;
    fake_progress_makers makers;
    open_page p(t.app, 1.0, 800);
    p.page->start_import(t.a, L"", {});          // 0: below Group
    p.page->start_transfer(t.c, L"", t.b, L"", {}); // 1: its target is below Group
    p.page->start_export(t.c, {}, {});           // 2: under Other
    p.page->start_import(t.c, L"", {});          // 3: under Other
    // Code 2550 is broadcast with Group's pointer as the first argument. The test expects a cancel
    // for every window whose source is at or below Group, and for a transfer whose target is.
    t.app->broadcast(2550, reinterpret_cast<std::intptr_t>(t.group.get()), 0);
    EXPECT_EQ(makers.made[0]->cancels, 1);
    EXPECT_TRUE(makers.made[0]->destroyed);
    EXPECT_EQ(makers.made[1]->cancels, 1) << "the transfer's target lay below";
    EXPECT_EQ(makers.made[2]->cancels, 0);
    EXPECT_EQ(makers.made[3]->cancels, 0);
    // Only C's import, C's export and no transfer are left in the page's lists.
    EXPECT_EQ(p.page->import_windows().size(), 1u);
    EXPECT_TRUE(p.page->transfer_windows().empty());
    EXPECT_EQ(p.page->export_windows().size(), 1u);
    // 2855 (the session of C closes) stops what runs on C.
    t.app->broadcast(2855, reinterpret_cast<std::intptr_t>(t.c.get()), 0);
    // Broadcasting 2855 with C's pointer cancels the two windows that run on C and empties the
    // import list.
    EXPECT_EQ(makers.made[2]->cancels, 1);
    EXPECT_EQ(makers.made[3]->cancels, 1);
    EXPECT_TRUE(p.page->import_windows().empty());
}

TEST(running_operations, the_page_destroys_its_windows_when_it_ends)
{
    tree t;
    fake_progress_makers makers;
    {
        // The page lives in an inner scope so that it is destroyed before the checks. The makers
        // outlive it and keep the fakes readable.
        open_page p(t.app, 1.0, 800);
        p.page->start_import(t.a, L"", {});
        p.page->start_transfer(t.a, L"", t.b, L"", {});
    }
    EXPECT_TRUE(makers.made[0]->destroyed);
    EXPECT_TRUE(makers.made[1]->destroyed);
}

} // namespace
} // namespace vemi::page_testing
