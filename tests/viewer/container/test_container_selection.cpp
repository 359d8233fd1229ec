// Selection over recording renderers: results, events and their order,
// click selection with the anchor, hiding, key images, the active renderer
// and the container's groups.
#include "world_fixture.h"

#include "graphics/containers/container_propagate_item.h"

#include <gtest/gtest.h>

namespace vemi::viewer::testing {
namespace {

using ids = std::vector<int>;

// A first select returns 1, refreshes the renderer's annotations once and sends 2820. Selecting
// again returns 0 and sends nothing, but still writes the renderer's box (1) through the
// out-parameter.
TEST(ContainerSelection, SelectingTwiceGivesZeroTheSecondTime)
{
    container_world w(4);
    EXPECT_EQ(w.container->select_renderer(w.items[1], 1, 1, 1, 1, nullptr), 1);
    EXPECT_EQ(w.events(), ids({2820}));
    EXPECT_EQ(w.items[1]->refreshes, 1) << "selecting refreshes the annotations";
    // Starts at 7 so the written box number can be seen.
    int box = 7;
    EXPECT_EQ(w.container->select_renderer(w.items[1], 1, 1, 1, 1, &box), 0);
    EXPECT_EQ(box, 1);
    EXPECT_EQ(w.events(), ids({2820})) << "no event for nothing changed";
}

// Deselecting a renderer that holds a selected annotation clears that annotation, returns 2, and
// sends 2810 before 2820.
TEST(ContainerSelection, DeselectingASelectedAnnotationGivesTwoAnd2810First)
{
    container_world w(4);
    w.items[2]->set_selected(1);
    w.items[2]->selected_annotation = 1;
    EXPECT_EQ(w.container->select_renderer(w.items[2], 0, 0, 1, 1, nullptr), 2);
    EXPECT_EQ(w.events(), ids({2810, 2820}));
    EXPECT_EQ(w.items[2]->selected_annotation, 0);
}

// Selecting a hidden renderer returns 0, leaves the anchor empty and sends no event.
TEST(ContainerSelection, HiddenRendererIsNotSelectedNorMadeTheAnchor)
{
    container_world w(4);
    w.items[0]->set_hidden(1);
    EXPECT_EQ(w.container->select_renderer(w.items[0], 1, 1, 1, 1, nullptr), 0);
    std::shared_ptr<graphics::renderer> anchor;
    w.container->get_anchor(anchor);
    EXPECT_EQ(anchor, nullptr);
    EXPECT_TRUE(w.events().empty());
}

// Eight renderers and, as the box list shows, four boxes on the page. Renderer 6 is hidden but
// already selected, so select_all changes the other seven. It reports only boxes 0 to 3, repaints
// and sends 2820 once.
TEST(ContainerSelection, BulkModesOnVisibleRenderersAndCurrentPageBoxesOnly)
{
    container_world w(8);
    w.items[6]->set_hidden(1);
    w.items[6]->set_selected(1);
    std::list<std::shared_ptr<graphics::renderer>> changed;
    std::list<int> boxes;
    const int before = w.paints();
    EXPECT_EQ(w.container->select_all(1, 1, &changed, &boxes), 1);
    EXPECT_EQ(changed.size(), 7u);
    EXPECT_EQ(boxes, std::list<int>({0, 1, 2, 3})) << "only the boxes of the page";
    EXPECT_GT(w.paints(), before);
    EXPECT_EQ(w.events(), ids({2820}));
    // All selected: nothing to do, nothing sent, nothing redrawn.
    const int painted = w.paints();
    EXPECT_EQ(w.container->select_all(1, 1, nullptr, nullptr), 0);
    EXPECT_EQ(w.paints(), painted);
    EXPECT_EQ(w.events(), ids({2820}));

    // Invert with one selected holding a selected annotation.
    w.app->broadcasts.clear();
    // Only renderer 1 stays selected, and it holds a selected annotation. Inverting deselects it,
    // so the result is 2 and 2810 comes before 2820. Every other visible renderer gets selected,
    // while hidden 6 keeps its selection.
    w.container->deselect_all_but(0, 0, w.items[1], nullptr, nullptr);
    w.items[1]->selected_annotation = 1;
    EXPECT_EQ(w.container->invert_selection(1, 0, nullptr, nullptr), 2);
    EXPECT_EQ(w.selected_ids(), ids({0, 2, 3, 4, 5, 6, 7})) << "the hidden one keeps its selection";
    EXPECT_EQ(w.events(), ids({2810, 2820}));
    // Keeping the only selected renderer changes nothing.
    w.container->deselect_all_but(0, 0, w.items[0], nullptr, nullptr);
    // Keeping renderer 0 when it is already the only selection returns 0.
    EXPECT_EQ(w.container->deselect_all_but(1, 1, w.items[0], nullptr, nullptr), 0);
}

// A plain click leaves just the clicked renderer selected and makes it the anchor. Renderer 2's
// annotation is lost, so 2810 precedes 2820. A click on no renderer returns 0.
TEST(ContainerSelection, PlainClickKeepsTheClickedOneAndReportsLostAnnotations)
{
    container_world w(4);
    for (const int i : {0, 1, 2})
        w.items[std::size_t(i)]->set_selected(1);
    w.items[2]->selected_annotation = 1;
    EXPECT_EQ(w.container->click_select(w.items[1], 0, 0), 1);
    EXPECT_EQ(w.selected_ids(), ids({1}));
    EXPECT_EQ(w.events(), ids({2810, 2820}));
    std::shared_ptr<graphics::renderer> anchor;
    w.container->get_anchor(anchor);
    EXPECT_EQ(anchor, w.items[1]);
    EXPECT_EQ(w.container->click_select(nullptr, 0, 0), 0);
}

// Ctrl-click (third argument 1) on a selected renderer deselects it but still makes it the anchor.
// Ctrl-click on 0 then selects 0 alone, since 3 is already off.
TEST(ContainerSelection, CtrlTogglesAndSetsTheAnchor)
{
    container_world w(4);
    w.items[3]->set_selected(1);
    w.container->click_select(w.items[3], 0, 1);
    EXPECT_FALSE(w.items[3]->is_selected());
    std::shared_ptr<graphics::renderer> anchor;
    w.container->get_anchor(anchor);
    EXPECT_EQ(anchor, w.items[3]);
    w.container->click_select(w.items[0], 0, 1);
    EXPECT_EQ(w.selected_ids(), ids({0}));
}

// The anchor is 5. Shift-click on 2 selects the range 2..5 without hidden 3 and drops 7. Renderer
// 7's selected annotation survives, so no 2810 is sent, and the anchor stays at 5.
TEST(ContainerSelection, ShiftFromFiveToTwoSkipsHiddenAndKeepsAnnotations)
{
    container_world w(8);
    w.container->click_select(w.items[5], 0, 0);
    w.items[3]->set_hidden(1);
    w.items[7]->set_selected(1);
    w.items[7]->selected_annotation = 1;
    w.app->broadcasts.clear();
    EXPECT_EQ(w.container->click_select(w.items[2], 1, 0), 1);
    EXPECT_EQ(w.selected_ids(), ids({2, 4, 5}));
    EXPECT_EQ(w.items[7]->selected_annotation, 1) << "the range sets the flags directly";
    EXPECT_EQ(w.events(), ids({2820}));
    std::shared_ptr<graphics::renderer> anchor;
    w.container->get_anchor(anchor);
    EXPECT_EQ(anchor, w.items[5]);
    // Forward from the anchor.
    w.container->click_select(w.items[6], 1, 0);
    EXPECT_EQ(w.selected_ids(), ids({5, 6}));
}

// With the anchor hidden, shift-click on 1 behaves like a plain click: 1 alone is selected and
// becomes the new anchor.
TEST(ContainerSelection, ShiftAfterTheAnchorWasHiddenIsAPlainClick)
{
    container_world w(6);
    w.container->click_select(w.items[4], 0, 0);
    w.items[4]->set_hidden(1);
    w.container->click_select(w.items[1], 1, 0);
    std::list<std::shared_ptr<graphics::renderer>> selected;
    w.container->get_selected_renderers(selected);
    EXPECT_EQ(selected, std::list<std::shared_ptr<graphics::renderer>>({w.items[1]}));
    std::shared_ptr<graphics::renderer> anchor;
    w.container->get_anchor(anchor);
    EXPECT_EQ(anchor, w.items[1]);
}

// Renderers 0 and 1 are selected, and 1 holds an annotation. Hiding them returns 2, sends 2810 and
// 2820 once each, clears the anchor and releases renderer 0's resources with argument 0. Boxes
// 2..5 stay on the page.
TEST(ContainerSelection, HideSelectedSendsEachEventOnceAndClearsTheAnchor)
{
    container_world w(6);
    w.container->click_select(w.items[0], 0, 0);
    w.container->click_select(w.items[1], 0, 1);
    w.items[1]->selected_annotation = 1;
    w.app->broadcasts.clear();
    EXPECT_EQ(w.container->hide_selected(1, 1), 2);
    EXPECT_EQ(w.events(), ids({2810, 2820}));
    EXPECT_TRUE(w.items[0]->is_hidden() && w.items[1]->is_hidden());
    ASSERT_FALSE(w.items[0]->released.empty());
    EXPECT_EQ(w.items[0]->released.front(), 0) << "hiding releases the driver's resources";
    std::shared_ptr<graphics::renderer> anchor;
    w.container->get_anchor(anchor);
    EXPECT_EQ(anchor, nullptr);
    EXPECT_EQ(shown_ids(*w.container), std::vector<int>({2, 3, 4, 5})) << "the page shows the others";
    EXPECT_EQ(w.container->hide_selected(1, 1), 0) << "nothing left to hide";
    // show_hidden brings back every renderer, so none is left hidden.
    w.container->show_hidden(1, 1);
    EXPECT_FALSE(w.container->has_hidden());
}

// With no key marks, show_key_images_only returns 0, hides all four and leaves every box showing
// -1. Once 2 is marked, the next call shows 2 alone.
TEST(ContainerSelection, NoKeyImagesHidesEverything)
{
    container_world w(4);
    EXPECT_EQ(w.container->show_key_images_only(1, 1), 0);
    EXPECT_FALSE(w.container->has_visible());
    EXPECT_EQ(shown_ids(*w.container), std::vector<int>({-1, -1, -1, -1}));
    // A key image comes back, the others stay hidden.
    w.items[2]->set_key_mark(1);
    w.container->show_key_images_only(1, 1);
    std::list<std::shared_ptr<graphics::renderer>> visible;
    w.container->get_visible_renderers(visible);
    EXPECT_EQ(visible, std::list<std::shared_ptr<graphics::renderer>>({w.items[2]}));
}

// The active renderer is chosen in priority order. A renderer with a selected annotation comes
// first, even unselected as 5 is here. Then comes the selected anchor, then the first selected
// box, then box 0's renderer when nothing is selected.
TEST(ContainerSelection, ActiveRendererChoices)
{
    container_world w(6);
    std::shared_ptr<graphics::renderer> active;
    w.container->get_active_renderer(active);
    EXPECT_EQ(active, w.items[0]) << "nothing selected: box 0's renderer";
    w.items[2]->set_selected(1);
    w.container->get_active_renderer(active);
    EXPECT_EQ(active, w.items[2]) << "the first selected box";
    w.container->click_select(w.items[3], 0, 1);
    w.container->get_active_renderer(active);
    EXPECT_EQ(active, w.items[3]) << "the selected anchor";
    w.items[5]->selected_annotation = 1;
    w.container->get_active_renderer(active);
    EXPECT_EQ(active, w.items[5]) << "a selected annotation first";
}

// make_current sends 2821 even without a propagation item.
TEST(ContainerGroups, MakeCurrentWithoutGroupsStillBroadcasts)
{
    container_world w(1);
    w.container->make_current();
    EXPECT_EQ(w.events(), ids({2821}));
}

// Switching to item b takes the container out of a's list and puts it alone in b's. a had made it
// current beforehand.
TEST(ContainerGroups, PropagationGroupChangeLeavesTheOldFirst)
{
    container_world w(1);
    const auto a = graphics::container_propagate_item::create(nullptr, L"a");
    const auto b = graphics::container_propagate_item::create(nullptr, L"b");
    w.container->set_propagate_item(a);
    w.container->make_current();
    graphics::container_propagate_item::container_ptr current;
    a->get_current_container(current);
    EXPECT_EQ(current, w.container);
    w.container->set_propagate_item(b);
    graphics::container_propagate_item::container_list in_a, in_b;
    a->get_containers(in_a);
    b->get_containers(in_b);
    EXPECT_TRUE(in_a.empty());
    ASSERT_EQ(in_b.size(), 1u);
    EXPECT_EQ(in_b.front(), w.container);
}

// With no offset, set_reference_lines returns 1 even when repeating the same matrix. With a zero
// offset, an identical repeat returns 0, and changing m[13] from 6 to 6.5 returns 1. Turning lines
// off with 0 returns 1, and get_reference_lines then returns 0.
TEST(ContainerGroups, ReferenceLinesCountAMissingOffsetAsAChange)
{
    container_world w(1);
    const auto first = std::make_shared<object>();
    double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
    EXPECT_EQ(w.container->set_reference_lines(1, first, nullptr, m, nullptr), 1);
    EXPECT_EQ(w.container->set_reference_lines(1, first, nullptr, m, nullptr), 1);
    const double zero[2] = {0, 0};
    w.container->set_reference_lines(1, first, nullptr, m, zero);
    EXPECT_EQ(w.container->set_reference_lines(1, first, nullptr, m, zero), 0);
    m[13] = 6.5;
    EXPECT_EQ(w.container->set_reference_lines(1, first, nullptr, m, zero), 1);
    double out[16];
    EXPECT_EQ(w.container->get_reference_lines(nullptr, nullptr, out, nullptr), 1);
    EXPECT_EQ(out[13], 6.5);
    EXPECT_EQ(w.container->set_reference_lines(0, nullptr, nullptr, m, zero), 1);
    EXPECT_EQ(w.container->get_reference_lines(nullptr, nullptr, out, nullptr), 0);
}

} // namespace
} // namespace vemi::viewer::testing
