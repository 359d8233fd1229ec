// Propagating selected annotations to the other boxes of a container:
// independent clones and shared objects, the boxes that receive them, the
// image each box receives them on, a clone that cannot re-point its
// references, the dialog (its texts, choices and Cancel) and the trees that
// collect_annotation_trees completes.
#include "action_fixture.h"
#include "test_kinds.h"
#include "viewer/container/container_fixture.h"
#include "viewer/container/dialog_fixture.h"

#include "entities/opened_image.h"
#include "entities/opened_series.h"
#include "graphics/annotation_trees.h"
#include "graphics/container_action.h"
#include "viewer/container/actions/container_annotation_propagate.h"
#include "viewer/container/actions/dial_annotation_propagate.h"
#include "viewer/container/actions/ocontainer_action_annotation_propagate_wnd_mfc.h"

#include <gtest/gtest.h>

namespace vemi::viewer::testing {
namespace {

using graphics::image;
using propagate_wnd = ocontainer_action_annotation_propagate_wnd;

// The opened images of the tests (image items hold theirs weakly).
std::vector<std::shared_ptr<opened_image>> opened_images;

// An image item showing a new opened image placed in `series`.
std::shared_ptr<image> image_in(const std::shared_ptr<opened_series>& series, int index, const std::wstring& name)
{
    // A new opened image stored at index in the series. The last argument is passed as the tests
    // use it.
    auto opened = opened_image::create();
    series->set_image(opened, index, 8);
    auto item = image::create(name);
    item->set_opened_image(opened);
    // Image items hold their opened image weakly, so the global vector keeps each one alive for
    // the tests.
    opened_images.push_back(opened);
    return item;
}

// Four boxes, each showing one image of series and registered with the controller. Box 0's image
// holds the base line, with the parallel line as its child that refers to it. Only the parallel
// line and box 0 are selected.
struct propagation : ::testing::Test
{
    // Null unless a derived fixture passes an application, as the dialog tests do.
    std::shared_ptr<application> app;
    std::shared_ptr<opened_series> series = opened_series::create();
    std::shared_ptr<opened_series> other_series = opened_series::create();
    // The container reaches every box through the controller's renderers. Propagation candidates
    // come from there, not only from the selection.
    std::shared_ptr<fake_controller> controller = std::make_shared<fake_controller>();
    std::shared_ptr<fake_action_container> container;
    std::vector<std::shared_ptr<box_renderer>> boxes;
    // The base line and the parallel line made from it (its item child,
    // referring to it); only the parallel line is selected, in box 0.
    std::shared_ptr<linked_kind> base = make_annotation(L"base");
    std::shared_ptr<linked_kind> parallel = make_annotation(L"parallel");

    explicit propagation(std::shared_ptr<application> a = nullptr) : app(std::move(a)) {}

    void SetUp() override
    {
        container = std::make_shared<fake_action_container>(app);
        for (int i = 0; i < 4; ++i) {
            // Created without an application, unlike the boxes in the action tests.
            auto box = std::make_shared<box_renderer>();
            box->images = {image_in(series, i, L"image " + std::to_wstring(i))};
            boxes.push_back(box);
            controller->renderers.push_back(box);
        }
        container->controller = controller;
        source_image()->add_annotation(base, nullptr);
        // Passing base as the second argument makes the parallel line base's child, so the image's
        // top-level list stays {base}.
        source_image()->add_annotation(parallel, base);
        parallel->refers_to = base;
        // Only the child is selected. Propagation must still bring along its unselected parent.
        parallel->select(1, boxes[0]);
        select({0});
    }

    // Box 0's first image, which holds the annotations to propagate.
    std::shared_ptr<image> source_image() { return boxes[0]->images.front(); }
    std::shared_ptr<image> image_of(int box) { return boxes[std::size_t(box)]->images.front(); }

    // Selects the boxes listed (the container's selection and the boxes' own
    // flags).
    void select(const std::vector<int>& which)
    {
        container->selected.clear();
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            // Membership test. The container's selection is filled in box index order, whatever
            // order which gives.
            const bool on = std::find(which.begin(), which.end(), int(i)) != which.end();
            // Sets the box's own selected flag as well, which the selected-images-only propagation
            // depends on.
            boxes[i]->set_selected(on ? 1 : 0);
            if (on)
                container->selected.push_back(boxes[i]);
        }
    }

    // Finds the source box and its selected annotations as the action would, requires the source
    // to be box 0, then propagates with the given flags (all images, independent clones).
    void propagate(int all_images, int independent)
    {
        annotation_list selected;
        // Fills selected with the source's selected annotations, here {parallel}.
        const auto source = find_annotation_source(container, selected);
        ASSERT_EQ(source, boxes[0]);
        propagate_annotations(container, source, selected, all_images, independent);
    }
};

// The one top-level annotation of `target`, a clone of the base line, with
// one child: a clone of the parallel line referring to it.
void expect_cloned_pair(const std::shared_ptr<image>& target, const std::shared_ptr<linked_kind>& base,
                        const std::shared_ptr<linked_kind>& parallel)
{
    // One top-level annotation: the clone of base. The parallel clone must be its child, not a
    // second top-level entry.
    ASSERT_EQ(target->get_annotations().size(), 1u);
    const auto top = std::dynamic_pointer_cast<linked_kind>(target->get_annotations().front());
    ASSERT_NE(top, nullptr);
    EXPECT_NE(top, base);
    EXPECT_EQ(top->original.lock(), base);
    ASSERT_EQ(top->get_children().size(), 1u);
    const auto child = std::dynamic_pointer_cast<linked_kind>(top->get_children().front());
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->original.lock(), parallel);
    // The clone's reference is moved to the new parent clone, not left on the original base line.
    EXPECT_EQ(child->refers_to.lock(), top) << "the clone refers to the base line's clone";
}

// Independent, in all images: each of boxes 1 to 3 receives its own clone pair and is refreshed
// once. Box 0, the source, receives nothing and is not refreshed. The container is redisplayed
// once.
TEST_F(propagation, IndependentCopiesCarryTheUnselectedParent)
{
    propagate(1, 1);
    for (int b = 1; b < 4; ++b) {
        SCOPED_TRACE(b);
        expect_cloned_pair(image_of(b), base, parallel);
        EXPECT_EQ(boxes[std::size_t(b)]->refreshes, 1);
    }
    EXPECT_EQ(source_image()->get_annotations(), image::annotation_list{base}) << "the source box receives nothing";
    EXPECT_EQ(boxes[0]->refreshes, 0);
    // Cloning re-points only the clone, and the original's reference stays on base.
    EXPECT_EQ(parallel->refers_to.lock(), base) << "the original keeps its reference";
    EXPECT_EQ(container->redisplays, std::vector<int>{1});
    // Each box has clones of its own.
    EXPECT_NE(image_of(1)->get_annotations().front(), image_of(2)->get_annotations().front());
}

// Shared: the base object itself, with the parallel line under it, is added to each other image.
// Running twice still leaves one entry per image, so the same object is never added twice.
TEST_F(propagation, SharedAddsTheParentObjectItselfOnce)
{
    propagate(1, 0);
    propagate(1, 0);
    for (int b = 1; b < 4; ++b) {
        SCOPED_TRACE(b);
        EXPECT_EQ(image_of(b)->get_annotations(), image::annotation_list{base});
    }
    // Sharing keeps the parallel line as base's child rather than moving it.
    EXPECT_EQ(parallel->get_parent(), base) << "the parallel line follows its base line";
    EXPECT_EQ(source_image()->get_annotations(), image::annotation_list{base});
}

// With all_images 0, only selected boxes other than the source receive. Box 2 gets a clone pair,
// and boxes 1 and 3 stay empty and unrefreshed.
TEST_F(propagation, OnlyTheSelectedImagesWhenAsked)
{
    select({0, 2});
    propagate(0, 1);
    EXPECT_TRUE(image_of(1)->get_annotations().empty());
    EXPECT_TRUE(image_of(3)->get_annotations().empty());
    expect_cloned_pair(image_of(2), base, parallel);
    EXPECT_EQ(boxes[1]->refreshes, 0);
}

// A box receives on its image from the source's series when it has one, even when another image is
// current. Otherwise it receives on its current image, here one from another series.
TEST_F(propagation, EachBoxGetsItsImageOfTheSourceSeriesElseItsCurrentOne)
{
    const auto elsewhere = image_in(other_series, 0, L"elsewhere");
    const auto also_elsewhere = image_in(other_series, 1, L"also elsewhere");
    const auto series_image = boxes[1]->images.front();
    // Box 1 now shows another series' image first and as current, but it still holds its series
    // image.
    boxes[1]->images = {elsewhere, series_image};
    boxes[1]->current = elsewhere;
    // Box 2 holds only an image of the other series, so that image is the one it must receive on.
    boxes[2]->images = {also_elsewhere};
    propagate(1, 1);
    // The current image of box 1 is passed over because box 1 holds an image of the source series.
    EXPECT_TRUE(elsewhere->get_annotations().empty());
    expect_cloned_pair(series_image, base, parallel);
    expect_cloned_pair(also_elsewhere, base, parallel);
}

// The parallel line now refers to a plain annotation on another image, which gives no clone, so
// the parallel clone cannot re-point its reference. That clone alone is removed, and the base
// clone stays.
TEST_F(propagation, AFailedReferenceRemovesThatCloneOnly)
{
    // A measurement of a plain annotation that gives no clone.
    auto plain = std::make_shared<graphics::annotation>(L"plain");
    auto plain_holder = image_in(other_series, 0, L"holder");
    plain_holder->add_annotation(plain, nullptr);
    // Replaces the reference to base, so the propagated child has nothing cloned to refer to.
    parallel->refers_to = plain;
    propagate(1, 1);
    const auto target = image_of(1);
    ASSERT_EQ(target->get_annotations().size(), 1u);
    const auto top = std::dynamic_pointer_cast<linked_kind>(target->get_annotations().front());
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->original.lock(), base);
    // The base clone survives with no children, and the failure does not stop the propagation.
    EXPECT_TRUE(top->get_children().empty()) << "the measurement's clone was taken back out";
}

// With no selected annotation, there is no source, the found list is empty and the action is
// disabled. Propagating an empty list changes nothing and does not redisplay.
TEST_F(propagation, NothingSelectedNothingToPropagate)
{
    const auto action = create_container_action_annotation_propagate(app, L"ANNOT_PROPAGATE", L"Propagate");
    // Enabled at first because the fixture selected the parallel line in box 0.
    EXPECT_EQ(action->is_enabled(container), 1);
    parallel->select(0, boxes[0]);
    annotation_list found;
    EXPECT_EQ(find_annotation_source(container, found), nullptr);
    EXPECT_TRUE(found.empty());
    EXPECT_EQ(action->is_enabled(container), 0);
    EXPECT_EQ(action->is_enabled(nullptr), 0);
    // Called directly with an empty list, so the empty case is checked in propagate_annotations
    // itself.
    propagate_annotations(container, boxes[0], {}, 1, 1);
    EXPECT_TRUE(container->redisplays.empty()) << "an empty list changes nothing";
}

// The source is the first selected box, in the container's order, that holds a selected
// annotation. Box 1 holds none, so box 2 wins over box 0, and only box 2's selection is reported.
TEST_F(propagation, TheSourceIsTheFirstSelectedBoxHoldingSelectedAnnotations)
{
    auto mark = make_annotation(L"mark");
    image_of(2)->add_annotation(mark, nullptr);
    mark->select(1, boxes[2]);
    // Sets each box's selected flag. The order is replaced on the next line, because select always
    // fills the container's selection in index order.
    select({1, 2, 0});
    container->selected = {boxes[1], boxes[2], boxes[0]};
    annotation_list found;
    EXPECT_EQ(find_annotation_source(container, found), boxes[2]);
    EXPECT_EQ(found, annotation_list{mark});
}

// ---- the trees ----

TEST(AnnotationTrees, ChildFirstLeavesTheParentsOtherChildren)
{
    // Child and sibling are both under parent. Child was attached first.
    auto parent = make_annotation(L"parent");
    auto child = make_annotation(L"child");
    auto sibling = make_annotation(L"sibling");
    child->set_parent(parent);
    sibling->set_parent(parent);
    using list = std::list<std::shared_ptr<graphics::item>>;
    list out;
    // Flag 1, child listed before parent: the parent comes out ahead of the child as its ancestor.
    // Listing the parent afterwards adds nothing, so the sibling is left out.
    graphics::collect_annotation_trees({child, parent}, 1, out);
    EXPECT_EQ(out, (list{parent, child}));
    out.clear();
    // Flag 1, parent listed first: the parent brings its subtree, so both children follow it.
    graphics::collect_annotation_trees({parent, child}, 1, out);
    EXPECT_EQ(out, (list{parent, child, sibling}));
    out.clear();
    // Flag 0 expands from the root of each listed annotation's tree, so listing the child alone
    // yields everything.
    graphics::collect_annotation_trees({child}, 0, out);
    EXPECT_EQ(out, (list{parent, child, sibling})) << "whole trees";
    // Referenced annotations come with their ancestors, not their subtrees.
    auto measured = make_annotation(L"measured");
    auto measured_child = make_annotation(L"measured child");
    auto holder = make_annotation(L"holder");
    measured->set_parent(holder);
    measured_child->set_parent(measured);
    child->refers_to = measured;
    // out is pre-filled with sibling. The call appends parent and child, then the referenced
    // measured with its ancestor holder, without measured child. Sibling, already present, is
    // neither repeated nor removed.
    out = {sibling};
    graphics::collect_annotation_trees({child}, 1, out);
    EXPECT_EQ(out, (list{sibling, parent, child, holder, measured})) << "the output is only appended to";
}

// ---- the dialog and the action ----

struct propagation_dialog : propagation
{
    // The dialog tests need an application that can open the dialog.
    propagation_dialog() : propagation(std::make_shared<dialog_application>()) {}
};

// The text of the dialog control at the given index.
std::wstring label_of(dial_annotation_propagate& d, int index) { return d.control(index)->get_text(); }

// Opens the propagation dialog and checks its title, labels and initial state (all images and
// independent checked), and that focus lands on the propagate button. It then checks that a click
// on a radio button flips only its own pair, and ends the dialog.
TEST_F(propagation_dialog, OpensWithItsTextsAndKeepsEachPairExclusive)
{
    auto window = create_annotation_propagate_wnd(app);
    const int result = run_open_dialog<ocontainer_action_annotation_propagate_wnd_mfc, dial_annotation_propagate>(
        app, window, 1.0, [](auto& w, auto& d) {
            EXPECT_EQ(w.get_text(), L"Propagation");
            EXPECT_EQ(label_of(d, propagate_wnd::annotations_label), L"Propagate the selected annotations:");
            EXPECT_EQ(label_of(d, propagate_wnd::all_images_radio), L"In all Images of the Series");
            EXPECT_EQ(label_of(d, propagate_wnd::shared_radio),
                      L"All created items will share the same properties than the original");
            EXPECT_EQ(label_of(d, propagate_wnd::propagate_button), L"Propagate");
            EXPECT_EQ(label_of(d, propagate_wnd::cancel_button), L"Cancel");
            EXPECT_EQ(w.get_check(propagate_wnd::all_images_radio), 1);
            EXPECT_EQ(w.get_check(propagate_wnd::selected_only_radio), 0);
            EXPECT_EQ(w.get_check(propagate_wnd::independent_radio), 1);
            EXPECT_EQ(w.get_check(propagate_wnd::shared_radio), 0);
            // The propagate button is not a check control, and get_check answers -1 for it.
            EXPECT_EQ(w.get_check(propagate_wnd::propagate_button), -1);
            // Lets pending messages run so focus has settled before it is checked.
            vemi::testing::pump_for(std::chrono::milliseconds(20));
            EXPECT_EQ(platform::get_focus(), d.control(propagate_wnd::propagate_button)->handle());
            save_shot(d, "annotation_propagation_dialog.png");
            // A click on a radio checks it and unchecks its partner only.
            platform::send_command(d.handle(), 2077, platform::bn::clicked, d.item(2077));
            // After the click: all images is off and selected only is on, while the
            // independent/shared pair is untouched.
            EXPECT_EQ(w.get_check(propagate_wnd::all_images_radio), 0);
            EXPECT_EQ(w.get_check(propagate_wnd::selected_only_radio), 1);
            EXPECT_EQ(w.get_check(propagate_wnd::independent_radio), 1);
            save_shot(d, "annotation_propagation_dialog_selected_only.png");
            // Ends the dialog. The assertions after the call show it accepted, with the choices
            // made above.
            platform::send_command(d.handle(), 1, platform::bn::clicked, d.item(1));
        });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(window->accepted, 1);
    // The click above is what turned all images off.
    EXPECT_EQ(window->all_images, 0);
    EXPECT_EQ(window->independent, 1);
}

// Runs the action with its dialog; `body` chooses and ends it.
void run_action(const std::shared_ptr<application>& app, const std::shared_ptr<fake_action_container>& container,
                const std::function<void(dial_annotation_propagate&)>& body)
{
    // Captures the window the action creates, so the body can reach its dialog.
    std::shared_ptr<ocontainer_action_annotation_propagate_wnd_mfc> made;
    const auto action = create_container_action_annotation_propagate(
        app, L"ANNOT_PROPAGATE", L"Propagate", [&made](const std::shared_ptr<application>& a) {
            made = std::make_shared<ocontainer_action_annotation_propagate_wnd_mfc>(a);
            return made;
        });
    // The fixture's selected parallel line must enable the action before it runs.
    ASSERT_EQ(action->is_enabled(container), 1);
    // Set up before execute, because the body has to act on the dialog that execute opens. It
    // waits until the factory has made the window and the window has a dialog.
    while_open([&made] { return made && made->dialog(); },
               [&made, &body] {
                   ASSERT_TRUE(made && made->dialog());
                   body(*made->dialog());
               });
    // execute reports 1 whether the dialog is accepted or cancelled, as the Cancel test shows.
    EXPECT_EQ(action->execute(container, 0), 1);
    EXPECT_NE(made, nullptr);
}

TEST_F(propagation_dialog, CancelChangesAndRedrawsNothing)
{
    // The command sent ends the dialog. Afterwards no other box has gained annotations and the
    // container was not redisplayed.
    run_action(app, container, [](auto& d) { platform::send_command(d.handle(), 2, 0, d.item(2)); });
    for (int b = 1; b < 4; ++b)
        EXPECT_TRUE(image_of(b)->get_annotations().empty());
    EXPECT_TRUE(container->redisplays.empty());
}

TEST_F(propagation_dialog, PropagateWithTheChosenStyle)
{
    run_action(app, container, [](auto& d) {
        // The click followed by the ending command. The assertions below show that the shared
        // style was chosen and that propagation ran in all images.
        platform::send_command(d.handle(), 2078, platform::bn::clicked, d.item(2078));
        platform::send_command(d.handle(), 1, platform::bn::clicked, d.item(1));
    });
    for (int b = 1; b < 4; ++b)
        EXPECT_EQ(image_of(b)->get_annotations(), image::annotation_list{base}) << "shared, in every image";
    // One redisplay for the whole propagation, not one per box.
    EXPECT_EQ(container->redisplays, std::vector<int>{1});
}

} // namespace
} // namespace vemi::viewer::testing
