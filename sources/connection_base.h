#pragma once

#include "core/managers/connection.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace vemi {

class connection_type;
class node;

// The data of a source connection: where the source is, the node that shows
// it and the sessions open on it.  The location fields are set before the
// connection is shared and only read afterwards; the sessions and the current
// session id are guarded by the connection's recursive lock.
class connection_base : public connection, public std::enable_shared_from_this<connection_base>
{
public:
    // Takes the application from `type` (none without one).
    connection_base(const std::shared_ptr<connection_type>& type, std::wstring name);
    ~connection_base() override;

    std::wstring get_name() const override { return m_name; }
    std::shared_ptr<connection_type> get_type() const override { return m_type.lock(); }
    // The type's identifier; empty when the type has gone.
    std::wstring get_type_name() const;
    int get_streaming() const { return streaming; }
    int get_min_resolution() const { return min_resolution; }
    int get_reserved_value() const { return reserved_value; }

    // 1: makes a node of the get_node_type_id type under get_parent_node
    // (empty identifier, the connection's name) and remembers it when the
    // tree accepts it; 0: detaches the remembered node (notifying).
    void set_in_tree(int in_tree) override;
    virtual std::wstring get_node_type_id() const = 0;
    virtual std::shared_ptr<node> get_parent_node() const = 0;
    std::shared_ptr<node> get_node() const override;

    bool add_session(const std::shared_ptr<session>& s) override;
    bool remove_session(const std::wstring& identifier) override;
    std::shared_ptr<session> find_session(const std::wstring& identifier) const override;
    std::wstring get_current_session_id() const;
    void set_current_session_id(const std::wstring& identifier);

    std::wstring address = L"127.0.0.1";
    std::int32_t port = 5432;
    std::int32_t kind = 0;
    std::int32_t ssl = 0;
    std::int32_t streaming = 0;
    std::int32_t reserved_value = 0;
    std::int32_t min_resolution = 64;

protected:
    mutable std::recursive_mutex m_lock;

private:
    const std::wstring m_name;
    const std::weak_ptr<connection_type> m_type;
    std::weak_ptr<node> m_node; // guarded by m_lock
    // Guarded by m_lock:
    std::wstring m_current_session_id;
    std::map<std::wstring, std::shared_ptr<session>> m_sessions;
};

} // namespace vemi
