/*
 * Tests onode_manager: its initial state, the searches it offers over the node tree, node type
 * registration with its events, and the order in which node locks and the manager lock are taken.
 * tree_fixture builds a small tree of fake_node objects below a category node, each with a chosen
 * connection, session, source id and number. A table of cases then runs each search against that
 * tree. Other tests check that removing a node type raises its event before that type's nodes are
 * detached, and run searches and type changes on two threads to check they cannot deadlock.
 */
#include "core/managers/node_manager.h"
#include "test_event_fake_application.h"
#include "test_node_fakes.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>

#include "core/managers/session.h"

namespace vemi::test {
namespace {

class plain_session : public session
{
public:
    // One instance is shared by every node that should match a search by session.
    std::wstring get_identifier() const override { return L"s"; }
};

std::vector<std::wstring> ids_of(const std::list<std::shared_ptr<node>>& nodes)
{
    std::vector<std::wstring> ids;
    for (const auto& n : nodes)
        ids.push_back(n->get_identifier());
    return ids;
}

TEST(node_manager, fresh_manager)
{
    auto app = std::make_shared<fake_application>();
    event_recorder events(app, {event_node_type_added});
    onode_manager manager(app);
    std::list<std::shared_ptr<node_type>> types;
    // A new manager already holds the CATEGORY type, and the type's added event was raised during
    // construction.
    manager.get_node_types(types);
    ASSERT_EQ(types.size(), 1u);
    EXPECT_EQ(types.front()->get_identifier(), L"CATEGORY");
    EXPECT_EQ(types.front()->get_name(), L"Category");
    EXPECT_EQ(types.front()->get_version(), L"1.0.0.0");
    ASSERT_EQ(events.events.size(), 1u);
    EXPECT_EQ(events.events[0].a, reinterpret_cast<std::intptr_t>(types.front().get()));
    auto root = manager.get_root();
    ASSERT_TRUE(root);
    EXPECT_EQ(root->get_identifier(), L"ROOT");
    EXPECT_EQ(root->get_name(), L"Root");
    // The root is itself a node of the CATEGORY type.
    EXPECT_EQ(root->get_type(), types.front());
    // Node numbers start at 1 and go up by one per call.
    EXPECT_EQ(manager.next_node_number(), 1);
    EXPECT_EQ(manager.next_node_number(), 2);
}

// The tree of the search table, below ROOT:
//   cat (CATEGORY)
//     a   conn c1, session s1, source "u", number 11
//       b   conn c1, source "u", number 12
//     d   conn c2 (type t2), session s1, number 13
//   e   conn c2, source "v", number 14
struct tree_fixture
{
    std::shared_ptr<fake_application> app = std::make_shared<fake_application>();
    onode_manager manager{app};
    std::shared_ptr<fake_connection_type> t1 = std::make_shared<fake_connection_type>(L"T1");
    std::shared_ptr<fake_connection_type> t2 = std::make_shared<fake_connection_type>(L"T2");
    std::shared_ptr<fake_connection> c1 = std::make_shared<fake_connection>(L"c1", t1);
    std::shared_ptr<fake_connection> c2 = std::make_shared<fake_connection>(L"c2", t2);
    std::shared_ptr<session> s1 = std::make_shared<plain_session>();
    std::shared_ptr<node_type> source_type =
        std::make_shared<node_type>(nullptr, L"SOURCE", L"Source", L"1.0.0.0");
    std::shared_ptr<node> cat;
    std::map<std::wstring, std::shared_ptr<fake_node>> nodes;

    tree_fixture()
    {
        // Registered so that removing it later can detach the fake nodes.
        manager.set_node_type(source_type, 1);
        cat = manager.find_node_type(L"CATEGORY")->create_node(L"cat", L"Cat", L"", nullptr);
        cat->set_parent(manager.get_root(), 0);
        add(L"a", cat, c1, s1, L"u", 11);
        // b goes under a, so a must be added first; that is why the adds run in this order.
        add(L"b", nodes[L"a"], c1, nullptr, L"u", 12);
        add(L"d", cat, c2, s1, L"", 13);
        add(L"e", manager.get_root(), c2, nullptr, L"v", 14);
    }
    void add(const wchar_t* id, const std::shared_ptr<node>& parent,
             const std::shared_ptr<connection>& c, const std::shared_ptr<session>& s,
             const wchar_t* uid, int number)
    {
        auto n = std::make_shared<fake_node>(id);
        n->type = source_type;
        n->conn = c;
        n->sess = s;
        n->source_uid = uid;
        n->number = number;
        n->set_parent(parent, 0);
        // The tree holds the nodes, but the fixture also keeps them by id so the tests can reach
        // them.
        nodes[id] = n;
    }
};

TEST(node_manager, searches)
{
    tree_fixture f;
    struct search_case
    {
        const char* what;
        std::function<void(tree_fixture&, std::list<std::shared_ptr<node>>&)> run;
        std::vector<std::wstring> expected;
    };
    // With stop 1 a search does not go below a match, so b is left out. With stop 0 the matches
    // come parent first. The search by source id also stops at a, although b has "u" too.
    const search_case cases[] = {
        {"by type CATEGORY never returns the root",
         [](tree_fixture& t, auto& out) { t.manager.find_nodes_by_type(nullptr, L"CATEGORY", 0, out); },
         {L"cat"}},
        {"by type, all sources",
         [](tree_fixture& t, auto& out) { t.manager.find_nodes_by_type(nullptr, L"SOURCE", 0, out); },
         {L"a", L"b", L"d", L"e"}},
        {"by connection, stop 1: the parent alone",
         [](tree_fixture& t, auto& out) { t.manager.find_nodes_by_connection(nullptr, t.c1, 1, out); },
         {L"a"}},
        {"by connection, stop 0: parent first",
         [](tree_fixture& t, auto& out) { t.manager.find_nodes_by_connection(nullptr, t.c1, 0, out); },
         {L"a", L"b"}},
        {"by connection type",
         [](tree_fixture& t, auto& out) {
             t.manager.find_nodes_by_connection_type(nullptr, t.t2, 0, out);
         },
         {L"d", L"e"}},
        {"by session",
         [](tree_fixture& t, auto& out) { t.manager.find_nodes_by_session(nullptr, t.s1, 0, out); },
         {L"a", L"d"}},
        {"by source id never searches below a match",
         [](tree_fixture& t, auto& out) { t.manager.find_nodes_by_source_uid(nullptr, L"u", out); },
         {L"a"}},
        {"from a start node, which is itself a candidate",
         [](tree_fixture& t, auto& out) {
             // The start node b matches, and its empty subtree adds nothing more.
             t.manager.find_nodes_by_connection(t.nodes[L"b"], t.c1, 0, out);
         },
         {L"b"}},
        {"no match leaves the list",
         [](tree_fixture& t, auto& out) { t.manager.find_nodes_by_type(nullptr, L"NONE", 0, out); },
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::list<std::shared_ptr<node>> out;
        c.run(f, out);
        EXPECT_EQ(ids_of(out), c.expected);
    }
    // Returns the node with that number, or null when no node has it.
    EXPECT_EQ(f.manager.find_node_by_number(13, nullptr), f.nodes[L"d"]);
    EXPECT_EQ(f.manager.find_node_by_number(99, nullptr), nullptr);
    EXPECT_EQ(f.manager.find_node_by_source_uid(L"u", nullptr), f.nodes[L"a"]);
    EXPECT_EQ(f.manager.find_node_by_source_uid(L"v", f.cat), nullptr) << "e is not below cat";
}

TEST(node_manager, node_type_registration_events)
{
    auto app = std::make_shared<fake_application>();
    onode_manager manager(app);
    event_recorder events(app, {event_node_type_added, event_node_type_removed});
    auto type = std::make_shared<node_type>(nullptr, L"X", L"x", L"1");
    auto twin = std::make_shared<node_type>(nullptr, L"X", L"x2", L"1");
    // Events carry the address of the type.
    const auto a = reinterpret_cast<std::intptr_t>(type.get());
    struct step
    {
        std::shared_ptr<node_type> object;
        int add;
        bool expected;
        std::vector<event_recorder::entry> expected_events;
    };
    // A second object with an id already registered is refused for both add and remove, with no
    // event. Removing the registered type a second time also fails.
    const step steps[] = {
        {type, 1, true, {{event_node_type_added, a, 0}}},
        {twin, 1, false, {}},
        {twin, 0, false, {}},
        {type, 0, true, {{event_node_type_removed, a, 0}}},
        {type, 0, false, {}},
    };
    for (const auto& s : steps) {
        events.events.clear();
        EXPECT_EQ(manager.set_node_type(s.object, s.add), s.expected);
        EXPECT_EQ(events.events, s.expected_events);
    }
}

TEST(node_manager, removing_a_type_detaches_its_nodes_after_the_event)
{
    tree_fixture f;
    struct probe
    {
        std::shared_ptr<node> a;
        bool attached_during_event = false;
    } p{f.nodes[L"a"]};
    // The listener records whether a still has a parent while the removal event is raised.
    f.app->add_listener(event_node_type_removed, &p,
                        [](std::shared_ptr<application>&, int, void* data, std::intptr_t,
                           std::intptr_t) {
                            auto* pr = static_cast<probe*>(data);
                            pr->attached_during_event = pr->a->get_parent() != nullptr;
                            return 0;
                        });
    EXPECT_TRUE(f.manager.set_node_type(f.source_type, 0));
    EXPECT_TRUE(p.attached_during_event);
    // Every SOURCE node ends up detached, including b, whose parent a was also a SOURCE node.
    for (const auto& [id, n] : f.nodes)
        EXPECT_EQ(n->get_parent(), nullptr) << std::string(id.begin(), id.end());
    std::list<std::shared_ptr<node>> left;
    // Only the category node is left below the root.
    f.manager.find_nodes_by_type(nullptr, L"CATEGORY", 0, left);
    EXPECT_EQ(ids_of(left), std::vector<std::wstring>{L"cat"});
    EXPECT_TRUE(f.cat->get_children().empty());
    f.app->remove_listener(event_node_type_removed, &p);
}

// A node that calls into the manager while a search holds its lock (node
// lock, then manager lock) while another thread removes and adds node types
// (which searches the tree): both orders must not deadlock.
TEST(node_manager, node_locks_and_manager_lock_never_cross)
{
    tree_fixture f;
    // Each time a search reads d's number, d calls into the manager while the search holds d's
    // lock.
    f.nodes[L"d"]->on_number = [&f] { f.manager.next_node_number(); };
    constexpr int searches = 300;
    std::thread searcher([&] {
        for (int i = 0; i < searches; ++i)
            f.manager.find_node_by_number(-1, nullptr); // visits d once each time
    });
    auto other = std::make_shared<node_type>(nullptr, L"OTHER", L"o", L"1");
    for (int i = 0; i < 300; ++i) {
        // Each add and remove races the searcher's loop on the other thread.
        f.manager.set_node_type(other, 1);
        f.manager.set_node_type(other, 0);
    }
    searcher.join();
    // No node has number -1, so each search visits d once and calls next_node_number once. After
    // 300 searches the numbers 1 to 300 are used, so the next call returns 301.
    EXPECT_EQ(f.manager.next_node_number(), searches + 1);
}

} // namespace
} // namespace vemi::test
