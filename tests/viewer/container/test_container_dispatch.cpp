// The container's mouse dispatch over recording tools, items and annotation
// actions: the order of the receivers, selection at the press or at the
// release, the page slider, the toolbar, double clicks, cine, the cursor and
// the single repaint of a dispatch.
#include "dispatch_fixture.h"

#include "viewer/container/ocontainer_page_slider.h"
#include "viewer/container/tools/container_tools.h"

#include <gtest/gtest.h>

namespace vemi::viewer::testing {
namespace {

using ids = std::vector<int>;
namespace vk = platform::input::vk;

// The page slider's point in box `box`: its track's middle.
void slider_point(dispatch_world& w, int box, double& x, double& y)
{
    const auto slider = w.container->get_page_slider();
    // Inside a void helper, ASSERT_TRUE only returns from the helper; the calling test keeps
    // running with x and y unchanged.
    ASSERT_TRUE(slider);
    double bx = 0, by = 0, bw = 0, bh = 0;
    w.container->get_box_rect(box, bx, by, bw, bh);
    // Box-local point inside the slider strip on the right edge, 5 pixels in from the strip's
    // middle, at half the box height. For example, a 200-wide box with thickness 20 gives x = 185.
    x = bw - slider->thickness * 0.5 - 5;
    y = bh * 0.5;
}

TEST(ContainerDispatch, ALeftPressStartsTheCurrentToolWhichThenGetsTheGesture)
{
    dispatch_world w(4);
    const auto tool = w.add_tool(L"T");
    w.container->set_current_tool(tool, 0);
    // The arguments are box, Shift, Ctrl, x, y; other tests pass Shift as the second and Ctrl as
    // the third.
    w.container->dispatch_left_down(1, 0, 0, 10, 20);
    // The tool is asked first (kind 0 for a press), then it takes the press, the container
    // captures box 1, and only then does the tool receive the left-down.
    const event_log press = {"T can_begin 1 10 20 kind 0", "T press 1 10 20 kind 0", "capture 1",
                             "T left down 1 10 20"};
    EXPECT_EQ(w.log, press);
    EXPECT_EQ(w.container->get_active_tool(), tool);
    w.log.clear();
    w.container->dispatch_mouse_move(1, 0, 0, 12, 22);
    w.container->dispatch_left_up(1, 0, 0, 12, 22);
    const event_log rest = {"T move 1 12 22", "T left up 1 12 22", "end capture"};
    EXPECT_EQ(w.log, rest);
    // The release ends the capture and clears the active tool; event 2764 is counted once.
    EXPECT_FALSE(w.container->get_active_tool());
    EXPECT_EQ(w.app->count(2764), 1) << "the tool's release";
}

TEST(ContainerDispatch, SelectionAtThePressOrAtTheRelease)
{
    struct selection_case
    {
        const char* name;
        // When true, the case first selects renderer 0 and then adds renderer 2, so two renderers
        // are selected before the click.
        bool first_selected; // renderer 0 selected (with renderer 2) before the click
        int ctrl;
        int tool_moves;
        ids after_press;
        ids after_release;
    };
    // A renderer that was not selected is selected at the press. With one already selected, the
    // decision waits for the release: a plain click narrows to it, Ctrl removes it, and a tool
    // that used the click leaves the selection as it was.
    const selection_case cases[] = {
        {"unselected: at the press", false, 0, 0, {0}, {0}},
        {"selected, plain click: at the release", true, 0, 0, {0, 2}, {0}},
        {"selected, ctrl click: deselected at the release", true, 1, 0, {0, 2}, {2}},
        {"selected, the tool used the click", true, 0, 1, {0, 2}, {0, 2}},
    };
    for (const auto& c : cases) {
        dispatch_world w(4);
        const auto tool = w.add_tool(L"T");
        // The tool accepts the press, so every case passes through the tool's begin path.
        tool->accepts = 1;
        w.container->set_current_tool(tool, 0);
        if (c.first_selected) {
            w.container->select_renderer(w.items[0], 1, 1, 0, 0, nullptr);
            w.container->select_renderer(w.items[2], 1, 0, 0, 0, nullptr);
        }
        w.container->dispatch_left_down(0, 0, c.ctrl, 50, 50);
        EXPECT_EQ(w.selected_ids(), c.after_press) << c.name;
        // Moving between press and release lets the tool use the click, which cancels the
        // release's selection change.
        if (c.tool_moves)
            w.container->dispatch_mouse_move(0, 0, c.ctrl, 55, 50);
        w.container->dispatch_left_up(0, 0, c.ctrl, 55, 50);
        EXPECT_EQ(w.selected_ids(), c.after_release) << c.name;
    }
}

TEST(ContainerDispatch, ARightPressWithoutShortcutSelectsAndStartsNothing)
{
    dispatch_world w(4);
    const auto tool = w.add_tool(L"T");
    w.container->set_current_tool(tool, 0);
    // With no shortcut involved, a right press only selects box 3's renderer and reaches no tool.
    w.container->dispatch_right_down(3, 0, 0, 5, 5);
    w.container->dispatch_right_up(3, 0, 0, 5, 5);
    EXPECT_EQ(w.selected_ids(), ids{3});
    EXPECT_TRUE(w.log.empty()) << w.log.front();
    w.container->dispatch_middle_down(2, 0, 0, 5, 5);
    EXPECT_EQ(w.selected_ids(), ids{2});
    EXPECT_TRUE(w.log.empty());
}

TEST(ContainerDispatch, ThePageSliderTakesAPlainPressButNotOneWithCtrl)
{
    // With four renderers per page, the twelve renderers make the three pages the slider needs in
    // order to appear.
    dispatch_world w(12); // three pages of four
    const auto slider = w.add_tool(L"IMGTOOL_SLIDER");
    slider->has_shortcut = 0;
    const auto current = w.add_tool(L"T");
    w.container->set_current_tool(current, 0);
    double x = 0, y = 0;
    slider_point(w, 1, x, y);
    // Confirms the helper's point lies on the slider before testing who receives the press.
    ASSERT_TRUE(w.container->hit_page_slider(1, x, y));

    w.container->dispatch_left_down(1, 0, 0, x, y);
    ASSERT_GE(w.log.size(), 2u);
    EXPECT_EQ(w.log[0], "IMGTOOL_SLIDER can_begin 1 " + std::to_string(int(x)) + " " + std::to_string(int(y)) +
                            " kind 0");
    EXPECT_EQ(w.log[1].rfind("IMGTOOL_SLIDER press", 0), 0u);
    EXPECT_EQ(w.container->get_active_tool(), slider);
    EXPECT_TRUE(w.selected_ids().empty()) << "a press on the slider selects nothing";
    // The slider consumed the press, so the click counts as handled and neither press nor release
    // selects anything.
    EXPECT_EQ(w.container->get_click_handled(), 1);
    w.container->dispatch_left_up(1, 0, 0, x, y);
    EXPECT_TRUE(w.selected_ids().empty());

    w.log.clear();
    // With Ctrl, the slider is bypassed: the current tool is asked first and renderer 1 is toggled
    // into the selection.
    w.container->dispatch_left_down(1, 0, 1, x, y);
    ASSERT_FALSE(w.log.empty());
    EXPECT_EQ(w.log[0].rfind("T can_begin", 0), 0u) << "with Ctrl the current tool";
    for (const auto& line : w.log)
        EXPECT_EQ(line.find("IMGTOOL_SLIDER"), std::string::npos) << line;
    EXPECT_EQ(w.selected_ids(), ids{1}) << "Ctrl toggles the renderer in";
    w.container->dispatch_left_up(1, 0, 1, x, y);
}

TEST(ContainerDispatch, OnlyAVerticalPageSliderTakesAPlainPressTheOtherFallsThroughToTheCurrentTool)
{
    struct orientation_case
    {
        int orientation;
        bool on_thumb; // else the middle of the track
        bool slider_takes;
    };
    const orientation_case cases[] = {
        {1, true, true},
        {1, false, true},
        {0, true, false},
        {0, false, false},
    };
    for (const auto& c : cases) {
        dispatch_world w(12);
        // Unlike the recording tools, this is the real slider tool, so its own hit test and
        // orientation decide whether it takes the press.
        const auto slider_tool = create_container_tool_slider(w.app, L"IMGTOOL_SLIDER", L"Slider");
        w.set->register_tool(slider_tool, 1);
        const auto current = w.add_tool(L"T");
        w.container->set_current_tool(current, 0);
        double x = 0, y = 0;
        slider_point(w, 1, x, y);
        const auto slider = w.container->get_page_slider();
        if (c.on_thumb) {
            w.container->place_page_slider(1);
            double thumb[4];
            slider->get_thumb_rect(thumb);
            double bx = 0, by = 0, bw = 0, bh = 0;
            w.container->get_box_rect(1, bx, by, bw, bh);
            // Converts the thumb's vertical position, including the slider's translation, into box
            // pixels one pixel inside, so that the press lands on the thumb rather than the bare
            // track.
            y = bh - (slider->translation.y + thumb[1]) - 1;
        }
        // Set after placing the slider: orientation 1 takes the press on both the track and the
        // thumb, orientation 0 takes it on neither.
        slider->orientation = c.orientation;
        const int page = w.container->get_current_page();
        w.container->dispatch_left_down(1, 0, 0, x, y);
        const auto expected = c.slider_takes ? slider_tool : std::shared_ptr<graphics::container_tool>(current);
        EXPECT_EQ(w.container->get_active_tool(), expected) << c.orientation << " " << c.on_thumb;
        if (c.slider_takes)
            continue;
        EXPECT_EQ(w.container->get_current_page(), page) << c.on_thumb;
        ASSERT_GE(w.log.size(), 2u);
        EXPECT_EQ(w.log[0].rfind("T can_begin 1", 0), 0u) << w.log[0];
        EXPECT_EQ(w.log[1].rfind("T press 1", 0), 0u) << w.log[1];
        // A 30-pixel drag belongs to the current tool, so the page does not change.
        w.container->dispatch_mouse_move(1, 0, 0, x, y + 30);
        EXPECT_EQ(w.container->get_current_page(), page) << "the drag is the current tool's";
        w.container->dispatch_left_up(1, 0, 0, x, y + 30);
        EXPECT_FALSE(w.container->get_active_tool());
    }
}

TEST(ContainerDispatch, ASliderToolMissingThePressLeavesNoActiveTool)
{
    dispatch_world w(12);
    const auto slider = w.add_tool(L"IMGTOOL_SLIDER");
    slider->has_shortcut = 0;
    // The slider is asked but declines the press, so the current tool is asked next.
    slider->press_answer = 0;
    slider->ends_on = "press";
    const auto current = w.add_tool(L"T");
    // The current tool also refuses, so its can_begin is the last log entry and no tool becomes
    // active.
    current->accepts = 0;
    w.container->set_current_tool(current, 0);
    w.container->dispatch_left_down(0, 0, 0, 20, 20);
    EXPECT_FALSE(w.container->get_active_tool());
    EXPECT_EQ(w.log.back(), "T can_begin 0 20 20 kind 0") << "the current tool is asked next";
}

TEST(ContainerDispatch, AToolbarPressInsideABoxReachesTheToolbarAsBoxMinusOne)
{
    dispatch_world w(4);
    const auto tool = w.add_tool(L"T");
    w.container->set_current_tool(tool, 0);
    const auto bar = w.container->get_toolbar();
    ASSERT_TRUE(bar);
    bar->visible = 1;
    bar->enabled = 1;
    auto item = std::make_shared<recording_item>(L"ITEM", w.log);
    // The item's hit rectangle runs from 150 to 170 in x and 0 to 20 in y, in container pixels.
    item->hit[0] = 150;
    item->hit[1] = 0;
    item->hit[2] = 170;
    item->hit[3] = 20;
    ASSERT_TRUE(bar->add_item(item));
    double bx = 0, by = 0, bw = 0, bh = 0;
    w.container->get_box_rect(1, bx, by, bw, bh);
    // Box-local coordinates that map back to container point (160, 10). For example, a box
    // starting at bx = 100 gives x = 60.
    const double x = 160 - bx, y = 10 - by; // the item, in box 1's pixels

    w.container->dispatch_left_down(1, 0, 0, x, y);
    // The toolbar receives box -1 and container coordinates, and it captures box -1.
    const event_log press = {"item press -1 160 10 kind 0", "capture -1", "item left down -1 160 10"};
    EXPECT_EQ(w.log, press);
    // The toolbar itself holds the capture, so the release with box -1 below is routed to it.
    EXPECT_EQ(w.container->get_captured_item(), bar);
    EXPECT_EQ(w.selected_ids(), ids{1}) << "the box's renderer is still selected at the press";
    w.log.clear();
    // With capture held by the toolbar, a box -1 release goes straight to the item, and the
    // capture is then ended.
    w.container->dispatch_left_up(-1, 0, 0, 161, 11);
    const event_log release = {"item left up -1 161 11", "end capture"};
    EXPECT_EQ(w.log, release);
    EXPECT_FALSE(w.container->get_captured_item());
}

TEST(ContainerDispatch, TheToolbarTakesAPressOverItsItemAndAHiddenOneIsPassedOver)
{
    dispatch_world w(4);
    const auto tool = w.add_tool(L"T");
    w.container->set_current_tool(tool, 0);
    const auto bar = w.container->get_toolbar();
    bar->visible = 1;
    bar->enabled = 1;
    auto item = std::make_shared<recording_item>(L"ITEM", w.log);
    // A 200 by 200 hit area covers the point (30, 30) used by the press.
    item->hit[2] = 200;
    item->hit[3] = 200;
    bar->add_item(item);
    w.container->dispatch_left_down(-1, 0, 0, 30, 30);
    EXPECT_EQ(w.log, (event_log{"item press -1 30 30 kind 0", "capture -1", "item left down -1 30 30"}));
    // Capture is released so that the next press is not routed to the toolbar.
    w.container->end_capture(-1);
    w.log.clear();
    bar->visible = 0; // a hidden toolbar is not hit
    w.container->dispatch_left_down(0, 0, 0, 30, 30);
    ASSERT_FALSE(w.log.empty());
    EXPECT_EQ(w.log[0], "T can_begin 0 30 30 kind 0");
}

TEST(ContainerDispatch, AnActiveAnnotationActionTakesTheMouseAndMovesDoNotRepaint)
{
    dispatch_world w(4);
    const auto tool = w.add_tool(L"T");
    w.container->set_current_tool(tool, 0);
    auto action = std::make_shared<recording_action>(L"A", w.log);
    // Executing the action makes it the container's active annotation action; it is switched off
    // later by clearing its active field.
    action->execute(w.container, 0);
    w.log.clear();

    const int paints = w.container->get_paint_count();
    w.container->dispatch_mouse_move(0, 0, 0, 3, 4);
    // Moves handed to an active action cause no repaint.
    EXPECT_EQ(w.container->get_paint_count(), paints);
    w.container->dispatch_left_down(0, 0, 0, 3, 4);
    w.container->dispatch_left_up(0, 0, 0, 3, 4);
    const event_log expected = {"action move 0 3 4", "action left down 0 3 4", "action left up 0 3 4"};
    EXPECT_EQ(w.log, expected);
    EXPECT_EQ(w.selected_ids(), ids{0}) << "selected at the press only";

    // Not active: the current tool, and the release still leaves the
    // selection alone (no annotation action allows click selection).
    action->active = 0;
    w.container->select_renderer(w.items[1], 1, 0, 0, 0, nullptr);
    w.log.clear();
    tool->accepts = 0;
    w.container->dispatch_left_down(0, 0, 0, 3, 4);
    w.container->dispatch_left_up(0, 0, 0, 3, 4);
    EXPECT_EQ(w.log, (event_log{"T can_begin 0 3 4 kind 0"}));
    EXPECT_EQ(w.selected_ids(), (ids{0, 1}));
    // With no action set, the release narrows the selection to renderer 0.
    w.container->set_current_annotation_action(nullptr);
    w.container->dispatch_left_down(0, 0, 0, 3, 4);
    w.container->dispatch_left_up(0, 0, 0, 3, 4);
    EXPECT_EQ(w.selected_ids(), ids{0}) << "without an action the release selects";
}

TEST(ContainerDispatch, DoubleClicks)
{
    {
        dispatch_world w(4);
        const auto tool = w.add_tool(L"T");
        // A tool that never ends stays active after the double click, which reaches it with kind
        // 3.
        tool->ends_on = "never";
        w.container->set_current_tool(tool, 0);
        w.container->dispatch_double_click(2, 0, 0, 7, 8);
        const event_log expected = {"T can_begin 2 7 8 kind 3", "T press 2 7 8 kind 3", "capture 2",
                                    "T double 2 7 8"};
        EXPECT_EQ(w.log, expected);
        EXPECT_EQ(w.container->is_maximized(), 0) << "a tool took it";
        EXPECT_TRUE(w.selected_ids().empty()) << "no selection on a double click";
    }
    {
        dispatch_world w(4);
        const auto tool = w.add_tool(L"T");
        tool->accepts = 0;
        w.container->set_current_tool(tool, 0);
        // When no tool takes the double click, it toggles maximize: the first maximizes, the
        // second restores, and once maximize is disabled nothing changes.
        w.container->dispatch_double_click(2, 0, 0, 7, 8);
        EXPECT_EQ(w.container->is_maximized(), 1);
        w.container->dispatch_double_click(0, 0, 0, 7, 8);
        EXPECT_EQ(w.container->is_maximized(), 0);
        w.container->set_maximize_enabled(0);
        w.container->dispatch_double_click(2, 0, 0, 7, 8);
        EXPECT_EQ(w.container->is_maximized(), 0);
    }
}

TEST(ContainerDispatch, WhileCinePlaysAClickNeitherSelectsNorStartsATool)
{
    dispatch_world w(8);
    const auto tool = w.add_tool(L"T");
    w.container->set_current_tool(tool, 0);
    ASSERT_EQ(w.container->start_playback(0), 1);
    ASSERT_EQ(w.container->is_playing(), 1);
    // While cine plays, presses, releases and double clicks are all swallowed; setting the cursor
    // still reports 1.
    w.container->dispatch_left_down(0, 0, 0, 5, 5);
    w.container->dispatch_left_up(0, 0, 0, 5, 5);
    w.container->dispatch_right_down(0, 0, 0, 5, 5);
    w.container->dispatch_double_click(0, 0, 0, 5, 5);
    EXPECT_TRUE(w.log.empty());
    EXPECT_TRUE(w.selected_ids().empty());
    EXPECT_EQ(w.container->is_maximized(), 0);
    EXPECT_EQ(w.container->dispatch_set_cursor(0, 0, 0, 50, 50), 1) << "the cursor is still set";
    // Stopping playback stops the cine timer that start_playback set running.
    w.container->stop(0);
}

TEST(ContainerDispatch, TheCursorFollowsTheItemTheSliderTheCurrentToolThenTheAction)
{
    dispatch_world w(12);
    auto cursors = std::make_shared<ocursor_manager>(w.app);
    // Registers the VSLIDER cursor, which the manager shows when the pointer is over the slider.
    cursors->set(std::make_shared<recording_cursor>(L"VSLIDER", w.log), 1);
    w.app->cursors = cursors;
    const auto active = w.add_tool(L"ACTIVE");
    const auto current = w.add_tool(L"T");
    w.container->set_current_tool(current, 0);
    w.container->set_active_tool(active);
    double x = 0, y = 0;
    slider_point(w, 0, x, y);

    // Box -1 sets no cursor and returns 0.
    EXPECT_EQ(w.container->dispatch_set_cursor(-1, 0, 0, x, y), 0);
    EXPECT_EQ(w.container->dispatch_set_cursor(0, 0, 0, x, y), 1);
    // With Shift held, the slider is skipped and the current tool sets the cursor.
    EXPECT_EQ(w.container->dispatch_set_cursor(0, 1, 0, x, y), 1) << "Shift: not the slider";
    EXPECT_EQ(w.container->dispatch_set_cursor(0, 0, 0, 20, 20), 1);
    // The active tool is never asked for a cursor; only the current one is.
    EXPECT_EQ(w.log, (event_log{"cursor VSLIDER", "T set cursor 0", "T set cursor 0"}))
        << "the current tool, not the active one";

    w.log.clear();
    w.container->set_current_tool(nullptr, 0);
    auto action = std::make_shared<recording_action>(L"A", w.log);
    w.container->set_current_annotation_action(action); // not active
    // With no current tool, an inactive annotation action still sets the cursor.
    EXPECT_EQ(w.container->dispatch_set_cursor(0, 0, 0, 20, 20), 1);
    EXPECT_EQ(w.log, (event_log{"action set cursor 0"}));
    w.container->set_current_annotation_action(nullptr);
    // With neither a tool nor an action, nothing sets the cursor and the call returns 0.
    EXPECT_EQ(w.container->dispatch_set_cursor(0, 0, 0, 20, 20), 0);

    w.app->cursors.reset();
    // Without a cursor manager, the slider point sets no cursor.
    EXPECT_EQ(w.container->dispatch_set_cursor(0, 0, 0, x, y), 0) << "no cursor manager";
}

TEST(ContainerDispatch, AMoveDuringADragPaintsOnce)
{
    dispatch_world w(4);
    const auto tool = w.add_tool(L"T");
    // The tool requests a repaint on every move, so the test can check that its request and the
    // dispatch's own repaint are merged.
    tool->repaint_on_move = 1;
    w.container->set_current_tool(tool, 0);
    w.container->dispatch_left_down(0, 0, 0, 5, 5);
    for (int i = 1; i <= 3; ++i) {
        const int before = w.container->get_paint_count();
        w.container->dispatch_mouse_move(0, 0, 0, 5 + i, 5);
        EXPECT_EQ(w.container->get_paint_count(), before + 1) << "the tool's repaint and the dispatch's are one";
    }
    w.container->dispatch_left_up(0, 0, 0, 8, 5);
    const int before = w.container->get_paint_count();
    w.container->dispatch_mouse_move(0, 0, 0, 9, 5);
    EXPECT_EQ(w.container->get_paint_count(), before + 1) << "hover repaints once too";
    // show_page called outside any dispatch paints at once, which raises the count by exactly one.
    w.container->show_page(0, 1);
    EXPECT_EQ(w.container->get_paint_count(), before + 2) << "outside a dispatch painting is immediate";
}

TEST(ContainerDispatch, AHoverMoveDrawsEveryBox)
{
    // Hover feedback of tools and items may show in any box: a move draws
    // them all, whichever box the pointer enters or leaves.
    dispatch_world w(4);
    auto draws = [&] {
        std::vector<int> out;
        for (const auto& r : w.items)
            out.push_back(r->draws);
        return out;
    };
    const auto plus_one = [](std::vector<int> v) {
        for (int& d : v)
            ++d;
        return v;
    };
    for (const int box : {1, 2, -1}) {
        SCOPED_TRACE(box);
        const auto before = draws();
        // For box -1, x = 300 keeps the pointer outside every box.
        w.container->dispatch_mouse_move(box, 0, 0, box < 0 ? 300 : 5, 5);
        // Every renderer draws exactly once more, whichever box the pointer is in.
        EXPECT_EQ(draws(), plus_one(before));
    }
}

TEST(ContainerDispatch, BoxMinusOneReachesOnlyTheCapturedItem)
{
    dispatch_world w(4);
    const auto tool = w.add_tool(L"T");
    tool->ends_on = "never";
    w.container->set_current_tool(tool, 0);
    // The press leaves the tool active, since it never ends.
    w.container->dispatch_left_down(0, 0, 0, 5, 5);
    w.log.clear();
    w.container->dispatch_mouse_move(-1, 0, 0, 300, 5);
    w.container->dispatch_left_up(-1, 0, 0, 300, 5);
    w.container->dispatch_left_down(-1, 0, 0, 300, 5);
    // Box -1 events reach no one here, not even the active tool, and the tool stays active.
    EXPECT_TRUE(w.log.empty()) << w.log.front();
    EXPECT_EQ(w.container->get_active_tool(), tool);
}

} // namespace
} // namespace vemi::viewer::testing
