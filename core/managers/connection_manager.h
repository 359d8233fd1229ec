#pragma once

#include "core/object.h"

#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vemi {

class connection;
class connection_type;

constexpr int event_connection_type_added = 1900;
constexpr int event_connection_type_removed = 1901;
constexpr int event_connection_added = 2850;
constexpr int event_connection_removed = 2851;
constexpr int event_connection_removing = 2853;

// The connection types and the configured connections (sorted by name) with
// the name of the default connection.
class connection_manager : public base
{
public:
    using base::base;
    // Add: false when the identifier is registered; otherwise appends and
    // broadcasts 1900.  Remove: false when this very type is not registered;
    // otherwise removes every connection of that type, erases the type and
    // broadcasts 1901.
    virtual bool set_connection_type(const std::shared_ptr<connection_type>& type, int add) = 0;
    virtual void get_connection_types(std::list<std::shared_ptr<connection_type>>& out) = 0;
    virtual std::shared_ptr<connection_type> find_connection_type(const std::wstring& identifier) = 0;
    // Add: inserts the connection after every name not greater than its own,
    // puts its node into the tree and broadcasts 2850 (nothing when it is
    // registered already).  Remove: broadcasts 2853, erases it, takes its
    // node out of the tree and broadcasts 2851.  Returns 0.
    virtual int set_connection(const std::shared_ptr<connection>& conn, int add) = 0;
    virtual void get_connections(std::list<std::shared_ptr<connection>>& out) = 0;
    virtual std::shared_ptr<connection> find_connection(const std::wstring& name) = 0;
    virtual std::shared_ptr<connection> get_connection(int index) = 0;
    virtual int get_connection_count() = 0;
    virtual std::wstring get_default_connection() = 0;
    virtual void set_default_connection(const std::wstring& name) = 0;
    // Stable sort by name; nothing is broadcast.
    virtual void sort_connections() = 0;
    // Connections are not persisted from here: GEN_ERR_NOSUPPORT.
    virtual int save_connections() = 0;
};

// Thread-safe: one recursive lock, held for each whole operation, also
// while its events are broadcast (listeners may call back into the manager).
class oconnection_manager final : public connection_manager
{
public:
    explicit oconnection_manager(std::shared_ptr<application> app);
    ~oconnection_manager() override;

    bool set_connection_type(const std::shared_ptr<connection_type>& type, int add) override;
    void get_connection_types(std::list<std::shared_ptr<connection_type>>& out) override;
    std::shared_ptr<connection_type> find_connection_type(const std::wstring& identifier) override;
    int set_connection(const std::shared_ptr<connection>& conn, int add) override;
    void get_connections(std::list<std::shared_ptr<connection>>& out) override;
    std::shared_ptr<connection> find_connection(const std::wstring& name) override;
    std::shared_ptr<connection> get_connection(int index) override;
    int get_connection_count() override;
    std::wstring get_default_connection() override;
    void set_default_connection(const std::wstring& name) override;
    void sort_connections() override;
    int save_connections() override;

private:
    std::recursive_mutex m_lock;
    // All guarded by m_lock:
    std::vector<std::shared_ptr<connection_type>> m_connection_types;
    std::vector<std::shared_ptr<connection>> m_connections;
    std::wstring m_default_connection;
};

// A new connection manager for the application.
std::shared_ptr<connection_manager> create_connection_manager(std::shared_ptr<application> app);

} // namespace vemi
