// The list box's bulk messages give the same list as the item-by-item
// messages they stand for: the same count, heights, geometry, selection,
// caret and top index, and WM_DELETEITEM for every removed item that
// carries a data word.

#include "platform_test_main_env.h"
#include "test_window_recorder.h"

#include "platform/control.h"
#include "platform/control_messages.h"
#include "platform/list_box_bulk_messages.h"

#include <gtest/gtest.h>

#include <vector>

namespace vemi::platform {
namespace {

using testing::recording_window;
using testing::top_params;

// Variable owner-draw heights make each item's own height, and the height argument of
// lb::add_items, show in the geometry. Extended selection lets set_sel_items, the caret and the
// anchor hold a multi-row selection to compare.
constexpr std::uint32_t variable_style = ws::child | ws::visible | ws::vscroll | lbs::owner_draw_variable |
                                         lbs::extended_sel;

// A parent that answers WM_MEASUREITEM with a height of its own (so that a
// measured item and a bulk item differ unless the height is set) and
// remembers the data words of the items it hears are deleted.
struct list_parent
{
    // Holds the data words in the order their WM_DELETEITEM messages reached this parent.
    recording_window window;
    std::vector<std::uintptr_t> deleted;
    // Counts WM_MEASUREITEM messages, so a test can show whether a bulk add asked the parent for
    // heights.
    int measured = 0;

    list_parent()
    {
        // A value returned here answers the message; std::nullopt means this lambda gives no
        // answer.
        window.reply = [this](message& msg) -> std::optional<lresult> {
            if (msg.number == wm::measure_item) {
                ++measured;
                // The tests set heights of 10 to 33, never 7, so a row that was measured but never
                // given its height shows up as a 7-pixel row in the compared rectangles.
                reinterpret_cast<measure_item_struct*>(msg.l)->item_height = 7;
                return 1;
            }
            if (msg.number == wm::delete_item) {
                // msg.l points at a delete_item_struct, and only its data word is kept.
                deleted.push_back(reinterpret_cast<const delete_item_struct*>(msg.l)->item_data);
                return 1;
            }
            return std::nullopt;
        };
        window.create(top_params({0, 0, 300, 300}));
    }
};

// What a list shows of its items.
struct list_state
{
    lresult count = 0;
    std::vector<rect> rects;
    std::vector<lresult> data;
    lresult selected = 0;
    std::vector<int> selection;
    lresult caret = 0;
    lresult anchor = 0;
    lresult top = 0;
    bool operator==(const list_state&) const = default;
};

// Reads everything the list reports, one query per field, so two lists compare equal only when
// every query agrees, rows scrolled out of view included.
list_state state_of(control& list)
{
    list_state s;
    s.count = list.send_message(lb::get_count);
    for (int i = 0; i < int(s.count); ++i) {
        rect r;
        list.send_message(lb::get_item_rect, wparam(i), lparam(&r));
        s.rects.push_back(r);
        s.data.push_back(list.send_message(lb::get_item_data, wparam(i)));
    }
    s.selected = list.send_message(lb::get_sel_count);
    // count is an upper bound on the number of selected rows, so the buffer is sized to it first.
    // get_sel_items returns how many rows it wrote, and the second resize trims to that: with 30
    // rows and 3 selected, 3 entries remain.
    s.selection.resize(std::size_t(s.count));
    s.selection.resize(std::size_t(list.send_message(lb::get_sel_items, wparam(s.count), lparam(s.selection.data()))));
    s.caret = list.send_message(lb::get_caret_index);
    s.anchor = list.send_message(lb::get_anchor_index);
    s.top = list.send_message(lb::get_top_index);
    return s;
}

TEST(list_box_bulk, add_items_gives_the_rows_of_add_string_with_their_height)
{
    struct add_case
    {
        int before; // items already there (height 20 each)
        int added;
        int height;
    };
    // The cases add one row to an empty list, 300 rows, 40 rows after 5 existing ones, and nothing
    // after 12 rows, in which case add_items must still return the old count of 12.
    constexpr add_case cases[] = {{0, 1, 18}, {0, 300, 20}, {5, 40, 33}, {12, 0, 20}};
    for (const add_case& c : cases) {
        list_parent p_bulk, p_single;
        control bulk, single;
        ASSERT_TRUE(bulk.create_control(L"ListBox", L"", variable_style, {0, 0, 200, 150}, p_bulk.window.handle(), 41));
        ASSERT_TRUE(single.create_control(L"ListBox", L"", variable_style, {0, 0, 200, 150}, p_single.window.handle(), 41));
        for (control* list : {&bulk, &single})
            for (int i = 0; i < c.before; ++i) {
                list->send_message(lb::add_string, 0, lparam(100 + i));
                // The existing rows get height 20 right away, so they differ from the 7 the parent
                // would measure.
                list->send_message(lb::set_item_height, wparam(i), 20);
            }
        // Taken after the setup rows were added, so only measuring done by the bulk add itself can
        // change the count.
        const int measured_before = p_bulk.measured;
        // The result is the new count: with 5 rows before and 40 added, this is 45.
        EXPECT_EQ(bulk.send_message(lb::add_items, wparam(c.added), c.height), lresult(c.before + c.added));
        for (int i = 0; i < c.added; ++i) {
            // add_string returns the new row's index, and that row is given the bulk height
            // straight after.
            const int k = int(single.send_message(lb::add_string, 0, 0));
            single.send_message(lb::set_item_height, wparam(k), c.height);
        }
        EXPECT_EQ(p_bulk.measured, measured_before) << "added " << c.added;
        EXPECT_EQ(state_of(bulk), state_of(single)) << "before " << c.before << " added " << c.added;
        // The rows sit where their heights put them, past the view too.
        bulk.send_message(lb::set_top_index, wparam(std::max(0, c.before + c.added - 1)));
        single.send_message(lb::set_top_index, wparam(std::max(0, c.before + c.added - 1)));
        EXPECT_EQ(state_of(bulk), state_of(single)) << "scrolled, added " << c.added;
    }
}

TEST(list_box_bulk, add_items_refuses_a_height_out_of_range_and_adds_nothing)
{
    // A height of 0, a negative height and 256 are each refused. The count then stays at the
    // single row added before.
    for (const int height : {0, -3, 256}) {
        list_parent parent;
        control list;
        ASSERT_TRUE(list.create_control(L"ListBox", L"", variable_style, {0, 0, 200, 150}, parent.window.handle(), 41));
        list.send_message(lb::add_string, 0, 1);
        EXPECT_EQ(list.send_message(lb::add_items, 10, height), lb_err) << "height " << height;
        EXPECT_EQ(list.send_message(lb::get_count), 1) << "height " << height;
    }
    // A list of one height takes the items whatever the height says.
    list_parent parent;
    control plain;
    // Without the variable owner-draw style, the height argument is not checked: a height of 0
    // still adds 4 rows and returns the count 4.
    ASSERT_TRUE(plain.create_control(L"ListBox", L"", ws::child | ws::visible, {0, 0, 200, 150},
                                     parent.window.handle(), 42));
    EXPECT_EQ(plain.send_message(lb::add_items, 4, 0), 4);
}

TEST(list_box_bulk, delete_items_gives_the_rows_of_delete_string_and_tells_only_items_with_data)
{
    struct delete_case
    {
        int keep;
        int top;            // top index before
        int caret;          // caret (and anchor) before
        std::vector<int> selected;
    };
    // keep is the number of rows that stay. A keep of 45 is past the list's 30 rows, so nothing is
    // removed and the call returns 30.
    const delete_case cases[] = {
        {0, 0, 3, {1, 4, 9}},
        {5, 20, 30, {2, 6, 29}},
        {25, 10, 12, {24, 25, 26}},
        {30, 0, 0, {}},
        {45, 3, 3, {3}}, // more than the list holds: nothing goes
    };
    for (const delete_case& c : cases) {
        list_parent p_bulk, p_single;
        control bulk, single;
        ASSERT_TRUE(bulk.create_control(L"ListBox", L"", variable_style, {0, 0, 200, 150}, p_bulk.window.handle(), 41));
        ASSERT_TRUE(single.create_control(L"ListBox", L"", variable_style, {0, 0, 200, 150}, p_single.window.handle(), 41));
        for (control* list : {&bulk, &single}) {
            // Every third item carries a data word.
            for (int i = 0; i < 30; ++i) {
                // Rows 0, 3, 6 and so on up to 27 carry the data word 1000 + i. The rest carry 0,
                // and the parent must not hear of them.
                list->send_message(lb::add_string, 0, i % 3 == 0 ? lparam(1000 + i) : 0);
                // Heights cycle through 10 to 13, so the rows left after a delete only line up if
                // the right ones were removed.
                list->send_message(lb::set_item_height, wparam(i), 10 + i % 4);
            }
            // Both lists get the same top index, selection, caret and anchor, in the same order,
            // before either one is cut.
            list->send_message(lb::set_top_index, wparam(c.top));
            list->send_message(lb::set_sel_items, wparam(c.selected.size()), lparam(c.selected.data()));
            list->send_message(lb::set_caret_index, wparam(c.caret));
            list->send_message(lb::set_anchor_index, wparam(c.caret));
        }
        EXPECT_EQ(bulk.send_message(lb::delete_items, wparam(c.keep)), lresult(std::min(c.keep, 30)));
        // Deleting from the last row down keeps each remaining index valid while the single list
        // shrinks.
        for (int i = 29; i >= c.keep; --i)
            single.send_message(lb::delete_string, wparam(i));
        EXPECT_EQ(state_of(bulk), state_of(single)) << "keep " << c.keep;
        std::vector<std::uintptr_t> with_data;
        // Built from the last row down, so the bulk list must report removed rows in that same
        // order. With keep 25, only row 27 carries data, giving {1027}.
        for (int i = 29; i >= c.keep; --i)
            if (i % 3 == 0)
                with_data.push_back(std::uintptr_t(1000 + i));
        EXPECT_EQ(p_bulk.deleted, with_data) << "keep " << c.keep;
        // The selection count is that of the items left.
        int left = 0;
        // Only selected rows below keep survive. With keep 25 and rows {24, 25, 26} selected, one
        // remains.
        for (int row : c.selected)
            left += row < c.keep ? 1 : 0;
        EXPECT_EQ(bulk.send_message(lb::get_sel_count), left) << "keep " << c.keep;
    }
}

TEST(list_box_bulk, emptying_forgets_the_selection_count)
{
    list_parent parent;
    control list;
    ASSERT_TRUE(list.create_control(L"ListBox", L"", variable_style, {0, 0, 200, 150}, parent.window.handle(), 41));
    list.send_message(lb::add_items, 10, 20);
    const int rows[] = {1, 2, 3};
    list.send_message(lb::set_sel_items, 3, lparam(rows));
    // Clearing the list must drop the stored selection count, so rows added afterwards start with
    // none selected.
    list.send_message(lb::reset_content);
    EXPECT_EQ(list.send_message(lb::get_sel_count), 0);
    list.send_message(lb::add_items, 10, 20);
    EXPECT_EQ(list.send_message(lb::get_sel_count), 0);
}

} // namespace
} // namespace vemi::platform
