// The left column: its hidden button and the menu of the page's items.

#include "page_window_fixture.h"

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

} // namespace
} // namespace vemi::page_testing
