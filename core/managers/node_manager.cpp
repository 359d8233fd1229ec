/*
 * Keeps the registry of node types and the root category, and answers searches of the tree. Every
 * search goes through walk, which starts at the given node or at the root read from get_root, and
 * visit, which descends depth first holding each node's lock from the start down to the node it
 * visits. A test lambda decides what matches and after_match decides what follows a match. The
 * manager's lock is released before any node is locked or any event is broadcast.
 */
#include "core/managers/node_manager.h"

#include "core/application.h"
#include "core/managers/node_category.h"
#include "core/managers/connection.h"
#include "core/managers/node.h"
#include "core/managers/node_type.h"

#include <algorithm>
#include <cstdint>
#include <functional>

namespace vemi {

namespace {

using node_test = std::function<bool(node&)>;

// How a walk treats a match.
enum class after_match
{
    search_below, // collect and go on into its children
    skip_below,   // collect, but not its children
    stop_walk,    // the first match ends the walk
};

// Visits `n` and its subtree depth first with `n`'s lock held; true when the
// walk is to end.  `root` never matches.
bool visit(const std::shared_ptr<node>& n, const node* root, const node_test& test,
           after_match rule, std::list<std::shared_ptr<node>>& out)
{
    // The guard stays held while the children are visited, so locks pile up parent before child
    // along the current path.
    node_lock guard(*n);
    // The root is compared by pointer, so it never matches, even when the walk starts below it.
    if (n.get() != root && test(*n)) {
        out.push_back(n);
        // Returning true unwinds every enclosing visit through the child loop, so at most one node
        // is collected.
        if (rule == after_match::stop_walk)
            return true;
        // The match's subtree is skipped, but its siblings are still visited.
        if (rule == after_match::skip_below)
            return false;
    }
    // get_children answers a copy of the vector, and empty entries are passed over.
    for (const auto& child : n->get_children())
        if (child && visit(child, root, test, rule, out))
            return true;
    return false;
}

after_match rule_for(int stop)
{
    // Only 0 searches below a match; any other value, such as 1 or -1, skips below it. Neither
    // ends the walk.
    return stop == 0 ? after_match::search_below : after_match::skip_below;
}

} // namespace

onode_manager::onode_manager(std::shared_ptr<application> app) : node_manager(std::move(app))
{
    auto category = std::make_shared<onode_category_type>(m_application);
    // The type list is still empty here, so this add succeeds and broadcasts 2500 before the root
    // exists.
    set_node_type(category, 1);
    // The root has an empty source id and no connection. It is made before the lock is taken and
    // only stored under it.
    auto root = category->create_node(L"ROOT", L"Root", L"", nullptr);
    std::lock_guard guard(m_lock);
    m_root = std::move(root);
}

onode_manager::~onode_manager() = default;

bool onode_manager::set_node_type(const std::shared_ptr<node_type>& type, int add)
{
    if (!type)
        return false;
    if (add != 0) {
        {
            std::lock_guard guard(m_lock);
            // find_node_type takes m_lock again, which the recursive mutex allows. Duplicates are
            // found by identifier, not by object.
            if (find_node_type(type->get_identifier()))
                return false;
            m_node_types.push_back(type);
        }
        broadcast_object(event_node_type_added, type.get());
        return true;
    }
    {
        std::lock_guard guard(m_lock);
        // Removal compares objects, so a different type object with the same identifier is not
        // removed and answers false.
        auto it = std::find(m_node_types.begin(), m_node_types.end(), type);
        if (it == m_node_types.end())
            return false;
        m_node_types.erase(it);
    }
    broadcast_object(event_node_type_removed, type.get());
    // Outside the manager's lock: the search takes node locks.
    std::list<std::shared_ptr<node>> nodes;
    // Stop 0 also collects nodes of the type nested below other matches. Parents come first in the
    // list, and no node lock is held when set_parent runs.
    find_nodes_by_type(nullptr, type->get_identifier(), 0, nodes);
    for (const auto& n : nodes)
        n->set_parent(nullptr, 1);
    return true;
}

void onode_manager::get_node_types(std::list<std::shared_ptr<node_type>>& out)
{
    std::lock_guard guard(m_lock);
    // Appends without clearing `out`.
    out.insert(out.end(), m_node_types.begin(), m_node_types.end());
}

std::shared_ptr<node_type> onode_manager::find_node_type(const std::wstring& identifier)
{
    std::lock_guard guard(m_lock);
    for (const auto& type : m_node_types)
        if (type->get_identifier() == identifier)
            return type;
    return nullptr;
}

int onode_manager::next_node_number()
{
    std::lock_guard guard(m_lock);
    // Post-increment: the first call answers 1, the next 2.
    return m_next_number++;
}

std::shared_ptr<node> onode_manager::get_root()
{
    std::lock_guard guard(m_lock);
    return m_root;
}

namespace {

// Runs a walk from `start`, or from the root when `start` is empty.  The
// root is read under the manager's lock before the walk and compared by
// identity during it, so the walk itself needs no manager lock.
void walk(const std::shared_ptr<node>& start, const std::shared_ptr<node>& root,
          const node_test& test, after_match rule, std::list<std::shared_ptr<node>>& out)
{
    // When both start and root are empty, nothing is appended.
    const std::shared_ptr<node>& from = start ? start : root;
    if (from)
        visit(from, root.get(), test, rule, out);
}

} // namespace

void onode_manager::find_nodes_by_source_uid(const std::shared_ptr<node>& start,
                                             const std::wstring& source_uid,
                                             std::list<std::shared_ptr<node>>& out)
{
    walk(start, get_root(), [&](node& n) { return n.get_source_uid() == source_uid; },
         after_match::skip_below, out);
}

void onode_manager::find_nodes_by_session(const std::shared_ptr<node>& start,
                                          const std::shared_ptr<session>& s, int stop,
                                          std::list<std::shared_ptr<node>>& out)
{
    // With an empty `s`, this matches the nodes whose get_session answers empty.
    walk(start, get_root(), [&](node& n) { return n.get_session() == s; }, rule_for(stop), out);
}

void onode_manager::find_nodes_by_connection(const std::shared_ptr<node>& start,
                                             const std::shared_ptr<connection>& conn, int stop,
                                             std::list<std::shared_ptr<node>>& out)
{
    walk(start, get_root(), [&](node& n) { return n.get_connection() == conn; }, rule_for(stop),
         out);
}

void onode_manager::find_nodes_by_connection_type(const std::shared_ptr<node>& start,
                                                  const std::shared_ptr<connection_type>& type,
                                                  int stop, std::list<std::shared_ptr<node>>& out)
{
    walk(start, get_root(),
         [&](node& n) {
             const auto conn = n.get_connection();
             // Nodes without a connection never match, even when `type` is empty.
             return conn && conn->get_type() == type;
         },
         rule_for(stop), out);
}

void onode_manager::find_nodes_by_type(const std::shared_ptr<node>& start,
                                       const std::wstring& type_identifier, int stop,
                                       std::list<std::shared_ptr<node>>& out)
{
    walk(start, get_root(),
         [&](node& n) {
             const auto type = n.get_type();
             // A node whose type has expired never matches.
             return type && type->get_identifier() == type_identifier;
         },
         rule_for(stop), out);
}

std::shared_ptr<node> onode_manager::find_node_by_source_uid(const std::wstring& source_uid,
                                                             const std::shared_ptr<node>& start)
{
    std::list<std::shared_ptr<node>> out;
    walk(start, get_root(), [&](node& n) { return n.get_source_uid() == source_uid; },
         after_match::stop_walk, out);
    // stop_walk leaves at most one entry in `out`.
    return out.empty() ? nullptr : out.front();
}

std::shared_ptr<node> onode_manager::find_node_by_number(int number,
                                                         const std::shared_ptr<node>& start)
{
    std::list<std::shared_ptr<node>> out;
    // node_base starts m_number at 0, so number 0 finds the first node that was never given a
    // number.
    walk(start, get_root(), [&](node& n) { return n.get_number() == number; },
         after_match::stop_walk, out);
    return out.empty() ? nullptr : out.front();
}

} // namespace vemi
