/*
 * Tests the container toolbar against a fake container and a recording driver. Each test adds
 * buttons of fixed width, renders the bar, and reads back the positions, background fills, hit
 * tests, presses and cursor handling that result. The fixture builds a 100 by 50 container with a
 * matching viewport. Each test_button writes its id to the fixture's drawn list when it renders,
 * so that list shows which items the layout kept and in what order. Translations are in y-up
 * pixels, while hit tests and presses take y-down coordinates.
 */
#include "fake_container.h"
#include "recording_driver.h"

#include "graphics/container_toolbar.h"
#include "graphics/container_toolbar_item.h"
#include "graphics/group.h"
#include "graphics/render_info.h"

#include <gtest/gtest.h>

namespace vemi::graphics {
namespace {

using testing::fake_application;
using testing::fake_container;
using testing::recording_driver;

// A toolbar item with a fixed width that logs its id before the base render runs; with a null log
// it only renders.
class test_button final : public container_toolbar_item
{
public:
    test_button(const std::wstring& id, int width, int align, std::vector<std::wstring>* log)
        : container_toolbar_item(id, id), m_width(width), m_log(log)
    {
        alignment = align;
        // The scale gives the button an extent of width by 16 pixels, which the hit test cases
        // below measure against.
        scale = {double(width), 16, 1};
        update_matrix();
    }
    int get_width() override { return m_width; }
    void render(const std::shared_ptr<driver>& d, render_info& info) override
    {
        if (m_log)
            m_log->push_back(get_id());
        container_toolbar_item::render(d, info);
    }

private:
    int m_width;
    std::vector<std::wstring>* m_log;
};

struct toolbar_fixture
{
    toolbar_fixture()
    {
        app = std::make_shared<fake_application>();
        container = std::make_shared<fake_container>(app, 100, 50);
        bar = container_toolbar::create(L"toolbar", container);
        driver = std::make_shared<recording_driver>();
        driver->set_viewport(0, 0, 100, 50);
    }
    std::shared_ptr<test_button> add(const std::wstring& id, int width, int align)
    {
        // Every button logs into drawn, which the fixture owns, so the pointer stays valid for as
        // long as the fixture lives.
        auto b = std::make_shared<test_button>(id, width, align, &drawn);
        // add_item returns 1 for a new id; add_find_and_remove shows that it returns 0 for a
        // duplicate.
        EXPECT_EQ(bar->add_item(b), 1);
        return b;
    }
    void render()
    {
        render_info info(nullptr);
        bar->render(driver, info);
        // The check requires saved_count to be back at zero once the bar has rendered.
        EXPECT_EQ(info.saved_count(), 0u);
    }

    std::shared_ptr<fake_application> app;
    std::shared_ptr<fake_container> container;
    std::shared_ptr<container_toolbar> bar;
    std::shared_ptr<recording_driver> driver;
    std::vector<std::wstring> drawn;
};

TEST(container_toolbar, layout_of_left_and_right_groups)
{
    toolbar_fixture f;
    auto first = f.add(L"A", 40, 0);
    auto too_wide = f.add(L"B", 60, 0);
    auto narrow = f.add(L"C", 30, 0);
    auto hidden = f.add(L"H", 5, 0);
    // A hidden item is skipped: H never reaches the drawn list.
    hidden->visible = 0;
    auto right = f.add(L"R", 10, 2);
    // Only R of the two right-aligned buttons is expected in the drawn list.
    auto right_too_wide = f.add(L"S", 10, 2);
    // The alignment-1 button U is expected not to be drawn at all.
    auto unaligned = f.add(L"U", 5, 1);
    f.render();

    EXPECT_EQ(f.drawn, (std::vector<std::wstring>{L"A", L"C", L"R"}));
    struct position_case
    {
        std::shared_ptr<test_button> button;
        double x;
    };
    // 40 px in 100 px: e = truncate(3 + 0 + 1) = 4, centre truncate(20 + 4) =
    // 24, next e = truncate(20 + 24) + 5 = 49; 60 px does not fit (97 > 109
    // fails) and is skipped; 30 px goes at truncate(15 + 49) = 64; the right
    // group starts at truncate(100 - 3 - 1) = 96: centre 91.
    const position_case cases[] = {{first, 24}, {narrow, 64}, {right, 91}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.button->translation.x, c.x) << std::string(c.button->get_id().begin(), c.button->get_id().end());
        // Every drawn button sits at y 50 - 10 - 3 = 37, the same y that the background fill uses
        // in the next test.
        EXPECT_EQ(c.button->translation.y, 50 - 10 - 3);
    }
    // The bar's x of 47 + 3 = 50 matches the fill x expected in the opaque background test.
    EXPECT_EQ(f.bar->translation.x, 47 + 3);
    EXPECT_TRUE(f.driver->fills.empty()); // the default colour has alpha 0
}

TEST(container_toolbar, opaque_background_fills_the_bar)
{
    toolbar_fixture f;
    const std::uint32_t colour = 0xFF804020u; // bytes 20, 40, 80, FF in memory
    f.bar->set_background_color(colour);
    f.render();
    ASSERT_EQ(f.driver->fills.size(), 1u);
    const auto& fill = f.driver->fills[0];
    // The fill is 94 wide, which is 100 less 6, and 20 high; it starts at the bar's translation
    // (50, 37).
    EXPECT_EQ(fill.width, 94);
    EXPECT_EQ(fill.height, 20);
    EXPECT_EQ(fill.x, 50);
    EXPECT_EQ(fill.y, 37);
    EXPECT_EQ(fill.color, (std::array<unsigned char, 4>{0x20, 0x40, 0x80, 0xFF}));
}

TEST(container_toolbar, add_find_and_remove)
{
    toolbar_fixture f;
    auto a = f.add(L"CLOSE", 10, 0);
    // A second item with the same id is refused with 0, and the list keeps its single entry.
    EXPECT_EQ(f.bar->add_item(std::make_shared<test_button>(L"CLOSE", 20, 0, nullptr)), 0);
    EXPECT_EQ(f.bar->get_items().size(), 1u);
    EXPECT_EQ(f.bar->find_item(L"CLOSE"), a);
    // Lookup is case-sensitive.
    EXPECT_EQ(f.bar->find_item(L"close"), nullptr);
    EXPECT_EQ(a->get_toolbar(), f.bar);
    EXPECT_EQ(f.bar->remove_item_by_id(L"CLOSE"), 1);
    // Removing the item clears its link to the toolbar, and hit_test then returns 0 even at the
    // centre point.
    EXPECT_EQ(a->get_toolbar(), nullptr);
    EXPECT_EQ(a->hit_test(24, 12), 0);
    // A second removal of the same item returns 0.
    EXPECT_EQ(f.bar->remove_item(a), 0);
}

TEST(container_toolbar, hit_tests_flip_y_with_the_owner_height)
{
    toolbar_fixture f;
    auto a = f.add(L"A", 40, 0);
    f.render();
    // Centre (24, 37) in y-up pixels, 40 x 16: y down 50 - 37 - 1 = 12.
    struct hit_case
    {
        double x, y;
        int expected;
    };
    // Edges are inclusive: x 4 and 44 (24 ± 20) hit and 44.5 misses; y 4 and 20 (12 ± 8) hit,
    // while 3 and 21 miss.
    const hit_case cases[] = {{24, 12, 1}, {4, 12, 1}, {44, 12, 1}, {44.5, 12, 0},
                              {24, 4, 1},  {24, 20, 1}, {24, 21, 0}, {24, 3, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(a->hit_test(c.x, c.y), c.expected) << c.x << ", " << c.y;
    EXPECT_EQ(f.bar->hit_test(0, {24, 12}), 1);
    f.container->client_height = 60; // the same button is now 10 pixels lower in y-down terms
    // The y flip reads client_height on every call, so the centre is now at 60 - 37 - 1 = 22.
    EXPECT_EQ(a->hit_test(24, 22), 1);
    a->enabled = 0;
    // A disabled item no longer hits.
    EXPECT_EQ(a->hit_test(24, 22), 0);
}

TEST(container_toolbar, press_captures_and_a_miss_keeps_the_capture)
{
    toolbar_fixture f;
    auto a = f.add(L"A", 40, 0);
    f.render();
    const std::shared_ptr<container_wnd> target = f.container;
    EXPECT_EQ(f.bar->accepts_press(target, 0, 0), 1);
    // A press on the button marks it pressed and records exactly one press in the container.
    EXPECT_EQ(f.bar->press(target, 0, 24, 12, 0, 0, 0), 1);
    EXPECT_EQ(a->is_pressed(), 1);
    ASSERT_EQ(f.container->presses.size(), 1u);
    EXPECT_EQ(f.bar->press(target, 0, 90, 40, 0, 0, 0), 0); // nothing there
    // The button-up returns 1 even away from the button, because the capture from the first press
    // is still held; it clears the pressed state and releases once with 0.
    EXPECT_EQ(f.bar->on_left_button_up(target, 0, 90, 40, 0, 0), 1);
    EXPECT_EQ(a->is_pressed(), 0);
    EXPECT_EQ(f.container->releases, std::vector<int>{0});

    a->visible = 0;
    // A hidden button refuses a press, even at its centre.
    EXPECT_EQ(a->press(target, 0, 24, 12, 0, 0, 0), 0);
}

TEST(container_toolbar, set_cursor_applies_the_default_cursor)
{
    toolbar_fixture f;
    auto a = f.add(L"A", 40, 0);
    f.render();
    const std::shared_ptr<container_wnd> target = f.container;
    EXPECT_EQ(a->on_set_cursor(target, 0, 24, 12, 0, 0), 0); // no cursor manager
    auto platform = std::make_shared<testing::recording_cursor_platform>();
    // The cursor platform is global state, so it is set back to null before the test ends.
    set_cursor_platform(platform);
    f.app->cursors = std::make_shared<ocursor_manager>(f.app);
    int shape = 0;
    // The DEFAULT cursor carries the address of shape; after a press, on_set_cursor returns 1 and
    // the platform's current cursor is that same address.
    f.app->cursors->set(f.app->cursors->create_cursor(L"DEFAULT", &shape, 0), 1);
    f.bar->press(target, 0, 24, 12, 0, 0, 0);
    EXPECT_EQ(f.bar->on_set_cursor(target, 0, 24, 12, 0, 0), 1);
    EXPECT_EQ(platform->current, &shape);
    set_cursor_platform(nullptr);
    f.app->cursors.reset(); // the manager keeps the application alive
}

TEST(group, clone_copies_and_has_type_three)
{
    auto g = group::create(L"page");
    g->translation = {1, 2, 3};
    auto copy = g->clone();
    // The clone reports the group type, compares equal to the source including its translation,
    // and is a separate object.
    EXPECT_EQ(copy->get_type_id(), item_type_group);
    EXPECT_EQ(copy->equals(g), 1);
    EXPECT_NE(copy, g);
}

} // namespace
} // namespace vemi::graphics
