/*
 * Tests connection_base through plain_connection: the defaults of a new connection and its type,
 * the session list keyed by name with its current session id, the base request calls that answer
 * without sending anything, and set_in_tree, which builds a node under the parent and later
 * detaches it, with events 2551 and then 2550 recorded over the two calls.
 */
#include "core/managers/node_category.h"
#include "core/managers/node_manager.h"
#include "core/managers/session.h"
#include "core/test_event_fake_application.h"
#include "sources/connection_base.h"
#include "sources/connection_request_base.h"
#include "sources/connection_type_base.h"

#include "core/managers/test_session_fakes.h"

#include <gtest/gtest.h>

namespace vemi::test {
namespace {



// Overrides the node type id and the parent lookup; the public parent field lets a test put the
// connection's node under a manager's root.
class plain_connection : public connection_base
{
public:
    using connection_base::connection_base;
    std::wstring get_node_type_id() const override { return L"CATEGORY"; }
    std::shared_ptr<node> get_parent_node() const override { return parent; }
    std::shared_ptr<node> parent;
};

TEST(connection_base, defaults)
{
    auto type = std::make_shared<connection_type_base>(nullptr, L"T", L"Type", L"1.0.0.0");
    plain_connection c(type, L"name");
    EXPECT_EQ(c.address, L"127.0.0.1");
    EXPECT_EQ(c.port, 5432);
    EXPECT_EQ(c.get_min_resolution(), 64);
    EXPECT_EQ(c.get_streaming(), 0);
    EXPECT_EQ(c.get_name(), L"name");
    EXPECT_EQ(c.get_type_name(), L"T");
    EXPECT_EQ(type->type_flag_1, 1);
    EXPECT_EQ(type->type_flag_2, 1);
    // The base type makes no connection, here for the name "x".
    EXPECT_EQ(type->create_connection(L"x"), nullptr);
    c.set_in_tree(0); // never shown: nothing happens
    EXPECT_EQ(c.get_node(), nullptr);
}

TEST(connection_base, sessions)
{
    plain_connection c(nullptr, L"c");
    auto first = std::make_shared<named_session>(L"A");
    EXPECT_TRUE(c.add_session(first));
    // A second session named A is refused, as is one with an empty name, and find_session still
    // gives the first.
    EXPECT_FALSE(c.add_session(std::make_shared<named_session>(L"A")));
    EXPECT_FALSE(c.add_session(std::make_shared<named_session>(L"")));
    EXPECT_EQ(c.find_session(L"A"), first);
    c.set_current_session_id(L"A");
    EXPECT_FALSE(c.remove_session(L"unknown"));
    // Failed removals of an unknown or empty id leave the current session id untouched.
    EXPECT_FALSE(c.remove_session(L""));
    EXPECT_EQ(c.get_current_session_id(), L"A");
    // Removing the current session also clears the current id.
    EXPECT_TRUE(c.remove_session(L"A"));
    EXPECT_TRUE(c.get_current_session_id().empty());
    EXPECT_EQ(c.find_session(L"A"), nullptr);
}

TEST(connection_base, base_send_request_answers_not_supported)
{
    plain_connection c(nullptr, L"c");
    connection_request_base request(-1);
    request.command = L"get study";
    int id = 99;
    operation_result clean;
    // The base send_request zeroes the id and fills a default result with state 1 and status 104;
    // a result already holding state 1, status 502 and a message keeps its status and message.
    c.send_request(&id, request, clean);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(clean.state, 1);
    EXPECT_EQ(clean.status, 104);
    operation_result earlier{1, 502, L"expired"};
    id = 99;
    c.send_request(&id, request, earlier);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(earlier.status, 502);
    EXPECT_EQ(earlier.message, L"expired");
    EXPECT_FALSE(c.cancel_request(1, 0));
    EXPECT_FALSE(c.update_request(1, request, 0));
}

TEST(connection_base, shows_and_hides_its_node)
{
    auto app = std::make_shared<tree_application>();
    app->manager = std::make_shared<onode_manager>(app);
    auto type = std::make_shared<connection_type_base>(app, L"T", L"Type", L"1.0.0.0");
    auto c = std::make_shared<plain_connection>(type, L"My source");
    // The parent is set before set_in_tree(1) so the new node hangs under the root.
    c->parent = app->manager->get_root();
    event_recorder events(app, {2551, 2550});
    c->set_in_tree(1);
    auto shown = c->get_node();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->get_name(), L"My source");
    EXPECT_EQ(shown->get_identifier().size(), 36u);
    EXPECT_EQ(shown->get_connection(), c);
    EXPECT_EQ(shown->get_parent(), app->manager->get_root());
    // Hiding detaches the node from its parent, while the node itself lives on through shown.
    c->set_in_tree(0);
    EXPECT_EQ(shown->get_parent(), nullptr);
    ASSERT_EQ(events.events.size(), 2u);
    EXPECT_EQ(events.events[0].id, 2551);
    EXPECT_EQ(events.events[1].id, 2550);
    app->manager.reset();
}

} // namespace
} // namespace vemi::test
