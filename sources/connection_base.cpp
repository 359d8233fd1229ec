/*
 * Implements the shared part of a source connection: the application taken from its type, the tree
 * node it shows under a parent the subclass chooses, and a map of sessions keyed by identifier
 * with one remembered as current. The node, the map and the current id are read and written only
 * under the recursive lock m_lock. Making or detaching the node runs outside that lock; only the
 * final store of the node is made under it. The type is held weakly, so its name reads empty once
 * the type is gone.
 */
#include "sources/connection_base.h"

#include "core/application.h"
#include "core/managers/connection_type.h"
#include "core/managers/node.h"
#include "core/managers/node_manager.h"
#include "core/managers/node_type.h"
#include "core/managers/session.h"

namespace vemi {

namespace {

// Lets the constructor's base initializer run with an empty type, which yields no application.
std::shared_ptr<application> application_of(const std::shared_ptr<connection_type>& type)
{
    return type ? type->get_application() : nullptr;
}

} // namespace

connection_base::connection_base(const std::shared_ptr<connection_type>& type, std::wstring name)
    : connection(application_of(type)), m_name(std::move(name)), m_type(type)
{
}

connection_base::~connection_base() = default;

std::wstring connection_base::get_type_name() const
{
    auto type = m_type.lock();
    return type ? type->get_identifier() : std::wstring();
}

void connection_base::set_in_tree(int in_tree)
{
    if (in_tree) {
        // Without an application there is no node manager to find the node type, so nothing is
        // made.
        if (!m_application)
            return;
        auto manager = m_application->get_node_manager();
        auto type = manager ? manager->find_node_type(get_node_type_id()) : nullptr;
        // The parent is asked for only when the type was found; a missing manager, type or parent
        // leaves the connection out of the tree.
        auto parent = type ? get_parent_node() : nullptr;
        if (!parent)
            return;
        // The node keeps the connection as its data, so the connection must already be owned by a
        // shared_ptr; shared_from_this throws otherwise.
        std::shared_ptr<connection> self = shared_from_this();
        auto made = type->create_node(L"", m_name, L"", self);
        // A node the tree refuses is not remembered, so a later call with 0 does not detach it.
        if (made && made->set_parent(parent, 1)) {
            std::lock_guard guard(m_lock);
            m_node = made;
        }
        return;
    }
    // The node is read under the lock, but set_parent runs outside it, so the tree's notifications
    // are not made while the lock is held.
    std::shared_ptr<node> shown;
    {
        std::lock_guard guard(m_lock);
        shown = m_node.lock();
    }
    if (shown)
        shown->set_parent(nullptr, 1);
}

std::shared_ptr<node> connection_base::get_node() const
{
    std::lock_guard guard(m_lock);
    return m_node.lock();
}

bool connection_base::add_session(const std::shared_ptr<session>& s)
{
    if (!s)
        return false;
    // An empty identifier is refused. A second session with an identifier already present is also
    // refused and does not replace the first, because emplace reports false.
    const std::wstring id = s->get_identifier();
    if (id.empty())
        return false;
    std::lock_guard guard(m_lock);
    return m_sessions.emplace(id, s).second;
}

bool connection_base::remove_session(const std::wstring& identifier)
{
    if (identifier.empty())
        return false;
    std::lock_guard guard(m_lock);
    auto it = m_sessions.find(identifier);
    if (it == m_sessions.end())
        return false;
    // The current id no longer names the removed session.
    if (m_current_session_id == identifier)
        m_current_session_id.clear();
    m_sessions.erase(it);
    return true;
}

std::shared_ptr<session> connection_base::find_session(const std::wstring& identifier) const
{
    std::lock_guard guard(m_lock);
    auto it = m_sessions.find(identifier);
    return it == m_sessions.end() ? nullptr : it->second;
}

std::wstring connection_base::get_current_session_id() const
{
    std::lock_guard guard(m_lock);
    return m_current_session_id;
}

void connection_base::set_current_session_id(const std::wstring& identifier)
{
    std::lock_guard guard(m_lock);
    m_current_session_id = identifier;
}

} // namespace vemi
