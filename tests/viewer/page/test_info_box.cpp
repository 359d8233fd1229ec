/*
 * Tests the info box window and its stack of pages: adding page types, button ids and titles,
 * layout at a scale, folding, clamped scrolling and wheel steps. It also tests which view
 * containers a box lists for its viewer page. sized_info_type makes page windows of a fixed height
 * and records their owners and windows. box_fixture hosts a box at a chosen scale and size.
 * listing_page builds a grid of 2D views with a page window and a box, so that list_containers can
 * be compared with the layout's leaves.
 */
#include "viewer_test_support.h"
#include "../view2d/view2d_test_support.h"

#include "gui/gui_button.h"
#include "gui/gui_dialog.h"
#include "platform/control_messages.h"
#include "viewer/page/oinfo_box_stack_page.h"
#include "viewer/page/oinfo_box_stack_wnd.h"
#include "viewer/page/oinfo_box_wnd.h"
#include "viewer/page/oviewer_info_box_container_info.h"
#include "viewer/page/oviewer_page_wnd.h"

#include <gtest/gtest.h>

#include <list>
#include <memory>

namespace vemi::test {
namespace {


// A page type whose windows are `height` pixels high; counts the windows
// destroyed.
class sized_info_type final : public info_box_page_type
{
public:
    // The id decides which adds the stack refuses, as duplicates or empty ids; the height fixes
    // the page window's height.
    sized_info_type(std::shared_ptr<application> app, std::wstring id, int height)
        : m_app(std::move(app)), m_id(std::move(id)), m_height(height)
    {
    }
    std::wstring get_id() const override { return m_id; }
    std::wstring get_title() const override { return L"Title " + m_id; }
    // Records the owner even when creation fails, and in that case leaves out untouched. The
    // 50-pixel width does not last: the stack's layout gives each page the full width.
    void create_window(std::shared_ptr<wnd>& out, const std::shared_ptr<wnd>& parent,
                       const std::shared_ptr<info_box>& owner) override
    {
        owners.push_back(owner);
        auto w = std::make_shared<watched_page_wnd>(m_app);
        if (w->create_modeless(parent, 0, 1) == 0)
            return;
        w->set_position(0, 0, 50, m_height);
        made.push_back(w);
        out = w;
    }
    std::vector<std::shared_ptr<watched_page_wnd>> made;
    std::vector<std::shared_ptr<info_box>> owners;

private:
    std::shared_ptr<application> m_app;
    std::wstring m_id;
    int m_height;
};

// A top-level host at the given scale, `width` x `height` client pixels.
std::shared_ptr<wnd> make_host(const std::shared_ptr<application>& app, double scale, int width, int height)
{
    // The result of create is not checked here; the fixture's own expectations show a failed host.
    auto host = std::make_shared<watched_page_wnd>(app);
    host->create(nullptr, std::make_unique<gui_dialog>(1256), 0, true, nullptr, 1256, L"", 8, scale);
    host->get_dialog()->resize(width, height);
    return host;
}

struct box_fixture
{
    box_fixture(double scale, int width, int height)
    {
        app = std::make_shared<viewer_application>();
        app->theme = new gui_dark_black_theme();
        host = make_host(app, scale, width, height);
        box = create_info_box_wnd(app, nullptr);
        // The box spans the whole host, so its stack starts with the host's client size.
        EXPECT_EQ(box->create_modeless(host, 0, 1), 1);
        box->set_position(0, 0, width, height);
    }
    // The box is destroyed before its host, and the application is released last.
    ~box_fixture()
    {
        box->destroy_window();
        host->destroy_window();
        app->release();
    }
    std::shared_ptr<viewer_application> app;
    std::shared_ptr<wnd> host;
    std::shared_ptr<oinfo_box_wnd> box;
};

TEST(info_box, pages_buttons_and_folding_at_scale_one_and_a_half)
{
    box_fixture f(1.5, 200, 400);
    const auto stack = f.box->get_stack();
    ASSERT_TRUE(stack);
    EXPECT_EQ(in_parent(*stack->get_dialog()), (platform::rect{0, 0, 200, 400}));

    auto first = std::make_shared<sized_info_type>(f.app, L"A", 120);
    auto twin = std::make_shared<sized_info_type>(f.app, L"A", 50);
    auto second = std::make_shared<sized_info_type>(f.app, L"B", 60);
    auto nameless = std::make_shared<sized_info_type>(f.app, L"", 60);
    // The twin repeats the id "A" and nameless has an empty id: each is refused after its window
    // is made, and that window is destroyed. The second add of second uses flag 0, so only first
    // and second stay.
    f.box->add_page(first, 1);
    f.box->add_page(twin, 1);
    f.box->add_page(second, 1);
    f.box->add_page(nameless, 1);
    f.box->add_page(second, 0);
    ASSERT_EQ(stack->pages().size(), 2u);
    ASSERT_EQ(twin->made.size(), 1u);
    EXPECT_FALSE(twin->made[0]->is_window()) << "the refused window is destroyed";
    EXPECT_FALSE(nameless->made[0]->is_window());
    EXPECT_EQ(first->owners[0], f.box);
    EXPECT_EQ(second->made.size(), 1u) << "the add flag 0 makes nothing";

    gui_button& a = stack->pages()[0]->toggle_button->get_button();
    gui_button& b = stack->pages()[1]->toggle_button->get_button();
    // Toggle buttons are numbered from 1235 in page order.
    EXPECT_EQ(a.control_id(), 1235);
    EXPECT_EQ(b.control_id(), 1236);
    EXPECT_EQ(a.get_text(), L"Title A");

    // At 1.5, each button is 33 high, from x -7 (trunc of -7.5) and 215 wide, ending at 208. The
    // first page fills 33 to 153 (120 high), b sits at 153, and the second page at 186; the
    // content is 186 + 60 = 246.
    f.box->layout();
    // 22 x 1.5 = 33 high, at x = trunc(-7.5) with the width 200 + 15.
    EXPECT_EQ(in_parent(a), (platform::rect{-7, 0, 208, 33}));
    EXPECT_EQ(in_parent(*first->made[0]->get_dialog()), (platform::rect{0, 33, 200, 153}));
    EXPECT_EQ(in_parent(b).top, 153);
    EXPECT_EQ(in_parent(*second->made[0]->get_dialog()).top, 186);
    EXPECT_EQ(stack->get_content_height(), 246);

    // Folding the first page brings the second button under the first.
    platform::send_message(stack->get_dialog()->handle(), platform::wm::command,
                           platform::make_wparam(1235, platform::bn::clicked), 0);
    EXPECT_EQ(stack->pages()[0]->expanded, 0);
    EXPECT_FALSE(first->made[0]->get_dialog()->is_visible());
    EXPECT_EQ(in_parent(b).top, 33);
    EXPECT_EQ(in_parent(*second->made[0]->get_dialog()).top, 66);

    // Enter and Escape leave the stack.
    platform::send_message(stack->get_dialog()->handle(), platform::wm::command, platform::id_cancel, 0);
    EXPECT_TRUE(stack->get_dialog()->is_visible());
}

// A scroll code, the position sent with it, and the scroll position expected afterwards.
struct scroll_step
{
    int code;
    int position;
    int expected;
};

TEST(info_box, scrolling_is_clamped_to_the_content)
{
    box_fixture f(1.0, 200, 300);
    const auto stack = f.box->get_stack();
    auto tall = std::make_shared<sized_info_type>(f.app, L"T", 478);
    f.box->add_page(tall, 1);
    f.box->layout();
    // At scale 1 the content is the 22-pixel button plus the 478-pixel page, 500 in all; against a
    // 300-pixel page the most it scrolls is 200.
    ASSERT_EQ(stack->get_content_height(), 500) << "layout sets the content height";
    EXPECT_EQ(stack->get_page_height(), 300);
    namespace sb = platform::sb;
    // From 0, a line up stays at 0 and a page down of 300 clamps to 200, twice. A line up steps 8
    // to 192, the thumb moves to 50, and 3 lines down give 74. 20 lines up clamp to 0, a line down
    // gives 8, and end_scroll keeps 8.
    const scroll_step steps[] = {
        {sb::line_up, 0, 0},     {sb::page_down, 0, 200},     {sb::page_down, 0, 200}, {sb::line_up, 0, 192},
        {sb::thumb_track, 50, 50}, {oinfo_box_stack_wnd::scroll_down_by, 3, 74},
        {oinfo_box_stack_wnd::scroll_up_by, 20, 0}, {sb::line_down, 0, 8}, {sb::end_scroll, 0, 8},
    };
    for (const scroll_step& s : steps) {
        platform::send_message(stack->get_dialog()->handle(), platform::wm::vscroll,
                               platform::make_wparam(s.code, s.position), 0);
        EXPECT_EQ(stack->get_scroll_position(), s.expected) << "code " << s.code;
        // The content moved with the position.
        EXPECT_EQ(in_parent(stack->pages()[0]->toggle_button->get_button()).top, -s.expected);
    }
    stack->on_wheel(120);
    EXPECT_EQ(stack->get_scroll_position(), 0) << "a notch up scrolls 8 pixels up";
    stack->on_wheel(-60);
    EXPECT_EQ(stack->get_scroll_position(), 0) << "half a notch does not scroll";
    // Two notches down at 8 pixels each give 16.
    stack->on_wheel(-240);
    EXPECT_EQ(stack->get_scroll_position(), 16);

    // Content that fits does not scroll.
    stack->set_content_height(200);
    EXPECT_EQ(stack->get_scroll_position(), 0);
    EXPECT_EQ(in_parent(stack->pages()[0]->toggle_button->get_button()).top, 0) << "back to the top";
    stack->on_vscroll(sb::page_down, 0);
    stack->on_vscroll(sb::line_down, 0);
    EXPECT_EQ(stack->get_scroll_position(), 0);
}

// The containers the box lists for its pages: those of the views of its own
// viewer page, all of them or the active view's only, and none of another
// page's.
using listed_container = std::shared_ptr<graphics::container_wnd>;

// A viewer page window that shows a layout made by the test (its window is
// never created: the box only asks it for its layout).
class listing_page_wnd final : public oviewer_page_wnd
{
public:
    // The layout is stored straight into the page window's member, with an empty page reference.
    listing_page_wnd(std::shared_ptr<application> app, std::shared_ptr<graphics::view_layout> layout)
        : oviewer_page_wnd(std::move(app), std::weak_ptr<page>())
    {
        m_view_layout = std::move(layout);
    }
};

// A page over a layout of `rows` x `cols` 2D views, and its info box.
struct listing_page
{
    // Makes a named view in the world and takes the newest layout as this page's. It splits that
    // layout into rows x cols, activates the first leaf, then wraps it in a page window and
    // container info for a new box.
    listing_page(view2d_testing::view_world& world, const std::wstring& name, int rows, int cols)
    {
        world.make_view(name);
        layout = world.layouts.back();
        layout->set_grid(rows, cols);
        layout->activate_first_leaf(0);
        window = std::make_shared<listing_page_wnd>(world.app, layout);
        info = std::make_shared<oviewer_info_box_container_info>(world.app, window);
        box = create_info_box_wnd(world.app, info);
    }
    std::list<listed_container> listed(int active_only) const
    {
        // A fresh list for each call, so the result holds only what the box appends.
        std::list<listed_container> out;
        box->list_containers(out, active_only);
        return out;
    }
    // The active container of each leaf's view, in the layout's order.
    std::list<listed_container> leaf_containers() const
    {
        std::list<listed_container> out;
        graphics::view_layout::window_list leaves;
        layout->get_leaf_windows(leaves);
        for (const auto& leaf : leaves) {
            std::shared_ptr<graphics::view_wnd> view;
            leaf->get_view(view);
            // A leaf without a view contributes a null entry.
            out.push_back(view ? view->get_active_container() : nullptr);
        }
        return out;
    }

    std::shared_ptr<graphics::view_layout> layout;
    std::shared_ptr<listing_page_wnd> window;
    std::shared_ptr<oviewer_info_box_container_info> info;
    std::shared_ptr<oinfo_box_wnd> box;
};

TEST(info_box_containers, all_or_the_active_one_of_its_own_page_only)
{
    view2d_testing::view_world world;
    listing_page own(world, L"OWN", 1, 3);
    listing_page other(world, L"OTHER", 1, 2);

    const std::list<listed_container> leaves = own.leaf_containers();
    ASSERT_EQ(leaves.size(), 3u);
    for (const auto& c : leaves)
        ASSERT_TRUE(c);
    // Flag 0 lists every view's container.
    EXPECT_EQ(own.listed(0), leaves) << "every view's container, in the layout's order";

    // The active node's container alone; it follows the active node.
    std::shared_ptr<graphics::view_layout_node> first;
    own.layout->get_active_node(first);
    ASSERT_TRUE(first);
    // With the first leaf active, flag 1 lists only its container.
    EXPECT_EQ(own.listed(1), std::list<listed_container>{leaves.front()});
    graphics::view_layout::window_list windows;
    own.layout->get_leaf_windows(windows);
    std::shared_ptr<graphics::view_layout_node> last;
    windows.back()->get_node(last);
    ASSERT_TRUE(last);
    // Moving the active node to the last leaf changes what flag 1 lists.
    own.layout->set_active_node(last, 0);
    EXPECT_EQ(own.listed(1), std::list<listed_container>{leaves.back()});
    EXPECT_EQ(own.listed(0), leaves) << "all of them still";

    // The other page's containers are not this box's.
    const std::list<listed_container> others = other.leaf_containers();
    ASSERT_EQ(others.size(), 2u);
    // Neither flag lists any container of the other page.
    for (const int active_only : {0, 1})
        for (const auto& c : own.listed(active_only))
            for (const auto& foreign : others)
                EXPECT_NE(c, foreign);
    EXPECT_EQ(other.listed(0), others);

    // Without an active node the box lists no active container.
    own.layout->set_active_node(nullptr, 0);
    EXPECT_TRUE(own.listed(1).empty());
    EXPECT_EQ(own.listed(0), leaves);

    // The list is appended to, never cleared.
    std::list<listed_container> out{nullptr};
    own.box->list_containers(out, 0);
    EXPECT_EQ(out.size(), 4u);
    EXPECT_EQ(out.front(), nullptr);

    // A page window that is gone leaves nothing to list.
    own.window.reset();
    EXPECT_TRUE(own.listed(0).empty());
    EXPECT_TRUE(own.listed(1).empty());
}

} // namespace
} // namespace vemi::test
