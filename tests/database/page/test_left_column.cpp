// The left column: its hidden button and the menu of the page's items.

#include "page_window_fixture.h"

#include "core/pages/page.h"
#include "core/pages/page_window.h"
#include "database/page/database_page_stand_in.h"
#include "database/page/database_page_type.h"
#include "database/page/dial_database_page_type_left.h"
#include "database/page/odatabase_page_type_left_wnd.h"
#include "platform/menu.h"

#include <gtest/gtest.h>

namespace vemi::page_testing {
namespace {

TEST(left_column, the_button_starts_hidden)
{
    auto app = make_application();
    auto parent = std::make_shared<parent_wnd>(app, 1.0);
    ASSERT_TRUE(parent->open(200, 200));
    auto left = std::make_shared<odatabase_page_type_left_wnd_mfc>(app);
    ASSERT_TRUE(left->create_window(parent, true));
    auto* d = dynamic_cast<dial_database_page_type_left*>(left->get_dialog());
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->button().is_window());
    EXPECT_FALSE(d->button().is_visible());
    left->destroy_window();
    parent->destroy_window();
}

TEST(left_column, the_menu_lists_the_items_and_runs_the_chosen_one)
{
    auto app = make_application();
    open_page p(app, 1.0, 800);
    // No items: only the popup "TEST", empty.
    auto empty = dial_database_page_type_left::build_menu(p.page.get());
    ASSERT_EQ(empty->item_count(), 1);
    EXPECT_EQ(empty->item_at(0).text, L"TEST");
    ASSERT_TRUE(empty->sub_menu(0));
    EXPECT_EQ(empty->sub_menu(0)->item_count(), 0);

    std::vector<int> ran;
    for (const wchar_t* text : {L"one", L"two", L"three"})
        p.page->add_left_column_item(text, [&ran](const std::shared_ptr<database_page_type_wnd>&, int id) {
            ran.push_back(id);
        });
    auto menu = dial_database_page_type_left::build_menu(p.page.get());
    const platform::menu* popup = menu->sub_menu(0);
    ASSERT_EQ(popup->item_count(), 3);
    EXPECT_EQ(popup->item_at(2).text, L"three");
    EXPECT_EQ(popup->item_at(2).command_id, 46002);
    dial_database_page_type_left::run_choice(p.page.get(), 46002);
    EXPECT_EQ(ran, std::vector<int>{3});
    // An item removed meanwhile: the position is stale and nothing runs.
    p.page->remove_left_column_item(3);
    dial_database_page_type_left::run_choice(p.page.get(), 46002);
    dial_database_page_type_left::run_choice(p.page.get(), 0);
    EXPECT_EQ(ran, std::vector<int>{3});
}

// A host as the monitor frame is one: the page window in its frame, the
// left column in its side area.
class side_area_host : public page_host, public database_page_frame
{
public:
    side_area_host(std::shared_ptr<page_application> app)
        : frame(std::make_shared<parent_wnd>(app, 1.0)), side(std::make_shared<parent_wnd>(app, 1.0))
    {
        EXPECT_TRUE(frame->open(900, 600));
        EXPECT_TRUE(side->open(300, 70));
    }
    ~side_area_host() override
    {
        side->destroy_window();
        frame->destroy_window();
    }
    int create_modeless(const std::shared_ptr<page_window>&, int, int) override { return 1; }
    void destroy_window() override {}
    std::shared_ptr<page_window> get_side_area() override { return side; }
    std::shared_ptr<base_wnd> get_frame_window() override { return frame; }

    std::shared_ptr<parent_wnd> frame, side;
};

dial_database_page_type_left* left_dialog(const std::shared_ptr<page>& p)
{
    const auto column = std::dynamic_pointer_cast<odatabase_page_type_left_wnd>(p->get_second_window());
    return column ? dynamic_cast<dial_database_page_type_left*>(column->get_dialog()) : nullptr;
}

// The page type makes the column beside its page window: the button shows
// while the page has an item (as the folder source's, added after the page
// is made) and hides when the last one goes.
TEST(left_column, the_button_shows_while_the_page_has_an_item)
{
    auto app = make_application();
    auto type = std::make_shared<database_page_type>(app);
    auto host = std::make_shared<side_area_host>(app);
    std::shared_ptr<page> p;
    type->create_page(p, host);
    ASSERT_TRUE(p);
    const auto window = std::dynamic_pointer_cast<odatabase_page_type_wnd>(p->get_main_window());
    ASSERT_TRUE(window);
    dial_database_page_type_left* d = left_dialog(p);
    ASSERT_TRUE(d);
    // The host shows the page's windows when it shows the page.
    std::dynamic_pointer_cast<wnd>(p->get_second_window())->show(true, false);
    EXPECT_TRUE(d->is_visible());
    EXPECT_FALSE(d->button().is_visible()) << "no item: nothing to offer";

    std::vector<int> ran;
    const int first = window->add_left_column_item(
        L"Find DICOM Files from a folder",
        [&ran](const std::shared_ptr<database_page_type_wnd>&, int id) { ran.push_back(id); });
    EXPECT_TRUE(d->button().is_visible());
    const int second = window->add_left_column_item(L"other", nullptr);
    window->remove_left_column_item(first);
    EXPECT_TRUE(d->button().is_visible()) << "one item is left";
    window->remove_left_column_item(second);
    EXPECT_FALSE(d->button().is_visible());

    // The menu the button opens is the page's: its one entry runs the item.
    window->add_left_column_item(L"Find DICOM Files from a folder", [&ran](const std::shared_ptr<database_page_type_wnd>&,
                                                                             int id) { ran.push_back(id); });
    auto popup = dial_database_page_type_left::build_popup(window.get());
    ASSERT_EQ(popup->item_count(), 1);
    EXPECT_EQ(popup->item_at(0).text, L"Find DICOM Files from a folder");
    dial_database_page_type_left::run_choice(window.get(), popup->item_at(0).command_id);
    EXPECT_EQ(ran, std::vector<int>{3});

    // The button lies inside the column, where the host placed it.
    const platform::rect column = d->window_rect();
    const platform::rect button = d->button().window_rect();
    EXPECT_GE(button.left, column.left);
    EXPECT_LE(button.right, column.right);
    EXPECT_GE(button.top, column.top);
    EXPECT_LE(button.bottom, column.bottom);

    p->close();
}

} // namespace
} // namespace vemi::page_testing
