/*
 * Exercises the connection manager with fake connections and types, an event recorder, and a
 * string to which the fakes append "in:" and "out:" entries. Connections stay sorted by name in
 * code-unit order, equal names keep their insertion order, and a rename takes effect only after
 * sort_connections. The tests also check index and name lookups, the default connection, the
 * events on adding and removing, and the removal of a type together with its connections.
 * save_connections must answer GEN_ERR_NOSUPPORT.
 */
#include "core/managers/connection_manager.h"
#include "core/runtime/status_codes.h"
#include "test_event_fake_application.h"
#include "test_node_fakes.h"

#include <gtest/gtest.h>

namespace vemi::test {
namespace {

// Collects the names from get_connections in the order the manager holds them.
std::vector<std::wstring> names_of(connection_manager& m)
{
    std::list<std::shared_ptr<connection>> all;
    m.get_connections(all);
    std::vector<std::wstring> names;
    for (const auto& c : all)
        names.push_back(c->get_name());
    return names;
}

TEST(connection_manager, connections_are_kept_in_name_order)
{
    struct order_case
    {
        std::vector<std::wstring> added;
        std::vector<std::wstring> expected;
    };
    // The third case compares code units, so upper case sorts first; the empty case expects no
    // names and a count of 0.
    const order_case cases[] = {
        {{L"b", L"a", L"c"}, {L"a", L"b", L"c"}},
        {{L"ab", L"a"}, {L"a", L"ab"}},
        {{L"a", L"ab", L"B"}, {L"B", L"a", L"ab"}}, // code units: "B" < "a"
        {{}, {}},
    };
    for (const auto& c : cases) {
        // A fresh manager for each case, so names from one case never mix with the next.
        auto manager = create_connection_manager(std::make_shared<fake_application>());
        for (const auto& name : c.added)
            EXPECT_EQ(manager->set_connection(std::make_shared<fake_connection>(name), 1), 0);
        EXPECT_EQ(names_of(*manager), c.expected);
        EXPECT_EQ(manager->get_connection_count(), static_cast<int>(c.expected.size()));
    }
}

TEST(connection_manager, equal_names_keep_their_order)
{
    auto manager = create_connection_manager(std::make_shared<fake_application>());
    auto first = std::make_shared<fake_connection>(L"same");
    auto second = std::make_shared<fake_connection>(L"same");
    auto z = std::make_shared<fake_connection>(L"z");
    manager->set_connection(first, 1);
    manager->set_connection(second, 1);
    manager->set_connection(z, 1);
    EXPECT_EQ(manager->get_connection(0), first);
    EXPECT_EQ(manager->get_connection(1), second);
    // A rename puts z out of order until sort_connections.
    z->name = L"a";
    manager->sort_connections();
    EXPECT_EQ(manager->get_connection(0), z);
    EXPECT_EQ(manager->get_connection(1), first);
    EXPECT_EQ(manager->get_connection(2), second);
}

TEST(connection_manager, lookups)
{
    auto manager = create_connection_manager(std::make_shared<fake_application>());
    auto a = std::make_shared<fake_connection>(L"a");
    manager->set_connection(a, 1);
    struct index_case
    {
        int index;
        bool found;
    };
    // With one connection, index 0 is found, while -1 and 1 are out of range and give null.
    constexpr index_case cases[] = {{-1, false}, {0, true}, {1, false}};
    for (const auto& c : cases)
        EXPECT_EQ(manager->get_connection(c.index) != nullptr, c.found) << c.index;
    EXPECT_EQ(manager->find_connection(L"a"), a);
    // Name lookup is case-sensitive.
    EXPECT_EQ(manager->find_connection(L"A"), nullptr);
    // The default is an empty name until one is set.
    EXPECT_EQ(manager->get_default_connection(), L"");
    manager->set_default_connection(L"a");
    EXPECT_EQ(manager->get_default_connection(), L"a");
}

TEST(connection_manager, connection_events)
{
    auto app = std::make_shared<fake_application>();
    auto manager = create_connection_manager(app);
    event_recorder events(app, {event_connection_added, event_connection_removed,
                                event_connection_removing});
    std::string tree;
    auto a = std::make_shared<fake_connection>(L"a", nullptr, &tree);
    // Events carry the connection's address as their parameter.
    const auto pa = reinterpret_cast<std::intptr_t>(a.get());
    struct step
    {
        int add;
        std::vector<event_recorder::entry> expected_events;
        const char* expected_tree;
    };
    // Each step adds or removes a and lists the events and tree entries it must cause. A second
    // add and a second removal cause nothing, and a removal fires removing before removed.
    const step steps[] = {
        {1, {{event_connection_added, pa, 0}}, "in:a "},
        {1, {}, ""}, // registered already
        {0, {{event_connection_removing, pa, 0}, {event_connection_removed, pa, 0}}, "out:a "},
        {0, {}, ""}, // not registered
    };
    for (const auto& s : steps) {
        // Cleared for each step, so each step is compared only with what it caused.
        events.events.clear();
        tree.clear();
        manager->set_connection(a, s.add);
        EXPECT_EQ(events.events, s.expected_events);
        EXPECT_EQ(tree, s.expected_tree);
    }
}

TEST(connection_manager, removing_a_type_removes_its_connections_first)
{
    auto app = std::make_shared<fake_application>();
    auto manager = create_connection_manager(app);
    auto type = std::make_shared<fake_connection_type>(L"FOLDER");
    auto other = std::make_shared<fake_connection_type>(L"OTHER");
    std::string tree;
    auto x = std::make_shared<fake_connection>(L"x", type, &tree);
    auto y = std::make_shared<fake_connection>(L"y", type, &tree);
    auto z = std::make_shared<fake_connection>(L"z", other, &tree);

    event_recorder events(app, {event_connection_type_added, event_connection_type_removed,
                                event_connection_removed, event_connection_removing});
    EXPECT_TRUE(manager->set_connection_type(type, 1));
    EXPECT_TRUE(manager->set_connection_type(other, 1));
    // A second type named FOLDER is refused, and the first stays the one found.
    EXPECT_FALSE(manager->set_connection_type(std::make_shared<fake_connection_type>(L"FOLDER"), 1));
    EXPECT_EQ(manager->find_connection_type(L"FOLDER"), type);
    for (const auto& c : {x, y, z})
        manager->set_connection(c, 1);
    // Cleared after setup, so only the type removal's events and tree entries are checked.
    events.events.clear();
    tree.clear();

    EXPECT_TRUE(manager->set_connection_type(type, 0));
    auto p = [](const auto& o) { return reinterpret_cast<std::intptr_t>(o.get()); };
    // x and y each get removing then removed, in name order, and the type's own removed event
    // comes last; z, of the other type, stays.
    EXPECT_EQ(events.events, (std::vector<event_recorder::entry>{
                                 {event_connection_removing, p(x), 0},
                                 {event_connection_removed, p(x), 0},
                                 {event_connection_removing, p(y), 0},
                                 {event_connection_removed, p(y), 0},
                                 {event_connection_type_removed, p(type), 0},
                             }));
    EXPECT_EQ(tree, "out:x out:y ");
    EXPECT_EQ(names_of(*manager), std::vector<std::wstring>{L"z"});
    // The type is already gone, so removing it again returns false.
    EXPECT_FALSE(manager->set_connection_type(type, 0));
    std::list<std::shared_ptr<connection_type>> types;
    manager->get_connection_types(types);
    EXPECT_EQ(types, std::list<std::shared_ptr<connection_type>>{other});
}

TEST(connection_manager, saving_is_not_supported)
{
    auto manager = create_connection_manager(std::make_shared<fake_application>());
    manager->set_connection(std::make_shared<fake_connection>(L"a"), 1);
    EXPECT_EQ(manager->save_connections(), GEN_ERR_NOSUPPORT);
}

} // namespace
} // namespace vemi::test
