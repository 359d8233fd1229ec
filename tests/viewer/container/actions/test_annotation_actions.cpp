// The annotation and text size actions of the containers: the four font
// ladders, what the font actions store, the image information texts shown,
// shrunk and hidden in turn, copying from the first selected box only, and
// the enabling of delete, copy and paste.
#include "action_fixture.h"
#include "test_kinds.h"

#include "core/pages/annotation_display_switch.h"
#include "core/pages/page.h"
#include "core/pages/viewer_page_frame.h"
#include "graphics/container_action.h"
#include "graphics/ographic_manager.h"
#include "viewer/container/actions/container_annotation_actions.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace vemi::viewer::testing {
namespace {

using action_ptr = std::shared_ptr<graphics::container_action>;

// The ladders as the menus document them, current size to new size.
struct ladder_case
{
    // Index of the ladder handed to font_ladder_step. As the table below and the other tests show,
    // 0 and 2 grow, 1 and 3 shrink, and 2 and 3 are the information ladders that reach 6.
    int which;
    // Starting sizes in ascending order. Each entry pairs with the entry at the same index in
    // next, so both lists must have the same length.
    std::vector<int> current;
    // The size after one step. A growing ladder maps its top size, 72, to itself, and a shrinking
    // ladder maps its bottom size to itself, so a step never leaves the ladder.
    std::vector<int> next;
};

// Worked rows: ladder 0 takes 12 to 14 and 72 to 72. Ladder 1 takes 36 to 28 and 8 to 8. Ladder 2
// takes 6 to 8. Ladder 3 takes 8 to 6.
const std::vector<ladder_case> ladder_cases = {
    {0,
     {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72},
     {9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72, 72}},
    {1,
     {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72},
     {8, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48}},
    {2,
     {6, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72},
     {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72, 72}},
    {3,
     {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72},
     {6, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48}},
};

// Checks every listed size against its expected step, then checks that sizes missing from a ladder
// come back unchanged rather than snapping to a neighbour.
TEST(FontLadders, StepEveryListedSizeAndLeaveTheOthers)
{
    for (const ladder_case& c : ladder_cases) {
        // Fatal on a length mismatch, so the index loop below never reads past the shorter list.
        ASSERT_EQ(c.current.size(), c.next.size());
        for (std::size_t i = 0; i < c.current.size(); ++i)
            EXPECT_EQ(font_ladder_step(c.which, c.current[i]), c.next[i])
                << "ladder " << c.which << " at " << c.current[i];
        // The off-ladder probes: 0, gaps between rungs (5, 7, 13, 15, 30) and values above the top
        // (73, 100). Each of them must be returned as given.
        for (const int off : {0, 5, 7, 13, 15, 30, 73, 100})
            EXPECT_EQ(font_ladder_step(c.which, off), off) << "ladder " << c.which << " at " << off;
    }
    // 6 is on the information ladder only.
    EXPECT_EQ(font_ladder_step(0, 6), 6);
    // Ladder 1 is the annotation shrink ladder, whose bottom is 8, so 6 is not a rung and stays as
    // it is.
    EXPECT_EQ(font_ladder_step(1, 6), 6);
    // Ladder 3 reaches 6 from 8 but does not list 6 as a start, so a second shrink at 6 leaves the
    // size alone. The information test below relies on this when it hides the texts.
    EXPECT_EQ(font_ladder_step(3, 6), 6);
}

// Shared setup for the action tests: one application, one fake container on it and one box
// renderer, selected before each test so that actions requiring a selected box are enabled.
struct actions_fixture : ::testing::Test
{
    // The application is shared by the container and the box, and it records sizes, colours and
    // store counts.
    std::shared_ptr<action_app> app = std::make_shared<action_app>();
    std::shared_ptr<fake_action_container> container = std::make_shared<fake_action_container>(app);
    std::shared_ptr<box_renderer> box = std::make_shared<box_renderer>(app);

    // The container's selection is exactly this one box. Fixtures derived from this one replace
    // the selection in their own SetUp.
    void SetUp() override { container->selected = {box}; }

    // Runs an action the way a menu would: the action must report enabled (1), then it is executed
    // with 0 and execute's result is returned for the test to check.
    int run(const action_ptr& action)
    {
        // A disabled action is a non-fatal failure that names the action. Its wide id is copied
        // element by element into a narrow string only for that message.
        EXPECT_EQ(action->is_enabled(container), 1) << std::string(action->get_id().begin(), action->get_id().end());
        return action->execute(container, 0);
    }
};

// One annotation font step: the direction, the starting size and the size the application must
// hold afterwards.
struct annotation_font_case
{
    bool bigger;
    int size;
    int expected;
};

// The annotation size is written back only when the ladder moves it. For example, bigger from 12
// gives 14 with one store, while bigger from 72, from 13 (off ladder) or from 6 (not on the
// annotation ladders) keeps the size and stores nothing.
TEST_F(actions_fixture, AnnotationFontStoresOnlyAChange)
{
    const auto bigger = create_container_action_annotation_font_bigger(app, L"ANNOT_FONT_BIGGER", L"Bigger");
    const auto smaller = create_container_action_annotation_font_smaller(app, L"ANNOT_FONT_SMALLER", L"Smaller");
    // Covers both ends of the ladders (72 bigger, 8 smaller), off-ladder sizes in both directions,
    // and real moves such as 9 to 8 and 36 to 28.
    constexpr std::array<annotation_font_case, 8> cases = {{{true, 72, 72},
                                                            {false, 8, 8},
                                                            {true, 13, 13},
                                                            {false, 13, 13},
                                                            {true, 6, 6},
                                                            {true, 12, 14},
                                                            {false, 9, 8},
                                                            {false, 36, 28}}};
    for (const annotation_font_case& c : cases) {
        app->annotation_size = c.size;
        // Zeroed per case so that the count below belongs to this one action.
        app->annotation_stores = 0;
        EXPECT_EQ(run(c.bigger ? bigger : smaller), 1);
        EXPECT_EQ(app->annotation_size, c.expected) << (c.bigger ? "bigger" : "smaller") << " from " << c.size;
        // Exactly one store when the size changed, none otherwise.
        EXPECT_EQ(app->annotation_stores, c.expected != c.size ? 1 : 0) << "from " << c.size;
    }
}

// The information texts, traced from size 8 and shown: smaller goes to 6 and stays shown. Smaller
// again cannot go below 6, so it hides the texts instead. Bigger while hidden shows them at 6.
// Bigger again grows them to 8.
TEST_F(actions_fixture, InformationTextsShrinkHideAndComeBack)
{
    const auto bigger = create_container_action_font_bigger(app, L"DICOM_FONT_BIGGER", L"Bigger");
    const auto smaller = create_container_action_font_smaller(app, L"DICOM_FONT_SMALLER", L"Smaller");
    // The starting size sits one rung above the bottom of the shrink ladder, so two smaller steps
    // reach the hiding case.
    app->default_size = 8;
    container->information_shown = 1;
    struct step
    {
        // Holds a reference to bigger or smaller, which outlive the steps vector in this scope.
        const action_ptr& action;
        int size;
        int shown;
    };
    // Each entry gives the action to run, then the size and shown flag expected after it.
    const std::vector<step> steps = {{smaller, 6, 1}, {smaller, 6, 0}, {bigger, 6, 1}, {bigger, 8, 1}};
    int n = 0;
    for (const step& s : steps) {
        EXPECT_EQ(run(s.action), 1);
        EXPECT_EQ(app->default_size, s.size) << "step " << n;
        EXPECT_EQ(container->information_shown, s.shown) << "step " << n;
        ++n;
    }
    // Only the two steps that changed the size store it. The hide step and the show step store
    // nothing.
    EXPECT_EQ(app->default_stores, 2) << "8 to 6, then 6 to 8";
    EXPECT_EQ(app->stored_colour, app->default_colour) << "the colour goes back as it was read";
    // Hiding and showing outside any layout: the container alone, redrawn
    // and announced.
    EXPECT_EQ(container->information_calls, (std::vector<std::vector<int>>{{0, 1, 1}, {1, 1, 1}}));
}

// Either font action on hidden texts only shows them again at the size they had (12 here), without
// stepping the ladder or storing.
TEST_F(actions_fixture, HiddenTextsComeBackAtTheirSize)
{
    app->default_size = 12;
    // Both directions in one loop. The shown flag is reset each pass because the first pass turns
    // it on.
    for (const bool grow : {false, true}) {
        container->information_shown = 0;
        // A fresh action each pass. The empty title plays no part in the behaviour checked.
        const auto action = grow ? create_container_action_font_bigger(app, L"DICOM_FONT_BIGGER", L"")
                                 : create_container_action_font_smaller(app, L"DICOM_FONT_SMALLER", L"");
        EXPECT_EQ(run(action), 1);
        EXPECT_EQ(container->information_shown, 1);
        EXPECT_EQ(app->default_size, 12);
        // default_stores is not reset between passes, so 0 after the second pass proves that
        // neither pass stored.
        EXPECT_EQ(app->default_stores, 0);
    }
}

// With no viewer page above it, the show action toggles the container's own annotation flag.
// Starting shown, the first run hides and the second shows, so the first entry of each recorded
// call reads 0, then 1.
TEST_F(actions_fixture, ShowTogglesTheContainerOutsideAViewerPage)
{
    const auto show = create_container_action_annotation_show(app, L"ANNOT_SHOW", L"Show");
    container->annotations_shown = 1;
    EXPECT_EQ(run(show), 1);
    EXPECT_EQ(run(show), 1);
    EXPECT_EQ(container->graphics_calls, (std::vector<std::vector<int>>{{0, 1, 0}, {1, 1, 0}}));
}

// Two boxes whose images each hold one annotation selected in that box.
struct two_boxes : actions_fixture
{
    // A second box on the same application, selected alongside the fixture's box.
    std::shared_ptr<box_renderer> second = std::make_shared<box_renderer>(app);
    // The annotation placed on the first box's image and selected in that box.
    std::shared_ptr<linked_kind> first_mark = make_annotation(L"first");
    // The annotation placed on the second box's image and selected in that box.
    std::shared_ptr<linked_kind> second_mark = make_annotation(L"second");

    // Gives each box its own image holding one annotation selected in that box, then makes the
    // container's selection both boxes, with the fixture's box first.
    void SetUp() override
    {
        // Each tuple binds a box, its annotation and the image name. The name is a wide string
        // literal.
        for (const auto& [b, mark, name] :
             {std::tuple{box, first_mark, L"one"}, std::tuple{second, second_mark, L"two"}}) {
            auto image = graphics::image::create(name);
            image->add_annotation(mark, nullptr);
            b->images = {image};
            // Selection is tied to a box: select(1, b) marks the annotation as selected in b.
            mark->select(1, b);
        }
        container->selected = {box, second};
    }
};

// Although both boxes hold a selected annotation, copy puts exactly one item on the manager's
// clipboard: a clone whose original is the first box's annotation.
TEST_F(two_boxes, CopyTakesTheFirstBoxOnly)
{
    graphic_manager_factories factories;
    // The manager is given the application, and the application is then given the manager, so the
    // copy action can reach the clipboard through the application.
    const auto manager = std::make_shared<ographic_manager>(app, factories);
    app->manager = manager;
    const auto copy = create_container_action_annotation_copy(app, L"ANNOT_COPY", L"Copy");
    EXPECT_EQ(run(copy), 1);
    ASSERT_EQ(manager->get_clipboard().size(), 1u);
    const auto held = std::dynamic_pointer_cast<linked_kind>(manager->get_clipboard().front());
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->original.lock(), first_mark) << "a clone of the first box's annotation";
    // Drops the application's hold on the manager before the test ends.
    app->manager.reset();
}

// Delete and copy need shown annotations and a selected annotation. Delete looks at the active
// (first) box only, while copy accepts a selected annotation in any selected box.
TEST_F(two_boxes, DeleteAndCopyWaitForShownSelectedAnnotations)
{
    const auto copy = create_container_action_annotation_copy(app, L"ANNOT_COPY", L"");
    const auto erase = create_container_action_annotation_delete(app, L"ANNOT_DELETE", L"");
    EXPECT_EQ(copy->is_enabled(container), 1);
    EXPECT_EQ(erase->is_enabled(container), 1);
    // Hiding the annotations disables both actions, even though the selections are still there.
    container->annotations_shown = 0;
    EXPECT_EQ(copy->is_enabled(container), 0);
    EXPECT_EQ(erase->is_enabled(container), 0);
    container->annotations_shown = 1;
    // The active box without a selected annotation: delete waits, copy finds
    // the second box.
    first_mark->select(0, box);
    // The active box no longer has a selected annotation, so delete is disabled.
    EXPECT_EQ(erase->is_enabled(container), 0);
    // Copy is still enabled because the second box still has its annotation selected.
    EXPECT_EQ(copy->is_enabled(container), 1);
    second_mark->select(0, second);
    // No selected annotation in any box disables copy.
    EXPECT_EQ(copy->is_enabled(container), 0);
    // A null container disables both actions, and is tried last because the selection state above
    // does not matter for it.
    EXPECT_EQ(copy->is_enabled(nullptr), 0);
    EXPECT_EQ(erase->is_enabled(nullptr), 0);
}

// Paste is disabled both without a graphic manager and with a fresh manager whose annotation
// clipboard is empty.
TEST_F(actions_fixture, PasteAsksTheGraphicManager)
{
    const auto paste = create_container_action_annotation_paste(app, L"ANNOT_PASTE", L"");
    EXPECT_EQ(paste->is_enabled(container), 0) << "no graphic manager";
    graphic_manager_factories factories;
    app->manager = std::make_shared<ographic_manager>(app, factories);
    EXPECT_EQ(paste->is_enabled(container), 0) << "an empty annotation clipboard";
    app->manager.reset();
}

} // namespace
} // namespace vemi::viewer::testing

namespace vemi::viewer::testing {
namespace {

// A font action that shows hidden texts of a container placed in a cell layout switches the
// information on for the whole layout, through the layout's own flag rather than the container's
// calls.
TEST_F(actions_fixture, TextsShownThroughAFontActionFillTheWholeLayout)
{
    std::vector<std::shared_ptr<cell_window>> cells;
    // make_cell_layout fills cells with the layout's cell windows. The first one receives the
    // container below.
    const auto layout = make_cell_layout(app, cells);
    ASSERT_FALSE(cells.empty());
    // The layout starts with the information hidden, so the font action has something to show.
    layout->set_show_dicom_info(0, 0);
    // The container's window lies in a plain window inside the cell.
    container->window = std::make_shared<parented_window>(std::make_shared<parented_window>(cells.front()));
    // Confirms that the search reaches the layout before the action relies on it.
    EXPECT_EQ(find_parent_view_layout(container), layout);
    container->information_shown = 0;
    app->default_size = 10;
    EXPECT_EQ(run(create_container_action_font_bigger(app, L"DICOM_FONT_BIGGER", L"")), 1);
    EXPECT_EQ(layout->get_show_dicom_info(), 1);
    EXPECT_TRUE(container->information_calls.empty()) << "the layout, not the container alone";
    // As when the container is alone, showing the texts leaves their size unchanged.
    EXPECT_EQ(app->default_size, 10);
    // Outside any layout.
    container->window = std::make_shared<parented_window>();
    // A window with no parent holds no layout, so the search ends empty. Font actions then fall
    // back to the container, as in the tests above.
    EXPECT_EQ(find_parent_view_layout(container), nullptr);
}

} // namespace
} // namespace vemi::viewer::testing


namespace vemi::viewer::testing {
namespace {

// A viewer page type keeping the annotation flag of its pages.
class flag_page_type final : public page_type, public annotation_display_switch
{
public:
    // Registers as the viewer page type. create_main_window gives no window, so only the
    // annotation switch is exercised.
    explicit flag_page_type(std::shared_ptr<application> app) : page_type(std::move(app), L"VIEWER", L"Viewer", 0, 0) {}
    void create_main_window(std::shared_ptr<page_window>& out, const std::shared_ptr<page>&,
                            const std::shared_ptr<page_host>&) override
    {
        out.reset();
    }
    // Reports the flag stored by the last set_show_annotations call.
    int get_show_annotations() override { return shown; }
    // Stores the new flag and records each apply argument, so the test can check how every toggle
    // was applied.
    void set_show_annotations(int show, int apply) override
    {
        shown = show;
        applied.push_back(apply);
    }
    // Starts shown, so the first toggle must hide.
    int shown = 1;
    std::vector<int> applied;
};

// A viewer page's main window above the container.
class page_frame_window final : public wnd, public viewer_page_frame
{
public:
    // A frame window with no parent window, showing the given page. A null page stands for a page
    // that has gone.
    explicit page_frame_window(std::shared_ptr<page> p) : wnd(nullptr), shown(std::move(p)) {}
    std::shared_ptr<page> get_frame_page() override { return shown; }
    // No view layout, so the show action cannot use a layout and must go through the page.
    std::shared_ptr<graphics::view_layout> get_frame_view_layout() override { return nullptr; }
    std::shared_ptr<page> shown;
};

// Under a viewer page frame, the show action toggles the page type's annotation flag (1 to 0 to
// 1), applying each change with 1, and leaves the container's own flag alone.
TEST_F(actions_fixture, ShowTogglesThePageTypeForEveryViewerPage)
{
    auto type = std::make_shared<flag_page_type>(app);
    // The page is built on the switching type, so the action finds the switch through the page it
    // reaches.
    auto shown = std::make_shared<page>(app, type, std::weak_ptr<page_host>());
    container->window = std::make_shared<parented_window>(std::make_shared<page_frame_window>(shown));
    const auto show = create_container_action_annotation_show(app, L"ANNOT_SHOW", L"Show");
    EXPECT_EQ(run(show), 1);
    EXPECT_EQ(type->shown, 0);
    EXPECT_EQ(run(show), 1);
    EXPECT_EQ(type->shown, 1);
    EXPECT_EQ(type->applied, (std::vector<int>{1, 1}));
    EXPECT_TRUE(container->graphics_calls.empty()) << "the page type, not the container";
    // A page window whose page has gone: the container alone.
    container->window = std::make_shared<parented_window>(std::make_shared<page_frame_window>(nullptr));
    EXPECT_EQ(run(show), 1);
    // The fallback is the container's own toggle, recorded as one graphics call.
    EXPECT_EQ(container->graphics_calls.size(), 1u);
}

} // namespace
} // namespace vemi::viewer::testing
