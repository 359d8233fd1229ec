// The tree box: its item model, the rows it builds from the owner's tree,
// hit testing, horizontal scrolling, expanders, selection, renaming and
// dragging, driven through the window layer, and its rows read back from
// offscreen pictures.

#include "gui_test_env.h"
#include "tree_box_fixture.h"

#include "../theme/gallery_support.h"
#include "gui/controls/gui_tree_box_edit.h"
#include "platform/bitmap.h"
#include "platform/control_messages.h"
#include "platform/dc.h"
#include "platform/image_list.h"
#include "platform/input.h"
#include "platform/input_simulation.h"
#include "platform/memory_dc.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vemi {
namespace {

using gallery::colour_px;
using gallery::pixel_at;
using gallery::px;
using gui_testing::pump_for;
using namespace tree_testing;
namespace wm = platform::wm;

std::vector<std::wstring> names(std::initializer_list<const wchar_t*> list)
{
    return {list.begin(), list.end()};
}

std::vector<std::wstring> child_names(gui_tree_item* parent)
{
    std::vector<std::wstring> out;
    for (gui_tree_item* c : parent->children)
        out.push_back(static_cast<named_item*>(c)->name);
    return out;
}

// ---------------------------------------------------------------------------
// Items

TEST(gui_tree_item, set_parent_moves_appends_and_refuses_cycles)
{
    struct step
    {
        const char* what;
        int item;   // index into the nodes below
        int parent; // -1: none
        int index;
        std::vector<std::wstring> p_children, q_children;
        int item_parent; // expected parent afterwards (-1 none)
    };
    // Nodes: 0 p, 1 q, 2 x (child of p), 3 y (child of p), 4 z (child of x).
    const step steps[] = {
        {"same parent, other index: no change", 3, 0, 0, names({L"x", L"y"}), {}, 0},
        {"index equal to the count appends", 2, 1, 0, names({L"y"}), names({L"x"}), 1},
        {"before index 0", 3, 1, 0, {}, names({L"y", L"x"}), 1},
        {"onto itself: no change", 2, 2, -1, {}, names({L"y", L"x"}), 1},
        {"onto its descendant: no change", 2, 4, -1, {}, names({L"y", L"x"}), 1},
        {"q under its own grandchild z: no change", 1, 4, 0, {}, names({L"y", L"x"}), -1},
        {"negative index appends", 3, 0, -5, names({L"y"}), names({L"x"}), 0},
        {"index past the end appends", 2, 0, 7, names({L"y", L"x"}), {}, 0},
        {"detach", 2, -1, -1, names({L"y"}), {}, -1},
    };
    named_item p(nullptr, L"p"), q(nullptr, L"q");
    auto* x = new named_item(&p, L"x");
    auto* y = new named_item(&p, L"y");
    auto* z = new named_item(x, L"z");
    q.set_parent(nullptr, -1);
    gui_tree_item* nodes[] = {&p, &q, x, y, z};
    // z is x's child, so moving x under q makes z q's grandchild.
    for (const step& s : steps) {
        SCOPED_TRACE(s.what);
        nodes[s.item]->set_parent(s.parent < 0 ? nullptr : nodes[s.parent], s.index);
        EXPECT_EQ(child_names(&p), s.p_children);
        EXPECT_EQ(child_names(&q), s.q_children);
        EXPECT_EQ(nodes[s.item]->parent, s.item_parent < 0 ? nullptr : nodes[s.item_parent]);
    }
    EXPECT_EQ(z->parent, x);
    EXPECT_EQ(z->level(), 1); // x is detached now
    delete x;                 // detached: deleting it deletes z too
}

TEST(gui_tree_item, base_answers_and_expander)
{
    named_item folder(nullptr, L"f");
    EXPECT_EQ(folder.is_expanded(), 0);
    EXPECT_TRUE(folder.shows_expander()); // no children, base answers: still an expander
    folder.expand();
    EXPECT_EQ(folder.is_expanded(), 1);
    folder.collapse();
    EXPECT_EQ(folder.expanded, 0);
    folder.leaf = 1;
    EXPECT_EQ(folder.can_expand(), 0);
    EXPECT_EQ(folder.can_collapse(), 0);
    EXPECT_FALSE(folder.shows_expander());
    gui_tree_item plain(nullptr, nullptr);
    EXPECT_EQ(plain.row_height(), -1);
    EXPECT_EQ(plain.is_selectable(), 1);
}

// ---------------------------------------------------------------------------
// Rows, layout, hit tests, scrolling

TEST(gui_tree_box, subclassing_makes_header_and_body_inside_the_border)
{
    tree_on_dialog t(200, 300);
    ASSERT_TRUE(t.tree.header && t.tree.body);
    EXPECT_EQ(t.tree.header->control_id(), 1234);
    EXPECT_EQ(t.tree.body->control_id(), 1235);
    EXPECT_EQ(t.tree.header_visible, 1);
    EXPECT_EQ(t.tree.width, 200);
    EXPECT_EQ(t.tree.height, 300);
    EXPECT_EQ(t.tree.header->window_rect().left - t.tree.window_rect().left, 1);
    EXPECT_EQ(t.tree.header->client_rect().width(), 198);
    EXPECT_EQ(t.tree.header->client_rect().height(), 20);
    EXPECT_EQ(t.tree.body->window_rect().top - t.tree.window_rect().top, 21);
    EXPECT_EQ(t.tree.body->client_rect().height(), 300 - 2 - 20);
    // Without header and border the body fills the control.
    t.tree.header_visible = 0;
    t.tree.has_border = 0;
    t.tree.layout();
    EXPECT_FALSE(t.tree.header->is_visible());
    EXPECT_EQ(t.tree.body->window_rect(), t.tree.window_rect());
}

TEST(gui_tree_box, refresh_fills_depth_first_and_keeps_the_selected_items)
{
    tree_on_dialog t;
    EXPECT_EQ(t.rows(), names({L"A", L"B", L"C"}));
    // B selected; expanding A in front of it moves B down and keeps it selected.
    t.body().select_row(1);
    t.a->expand();
    t.tree.refresh();
    EXPECT_EQ(t.rows(), names({L"A", L"A1", L"A2", L"B", L"C"}));
    EXPECT_EQ(t.selection(), std::vector<int>{3});
    t.a1->expand();
    t.b->expand();
    t.tree.refresh();
    EXPECT_EQ(t.rows(), names({L"A", L"A1", L"A1a", L"A2", L"B", L"B1", L"C"}));
    EXPECT_EQ(t.selection(), std::vector<int>{4});
    // An expanded item below a collapsed one stays hidden.
    t.a->collapse();
    t.tree.refresh();
    EXPECT_EQ(t.rows(), names({L"A", L"B", L"B1", L"C"}));
    EXPECT_EQ(t.selection(), std::vector<int>{1});
    // A selected item that disappears leaves nothing selected.
    t.body().select_row(2);
    t.b->collapse();
    t.tree.refresh();
    EXPECT_EQ(t.rows(), names({L"A", L"B", L"C"}));
    EXPECT_TRUE(t.selection().empty());
    // Refresh announces nothing.
    EXPECT_EQ(t.dialog.count(tree_id, platform::lbn::sel_change), 0);
    // Without root items refresh does nothing.
    t.tree.root_items = nullptr;
    t.tree.refresh();
    EXPECT_EQ(t.body().row_count(), 3);
}

TEST(gui_tree_box, refresh_keeps_every_selected_item_in_a_multiple_selection)
{
    tree_on_dialog t(200, 300, 1);
    t.body().select_row(0);
    t.body().select_row(2);
    t.a->expand();
    t.tree.refresh();
    EXPECT_EQ(t.rows(), names({L"A", L"A1", L"A2", L"B", L"C"}));
    EXPECT_EQ(t.selection(), (std::vector<int>{0, 4}));
}

TEST(gui_tree_box, an_item_of_30_pixels_gets_a_30_pixel_row)
{
    tree_on_dialog t;
    auto* tall = new named_item(nullptr, L"tall", 30);
    t.roots.push_back(tall);
    t.tree.refresh();
    ASSERT_EQ(t.body().row_count(), 4);
    EXPECT_EQ(t.body().row_rect(0).height(), 20);
    EXPECT_EQ(t.body().row_rect(3).height(), 30);
    EXPECT_EQ(t.body().row_rect(3).top, 60);
    t.tree.set_row_height(24);
    EXPECT_EQ(t.body().row_rect(0).height(), 24);
    EXPECT_EQ(t.body().row_rect(3).height(), 30);
    EXPECT_EQ(t.tree.default_row_height, 24);

    // Its expander is centred on header_height / 2, not on its own height.
    const int w = t.body().width;
    platform::bitmap row(w, 30, platform::pixel_format::bgra32_premultiplied);
    {
        platform::memory_dc d(row);
        t.body().draw_row(3, nullptr, &d);
    }
    const int cx = t.body().indent / 2; // 9
    const int hc = t.tree.header_height / 2;
    const px glyph = colour_px(t.tree.expander_color);
    const px back = colour_px(t.tree.odd_row_color); // row 3 is odd
    // Column cx - 2 runs from hc - 3 to hc + 4.
    EXPECT_EQ(pixel_at(row, cx - 2, hc - 4), back);
    EXPECT_EQ(pixel_at(row, cx - 2, hc - 3), glyph);
    EXPECT_EQ(pixel_at(row, cx - 2, hc + 4), glyph);
    EXPECT_EQ(pixel_at(row, cx - 2, hc + 5), back);
    EXPECT_EQ(pixel_at(row, cx + 1, hc), glyph);
    EXPECT_EQ(pixel_at(row, cx + 1, hc + 1), glyph);
    EXPECT_EQ(pixel_at(row, cx + 1, hc + 2), back);
    EXPECT_EQ(pixel_at(row, cx + 2, hc), back);
}

TEST(gui_tree_box, expander_zone_is_level_times_indent_to_the_next_level_both_ends_inside)
{
    tree_on_dialog t;
    t.a->expand();
    t.a1->expand();
    t.tree.refresh(); // A, A1, A1a, A2, B, C
    struct hit
    {
        int row, x, scroll, row_answer, on_expander;
    };
    const hit table[] = {
        {0, 0, 0, 0, 1},    {0, 18, 0, 0, 1},  {0, 19, 0, 0, 0},   // level 0: 0..18
        {1, 17, 0, 1, 0},   {1, 18, 0, 1, 1},  {1, 36, 0, 1, 1},   // level 1: 18..36
        {1, 37, 0, 1, 0},   {1, 8, 10, 1, 1},  {1, 7, 10, 1, 0},   // scrolled by 10
        {2, 40, 0, 2, 0},   {3, 20, 0, 3, 0},                      // leaves: never on an expander
        {4, 5, 0, 4, 1},
    };
    for (const hit& h : table) {
        SCOPED_TRACE(::testing::Message() << "row " << h.row << " x " << h.x << " scroll " << h.scroll);
        t.body().scroll_x = h.scroll;
        int on = -7;
        EXPECT_EQ(t.body().hit_test(h.x, t.mid_y(h.row), &on), h.row_answer);
        EXPECT_EQ(on, h.on_expander);
    }
    t.body().scroll_x = 0;
    // Both edges of a row count as inside; below the rows is nothing.
    EXPECT_EQ(t.body().hit_test(50, 20), 1);
    EXPECT_EQ(t.body().hit_test(50, 6 * 20 + 5), -1);
    EXPECT_EQ(t.tree.header->hit_test(5, 5), -1);
}

TEST(gui_tree_box, an_offset_past_the_content_is_pulled_back_on_refresh)
{
    // Content 300 pixels wide (an untitled item at level 2 with indent 100),
    // body 200 wide, offset 150: the offset becomes 100.
    tree_on_dialog t(202, 300);
    t.tree.get_text = nullptr;
    t.body().indent = 100;
    t.a->expand();
    t.a1->expand();
    t.body().scroll_x = 150;
    t.tree.refresh();
    EXPECT_EQ(t.body().width, 200);
    EXPECT_EQ(t.body().extent, 300);
    EXPECT_EQ(t.body().scroll_x, 100);
    EXPECT_EQ(t.body().send_message(platform::lb::get_horizontal_extent), 300);
    platform::scroll_info bar;
    ASSERT_TRUE(platform::get_scroll_info(t.body().handle(), platform::sb_horz, bar));
    EXPECT_EQ(bar.pos, 100);
    EXPECT_EQ(bar.max, 100);
    // An offset that still leaves more than the width stays; none left: 0.
    t.body().scroll_x = 50;
    t.tree.refresh();
    EXPECT_EQ(t.body().scroll_x, 50);
    t.body().scroll_x = 400;
    t.tree.refresh();
    EXPECT_EQ(t.body().scroll_x, 0);
    // Scrolling stays within 0 .. extent - width.
    struct scroll
    {
        int code, position, from, to;
    };
    const scroll table[] = {
        {platform::sb::line_down, 0, 99, 100}, {platform::sb::line_down, 0, 100, 100},
        {platform::sb::line_up, 0, 0, 0},      {platform::sb::page_down, 0, 10, 100},
        {platform::sb::page_up, 0, 90, 0},     {platform::sb::bottom, 0, 0, 100},
        {platform::sb::top, 0, 70, 0},         {platform::sb::thumb_track, 40, 0, 40},
        {platform::sb::thumb_position, 500, 0, 100}, {platform::sb::end_scroll, 0, 33, 33},
    };
    for (const scroll& s : table) {
        t.body().scroll_x = s.from;
        platform::send_message(t.body().handle(), wm::hscroll, platform::make_wparam(s.code, s.position), 0);
        EXPECT_EQ(t.body().scroll_x, s.to) << "code " << s.code << " from " << s.from;
    }
    // With texts the extent adds their width + 5.
    t.tree.get_text = &text_of;
    t.body().indent = 18;
    t.tree.refresh();
    EXPECT_GT(t.body().extent, 3 * 18 + 5);
}

TEST(gui_tree_box, rows_past_65535_are_hit_and_refreshed_in_order)
{
    tree_on_dialog t;
    auto* big = new named_item(nullptr, L"big");
    for (int i = 0; i < 100000; ++i)
        new named_item(big, L"item " + std::to_wstring(i));
    big->expand();
    t.roots.push_back(big);
    t.tree.refresh();
    ASSERT_EQ(t.body().row_count(), 3 + 1 + 100000);
    t.body().send_message(platform::lb::set_top_index, 90000);
    int on = -1;
    const int row = t.body().hit_test(50, 30, &on);
    EXPECT_EQ(row, 90001);
    EXPECT_EQ(on, 0);
    auto* item = dynamic_cast<named_item*>(t.body().item_of(row));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->name, L"item " + std::to_wstring(90001 - 4));
}

// ---------------------------------------------------------------------------
// Expanders and selection through the window layer

TEST(gui_tree_box, expander_clicks_expand_and_collapse_without_selecting)
{
    tree_on_dialog t;
    pump_for(std::chrono::milliseconds(20));
    using platform::simulate::click;
    const auto at = [&](int x, int row) { return t.body().client_to_screen({x, t.mid_y(row)}); };
    click(at(9, 0));
    pump_for(std::chrono::milliseconds(5));
    EXPECT_EQ(t.rows(), names({L"A", L"A1", L"A2", L"B", L"C"}));
    EXPECT_TRUE(t.selection().empty());
    // Press on B's expander, release on A1's: nothing.
    platform::simulate::mouse(platform::simulate::mouse_action::left_down, at(9, 3));
    EXPECT_EQ(t.body().expander_pressed, 1);
    EXPECT_EQ(t.body().hot_row, 3);
    platform::simulate::mouse(platform::simulate::mouse_action::left_up, at(27, 1));
    EXPECT_EQ(t.body().expander_pressed, 0);
    EXPECT_EQ(t.rows(), names({L"A", L"A1", L"A2", L"B", L"C"}));
    // A veto leaves the item collapsed and the rows unchanged.
    t.tree.before_expand = &answer_expand;
    t.log.expand_answer = 0;
    click(at(9, 3));
    EXPECT_EQ(t.b->expanded, 0);
    EXPECT_EQ(t.body().row_count(), 5);
    t.log.expand_answer = 1;
    click(at(9, 3));
    EXPECT_EQ(t.rows(), names({L"A", L"A1", L"A2", L"B", L"B1", L"C"}));
    // An item without children still shows an expander; expanding it adds no rows.
    auto* empty = new named_item(nullptr, L"empty");
    t.roots.push_back(empty);
    t.tree.refresh();
    click(at(9, 6));
    EXPECT_EQ(empty->expanded, 1);
    EXPECT_EQ(t.body().row_count(), 7);
    // A click on the text selects, and the owner hears of it under the tree's id.
    click(at(60, 4));
    pump_for(std::chrono::milliseconds(5));
    EXPECT_EQ(t.selection(), std::vector<int>{4});
    EXPECT_EQ(t.dialog.count(tree_id, platform::lbn::sel_change), 1);
    // A click below the rows does nothing at all.
    t.dialog.commands.clear();
    click(t.body().client_to_screen({60, 6 * 20 + 30}));
    EXPECT_EQ(t.selection(), std::vector<int>{4});
    EXPECT_TRUE(t.dialog.commands.empty());
}

TEST(gui_tree_box, collapsing_the_parent_of_the_selection_and_keep_selection)
{
    for (int keep : {0, 1}) {
        SCOPED_TRACE(keep ? "keep_selection" : "plain");
        tree_on_dialog t;
        t.body().keep_selection = keep;
        t.b->expand();
        t.tree.refresh(); // A, B, B1, C
        pump_for(std::chrono::milliseconds(20));
        using platform::simulate::click;
        click(t.body().client_to_screen({60, t.mid_y(2)}));
        ASSERT_EQ(t.selection(), std::vector<int>{2});
        t.dialog.commands.clear();
        click(t.body().client_to_screen({9, t.mid_y(1)}));
        EXPECT_EQ(t.rows(), names({L"A", L"B", L"C"}));
        if (keep) {
            EXPECT_EQ(t.selection(), std::vector<int>{1});
            EXPECT_EQ(t.dialog.count(tree_id, platform::lbn::sel_change), 1);
        } else {
            EXPECT_TRUE(t.selection().empty());
            EXPECT_TRUE(t.dialog.commands.empty());
        }
    }
    // An unselectable collapsed item: the first selectable row from the top.
    tree_on_dialog t;
    t.body().keep_selection = 1;
    t.a->selectable = 0;
    t.b->selectable = 0;
    t.b->expand();
    t.tree.refresh(); // A, B, B1, C
    t.body().select_row(2);
    t.mouse(wm::left_button_down, 9, t.mid_y(1));
    t.mouse(wm::left_button_up, 9, t.mid_y(1));
    EXPECT_EQ(t.selection(), std::vector<int>{2}); // C, now row 2
    EXPECT_EQ(t.rows()[2], L"C");
}

TEST(gui_tree_box, unselectable_rows_and_vetoed_clicks_are_ignored)
{
    tree_on_dialog t;
    t.b->selectable = 0;
    pump_for(std::chrono::milliseconds(20));
    platform::simulate::click(t.body().client_to_screen({60, t.mid_y(1)}));
    EXPECT_TRUE(t.selection().empty());
    t.tree.before_click = [](gui_tree_box*, int, int, int) { return 0; };
    platform::simulate::click(t.body().client_to_screen({60, t.mid_y(2)}));
    EXPECT_TRUE(t.selection().empty());
    t.tree.before_click = nullptr;
    platform::simulate::click(t.body().client_to_screen({60, t.mid_y(2)}));
    EXPECT_EQ(t.selection(), std::vector<int>{2});
}

struct menu_call
{
    float x, y;
    int no_item;
};
std::vector<menu_call> g_menu_calls;

TEST(gui_tree_box, a_right_click_selects_the_row_and_asks_for_the_context_menu)
{
    tree_on_dialog t;
    pump_for(std::chrono::milliseconds(20));
    using platform::simulate::mouse;
    using platform::simulate::mouse_action;
    const auto right_click = [&](platform::point p) {
        mouse(mouse_action::right_down, p);
        mouse(mouse_action::right_up, p);
    };
    // Without the callback nothing happens.
    right_click(t.body().client_to_screen({60, t.mid_y(1)}));
    EXPECT_TRUE(t.selection().empty());
    g_menu_calls.clear();
    t.tree.context_menu = [](gui_tree_box*, float x, float y, int no_item) { g_menu_calls.push_back({x, y, no_item}); };
    const platform::point on_b = t.body().client_to_screen({60, t.mid_y(1)});
    right_click(on_b);
    EXPECT_EQ(t.selection(), std::vector<int>{1});
    EXPECT_EQ(t.dialog.count(tree_id, platform::lbn::sel_change), 1);
    ASSERT_EQ(g_menu_calls.size(), 1u);
    EXPECT_EQ(g_menu_calls[0].x, float(on_b.x));
    EXPECT_EQ(g_menu_calls[0].y, float(on_b.y));
    EXPECT_EQ(g_menu_calls[0].no_item, 0);
    // Below the rows: the menu without an item, the selection kept.
    right_click(t.body().client_to_screen({60, 200}));
    ASSERT_EQ(g_menu_calls.size(), 2u);
    EXPECT_EQ(g_menu_calls[1].no_item, 1);
    EXPECT_EQ(t.selection(), std::vector<int>{1});
    // An unselectable row: no call at all.
    t.c->selectable = 0;
    right_click(t.body().client_to_screen({60, t.mid_y(2)}));
    EXPECT_EQ(g_menu_calls.size(), 2u);
    EXPECT_EQ(t.selection(), std::vector<int>{1});
    t.tree.context_menu = nullptr;
}

TEST(gui_tree_box, blocked_arrow_keys_change_nothing)
{
    tree_on_dialog t;
    pump_for(std::chrono::milliseconds(20));
    platform::simulate::click(t.body().client_to_screen({60, t.mid_y(0)}));
    ASSERT_EQ(t.selection(), std::vector<int>{0});
    t.body().set_focus();
    namespace vk = platform::input::vk;
    platform::simulate::key_press(vk::down);
    EXPECT_EQ(t.selection(), std::vector<int>{1});
    t.body().block_arrow_keys = 1;
    t.dialog.commands.clear();
    for (int key : {vk::down, vk::up, vk::left, vk::right})
        platform::simulate::key_press(key);
    EXPECT_EQ(t.selection(), std::vector<int>{1});
    EXPECT_TRUE(t.dialog.commands.empty());
    // Other keys keep the list box's own handling, which announces.
    platform::simulate::key_press(vk::next);
    EXPECT_EQ(t.selection(), std::vector<int>{2});
    EXPECT_EQ(t.dialog.count(tree_id, platform::lbn::sel_change), 1);
}

// Focus given to the tree box reaches its rows; the keys pass over rows that
// cannot be selected, select the row they reach alone and announce it as a
// click does, in single and multiple selection.
TEST(gui_tree_box, the_keyboard_reaches_the_rows_and_moves_over_selectable_ones)
{
    namespace vk = platform::input::vk;
    for (const int multiple : {0, 1}) {
        tree_on_dialog t(200, 300, multiple);
        t.a->expand();
        t.b->expand();
        t.tree.refresh(); // A A1 A2 B B1 C
        t.a2->selectable = 0;
        pump_for(std::chrono::milliseconds(20));
        t.tree.set_focus();
        pump_for(std::chrono::milliseconds(10));
        ASSERT_EQ(platform::get_focus(), t.body().handle()) << multiple;
        struct step
        {
            int key;
            int row;
        };
        constexpr step steps[] = {{vk::down, 0}, {vk::down, 1}, {vk::down, 3}, {vk::up, 1},
                                  {vk::end, 5},  {vk::home, 0}, {vk::next, 5}, {vk::prior, 0}};
        for (const step& s : steps) {
            t.dialog.commands.clear();
            platform::simulate::key_press(s.key);
            EXPECT_EQ(t.selection(), std::vector<int>{s.row}) << multiple << " key " << s.key;
            EXPECT_EQ(t.dialog.count(tree_id, platform::lbn::sel_change), 1) << multiple << " key " << s.key;
        }
        // At the top, Up changes and announces nothing.
        t.dialog.commands.clear();
        platform::simulate::key_press(vk::up);
        EXPECT_EQ(t.selection(), std::vector<int>{0});
        EXPECT_EQ(t.dialog.count(tree_id, platform::lbn::sel_change), 0);
    }
}

// ---------------------------------------------------------------------------
// Renaming

TEST(gui_tree_box, renames_commit_on_enter_and_on_every_focus_loss)
{
    tree_on_dialog t;
    t.tree.before_edit = &allow_edit;
    t.tree.edit_done = &record_edit;
    pump_for(std::chrono::milliseconds(20));
    const auto rename_by_focus_loss = [&](int row, const std::wstring& text) {
        t.mouse(wm::left_button_down, 60, t.mid_y(row));
        t.mouse(wm::left_button_up, 60, t.mid_y(row));
        t.mouse(wm::left_button_double_click, 60, t.mid_y(row));
        ASSERT_TRUE(t.body().editor);
        ASSERT_TRUE(t.body().editor->is_visible());
        EXPECT_EQ(t.body().edited_row, row);
        EXPECT_EQ(t.body().editor->control_id(), 719);
        t.body().editor->set_text(text);
        platform::window_from_handle(t.dialog.item(other_id))->set_focus();
        pump_for(std::chrono::milliseconds(5));
        EXPECT_FALSE(t.body().editor->is_visible());
        EXPECT_EQ(t.body().edited_row, -1);
    };
    // The owner accepts the first rename; the second one, ended the same
    // way, must still reach it.
    rename_by_focus_loss(0, L"Alpha");
    rename_by_focus_loss(1, L"Beta");
    ASSERT_EQ(t.log.edits.size(), 2u);
    EXPECT_EQ(t.log.edits[0], (std::pair<int, std::wstring>{0, L"Alpha"}));
    EXPECT_EQ(t.log.edits[1], (std::pair<int, std::wstring>{1, L"Beta"}));
    // An unchanged text is never offered.
    rename_by_focus_loss(2, L"C");
    EXPECT_EQ(t.log.edits.size(), 2u);
}

TEST(gui_tree_box, enter_keeps_the_editor_escape_restores_and_a_refusal_puts_the_old_text_back)
{
    tree_on_dialog t;
    t.tree.before_edit = &allow_edit;
    t.tree.edit_done = &record_edit;
    pump_for(std::chrono::milliseconds(20));
    namespace vk = platform::input::vk;
    t.mouse(wm::left_button_down, 60, t.mid_y(1));
    t.mouse(wm::left_button_up, 60, t.mid_y(1));
    t.mouse(wm::left_button_double_click, 60, t.mid_y(1));
    gui_tree_box_edit& e = *t.body().editor;
    ASSERT_TRUE(e.is_visible());
    EXPECT_EQ(e.text(), L"B");
    // The editor starts at the row's content, left - 2, inside the row.
    const platform::rect er = e.window_rect();
    const platform::rect br = t.body().window_rect();
    EXPECT_EQ(er.left - br.left, 18 - 2 + 1);
    EXPECT_EQ(er.top - br.top, 20 + 2);
    EXPECT_EQ(er.height(), 20 - 3);
    // Refused: the old text comes back, selected, and the editor stays.
    t.log.edit_answer = 0;
    e.set_text(L"Bx");
    e.set_focus();
    platform::simulate::key_press(vk::return_);
    ASSERT_EQ(t.log.edits.size(), 1u);
    EXPECT_TRUE(e.is_visible());
    EXPECT_EQ(e.text(), L"B");
    EXPECT_EQ(e.commit_on_focus_loss, 1);
    // Accepted with Enter: the editor closes.
    t.log.edit_answer = 1;
    e.set_text(L"By");
    platform::simulate::key_press(vk::return_);
    ASSERT_EQ(t.log.edits.size(), 2u);
    EXPECT_EQ(t.log.edits[1].second, L"By");
    EXPECT_FALSE(e.is_visible());
    EXPECT_TRUE(t.dialog.is_window()); // Enter did not end the dialog
    // Escape restores without asking.
    t.mouse(wm::left_button_double_click, 60, t.mid_y(1));
    ASSERT_TRUE(e.is_visible());
    e.set_text(L"Bz");
    e.set_focus();
    platform::simulate::key_press(vk::escape);
    EXPECT_FALSE(e.is_visible());
    EXPECT_EQ(e.text(), L"B");
    EXPECT_EQ(t.log.edits.size(), 2u);
    // A double click on the expander, or without before_edit, edits nothing.
    t.mouse(wm::left_button_double_click, 9, t.mid_y(1));
    EXPECT_FALSE(e.is_visible());
    t.log.allow_edit = 0;
    t.mouse(wm::left_button_double_click, 60, t.mid_y(1));
    EXPECT_FALSE(e.is_visible());
    // The double click reached the owner under the tree's id.
    EXPECT_GE(t.dialog.count(tree_id, platform::lbn::double_click), 1);
}

// ---------------------------------------------------------------------------
// Dragging

struct drag_tree : tree_on_dialog
{
    drag_tree()
    {
        tree.drag_enabled = 1;
        tree.drag_over = &record_drag;
        tree.drag_started = &record_started;
        tree.drag_ended = &record_ended;
        a->expand();
        tree.refresh(); // A, A1, A2, B, C
        pump_for(std::chrono::milliseconds(20));
    }
    void press(int row) { mouse(wm::left_button_down, 60, mid_y(row)); }
    void move_to(int x, int y) { mouse(wm::mouse_move, x, y, platform::mk_left_button); }
};

TEST(gui_tree_box, a_drag_starts_after_five_pixels_not_four)
{
    for (const auto& [dx, dy, starts] : {std::tuple{4, 0, false}, {0, -4, false}, {4, 4, false}, {5, 0, true},
                                         {0, 5, true}, {-5, 0, true}}) {
        SCOPED_TRACE(::testing::Message() << dx << "," << dy);
        drag_tree t;
        t.press(0);
        EXPECT_EQ(t.body().drag_armed, 1);
        EXPECT_EQ(t.selection(), std::vector<int>{0});
        t.move_to(60 + dx, t.mid_y(0) + dy);
        EXPECT_EQ(t.body().dragging, starts ? 1 : 0);
        EXPECT_EQ(t.body().row_count(), starts ? 6 : 5); // the temporary end row
        if (starts) {
            EXPECT_EQ(t.log.events, std::vector<std::string>{"started"});
            EXPECT_EQ(t.body().dragged.size(), 1u);
            // The drag image: row A as painted, at most 250 pixels wide.
            ASSERT_TRUE(t.body().drag_image);
            platform::bitmap image = t.body().drag_image->image(0);
            EXPECT_EQ(image.width(), std::min(t.body().width, 250));
            EXPECT_EQ(image.height(), 20);
            gallery::save(image, "tree_box_drag_image.png");
            EXPECT_EQ(pixel_at(image, image.width() - 3, 10), colour_px(t.tree.selected_back_color));
        }
        t.mouse(wm::left_button_up, 60 + dx, t.mid_y(0) + dy);
        EXPECT_EQ(t.body().dragging, 0);
        EXPECT_EQ(t.body().row_count(), 5);
    }
}

TEST(gui_tree_box, no_drop_on_descendants_leaves_or_selected_rows)
{
    drag_tree t;
    t.press(0); // drag A
    t.move_to(60, t.mid_y(0) + 6);
    ASSERT_EQ(t.body().dragging, 1);
    struct target
    {
        const char* what;
        int row;
        int asks; // drag_over called
        int hot;
    };
    const target table[] = {
        {"its own child A1", 1, 0, -1}, {"leaf A2", 2, 0, -1}, {"selected A", 0, 0, -1},
        {"folder B", 3, 1, 3},          {"leaf C", 4, 0, -1},  {"the end row", 5, 1, 5},
    };
    for (const target& g : table) {
        SCOPED_TRACE(g.what);
        t.log.drag_calls.clear();
        t.move_to(60, t.mid_y(g.row));
        EXPECT_EQ(int(t.log.drag_calls.size()), g.asks);
        EXPECT_EQ(t.body().hot_row, g.hot);
        if (g.asks) {
            EXPECT_EQ(t.log.drag_calls[0].drop, 0);
            EXPECT_EQ(t.log.drag_calls[0].inside, 1);
            EXPECT_EQ(t.log.drag_calls[0].row, g.row == 5 ? -1 : g.row);
        }
    }
    // The owner's refusal clears the target too.
    t.log.drag_answer = 0;
    t.move_to(60, t.mid_y(3));
    EXPECT_EQ(t.body().hot_row, -1);
    t.mouse(wm::left_button_up, 60, t.mid_y(3));
}

TEST(gui_tree_box, drops_on_the_end_row_and_outside_come_after_drag_ended)
{
    {
        drag_tree t;
        t.press(3); // B
        t.move_to(60, t.mid_y(3) + 8);
        t.move_to(60, t.mid_y(5));
        ASSERT_EQ(t.body().hot_row, 5);
        t.log.drag_calls.clear();
        t.mouse(wm::left_button_up, 60, t.mid_y(5));
        EXPECT_EQ(t.log.events, (std::vector<std::string>{"started", "ended", "drop"}));
        ASSERT_EQ(t.log.drag_calls.size(), 1u);
        const owner_log::drag_call& d = t.log.drag_calls[0];
        EXPECT_EQ(d.drop, 1);
        EXPECT_EQ(d.inside, 1);
        EXPECT_EQ(d.row, -1);
        EXPECT_EQ(d.dragged, 1u);
        EXPECT_EQ(t.body().row_count(), 5);
        EXPECT_TRUE(t.body().dragged.empty());
    }
    {
        drag_tree t;
        t.press(3);
        t.move_to(60, t.mid_y(3) + 8);
        t.log.drag_calls.clear();
        // Left of the tree, outside the body.
        const int x = -40, y = t.mid_y(1);
        t.move_to(x, y);
        ASSERT_EQ(t.log.drag_calls.size(), 1u);
        EXPECT_EQ(t.log.drag_calls[0].inside, 0);
        EXPECT_EQ(t.log.drag_calls[0].drop, 0);
        t.mouse(wm::left_button_up, x, y);
        EXPECT_EQ(t.log.events, (std::vector<std::string>{"started", "ended", "drop"}));
        ASSERT_EQ(t.log.drag_calls.size(), 2u);
        const owner_log::drag_call& d = t.log.drag_calls[1];
        const platform::point screen = t.body().client_to_screen({x, y});
        EXPECT_EQ(d.drop, 1);
        EXPECT_EQ(d.inside, 0);
        EXPECT_EQ(d.row, -1);
        EXPECT_EQ(d.x, screen.x);
        EXPECT_EQ(d.y, screen.y);
    }
}

TEST(gui_tree_box, a_click_inside_a_multiple_selection_reduces_it_and_announces)
{
    tree_on_dialog t(200, 300, 1);
    t.tree.drag_enabled = 1;
    t.body().select_row(1);
    t.body().select_row(2);
    t.mouse(wm::left_button_down, 60, t.mid_y(2));
    EXPECT_EQ(t.selection(), (std::vector<int>{1, 2})); // kept while a drag may follow
    t.mouse(wm::left_button_up, 60, t.mid_y(2));
    EXPECT_EQ(t.selection(), std::vector<int>{2});
    EXPECT_EQ(t.dialog.count(tree_id, platform::lbn::sel_change), 1);
    // From nothing selected, the pressed row becomes anchor and caret too.
    t.body().clear_selection();
    t.mouse(wm::left_button_down, 60, t.mid_y(0));
    EXPECT_EQ(t.selection(), std::vector<int>{0});
    EXPECT_EQ(t.body().send_message(platform::lb::get_anchor_index), 0);
    EXPECT_EQ(t.body().send_message(platform::lb::get_caret_index), 0);
    t.mouse(wm::left_button_up, 60, t.mid_y(0));
}

TEST(gui_tree_box, dragging_near_an_edge_scrolls_by_timer_2)
{
    tree_on_dialog t(200, 80); // a body of 58 pixels: rows 0 to 2 visible
    t.tree.drag_enabled = 1;
    t.a->expand();
    t.b->expand();
    t.tree.refresh(); // A, A1, A2, B, B1, C
    t.mouse(wm::left_button_down, 60, t.mid_y(0));
    t.mouse(wm::mouse_move, 60, t.mid_y(0) + 10, platform::mk_left_button);
    ASSERT_EQ(t.body().dragging, 1);
    t.mouse(wm::mouse_move, 60, t.body().height - 3, platform::mk_left_button);
    EXPECT_EQ(t.body().scroll_timer, 2u);
    EXPECT_EQ(t.body().scroll_up, 0);
    ASSERT_TRUE(gui_testing::pump_until([&] { return t.body().send_message(platform::lb::get_top_index) >= 2; },
                                        std::chrono::milliseconds(3000)));
    // Back in the middle: the timer stops.
    t.mouse(wm::mouse_move, 60, t.body().height / 2 + 9, platform::mk_left_button);
    EXPECT_EQ(t.body().scroll_timer, 0u);
    t.mouse(wm::left_button_up, 60, 30);
}

// ---------------------------------------------------------------------------
// Painting

// The first pixel in a row band (x from x0 to x1, y from y0 to y1) that
// differs from `back`; false when none.
bool has_ink(platform::bitmap& b, int x0, int x1, int y0, int y1, const px& back)
{
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (!(pixel_at(b, x, y) == back))
                return true;
    return false;
}

TEST(gui_tree_box, rows_paint_their_colours_by_state)
{
    tree_on_dialog t;
    t.a->expand();
    t.tree.refresh(); // A, A1, A2, B, C: rows end at y = 100
    t.body().select_row(1);
    pump_for(std::chrono::milliseconds(20));
    platform::bitmap shot = t.body().grab_client();
    gallery::save(shot, "tree_box_rows.png");
    const px even = colour_px(t.tree.even_row_color), odd = colour_px(t.tree.odd_row_color);
    const px expander = colour_px(t.tree.expander_color);
    EXPECT_EQ(pixel_at(shot, 190, 5), even);
    EXPECT_EQ(pixel_at(shot, 190, 25), colour_px(t.tree.selected_back_color));
    EXPECT_EQ(pixel_at(shot, 190, 65), odd);
    // A is expanded: the down triangle's top run is row hc - 1 = 9, columns
    // cx - 4 to cx + 3 around cx = 9.
    EXPECT_EQ(pixel_at(shot, 4, 9), even);
    EXPECT_EQ(pixel_at(shot, 5, 9), expander);
    EXPECT_EQ(pixel_at(shot, 12, 9), expander);
    EXPECT_EQ(pixel_at(shot, 13, 9), even);
    EXPECT_EQ(pixel_at(shot, 9, 12), expander);  // the tip: row hc + 2, columns cx - 1 to cx
    EXPECT_EQ(pixel_at(shot, 9, 13), even);
    // A1 (level 1, selected, collapsed): the right triangle in the selected colour.
    EXPECT_EQ(pixel_at(shot, 27 - 2, 20 + 7), colour_px(t.tree.selected_expander_color));
    // Text after the expander column, none left of it on a leaf's row.
    EXPECT_TRUE(has_ink(shot, 18, 60, 0, 20, even));
    EXPECT_FALSE(has_ink(shot, 0, 36, 40, 60, even)); // A2: a leaf at level 1
    EXPECT_TRUE(has_ink(shot, 36, 80, 40, 60, even));
    // Below the rows the stripes go on with the parity of row 5.
    EXPECT_EQ(pixel_at(shot, 100, 105), odd);
    EXPECT_EQ(pixel_at(shot, 100, 125), even);
    EXPECT_EQ(pixel_at(shot, 100, 145), odd);

    // Disabled: the selected row turns grey, also with a selection bitmap.
    auto red = std::make_unique<platform::bitmap>(2, 2, platform::pixel_format::bgra32_premultiplied);
    {
        platform::memory_dc d(*red);
        d.fill_solid_rect({0, 0, 2, 2}, 0x0000FF);
    }
    t.tree.set_selection_bitmap(std::move(red), 2, 2);
    t.tree.refresh();
    pump_for(std::chrono::milliseconds(10));
    shot = t.body().grab_client();
    EXPECT_EQ(pixel_at(shot, 190, 25), colour_px(0x0000FF));
    t.tree.enable(0);
    t.body().redraw_visible();
    pump_for(std::chrono::milliseconds(10));
    shot = t.body().grab_client();
    EXPECT_EQ(pixel_at(shot, 190, 25), colour_px(t.tree.selected_disabled_back_color));
    EXPECT_EQ(pixel_at(shot, 190, 5), even);
    t.tree.enable(1);

    // The owner's background colour and painter.
    t.tree.get_back_color = [](gui_tree_box*, gui_tree_item* item, platform::colorref& c) {
        c = 0x00FF00;
        return static_cast<named_item*>(item)->name == L"B" ? 1 : 0;
    };
    t.tree.draw_back = [](gui_tree_box*, gui_tree_item* item, platform::dc& d, const platform::rect& r) {
        if (static_cast<named_item*>(item)->name == L"C")
            d.fill_solid_rect({0, 0, r.width(), r.height()}, 0xFF0000);
        else
            d.fill_solid_rect({0, 0, r.width(), r.height()}, 0x00FF00);
    };
    const int w = t.body().width;
    platform::bitmap row(w, 20, platform::pixel_format::bgra32_premultiplied);
    {
        platform::memory_dc d(row);
        t.body().draw_row(4, nullptr, &d);
    }
    EXPECT_EQ(pixel_at(row, 100, 10), colour_px(0xFF0000));
    t.tree.draw_back = nullptr;
    {
        platform::memory_dc d(row);
        t.body().draw_row(3, nullptr, &d);
    }
    EXPECT_EQ(pixel_at(row, 100, 10), colour_px(0x00FF00));
    t.tree.get_back_color = nullptr;

    // The drop frame of a drag from another window: 2 black pixels from x = 1.
    t.body().drop_row = 3;
    {
        platform::memory_dc d(row);
        t.body().draw_row(3, nullptr, &d);
    }
    const px black{0, 0, 0, 255};
    EXPECT_EQ(pixel_at(row, 1, 10), black);
    EXPECT_EQ(pixel_at(row, 100, 1), black);
    EXPECT_EQ(pixel_at(row, 100, 10), odd);
    t.body().drop_row = -1;

    // While updating nothing is painted.
    platform::bitmap untouched(w, 20, platform::pixel_format::bgra32_premultiplied);
    {
        platform::memory_dc d(untouched);
        d.fill_solid_rect({0, 0, w, 20}, 0xFF00FF);
        t.tree.updating = 1;
        t.body().draw_row(0, nullptr, &d);
        t.tree.updating = 0;
        t.body().draw_row(99, nullptr, &d); // no such row
    }
    EXPECT_EQ(pixel_at(untouched, 100, 10), colour_px(0xFF00FF));

    // The header: its colour, the title and the line along its last pixel row.
    t.tree.title = L"Sources";
    t.tree.header->draw_row(0, nullptr, nullptr);
    pump_for(std::chrono::milliseconds(10));
    platform::bitmap head = t.tree.header->grab_client();
    EXPECT_EQ(pixel_at(head, 190, 5), colour_px(t.tree.header_back_color));
    EXPECT_EQ(pixel_at(head, 190, 19), colour_px(t.tree.header_line_color));
    EXPECT_TRUE(has_ink(head, 5, 60, 0, 18, colour_px(t.tree.header_back_color)));
    EXPECT_FALSE(has_ink(head, 0, 5, 0, 18, colour_px(t.tree.header_back_color)));
}

TEST(gui_tree_box, the_internal_drag_target_is_framed_two_pixels_thick)
{
    drag_tree t;
    // The owner's painter is asked for rows with an item only, never for
    // the end row of the drag.
    t.tree.draw_back = [](gui_tree_box* box, gui_tree_item* item, platform::dc& d, const platform::rect& r) {
        if (!item)
            ADD_FAILURE() << "draw_back without an item";
        d.fill_solid_rect({0, 0, r.width(), r.height()}, box->odd_row_color);
    };
    t.press(4);
    t.move_to(60, t.mid_y(4) - 8);
    t.move_to(60, t.mid_y(3));
    ASSERT_EQ(t.body().hot_row, 3);
    pump_for(std::chrono::milliseconds(20)); // the end row is painted too
    const int w = t.body().width;
    platform::bitmap row(w, 20, platform::pixel_format::bgra32_premultiplied);
    {
        platform::memory_dc d(row);
        t.body().draw_row(3, nullptr, &d);
    }
    const px black{0, 0, 0, 255};
    const px odd = colour_px(t.tree.odd_row_color);
    EXPECT_EQ(pixel_at(row, 0, 10), black);
    EXPECT_EQ(pixel_at(row, 1, 10), black);
    EXPECT_EQ(pixel_at(row, 2, 10), odd);
    EXPECT_EQ(pixel_at(row, w - 2, 10), black);
    EXPECT_EQ(pixel_at(row, w - 3, 10), black);
    EXPECT_EQ(pixel_at(row, w - 1, 10), odd);
    EXPECT_EQ(pixel_at(row, 100, 19), black);
    EXPECT_EQ(pixel_at(row, 100, 18), black);
    EXPECT_EQ(pixel_at(row, 100, 17), odd);
    t.mouse(wm::left_button_up, 60, t.mid_y(3));
    {
        platform::memory_dc d(row);
        t.body().draw_row(3, nullptr, &d);
    }
    EXPECT_EQ(pixel_at(row, 0, 10), odd); // no frame once the drag ended
}

} // namespace
} // namespace vemi
