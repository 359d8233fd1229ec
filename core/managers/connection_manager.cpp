/*
 * Keeps the registry of connection types and the name-ordered list of configured connections
 * behind one recursive lock, and broadcasts an application event for each addition and removal.
 * Removing a type goes through set_connection for each of its connections, so listeners hear the
 * removing and removed events of every such connection before the type's own removal event. Adding
 * a connection inserts it at its name position and calls set_in_tree(1); removing calls
 * set_in_tree(0) once it has left the list. The lock is recursive because broadcasts run while it
 * is held and listeners may call back into the manager.
 */
#include "core/managers/connection_manager.h"

#include "core/application.h"
#include "core/runtime/status_codes.h"
#include "core/managers/connection.h"
#include "core/managers/connection_type.h"

#include <algorithm>
#include <cstdint>

namespace vemi {

oconnection_manager::oconnection_manager(std::shared_ptr<application> app)
    : connection_manager(std::move(app))
{
}

oconnection_manager::~oconnection_manager() = default;

bool oconnection_manager::set_connection_type(const std::shared_ptr<connection_type>& type, int add)
{
    if (!type)
        return false;
    std::lock_guard guard(m_lock);
    if (add != 0) {
        // The duplicate check goes by identifier, so a different object with an identifier already
        // registered is refused; find_connection_type takes m_lock again, which the recursive
        // mutex allows.
        if (find_connection_type(type->get_identifier()))
            return false;
        m_connection_types.push_back(type);
        broadcast_object(event_connection_type_added, type.get());
        return true;
    }
    // Removal, in contrast, matches this very object, not its identifier.
    if (std::find(m_connection_types.begin(), m_connection_types.end(), type) ==
        m_connection_types.end())
        return false;
    // Remove the type's connections first, rescanning after each removal
    // since listeners may change the list.
    for (;;) {
        // get_type locks the connection's weak type, so a connection whose type has gone answers
        // empty and never matches the non-empty `type`.
        auto it = std::find_if(m_connections.begin(), m_connections.end(),
                               [&](const auto& c) { return c->get_type() == type; });
        if (it == m_connections.end())
            break;
        // set_connection re-enters the lock and erases the connection, so each pass finds the next
        // one; the loop ends when none of the type is left.
        set_connection(*it, 0);
    }
    // Looked up again because the listeners of the connection removals may have changed the type
    // list.
    auto it = std::find(m_connection_types.begin(), m_connection_types.end(), type);
    if (it != m_connection_types.end())
        m_connection_types.erase(it);
    broadcast_object(event_connection_type_removed, type.get());
    return true;
}

void oconnection_manager::get_connection_types(std::list<std::shared_ptr<connection_type>>& out)
{
    std::lock_guard guard(m_lock);
    out.insert(out.end(), m_connection_types.begin(), m_connection_types.end());
}

std::shared_ptr<connection_type> oconnection_manager::find_connection_type(
    const std::wstring& identifier)
{
    std::lock_guard guard(m_lock);
    for (const auto& type : m_connection_types)
        if (type->get_identifier() == identifier)
            return type;
    return nullptr;
}

int oconnection_manager::set_connection(const std::shared_ptr<connection>& conn, int add)
{
    if (!conn)
        return 0;
    std::lock_guard guard(m_lock);
    auto present = std::find(m_connections.begin(), m_connections.end(), conn);
    if (add != 0) {
        if (present != m_connections.end())
            return 0;
        // Example: with names A, B, B, C and a new B, the search stops at C, so the new B lands
        // after both existing B entries.
        const std::wstring name = conn->get_name();
        // Before the first greater name (code unit by code unit; on a common
        // prefix the shorter is smaller), so equal names keep their order.
        auto at = std::find_if(m_connections.begin(), m_connections.end(),
                               [&](const auto& c) { return c->get_name() > name; });
        m_connections.insert(at, conn);
        conn->set_in_tree(1);
        broadcast_object(event_connection_added, conn.get());
        return 0;
    }
    if (present == m_connections.end())
        return 0;
    // `conn` may refer to the list's own element (set_connection_type passes `*it`), so this local
    // owner keeps the object alive after the erase below and through set_in_tree and the last
    // broadcast.
    const std::shared_ptr<connection> keep = conn;
    broadcast_object(event_connection_removing, keep.get());
    // Found again because listeners of the removing event may have changed the list; if one
    // already took it out, nothing is erased here.
    present = std::find(m_connections.begin(), m_connections.end(), keep);
    if (present != m_connections.end())
        m_connections.erase(present);
    keep->set_in_tree(0);
    broadcast_object(event_connection_removed, keep.get());
    return 0;
}

void oconnection_manager::get_connections(std::list<std::shared_ptr<connection>>& out)
{
    std::lock_guard guard(m_lock);
    out.insert(out.end(), m_connections.begin(), m_connections.end());
}

std::shared_ptr<connection> oconnection_manager::find_connection(const std::wstring& name)
{
    std::lock_guard guard(m_lock);
    for (const auto& c : m_connections)
        if (c->get_name() == name)
            return c;
    return nullptr;
}

std::shared_ptr<connection> oconnection_manager::get_connection(int index)
{
    std::lock_guard guard(m_lock);
    // Any index outside 0..count-1, negative included, answers empty.
    if (index < 0 || index >= static_cast<int>(m_connections.size()))
        return nullptr;
    return m_connections[static_cast<std::size_t>(index)];
}

int oconnection_manager::get_connection_count()
{
    std::lock_guard guard(m_lock);
    return static_cast<int>(m_connections.size());
}

std::wstring oconnection_manager::get_default_connection()
{
    std::lock_guard guard(m_lock);
    return m_default_connection;
}

void oconnection_manager::set_default_connection(const std::wstring& name)
{
    std::lock_guard guard(m_lock);
    m_default_connection = name;
}

void oconnection_manager::sort_connections()
{
    std::lock_guard guard(m_lock);
    // Being stable, equal names keep their relative order, the same rule set_connection follows
    // when inserting.
    std::stable_sort(m_connections.begin(), m_connections.end(),
                     [](const auto& a, const auto& b) { return a->get_name() < b->get_name(); });
}

int oconnection_manager::save_connections()
{
    // The connections live in the system settings, which this manager does
    // not write; answering success here would claim a save that never happened.
    return GEN_ERR_NOSUPPORT;
}

// The manager is handed back through its abstract interface.
std::shared_ptr<connection_manager> create_connection_manager(std::shared_ptr<application> app)
{
    return std::make_shared<oconnection_manager>(std::move(app));
}

} // namespace vemi
