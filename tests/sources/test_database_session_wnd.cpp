/*
 * Tests that database_session_wnd takes its application from its owner, reaches the node to work
 * on through an owner that is a session_window_owner, and does not keep its owner alive: once the
 * area is reset, owner and owner node both read null.
 */
#include "core/application.h"
#include "core/managers/node_category.h"
#include "core/text/localisation_table.h"
#include "sources/database_session_wnd.h"

#include <gtest/gtest.h>

namespace vemi::test {
namespace {

class database_session_application : public application
{
public:
    const localisation_table& get_localisation_table() const override { return table; }
    std::wstring get_status_text(int) const override { return {}; }
    localisation_table table;
};

// The area of the database page that shows `shown`.
class fake_area : public base, public session_window_owner
{
public:
    using base::base;
    // The node given here is what the window reports as its owner node.
    std::shared_ptr<node> get_owner() override { return shown; }
    std::shared_ptr<node> shown;
};

class plain_session_wnd : public database_session_wnd
{
public:
    using database_session_wnd::database_session_wnd;
    bool needs_session() override { return true; }
    int refresh_session(std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t) override { return 0; }
    int session_query_b(std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                        std::intptr_t) override
    {
        return 0;
    }
};

TEST(database_session_wnd, reaches_the_node_through_its_area_and_never_keeps_the_area)
{
    auto app = std::make_shared<database_session_application>();
    auto area = std::make_shared<fake_area>(app);
    area->shown = std::make_shared<onode_category>(app, std::weak_ptr<node_type>(), L"N", L"Node", L"",
                                                  std::weak_ptr<connection>());
    auto window = std::make_shared<plain_session_wnd>(area);
    EXPECT_EQ(window->get_application(), app) << "the owner's application";
    EXPECT_EQ(window->get_owner(), area);
    EXPECT_EQ(window->get_owner_node(), area->shown);
    EXPECT_EQ(window->session_query_a(), 0);

    area.reset(); // the area closes
    // A null owner now shows the window held the area only weakly.
    EXPECT_EQ(window->get_owner(), nullptr);
    EXPECT_EQ(window->get_owner_node(), nullptr);
}

TEST(database_session_wnd, an_owner_that_is_no_area_gives_no_node)
{
    auto app = std::make_shared<database_session_application>();
    auto other = std::make_shared<base>(app);
    // A plain base owner is kept as owner but, being no session_window_owner, yields no node.
    plain_session_wnd window(other);
    EXPECT_EQ(window.get_owner(), other);
    EXPECT_EQ(window.get_owner_node(), nullptr);
    // With no owner there is no application to take and no node.
    plain_session_wnd orphan(nullptr);
    EXPECT_EQ(orphan.get_application(), nullptr);
    EXPECT_EQ(orphan.get_owner_node(), nullptr);
}

} // namespace
} // namespace vemi::test
