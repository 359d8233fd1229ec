/*
 * Checks the container's grid layout, paging, maximize and restore, wheel and page-slider paging,
 * and teardown. container_setup builds a container of a given pixel size over a fake controller
 * holding numbered recording renderers. shown_ids reads back which renderer id each box shows,
 * with -1 for an empty box. Layout tests compare box rectangles and hit tests against worked pixel
 * numbers. Call order matters: set_grid and set_page_mode change what a page holds, so they come
 * before show_page, and an active tool or hook has to be in place before the call it is meant to
 * affect.
 */
#include "container_fixture.h"

#include "graphics/container_tool.h"
#include "viewer/container/ocontainer_page_slider.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vemi::viewer::testing {
namespace {

// Window size, grid shape, the box asked about and its expected rectangle.
struct layout_case
{
    double w, h;
    int rows, columns;
    int box;
    double x, y, bw, bh;
};

TEST(ContainerLayout, BoxesAreWholePixelsAndCentred)
{
    // On 1000 x 700 in 2 x 3, boxes are 332 x 348: box 0 at (1, 1), box 4 (row 1, column 1) at
    // (334, 350). On 102 x 50 in 1 x 3, columns step by 33, from box 0 at 2 to box 2 at 2 + 2 * 33
    // = 68.
    const layout_case cases[] = {
        {1000, 700, 2, 3, 0, 1, 1, 332, 348},
        {1000, 700, 2, 3, 4, 334, 350, 332, 348},
        {1000, 700, 2, 3, 5, 667, 350, 332, 348},
        {101, 100, 1, 1, 0, 1, 1, 99, 98},
        {102, 50, 1, 3, 0, 2, 1, 32, 48},
        {102, 50, 1, 3, 2, 68, 1, 32, 48},
    };
    for (const auto& c : cases) {
        container_setup s(c.w, c.h, 0);
        s.container->set_grid(c.rows, c.columns, 0);
        double x = 0, y = 0, w = 0, h = 0;
        s.container->get_box_rect(c.box, x, y, w, h);
        EXPECT_EQ(x, c.x) << c.w << "x" << c.h << " box " << c.box;
        EXPECT_EQ(y, c.y) << c.w << "x" << c.h << " box " << c.box;
        EXPECT_EQ(w, c.bw);
        EXPECT_EQ(h, c.bh);
        // The box count is always rows times columns, whatever the window size.
        EXPECT_EQ(s.container->get_box_count(), c.rows * c.columns);
    }
}

TEST(ContainerLayout, FindBoxAtIncludesEdgesAndAnswersMinusOneInGaps)
{
    container_setup s(1000, 700, 0);
    s.container->set_grid(2, 3, 0);
    EXPECT_EQ(s.container->find_box_at(334, 350), 4);
    // Box 0 spans x 1 to 1 + 332 = 333, so its right and bottom edges still count as inside.
    EXPECT_EQ(s.container->find_box_at(333, 349), 0); // right/bottom edge of box 0
    EXPECT_EQ(s.container->find_box_at(0, 0), -1);    // in the margin
    // The last box ends at 667 + 332 = 999, so 999.5 lies in the right margin.
    EXPECT_EQ(s.container->find_box_at(999.5, 699.5), -1);
}

TEST(ContainerLayout, BoxesAreKeptAcrossGridChanges)
{
    container_setup s(400, 400, 8);
    s.container->set_grid(2, 2, 0);
    EXPECT_EQ(shown_ids(*s.container), (std::vector<int>{0, 1, 2, 3}));
    // Growing from 2 x 2 to 3 x 3 keeps the renderer order and fills the new boxes from renderer 4
    // on; with 8 renderers the ninth box is empty.
    s.container->set_grid(3, 3, 0);
    EXPECT_EQ(shown_ids(*s.container), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, -1}));
    // A 0 x 0 grid removes every box.
    s.container->set_grid(0, 0, 0);
    EXPECT_EQ(s.container->get_box_count(), 0);
}

TEST(ContainerPages, PageCountFollowsTheMode)
{
    struct page_case
    {
        int renderers, rows, columns, page_mode, expected;
    };
    // Each case is {renderers, rows, columns, page mode, pages}. In mode 1, 7 renderers in 4 boxes
    // make 2 pages and 9 make 3. In mode 0, 7 renderers give 7 pages and 3 give 1. No renderers
    // still give one page.
    const page_case cases[] = {
        {7, 2, 2, 1, 2}, {7, 2, 2, 0, 7}, {3, 2, 2, 0, 1}, {4, 2, 2, 1, 1}, {9, 2, 2, 1, 3}, {0, 1, 1, 0, 1},
        // Without boxes there is one page, in either mode.
        {5, 0, 0, 1, 1}, {5, 0, 0, 0, 1},
    };
    for (const auto& c : cases) {
        container_setup s(400, 400, c.renderers);
        s.container->set_grid(c.rows, c.columns, 0);
        s.container->set_page_mode(c.page_mode);
        EXPECT_EQ(s.container->get_page_count(), c.expected)
            << c.renderers << " in " << c.rows << "x" << c.columns << " mode " << c.page_mode;
    }
}

TEST(ContainerPages, ShowPageFillsFromTheFirstRendererAndLeavesTheRestEmpty)
{
    container_setup s(400, 400, 7);
    s.container->set_grid(2, 2, 0);
    // Answers 1 when the page is shown. In mode 0, page 6 starts at renderer 6, and boxes past the
    // last renderer are left empty.
    EXPECT_EQ(s.container->show_page(6, 0), 1);
    EXPECT_EQ(shown_ids(*s.container), (std::vector<int>{6, -1, -1, -1}));
    s.container->set_page_mode(1);
    // In mode 1, page 1 starts at renderer 1 * 4 boxes = 4.
    s.container->show_page(1, 0);
    EXPECT_EQ(shown_ids(*s.container), (std::vector<int>{4, 5, 6, -1}));
}

TEST(ContainerPages, OutOfRangePagesShowPageZero)
{
    for (int page : {-1, 7, 100}) {
        container_setup s(400, 400, 7);
        s.container->set_grid(2, 2, 0);
        // Moving to page 3 first shows that a bad page resets to page 0 rather than leaving the
        // page unchanged.
        s.container->show_page(3, 0);
        s.container->show_page(page, 0);
        EXPECT_EQ(s.container->get_current_page(), 0) << page;
        EXPECT_EQ(shown_ids(*s.container), (std::vector<int>{0, 1, 2, 3})) << page;
    }
}

TEST(ContainerPages, PagingStopsAtBothEnds)
{
    container_setup s(400, 400, 7);
    s.container->set_grid(2, 2, 0);
    s.container->set_page_mode(1);
    // Already on the first page, so nothing moves.
    s.container->previous_page();
    EXPECT_EQ(s.container->get_current_page(), 0);
    s.container->next_page();
    // 7 renderers in 4 boxes make 2 pages, so the second next_page stays on page 1.
    s.container->next_page();
    EXPECT_EQ(s.container->get_current_page(), 1);
}

// Only the id matters to the container in these tests; the rest are fixed answers.
class named_tool final : public graphics::container_tool
{
public:
    explicit named_tool(std::wstring id) : m_id(std::move(id)) {}
    std::wstring get_id() const override { return m_id; }
    std::wstring get_title() const override { return m_id; }
    std::uint8_t get_default_modifiers() const override { return 0; }
    int get_default_key() const override { return 0; }
    std::uint8_t get_default_mouse_buttons() const override { return 0; }

private:
    std::wstring m_id;
};

TEST(ContainerPages, AGestureInProgressBlocksPageChangesExceptTheSlider)
{
    container_setup s(400, 400, 7);
    s.container->set_grid(2, 2, 0);
    auto zoom = std::make_shared<named_tool>(L"IMGTOOL_ZOOM");
    // An active zoom gesture makes show_page answer 0 and keep the current page.
    s.container->set_active_tool(zoom);
    EXPECT_EQ(s.container->show_page(2, 0), 0);
    EXPECT_EQ(s.container->get_current_page(), 0);
    auto slider = std::make_shared<named_tool>(L"IMGTOOL_SLIDER");
    s.container->set_active_tool(slider);
    // The slider tool's id is let through, so its own paging works during the gesture.
    EXPECT_EQ(s.container->show_page(2, 0), 1);
    EXPECT_EQ(s.container->get_current_page(), 2);
}

TEST(ContainerPages, LeaversAreStoppedAndReleasedAndResumeOnReturn)
{
    container_setup s(400, 400, 4);
    s.container->set_grid(1, 1, 0);
    auto first = s.items[0];
    // A 1 x 1 grid puts each renderer on its own page; renderer 0 starts playing.
    first->playable = 1;
    first->play(1);
    // Play and release counts are reset so only what the page changes cause is counted.
    first->plays = 0;
    for (auto& r : s.items)
        r->released.clear();
    // Leaving the page stops renderer 0 and releases it with argument 0; the renderer arriving is
    // not released.
    s.container->next_page();
    EXPECT_EQ(first->stops, (std::vector<int>{0}));
    EXPECT_EQ(first->released, (std::vector<int>{0}));
    EXPECT_TRUE(s.items[1]->released.empty());
    s.container->previous_page();
    // Coming back restarts the renderer that was playing when it left.
    EXPECT_EQ(first->plays, 1);

    // With keep_resources set, the leaver is released with argument 2 instead of 0.
    s.container->keep_resources = 1;
    s.items[0]->released.clear();
    s.container->next_page();
    EXPECT_EQ(s.items[0]->released, (std::vector<int>{2}));

    // With resume_playback off, leaving renderer 1, which never played, neither stops nor releases
    // it.
    s.container->resume_playback = 0;
    s.items[1]->released.clear();
    s.container->next_page();
    EXPECT_TRUE(s.items[1]->released.empty());
    EXPECT_TRUE(s.items[1]->stops.empty());
}

TEST(ContainerPages, AResumeMarkGoesWithItsRenderer)
{
    // The renderer paused on leaving the page is gone when the page comes
    // back: the new renderer in its place (often at its address) does not
    // start playing by itself.
    container_setup s(400, 400, 2);
    s.container->set_grid(1, 1, 0);
    s.items[0]->playable = 1;
    s.items[0]->play(1);
    s.container->next_page();
    // Replaces renderer 0 with a playable newcomer of id 9. Resetting the test's pointer on the
    // next line lets the old renderer be destroyed.
    s.controller->renderers.pop_front();
    s.items[0].reset();
    auto newcomer = std::make_shared<recording_renderer>(9);
    newcomer->playable = 1;
    s.controller->renderers.push_front(newcomer);
    s.container->previous_page();
    ASSERT_EQ(shown_ids(*s.container), (std::vector<int>{9}));
    // The resume mark left by the old renderer does not carry over to id 9.
    EXPECT_EQ(newcomer->plays, 0);
}

TEST(ContainerPages, PageChangesAreAnnouncedOnce)
{
    // A 1 x 1 grid asks its view once per new image or grid whether it is
    // the active view; the active view's shown image becomes the only
    // selected one, another view's selection stays as it is.
    container_setup s(400, 400, 7);
    s.container->set_grid(2, 2, 0);
    int hook_calls = 0;
    int active = 1;
    // Hook 11 is the active-view question; its answer is read from `active` at each call.
    s.container->set_box_callback(
        11,
        [&](ocontainer_wnd&, std::intptr_t, const std::shared_ptr<object>&) {
            ++hook_calls;
            return active;
        },
        {});
    // Lists the indices of selected items and compares them with shown_ids, which takes item i to
    // carry id i.
    const auto selected = [&s] {
        std::vector<int> ids;
        for (std::size_t i = 0; i < s.items.size(); ++i)
            if (s.items[i]->is_selected())
                ids.push_back(int(i));
        return ids;
    };
    // Page 1 on a 2 x 2 grid does not ask and selects nothing.
    s.container->show_page(1, 0);
    EXPECT_EQ(hook_calls, 0); // not a 1 x 1 grid
    EXPECT_TRUE(selected().empty());
    s.container->set_grid(1, 1, 0);
    EXPECT_EQ(hook_calls, 1); // the grid differs from the one shown last
    EXPECT_EQ(selected(), shown_ids(*s.container));
    s.container->show_page(1, 0);
    EXPECT_EQ(hook_calls, 1); // same renderer, same grid
    // A new renderer in the 1 x 1 grid asks again, and the active view selects renderer 2.
    s.container->show_page(2, 0);
    EXPECT_EQ(hook_calls, 2);
    EXPECT_EQ(selected(), (std::vector<int>{2}));
    active = 0;
    // The hook is still asked, but answering 0 keeps the earlier selection of 2.
    s.container->show_page(3, 0);
    EXPECT_EQ(hook_calls, 3);
    EXPECT_EQ(selected(), (std::vector<int>{2})); // not the active view
}

TEST(ContainerMaximize, MaximizeShowsTheBoxRendererAloneAndRestoreReturns)
{
    container_setup s(400, 400, 9);
    s.container->set_grid(2, 2, 0);
    s.container->set_page_mode(1);
    // 9 renderers in page mode: page 1 shows renderers 4 to 7.
    s.container->show_page(1, 0);
    // Box 2 of page 1 holds renderer 6, which is shown alone.
    EXPECT_EQ(s.container->set_maximized(1, 2, 0), 1);
    EXPECT_EQ(shown_ids(*s.container), (std::vector<int>{6}));
    EXPECT_EQ(s.container->is_maximized(), 1);
    // Restore brings back the 2 x 2 grid and page 1.
    EXPECT_EQ(s.container->set_maximized(0, 0, 0), 1);
    EXPECT_EQ(s.container->get_current_page(), 1);
    EXPECT_EQ(shown_ids(*s.container), (std::vector<int>{4, 5, 6, 7}));
    EXPECT_EQ(s.container->is_maximized(), 0);
}

TEST(ContainerMaximize, NonPageModeRestoresTheFirstPage)
{
    container_setup s(400, 400, 9);
    s.container->set_grid(2, 2, 0);
    // In mode 0, page 3 shows renderers 3 to 6, so box 1 holds renderer 4.
    s.container->show_page(3, 0);
    ASSERT_EQ(s.container->set_maximized(1, 1, 0), 1);
    EXPECT_EQ(shown_ids(*s.container), (std::vector<int>{4}));
    ASSERT_EQ(s.container->set_maximized(0, 0, 0), 1);
    // Restore returns to page 3, the page shown before maximizing.
    EXPECT_EQ(s.container->get_current_page(), 3);
}

TEST(ContainerMaximize, Refusals)
{
    {
        container_setup s(400, 400, 4);
        // The default grid is 1 x 1, so there is nothing to maximize.
        EXPECT_EQ(s.container->set_maximized(1, 0, 0), 0); // 1 x 1 already
    }
    {
        container_setup s(400, 400, 4);
        s.container->set_grid(2, 2, 0);
        s.container->set_maximize_enabled(0);
        EXPECT_EQ(s.container->set_maximized(1, 0, 0), 0);
    }
    {
        container_setup s(400, 400, 0);
        s.container->set_grid(2, 2, 0);
        EXPECT_EQ(s.container->set_maximized(1, 0, 0), 0); // empty renderer list
    }
    {
        container_setup s(400, 400, 4);
        s.container->set_grid(2, 2, 0);
        auto zoom = std::make_shared<named_tool>(L"IMGTOOL_ZOOM");
        s.container->set_active_tool(zoom); // held weakly
        // An active zoom gesture refuses maximize, like it refuses paging.
        EXPECT_EQ(s.container->set_maximized(1, 0, 0), 0);
    }
    {
        // Restoring without a saved grid.
        container_setup s(400, 400, 4);
        s.container->set_grid(2, 2, 0);
        ASSERT_EQ(s.container->set_maximized(1, 0, 0), 1);
        s.container->set_grid(1, 1, 0);
        // Unlike the first block, a 1 x 1 grid reached after maximizing answers 1.
        EXPECT_EQ(s.container->set_maximized(1, 0, 0), 1); // already maximized
    }
}

TEST(ContainerWheel, DirectionPreferenceAndHook)
{
    struct wheel_case
    {
        int reversed;
        int hook_answer;
        double step;
        int expected_page;
    };
    // Each case is {reversed, hook answer or -1 for no hook, wheel step, expected page}, starting
    // from page 1 of a 1 x 1 grid. 120 moves forward and -120 back, and reversal swaps them. A
    // hook answer of 1 keeps the page; 0 lets it move.
    const wheel_case cases[] = {
        {0, -1, 120, 2}, {0, -1, -120, 0}, {1, -1, 120, 0}, {1, -1, -120, 2}, {0, 1, 120, 1}, {0, 0, 120, 2},
    };
    for (const auto& c : cases) {
        container_setup s(400, 400, 5);
        s.container->show_page(1, 0);
        s.container->wheel_reversed = c.reversed;
        std::intptr_t seen = 0;
        if (c.hook_answer >= 0)
            s.container->set_box_callback(
                18,
                [&](ocontainer_wnd&, std::intptr_t step, const std::shared_ptr<object>&) {
                    seen = step;
                    return c.hook_answer;
                },
                {});
        s.container->on_wheel(c.step);
        EXPECT_EQ(s.container->get_current_page(), c.expected_page)
            << c.reversed << " " << c.hook_answer << " " << c.step;
        if (c.hook_answer >= 0) {
            // The hook receives the step after reversal, so reversed 120 arrives as -120.
            EXPECT_EQ(seen, std::intptr_t(c.reversed ? -c.step : c.step));
        }
    }
}

TEST(ContainerSlider, PlacementValuesAndPaging)
{
    container_setup s(604, 404, 10);
    s.container->set_grid(1, 3, 0);
    // 10 renderers in 1 x 3, mode 0, showing page 5.
    s.container->show_page(5, 0);
    s.container->place_page_slider(2);
    auto slider = s.container->get_page_slider();
    ASSERT_TRUE(slider);
    // The slider runs upside down and is offset by its box: 10 - 1 - 5 - 2 = 2.
    EXPECT_EQ(slider->value, 10 - 1 - 5 - 2);
    EXPECT_EQ(slider->minimum, 0);
    EXPECT_EQ(slider->maximum, 9);
    double x = 0, y = 0, w = 0, h = 0;
    s.container->get_box_rect(2, x, y, w, h);
    // Half the box height, rounded down.
    EXPECT_EQ(slider->length, std::floor(h / 2));
    // The offset is relative to the box: the track stands 12.5 pixels left of its right edge, at
    // half the height.
    EXPECT_EQ(slider->translation.x, w - 12.5);
    EXPECT_EQ(slider->translation.y, h / 2);
    // Value v in box k shows page (pages - 1 - v) - k.
    slider->box_index = 2;
    // Value 4 in box 2 pages to 10 - 1 - 4 - 2 = 3.
    slider->set_value(4, 1);
    EXPECT_EQ(s.container->get_current_page(), 10 - 1 - 4 - 2);
    // Outside the grid nothing pages.
    slider->box_index = -1;
    // With box index -1 the value changes but the page stays at 3.
    slider->set_value(0, 1);
    EXPECT_EQ(s.container->get_current_page(), 3);
    // Render mode 1 removes the page slider.
    s.container->set_render_mode(1, 1.0);
    EXPECT_FALSE(s.container->get_page_slider());
}

TEST(ContainerLifecycle, DestroyBreaksTheControllerLink)
{
    container_setup s(400, 400, 3);
    std::shared_ptr<graphics::container_wnd> linked;
    s.controller->get_container(linked);
    EXPECT_EQ(linked, s.container);
    // Destroying the container clears the controller's link to it, its own link to the controller,
    // and every box.
    s.container->on_destroy();
    s.controller->get_container(linked);
    EXPECT_FALSE(linked);
    std::shared_ptr<graphics::container_controller> controller;
    s.container->get_controller(controller);
    EXPECT_FALSE(controller);
    EXPECT_EQ(s.container->get_box_count(), 0);
}

} // namespace
} // namespace vemi::viewer::testing
