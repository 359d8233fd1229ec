/*
 * Tests node_base, the tree node the node manager works with. It covers creation defaults, the
 * rules and events for re-parenting, category sorting, and how a node opens, replaces and closes a
 * session on its connection. The tree helper gives each test an application whose node manager
 * owns the root, and builds nodes that log their session hooks. session_connection lists sessions
 * by identifier under a mutex and records close requests, so a test can see whether a close
 * reached the connection. The last test runs manager searches on three threads while the main
 * thread moves nodes and opens sessions, to check that neither side deadlocks.
 */
#include "core/managers/connection.h"
#include "core/managers/node_area.h"
#include "core/managers/node_base.h"
#include "core/managers/node_category.h"
#include "core/managers/node_manager.h"
#include "core/managers/session.h"
#include "test_event_fake_application.h"

#include "test_session_fakes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace vemi::test {
namespace {


// A connection that lists sessions and logs the closes it is asked for.
class session_connection : public connection
{
public:
    session_connection() : connection(nullptr) {}
    std::wstring get_name() const override { return L"c"; }
    std::shared_ptr<connection_type> get_type() const override { return nullptr; }
    void set_in_tree(int) override {}
    bool add_session(const std::shared_ptr<session>& s) override
    {
        std::lock_guard guard(m_lock);
        // Refuses an empty identifier, and refuses a second session with an identifier already
        // listed, because emplace keeps the first entry.
        return !s->get_identifier().empty() && sessions.emplace(s->get_identifier(), s).second;
    }
    bool remove_session(const std::wstring& id) override
    {
        std::lock_guard guard(m_lock);
        return sessions.erase(id) > 0;
    }
    std::shared_ptr<session> find_session(const std::wstring& id) const override
    {
        std::lock_guard guard(m_lock);
        auto it = sessions.find(id);
        return it == sessions.end() ? nullptr : it->second;
    }
    operation_result close_session(const std::shared_ptr<session>& s, int value) override
    {
        // Records the close as identifier:value and does not take the session off the list.
        closed.push_back(s->get_identifier() + L":" + std::to_wstring(value));
        return {};
    }
    std::map<std::wstring, std::shared_ptr<session>> sessions;
    std::vector<std::wstring> closed;

private:
    // mutable so that the const find_session can lock it.
    mutable std::mutex m_lock;
};

// An area attached to a node. It logs the same three hooks as logging_node, so a test can check
// that the node passes each hook on to its area.
class counting_area : public node_area
{
public:
    void on_session_opened() override { log += "opened "; }
    void on_session_closed() override { log += "closed "; }
    void on_session_changed() override { log += "changed "; }
    std::string log;
};

// A node that logs its session hooks.
class logging_node : public node_base
{
public:
    using node_base::node_base;
    void on_session_opened() override { log += "opened "; }
    void on_session_closed() override { log += "closed "; }
    void on_session_changed() override { log += "changed "; }
    std::string log;
};


struct tree
{
    std::shared_ptr<tree_application> app = std::make_shared<tree_application>();
    // The manager takes the app, so it is built after the app. The destructor drops it from the
    // app explicitly rather than leaving that to the app's own teardown.
    tree() { app->manager = std::make_shared<onode_manager>(app); }
    ~tree() { app->manager.reset(); }

    std::shared_ptr<logging_node> make(const std::wstring& name, const std::shared_ptr<connection>& conn = nullptr)
    {
        // The name doubles as the identifier, and no node type is given; conn may be null.
        return std::make_shared<logging_node>(app, std::weak_ptr<node_type>(), name, name, L"", conn);
    }
};

std::vector<std::wstring> names_of(const std::vector<std::shared_ptr<node>>& nodes)
{
    std::vector<std::wstring> names;
    for (const auto& n : nodes)
        names.push_back(n ? n->get_name() : L"<none>");
    return names;
}

std::intptr_t as_arg(const node* n)
{
    // Event arguments carry node addresses as integers; this builds the values the tests expect.
    return reinterpret_cast<std::intptr_t>(n);
}

TEST(node_base, empty_identifier_becomes_a_guid)
{
    tree t;
    auto a = std::make_shared<node_base>(t.app, std::weak_ptr<node_type>(), L"", L"a", L"", std::weak_ptr<connection>());
    auto b = std::make_shared<node_base>(t.app, std::weak_ptr<node_type>(), L"", L"b", L"", std::weak_ptr<connection>());
    // An empty identifier is replaced by a generated one of 36 characters, which differs between
    // nodes.
    EXPECT_EQ(a->get_identifier().size(), 36u);
    EXPECT_NE(a->get_identifier(), b->get_identifier());
    auto c = t.make(L"given");
    EXPECT_EQ(c->get_identifier(), L"given");
    // The default order is the largest int, so nodes given an order sort ahead of nodes that were
    // not given one.
    EXPECT_EQ(c->get_order(), 2147483647);
    EXPECT_EQ(c->get_sort_children(), 1);
    EXPECT_EQ(c->get_flag_a(), 1);
    EXPECT_EQ(c->get_result_a(0, 0).state, 4);
}

TEST(node_base, never_moves_below_itself)
{
    tree t;
    auto a = t.make(L"a"), b = t.make(L"b"), c = t.make(L"c");
    ASSERT_EQ(b->set_parent(a, 0), 1);
    ASSERT_EQ(c->set_parent(b, 0), 1);
    event_recorder events(t.app, {2557, 2550, 2551});
    // Moving a below its child, below its grandchild or onto itself returns 0, raises none of the
    // watched events and leaves the tree as it was.
    EXPECT_EQ(a->set_parent(b, 1), 0);
    EXPECT_EQ(a->set_parent(c, 1), 0);
    EXPECT_EQ(a->set_parent(a, 1), 0);
    EXPECT_TRUE(events.events.empty());
    EXPECT_EQ(a->get_parent(), nullptr);
    EXPECT_EQ(c->get_parent(), b);
    EXPECT_TRUE(c->is_descendant_of(a, false));
    // The boolean limits the check to the direct parent: c is below a only through b.
    EXPECT_FALSE(c->is_descendant_of(a, true));
    EXPECT_TRUE(c->is_descendant_of(b, true));
    std::vector<std::shared_ptr<node>> all;
    // With false the collection goes below the direct children, so it lists b and then b's child
    // c.
    a->collect_children(all, false);
    EXPECT_EQ(names_of(all), (std::vector<std::wstring>{L"b", L"c"}));
}

TEST(node_base, move_to_current_parent_takes_out_and_appends_again)
{
    tree t;
    auto p = t.make(L"p");
    // Sorting is off, so the child order shows the order of insertion.
    p->set_sort_children(0);
    auto x = t.make(L"x"), y = t.make(L"y");
    x->set_parent(p, 0);
    y->set_parent(p, 0);
    event_recorder events(t.app, {2557, 2550, 2551});
    // Re-parenting to the current parent takes x out and appends it at the end, with the full set
    // of move events.
    EXPECT_EQ(x->set_parent(p, 1), 1);
    EXPECT_EQ(names_of(p->get_children()), (std::vector<std::wstring>{L"y", L"x"}));
    // The first event carries only the node. The other two also carry the parent, which is p in
    // both cases because old and new parent are the same.
    const std::vector<event_recorder::entry> expected{
        {2557, as_arg(x.get()), 0}, {2550, as_arg(x.get()), as_arg(p.get())}, {2551, as_arg(x.get()), as_arg(p.get())}};
    EXPECT_EQ(events.events, expected);
}

TEST(node_base, empty_parent_detaches)
{
    tree t;
    auto p = t.make(L"p"), x = t.make(L"x");
    x->set_parent(p, 0);
    event_recorder events(t.app, {2557, 2550, 2551});
    // A null parent takes x out of p and raises only the first two events.
    EXPECT_EQ(x->set_parent(nullptr, 1), 1);
    EXPECT_TRUE(p->get_children().empty());
    EXPECT_EQ(x->get_parent(), nullptr);
    const std::vector<event_recorder::entry> expected{{2557, as_arg(x.get()), 0},
                                                      {2550, as_arg(x.get()), as_arg(p.get())}};
    EXPECT_EQ(events.events, expected);
}

TEST(node_base, category_sorts_by_order_then_name_and_broadcasts)
{
    tree t;
    auto root = t.app->manager->get_root();
    event_recorder events(t.app, {2551});
    auto zed = t.make(L"zed"), alpha = t.make(L"alpha"), local = t.make(L"local"), beta = t.make(L"beta");
    local->set_order(300);
    beta->set_order(300);
    for (auto& n : {zed, alpha, local, beta})
        n->set_parent(root, 1);
    // The root sorts its children by order, then by name. beta and local (order 300) come before
    // alpha and zed (default order), and each pair is in name order.
    EXPECT_EQ(names_of(root->get_children()), (std::vector<std::wstring>{L"beta", L"local", L"alpha", L"zed"}));
    // One event for each of the four moves onto the root.
    EXPECT_EQ(events.events.size(), 4u);
    // A category moved to its current parent is appended again (and sorted).
    auto cat = t.app->manager->find_node_type(L"CATEGORY")->create_node(L"C", L"C", L"", nullptr);
    auto child = t.make(L"child");
    ASSERT_EQ(cat->set_parent(root, 1), 1);
    ASSERT_EQ(child->set_parent(cat, 1), 1);
    EXPECT_EQ(cat->set_parent(root, 1), 1);
    EXPECT_EQ(cat->get_parent(), root);
    // The node stays under the root and keeps its child after being moved to the same parent
    // again.
    EXPECT_EQ(cat->query_f(), 1);
    EXPECT_EQ(cat->query_g(), 0);
    EXPECT_EQ(names_of(cat->get_children()), std::vector<std::wstring>{L"child"});
}

TEST(node_base, session_open_replace_close)
{
    tree t;
    auto conn = std::make_shared<session_connection>();
    auto n = t.make(L"n", conn);
    auto twin = t.make(L"twin", conn);
    auto area = std::make_shared<counting_area>();
    n->set_area(area);
    n->set_parent(t.app->manager->get_root(), 0);
    twin->set_parent(t.app->manager->get_root(), 0);
    event_recorder events(t.app, {2853, 2854, 2855, 2856});
    auto s1 = std::make_shared<named_session>(L"S1");
    auto s2 = std::make_shared<named_session>(L"S2");

    // Opening s1 lists it on the connection under its identifier.
    EXPECT_EQ(n->set_session(s1, 0), 1);
    EXPECT_EQ(n->get_session_id(), L"S1");
    EXPECT_EQ(conn->find_session(L"S1"), s1);
    twin->set_session(s1, 0); // listed already: no second 2853 (no area either)

    // Replacing s1 takes S1 off the connection and lists S2 in its place.
    EXPECT_EQ(n->set_session(s2, 0), 1);
    EXPECT_EQ(conn->find_session(L"S1"), nullptr);
    EXPECT_EQ(conn->find_session(L"S2"), s2);

    // Close the twin's S1 first: the connection no longer lists S1.
    EXPECT_EQ(twin->set_session(nullptr, 7), 1);
    // The twin's close never reaches the connection because S1 is no longer listed there, so the
    // value 7 is never logged.
    EXPECT_TRUE(conn->closed.empty());
    EXPECT_EQ(twin->get_session(), nullptr);

    EXPECT_EQ(n->set_session(nullptr, 9), 1);
    // Only S2 is closed on the connection, with the value the node passed.
    EXPECT_EQ(conn->closed, std::vector<std::wstring>{L"S2:9"});
    EXPECT_EQ(n->get_session(), nullptr);
    EXPECT_EQ(n->set_session(nullptr, 9), 1); // nothing open: nothing happens

    std::vector<int> ids;
    for (auto& e : events.events) {
        EXPECT_EQ(e.a, as_arg(n.get()));
        ids.push_back(e.id);
    }
    // Every recorded event is about n; the twin's open and close added none.
    EXPECT_EQ(ids, (std::vector<int>{2853, 2856, 2855, 2854}));
    EXPECT_EQ(n->log, "opened changed closed ");
    // The twin's own hooks still run for its open and its close, although neither reached the
    // connection.
    EXPECT_EQ(twin->log, "opened closed ");
    EXPECT_EQ(area->log, "opened changed closed ");
}

TEST(node_base, closing_tells_every_node_on_the_session)
{
    tree t;
    auto conn = std::make_shared<session_connection>();
    auto root = t.app->manager->get_root();
    auto a = t.make(L"a", conn), b = t.make(L"b", conn), other = t.make(L"other", conn);
    for (auto& n : {a, b, other})
        n->set_parent(root, 0);
    auto s = std::make_shared<named_session>(L"S");
    a->set_session(s, 0);
    b->set_session(s, 0);
    other->set_session(std::make_shared<named_session>(L"T"), 0);
    // Closing on a also runs the closed hook of b, which shares s. other, on T, is not touched.
    a->set_session(nullptr, 0);
    EXPECT_EQ(a->log, "opened closed ");
    EXPECT_EQ(b->log, "opened closed ");
    EXPECT_EQ(other->log, "opened ");
    EXPECT_EQ(b->get_session(), s); // its own link stays until it closes it
}

// Searches of the manager walk the tree parent before child while other
// threads move nodes and open sessions: neither may deadlock.
TEST(node_base, searches_while_the_tree_moves)
{
    tree t;
    auto conn = std::make_shared<session_connection>();
    auto root = t.app->manager->get_root();
    std::vector<std::shared_ptr<logging_node>> nodes;
    for (int i = 0; i < 8; ++i) {
        nodes.push_back(t.make(L"n" + std::to_wstring(i), conn));
        // Node i is placed under node i/2, except n0, which goes under the root: n1 under n0, n2
        // and n3 under n1, n4 and n5 under n2, n6 and n7 under n3.
        nodes.back()->set_parent(i ? std::shared_ptr<node>(nodes[i / 2]) : root, 1);
    }
    std::atomic<bool> stop{false};
    std::atomic<int> found{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 3; ++w)
        workers.emplace_back([&] {
            // do/while makes every worker search at least once, even if stop is set before it
            // starts.
            do {
                std::list<std::shared_ptr<node>> out;
                t.app->manager->find_nodes_by_connection(nullptr, conn, 0, out);
                found += static_cast<int>(out.size());
            } while (!stop);
        });
    for (int round = 0; round < 300; ++round) {
        // Takes n1 to n7 in turn and alternates their new parent between n0 and the root. n0
        // itself never moves.
        auto& n = nodes[1 + round % 7];
        n->set_parent(round % 2 ? root : std::shared_ptr<node>(nodes[0]), 1);
        // Opening and then closing a session per round adds session work under the same locks the
        // searches take.
        n->set_session(std::make_shared<named_session>(L"S" + std::to_wstring(round)), 0);
        n->set_session(nullptr, 0);
    }
    stop = true;
    for (auto& w : workers)
        w.join();
    EXPECT_GT(found.load(), 0);
    std::vector<std::shared_ptr<node>> all;
    std::dynamic_pointer_cast<node_base>(root)->collect_children(all, false);
    // All eight nodes are still reachable from the root after the 300 moves.
    EXPECT_EQ(all.size(), 8u);
}

} // namespace
} // namespace vemi::test
