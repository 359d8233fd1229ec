/*
 * Implements a source-tree node's data, its parent and child links and its session state. Each
 * field is read and written under the node's own recursive lock, while moves of the tree are
 * serialised by one process-wide tree lock taken in set_parent; set_parent detaches the node
 * through the old parent's remove_child and attaches it through the new parent's add_child, which
 * re-sorts the children. set_session, serialised by a separate session lock, copies the session,
 * connection and area under the node lock, then updates the connection's session list, broadcasts
 * and tells the nodes and areas with no node lock held.
 */
#include "core/managers/node_base.h"

#include "core/application.h"
#include "core/managers/connection.h"
#include "core/managers/node_area.h"
#include "core/managers/node_manager.h"
#include "core/managers/session.h"
#include "core/text/text_utils.h"

#include <algorithm>
#include <cstdint>
#include <list>

namespace vemi {

namespace {

// Serialises moves of the tree.  Taken before any node lock and held while
// the move broadcasts, so listeners see the moves one at a time.
std::recursive_mutex& tree_lock()
{
    static std::recursive_mutex lock;
    return lock;
}

} // namespace

node_base::node_base(std::shared_ptr<application> app, std::weak_ptr<node_type> type, std::wstring identifier,
                     std::wstring name, std::wstring source_uid, std::weak_ptr<connection> conn)
    : node(std::move(app)), m_type(std::move(type)),
      m_identifier(identifier.empty() ? create_guid_string() : std::move(identifier)), m_name(std::move(name)),
      m_source_uid(std::move(source_uid)), m_connection(std::move(conn))
{
}

node_base::~node_base() = default;

void node_base::lock()
{
    m_lock.lock();
}

void node_base::unlock()
{
    m_lock.unlock();
}

std::wstring node_base::get_identifier()
{
    return m_identifier;
}

std::wstring node_base::get_name()
{
    std::lock_guard guard(m_lock);
    return m_name;
}

std::vector<std::shared_ptr<node>> node_base::get_children()
{
    std::lock_guard guard(m_lock);
    return m_children;
}

std::shared_ptr<node_type> node_base::get_type()
{
    return m_type.lock();
}

int node_base::get_number()
{
    std::lock_guard guard(m_lock);
    return m_number;
}

void node_base::set_number(int number)
{
    std::lock_guard guard(m_lock);
    m_number = number;
}

std::wstring node_base::get_source_uid()
{
    std::lock_guard guard(m_lock);
    return m_source_uid;
}

std::shared_ptr<connection> node_base::get_connection()
{
    std::lock_guard guard(m_lock);
    // A weak pointer: this answers empty once the connection has gone.
    return m_connection.lock();
}

void node_base::set_connection(const std::shared_ptr<connection>& conn)
{
    std::lock_guard guard(m_lock);
    m_connection = conn;
}

std::shared_ptr<session> node_base::get_session()
{
    std::lock_guard guard(m_lock);
    return m_session.lock();
}

std::wstring node_base::get_session_id()
{
    // The session is locked out under the node lock, but its identifier is asked with no node lock
    // held.
    auto s = get_session();
    return s ? s->get_identifier() : std::wstring();
}

std::shared_ptr<node> node_base::get_parent()
{
    std::lock_guard guard(m_lock);
    return m_parent.lock();
}

int node_base::get_flag_a()
{
    std::lock_guard guard(m_lock);
    return m_flag_a;
}

void node_base::set_flag_a(int value)
{
    std::lock_guard guard(m_lock);
    m_flag_a = value;
}

int node_base::get_order()
{
    std::lock_guard guard(m_lock);
    return m_order;
}

void node_base::set_order(int order)
{
    std::lock_guard guard(m_lock);
    m_order = order;
}

int node_base::get_sort_children()
{
    std::lock_guard guard(m_lock);
    return m_sort_children;
}

void node_base::set_sort_children(int value)
{
    std::lock_guard guard(m_lock);
    m_sort_children = value;
}

std::shared_ptr<node_area> node_base::get_area()
{
    std::lock_guard guard(m_lock);
    return m_area;
}

void node_base::set_area(const std::shared_ptr<node_area>& area)
{
    std::lock_guard guard(m_lock);
    m_area = area;
}

void node_base::broadcast(int event_id, const void* second) const
{
    // The node pointer is cast to node before becoming an integer, so listeners receive the same
    // address as a node pointer to this object.
    if (m_application)
        m_application->broadcast(event_id, reinterpret_cast<std::intptr_t>(static_cast<const node*>(this)),
                                 reinterpret_cast<std::intptr_t>(second));
}

bool node_base::is_descendant_of(const std::shared_ptr<node>& other, bool direct_only)
{
    if (!other)
        return false;
    // direct_only compares the immediate parent only; otherwise the walk climbs to the root,
    // taking each ancestor's lock in turn.
    std::shared_ptr<node> up = get_parent();
    if (direct_only)
        return up == other;
    while (up) {
        if (up == other)
            return true;
        up = up->get_parent();
    }
    return false;
}

void node_base::collect_children(std::vector<std::shared_ptr<node>>& out, bool direct_only)
{
    // Works on a copy of the children, so this node's lock is not held while descending; only
    // node_base children are descended into, other kinds add themselves but not their descendants.
    for (const auto& child : get_children()) {
        out.push_back(child);
        if (!direct_only)
            if (auto base_child = std::dynamic_pointer_cast<node_base>(child))
                base_child->collect_children(out, false);
    }
}

int node_base::set_parent(const std::shared_ptr<node>& parent, int notify)
{
    // Held for the whole move, broadcasts included.
    std::lock_guard tree(tree_lock());
    std::shared_ptr<node> self = shared_from_this();
    if (parent) {
        // A node never moves below itself.
        if (parent.get() == static_cast<node*>(this))
            return 0;
        // Example: moving A under C, where C's parent is B and B's parent is A, meets A on the
        // walk and answers 0 with nothing changed.
        for (auto up = parent->get_parent(); up; up = up->get_parent())
            if (up == self)
                return 0;
    }
    // The old parent's lock is taken only inside remove_child, and this node's lock only briefly
    // afterwards, so the two are never held together here.
    if (std::shared_ptr<node> old = get_parent()) {
        if (notify)
            broadcast(event_node_leaving_parent, nullptr);
        old->remove_child(this);
        {
            std::lock_guard guard(m_lock);
            m_parent.reset();
        }
        if (notify)
            broadcast(event_node_removed, old.get());
    }
    // For a move to the current parent the node was just removed, so it is appended again and,
    // when the parent sorts, put back in its sorted place.
    if (parent) {
        parent->add_child(self);
        {
            std::lock_guard guard(m_lock);
            m_parent = parent;
        }
        if (notify)
            broadcast(event_node_added, parent.get());
    }
    return 1;
}

void node_base::add_child(const std::shared_ptr<node>& child)
{
    std::lock_guard guard(m_lock);
    m_children.push_back(child);
    if (m_sort_children && m_children.size() > 1) {
        // Empty entries first, then ascending order, then by name.  The
        // children's locks are taken below this node's (parent first).
        struct key
        {
            bool present;
            int order;
            std::wstring name;
            std::shared_ptr<node> item;
        };
        std::vector<key> keys;
        keys.reserve(m_children.size());
        for (auto& c : m_children)
            keys.push_back(c ? key{true, c->get_order(), c->get_name(), c} : key{false, 0, {}, c});
        // Example: children with (order, name) (5,"b"), (5,"a"), (2,"z") end as (2,"z"), (5,"a"),
        // (5,"b"); children with equal keys keep their insertion order.
        std::stable_sort(keys.begin(), keys.end(), [](const key& a, const key& b) {
            if (a.present != b.present)
                return !a.present;
            if (a.order != b.order)
                return a.order < b.order;
            return a.name < b.name;
        });
        for (std::size_t i = 0; i < keys.size(); ++i)
            m_children[i] = std::move(keys[i].item);
    }
}

void node_base::remove_child(const node* child)
{
    std::lock_guard guard(m_lock);
    // Only the first entry with that address is removed; an absent child changes nothing.
    auto it = std::find_if(m_children.begin(), m_children.end(),
                           [child](const auto& c) { return c.get() == child; });
    if (it != m_children.end())
        m_children.erase(it);
}

int node_base::set_session(const std::shared_ptr<session>& s, int close_argument)
{
    // The session lock serialises whole session changes, while m_lock is held only for the brief
    // copies, so the calls and broadcasts below run without the node lock.
    std::lock_guard serial(m_session_lock);
    std::shared_ptr<session> current;
    std::shared_ptr<connection> conn;
    std::shared_ptr<node_area> area;
    {
        std::lock_guard guard(m_lock);
        current = m_session.lock();
        conn = m_connection.lock();
        area = m_area;
    }
    // With no current session and an empty `s`, none of the branches runs and the call answers 1
    // having changed nothing.
    if (current && !s) {
        // Closing: the nodes on this session hear of it afterwards.
        std::list<std::shared_ptr<node>> on_session;
        // The nodes the manager finds for the closing session are gathered before the connection
        // drops it or the node clears it.
        if (m_application)
            if (auto manager = m_application->get_node_manager())
                manager->find_nodes_by_session(nullptr, current, 0, on_session);
        bool closed_with_area = false;
        if (conn) {
            const std::wstring id = current->get_identifier();
            // 2855 goes out only while an area shows the node and the connection still lists the
            // session.
            if (area && conn->find_session(id))
                broadcast(event_node_session_closing, nullptr);
            // The source closes the session only when the connection did list it; otherwise the
            // node still clears it, and 2854 is then skipped.
            if (conn->remove_session(id)) {
                conn->close_session(current, close_argument);
                closed_with_area = area != nullptr;
            }
        }
        {
            std::lock_guard guard(m_lock);
            m_session.reset();
        }
        if (closed_with_area)
            broadcast(event_node_session_closed, nullptr);
        // Each gathered node and its area hear of the close after the session was cleared; this
        // node is told only when the manager listed it.
        for (auto& n : on_session) {
            n->on_session_closed();
            if (auto a = n->get_area())
                a->on_session_closed();
        }
    } else if (current && s) {
        {
            std::lock_guard guard(m_lock);
            // Stored first; the connection's list is swapped only when there is a connection, but
            // the node and its area are told either way.
            m_session = s;
        }
        if (conn) {
            conn->remove_session(current->get_identifier());
            conn->add_session(s);
            if (area)
                broadcast(event_node_session_replaced, nullptr);
        }
        on_session_changed();
        if (area)
            area->on_session_changed();
    } else if (s) {
        {
            std::lock_guard guard(m_lock);
            m_session = s;
        }
        // add_session answers false for an empty or already listed identifier; then 2853 is
        // skipped, yet the node keeps the session and it and its area are still told.
        if (conn && conn->add_session(s) && area)
            broadcast(event_node_session_opened, nullptr);
        on_session_opened();
        if (area)
            area->on_session_opened();
    }
    return 1;
}

} // namespace vemi
